// WAV reading (header walk, format checks, data reads that wrap or end) on real
// files in a temporary data folder, and in-memory sounds with their voices
// through the audio manager (no device needed: voices are mixer buffers).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/QELAudioBuffer.h"
#include "engine/audio/Sound.h"
#include "engine/audio/WaveFile.h"
#include "engine/audio/tests/AudioTestUtil.h"
#include "engine/foundation/Timer.h"

#include <SDL_timer.h>

using namespace audiotest;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int value : values)
        out.push_back(uint8_t(value));
    return out;
}

// One WAV layout and how ReadWaveHeader must treat it; the format fields and data are only checked
// when accepted is true, and cutFileTo of -1 keeps the whole built file while any other value
// truncates it to that many bytes.
struct HeaderCase {
    const char* name;
    WavBuilder wav;
    bool accepted;
    uint32_t channels = 0;
    uint32_t bits = 0;
    uint32_t rate = 0;
    std::vector<uint8_t> data = {};  // the data region expected
    int64_t cutFileTo = -1;          // truncates the built file
};

// The plain case expects 1 channel, 16 bits and 44100 Hz, so these are the defaults every case
// starts from before changing one field.
WavBuilder Mono16(std::vector<uint8_t> data) {
    WavBuilder wav;
    wav.data = std::move(data);
    return wav;
}

