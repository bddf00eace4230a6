// The ZuvuvEvedo synthesiser rendered without a device: channel values read
// from the float mix ring (pitches, duty cycles, triangle, noise and drums,
// bends, event timing on the 32-bit float clock, priorities and exclusive
// owners, looping, the reverb chain), and whole fills played through the real
// mixer callback into captured 16-bit samples (a reference A at 440 Hz, the
// write delay, the reverb's echo, tune lifetime).

#include "engine/audio/ZuvuvEvedo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/QELAudioBuffer.h"
#include "engine/audio/tests/StreamRig.h"

namespace {

using qvtest::kCallbackFrames;
using qvtest::kSecond;
constexpr int kCallbacksPerFill = qvtest::kRigCallbacksPerFill;

// Both channels of the synthesiser's output are always the same.
struct SynthRig : qvtest::StreamRig<NZuvuvEvedo, NStreamingAudio_ZOV> {
    explicit SynthRig(uint32_t ringBytes = 44100) : StreamRig(ringBytes) { expectEqualChannels = true; }
};

// Settings live in the manager; each test starts from its defaults.
class ZuvuvEvedoTest : public ::testing::Test {
protected:
    void SetUp() override { NAudioMgr::DestroyInstance(); }
    void TearDown() override { NAudioMgr::DestroyInstance(); }
};

ZOVEvent Event(float time, uint8_t channel, int note, int velocity, uint8_t bend = 0, uint8_t control = 0) {
    ZOVEvent event;
    event.time = time;
    event.channel = channel;
    event.note = note < 0 ? 0 : uint8_t(0x80 | note);
    event.velocity = velocity < 0 ? 0 : uint8_t(0x80 | velocity);
    event.pitchBend = bend;
    event.control = control;
    return event;
}

ZOVTune Song(std::initializer_list<ZOVEvent> events, int priority = 0, uint8_t mask = 0xFF) {
    ZOVTune song;
    for (const ZOVEvent& event : events)
        song.events.push(event);
    song.priority = priority;
    song.channelMask = mask;
    return song;
}

// Renders one tune alone, frame by frame from frame 0, and gives the values
// of one channel.
std::vector<float> Render(SynthRig& rig, ZOVTune_Playing& tune, int channel, uint32_t frames) {
    std::vector<float> values(frames);
    for (uint32_t frame = 0; frame < frames; ++frame) {
        rig.stream->RenderTuneSample(tune, frame, 0);
        values[frame] = rig.stream->GetMixFrame(frame).value[channel];
    }
    return values;
}

std::vector<float> RenderSong(const ZOVTune& song, int channel, uint32_t frames) {
    SynthRig rig(frames * 2);
    ZOVTune_Playing tune;
    tune.SetSong(song);
    return Render(rig, tune, channel, frames);
}

template <typename T>
std::vector<size_t> RisingEdges(const std::vector<T>& values, T threshold = T(0)) {
    std::vector<size_t> edges;
    for (size_t i = 1; i < values.size(); ++i) {
        if (values[i - 1] <= threshold && values[i] > threshold)
            edges.push_back(i);
    }
    return edges;
}

// Cycles per second over the whole edges: (edges - 1) periods between the first and last.
template <typename T>
double MeasuredFrequency(const std::vector<T>& values, T threshold = T(0)) {
    const std::vector<size_t> edges = RisingEdges(values, threshold);
    if (edges.size() < 2)
        return 0.0;
    return double(edges.size() - 1) * kSecond / double(edges.back() - edges.front());
}

// ---------------------------------------------------------------------------
// Channels
// ---------------------------------------------------------------------------

TEST_F(ZuvuvEvedoTest, PulseNotesSoundAtTheirPitchWithLevelsOfPlusMinus012) {
    struct Case {
        int note;
        double hertz;
    };
    for (const Case c : {Case{69, 440.0}, Case{57, 220.0}, Case{81, 880.0}, Case{60, 261.6256}, Case{100, 2637.02}}) {
        SCOPED_TRACE(c.note);
        const std::vector<float> values = RenderSong(Song({Event(0, 0x80, c.note, 127)}), 0, kSecond);
        EXPECT_NEAR(double(RisingEdges(values).size()), c.hertz, 1.0);
        EXPECT_NEAR(MeasuredFrequency(values), c.hertz, c.hertz * 0.002);
        // The period starts low: phase 0 lies below the 50 % threshold.
        EXPECT_NEAR(values[0], -0.12f, 1e-6f);
        for (float value : values)
            ASSERT_NEAR(std::fabs(value), 0.12f, 1e-6f);
    }
}

TEST_F(ZuvuvEvedoTest, DutyCodesSetTheHighPartOfThePulse) {
    struct Case {
        int32_t duty;
        double high;
    };
    // The wave is low for the duty's share of the period, then high.
    for (const Case c : {Case{0, 0.875}, Case{1, 0.75}, Case{2, 0.5}, Case{3, 0.25}, Case{9, 0.5}, Case{-1, 0.5}}) {
        SCOPED_TRACE(c.duty);
        ZOVTune song = Song({Event(0, 0x81, 69, 127)});
        song.duty[1] = c.duty;
        const std::vector<float> values = RenderSong(song, 1, kSecond);
        const double high = double(std::count_if(values.begin(), values.end(), [](float v) { return v > 0; }));
        EXPECT_NEAR(high / kSecond, c.high, 0.005);
        EXPECT_NEAR(MeasuredFrequency(values), 440.0, 1.0);
    }
}

TEST_F(ZuvuvEvedoTest, VelocityAndChannelVolumeScaleTheLevel) {
    struct Case {
        uint8_t channel;
        int32_t volume;
        int velocity;
        float level;  // the largest magnitude
    };
    const Case cases[] = {
        {0x80, 15, 127, 0.12f},
        {0x80, 5, 127, 0.04f},
        {0x81, 15, 0, 0.0f},  // velocity 0 silences
        {0x80, 15, 127 / 2, 0.12f * 63.0f / 127.0f},
        {0x82, 0, 127, 0.375f},  // the triangle ignores the channel volume
        {0x82, 15, 127 / 2, 0.375f * 63.0f / 127.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.channel) << " " << c.volume << " " << c.velocity);
        ZOVTune song = Song({Event(0, c.channel, 69, c.velocity)});
        song.volume[c.channel & 3] = c.volume;
        const std::vector<float> values = RenderSong(song, c.channel & 3, 2000);
        float largest = 0.0f;
        for (float value : values)
            largest = std::max(largest, std::fabs(value));
        EXPECT_NEAR(largest, c.level, 1e-6f);
    }
}

