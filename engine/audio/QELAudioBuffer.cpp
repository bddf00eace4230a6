// The software mixer: the buffer pool, the locked-region buffer operations and
// the SDL callback that mixes every playing buffer.

#include "engine/audio/QELAudioBuffer.h"

#include <SDL_mutex.h>

#include <cstring>
#include <new>

namespace {

// Every live buffer; the mixer visits them in this order.
NUtilVector<NQELAudioBuffer*> gBufferPool;

int16_t ClipSample(float sum) {
    if (sum < -32768.0f)
        return -32768;
    if (sum >= 32767.0f)
        return 32767;
    return int16_t(sum);  // truncates toward zero
}

int32_t ReadSample(const uint8_t* bytes, uint32_t bitsPerSample) {
    if (bitsPerSample == 16)
        return int16_t(uint16_t(bytes[0]) | uint16_t(bytes[1]) << 8);
    // Unsigned 8-bit samples are centred on 128 and scaled by 256, so 0 becomes -32768 and 255
    // becomes 32512.
    return (int32_t(bytes[0]) - 128) * 256;
}

}  // namespace

SDL_mutex* NQELAudioBuffer::GetPoolMutex() {
    // SDL's mutexes are recursive.
    static SDL_mutex* const mutex = SDL_CreateMutex();
    return mutex;
}

uint32_t NQELAudioBuffer::GetPoolCount() {
    NQELAudioPoolLock lock;
    return gBufferPool.count;
}

NQELAudioPoolLock::NQELAudioPoolLock() : mutex(NQELAudioBuffer::GetPoolMutex()) { SDL_LockMutex(mutex); }
NQELAudioPoolLock::~NQELAudioPoolLock() { SDL_UnlockMutex(mutex); }

// Constructing the pool creates the mutex before any buffer or callback needs it.
NQELAudioBufferPool::NQELAudioBufferPool() { NQELAudioBuffer::GetPoolMutex(); }

NQELAudioBuffer::~NQELAudioBuffer() { delete[] data; }

NQELAudioBuffer* NQELAudioBuffer::Create(uint32_t size, const NAudioFormat& format) {
    uint8_t* data = nullptr;
    if (size > 0) {
        // The data is zero-filled. If allocation fails, null is returned and nothing joins the
        // pool; a size of 0 leaves data null.
        data = new (std::nothrow) uint8_t[size]();
        if (data == nullptr)
            return nullptr;
    }
    NQELAudioBuffer* buffer = new NQELAudioBuffer();
    buffer->size = size;
    buffer->data = data;
    buffer->format = format;
    // The fields are set before the push, so the mixer never sees a half-built buffer.
    NQELAudioPoolLock lock;
    gBufferPool.push(buffer);
    return buffer;
}

NQELAudioBuffer* NQELAudioBuffer::Clone(const NQELAudioBuffer* source) {
    if (source == nullptr)
        return nullptr;
    // The pool lock is held across Create, which locks again; this works because the mutex is
    // recursive.
    NQELAudioPoolLock lock;
    NQELAudioBuffer* buffer = Create(source->size, source->format);
    if (buffer != nullptr && source->size > 0)
        memcpy(buffer->data, source->data, source->size);
    return buffer;
}

void NQELAudioBuffer::Destroy(NQELAudioBuffer* buffer) {
    {
        NQELAudioPoolLock lock;
        // The buffer leaves the pool under the lock before it is deleted, so the mixer cannot
        // visit freed memory.
        gBufferPool.eraseElement(buffer);
    }
    delete buffer;
}

void NQELAudioBuffer::GetPositions(uint32_t* outPlayPosition, uint32_t* outNextPosition) const {
    NQELAudioPoolLock lock;
    if (outPlayPosition != nullptr)
        *outPlayPosition = playPosition;
    if (outNextPosition != nullptr)
        *outNextPosition = nextPosition;
}