// The cases are listed first, then each one is written to its own file and read back, so one loop
// checks every accepted layout against its expected format and data and every refused one against
// a null file handle.
TEST(WaveHeaderTest, AcceptsOnlySoundPcmAndBoundsTheWalk) {
    std::vector<HeaderCase> cases;
    cases.push_back({"plain mono 16-bit", Mono16(Bytes({1, 2, 3, 4})), true, 1, 16, 44100, Bytes({1, 2, 3, 4})});
    {
        WavBuilder wav = Mono16(Bytes({9, 8, 7, 6}));
        // An 18-byte fmt chunk must be skipped by its declared size, and the 3-byte chunk tests an
        // odd size; the reader must still land on the data chunk that follows both.
        wav.formatChunkSize = 18;
        wav.chunksBeforeData = WavBuilder::Chunk("LIST", Bytes({0xEE, 0xEE, 0xEE}));
        wav.channels = 2;
        wav.bits = 8;
        wav.sampleRate = 22050;
        cases.push_back({"18-byte fmt and an odd chunk before data", wav, true, 2, 8, 22050, Bytes({9, 8, 7, 6})});
    }
    {
        WavBuilder wav = Mono16(Bytes({5, 5}));
        wav.chunksBeforeFormat = WavBuilder::Chunk("JUNK", Bytes({1, 2, 3, 4, 5}));
        wav.chunksAfterData = WavBuilder::Chunk("LIST", Bytes({0x77, 0x77, 0x77, 0x77}));
        cases.push_back({"a chunk before fmt and a trailing chunk after data", wav, true, 1, 16, 44100, Bytes({5, 5})});
    }
    {
        WavBuilder wav = Mono16(Bytes({1, 2, 3, 4, 5, 6}));
        // The declared data size is far larger than the file, yet the expected length is the 6
        // bytes present, so the reader clamps the length to what the file holds.
        wav.dataSizeField = 1000000;
        cases.push_back({"a data size beyond the file is cut to the file", wav, true, 1, 16, 44100,
                         Bytes({1, 2, 3, 4, 5, 6})});
    }
    // Zero-length data is still a valid sound, read back with a dataLength of 0.
    cases.push_back({"empty data is accepted", Mono16({}), true, 1, 16, 44100, {}});
    {
        WavBuilder wav = Mono16(Bytes({1, 2}));
        wav.formatTag = 3;
        cases.push_back({"IEEE float is not PCM", wav, false});
    }
    {
        WavBuilder wav = Mono16(Bytes({1, 2}));
        // Both the float tag (3) and the extensible tag (0xFFFE) are refused, so only plain PCM
        // passes the format check.
        wav.formatTag = 0xFFFE;
        cases.push_back({"extensible format is refused", wav, false});
    }
    for (uint16_t channels : {0, 3, 6}) {
        WavBuilder wav = Mono16(Bytes({1, 2, 3, 4, 5, 6}));
        wav.channels = channels;
        cases.push_back({"channels other than 1 or 2", wav, false});
    }
    for (uint16_t bits : {0, 4, 24, 32}) {
        WavBuilder wav = Mono16(Bytes({1, 2, 3, 4, 5, 6}));
        wav.bits = bits;
        cases.push_back({"bits other than 8 or 16", wav, false});
    }
    // 999 and 192001 sit just outside the accepted rates and are refused, along with 0 and the
    // largest 32-bit value.
    for (uint32_t rate : {0u, 999u, 192001u, 0xFFFFFFFFu}) {
        WavBuilder wav = Mono16(Bytes({1, 2}));
        wav.sampleRate = rate;
        cases.push_back({"a rate out of range", wav, false});
    }
    {
        WavBuilder wav = Mono16(Bytes({1, 2}));
        wav.riff = "RIFX";
        cases.push_back({"no RIFF magic", wav, false});
    }
    {
        WavBuilder wav = Mono16(Bytes({1, 2}));
        wav.form = "AVI ";
        cases.push_back({"not a WAVE form", wav, false});
    }
    {
        WavBuilder wav = Mono16(Bytes({1, 2}));
        // A 14-byte fmt chunk cannot hold the 16 bytes of PCM fields, so the file is refused
        // rather than read past the chunk.
        wav.formatChunkSize = 14;
        cases.push_back({"fmt chunk shorter than 16 bytes", wav, false});
    }
    {
        WavBuilder wav = Mono16(Bytes({1, 2}));
        std::vector<uint8_t> huge;
        PutId(huge, "JUNK");
        // A chunk size near the 32-bit limit would wrap a 32-bit position if added blindly; the
        // walk must refuse the file instead of jumping to a wrong place.
        PutU32(huge, 0xFFFFFFF0u);
        wav.chunksBeforeFormat = huge;
        cases.push_back({"a chunk size past the end stops the walk", wav, false});
    }
    {
        WavBuilder wav = Mono16(Bytes({1, 2}));
        wav.writeData = false;
        cases.push_back({"no data chunk", wav, false});
    }
    {
        WavBuilder wav = Mono16(Bytes({1, 2}));
        // The file's only data chunk comes before fmt and is refused, so a data chunk counts only
        // once the format is known.
        wav.chunksBeforeFormat = WavBuilder::Chunk("data", Bytes({3, 4}));
        wav.writeData = false;
        cases.push_back({"a data chunk before fmt is skipped like any other", wav, false});
    }
    // With a 12-byte RIFF header and an 8-byte fmt chunk header, byte 30 is 10 bytes into the
    // 16-byte fmt body.
    cases.push_back({"a file cut inside the fmt chunk", Mono16(Bytes({1, 2})), false, 0, 0, 0, {}, 30});
    // 7 bytes stop inside the 12-byte RIFF header, before the form id is complete.
    cases.push_back({"a file cut inside the RIFF header", Mono16(Bytes({1, 2})), false, 0, 0, 0, {}, 7});
    cases.push_back({"an empty file", Mono16(Bytes({1, 2})), false, 0, 0, 0, {}, 0});

    // ReadWaveHeader is given only the bare file name, so it finds these files through this
    // folder.
    TempDataFolder folder;
    int index = 0;
    for (const HeaderCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::vector<uint8_t> bytes = testCase.wav.Build();
        if (testCase.cutFileTo >= 0)
            bytes.resize(size_t(testCase.cutFileTo));
        // Each case gets its own file so no case reads another case's bytes.
        const std::string name = "case" + std::to_string(index++) + ".wav";
        ASSERT_TRUE(folder.Write(name, bytes));

        NWaveHeader header;
        FILE* file = nullptr;
        // On success ReadWaveHeader fills the header and hands back an open file in the last
        // argument.
        ASSERT_EQ(ReadWaveHeader(&header, name.c_str(), &file), testCase.accepted);
        if (!testCase.accepted) {
            // A refused file must leave the out handle null, so callers never get a handle to
            // close after a failure.
            EXPECT_EQ(file, nullptr);
            continue;
        }
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(header.channels, testCase.channels);
        EXPECT_EQ(header.bitsPerSample, testCase.bits);
        EXPECT_EQ(header.sampleRate, testCase.rate);
        EXPECT_EQ(header.dataLength, testCase.data.size());
        // The returned file is already positioned at the first data byte.
        EXPECT_EQ(ftell(file), header.dataStart);
        std::vector<uint8_t> data(header.dataLength + 8, 0xCD);
        // Asking for exactly dataLength bytes and getting them all proves the clamped length (6 of
        // a claimed 1000000) lies inside the file.
        EXPECT_EQ(fread(data.data(), 1, header.dataLength, file), header.dataLength);
        data.resize(header.dataLength);
        EXPECT_EQ(data, testCase.data);
        fclose(file);
    }

    NWaveHeader header;
    // A missing file and a null name are both refused; a null out-handle is allowed when only the
    // header is wanted.
    EXPECT_FALSE(ReadWaveHeader(&header, "missing.wav", nullptr));
    EXPECT_FALSE(ReadWaveHeader(&header, nullptr, nullptr));
}