TEST_F(ZuvuvEvedoTest, TriangleHasSixteenLevelsStartingAtTheTop) {
    const std::vector<float> values = RenderSong(Song({Event(0, 0x82, 69, 127)}), 2, kSecond);
    EXPECT_NEAR(MeasuredFrequency(values), 440.0, 1.0);
    EXPECT_FLOAT_EQ(values[0], 0.375f);
    std::set<float> levels(values.begin(), values.end());
    ASSERT_EQ(levels.size(), 16u);
    int level = 0;
    for (float value : levels) {
        // (k / 16 - 0.46875) x 0.8 for k = 0 ... 15.
        EXPECT_NEAR(value, (float(level) * 0.0625f - 0.46875f) * 0.8f, 1e-6f);
        ++level;
    }
}

TEST_F(ZuvuvEvedoTest, DrumNotesClockTheNoiseRegisterAtTheirRate) {
    struct Case {
        int note;
        int clocksPerSecond;
        float level;  // 0.2 x drum level x 0.8 at full velocity and volume
    };
    const Case cases[] = {
        {35, 1760, 0.08f},    {36, 1760, 0.08f},   {37, 28160, 0.16f}, {38, 10560, 0.128f},
        {39, 28160, 0.16f},   {40, 10560, 0.128f}, {41, 28160, 0.16f}, {81, 28160, 0.16f},
        {34, 0, 0.0f},        {82, 0, 0.0f},  // outside the drum range: silence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        SynthRig rig(kSecond * 2);
        ZOVTune_Playing tune;
        tune.SetSong(Song({Event(0, 0x83, c.note, 127)}));
        int clocks = 0;
        float largest = 0.0f;
        uint16_t previous = rig.stream->GetNoiseRegister();
        for (uint32_t frame = 0; frame < kSecond; ++frame) {
            rig.stream->RenderTuneSample(tune, frame, 0);
            clocks += rig.stream->GetNoiseRegister() != previous ? 1 : 0;
            previous = rig.stream->GetNoiseRegister();
            largest = std::max(largest, std::fabs(rig.stream->GetMixFrame(frame).value[3]));
        }
        EXPECT_NEAR(clocks, c.clocksPerSecond, 1);
        EXPECT_NEAR(largest, c.level, 1e-6f);
    }
}

TEST_F(ZuvuvEvedoTest, NoiseRegisterIsAFifteenBitSequenceAndTonalNoiseFollowsThePitch) {
    SynthRig rig(kSecond * 4);
    ZOVTune_Playing drum;
    drum.SetSong(Song({Event(0, 0x83, 37, 127)}));
    EXPECT_EQ(rig.stream->GetNoiseRegister(), 1);
    int clocks = 0;
    int high = 0;
    uint16_t previous = 1;
    for (uint32_t frame = 0; frame < kSecond * 2 && clocks < 40000; ++frame) {
        rig.stream->RenderTuneSample(drum, frame, 0);
        const uint16_t now = rig.stream->GetNoiseRegister();
        if (now != previous) {
            ++clocks;
            high += (now & 0x4000) != 0 ? 1 : 0;
            if (now == 1)
                break;
        }
        previous = now;
    }
    EXPECT_EQ(clocks, 32767);
    EXPECT_EQ(high, 16384);  // a maximal sequence has one more 1 than 0s

    // 0xC3: channel 3 clocked at the note's pitch.
    ZOVTune_Playing tonal;
    tonal.SetSong(Song({Event(0, 0xC3, 69, 127)}));
    clocks = 0;
    previous = rig.stream->GetNoiseRegister();
    for (uint32_t frame = 0; frame < kSecond; ++frame) {
        rig.stream->RenderTuneSample(tonal, frame, 0);
        clocks += rig.stream->GetNoiseRegister() != previous ? 1 : 0;
        previous = rig.stream->GetNoiseRegister();
    }
    EXPECT_NEAR(clocks, 440, 1);
}

