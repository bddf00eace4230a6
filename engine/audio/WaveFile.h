#pragma once
// WAV files: the header reader, the data reader, the WAV asset (NWaveFile) and
// the streamed WAV (NStreamingAudio_Wave).
//
// A WAV is a RIFF "WAVE" form walked chunk by chunk: chunks are skipped until
// "fmt ", then until "data"; a skipped chunk is passed by its size plus one pad
// byte when the size is odd. Only PCM with 1 or 2 channels, 8 or 16 bits and a
// rate of kMinSampleRate ... kMaxSampleRate is accepted. The walk stops at the
// end of the file and the data region is cut to the bytes the file holds.

#include <cstdint>
#include <cstdio>

#include "engine/audio/SoundAsset.h"
#include "engine/audio/StreamingAudio.h"
#include "engine/foundation/UtilVector.h"

struct NWaveHeader {
    static constexpr uint32_t kRiffId = 0x46464952;    // "RIFF"
    static constexpr uint32_t kWaveId = 0x45564157;    // "WAVE"
    static constexpr uint32_t kFormatId = 0x20746D66;  // "fmt "
    static constexpr uint32_t kDataId = 0x61746164;    // "data"
    static constexpr uint16_t kFormatPCM = 1;
    static constexpr uint32_t kFormatChunkBytes = 16;
    static constexpr uint32_t kMinSampleRate = 1000;
    static constexpr uint32_t kMaxSampleRate = 192000;

    // The file's fields, in file order.
    uint32_t riffId = 0;
    uint32_t riffSize = 0;
    uint32_t formType = 0;
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint32_t dataChunkSize = 0;  // as written in the file

    // The data region: absolute position in the holding file (a pack entry's
    // bytes start inside the pack) and its length, cut to the file.
    int64_t dataStart = 0;
    uint32_t dataLength = 0;
};

// Opens the data path through the stream manager (packs, then folders) and
// parses its header. False (logged) when the file is missing or malformed;
// nothing is read then. On success the open file is handed back through
// outFile, positioned at the data start, or closed when outFile is null.
bool ReadWaveHeader(NWaveHeader* header, const char* dataPath, FILE** outFile);

// The bytes of a PCM WAV file: "RIFF" form "WAVE", a 16-byte "fmt " chunk
// and one "data" chunk holding frameCount frames of 16-bit samples,
// channels interleaved. False for a channel count or rate the reader above
// refuses. The content tools write the game's sounds with it.
bool EncodeWavePCM16(const int16_t* samples, uint32_t frameCount, int channels, int sampleRate,
                     NUtilVector<uint8_t>& out);

// Reads length bytes of the asset's data region into destination from the
// file's position on. Reaching the end of the region seeks back to its start: a
// looping read goes on from there, a one-shot read fills the rest with silence
// and answers true ("ended"). Empty data is silence. outDataBytes, when given,
// receives the bytes of sound data written (the rest is silence).
bool ReadWaveData(const NSoundAsset* asset, uint8_t* destination, uint32_t length, bool oneShot, FILE* file,
                  uint32_t* outDataBytes = nullptr);

class NWaveFile : public NSoundAsset {
public:
    NWaveFile() = default;
    ~NWaveFile() override;

    bool Open(const char* fileName) override;
    // In memory: the whole data; streamed: the first ring of it.
    void FillInitial(uint8_t* piece, uint32_t length) override;
    // An in-memory sound is complete here: its file closes. A streamed one
    // keeps it for its stream.
    void UnlockAll(uint8_t* first, uint32_t firstLength, uint8_t* second, uint32_t secondLength) override;
    // Streamed: a new NStreamingAudio_Wave handed to the music thread; else a new NSound.
    NAudioInterface* CreateInterface() override;
    uint32_t GetMemoryBufferSize() override { return mDataLength; }

    const NWaveHeader& GetHeader() const { return mHeader; }

private:
    FILE* mFile = nullptr;  // open only while loading, or until a stream takes it
    NWaveHeader mHeader;
};

// A WAV played from its file through a ring. It refills what the mixer has
// played, so the ring always holds a whole ring of upcoming data.
class NStreamingAudio_Wave : public NStreamingAudio {
public:
    // Takes the asset and the open data file (closed with the stream).
    NStreamingAudio_Wave(NWaveFile* asset, FILE* file);
    ~NStreamingAudio_Wave() override;

    // Seeks past the part of the data the ring already holds.
    void Open() override;
    void Close() override;
    void Fill() override;
    void FillFromStart(uint8_t* piece, uint32_t length) override;

private:
    // Reads one refill piece; notes where a one-shot's data ends in the ring.
    void FillPiece(uint8_t* piece, uint32_t pieceOffset, uint32_t length);

    FILE* mFile;
    // One-shot streams: ring offset just past the last byte of data, valid while
    // mEnded is set. The stream stops once the mixer has passed it.
    uint32_t mEndPosition = 0;
};