TEST(WaveHeaderTest, ReadsTheCheckedInFixtures) {
    // The stream manager is a single shared instance, so the fixture folder added here is removed
    // again at the end for later tests.
    NStreamMgr::GetInstance()->AddFolder(QV_TEST_FIXTURES);
    struct Fixture {
        const char* name;
        uint32_t channels;
        uint32_t bits;
        uint32_t rate;
        uint32_t dataLength;
    };
    const Fixture fixtures[] = {
        {"mono16.wav", 1, 16, 44100, 16},
        {"stereo8_fmt18_odd_chunk.wav", 2, 8, 22050, 8},
        {"trailing_chunk.wav", 1, 16, 11025, 4},
    };
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        NWaveHeader header;
        ASSERT_TRUE(ReadWaveHeader(&header, fixture.name, nullptr));
        EXPECT_EQ(header.channels, fixture.channels);
        EXPECT_EQ(header.bitsPerSample, fixture.bits);
        EXPECT_EQ(header.sampleRate, fixture.rate);
        EXPECT_EQ(header.dataLength, fixture.dataLength);
    }
    NWaveHeader header;
    // A checked-in float file is refused like the built case with format tag 3.
    EXPECT_FALSE(ReadWaveHeader(&header, "float32.wav", nullptr));
    NStreamMgr::GetInstance()->RemoveFolder((std::string(QV_TEST_FIXTURES) + "/").c_str());
}

// An asset opened on a real file, read the way sounds and streams read it.
class WaveDataTest : public ::testing::Test {
protected:
    // The asset parses the header itself; a second, separate FILE is then opened and seeked to the
    // data start, as a sound or stream reads it, and both are released in TearDown.
    NWaveFile* Open(const WavBuilder& wav) {
        EXPECT_TRUE(folder.Write("sound.wav", wav.Build()));
        asset = new NWaveFile();
        EXPECT_TRUE(asset->Open("sound.wav"));
        file = fopen(folder.Full("sound.wav").c_str(), "rb");
        fseek(file, long(asset->GetDataStart()), SEEK_SET);
        return asset;
    }
    void TearDown() override {
        if (file != nullptr)
            fclose(file);
        delete asset;
    }

    TempDataFolder folder;
    NWaveFile* asset = nullptr;
    FILE* file = nullptr;
};

TEST_F(WaveDataTest, OneShotReadEndsWithSilenceAndRewinds) {
    Open(Mono16(Bytes({1, 2, 3, 4})));
    std::vector<uint8_t> out(8, 0xCD);
    uint32_t dataBytes = 0;
    // The one-shot read gives the 4 data bytes then 4 bytes of silence, returns true for the end,
    // reports 4 real bytes, and rewinds the file to the data start for the next play.
    EXPECT_TRUE(ReadWaveData(asset, out.data(), 8, true, file, &dataBytes));
    EXPECT_EQ(out, Bytes({1, 2, 3, 4, 0, 0, 0, 0}));
    EXPECT_EQ(dataBytes, 4u);
    EXPECT_EQ(ftell(file), asset->GetDataStart());
}

TEST_F(WaveDataTest, ReadEndingExactlyAtTheDataEndReportsTheEnd) {
    Open(Mono16(Bytes({1, 2, 3, 4})));
    std::vector<uint8_t> out(2);
    // The first 2-byte read stops short of the end and returns false; the second ends exactly on
    // the last byte and returns true without writing any silence.
    EXPECT_FALSE(ReadWaveData(asset, out.data(), 2, true, file));
    EXPECT_TRUE(ReadWaveData(asset, out.data(), 2, true, file));
    EXPECT_EQ(out, Bytes({3, 4}));
}

