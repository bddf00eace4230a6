#pragma once
// The ZuvuvEvedo chip synthesiser: two pulse channels, a 16-level triangle
// and a 15-bit noise channel, rendered into one mono 16-bit stream at
// 44100 Hz. Songs (ZOVTune, see ZuvuvEvedoSong.h) are copied in by PlayTune
// and several play at once, layered; a priority decides which song owns a
// channel when `ZuvuvEvedoExclusiveChannels` is on or a song asks for it. A
// chain of feedback delay lines (the reverb) colours the whole stream.
//
// How a fill works: the tunes add their channel values into a float mix ring
// (one frame per 16-bit sample of the mixer buffer). The region from the
// mixer's next position on is rewritten into the mixer buffer on every fill,
// so a tune started now is heard after the write delay rather than after a
// whole ring. The reverb's state advances only over frames the mixer has
// consumed ("committed"); the look-ahead conversion to 16 bits runs on a
// scratch copy of it. A converted frame stays converted while nothing new is
// mixed into it: each fill converts only the frames past the last
// conversion, the scratch lines going on from where they stopped, unless a
// tune started inside the converted stretch or the reverb changed, which
// starts the conversion over from the committed state.
//
// Threads: PlayTune, StopTune, IsTunePlaying, StopAllTunes and
// GetPlayingTunes run on the game thread, Fill and SetReverb on the music
// thread; all hold the stream mutex. The manager's category volumes and
// exclusive flag are read without a lock on every sample.

#include <cstdint>

#include "engine/audio/SoundAsset.h"
#include "engine/audio/StreamingAudio.h"
#include "engine/audio/ZuvuvEvedoSong.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilVector.h"

// One delay line of the reverb chain. Two copies of the line: the committed
// one advances over consumed frames, the scratch one over look-ahead frames
// and is reset from the committed one every fill.
class NReverbLink {
public:
    enum Line {
        LINE_COMMITTED,
        LINE_SCRATCH,
    };

    // length = trunc(delay / 1000 x 44100) samples, at least 1.
    NReverbLink(float delayMilliseconds, float dry, float wet, float attenuation);
    ~NReverbLink();

    // y = 1 / (|d - x| x attenuation + 1) x d x wet + x x dry, with d the
    // line's delayed value and x the sample; y replaces the sample and is
    // written back into the line.
    void Process(float& sample, Line line);
    // The scratch line and index become copies of the committed ones.
    void Commit();

    int32_t length;
    float* committedLine;
    float* scratchLine;
    float dry;
    float wet;
    int32_t committedIndex;
    int32_t scratchIndex;
    float attenuation;

private:
    NReverbLink(const NReverbLink&) = delete;
    NReverbLink& operator=(const NReverbLink&) = delete;
};

// One song being played: a copy of the song plus its playback state.
struct ZOVTune_Playing {
    // Volume categories: the manager's music or sound volume scales the tune.
    enum Category {
        CATEGORY_MUSIC = 1,
        CATEGORY_SOUND = 2,
    };

    ZOVTune_Playing();
    // Copies the song's fields; the playback state starts afresh.
    void SetSong(const ZOVTune& song);

    NUtilVector<ZOVEvent> events;
    int32_t priority;
    uint8_t channelMask;
    int32_t volume[ZOVTune::kChannelCount];
    int32_t duty[ZOVTune::kChannelCount];
    int32_t loopEventIndex;

    float tuneClock;  // seconds since the start or the last loop jump
    float phase[ZOVTune::kChannelCount];
    float step[ZOVTune::kChannelCount];  // cycles per sample
    float amplitude[ZOVTune::kChannelCount];
    float bend[ZOVTune::kChannelCount];  // semitones
    // step x 2^(bend / 12) in double, the phase's increment; set whenever an
    // event changes the step or the bend.
    double bentStep[ZOVTune::kChannelCount];
    int32_t currentEvent;
    int32_t renderPosition;  // byte offset in the ring; -1 before the first fill
    bool finished;
    NHashedString tag;
    int32_t category;
    bool exclusive;
};

// One frame of the float mix ring.
struct ZOVMixFrame {
    static constexpr uint8_t kNoOwner = 255;

    float value[ZOVTune::kChannelCount];
    uint8_t owner[ZOVTune::kChannelCount];
};

class NStreamingAudio_ZOV : public NStreamingAudio {
public:
    static constexpr int kPitchCount = 144;
    static constexpr int kDrumCount = 47;
    static constexpr int kFirstDrumNote = 35;
    static constexpr uint32_t kSampleRate = 44100;
    static constexpr uint32_t kBytesPerSecond = 2 * kSampleRate;  // mono, 16-bit
    // 1 / 44100 as the 32-bit float the tune clocks accumulate.
    static constexpr float kSampleSeconds = 2.2675737e-05f;

