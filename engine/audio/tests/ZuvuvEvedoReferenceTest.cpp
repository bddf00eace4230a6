// The synthesiser's output, sample for sample, against a committed recording
// of the same run: four channels with bends, drums and tonal noise, a loop,
// sound effects started in the middle of the look-ahead (one of them
// exclusive), reverb words changed while playing, a rewind, and fills at an
// uneven pace, all played through the real mixer callback.
//
// The recording fixes the sound: speed work on the synthesiser must leave
// every sample as it was. Only when the sound is meant to change, write a new
// one with QV_WRITE_SYNTH_REFERENCE=1 and listen to it before committing
// (raw signed 16-bit little-endian mono at 44100 Hz).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/ZuvuvEvedo.h"
#include "engine/audio/tests/AudioTestUtil.h"
#include "engine/audio/tests/StreamRig.h"

namespace {

constexpr int kCallbacks = 56;
#define QV_SYNTH_REFERENCE_NAME "synth_reference_s16le_mono.raw"

ZOVEvent Note(float time, uint8_t channel, int note, int velocity, int bend = -1) {
    ZOVEvent event;
    event.time = time;
    event.channel = channel;
    event.note = uint8_t(0x80 | note);
    event.velocity = uint8_t(0x80 | velocity);
    event.pitchBend = bend < 0 ? 0 : uint8_t(0x80 | bend);
    return event;
}

ZOVEvent Bend(float time, uint8_t channel, int bend) {
    ZOVEvent event;
    event.time = time;
    event.channel = channel;
    event.pitchBend = uint8_t(0x80 | bend);
    return event;
}

ZOVEvent Control(float time, uint8_t control) {
    ZOVEvent event;
    event.time = time;
    event.channel = 0x80;
    event.control = control;
    return event;
}

// Half a second of music on every channel, looping from its second event.
ZOVTune Music() {
    ZOVTune song;
    const int melody[] = {69, 72, 76, 74, 71, 67, 64, 71};
    for (int step = 0; step < 8; ++step) {
        const float time = 0.0625f * float(step);
        song.events.push(Note(time, 0x80, melody[step], 100 + step * 3, step % 3 == 0 ? 70 : -1));
        song.events.push(Note(time, 0x81, melody[step] - 12, 80));
        song.events.push(Bend(time + 0.03f, 0x81, 64 - 4 * step));
        song.events.push(Note(time, 0x82, melody[step] - 24, 127));
        // Drums on the even steps, tonal noise on the odd ones.
        song.events.push(step % 2 == 0 ? Note(time, 0x83, step % 4 == 0 ? 36 : 38, 110)
                                       : Note(time, 0xC3, 90 + step, 60));
    }
    song.events.push(Control(0.5f, 0x81));
    song.loopEventIndex = 1;
    song.priority = 1;
    song.duty[0] = 1;
    song.duty[1] = 3;
    song.volume[1] = 11;
    return song;
}

// A short falling blip with a bend sweep that ends itself.
ZOVTune Effect(int priority, uint8_t mask) {
    ZOVTune song;
    song.events.push(Note(0.0f, 0x80, 84, 127, 96));
    song.events.push(Bend(0.02f, 0x80, 40));
    song.events.push(Note(0.02f, 0x83, 42, 127));
    song.events.push(Bend(0.05f, 0x80, 10));
    song.events.push(Control(0.09f, 0x80));
    song.priority = priority;
    song.channelMask = mask;
    return song;
}

std::vector<int16_t> RenderReferenceRun() {
    qvtest::StreamRig<NZuvuvEvedo, NStreamingAudio_ZOV> rig;
    NStreamingAudio_ZOV* synth = rig.stream;
    synth->Play(true);
    synth->PassMsg(qvtest::ReverbWord(200, 50, 15, 8, 2));
    synth->PlayTune(Music(), NHashedString("music"), 1, false);
    // Quiet stretches between the changes, where fills only go on.
    return rig.Run(kCallbacks, [&](int index) {
        switch (index) {
        case 9:
            synth->PlayTune(Effect(100, 0x09), NHashedString(), 2, false);
            break;
        case 18:
            synth->PassMsg(qvtest::ReverbWord(90, 20, 12, 10, 6));
            break;
        case 22:
            synth->PlayTune(Effect(50, 0x01), NHashedString(), 2, true);
            break;
        case 38:
            synth->Stop();  // rewinds the ring; the buffer plays on from its start
            break;
        case 48:
            synth->PassMsg(0);
            break;
        default:
            break;
        }
        // Extra music-thread passes at an uneven pace: some find nothing due.
        if (index > 25 && index < 36 && index % 3 == 1)
            synth->Fill();
    });
}

TEST(ZuvuvEvedoReference, OutputMatchesTheRecordingSampleForSample) {
    NAudioMgr::DestroyInstance();
    const std::vector<int16_t> rendered = RenderReferenceRun();
    NAudioMgr::DestroyInstance();
    ASSERT_EQ(rendered.size(), size_t(kCallbacks) * qvtest::kRigCallbackFrames);
    const std::string path = QV_TEST_FIXTURES "/" QV_SYNTH_REFERENCE_NAME;

    const char* write = getenv("QV_WRITE_SYNTH_REFERENCE");
    if (write != nullptr && write[0] == '1') {
        ASSERT_TRUE(audiotest::WriteBytes(path, audiotest::Samples16(rendered)));
        GTEST_SKIP() << "wrote " << path;
    }

    const std::vector<uint8_t> bytes = audiotest::ReadBytes(path);
    ASSERT_EQ(bytes.size(), rendered.size() * 2) << path;
    size_t differing = 0;
    size_t first = rendered.size();
    for (size_t i = 0; i < rendered.size(); ++i) {
        const int16_t recorded = int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
        if (recorded != rendered[i]) {
            ++differing;
            first = first < i ? first : i;
        }
    }
    EXPECT_EQ(differing, 0u) << "first difference at sample " << first;

    // The run is worth comparing: most of it sounds.
    size_t sounding = 0;
    for (int16_t sample : rendered)
        sounding += sample != 0 && sample != -1 ? 1 : 0;
    EXPECT_GT(sounding, rendered.size() / 2);
}

}  // namespace

#undef QV_SYNTH_REFERENCE_NAME
