// The audio manager: the sound and group registries, and the whole path from a
// WAV file to the SDL device. Device tests use SDL's "disk" driver, which
// writes what the mixer produced to a raw S16LE stereo file that is then
// checked for frequency, length and level; one test has no device at all.

#include <gtest/gtest.h>

#include <SDL_timer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/MusicThread.h"
#include "engine/audio/QELAudioBuffer.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundAsset.h"
#include "engine/audio/StreamingAudio.h"
#include "engine/audio/ZuvuvEvedo.h"
#include "engine/audio/tests/AudioTestUtil.h"
#include "engine/foundation/Timer.h"

using namespace audiotest;

namespace {

// Each test starts with the global timer running and two files in a fresh data folder. Each ends
// with the manager torn down and the buffer pool empty, so a test that leaves a buffer alive fails
// in its own TearDown.
class AudioMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        gTimer.Start();
        gTimer.Update();
        // menu.wav is a well-formed mono 16-bit 44100 Hz file of four samples. theme.ogg holds
        // only four bytes, the start of an Ogg page with nothing after it, which the Ogg case
        // expects to load as an empty stream.
        ASSERT_TRUE(folder.Write("menu.wav", MonoWave16({100, 200, 300, 400})));
        ASSERT_TRUE(folder.Write("theme.ogg", {'O', 'g', 'g', 'S'}));
    }
    void TearDown() override {
        // The device tests destroy the manager themselves, so PeekInstance can come back null
        // here; then only DestroyInstance runs. Sounds are unloaded before Shutdown, the same
        // order the device tests use.
        if (NAudioMgr* manager = NAudioMgr::PeekInstance()) {
            manager->UnloadAllSounds();
            manager->Shutdown();
        }
        NAudioMgr::DestroyInstance();
        // The pool is process-wide: a buffer left alive by any step of the test shows up here as a
        // count above zero.
        EXPECT_EQ(NQELAudioBuffer::GetPoolCount(), 0u);
    }

    // Mounted for the fixture's life, so each test finds its files by bare name, as "menu.wav",
    // through the stream manager.
    TempDataFolder folder;
    const NHashedString boop{"Boop"};
    const NHashedString effects{"SFX"};
};

