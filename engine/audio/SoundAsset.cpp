// The sound asset base: buffer sizing and the load steps shared by every kind.

#include "engine/audio/SoundAsset.h"

#include <cstring>

#include "engine/audio/AudioMgr.h"
#include "engine/foundation/StreamMgr.h"

void FillSilence(const NAudioFormat& format, uint8_t* destination, uint32_t length) {
    // A null destination or zero length writes nothing.
    if (destination == nullptr || length == 0)
        return;
    // Unsigned 8-bit samples are silent at 128; zero would be full negative.
    memset(destination, format.bitsPerSample == 8 ? 0x80 : 0, length);
}

NSoundAsset::~NSoundAsset() {
    // Destroy ignores null, so an asset that never received a buffer is torn down without trouble.
    NQELAudioBuffer::Destroy(mMixerBuffer);
    mMixerBuffer = nullptr;
}

// The base reads no file and leaves the format zeroed; kinds override it.
bool NSoundAsset::Open(const char*) { return true; }

void NSoundAsset::Prepare(bool streamed) {
    // Stored first because GetBufferSize reads mStreamed.
    mStreamed = streamed;
    mBufferSize = GetBufferSize();
}

bool NSoundAsset::LockAll(uint8_t** outFirst, uint32_t* outFirstLength, uint8_t** outSecond,
                          uint32_t* outSecondLength) {
    if (mMixerBuffer == nullptr)
        return false;
    // kLockEntireBuffer turns the zero length into the buffer size, and offset 0 means the region
    // does not wrap, so it comes back as one piece.
    return mMixerBuffer->Lock(0, 0, outFirst, outFirstLength, outSecond, outSecondLength,
                              NQELAudioBuffer::kLockEntireBuffer);
}

void NSoundAsset::FillInitial(uint8_t* piece, uint32_t length) { FillSilence(mFormat, piece, length); }

void NSoundAsset::UnlockAll(uint8_t* first, uint32_t firstLength, uint8_t* second, uint32_t secondLength) {
    if (mMixerBuffer == nullptr)
        return;
    mMixerBuffer->Unlock(first, firstLength, second, secondLength);
    // Rewinds so that playback starts at the first byte FillInitial wrote.
    mMixerBuffer->SetPosition(0);
}

uint32_t NSoundAsset::GetBufferSize() { return mStreamed ? GetStreamBufferSize() : GetMemoryBufferSize(); }

uint32_t NSoundAsset::GetStreamBufferSize() {
    const NAudioMgr* manager = NAudioMgr::PeekInstance();
    const float streamLength = manager != nullptr ? manager->GetStreamLength() : 0.5f;
    const float bytes = float(mFormat.GetBytesPerSecond()) * streamLength;
    // Zero, negative and NaN byte counts all give a size of 0.
    if (!(bytes > 0.0f))
        return 0;
    // Values at or above the cap are cut to it, so the conversion stays within uint32_t.
    const uint32_t size = bytes < 4294967040.0f ? uint32_t(bytes) : 4294967040u;
    // A ring that ends inside a frame would play the next lap out of step.
    const uint32_t frameBytes = mFormat.GetFrameBytes();
    // For example, stereo 16-bit at 11025 Hz with 0.25 s gives 11025 bytes, cut to 11024. An unset
    // format has 0 frame bytes and is not cut.
    return frameBytes > 0 ? size - size % frameBytes : size;
}

void NSoundAsset::RecordFileSpan(const char* fileName) {
    if (fileName == nullptr)
        return;
    const char* holdingPath = nullptr;
    NStreamMgr::GetInstance()->GetFileSpan(fileName, &mFileSize, &mFileOffset, &holdingPath,
                                           NStreamMgr::LOOKUP_SOURCES);
    // Falls back to the given name when the lookup reports no holding file.
    mFilePath = NString(holdingPath != nullptr ? holdingPath : fileName);
}