TEST_F(ZuvuvEvedoTest, PitchBendMovesTheNoteInThirtySecondsOfASemitone) {
    struct Case {
        uint8_t bend;
        double hertz;
    };
    const Case cases[] = {
        {0x00, 440.0},  // no present bit: no bend
        {0xC0, 440.0},
        {0x80, 391.995},  // -2 semitones
        {0xE0, 466.164},  // +1
        {0xFF, 492.993},  // +63/32
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.bend));
        const std::vector<float> values = RenderSong(Song({Event(0, 0x80, 69, 127, c.bend)}), 0, kSecond);
        EXPECT_NEAR(MeasuredFrequency(values), c.hertz, c.hertz * 0.002);
    }
    // A bend alone changes the pitch of the sounding note.
    const std::vector<float> values =
        RenderSong(Song({Event(0, 0x80, 69, 127), Event(0.5f, 0x80, -1, -1, 0x80)}), 0, kSecond);
    EXPECT_NEAR(MeasuredFrequency(std::vector<float>(values.begin(), values.begin() + 22000)), 440.0, 1.0);
    EXPECT_NEAR(MeasuredFrequency(std::vector<float>(values.begin() + 22100, values.end())), 391.995, 1.0);
}

// ---------------------------------------------------------------------------
// Events and the clock
// ---------------------------------------------------------------------------

TEST_F(ZuvuvEvedoTest, NotesNeedBothPresentBitsAndTheLaterOfTwoEventsWins) {
    // Note byte 0x3C without its present bit: nothing happens.
    ZOVTune absent = Song({});
    ZOVEvent event = Event(0, 0x80, -1, 127);
    event.note = 0x3C;
    absent.events.push(event);
    for (float value : RenderSong(absent, 0, 1000))
        ASSERT_EQ(value, 0.0f);

    const std::vector<float> values = RenderSong(Song({Event(0, 0x80, 57, 127), Event(0, 0x80, 69, 127)}), 0, kSecond);
    EXPECT_NEAR(MeasuredFrequency(values), 440.0, 1.0);
}

TEST_F(ZuvuvEvedoTest, TheClockIsAccumulatedInThirtyTwoBitFloat) {
    // Summing 1/44100 as a float reaches 1.0 s after 44123 samples, not the
    // 44100 of an exact clock: the note due at 1.0 s starts there.
    const std::vector<float> values = RenderSong(Song({Event(1.0f, 0x80, 69, 127)}), 0, kSecond + 100);
    size_t first = 0;
    while (first < values.size() && values[first] == 0.0f)
        ++first;
    EXPECT_EQ(first, 44123u);

    SynthRig rig(kSecond * 2);
    ZOVTune_Playing tune;
    tune.SetSong(Song({}));
    Render(rig, tune, 0, kSecond);
    float expected = 0.0f;
    for (uint32_t i = 0; i < kSecond; ++i)
        expected += 2.2675737e-05f;
    EXPECT_EQ(tune.tuneClock, expected);
    EXPECT_NE(double(tune.tuneClock), 1.0);
}

TEST_F(ZuvuvEvedoTest, JumpsLoopToTheLoopEventAndEndsMarkTheTuneFinished) {
    // Sound on channel 0 from 0.01 s, silence from 0.02 s, jump at 0.03 s to
    // event 1, which restarts the clock at 0.01 s: a 0.02 s cycle.
    ZOVTune looping = Song({Event(0, 0x80, 69, 0), Event(0.01f, 0x80, 69, 127), Event(0.02f, 0x80, 69, 0),
                            Event(0.03f, 0x80, -1, -1, 0, 0x81)});
    looping.loopEventIndex = 1;
    SynthRig rig(kSecond * 2);
    ZOVTune_Playing tune;
    tune.SetSong(looping);
    const std::vector<float> values = Render(rig, tune, 0, kSecond / 10);
    std::vector<size_t> starts;
    for (size_t i = 1; i < values.size(); ++i) {
        if (values[i - 1] == 0.0f && values[i] != 0.0f)
            starts.push_back(i);
    }
    ASSERT_GE(starts.size(), 4u);
    EXPECT_NEAR(double(starts[0]), 441.0, 1.0);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(double(starts[i] - starts[i - 1]), 882.0, 2.0);
    EXPECT_FALSE(tune.finished);

    // Loop index -1, or one that names no event (a hand-built song), jumps to
    // event 0 and time 0.
    for (int32_t loopIndex : {-1, 4, 1000}) {
        SCOPED_TRACE(loopIndex);
        SynthRig fresh(kSecond * 2);
        ZOVTune restart = looping;
        restart.loopEventIndex = loopIndex;
        ZOVTune_Playing again;
        again.SetSong(restart);
        const std::vector<float> cycle = Render(fresh, again, 0, 2000);
        // The jump at 0.03 s (sample 1323) restarts at time 0: silent until
        // 0.01 s later, then the note is back.
        EXPECT_EQ(cycle[1322], 0.0f);
        EXPECT_EQ(cycle[1323 + 200], 0.0f);
        EXPECT_NE(cycle[1323 + 450], 0.0f);
        EXPECT_LT(again.tuneClock, 0.03f);
    }

    // The end control marks the tune finished; processing goes on.
    ZOVTune_Playing ending;
    ending.SetSong(Song({Event(0, 0x80, 69, 127, 0, 0x80), Event(0, 0x81, 57, 127)}));
    Render(rig, ending, 1, 10);
    EXPECT_TRUE(ending.finished);
    EXPECT_EQ(ending.currentEvent, 2);
    EXPECT_NE(ending.step[1], 0.0f);
}