// Each row sets a value through a member-function pointer and reads back what is held. Lengths
// stay in 0.01..2 s, update percents in 0.05..0.5 and write delays in 0..0.25; for example, a
// length of 1e30 is held as 2.0 and -1 as 0.01.
TEST_F(AudioMgrTest, StreamSettingsAreHeldWithinTheirLimits) {
    NAudioMgr* manager = NAudioMgr::GetInstance();
    using Setter = void (NAudioMgr::*)(float);
    using Getter = float (NAudioMgr::*)() const;
    struct Case {
        const char* name;
        Setter set;
        Getter get;
        float given;
        float held;
    };
    // A NaN length is held at the lower limit, 0.01, the same as a negative one.
    const float noNumber = std::nanf("");
    const Case cases[] = {
        {"length", &NAudioMgr::SetStreamLength, &NAudioMgr::GetStreamLength, 0.25f, 0.25f},
        {"length", &NAudioMgr::SetStreamLength, &NAudioMgr::GetStreamLength, 1e30f, 2.0f},
        {"length", &NAudioMgr::SetStreamLength, &NAudioMgr::GetStreamLength, -1.0f, 0.01f},
        {"length", &NAudioMgr::SetStreamLength, &NAudioMgr::GetStreamLength, noNumber, 0.01f},
        {"update", &NAudioMgr::SetStreamUpdatePercent, &NAudioMgr::GetStreamUpdatePercent, 0.3f, 0.3f},
        {"update", &NAudioMgr::SetStreamUpdatePercent, &NAudioMgr::GetStreamUpdatePercent, 1e30f, 0.5f},
        {"update", &NAudioMgr::SetStreamUpdatePercent, &NAudioMgr::GetStreamUpdatePercent, -5.0f, 0.05f},
        {"delay", &NAudioMgr::SetStreamWriteDelay, &NAudioMgr::GetStreamWriteDelay, 0.1f, 0.1f},
        {"delay", &NAudioMgr::SetStreamWriteDelay, &NAudioMgr::GetStreamWriteDelay, 1e30f, 0.25f},
        {"delay", &NAudioMgr::SetStreamWriteDelay, &NAudioMgr::GetStreamWriteDelay, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        (manager->*c.set)(c.given);
        // EXPECT_EQ compares the floats exactly, so the limits and in-range values such as 0.25
        // must come back unchanged. The message names the setting and the value given.
        EXPECT_EQ((manager->*c.get)(), c.held) << c.name << " " << c.given;
    }

    // A synthesiser's ring follows the held length: two seconds of mono
    // 16-bit audio, not four gigabytes.
    manager->SetStreamLength(1e30f);
    // The length was just held at 2 s, and Open sizes the ring from it: 2 bytes per mono sample ×
    // 2 seconds × the sample rate.
    NZuvuvEvedo synthesiser;
    ASSERT_TRUE(synthesiser.Open(nullptr));
    EXPECT_EQ(synthesiser.GetStreamBufferSize(), 2u * 2u * NStreamingAudio_ZOV::kSampleRate);
}

// Loading a name that is already registered returns the same interface and adds a reference to its
// asset. Each UnloadSound takes one reference away, and only the last removes the name from the
// registry.
TEST_F(AudioMgrTest, LoadingANameTwiceCountsReferences) {
    NAudioMgr* manager = NAudioMgr::GetInstance();
    NAudioInterface* first = manager->LoadSound("menu.wav", boop, NHashedString(), false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager->LoadSound("menu.wav", boop, NHashedString(), false), first);
    EXPECT_EQ(first->GetAsset()->GetReferenceCount(), 2);
    EXPECT_EQ(manager->FindSound(boop), first);

    // After the first unload the name still resolves, with one reference left.
    manager->UnloadSound(boop);
    EXPECT_EQ(manager->FindSound(boop), first);
    EXPECT_EQ(first->GetAsset()->GetReferenceCount(), 1);
    manager->UnloadSound(boop);
    EXPECT_EQ(manager->FindSound(boop), nullptr);
    EXPECT_EQ(manager->GetSoundCount(), 0u);
}

// UnloadAllSounds clears the registry whatever the reference counts are: "Boop" was loaded twice
// and "Other" once, and neither name is found afterwards.
TEST_F(AudioMgrTest, UnloadAllEmptiesTheRegistryEvenOfSoundsStillReferenced) {
    NAudioMgr* manager = NAudioMgr::GetInstance();
    NAudioInterface* twice = manager->LoadSound("menu.wav", boop, NHashedString(), false);
    manager->LoadSound("menu.wav", boop, NHashedString(), false);
    const NHashedString other("Other");
    ASSERT_NE(manager->LoadSound("menu.wav", other, NHashedString(), false), nullptr);
    manager->UnloadAllSounds();
    EXPECT_EQ(manager->GetSoundCount(), 0u);
    EXPECT_EQ(manager->FindSound(boop), nullptr);
    // The sound with a reference left is not deleted: its holder owns it now.
    ASSERT_EQ(twice->GetAsset()->GetReferenceCount(), 1);
    // The caller deletes what UnloadAllSounds left; only then does TearDown find the pool count
    // back at zero.
    delete twice;
}

// GetSoundGroup only looks a group up. Loading a sound with a group name creates that group, and
// CreateSoundGroup on an existing name returns the group already there.
TEST_F(AudioMgrTest, GroupsAreCreatedOnDemandAndOutlivedSafely) {
    NAudioMgr* manager = NAudioMgr::GetInstance();
    EXPECT_EQ(manager->GetSoundGroup(effects), nullptr);
    NAudioInterface* sound = manager->LoadSound("menu.wav", boop, effects, false);
    ASSERT_NE(sound, nullptr);
    NSoundGroup* group = manager->GetSoundGroup(effects);
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->GetVolume(), 1.0f);
    EXPECT_EQ(group->GetSoundCount(), 1u);
    EXPECT_EQ(manager->CreateSoundGroup(effects), group);

    // Moving the sound to another group takes it out of the first.
    const NHashedString music("BGM");
    NSoundGroup* musicGroup = manager->CreateSoundGroup(music);
    manager->AddSoundToGroup(sound, music);
    EXPECT_EQ(sound->GetGroup(), musicGroup);
    EXPECT_EQ(group->GetSoundCount(), 0u);
    // A group name that is not registered leaves the sound in the group it already had.
    manager->AddSoundToGroup(sound, NHashedString("NoSuchGroup"));
    EXPECT_EQ(sound->GetGroup(), musicGroup);

    // A destroyed group leaves its sounds without a group.
    manager->DestroySoundGroup(music);
    EXPECT_EQ(manager->GetSoundGroup(music), nullptr);
    EXPECT_EQ(sound->GetGroup(), nullptr);
    // Once the sound has no group, its inherited volume is 1.0.
    EXPECT_FLOAT_EQ(sound->GetInheritedVolume(), 1.0f);
    manager->UnloadSound(boop);
}