void NQELAudioBuffer::SetPosition(uint32_t offset) {
    NQELAudioPoolLock lock;
    playPosition = offset;
    nextPosition = offset;
    // After a seek, nothing counts as ready until MarkReady is called again.
    if (readyLimited)
        readyBytes = 0;
}

void NQELAudioBuffer::LimitToReadyBytes() {
    NQELAudioPoolLock lock;
    readyLimited = true;
    // Limited mode starts with the whole buffer counted as ready.
    readyBytes = size;
}

void NQELAudioBuffer::MarkReady(uint32_t position, uint32_t length) {
    NQELAudioPoolLock lock;
    if (!readyLimited || size == 0)
        return;
    if (length > size)
        length = size;
    // The next position reads size after a callback that took a whole ring
    // from 0; on the ring that is 0 again.
    const uint32_t from = position % size;
    const uint32_t next = nextPosition % size;
    const uint32_t passed = next >= from ? next - from : size - from + next;
    // For example, with size 1000, position 900 and next 100, the mixer has passed 200 bytes; a
    // length of 500 then leaves 300 ready.
    readyBytes = length > passed ? length - passed : 0;
}

uint32_t NQELAudioBuffer::GetReadyBytes() const {
    NQELAudioPoolLock lock;
    return readyLimited ? readyBytes : size;
}

bool NQELAudioBuffer::IsHeldForData() const {
    NQELAudioPoolLock lock;
    const uint32_t frameBytes = format.GetFrameBytes();
    // The buffer is held while less than one whole frame is ready.
    return readyLimited && frameBytes > 0 && readyBytes < frameBytes;
}

bool NQELAudioBuffer::Lock(uint32_t offset, uint32_t length, uint8_t** outFirst, uint32_t* outFirstLength,
                           uint8_t** outSecond, uint32_t* outSecondLength, uint32_t flags) {
    NQELAudioPoolLock lock;
    // Only one lock may be open at a time; a second Lock fails until Unlock is called.
    if (locked)
        return false;
    locked = true;
    // Both flags override the arguments, and the entire-buffer flag applies first.
    if (flags & kLockEntireBuffer)
        length = size;
    if (flags & kLockFromNextPosition)
        offset = nextPosition;

    uint8_t* first = data;
    uint32_t firstLength = 0;
    uint8_t* second = nullptr;
    uint32_t secondLength = 0;
    // With size 0, the lock still succeeds but both regions are empty.
    if (size > 0) {
        // A ring has no offset past its end and no region longer than itself.
        if (offset > size)
            offset %= size;
        if (length > size)
            length = size;
        TakeBackReadyBytes(offset, length);
        first = data + offset;
        // With size 1000, offset 800 and length 500, the first region is 200 bytes at 800 and the
        // second is 300 bytes at 0.
        if (offset + length > size) {
            firstLength = size - offset;
            second = data;
            secondLength = offset + length - size;
        } else {
            firstLength = length;
        }
    }
    if (outFirst != nullptr)
        *outFirst = first;
    if (outFirstLength != nullptr)
        *outFirstLength = firstLength;
    if (outSecond != nullptr)
        *outSecond = second;
    if (outSecondLength != nullptr)
        *outSecondLength = secondLength;
    return true;
}

void NQELAudioBuffer::TakeBackReadyBytes(uint32_t offset, uint32_t length) {
    if (!readyLimited || readyBytes == 0 || length == 0)
        return;
    const uint32_t from = offset % size;
    const uint32_t next = nextPosition % size;
    // A region that starts behind the next position and reaches it (a refill
    // from where the positions were read, the mixer having moved on since)
    // leaves nothing ready.
    const uint32_t regionToNext = next >= from ? next - from : size - from + next;
    if (regionToNext < length) {
        readyBytes = 0;
        return;
    }
    // Otherwise ready data ends where the region starts. With next 100, a region at 400 and 500
    // ready, 300 bytes stay ready.
    const uint32_t nextToRegion = from >= next ? from - next : size - next + from;
    if (nextToRegion < readyBytes)
        readyBytes = nextToRegion;
}

