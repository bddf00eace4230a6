// ZuvuvEvedo songs (".yms"): both file versions from hand-made fixtures (see
// fixtures/songs/make_songs.py), the old channel codes, and malformed files:
// every truncation, counts beyond the bytes, loop indices that name no event.
// The fixtures are then played through the synthesiser.

#include "engine/audio/ZuvuvEvedo.h"
#include "engine/audio/ZuvuvEvedoSong.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/audio/QELAudioBuffer.h"
#include "engine/foundation/StreamMgr.h"

namespace {

const char* const kFixtureFolder = QV_TEST_FIXTURES "/";

class SongFileTest : public ::testing::Test {
protected:
    void SetUp() override { NStreamMgr::GetInstance()->AddFolder(kFixtureFolder); }
    void TearDown() override { NStreamMgr::GetInstance()->RemoveFolder(kFixtureFolder); }
};

// Bytes of a song built in the test, for cases no fixture needs to hold.
struct SongBytes {
    std::vector<uint8_t> bytes;

    void S32(int32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    }
    void U8(uint8_t value) { bytes.push_back(value); }
    void Event(float time, uint8_t channel, uint8_t note, uint8_t velocity, uint8_t bend, uint8_t control) {
        uint32_t bits = 0;
        std::memcpy(&bits, &time, 4);
        S32(int32_t(bits));
        for (uint8_t b : {channel, note, velocity, bend, control, uint8_t(1), uint8_t(2), uint8_t(3)})
            U8(b);
    }
    // A version 1.1 song with the given events and loop index.
    static SongBytes V11(int eventCount, int32_t loopIndex) {
        SongBytes song;
        song.S32(0);
        song.S32(1);
        song.S32(1);
        for (int channel = 0; channel < 4; ++channel) {
            song.S32(15);
            song.S32(2);
            song.U8(1);
        }
        song.S32(eventCount);
        for (int i = 0; i < eventCount; ++i)
            song.Event(0.1f * float(i), 0x80, 0x80 | 60, 0xFF, 0, 0);
        song.S32(loopIndex);
        return song;
    }
};

// Renders the song alone into a fresh stream's mix ring and gives channel
// values frame by frame.
std::vector<float> RenderChannel(const ZOVTune& song, int channel, uint32_t frames, ZOVTune_Playing* outTune = nullptr) {
    NZuvuvEvedo* asset = new NZuvuvEvedo();
    asset->Open(nullptr);
    asset->SetMixerBuffer(NQELAudioBuffer::Create(frames * 2, asset->GetFormat()));
    NStreamingAudio_ZOV stream(asset);
    ZOVTune_Playing tune;
    tune.SetSong(song);
    std::vector<float> values(frames);
    for (uint32_t frame = 0; frame < frames; ++frame) {
        stream.RenderTuneSample(tune, frame, 0);
        values[frame] = stream.GetMixFrame(frame).value[channel];
    }
    if (outTune != nullptr)
        *outTune = tune;
    return values;
}

int CountRisingEdges(const std::vector<float>& values, size_t first, size_t last) {
    int edges = 0;
    for (size_t i = first + 1; i < last && i < values.size(); ++i) {
        if (values[i - 1] < 0.0f && values[i] > 0.0f)
            ++edges;
    }
    return edges;
}

TEST_F(SongFileTest, Version10FileTakesTheCallersMaskAndHasNoLoop) {
    ZOVTune song;
    ASSERT_TRUE(LoadZOVSong("songs/a440_v10.yms", 100, 0x101, song));
    EXPECT_EQ(song.priority, 100);
    EXPECT_EQ(song.channelMask, 0x01);  // low 8 bits of the caller's mask
    EXPECT_EQ(song.loopEventIndex, -1);
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_EQ(song.volume[channel], 15);
        EXPECT_EQ(song.duty[channel], 2);
    }
    ASSERT_EQ(song.events.count, 2u);
    EXPECT_EQ(song.events[0].time, 0.0f);
    EXPECT_EQ(song.events[0].channel, 0x80);
    EXPECT_EQ(song.events[0].note, 0x80 | 69);
    EXPECT_EQ(song.events[0].velocity, 0x80 | 127);
    EXPECT_EQ(song.events[0].pitchBend, 0xC0);
    EXPECT_EQ(song.events[1].time, 1.0f);
    EXPECT_EQ(song.events[1].control, 0x80);
}