    // Sizes both rings from the asset's prepared buffer size and starts the
    // silent placeholder tune.
    explicit NStreamingAudio_ZOV(NSoundAsset* asset);
    ~NStreamingAudio_ZOV() override;

    // ---- Game thread ----
    // Empties out, then appends a copy of every playing tune.
    virtual void GetPlayingTunes(NUtilVector<ZOVTune_Playing>& out);
    // Starts a copy of the song; nothing when the tag is not the null id and
    // a tune with it plays. Category: 1 music, 2 sound effect.
    virtual void PlayTune(const ZOVTune& song, const NHashedString& tag, const int& category, bool exclusive);
    // Empties the playing list, then starts the silent placeholder.
    virtual void StopAllTunes();
    virtual bool IsTunePlaying(const NHashedString& tag);
    // Removes every tune with the tag.
    virtual void StopTune(const NHashedString& tag);

    // ---- Music thread ----
    void Open() override {}
    void Close() override {}
    void Fill() override;
    void DoPassMsg(uint32_t word) override { SetReverb(word); }

    // Rebuilds the reverb chain from a word: bits 20-29 high delay (ms),
    // 12-19 low delay (ms), 8-11 dry (/15), 4-7 wet (/15), 0-3 attenuation.
    // Words with bit 30 or 31 set are ignored; 0 switches the reverb off.
    void SetReverb(uint32_t word);

    // ---- The steps of a fill, callable without a mixer ----
    // Renders every tune from its render position towards the play position
    // or the horizon (next + amount), lowest priority first. Answers how many
    // frames past the next position the first frame written lies (the frame
    // count when nothing was written).
    uint32_t RenderTunes(uint32_t playPosition, uint32_t nextPosition, uint32_t amount);
    // Applies due events, advances the clock and renders the tune's channels
    // into one frame of the mix ring.
    void RenderTuneSample(ZOVTune_Playing& tune, uint32_t frameIndex, uint8_t blockedChannels);
    // Runs the committed reverb over the frames from the committed position
    // up to endFrame and clears them; the committed position becomes endFrame.
    void CommitFrames(uint32_t endFrame);
    // Converts frameCount frames from firstFrame on (through the scratch
    // reverb, from where it stands) into the 16-bit ring.
    void ConvertFrames(uint32_t firstFrame, uint32_t frameCount);
    // Makes the 16-bit ring current over frameCount frames from the
    // committed position, converting only what is not converted yet; the
    // frame a fill first wrote into (as RenderTunes answers) ends what
    // stays converted.
    void ConvertLookAhead(uint32_t frameCount, uint32_t firstRenderedOffset);
    // The 16-bit sample of a float sum: trunc((sum + 1) / 2 x 65535) - 32768.
    static int16_t SumToSample(float sum);

    uint32_t GetRingBytes() const { return mRingBytes; }
    uint32_t GetFrameCount() const { return mFrameCount; }
    const ZOVMixFrame& GetMixFrame(uint32_t frameIndex) const { return mMixRing[frameIndex]; }
    const int16_t* GetSampleRing() const { return mSampleRing; }
    uint32_t GetCommittedFrame() const { return mCommittedFrame; }
    float GetPitchStep(int note) const { return mPitchSteps[note]; }
    uint16_t GetNoiseRegister() const { return mNoiseRegister; }
    const NUtilVector<NReverbLink*>& GetReverbLinks() const { return mReverbLinks; }

private:
    void DeleteReverbLinks();
    void ApplyEvent(ZOVTune_Playing& tune, const ZOVEvent& event);
    static int CompareTunes(const ZOVTune_Playing* a, const ZOVTune_Playing* b, void* context);

    NUtilVector<ZOVTune_Playing> mTunes;  // ascending priority
    float mPitchSteps[kPitchCount];
    float mDrumClocks[kDrumCount];
    float mDrumLevels[kDrumCount];
    uint16_t mNoiseRegister;
    uint32_t mRingBytes;
    uint32_t mFrameCount;
    ZOVMixFrame* mMixRing;
    int16_t* mSampleRing;  // mirrors the mixer buffer byte for byte
    uint32_t mCommittedFrame;
    // Frames from the committed position on whose 16-bit samples are current,
    // the scratch reverb lines standing just past them.
    uint32_t mConvertedFrames;
    NUtilVector<NReverbLink*> mReverbLinks;
};

// The file-less sound asset of the synthesiser ("ZuvuvEvedo"): mono, 16-bit,
// 44100 Hz, always streamed.
class NZuvuvEvedo : public NSoundAsset {
public:
    bool Open(const char* fileName) override;
    // A new NStreamingAudio_ZOV, handed to the music thread.
    NAudioInterface* CreateInterface() override;
};