TEST_F(WaveDataTest, LoopingReadWrapsToTheDataStart) {
    WavBuilder wav = Mono16(Bytes({1, 2, 3, 4}));
    wav.chunksAfterData = WavBuilder::Chunk("LIST", Bytes({0x77, 0x77}));
    Open(wav);
    std::vector<uint8_t> out(10, 0xCD);
    // 10 bytes from 4 of data are 4 + 4 + 2; each wrap seeks back to the data start, so the
    // trailing chunk's 0x77 bytes never appear, and a looping read never reports an end.
    EXPECT_FALSE(ReadWaveData(asset, out.data(), 10, false, file));
    EXPECT_EQ(out, Bytes({1, 2, 3, 4, 1, 2, 3, 4, 1, 2}));
}

TEST_F(WaveDataTest, PositionPastTheDataCountsAsTheEnd) {
    Open(Mono16(Bytes({1, 2, 3, 4})));
    // A position past the data is treated as the end, so a one-shot read gives only silence.
    fseek(file, long(asset->GetDataStart() + 100), SEEK_SET);
    std::vector<uint8_t> out(4, 0xCD);
    EXPECT_TRUE(ReadWaveData(asset, out.data(), 4, true, file));
    EXPECT_EQ(out, Bytes({0, 0, 0, 0}));
    // Looping from there wraps and goes on from the start.
    fseek(file, long(asset->GetDataStart() + 100), SEEK_SET);
    EXPECT_FALSE(ReadWaveData(asset, out.data(), 4, false, file));
    EXPECT_EQ(out, Bytes({1, 2, 3, 4}));
}

TEST_F(WaveDataTest, EightBitSilenceIs128) {
    WavBuilder wav = Mono16(Bytes({200, 100}));
    wav.bits = 8;
    Open(wav);
    std::vector<uint8_t> out(5, 0xCD);
    EXPECT_TRUE(ReadWaveData(asset, out.data(), 5, true, file));
    // Unsigned 8-bit silence is 128, not the 0 used for 16-bit data.
    EXPECT_EQ(out, Bytes({200, 100, 128, 128, 128}));
}