TEST_F(SongFileTest, Version11FileTakesItsEnableFlagsLoopAndRemapsOldChannelCodes) {
    ZOVTune song;
    ASSERT_TRUE(LoadZOVSong("songs/loop_v11.yms", 5, 0xFF, song));
    EXPECT_EQ(song.channelMask, 0x0B);  // enable bytes 1, 1, 0, 1
    EXPECT_EQ(song.loopEventIndex, 1);
    const int32_t volumes[4] = {15, 10, 15, 12};
    const int32_t duties[4] = {1, 0, 2, 2};
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_EQ(song.volume[channel], volumes[channel]);
        EXPECT_EQ(song.duty[channel], duties[channel]);
    }
    ASSERT_EQ(song.events.count, 4u);
    EXPECT_EQ(song.events[1].channel, 0xC3);  // 0x88 in the file: tonal noise
    EXPECT_EQ(song.events[2].channel, 0x83);  // 0x89 in the file: noise
    EXPECT_EQ(song.events[3].control, 0x81);
}

TEST_F(SongFileTest, Version20FileReadsAsLaterThan11) {
    ZOVTune song;
    ASSERT_TRUE(LoadZOVSong("songs/v20.yms", 0, 0x01, song));
    EXPECT_EQ(song.channelMask, 0x04);
    EXPECT_EQ(song.duty[0], 3);
    EXPECT_EQ(song.loopEventIndex, -1);
    EXPECT_EQ(song.events.count, 2u);
}

TEST_F(SongFileTest, MissingOrTruncatedFileFailsAndLeavesASilentSong) {
    for (const char* name : {"songs/truncated.yms", "songs/absent.yms", "../songs/a440_v10.yms"}) {
        SCOPED_TRACE(name);
        ZOVTune song;
        song.events.push(ZOVEvent());
        EXPECT_FALSE(LoadZOVSong(name, 7, 0x03, song));
        EXPECT_EQ(song.events.count, 0u);
        EXPECT_EQ(song.priority, 7);
        EXPECT_EQ(song.channelMask, 0x03);
        EXPECT_EQ(song.loopEventIndex, -1);
        EXPECT_EQ(song.volume[0], 15);
        EXPECT_EQ(song.duty[0], 2);
    }
}

TEST(SongBytesTest, EveryTruncationFailsCleanly) {
    const SongBytes song = SongBytes::V11(3, 2);
    ZOVTune tune;
    ASSERT_TRUE(ReadZOVSong(song.bytes.data(), song.bytes.size(), 0, 0xFF, tune));
    ASSERT_EQ(tune.events.count, 3u);
    for (size_t size = 0; size < song.bytes.size(); ++size) {
        SCOPED_TRACE(size);
        // A copy of exactly that many bytes, so ASan sees any read past them.
        std::vector<uint8_t> cut(song.bytes.begin(), song.bytes.begin() + long(size));
        EXPECT_FALSE(ReadZOVSong(cut.data(), cut.size(), 0, 0xFF, tune));
        EXPECT_EQ(tune.events.count, 0u);
    }
}

