#pragma once
// NStreamingAudio: a sound that produces its samples while it plays. It owns one
// mixer buffer (its asset's) used as a ring, which the "Music Thread" keeps
// filled ahead of the mixer (see MusicThread.h).
//
// Game thread: Play, Pause, Stop, SetVolume, SetPan and PassMsg do not touch the
// ring; they queue a MusicMsgWrapper under the stream mutex. Music thread: the
// base Fill executes the queue in order through the Do* operations, then each
// kind refills its ring. So the ring, the source and a synthesiser's state are
// touched by the music thread only.
//
// Kinds override Open, Close, Fill, FillFromStart and, where they take messages,
// DoPassMsg; each kind's Fill starts with NStreamingAudio::Fill.
//
// The ring's buffer is limited to ready bytes (QELAudioBuffer.h): every write
// marks what it wrote, so a music thread that falls behind leaves the stream
// silent and waiting, never replaying the ring's previous lap. A buffer held
// that way has played everything written, and the next pass refills it
// whatever the refill share says.
//
// Mutex order when nested: music-thread mutex, stream mutex, pool mutex. The
// stream mutex is one recursive mutex shared by every stream.

#include <cstdint>

#include "engine/audio/AudioInterface.h"
#include "engine/foundation/UtilVector.h"

class NQELAudioBuffer;
struct SDL_mutex;

struct MusicMsgWrapper {
    enum Type {
        kPlay = 1,       // value.loop
        kPause = 2,
        kStop = 3,
        kSetVolume = 4,  // value.gain: inherited volume x stream volume
        kSetPan = 5,     // value.pan
        kPassMsg = 6,    // value.word
    };

    int32_t type = 0;
    union {
        uint8_t loop;
        float gain;
        float pan;
        uint32_t word;
    } value = {};
};

// Holds the stream mutex for a scope.
class NStreamMutexLock {
public:
    NStreamMutexLock();
    ~NStreamMutexLock();
    NStreamMutexLock(const NStreamMutexLock&) = delete;
    NStreamMutexLock& operator=(const NStreamMutexLock&) = delete;
};

class NStreamingAudio : public NAudioInterface {
public:
    // The asset is attached at once (owned), so the music thread never sees a
    // stream without its ring; the ring, which holds its start, is ready.
    explicit NStreamingAudio(NSoundAsset* asset);
    ~NStreamingAudio() override;

    // ---- Game thread: queued commands ----
    // Queues play, then the volume and pan; returns the stream itself.
    NAudioInterface* Play(bool loop) override;
    void Pause() override;
    void Stop() override;
    void Update() override {}
    void SetVolume(float volume) override;
    void TouchVolume() override;
    void SetPan(float pan) override;
    void TouchPan() override;
    void PassMsg(uint32_t word) override;
    NStreamingAudio* GetStreamingSound() override { return this; }
    void OptGetMutex() override;
    void OptReleaseMutex() override;

    // ---- Music thread ----
    virtual void Open();
    virtual void Close();
    // Executes every queued command in order, then empties the queue.
    virtual void Fill();
    // True when the mixer buffer is not playing.
    virtual bool IsStopped();
    virtual bool CanPlay() { return true; }
    // one-shot = not loop; the buffer plays looping unless endReached.
    virtual void DoPlay(bool loop, bool endReached);
    virtual void DoPause();
    // Rewinds: positions 0, the whole ring refilled with FillFromStart and
    // ready, last position 0. A playing buffer goes on playing, from the start.
    virtual void DoStop();
    virtual void DoSetVolume(float gain);
    virtual void DoSetPan(float pan);
    virtual void DoPassMsg(uint32_t word);
    // Writes the stream's first bytes into the piece; the base writes silence.
    virtual void FillFromStart(uint8_t* piece, uint32_t length);

    // The asset's mixer buffer, or null.
    NQELAudioBuffer* GetBuffer() const;
    uint32_t GetLastPosition() const { return mLastPosition; }
    bool IsOneShot() const { return mOneShot; }
    bool IsEnded() const { return mEnded; }
    float GetVolume() const { return mVolume; }
    float GetPan() const { return mPan; }
    // Commands waiting for the music thread (under the stream mutex).
    uint32_t GetQueuedCommandCount();

