#pragma once
// The software mixer. Every sound that can be heard owns an NQELAudioBuffer: PCM
// bytes with a play position, volume, pan and playing/looping flags. MixAudio,
// SDL's audio callback, walks every buffer of the pool for each output frame,
// resamples by nearest sample, applies volume and pan, sums and clips to 16 bits.
//
// Writers use the buffer as a locked-region sound buffer: Lock an offset and a
// length and receive one or two pieces split at the end of the buffer.
//
// Samples are interleaved (left, right) for two channels; 16-bit samples are
// signed little-endian, 8-bit samples unsigned with 128 as silence.
//
// Output: 44100 Hz, two channels, signed 16-bit, four-byte frames.
//
// A stream's buffer is limited to the bytes its writer has marked ready: past
// them the mixer mixes silence for it and holds its positions until more are
// marked, so a late refill resumes the stream where it stopped rather than
// the ring playing its previous lap again.
//
// Threads: the pool mutex is recursive and guards the pool list and every field
// of every buffer; each operation below holds it for its run, and the callback
// holds it for the whole mix. Lock and Unlock do not keep it between them: a
// locked region is written without the mutex, so the mixer must not read it
// meanwhile. On a buffer limited to ready bytes Lock takes back the ready
// bytes from the first one the region covers: the mixer holds short of the
// region until the writer, done writing, marks it ready, and the mutex orders
// the bytes before the mark. A writer rewriting bytes the next callback may
// play holds an NQELAudioPoolLock from Lock to MarkReady, so that no callback
// finds them taken back. A buffer not limited to ready bytes is written only
// while it does not play.

#include <cstdint>

#include "engine/foundation/UtilVector.h"

struct SDL_mutex;

struct NAudioFormat {
    uint32_t channels = 0;       // 1 or 2
    uint32_t bitsPerSample = 0;  // 8 or 16
    uint32_t sampleRate = 0;     // Hz

    uint32_t GetFrameBytes() const { return channels * (bitsPerSample / 8); }
    uint32_t GetBytesPerSecond() const { return GetFrameBytes() * sampleRate; }
    bool IsMixable() const { return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16); }
};

class NQELAudioBuffer {
public:
    static constexpr uint32_t kOutputRate = 44100;
    static constexpr uint32_t kOutputChannels = 2;
    static constexpr uint32_t kOutputFrameBytes = 4;
    static constexpr uint32_t kOutputFramesPerCallback = 1024;

    // Lock flags.
    static constexpr uint32_t kLockEntireBuffer = 1;   // length = size
    static constexpr uint32_t kLockFromNextPosition = 2;  // offset = next position

    // Zero-filled data, volume 1, pan 0, positions 0, not playing; appended to
    // the pool. Null when the data cannot be allocated.
    static NQELAudioBuffer* Create(uint32_t size, const NAudioFormat& format);
    // A new buffer with the source's size, format and a copy of its data.
    static NQELAudioBuffer* Clone(const NQELAudioBuffer* source);
    // Removes the buffer from the pool, then frees it. Null does nothing.
    static void Destroy(NQELAudioBuffer* buffer);

    void GetPositions(uint32_t* outPlayPosition, uint32_t* outNextPosition) const;
    // A buffer limited to ready bytes has none at the new position.
    void SetPosition(uint32_t offset);

    // From now on the mixer plays only bytes marked ready; the whole buffer
    // counts as ready at first.
    void LimitToReadyBytes();
    // The mixer may play up to length bytes from position on: the ready
    // bytes end there, even where more were ready before (a writer that
    // rewrote the data says how far it is current). position lies at or
    // behind the next position, by less than a lap; the part of the region
    // the mixer has passed does not count.
    void MarkReady(uint32_t position, uint32_t length);
    // Bytes from the next position on the mixer may still play (the size
    // for a buffer not limited to ready bytes).
    uint32_t GetReadyBytes() const;
    // Whether the mixer has nothing ready of a limited buffer: it holds
    // there until more is marked, the next position where the data ends and
    // the play position where its last read began.
    bool IsHeldForData() const;

    // One or two pieces, the second starting at the buffer's start when the
    // region wraps. An offset past the end wraps into the buffer and a length is
    // cut to the size, so the pieces always lie inside the data. A buffer that is
    // already locked leaves the outputs untouched and answers false. The ready
    // bytes end where the region begins, or at the next position when the
    // region covers it: the mixer plays none of the region until MarkReady.
    bool Lock(uint32_t offset, uint32_t length, uint8_t** outFirst, uint32_t* outFirstLength, uint8_t** outSecond,
              uint32_t* outSecondLength, uint32_t flags);
    void Unlock(uint8_t* first, uint32_t firstLength, uint8_t* second, uint32_t secondLength);

    bool IsPlaying() const;
    bool IsLooping() const;
    // Positions stay: a stopped buffer resumes where it stopped.
    void Play(bool loop);
    void Stop();
    // Clamped to 0 ... 1 and -1 ... 1.
    void SetVolume(float volume);
    void SetPan(float pan);
    float GetVolume() const;
    float GetPan() const;

    uint32_t GetSize() const { return size; }
    const NAudioFormat& GetFormat() const { return format; }
    // The PCM bytes; a writer goes through Lock.
    const uint8_t* GetData() const { return data; }

    // The pool's recursive mutex, created on first use and never destroyed.
    static SDL_mutex* GetPoolMutex();
    static uint32_t GetPoolCount();

private:
    NQELAudioBuffer() = default;
    ~NQELAudioBuffer();
    NQELAudioBuffer(const NQELAudioBuffer&) = delete;
    NQELAudioBuffer& operator=(const NQELAudioBuffer&) = delete;

    friend void MixAudio(void* userData, uint8_t* output, int byteCount);
    // Advances the positions by one callback of frameCount frames, or by
    // what is ready of them; sets how many output frames this buffer fills.
    void Advance(uint32_t frameCount);
    // The output frames of a callback that read source frames below
    // readyFrames: the first of them, as nearest-sample reads never go back.
    uint32_t CountFramesWithin(uint32_t readyFrames, uint32_t frameCount) const;
    // Adds this buffer's sample for output frame i to left and right.
    void MixFrame(uint32_t frameIndex, float& left, float& right);
    // The bytes the mixer may read: the size cut to whole frames.
    uint32_t GetPlayableSize() const;
    // Lock's hand-over: the ready bytes end before the region.
    void TakeBackReadyBytes(uint32_t offset, uint32_t length);

    uint32_t size = 0;
    uint8_t* data = nullptr;
    bool locked = false;
    float volume = 1.0f;
    float pan = 0.0f;
    uint32_t playPosition = 0;
    uint32_t nextPosition = 0;
    bool playing = false;
    bool looping = false;
    NAudioFormat format;
    bool readyLimited = false;
    uint32_t readyBytes = 0;
    uint32_t mixedFrames = 0;  // output frames the current callback takes from this buffer
};

// Holds the pool mutex for a scope.
class NQELAudioPoolLock {
public:
    NQELAudioPoolLock();
    ~NQELAudioPoolLock();
    NQELAudioPoolLock(const NQELAudioPoolLock&) = delete;
    NQELAudioPoolLock& operator=(const NQELAudioPoolLock&) = delete;

private:
    SDL_mutex* mutex;
};

// The object the audio manager keeps for the pool: making it makes the pool mutex.
class NQELAudioBufferPool {
public:
    NQELAudioBufferPool();
};

// SDL's audio callback: mixes every playing buffer of the pool into byteCount
// bytes of output. A count below one frame writes nothing.
void MixAudio(void* userData, uint8_t* output, int byteCount);
