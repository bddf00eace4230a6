#pragma once
// The PC-speaker tone generator: one voice, a 50 % square wave at 44100 Hz,
// mono, 16-bit, playing tunes written in a short text language:
//   C D E F G A B   a note (then b or # for flat or sharp, digits for the
//                   octave from here on, "." for one and a half lengths)
//   R               a rest
//   digits          the default length (4 = a quarter note)
//   O, T, P + digits  octave, tempo (quarter notes per minute), articulation
//                   (percent of a note's length that sounds)
//   < >             octave shift down, up
// Everything else is skipped. Each text starts at octave 4, length 4, tempo
// 120, articulation 100. A note or rest while the tempo or the length is 0
// would last forever and is left out.
//
// Several tunes may be queued; each replaces the samples it renders, lowest
// priority first, so the highest-priority tune is what is heard. A tune added
// under a higher-priority one stays muted up to where that one has written.
//
// Threads: PlayTune and StopAllTunes on the game thread, Fill on the music
// thread, all under the stream mutex.

#include <cstdint>

#include "engine/audio/SoundAsset.h"
#include "engine/audio/StreamingAudio.h"
#include "engine/foundation/UtilVector.h"

class NString;

struct NPCSDatum {
    int32_t note = -1;      // 0 ... 107, -1 = rest
    float length = 0.0f;    // seconds
    float fraction = 1.0f;  // part of the length that sounds, 0 ... 1

    bool operator==(const NPCSDatum& other) const {
        return note == other.note && length == other.length && fraction == other.fraction;
    }
};

struct NPCSTune {
    NUtilVector<NPCSDatum> notes;
    bool loop = false;
    int32_t priority = 0;
};

struct NPCSTune_Playing {
    NUtilVector<NPCSDatum> notes;
    bool loop = false;
    int32_t priority = 0;
    float phase = 0.0f;  // radians
    int32_t noteIndex = 0;
    float noteTime = 0.0f;  // seconds into the current datum
    int32_t renderPosition = -1;  // byte offset in the ring; -1 before the first fill
    int32_t muteUntil = -1;  // byte offset from which this tune may write; -1 = none
    bool finished = false;
};

// Empties out and appends one datum per note or rest of the text.
void ParsePCSTune(const NString& text, NUtilVector<NPCSDatum>& out);

class NStreamingAudio_PCS : public NStreamingAudio {
public:
    static constexpr int kPitchCount = 108;
    static constexpr uint32_t kSampleRate = 44100;
    static constexpr float kSampleSeconds = 2.2675737e-05f;
    static constexpr float kTwoPi = 6.2831855f;
    // The two levels of the square wave, +0.25 and -0.25 in 16 bits.
    static constexpr int16_t kHighSample = 8191;
    static constexpr int16_t kLowSample = -8193;

    // Sizes the 16-bit ring from the asset's prepared buffer size and starts
    // the silent placeholder tune.
    explicit NStreamingAudio_PCS(NSoundAsset* asset);
    ~NStreamingAudio_PCS() override;

    // Adds a playing copy; a tune without notes has nothing to play and is
    // not added.
    virtual void PlayTune(const NPCSTune& tune);
    // Empties the list and starts the placeholder: "1R", looping, priority 0.
    virtual void StopAllTunes();

    void Open() override {}
    void Close() override {}
    void Fill() override;

    // Renders one tune from its render position towards the play position or
    // the horizon (next + amount), replacing the ring's samples.
    void RenderTune(NPCSTune_Playing& tune, uint32_t playPosition, uint32_t nextPosition, uint32_t amount);
    // Renders every tune, lowest priority first.
    void RenderTunes(uint32_t playPosition, uint32_t nextPosition, uint32_t amount);

    uint32_t GetRingBytes() const { return mRingBytes; }
    const int16_t* GetSampleRing() const { return mSampleRing; }
    float GetPitchStep(int note) const { return mPitchSteps[note]; }
    // Copies of the playing records (under the stream mutex).
    void GetPlayingTunes(NUtilVector<NPCSTune_Playing>& out);

private:
    static int CompareTunes(const NPCSTune_Playing* a, const NPCSTune_Playing* b, void* context);

    NUtilVector<NPCSTune_Playing> mTunes;  // ascending priority
    float mPitchSteps[kPitchCount];
    uint32_t mRingBytes;
    uint32_t mSampleCount;
    int16_t* mSampleRing;  // mirrors the mixer buffer byte for byte
};

// The file-less sound asset of the tone generator ("PCSpeaker"): mono,
// 16-bit, 44100 Hz, always streamed.
class NPCSpeaker : public NSoundAsset {
public:
    bool Open(const char* fileName) override;
    // A new NStreamingAudio_PCS, handed to the music thread.
    NAudioInterface* CreateInterface() override;
};