// ---------------------------------------------------------------------------
// Playing list, priorities, owners
// ---------------------------------------------------------------------------

TEST_F(ZuvuvEvedoTest, PlayingListIsSortedAndTagsAreUnique) {
    SynthRig rig;
    NUtilVector<ZOVTune_Playing> tunes;
    rig.stream->GetPlayingTunes(tunes);
    ASSERT_EQ(tunes.count, 1u);  // the silent placeholder
    EXPECT_EQ(tunes[0].events.count, 0u);
    EXPECT_EQ(tunes[0].channelMask, 0xFF);

    const NHashedString music("BGMusicTune");
    rig.stream->PlayTune(Song({Event(0, 0x80, 69, 127)}, 50), music, 1, false);
    rig.stream->PlayTune(Song({Event(0, 0x80, 60, 127)}, 60), music, 1, false);  // same tag: ignored
    rig.stream->PlayTune(Song({}, 5), NHashedString(), 2, false);
    rig.stream->PlayTune(Song({}, -3), NHashedString(), 2, true);
    EXPECT_TRUE(rig.stream->IsTunePlaying(music));
    rig.stream->GetPlayingTunes(tunes);
    ASSERT_EQ(tunes.count, 4u);
    const int32_t priorities[] = {-3, 0, 5, 50};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(tunes[i].priority, priorities[i]);
    EXPECT_EQ(tunes[3].tag, music);
    EXPECT_EQ(tunes[3].category, 1);
    EXPECT_EQ(tunes[3].events[0].note, 0x80 | 69);
    EXPECT_TRUE(tunes[0].exclusive);

    rig.stream->StopTune(music);
    EXPECT_FALSE(rig.stream->IsTunePlaying(music));
    rig.stream->GetPlayingTunes(tunes);
    EXPECT_EQ(tunes.count, 3u);

    rig.stream->StopAllTunes();
    rig.stream->GetPlayingTunes(tunes);
    ASSERT_EQ(tunes.count, 1u);
    EXPECT_EQ(tunes[0].priority, 0);
    EXPECT_EQ(tunes[0].events.count, 0u);
}

// Renders the stream's list over frames 1102 ... 9999 (first fill: next
// position 0, the default write delay) and gives those frames.
std::vector<ZOVMixFrame> RenderList(SynthRig& rig) {
    rig.stream->RenderTunes(0, 0, 20000);
    std::vector<ZOVMixFrame> frames;
    for (uint32_t frame = 0; frame < 10000; ++frame)
        frames.push_back(rig.stream->GetMixFrame(frame));
    return frames;
}

TEST_F(ZuvuvEvedoTest, SharedChannelsAddUnlessExclusiveThenTheLaterTuneOwnsThem) {
    const ZOVTune low = Song({Event(0, 0x80, 69, 127), Event(0, 0x81, 69, 127)}, 10, 0x03);
    const ZOVTune high = Song({Event(0, 0x80, 69, 127)}, 20, 0x01);

    {
        SCOPED_TRACE("mixed");
        SynthRig rig;
        rig.stream->PlayTune(low, NHashedString(), 0, false);
        rig.stream->PlayTune(high, NHashedString(), 0, false);
        const std::vector<ZOVMixFrame> frames = RenderList(rig);
        EXPECT_EQ(frames[1101].value[0], 0.0f);  // before the write delay
        for (uint32_t f = 1102; f < 10000; ++f) {
            ASSERT_NEAR(std::fabs(frames[f].value[0]), 0.24f, 1e-6f) << f;
            ASSERT_NEAR(std::fabs(frames[f].value[1]), 0.12f, 1e-6f) << f;
            ASSERT_EQ(frames[f].owner[0], ZOVMixFrame::kNoOwner);
        }
    }
    {
        SCOPED_TRACE("exclusive channels");
        NAudioMgr::GetInstance()->SetZuvuvEvedoExclusiveChannels(true);
        SynthRig rig;
        rig.stream->PlayTune(low, NHashedString(), 0, false);
        rig.stream->PlayTune(high, NHashedString(), 0, false);
        const std::vector<ZOVMixFrame> frames = RenderList(rig);
        EXPECT_EQ(frames[1101].owner[0], ZOVMixFrame::kNoOwner);
        for (uint32_t f = 1102; f < 10000; ++f) {
            // Channel 0 is the high tune's alone; channel 1 the low one's;
            // the placeholder holds the channels nobody else enables.
            ASSERT_NEAR(std::fabs(frames[f].value[0]), 0.12f, 1e-6f) << f;
            ASSERT_EQ(frames[f].owner[0], 20);
            ASSERT_NEAR(std::fabs(frames[f].value[1]), 0.12f, 1e-6f) << f;
            ASSERT_EQ(frames[f].owner[1], 10);
            ASSERT_EQ(frames[f].value[2], 0.0f);
            ASSERT_EQ(frames[f].owner[2], 0);
        }
        NAudioMgr::GetInstance()->SetZuvuvEvedoExclusiveChannels(false);
    }
    {
        SCOPED_TRACE("exclusive tune");
        SynthRig rig;
        rig.stream->PlayTune(low, NHashedString(), 0, false);
        rig.stream->PlayTune(high, NHashedString(), 0, true);
        const std::vector<ZOVMixFrame> frames = RenderList(rig);
        for (uint32_t f = 1102; f < 10000; ++f) {
            ASSERT_NEAR(std::fabs(frames[f].value[0]), 0.12f, 1e-6f) << f;
            ASSERT_NEAR(std::fabs(frames[f].value[1]), 0.12f, 1e-6f) << f;
            ASSERT_EQ(frames[f].owner[0], ZOVMixFrame::kNoOwner);  // marks come only with the setting
        }
    }
}

