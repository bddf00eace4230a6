#pragma once
// NSoundAsset: where a registered sound's data comes from, its format, and the
// mixer buffer that holds it. NAudioMgr::LoadSound drives an asset through:
//   Open(file) -> Prepare(streamed) -> mixer buffer created (GetBufferSize bytes)
//   -> LockAll -> FillInitial(first piece) -> UnlockAll -> CreateInterface
// and attaches the asset to the interface, which owns it from then on.
//
// Kinds: NWaveFile (WaveFile.h), NOggVorbisFile (OggVorbisFile.h) and the two
// synthesisers, NPCSpeaker (PCSpeaker.h) and NZuvuvEvedo (ZuvuvEvedo.h). A
// synthesiser asset is file-less: its Open sets mono, 16 bits, 44100 Hz, it
// keeps the base FillInitial (silence) and memory size (0, so it must be loaded
// streamed), and its CreateInterface makes its stream with
// `new Stream(this, ...)` and hands it to the music thread with
// NAudioMgr::GetInstance()->AddStreamToMusicThread.

#include <cstdint>

#include "engine/audio/QELAudioBuffer.h"
#include "engine/foundation/String.h"

class NAudioInterface;

// Writes the silence of a format: 128 for 8-bit samples, else 0.
void FillSilence(const NAudioFormat& format, uint8_t* destination, uint32_t length);

class NSoundAsset {
public:
    NSoundAsset() = default;
    // Destroys the mixer buffer.
    virtual ~NSoundAsset();

    // Locates the source and reads the format. False when it cannot.
    virtual bool Open(const char* fileName);
    // Fixes the buffer size: GetBufferSize with this streamed flag.
    virtual void Prepare(bool streamed);
    // Locks the whole mixer buffer (one piece); false without a buffer.
    virtual bool LockAll(uint8_t** outFirst, uint32_t* outFirstLength, uint8_t** outSecond,
                         uint32_t* outSecondLength);
    // Writes the first bytes of the sound; the base writes silence.
    virtual void FillInitial(uint8_t* piece, uint32_t length);
    // Unlocks the buffer and sets its position to 0.
    virtual void UnlockAll(uint8_t* first, uint32_t firstLength, uint8_t* second, uint32_t secondLength);
    // The playable sound of this asset; streams are handed to the music thread.
    virtual NAudioInterface* CreateInterface() = 0;
    // Streamed: GetStreamBufferSize, else GetMemoryBufferSize.
    virtual uint32_t GetBufferSize();
    // StreamLength seconds of the format, cut to whole frames.
    virtual uint32_t GetStreamBufferSize();
    virtual uint32_t GetMemoryBufferSize() { return 0; }

    const NAudioFormat& GetFormat() const { return mFormat; }
    // The size fixed by Prepare.
    uint32_t GetPreparedBufferSize() const { return mBufferSize; }
    bool IsStreamed() const { return mStreamed; }

    NQELAudioBuffer* GetMixerBuffer() const { return mMixerBuffer; }
    // Takes ownership.
    void SetMixerBuffer(NQELAudioBuffer* buffer) { mMixerBuffer = buffer; }

    int32_t GetReferenceCount() const { return mReferenceCount; }
    int32_t AddReference() { return ++mReferenceCount; }
    int32_t ReleaseReference() { return --mReferenceCount; }

    int64_t GetDataStart() const { return mDataStart; }
    uint32_t GetDataLength() const { return mDataLength; }

protected:
    // Records where the file's bytes lie (pack entry or loose file).
    void RecordFileSpan(const char* fileName);

    NAudioFormat mFormat;
    uint32_t mBufferSize = 0;
    NQELAudioBuffer* mMixerBuffer = nullptr;
    // Size of the data file, its offset inside the file that holds it, and the
    // holding pack's path (the data path itself for a loose file).
    int64_t mFileSize = -1;
    int64_t mFileOffset = -1;
    NString mFilePath;
    // Absolute byte position of the data in the holding file, and its length.
    int64_t mDataStart = 0;
    uint32_t mDataLength = 0;
    bool mStreamed = false;
    int32_t mReferenceCount = 0;

private:
    NSoundAsset(const NSoundAsset&) = delete;
    NSoundAsset& operator=(const NSoundAsset&) = delete;
};