void NQELAudioBuffer::Unlock(uint8_t*, uint32_t, uint8_t*, uint32_t) {
    NQELAudioPoolLock lock;
    // Only the lock flag is cleared; the pointers are not used.
    locked = false;
}

bool NQELAudioBuffer::IsPlaying() const {
    NQELAudioPoolLock lock;
    return playing;
}

bool NQELAudioBuffer::IsLooping() const {
    NQELAudioPoolLock lock;
    return looping;
}

void NQELAudioBuffer::Play(bool loop) {
    NQELAudioPoolLock lock;
    playing = true;
    looping = loop;
}

void NQELAudioBuffer::Stop() {
    NQELAudioPoolLock lock;
    playing = false;
}

void NQELAudioBuffer::SetVolume(float newVolume) {
    NQELAudioPoolLock lock;
    volume = newVolume < 0.0f ? 0.0f : (newVolume > 1.0f ? 1.0f : newVolume);
}

void NQELAudioBuffer::SetPan(float newPan) {
    NQELAudioPoolLock lock;
    pan = newPan < -1.0f ? -1.0f : (newPan > 1.0f ? 1.0f : newPan);
}

float NQELAudioBuffer::GetVolume() const {
    NQELAudioPoolLock lock;
    return volume;
}

float NQELAudioBuffer::GetPan() const {
    NQELAudioPoolLock lock;
    return pan;
}

uint32_t NQELAudioBuffer::GetPlayableSize() const {
    const uint32_t frameBytes = format.GetFrameBytes();
    if (frameBytes == 0)
        return 0;
    // The size is trimmed to whole frames: 1001 bytes with 4-byte frames gives 1000.
    return size - size % frameBytes;
}

// ---------------------------------------------------------------------------
// Mixing (pool mutex held by MixAudio)
// ---------------------------------------------------------------------------