TEST_F(ZuvuvEvedoTest, OwnedFramesKeepTheirValueAgainstEqualOrLowerPriority) {
    NAudioMgr::GetInstance()->SetZuvuvEvedoExclusiveChannels(true);
    struct Case {
        int32_t first;
        int32_t second;
        bool secondWrites;
        uint8_t mark;
    };
    const Case cases[] = {
        {20, 10, false, 20}, {20, 20, false, 20}, {20, 21, true, 21},
        {300, 44, false, 44},  // 300 marks 44, its low 8 bits
        {300, 45, true, 45},   {255, 0, true, 0},  // mark 255 leaves the frame free
        {-1, 300, true, 44},  // -1 marks 255 too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        SynthRig rig;
        ZOVTune_Playing first;
        first.SetSong(Song({Event(0, 0x80, 69, 127)}, c.first));
        ZOVTune_Playing second;
        second.SetSong(Song({Event(0, 0x80, 69, 64)}, c.second));  // a different level
        for (uint32_t frame = 0; frame < 100; ++frame)
            rig.stream->RenderTuneSample(first, frame, 0);
        for (uint32_t frame = 0; frame < 100; ++frame)
            rig.stream->RenderTuneSample(second, frame, 0);
        const ZOVMixFrame& frame = rig.stream->GetMixFrame(50);
        EXPECT_NEAR(std::fabs(frame.value[0]), c.secondWrites ? 0.12f * 64 / 127 : 0.12f, 1e-6f);
        EXPECT_EQ(frame.owner[0], c.mark);
    }
}

TEST_F(ZuvuvEvedoTest, CategoryVolumesScaleMusicAndSoundTunes) {
    NAudioMgr::GetInstance()->SetMusicVolume(0.5f);
    NAudioMgr::GetInstance()->SetSoundVolume(0.25f);
    for (const auto& [category, level] : {std::pair{0, 0.12f}, std::pair{1, 0.06f}, std::pair{2, 0.03f}, std::pair{7, 0.12f}}) {
        SCOPED_TRACE(category);
        SynthRig rig;
        ZOVTune_Playing tune;
        tune.SetSong(Song({Event(0, 0x80, 69, 127)}));
        tune.category = category;
        const std::vector<float> values = Render(rig, tune, 0, 200);
        EXPECT_NEAR(std::fabs(values[100]), level, 1e-6f);
    }
}

// ---------------------------------------------------------------------------
// Reverb
// ---------------------------------------------------------------------------

TEST_F(ZuvuvEvedoTest, ReverbWordsBuildAChainOfGoldenRatioDelays) {
    struct Case {
        const char* name;
        uint32_t word;
        std::vector<int32_t> lengths;
    };
    const Case cases[] = {
        {"200 to 50 ms", qvtest::ReverbWord(200, 50, 15, 8, 2), {8820, 5451, 3368}},
        {"one link", qvtest::ReverbWord(100, 100, 15, 8, 0), {4410}},
        {"off", 0, {}},
        {"wet 0", qvtest::ReverbWord(500, 10, 15, 0, 3), {}},
        {"high below low", qvtest::ReverbWord(40, 50, 15, 8, 0), {}},
        {"high 0", qvtest::ReverbWord(0, 0, 15, 8, 0), {}},
    };
    SynthRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.stream->SetReverb(c.word);
        const NUtilVector<NReverbLink*>& links = rig.stream->GetReverbLinks();
        ASSERT_EQ(links.count, c.lengths.size());
        for (uint32_t i = 0; i < links.count; ++i)
            EXPECT_EQ(links[i]->length, c.lengths[i]);
    }
    rig.stream->SetReverb(qvtest::ReverbWord(200, 50, 12, 6, 9));
    const NUtilVector<NReverbLink*>& links = rig.stream->GetReverbLinks();
    ASSERT_EQ(links.count, 3u);
    EXPECT_FLOAT_EQ(links[0]->dry, 12.0f / 15.0f);
    EXPECT_FLOAT_EQ(links[0]->wet, 6.0f / 15.0f);
    EXPECT_EQ(links[0]->attenuation, 9.0f);

    // Bit 30 or 31 set: ignored, the chain stays.
    rig.stream->SetReverb(0x40000000u | qvtest::ReverbWord(100, 100, 15, 8, 0));
    rig.stream->SetReverb(0x80000000u);
    EXPECT_EQ(rig.stream->GetReverbLinks().count, 3u);
}