TEST_F(WaveDataTest, EmptyDataIsSilenceInEitherMode) {
    Open(Mono16({}));
    std::vector<uint8_t> out(6, 0xCD);
    // Zero-length data in loop mode fills the whole buffer with silence and still reports no end.
    EXPECT_FALSE(ReadWaveData(asset, out.data(), 6, false, file));
    EXPECT_EQ(out, Bytes({0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(ReadWaveData(asset, out.data(), 6, true, file));
}

TEST_F(WaveDataTest, FileShorterThanItsHeaderSaidIsSilenceNotALoop) {
    Open(Mono16(Bytes({1, 2, 3, 4, 5, 6, 7, 8})));
    // The file loses its data after the header was read.
    ASSERT_EQ(truncate(folder.Full("sound.wav").c_str(), asset->GetDataStart() + 2), 0);
    std::vector<uint8_t> out(12, 0xCD);
    // The short read yields 1, 2 and then silence instead of wrapping back to repeat them, so a
    // file that ends early counts as out of data, not as a loop point.
    EXPECT_FALSE(ReadWaveData(asset, out.data(), 12, false, file));
    EXPECT_EQ(out, Bytes({1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(ReadWaveData(asset, out.data(), 12, true, file));
}

// ---------------------------------------------------------------------------
// In-memory sounds through the manager (no device: voices are plain buffers)
// ---------------------------------------------------------------------------

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine timer is started and updated once so elapsed time has a base before any
        // PlaySound checks the gap between starts.
        gTimer.Start();
        gTimer.Update();
        WavBuilder wav = Mono16(Samples16({1000, 2000, 3000, 4000}));
        ASSERT_TRUE(folder.Write("boop.wav", wav.Build()));
    }
    void TearDown() override {
        // Unloading every sound before destroying the manager frees each buffer; a pool count of 0
        // proves no sound or voice buffer was left behind.
        NAudioMgr::GetInstance()->UnloadAllSounds();
        NAudioMgr::DestroyInstance();
        EXPECT_EQ(NQELAudioBuffer::GetPoolCount(), 0u);
    }
    // Moves the engine timer on by at least the given seconds.
    static void Advance(float seconds) {
        // The engine timer only moves on Update, so this waits in 5 ms steps and updates each
        // time; at least the given time passes, often a little more.
        const float start = gTimer.GetElapsedSeconds();
        while (gTimer.GetElapsedSeconds() - start < seconds) {
            SDL_Delay(5);
            gTimer.Update();
        }
    }

    TempDataFolder folder;
    const NHashedString boop{"Boop"};
    const NHashedString effects{"SFX"};
};

TEST_F(SoundTest, LoadsTheWholeDataIntoOneBuffer) {
    NAudioMgr* manager = NAudioMgr::GetInstance();
    // An empty group name gives a sound in no named group, and the final false loads it whole
    // rather than streamed.
    NAudioInterface* sound = manager->LoadSound("boop.wav", boop, NHashedString(), false);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetStreamingSound(), nullptr);
    const NQELAudioBuffer* buffer = sound->GetAsset()->GetMixerBuffer();
    ASSERT_NE(buffer, nullptr);
    // Four 16-bit samples make 8 bytes.
    ASSERT_EQ(buffer->GetSize(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(buffer->GetData(), buffer->GetData() + 8), Samples16({1000, 2000, 3000, 4000}));
    EXPECT_FALSE(buffer->IsPlaying());
}

TEST_F(SoundTest, RestartsWithinTheMinimumGapAreRefused) {
    NAudioMgr* manager = NAudioMgr::GetInstance();
    NSound* sound = static_cast<NSound*>(manager->LoadSound("boop.wav", boop, NHashedString(), false));
    ASSERT_NE(sound, nullptr);
    // Each play in these tests comes at least 0.06 s of engine time after the last, which
    // satisfies the minimum gap between starts of one sound.
    Advance(0.06f);
    NAudioInterface* first = manager->PlaySound(boop, false);
    ASSERT_NE(first, nullptr);
    // No time has passed on the engine timer.
    EXPECT_EQ(manager->PlaySound(boop, false), nullptr);
    EXPECT_EQ(sound->GetVoiceCount(), 1u);
    Advance(0.06f);
    NAudioInterface* second = manager->PlaySound(boop, true);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(sound->GetVoiceCount(), 2u);
    // Each voice has its own copy and its own state.
    NSoundInst* firstVoice = static_cast<NSoundInst*>(first);
    NSoundInst* secondVoice = static_cast<NSoundInst*>(second);
    // Voices do not share a buffer, so each one keeps its own looping flag and volume.
    EXPECT_NE(firstVoice->GetBuffer(), secondVoice->GetBuffer());
    EXPECT_FALSE(firstVoice->GetBuffer()->IsLooping());
    EXPECT_TRUE(secondVoice->GetBuffer()->IsLooping());
}

TEST_F(SoundTest, VoiceGainFollowsMasterGroupSoundAndVoiceVolumes) {
    NAudioMgr* manager = NAudioMgr::GetInstance();
    NSound* sound = static_cast<NSound*>(manager->LoadSound("boop.wav", boop, effects, false));
    ASSERT_NE(sound, nullptr);
    NSoundGroup* group = manager->GetSoundGroup(effects);
    ASSERT_NE(group, nullptr);
    // Loading a sound into a named group creates that group, starting at volume 1.
    EXPECT_FLOAT_EQ(group->GetVolume(), 1.0f);
    EXPECT_EQ(sound->GetGroup(), group);

    Advance(0.06f);
    NSoundInst* voice = static_cast<NSoundInst*>(manager->PlaySound(boop, false));
    ASSERT_NE(voice, nullptr);
    EXPECT_FLOAT_EQ(voice->GetBuffer()->GetVolume(), 1.0f);

    // A voice's gain is master × group × sound × voice, and each setter reaches the live voice at
    // once: halving each in turn gives 0.5, 0.25, 0.125, then 0.0625.
    manager->SetMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(voice->GetBuffer()->GetVolume(), 0.5f);
    group->SetVolume(0.5f);
    EXPECT_FLOAT_EQ(voice->GetBuffer()->GetVolume(), 0.25f);
    sound->SetVolume(0.5f);
    EXPECT_FLOAT_EQ(voice->GetBuffer()->GetVolume(), 0.125f);
    voice->SetVolume(0.5f);
    EXPECT_FLOAT_EQ(voice->GetBuffer()->GetVolume(), 0.0625f);
    voice->SetPan(-0.5f);
    // Pan is set directly and not scaled by any of the volumes.
    EXPECT_FLOAT_EQ(voice->GetBuffer()->GetPan(), -0.5f);
    // A group volume above 1 is kept; the buffer clamps the product.
    manager->SetMasterVolume(1.0f);
    sound->SetVolume(1.0f);
    voice->SetVolume(1.0f);
    // The group keeps 4.0, but 1 × 4 × 1 × 1 = 4 is clamped to 1 by the buffer.
    group->SetVolume(4.0f);
    EXPECT_FLOAT_EQ(group->GetVolume(), 4.0f);
    EXPECT_FLOAT_EQ(voice->GetBuffer()->GetVolume(), 1.0f);

    // A voice started at its own volume has it when its buffer starts playing.
    group->SetVolume(0.5f);
    Advance(0.06f);
    // The third argument is the voice's own volume: 1 × 0.5 × 1 × 0.65 = 0.325, already set when
    // the buffer starts, while the older voice stays at 1 × 0.5 × 1 × 1 = 0.5.
    NSoundInst* quiet = static_cast<NSoundInst*>(manager->PlaySound(boop, false, 0.65f));
    ASSERT_NE(quiet, nullptr);
    EXPECT_TRUE(quiet->GetBuffer()->IsPlaying());
    EXPECT_FLOAT_EQ(quiet->GetBuffer()->GetVolume(), 0.325f);
    EXPECT_FLOAT_EQ(voice->GetBuffer()->GetVolume(), 0.5f) << "the other voice keeps its own";
}

TEST_F(SoundTest, FinishedAndPausedVoicesGoAtTheNextUpdate) {
    NAudioMgr* manager = NAudioMgr::GetInstance();
    NSound* sound = static_cast<NSound*>(manager->LoadSound("boop.wav", boop, NHashedString(), false));
    ASSERT_NE(sound, nullptr);
    Advance(0.06f);
    NSoundInst* oneShot = static_cast<NSoundInst*>(manager->PlaySound(boop, false));
    Advance(0.06f);
    NSoundInst* looping = static_cast<NSoundInst*>(manager->PlaySound(boop, true));
    ASSERT_NE(oneShot, nullptr);
    ASSERT_NE(looping, nullptr);

    // One callback plays the 4-sample one-shot out; the looping voice goes on.
    std::vector<uint8_t> output(1024 * 4);
    // 1024 × 4 bytes is 1024 stereo 16-bit frames; both voices start together, so frame 0 is 1000
    // + 1000, frame 3 is 4000 + 4000, and at frame 4 the one-shot is done while the looping voice
    // has wrapped back to 1000.
    MixAudio(nullptr, output.data(), int(output.size()));
    const std::vector<StereoFrame> frames = DecodeStereo(output);
    EXPECT_EQ(frames[0].left, 2000);
    EXPECT_EQ(frames[3].left, 8000);
    EXPECT_EQ(frames[4].left, 1000);
    // The finished one-shot is only removed at this update, leaving the looping voice first.
    manager->UpdateAllSounds();
    ASSERT_EQ(sound->GetVoiceCount(), 1u);
    EXPECT_EQ(sound->GetVoice(0), looping);

    // Pausing stops the buffer at once, and the next update removes a paused voice just like a
    // finished one.
    manager->PauseSound(boop);
    EXPECT_FALSE(looping->GetBuffer()->IsPlaying());
    manager->UpdateAllSounds();
    EXPECT_EQ(sound->GetVoiceCount(), 0u);

    Advance(0.06f);
    ASSERT_NE(manager->PlaySound(boop, true), nullptr);
    // StopSound removes the voice at once, with no update; its copy is freed, leaving only the
    // sound's own buffer in the pool.
    manager->StopSound(boop);
    EXPECT_EQ(sound->GetVoiceCount(), 0u);
    EXPECT_EQ(NQELAudioBuffer::GetPoolCount(), 1u);  // only the sound's own buffer
}

}  // namespace