// Each row fails in a different way: an extension with no loader (.mp3), the right extension in
// upper case, a name too short to hold an extension, files that do not exist for both kinds, and a
// null file with a name no synthesiser answers to. None of them registers its name.
TEST_F(AudioMgrTest, SoundsWithoutAKindOrFileLoadNothing) {
    NAudioMgr* manager = NAudioMgr::GetInstance();
    const struct {
        const char* file;
        const char* name;
    } cases[] = {
        {"menu.mp3", "A"},  {"menu.WAV", "B"},       {"av", "C"},
        {"missing.wav", "D"}, {"missing.ogg", "E"}, {nullptr, "NoSuchSynth"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(manager->LoadSound(testCase.file, NHashedString(testCase.name), effects, false), nullptr);
        EXPECT_EQ(manager->FindSound(NHashedString(testCase.name)), nullptr);
    }
    // No failed load leaves a group or a pooled buffer behind: "SFX" would only have been created
    // by a load that succeeded.
    EXPECT_EQ(manager->GetSoundGroup(effects), nullptr);
    EXPECT_EQ(NQELAudioBuffer::GetPoolCount(), 0u);

    // Unregistered names are ignored.
    EXPECT_EQ(manager->PlaySound(boop, false), nullptr);
    manager->StopSound(boop);
    manager->PauseSound(boop);
    manager->UnloadSound(boop);
}

// The Ogg loader yields a streaming sound whose buffer has size 0. Playing and filling it must
// keep it running while mixing only silence.
TEST_F(AudioMgrTest, OggIsAStreamOfSilence) {
    NAudioMgr* manager = NAudioMgr::GetInstance();
    const NHashedString theme("Theme");
    NAudioInterface* sound = manager->LoadSound("theme.ogg", theme, NHashedString(), false);
    ASSERT_NE(sound, nullptr);
    NStreamingAudio* stream = sound->GetStreamingSound();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetBuffer()->GetSize(), 0u);
    EXPECT_EQ(manager->PlaySound(theme, true), sound);
    stream->Fill();
    EXPECT_FALSE(stream->IsStopped());
    // The 0xAB fill shows that the mixer wrote every one of the 64 bytes, all as zero.
    std::vector<uint8_t> output(64, 0xAB);
    MixAudio(nullptr, output.data(), int(output.size()));
    EXPECT_EQ(output, std::vector<uint8_t>(64, 0));
}