TEST_F(ZuvuvEvedoTest, ReverbChainWithLowDelay0EndsBeforeALinkShorterThanASample) {
    SynthRig rig;
    rig.stream->SetReverb(qvtest::ReverbWord(1, 0, 15, 8, 0));
    const std::vector<int32_t> expected = {44, 27, 16, 10, 6, 3, 2, 1};
    ASSERT_EQ(rig.stream->GetReverbLinks().count, expected.size());
    for (uint32_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rig.stream->GetReverbLinks()[i]->length, expected[i]);

    for (uint32_t high : {1u, 200u, 1023u}) {
        SCOPED_TRACE(high);
        rig.stream->SetReverb(qvtest::ReverbWord(high, 0, 15, 8, 0));
        const NUtilVector<NReverbLink*>& links = rig.stream->GetReverbLinks();
        ASSERT_GT(links.count, 0u);
        EXPECT_LT(links.count, 40u);
        for (uint32_t i = 0; i < links.count; ++i)
            EXPECT_GE(links[i]->length, 1);
        // The next link, a golden ratio shorter, would round to 0 samples.
        EXPECT_LT(double(links[links.count - 1]->length) / 1.618034, 1.0 + 1e-3);
    }
}

TEST_F(ZuvuvEvedoTest, ReverbLinkIsAFeedbackDelaySoftenedByAttenuation) {
    NReverbLink link(1.0f, 1.0f, 0.5f, 0.0f);  // 44 samples
    ASSERT_EQ(link.length, 44);
    std::vector<float> out;
    for (int i = 0; i < 200; ++i) {
        float sample = i == 0 ? 1.0f : 0.0f;
        link.Process(sample, NReverbLink::LINE_COMMITTED);
        out.push_back(sample);
    }
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[44], 0.5f);
    EXPECT_EQ(out[88], 0.25f);
    EXPECT_EQ(out[132], 0.125f);
    EXPECT_EQ(out[43] + out[45] + out[100], 0.0f);
    EXPECT_EQ(link.scratchIndex, 0);  // the scratch line is untouched
    link.Commit();
    EXPECT_EQ(link.scratchIndex, 200 % 44);
    EXPECT_EQ(link.scratchLine[0], link.committedLine[0]);

    // With attenuation the echo shrinks by 1 / (|d - x| x a + 1).
    NReverbLink soft(1.0f, 1.0f, 1.0f, 3.0f);
    float sample = 1.0f;
    soft.Process(sample, NReverbLink::LINE_SCRATCH);
    for (int i = 1; i < 44; ++i) {
        sample = 0.0f;
        soft.Process(sample, NReverbLink::LINE_SCRATCH);
    }
    sample = 0.0f;
    soft.Process(sample, NReverbLink::LINE_SCRATCH);
    EXPECT_FLOAT_EQ(sample, 0.25f);  // 1 / (1 x 3 + 1)
}

// ---------------------------------------------------------------------------
// Fills through the mixer
// ---------------------------------------------------------------------------

TEST_F(ZuvuvEvedoTest, SumsMapToSixteenBits) {
    struct Case {
        float sum;
        int16_t sample;
    };
    const Case cases[] = {{0.0f, -1},          {1.0f, 32767},     {-1.0f, -32768}, {0.12f, 3931},
                          {-0.12f, -3933},     {5.0f, 32767},     {-5.0f, -32768}, {1e30f, 32767},
                          {-1e30f, -32768},    {0.5f, 16383}};
    for (const Case& c : cases)
        EXPECT_EQ(NStreamingAudio_ZOV::SumToSample(c.sum), c.sample) << c.sum;
}

TEST_F(ZuvuvEvedoTest, ReferenceAPlaysAt440HzAndTheRightLevelAfterTheWriteDelay) {
    SynthRig rig;
    rig.stream->Play(true);
    const int startCallback = 12;
    const std::vector<int16_t> left = rig.Run(80, [&](int index) {
        if (index == startCallback)
            rig.stream->PlayTune(Song({Event(0, 0x80, 69, 127)}, 100), NHashedString(), 2, false);
    });

    // Silence: 0 before the first fill wrote, then -1 (the mapping of a 0 sum).
    size_t first = 0;
    while (first < left.size() && (left[first] == -1 || left[first] == 0))
        ++first;
    ASSERT_LT(first, left.size());
    for (size_t i = 0; i < first; ++i)
        ASSERT_TRUE(left[i] == -1 || (i < 5 * kCallbackFrames && left[i] == 0)) << i;

    // Started at the next fill, the write delay (1102 samples) past its next
    // position: never sooner than the delay, never later than one pass more.
    const size_t called = size_t(startCallback) * kCallbackFrames;
    EXPECT_GE(first, called + 1102);
    EXPECT_LE(first, called + size_t(kCallbacksPerFill + 1) * kCallbackFrames + 1102);

    const std::vector<int16_t> tone(left.begin() + long(first), left.end());
    ASSERT_GT(tone.size(), kSecond);
    EXPECT_NEAR(MeasuredFrequency(tone, int16_t(0)), 440.0, 0.5);
    for (int16_t sample : tone)
        ASSERT_TRUE(sample == 3931 || sample == -3933) << sample;
}