TEST(SongBytesTest, CountsAndLoopIndicesAreBoundedByTheFile) {
    struct Case {
        const char* name;
        int eventsWritten;
        int32_t countInFile;
        int32_t loopIndex;
        bool loads;
        uint32_t events;
        int32_t loopAfter;
    };
    const Case cases[] = {
        {"loop index inside", 3, 3, 2, true, 3, 2},
        {"no loop", 3, 3, -1, true, 3, -1},
        {"loop index past the events", 3, 3, 3, true, 3, -1},
        {"loop index far out", 3, 3, 0x7FFFFFFF, true, 3, -1},
        {"loop index below -1", 3, 3, -5, true, 3, -1},
        {"loop index without events", 0, 0, 0, true, 0, -1},
        {"negative count", 0, -4, -1, true, 0, -1},
        {"count beyond the bytes", 3, 4, -1, false, 0, -1},
        {"huge count", 3, 0x7FFFFFFF, -1, false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongBytes song = SongBytes::V11(c.eventsWritten, c.loopIndex);
        // Patch the count: it sits after the header (12) and four 9-byte blocks.
        for (int i = 0; i < 4; ++i)
            song.bytes[48 + size_t(i)] = uint8_t(uint32_t(c.countInFile) >> (8 * i));
        ZOVTune tune;
        EXPECT_EQ(ReadZOVSong(song.bytes.data(), song.bytes.size(), 0, 0xFF, tune), c.loads);
        EXPECT_EQ(tune.events.count, c.events);
        EXPECT_EQ(tune.loopEventIndex, c.loopAfter);
    }
}

TEST(SongBytesTest, EventsOfChannelsAbove3KeepTheirPlaceButTouchNoChannel) {
    SongBytes song = SongBytes::V11(0, -1);
    song.bytes.resize(48);
    song.S32(3);
    song.Event(0.0f, 0x85, 0x80 | 69, 0xFF, 0x80, 0);  // channel 5
    song.Event(0.0f, 0xFF, 0x80 | 69, 0xFF, 0x80, 0);  // tonal channel 63
    song.Event(0.0f, 0x81, 0x80 | 69, 0xFF, 0, 0);
    song.S32(-1);
    ZOVTune tune;
    ASSERT_TRUE(ReadZOVSong(song.bytes.data(), song.bytes.size(), 0, 0xFF, tune));
    ASSERT_EQ(tune.events.count, 3u);
    EXPECT_EQ(tune.events[0].channel, 0x85);

    ZOVTune_Playing played;
    RenderChannel(tune, 1, 4, &played);
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_EQ(played.bend[channel], 0.0f);
        EXPECT_EQ(played.step[channel] != 0.0f, channel == 1) << channel;
    }
    EXPECT_EQ(played.currentEvent, 3);
}

TEST_F(SongFileTest, FixturesOfBothVersionsPlay) {
    // Version 1.0: a pulse at 440 Hz for one second, then the end event.
    ZOVTune pulse;
    ASSERT_TRUE(LoadZOVSong("songs/a440_v10.yms", 0, 0xFF, pulse));
    ZOVTune_Playing played;
    const std::vector<float> pulseValues = RenderChannel(pulse, 0, 44100 + 100, &played);
    EXPECT_NEAR(CountRisingEdges(pulseValues, 0, 44100), 440, 1);
    EXPECT_TRUE(played.finished);

    // Version 2.0: only the triangle is enabled, and it sounds at 440 Hz for
    // half a second.
    ZOVTune triangle;
    ASSERT_TRUE(LoadZOVSong("songs/v20.yms", 0, 0xFF, triangle));
    const std::vector<float> triangleValues = RenderChannel(triangle, 2, 22050);
    EXPECT_NEAR(CountRisingEdges(triangleValues, 0, 22050), 220, 1);
    EXPECT_FLOAT_EQ(*std::max_element(triangleValues.begin(), triangleValues.end()), 0.375f);

    // Version 1.1: loops back to event 1 at 0.05 s for ever; the tonal noise
    // on channel 3 (note 45, 110 Hz) keeps sounding.
    ZOVTune looping;
    ASSERT_TRUE(LoadZOVSong("songs/loop_v11.yms", 0, 0xFF, looping));
    ZOVTune_Playing loopPlayed;
    const std::vector<float> noise = RenderChannel(looping, 3, 44100, &loopPlayed);
    EXPECT_FALSE(loopPlayed.finished);
    EXPECT_LT(loopPlayed.tuneClock, 0.0501f);
    int nonZero = 0;
    for (size_t i = 40000; i < noise.size(); ++i)
        nonZero += noise[i] != 0.0f ? 1 : 0;
    EXPECT_EQ(nonZero, int(noise.size()) - 40000);
}

}  // namespace