TEST_F(AudioMgrTest, BuildBanner) {
    // The banner is compared byte for byte, carriage return and line feed included.
    EXPECT_STREQ(GetAudioBuildBanner(), "YOTL Audio:  _NQEL _FINALRELEASE _PLAT_MAC\r\n");
}

// ---------------------------------------------------------------------------
// Through the device
// ---------------------------------------------------------------------------

// A 441 Hz square wave of +-12000 (periods of exactly 100 samples).
std::vector<int16_t> SquareWave(uint32_t count) {
    // Samples run 50 high then 50 low, so one period is 100 samples: 44100 / 100 = 441 Hz.
    std::vector<int16_t> samples(count);
    for (uint32_t i = 0; i < count; ++i)
        samples[i] = (i / 50) % 2 == 0 ? 12000 : -12000;
    return samples;
}

// The frames of the capture from the first audible one on.
std::vector<StereoFrame> FromFirstSound(const std::vector<StereoFrame>& frames, size_t* outLeadIn) {
    size_t first = 0;
    // Stops at the first frame with either side non-zero. The ramps and square waves used here
    // never hold 0, so that frame is their first sample.
    while (first < frames.size() && frames[first].left == 0 && frames[first].right == 0)
        ++first;
    *outLeadIn = first;
    // The number of silent frames skipped is handed back so the caller can check where within a
    // callback the sound began.
    return std::vector<StereoFrame>(frames.begin() + long(first), frames.end());
}

// Each frame holds the sample divided by divisor on both sides, then silence
// follows; the first frame that does not is reported.
void ExpectSamplesThenSilence(const std::vector<StereoFrame>& frames, const std::vector<int16_t>& samples,
                              int divisor) {
    for (size_t i = 0; i < frames.size(); ++i) {
        // Integer division truncates toward zero: with divisor 2, 12000 gives 6000 and -12000
        // gives -6000.
        const int expected = i < samples.size() ? samples[i] / divisor : 0;
        if (frames[i].left != expected || frames[i].right != expected) {
            ADD_FAILURE() << "frame " << i << " is (" << frames[i].left << ", " << frames[i].right << "), expected "
                          << expected;
            // Only the first mismatch is reported, so a shift by one frame yields a single failure
            // rather than one per frame.
            return;
        }
    }
}

TEST_F(AudioMgrTest, WavePlaysThroughTheDeviceAtItsFrequencyLengthAndLevel) {
    const std::string capture = folder.Full("out.raw");
    // The variables are set before Init opens the device, so SDL picks the disk driver and writes
    // to the capture file. A delay of 0 lets the driver write its callbacks without pacing them.
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", capture.c_str());
    ScopedEnv delay("SDL_DISKAUDIODELAY", "0");

    // At 44100 Hz, 11025 samples make 110 whole periods and a quarter of one.
    const std::vector<int16_t> square = SquareWave(11025);  // 0.25 s
    ASSERT_TRUE(folder.Write("square.wav", MonoWave16(square)));

    NAudioMgr* manager = NAudioMgr::GetInstance();
    ASSERT_TRUE(manager->Init());
    EXPECT_NE(manager->GetDevice(), 0u);
    // The master volume of 0.5 is why the capture is checked with divisor 2 and a peak of 6000.
    manager->SetMasterVolume(0.5f);
    manager->Start();
    const NHashedString name("Square");
    NSound* sound = static_cast<NSound*>(manager->LoadSound("square.wav", name, NHashedString(), false));
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(manager->PlaySound(name, false), nullptr);
    // UpdateAllSounds runs on each poll, and the voice count reaches zero once the one-shot has
    // finished.
    ASSERT_TRUE(WaitFor(
        [&] {
            manager->UpdateAllSounds();
            return sound->GetVoiceCount() == 0;
        }));
    manager->UnloadAllSounds();
    manager->Shutdown();
    NAudioMgr::DestroyInstance();  // closes the device and its file

    size_t leadIn = 0;
    const std::vector<StereoFrame> frames = FromFirstSound(DecodeStereo(ReadBytes(capture)), &leadIn);
    // The capture may run past the sound, but after the lead-in it must hold at least every sample
    // of it.
    ASSERT_GE(frames.size(), square.size());
    // Exact samples at half level on both sides, then silence.
    ExpectSamplesThenSilence(frames, square, 2);
    int risingEdges = 0;
    // Counts negative-to-positive steps on the left side. The square rises at samples 100, 200 ...
    // 11000, so 110 times.
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i - 1].left < 0 && frames[i].left > 0)
            ++risingEdges;
    }
    // Length: 0.25 s of sound. Frequency: 441 Hz. Level: 6000.
    size_t audible = 0;
    while (audible < frames.size() && (frames[audible].left != 0 || frames[audible].right != 0))
        ++audible;
    // The square never passes through 0, so the audible run ends exactly where the sound does: at
    // 11025 frames.
    EXPECT_EQ(audible, square.size());
    const double seconds = double(audible) / 44100.0;
    // 110 rises in 11025 / 44100 = 0.25 s give 440 Hz, inside the 4.41 Hz allowed around 441.
    EXPECT_NEAR(risingEdges / seconds, 441.0, 441.0 * 0.01);
    int peak = 0;
    for (size_t i = 0; i < audible; ++i)
        peak = std::max(peak, std::abs(frames[i].left));
    EXPECT_EQ(peak, 6000);
    // The device delivered whole callbacks: the sound began at one's start.
    EXPECT_EQ(leadIn % NQELAudioBuffer::kOutputFramesPerCallback, 0u);
}

