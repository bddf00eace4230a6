// The PC-speaker tone generator: the tune language as a table of texts and
// data, square waves of the right pitch, level and length rendered into the
// ring, higher priorities muting lower ones, degenerate tunes that must not
// spin, and a tune played through fills and the real mixer callback.

#include "engine/audio/PCSpeaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/QELAudioBuffer.h"
#include "engine/audio/tests/StreamRig.h"
#include "engine/foundation/String.h"

namespace {

using qvtest::kCallbackFrames;
using qvtest::kSecond;

struct SpeakerRig : qvtest::StreamRig<NPCSpeaker, NStreamingAudio_PCS> {
    using StreamRig::StreamRig;

    // The ring's samples from first up to, not including, last.
    std::vector<int16_t> Ring(uint32_t first, uint32_t last) const {
        return std::vector<int16_t>(stream->GetSampleRing() + first, stream->GetSampleRing() + last);
    }
};

NPCSTune Tune(const char* text, int32_t priority, bool loop = false) {
    NPCSTune tune;
    ParsePCSTune(NString(text), tune.notes);
    tune.priority = priority;
    tune.loop = loop;
    return tune;
}

NPCSTune_Playing Playing(const char* text, bool loop = false) {
    NPCSTune_Playing playing;
    ParsePCSTune(NString(text), playing.notes);
    playing.loop = loop;
    return playing;
}

// Renders one tune alone from sample 0 up to sample `last` (exclusive).
void RenderTo(SpeakerRig& rig, NPCSTune_Playing& tune, uint32_t last) {
    const uint32_t farPlay = rig.stream->GetRingBytes() - 2;
    rig.stream->RenderTune(tune, farPlay, 0, last * 2);
}

// Samples a note time spends below `seconds` when, as in the generator, it is
// a 32-bit float advanced by 1/44100 per sample: one second is 44123 samples.
uint32_t FloatClockSamples(float seconds) {
    float time = 0.0f;
    uint32_t samples = 0;
    while (time < seconds) {
        time += NStreamingAudio_PCS::kSampleSeconds;
        ++samples;
    }
    return samples;
}

double SpeakerFrequency(const std::vector<int16_t>& values) {
    std::vector<size_t> edges;
    for (size_t i = 1; i < values.size(); ++i) {
        if (values[i - 1] < 0 && values[i] > 0)
            edges.push_back(i);
    }
    if (edges.size() < 2)
        return 0.0;
    return double(edges.size() - 1) * kSecond / double(edges.back() - edges.front());
}

size_t CountSounding(const std::vector<int16_t>& values) {
    size_t sounding = 0;
    for (int16_t value : values)
        sounding += value != 0 ? 1 : 0;
    return sounding;
}

TEST(PCSpeakerParseTest, TextsGiveNotesLengthsAndFractions) {
    struct Datum {
        int32_t note;
        float length;
        float fraction;
    };
    struct Case {
        const char* text;
        std::vector<Datum> data;
    };
    const Case cases[] = {
        {"T60 4 A", {{57, 1.0f, 1.0f}}},
        {"P50 T120 4 C", {{48, 0.5f, 0.5f}}},
        {"C E G >C", {{48, 0.5f, 1.0f}, {52, 0.5f, 1.0f}, {55, 0.5f, 1.0f}, {60, 0.5f, 1.0f}}},
        {"C#", {{49, 0.5f, 1.0f}}},
        {"Db", {{49, 0.5f, 1.0f}}},
        {"B#", {{60, 0.5f, 1.0f}}},
        {"O9 C", {{107, 0.5f, 1.0f}}},
        {"O0 <<C", {{0, 0.5f, 1.0f}}},
        {"4C.", {{48, 0.75f, 1.0f}}},
        {"C5.", {{60, 0.75f, 1.0f}}},
        {"Cb0", {{0, 0.5f, 1.0f}}},  // -1 before clamping
        {"1R", {{-1, 2.0f, 1.0f}}},
        {"A5 C", {{69, 0.5f, 1.0f}, {60, 0.5f, 1.0f}}},  // the octave stays 5
        {"<C >>C", {{36, 0.5f, 1.0f}, {60, 0.5f, 1.0f}}},
        {"8C 16D T240 E", {{48, 0.25f, 1.0f}, {50, 0.125f, 1.0f}, {52, 0.0625f, 1.0f}}},
        {"R8C", {{-1, 0.5f, 1.0f}, {48, 0.25f, 1.0f}}},  // digits after R set the length
        {"P150 C P0 D", {{48, 0.5f, 1.0f}, {50, 0.5f, 0.0f}}},
        {"P25 R", {{-1, 0.5f, 0.25f}}},
        {"xyz!\t\r\nC", {{48, 0.5f, 1.0f}}},
        {"O T P C", {{48, 0.5f, 1.0f}}},  // command letters without digits are skipped
        {"c d e", {}},
        {"", {}},
        // A tempo or length of 0 would last for ever: such notes and rests are left out.
        {"T0 C", {}},
        {"0C 0R", {}},
        {"T0 C T120 D", {{50, 0.5f, 1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NUtilVector<NPCSDatum> data;
        data.push(NPCSDatum());  // emptied first
        ParsePCSTune(NString(c.text), data);
        ASSERT_EQ(data.count, c.data.size());
        for (uint32_t i = 0; i < data.count; ++i) {
            EXPECT_EQ(data[i].note, c.data[i].note) << i;
            EXPECT_FLOAT_EQ(data[i].length, c.data[i].length) << i;
            EXPECT_FLOAT_EQ(data[i].fraction, c.data[i].fraction) << i;
        }
    }

    // Numbers too large for an int saturate instead of overflowing.
    NUtilVector<NPCSDatum> data;
    ParsePCSTune(NString("T99999999999999999999 O99999999999999 C"), data);
    ASSERT_EQ(data.count, 1u);
    EXPECT_EQ(data[0].note, 107);
    EXPECT_GT(data[0].length, 0.0f);
}

TEST(PCSpeakerTest, PitchTableHasA4At440Hz) {
    SpeakerRig rig;
    EXPECT_EQ(rig.stream->GetPitchStep(57), float(440.0 / 44100.0));
    EXPECT_FLOAT_EQ(rig.stream->GetPitchStep(69), float(880.0 / 44100.0));
    EXPECT_FLOAT_EQ(rig.stream->GetPitchStep(45), float(220.0 / 44100.0));
}

TEST(PCSpeakerTest, NotesAreSquareWavesOfTheirPitchAndLength) {
    struct Case {
        const char* text;
        double hertz;
        float sounding;  // seconds
        float length;    // seconds until the tune ends
    };
    const Case cases[] = {
        {"T60 4 A", 440.0, 1.0f, 1.0f},
        {"P50 T120 4 C", 261.626, 0.25f, 0.5f},
        {"T120 4C.", 261.626, 0.75f, 0.75f},
        {"T120 8 B#3", 261.626, 0.25f, 0.25f},
        {"O6 T240 4 E", 1318.51, 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const uint32_t sounding = FloatClockSamples(c.sounding);
        const uint32_t length = FloatClockSamples(c.length);
        SpeakerRig rig(kSecond * 4);
        NPCSTune_Playing tune = Playing(c.text);
        RenderTo(rig, tune, kSecond * 2 - 10);
        EXPECT_TRUE(tune.finished);
        // Rendering stopped where the tune ended.
        EXPECT_NEAR(double(tune.renderPosition / 2), double(length), 2.0);
        const std::vector<int16_t> samples = rig.Ring(0, length + 100);
        EXPECT_NEAR(double(CountSounding(samples)), double(sounding), 2.0);
        EXPECT_EQ(samples[0], NStreamingAudio_PCS::kHighSample);  // cos(0) > 0
        for (int16_t value : samples)
            ASSERT_TRUE(value == 8191 || value == -8193 || value == 0) << value;
        EXPECT_NEAR(SpeakerFrequency(std::vector<int16_t>(samples.begin(), samples.begin() + sounding)), c.hertz,
                    c.hertz * 0.003);
    }
}

TEST(PCSpeakerTest, RestsHoldThePhaseAndLoopingTunesRestart) {
    SpeakerRig rig(kSecond * 4);
    NPCSTune_Playing tune = Playing("T60 8 A R A", true);
    RenderTo(rig, tune, 22060);  // just into the rest
    const float phase = tune.phase;
    RenderTo(rig, tune, 44000);
    EXPECT_EQ(tune.phase, phase);
    EXPECT_EQ(tune.noteIndex, 1);

    RenderTo(rig, tune, kSecond * 2 - 10);
    EXPECT_FALSE(tune.finished);
    // The 1.5 s cycle starts again at 1.5 s with the first A.
    const std::vector<int16_t> again = rig.Ring(66200, 88000);
    EXPECT_NEAR(SpeakerFrequency(again), 440.0, 1.5);
    EXPECT_EQ(CountSounding(rig.Ring(22100, 44000)), 0u);
}

TEST(PCSpeakerTest, HigherPriorityTunesMuteAndOverwriteLowerOnes) {
    SpeakerRig rig(kSecond * 6);
    const uint32_t farPlay = rig.stream->GetRingBytes() - 2;
    rig.stream->PlayTune(Tune("T60 4 A", 20));
    rig.stream->RenderTunes(farPlay, 0, 20000);

    rig.stream->PlayTune(Tune("T60 4 C", 10));
    NUtilVector<NPCSTune_Playing> tunes;
    rig.stream->GetPlayingTunes(tunes);
    ASSERT_EQ(tunes.count, 3u);
    EXPECT_EQ(tunes[1].priority, 10);
    EXPECT_EQ(tunes[1].muteUntil, 20000);  // where the priority-20 tune had rendered to
    EXPECT_EQ(tunes[0].muteUntil, -1);

    // The priority-10 tune starts at byte 10000 but writes nothing before
    // 20000; the priority-20 tune overwrites it wherever both render, up to its
    // end at one second; from there the priority-10 tune is heard until its
    // own end one second after its start.
    rig.stream->RenderTunes(farPlay, 10000, 100000 * 2 - 10000);
    NPCSTune_Playing alone = Playing("T60 4 A");
    SpeakerRig reference(kSecond * 6);
    RenderTo(reference, alone, kSecond);
    for (uint32_t i = 0; i < kSecond - 2; ++i)
        ASSERT_EQ(rig.stream->GetSampleRing()[i], reference.stream->GetSampleRing()[i]) << i;
    const std::vector<int16_t> lower = rig.Ring(kSecond + 10, 5000 + kSecond - 10);
    EXPECT_EQ(CountSounding(lower), lower.size());
    EXPECT_EQ(CountSounding(rig.Ring(5000 + kSecond + 40, 100000 - 10)), 0u);
}

TEST(PCSpeakerTest, DegenerateTunesAreSilentAndNeverSpin) {
    SpeakerRig rig;
    // An empty looping tune is not added.
    NPCSTune empty;
    empty.loop = true;
    rig.stream->PlayTune(empty);
    rig.stream->PlayTune(Tune("T0 CDE", 50, true));
    NUtilVector<NPCSTune_Playing> tunes;
    rig.stream->GetPlayingTunes(tunes);
    ASSERT_EQ(tunes.count, 1u);  // the placeholder alone
    ASSERT_EQ(tunes[0].notes.count, 1u);
    EXPECT_EQ(tunes[0].notes[0].note, -1);
    EXPECT_TRUE(tunes[0].loop);

    struct Case {
        const char* name;
        std::vector<NPCSDatum> data;
        size_t sounding;
    };
    const Case cases[] = {
        {"no data", {}, 0},
        {"zero lengths", {{57, 0.0f, 1.0f}, {60, 0.0f, 1.0f}}, 0},
        {"negative length", {{57, -1.0f, 1.0f}}, 0},
        {"shorter than a sample", {{57, 1e-9f, 1.0f}, {60, 1e-9f, 1.0f}}, 1},  // its first sample
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NPCSTune_Playing tune;
        tune.loop = true;
        for (const NPCSDatum& datum : c.data)
            tune.notes.push(datum);
        RenderTo(rig, tune, 20000);
        EXPECT_TRUE(tune.finished);
        EXPECT_EQ(CountSounding(rig.Ring(0, 20000)), c.sounding);
    }

    // A note outside the table sounds as a rest.
    NPCSTune_Playing outside;
    outside.notes.push(NPCSDatum{500, 0.1f, 1.0f});
    RenderTo(rig, outside, 20000);
    EXPECT_TRUE(outside.finished);
    EXPECT_EQ(CountSounding(rig.Ring(0, 20000)), 0u);
}

TEST(PCSpeakerTest, TunePlaysThroughFillsAndTheMixer) {
    NAudioMgr::DestroyInstance();
    SpeakerRig rig;
    rig.stream->Play(true);
    const int startCallback = 7;
    const std::vector<int16_t> left = rig.Run(100, [&](int index) {
        if (index == startCallback)
            rig.stream->PlayTune(Tune("T60 4 A", 10));
    });
    size_t first = 0;
    while (first < left.size() && left[first] == 0)
        ++first;
    // No write delay: the tune starts at the next position of the next fill.
    EXPECT_EQ(first, size_t(10) * kCallbackFrames);
    const std::vector<int16_t> tone(left.begin() + long(first), left.begin() + long(first + kSecond));
    EXPECT_NEAR(SpeakerFrequency(tone), 440.0, 0.5);
    for (int16_t value : tone)
        ASSERT_TRUE(value == 8191 || value == -8193) << value;
    EXPECT_NEAR(double(CountSounding(left)), double(FloatClockSamples(1.0f)), 2.0);

    rig.stream->StopAllTunes();
    NUtilVector<NPCSTune_Playing> tunes;
    rig.stream->GetPlayingTunes(tunes);
    EXPECT_EQ(tunes.count, 1u);
}

TEST(PCSpeakerTest, ManagerLoadsTheGeneratorAsAStreamOfHalfASecond) {
    NAudioMgr::DestroyInstance();
    NAudioMgr* manager = NAudioMgr::GetInstance();
    const NHashedString name("PCSpeaker");
    NAudioInterface* sound = manager->LoadSound(nullptr, name, NHashedString(), true);
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->GetStreamingSound(), nullptr);
    NStreamingAudio_PCS* speaker = static_cast<NStreamingAudio_PCS*>(sound->GetStreamingSound());
    EXPECT_EQ(speaker->GetRingBytes(), 44100u);
    ASSERT_NE(speaker->GetBuffer(), nullptr);
    EXPECT_EQ(speaker->GetBuffer()->GetFormat().channels, 1u);
    EXPECT_EQ(speaker->GetBuffer()->GetFormat().bitsPerSample, 16u);
    sound->Play(true);
    speaker->PlayTune(Tune("T60 4 A", 10));
    speaker->Fill();
    EXPECT_TRUE(speaker->GetBuffer()->IsPlaying());
    manager->UnloadSound(name);
    EXPECT_EQ(manager->FindSound(name), nullptr);
    NAudioMgr::DestroyInstance();
}

}  // namespace