TEST_F(ZuvuvEvedoTest, ReverbEchoesExactlyOneDelayLaterAcrossFills) {
    SynthRig rig;
    rig.stream->Play(true);
    const uint32_t wet = 8;
    rig.stream->PassMsg(qvtest::ReverbWord(100, 100, 15, wet, 0));  // one link of 4410 samples
    const std::vector<int16_t> left = rig.Run(60, [&](int index) {
        if (index == 7)
            rig.stream->PlayTune(Song({Event(0, 0x80, 69, 127), Event(0.01f, 0x80, 69, 0)}), NHashedString(), 0, false);
    });
    EXPECT_EQ(rig.stream->GetReverbLinks().count, 1u);

    size_t burst = 0;
    while (burst < left.size() && (left[burst] == -1 || left[burst] == 0))
        ++burst;
    ASSERT_LT(burst + 3 * 4410, left.size());
    const float wetLevel = float(wet) / 15.0f;
    const int16_t echoHigh = NStreamingAudio_ZOV::SumToSample(0.12f * wetLevel);
    const int16_t echoLow = NStreamingAudio_ZOV::SumToSample(-0.12f * wetLevel);
    int compared = 0;
    for (size_t i = burst; i < burst + 4410; ++i) {
        const int16_t now = left[i];
        const int16_t echo = left[i + 4410];
        if (now == 3931) {
            EXPECT_NEAR(echo, echoHigh, 1) << i;
        } else if (now == -3933) {
            EXPECT_NEAR(echo, echoLow, 1) << i;
        } else {
            ASSERT_EQ(echo, -1) << i;
        }
        compared += now != -1 ? 1 : 0;
    }
    EXPECT_NEAR(compared, 441, 2);
}

// Three seconds of a pulse melody whose note changes every 50 ms, so that
// no stretch of it sounds like another.
ZOVTune Melody() {
    ZOVTune song;
    for (int i = 0; i < 60; ++i)
        song.events.push(Event(0.05f * float(i), 0x80, 60 + (i * 7) % 24, 127));
    return song;
}

std::vector<int16_t> PlayMelody(int callbacks, const std::function<bool(int)>& musicThreadLate,
                                const std::function<void(NStreamingAudio_ZOV&, int)>& beforeCallback = nullptr) {
    SynthRig rig;
    rig.musicThreadLate = musicThreadLate;
    rig.stream->Play(true);
    rig.stream->PlayTune(Melody(), NHashedString(), 1, false);
    return rig.Run(callbacks, [&](int index) {
        if (beforeCallback)
            beforeCallback(*rig.stream, index);
    });
}

// The starved output is the steady one with one wait of zeros (the
// synthesiser's own silence is -1) put in: nothing heard twice, nothing
// lost. Gives where the wait began and ended.
void ExpectOneWaitInserted(const std::vector<int16_t>& steady, const std::vector<int16_t>& starved, size_t* outWait,
                           size_t* outResume) {
    ASSERT_EQ(starved.size(), steady.size());
    size_t wait = 0;
    while (wait < steady.size() && starved[wait] == steady[wait])
        ++wait;
    ASSERT_LT(wait, steady.size());
    size_t resume = wait;
    while (resume < starved.size() && starved[resume] == 0)
        ++resume;
    const size_t rest = starved.size() - resume;
    ASSERT_GT(rest, kSecond);
    for (size_t i = 0; i < rest; ++i)
        ASSERT_EQ(starved[resume + i], steady[wait + i]) << "sample " << i << " after the wait";
    *outWait = wait;
    *outResume = resume;
}

// Three passes of the music thread are missed: past what the last fill wrote
// the stream waits in silence, and the melody then goes on from the sample it
// stopped at, as it sounds when no pass is missed.
TEST_F(ZuvuvEvedoTest, MissedFillsLeaveSilenceThenTheMusicGoesOnWhereItStopped) {
    const int callbacks = 90;
    const std::vector<int16_t> steady = PlayMelody(callbacks, nullptr);
    const std::vector<int16_t> starved = PlayMelody(callbacks, [](int index) { return index >= 20 && index < 35; });
    size_t wait = 0;
    size_t resume = 0;
    ExpectOneWaitInserted(steady, starved, &wait, &resume);
    // The first fill skipped is before callback 20; what the one before it
    // wrote plays out first. Silence until the fill before callback 35.
    EXPECT_GT(wait, size_t(20 * kCallbackFrames));
    EXPECT_GE(resume, size_t(35 * kCallbackFrames));
    EXPECT_LE(resume, size_t(36 * kCallbackFrames));
}

// A late pass writes far ahead; the prompt one after it writes less far, and
// a sound started just before it is mixed only that far: past it the buffer
// holds samples made without the sound. When the next passes are missed the
// stream waits there, and the sound is then heard whole and in step.
TEST_F(ZuvuvEvedoTest, WaitsWhereASoundStartedNowStopsBeingMixedIn) {
    const int callbacks = 90;
    const auto blip = [](NStreamingAudio_ZOV& stream, int index) {
        if (index == 22)
            stream.PlayTune(Song({Event(0, 0x81, 81, 127)}, 5), NHashedString(), 2, false);
    };
    const std::vector<int16_t> steady = PlayMelody(callbacks, [](int index) { return index == 15; }, blip);
    const std::vector<int16_t> starved =
        PlayMelody(callbacks, [](int index) { return index == 15 || (index >= 30 && index < 45); }, blip);
    size_t wait = 0;
    size_t resume = 0;
    ExpectOneWaitInserted(steady, starved, &wait, &resume);
    // The fill before callback 20 wrote up to callback 40, the one before
    // callback 25 (with the sound) up to callback 35.
    EXPECT_EQ(wait, size_t(35 * kCallbackFrames));
    EXPECT_EQ(resume, size_t(45 * kCallbackFrames));
}