// The 28665 samples do not fit the ring at once, so the music thread refills it while it plays.
// The capture must show every sample once and in order, then silence, with no old ring bytes
// played again.
TEST_F(AudioMgrTest, StreamedWaveLongerThanTheRingPlaysExactlyOnceThroughTheDevice) {
    // Real-time pace, so the music thread keeps ahead as it would on a card.
    const std::string capture = folder.Full("stream.raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", capture.c_str());
    // A null value unsets the delay, so the disk driver paces its writes in real time.
    ScopedEnv delay("SDL_DISKAUDIODELAY", nullptr);

    const std::vector<int16_t> samples = NonZeroRamp(22050 * 13 / 10);  // 1.3 rings of 0.5 s
    ASSERT_TRUE(folder.Write("long.wav", MonoWave16(samples)));

    NAudioMgr* manager = NAudioMgr::GetInstance();
    ASSERT_TRUE(manager->Init());
    manager->Start();
    const NHashedString name("Long");
    // The last argument, true, asks for a streaming sound; its stream comes from
    // GetStreamingSound.
    NAudioInterface* sound = manager->LoadSound("long.wav", name, NHashedString(), true);
    ASSERT_NE(sound, nullptr);
    NStreamingAudio* stream = sound->GetStreamingSound();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(manager->PlaySound(name, false), sound);
    // The first wait sees the music thread start the buffer. The second sees it stop at the end of
    // the data, since the play was not looped.
    ASSERT_TRUE(WaitFor([&] { return stream->GetBuffer()->IsPlaying(); }));
    ASSERT_TRUE(WaitFor([&] { return !stream->GetBuffer()->IsPlaying(); }));
    manager->UnloadAllSounds();
    manager->Shutdown();
    NAudioMgr::DestroyInstance();

    size_t leadIn = 0;
    const std::vector<StereoFrame> frames = FromFirstSound(DecodeStereo(ReadBytes(capture)), &leadIn);
    ASSERT_GE(frames.size(), samples.size());
    // Divisor 1: each sample comes out unscaled on both sides.
    ExpectSamplesThenSilence(frames, samples, 1);
}