    // The one mutex of every stream, created on first use and never destroyed.
    static SDL_mutex* GetStreamMutex();
    // Bytes from one ring offset forward to another (0 when equal).
    static uint32_t RingDistance(uint32_t from, uint32_t to, uint32_t ringSize);
    // Bytes a synthesiser renders ahead of the next write position: twice what
    // was played since lastPosition, at most the free room; 0 when that is no
    // more than the manager's stream update share of the ring (0.25 without
    // a manager), so fills come in pieces worth mixing.
    static uint32_t SynthFillAmount(uint32_t lastPosition, uint32_t playPosition, uint32_t nextPosition,
                                    uint32_t ringSize);
    // Whether bytes to write exceed the manager's stream update share of the
    // ring (0.25 without a manager): refills come in pieces worth mixing.
    static bool IsRefillDue(uint32_t bytes, uint32_t ringSize);
    // Copies amount bytes from position of a sample ring that mirrors the
    // mixer buffer byte for byte into the buffer, wrapping like it, then lets
    // the mixer play readyLength bytes from position on (MarkReady). Both in
    // one hold of the pool mutex: the region begins where the next callback
    // reads, and a callback finds either the bytes before or after the copy,
    // never a gap or half of it. False, nothing copied or marked, when the
    // buffer is locked already.
    static bool CopyRingToBuffer(NQELAudioBuffer* buffer, const int16_t* ring, uint32_t ringSize, uint32_t position,
                                 uint32_t amount, uint32_t readyLength);

protected:
    void QueueCommand(const MusicMsgWrapper& command);

    // ---- Music thread: the refill steps kinds share ----
    // Kinds that refill what the mixer has played (WAV, Ogg): the bytes to
    // write at the last position, and where that write ends (the new last
    // position). Normally what was played up to the play position; all of
    // the ring when the mixer waits at its end, having played every byte.
    uint32_t GetPlayedSinceRefill(const NQELAudioBuffer* buffer, uint32_t* outRefillEnd) const;
    // After such a write: the ring holds a whole lap of data up to the end.
    void FinishRefill(NQELAudioBuffer* buffer, uint32_t refillEnd);

    // Under the stream mutex, reads the buffer's play and next positions.
    // False when the buffer is not playing; a stream that has ended and sits
    // rewound (both positions 0) is then reset with DoStop, ready for the next
    // Play.
    bool ReadPlayingPositions(NQELAudioBuffer* buffer, uint32_t& playPosition, uint32_t& nextPosition);

    // A synthesiser's refill, after the base Fill: under the stream mutex,
    // render(playPosition, nextPosition, amount) rewrites amount bytes of the
    // sample ring (ringSize bytes, mirroring the buffer byte for byte) from the
    // next position on, then they are copied into the buffer. render answers
    // how far from the next position the buffer now holds current samples
    // (at least amount: what an earlier refill wrote beyond may still be), and
    // the mixer plays that far. Nothing when no refill is due
    // (SynthFillAmount), the ring holds no whole sample, or the buffer is
    // missing, of another size or not playing.
    template <typename Render>
    void FillSynthRing(const int16_t* ring, uint32_t ringSize, Render render)
    {
        NStreamMutexLock lock;
        if (ringSize < 2)
            return;
        NQELAudioBuffer* buffer = GetBuffer();
        uint32_t playPosition = 0;
        uint32_t nextPosition = 0;
        const uint32_t amount = SynthRefillAmount(buffer, ringSize, playPosition, nextPosition);
        if (amount == 0)
            return;
        const uint32_t current = render(playPosition, nextPosition, amount);
        FinishSynthRefill(buffer, ring, ringSize, nextPosition, amount, current);
    }

    // Drops the playing tunes whose finished flag is set, keeping the order.
    template <typename Tune>
    static void RemoveFinishedTunes(NUtilVector<Tune>& tunes)
    {
        for (uint32_t i = tunes.count; i-- > 0;) {
            if (tunes[i].finished)
                tunes.erase(i, 1);
        }
    }

    uint32_t mLastPosition = 0;
    bool mOneShot = false;
    bool mEnded = false;
    float mVolume = 1.0f;
    float mPan = 0.0f;
    NUtilVector<MusicMsgWrapper> mCommands;

private:
    // FillSynthRing's steps: the bytes due at the next position (reading the
    // positions), then the copy into the buffer, the bytes ready and the new
    // last position.
    uint32_t SynthRefillAmount(NQELAudioBuffer* buffer, uint32_t ringSize, uint32_t& playPosition,
                               uint32_t& nextPosition);
    void FinishSynthRefill(NQELAudioBuffer* buffer, const int16_t* ring, uint32_t ringSize, uint32_t nextPosition,
                           uint32_t amount, uint32_t current);
};