// The stream's own last position may lie right behind the mixer when the
// data runs out (a fill that ended just as the mixer reached its end): too
// little was played for a refill, yet the mixer plays nothing more until
// one comes. The fill writes all the room there is.
TEST_F(ZuvuvEvedoTest, AFillWhileTheMixerWaitsWritesWhateverWasPlayed) {
    struct LateSynth : NStreamingAudio_ZOV {
        using NStreamingAudio_ZOV::NStreamingAudio_ZOV;
        void CountPlayedFromHere() { GetBuffer()->GetPositions(&mLastPosition, nullptr); }
    };
    qvtest::StreamRig<NZuvuvEvedo, LateSynth> rig;
    rig.stream->Play(true);
    rig.stream->PlayTune(Melody(), NHashedString(), 1, false);
    rig.musicThreadLate = [](int index) { return index > 0; };
    rig.Run(30);
    ASSERT_TRUE(rig.buffer->IsHeldForData());
    rig.stream->CountPlayedFromHere();
    rig.stream->Fill();
    EXPECT_FALSE(rig.buffer->IsHeldForData());
    // Heard after the write delay.
    const std::vector<int16_t> after = rig.Run(3);
    EXPECT_NE(std::count(after.begin(), after.end(), int16_t(3931)), 0);
}

TEST_F(ZuvuvEvedoTest, FinishedTunesLeaveAtTheNextFillAndEndlessOnesStay) {
    SynthRig rig;
    rig.stream->Play(true);
    rig.stream->PlayTune(Song({Event(0, 0x80, 69, 127), Event(0.05f, 0x80, -1, -1, 0, 0x80)}), NHashedString("short"), 2, false);
    rig.stream->PlayTune(Song({Event(0, 0x81, 57, 127)}), NHashedString("held"), 1, false);
    rig.Run(40);
    EXPECT_FALSE(rig.stream->IsTunePlaying(NHashedString("short")));
    EXPECT_TRUE(rig.stream->IsTunePlaying(NHashedString("held")));
    NUtilVector<ZOVTune_Playing> tunes;
    rig.stream->GetPlayingTunes(tunes);
    EXPECT_EQ(tunes.count, 2u);
}

TEST_F(ZuvuvEvedoTest, NothingIsWrittenWhileTheBufferIsStopped) {
    SynthRig rig;
    rig.stream->PlayTune(Song({Event(0, 0x80, 69, 127)}), NHashedString(), 0, false);
    const std::vector<int16_t> left = rig.Run(20);
    for (int16_t sample : left)
        ASSERT_EQ(sample, 0);
    EXPECT_FALSE(rig.buffer->IsPlaying());
    NUtilVector<ZOVTune_Playing> tunes;
    rig.stream->GetPlayingTunes(tunes);
    ASSERT_EQ(tunes.count, 2u);
    for (uint32_t i = 0; i < tunes.count; ++i)
        EXPECT_EQ(tunes[i].renderPosition, -1);
}

TEST_F(ZuvuvEvedoTest, ManagerLoadsTheSynthesiserAsAStreamOfHalfASecond) {
    // As the game does at start-up, without a device: load, play looping,
    // pass the reverb word, hand over a song.
    NAudioMgr* manager = NAudioMgr::GetInstance();
    const NHashedString name("ZuvuvEvedo");
    NAudioInterface* sound = manager->LoadSound(nullptr, name, NHashedString(), true);
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->GetStreamingSound(), nullptr);
    NStreamingAudio_ZOV* synth = static_cast<NStreamingAudio_ZOV*>(sound->GetStreamingSound());
    EXPECT_EQ(synth->GetRingBytes(), 44100u);
    ASSERT_NE(synth->GetBuffer(), nullptr);
    EXPECT_EQ(synth->GetBuffer()->GetFormat().channels, 1u);
    EXPECT_EQ(synth->GetBuffer()->GetFormat().bitsPerSample, 16u);
    EXPECT_EQ(synth->GetBuffer()->GetFormat().sampleRate, 44100u);

    sound->Play(true);
    sound->PassMsg(qvtest::ReverbWord(200, 50, 15, 8, 0));
    synth->PlayTune(Song({Event(0, 0x80, 69, 127)}), NHashedString("BGMusicTune"), 1, false);
    EXPECT_EQ(synth->GetReverbLinks().count, 0u);  // messages wait for the music thread
    synth->Fill();
    EXPECT_EQ(synth->GetReverbLinks().count, 3u);
    EXPECT_TRUE(synth->GetBuffer()->IsPlaying());
    EXPECT_TRUE(synth->IsTunePlaying(NHashedString("BGMusicTune")));
    manager->UnloadSound(name);
    EXPECT_EQ(manager->FindSound(name), nullptr);
}

}  // namespace