uint32_t NQELAudioBuffer::CountFramesWithin(uint32_t readyFrames, uint32_t frameCount) const {
    const float ratio = float(format.sampleRate) / float(kOutputRate);
    uint32_t low = 0;
    uint32_t high = frameCount;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        // This finds the fewest output frames whose source frame reaches readyFrames. For a source
        // at half the output rate with 10 ready frames, uint32_t(0.5 * m) < 10 holds up to m = 19,
        // so 20 frames are mixed.
        if (uint32_t(ratio * float(middle)) < readyFrames)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void NQELAudioBuffer::Advance(uint32_t frameCount) {
    // By default every frame of the callback is mixed.
    mixedFrames = frameCount;
    if (nextPosition < playPosition && !looping) {
        // Ran past its end during the previous callback.
        playPosition = 0;
        nextPosition = 0;
        playing = false;
        return;
    }

    const uint32_t frameBytes = format.GetFrameBytes();
    const float ratio = float(format.sampleRate) / float(kOutputRate);
    // For example, a source at half the output rate across 512 output frames advances by 256
    // source frames.
    uint32_t advanceFrames = uint32_t(ratio * float(frameCount));
    if (readyLimited && frameBytes > 0) {
        const uint32_t readyFrames = readyBytes / frameBytes;
        const uint32_t lastRead = uint32_t(ratio * float(frameCount - 1));
        if (lastRead >= readyFrames || advanceFrames > readyFrames) {
            // Only the frames that read ready data are mixed; the rest of
            // the callback is silence for this buffer.
            mixedFrames = CountFramesWithin(readyFrames, frameCount);
            if (mixedFrames == 0)
                return;  // held: the positions wait where the data ends
            if (advanceFrames > readyFrames)
                advanceFrames = readyFrames;
        }
        // The ready count drops by exactly what the positions move.
        readyBytes -= advanceFrames * frameBytes;
    }
    // This callback mixes from where the previous callback's advance ended.
    playPosition = nextPosition;

    // Positions wrap at the last whole frame, so a trailing partial frame is
    // never read and positions stay frame-aligned.
    const uint32_t playable = GetPlayableSize();
    const uint64_t advance = uint64_t(advanceFrames) * frameBytes;
    if (advance < playable)
        nextPosition = uint32_t((uint64_t(playPosition) + advance) % playable);
    else
        nextPosition = playPosition == 0 ? playable : playPosition;
}

void NQELAudioBuffer::MixFrame(uint32_t frameIndex, float& left, float& right) {
    const uint32_t playable = GetPlayableSize();
    const uint32_t frameBytes = format.GetFrameBytes();
    const float ratio = float(format.sampleRate) / float(kOutputRate);
    // Each output frame reads the source frame at ratio * index, so slower sources repeat frames.
    uint64_t offset = uint64_t(playPosition) + uint64_t(uint32_t(ratio * float(frameIndex))) * frameBytes;
    if (offset + frameBytes > playable) {
        // A buffer that is not looping stops at the first frame past its end, and the rest of the
        // callback skips it because playing is now false.
        if (!looping) {
            playPosition = 0;
            nextPosition = 0;
            playing = false;
            return;
        }
        if (playable == 0)
            return;
        offset %= playable;
        if (offset + frameBytes > playable)
            return;  // a misaligned position set from outside
    }
    if (!format.IsMixable())
        return;

    const uint8_t* frame = data + offset;
    // A mono frame feeds the same sample to both sides.
    const uint32_t sampleBytes = format.bitsPerSample / 8;
    const int32_t leftSample = ReadSample(frame, format.bitsPerSample);
    const int32_t rightSample =
        format.channels == 2 ? ReadSample(frame + sampleBytes, format.bitsPerSample) : leftSample;

    float l = float(leftSample) * volume;
    float r = float(rightSample) * volume;
    // Linear pan: the far side fades, the near side stays at full volume.
    if (pan < 0.0f)
        r *= pan + 1.0f;
    if (pan > 0.0f)
        l *= 1.0f - pan;
    left += l;
    right += r;
}

void MixAudio(void*, uint8_t* output, int byteCount) {
    // A request shorter than one output frame is left unwritten.
    if (output == nullptr || byteCount < int(NQELAudioBuffer::kOutputFrameBytes))
        return;
    const uint32_t frameCount = uint32_t(byteCount) / NQELAudioBuffer::kOutputFrameBytes;

    // All advancing and mixing happens under the pool lock, so changes from other threads wait for
    // the whole callback.
    NQELAudioPoolLock lock;
    // Every buffer is advanced before any frame is mixed, so playPosition and mixedFrames are
    // settled for the mix.
    for (uint32_t b = 0; b < gBufferPool.count; ++b) {
        if (gBufferPool[b]->playing)
            gBufferPool[b]->Advance(frameCount);
    }
    uint8_t* out = output;
    for (uint32_t i = 0; i < frameCount; ++i) {
        float left = 0.0f;
        float right = 0.0f;
        for (uint32_t b = 0; b < gBufferPool.count; ++b) {
            if (gBufferPool[b]->playing && i < gBufferPool[b]->mixedFrames)
                gBufferPool[b]->MixFrame(i, left, right);
        }
        // Each frame is written as stereo 16-bit little-endian: left, then right.
        const uint16_t l = uint16_t(ClipSample(left));
        const uint16_t r = uint16_t(ClipSample(right));
        out[0] = uint8_t(l);
        out[1] = uint8_t(l >> 8);
        out[2] = uint8_t(r);
        out[3] = uint8_t(r >> 8);
        out += NQELAudioBuffer::kOutputFrameBytes;
    }
    // SDL does not clear the buffer before the callback.
    memset(out, 0, size_t(byteCount) % NQELAudioBuffer::kOutputFrameBytes);
}