// An unknown driver makes Init fail and leaves the device at 0. Loading, playing and the music
// thread must still run without failing or hanging.
TEST_F(AudioMgrTest, WithoutAnyDeviceEverythingRunsSilently) {
    ScopedEnv driver("SDL_AUDIODRIVER", "qv-no-such-driver");
    ASSERT_TRUE(folder.Write("long.wav", MonoWave16(NonZeroRamp(44100))));

    NAudioMgr* manager = NAudioMgr::GetInstance();
    EXPECT_FALSE(manager->Init());
    EXPECT_EQ(manager->GetDevice(), 0u);
    manager->Start();
    ASSERT_NE(manager->LoadSound("menu.wav", boop, effects, false), nullptr);
    const NHashedString name("Long");
    NAudioInterface* sound = manager->LoadSound("long.wav", name, NHashedString(), true);
    ASSERT_NE(sound, nullptr);
    EXPECT_NE(manager->PlaySound(boop, false), nullptr);
    EXPECT_EQ(manager->PlaySound(name, true), sound);
    // The music thread runs and applies the play.
    ASSERT_TRUE(WaitFor([&] { return sound->GetStreamingSound()->GetBuffer()->IsPlaying(); }));
    ASSERT_NE(manager->GetMusicThread(), nullptr);
    // At least one music-thread pass has run by the time the play shows up.
    EXPECT_GE(manager->GetMusicThread()->GetPassCount(), 1u);
    manager->UpdateAllSounds();
    manager->StopAllSounds();
    manager->UnloadAllSounds();
    manager->Shutdown();
}

// UnloadSound must take a streaming sound out of its group at once, on the calling thread,
// although the music thread deletes the sound later.
TEST_F(AudioMgrTest, StreamLeavesItsGroupOnTheGameThreadWhenUnloaded) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ASSERT_TRUE(folder.Write("long.wav", MonoWave16(NonZeroRamp(30000))));
    NAudioMgr* manager = NAudioMgr::GetInstance();
    manager->Init();
    manager->Start();
    const NHashedString music("BGM");
    const NHashedString name("Long");
    NAudioInterface* sound = manager->LoadSound("long.wav", name, music, true);
    ASSERT_NE(sound, nullptr);
    manager->PlaySound(name, true);
    NSoundGroup* group = manager->GetSoundGroup(music);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetSoundCount(), 1u);
    // Passes are counted before the unload. Waiting for two more guarantees that at least one full
    // pass began after the unload, since a pass already under way may have missed it.
    const uint32_t passes = manager->GetMusicThread()->GetPassCount();
    manager->UnloadSound(name);
    // Out of the group before the music thread can delete it.
    EXPECT_EQ(group->GetSoundCount(), 0u);
    ASSERT_TRUE(WaitFor([&] { return manager->GetMusicThread()->GetPassCount() >= passes + 2; }));
    // No stream is left active once that pass has run.
    EXPECT_EQ(manager->GetMusicThread()->GetActiveStreamCount(), 0u);
    // Group walks on the game thread see no deleted member.
    group->SetVolume(0.5f);
    EXPECT_EQ(NQELAudioBuffer::GetPoolCount(), 0u);
}

TEST_F(AudioMgrTest, ShutdownReturnsWhenTheMusicThreadWasNeverStarted) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ASSERT_TRUE(folder.Write("long.wav", MonoWave16(NonZeroRamp(30000))));
    NAudioMgr* manager = NAudioMgr::GetInstance();
    manager->Init();
    const NHashedString name("Long");
    // Loading and then unloading a streaming sound before Start leaves it queued for a music
    // thread that has not run yet.
    ASSERT_NE(manager->LoadSound("long.wav", name, NHashedString(), true), nullptr);
    manager->UnloadSound(name);
    // No Start: the thread still waits on the lock taken in Init.
    manager->Shutdown();
    EXPECT_EQ(manager->GetMusicThread(), nullptr);
    // The queued stream was deleted on the way out.
    EXPECT_EQ(NQELAudioBuffer::GetPoolCount(), 0u);
}

}  // namespace
