// The audio and walk components through the real audio manager: sounds an
// entity owns are released with it; footsteps fade every three units, sound
// only on the ground and end with one at full level. End to end, an entity
// walks on a floor under the platformer physics with generated footstep
// WAVs registered, and SDL's "disk" driver captures what was mixed: every
// footstep is found in the output at the moment the game played it, at its
// level times its step volume.

#include <gtest/gtest.h>

#include <SDL_mutex.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/QELAudioBuffer.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundAsset.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/tests/PhysicsTestSupport.h"
#include "engine/entities/AudioComponent.h"
#include "engine/entities/tests/WorldTestSupport.h"
#include "engine/foundation/Timer.h"
#include "engine/shell/EngineComponents.h"

namespace {

using namespace qvtest;
using audiotest::ScopedEnv;
using audiotest::TempDataFolder;

constexpr int kFootstepFrames = 1000;

struct Footstep {
    std::string name;
    float volume = 0.0f;
    int level = 0;  // of its samples
};

// The eight footstep sounds, each a block of one level of its own, and the
// plays of them since the last look.
class FootstepSounds {
public:
    void Register(TempDataFolder& folder)
    {
        NAudioMgr* audio = NAudioMgr::GetInstance();
        for (int foot = 0; foot < 2; ++foot) {
            for (int number = 1; number <= 4; ++number) {
                const std::string name = std::string("Footstep_") + (foot == 0 ? "Right_" : "Left_") + std::to_string(number);
                const int level = (foot == 0 ? 2000 : 7000) + 1000 * number;
                ASSERT_TRUE(folder.Write(name + ".wav",
                                         audiotest::MonoWave16(std::vector<int16_t>(kFootstepFrames, int16_t(level)))));
                NSound* sound = static_cast<NSound*>(
                    audio->LoadSound((name + ".wav").c_str(), NHashedString(name.c_str()), NHashedString(), false));
                ASSERT_NE(sound, nullptr);
                sounds[name] = sound;
                levels[name] = level;
                seen[name] = 0;
            }
        }
    }

    // Plays count from here: the run loop's sound update drops finished
    // voices, so a look must not span one.
    void Mark()
    {
        for (auto& entry : sounds)
            seen[entry.first] = entry.second->GetVoiceCount();
    }

    // Voices started since the mark (starts only append).
    std::vector<Footstep> TakeNewPlays()
    {
        std::vector<Footstep> plays;
        for (auto& entry : sounds) {
            NSound* sound = entry.second;
            while (seen[entry.first] < sound->GetVoiceCount()) {
                Footstep play;
                play.name = entry.first;
                play.volume = sound->GetVoice(seen[entry.first]++)->GetBuffer()->GetVolume();
                play.level = levels[entry.first];
                plays.push_back(play);
            }
        }
        return plays;
    }

    std::map<std::string, NSound*> sounds;
    std::map<std::string, int> levels;
    std::map<std::string, uint32_t> seen;
};

// 1.0, then 5 % less each step, never below 0.7: the volume of step i.
float ExpectedStepVolume(int step)
{
    float volume = 1.0f;
    for (int i = 0; i <= step; ++i)
        volume = fmaxf(volume * 0.95f, 0.7f);
    return volume;
}

bool IsRightFoot(const std::string& name)
{
    return name.rfind("Footstep_Right_", 0) == 0;
}

// ---- The components on their own --------------------------------------------------

class WalkTest : public SoundWorldTest {
protected:

    // One step; a sound of the same name may start again only 0.05 s of
    // engine time after its last start, so each step takes 20 ms of it.
    std::vector<Footstep> Step(NWalkComponent* walk, const NVec3& velocity)
    {
        SDL_Delay(20);
        gTimer.Update();
        walk->Step(velocity, 1.0f / 60.0f);
        return sounds.TakeNewPlays();
    }

    FootstepSounds sounds;
};

TEST_F(WalkTest, FootstepsEveryThreeUnitsFadeAndStoppingSoundsOneAtFullLevel)
{
    sounds.Register(folder);
    NEntity* walker = Build({ComponentNode("Spatial"), ComponentNode("Physics"), ComponentNode("Walk")});
    walker->GetComponent<NPhysicsComponent>()->ResetPhysics(false);
    NWalkComponent* walk = walker->GetComponent<NWalkComponent>();

    // One unit a step: a footstep at once, then every third step.
    std::vector<int> stepsWithSound;
    std::vector<Footstep> plays;
    for (int step = 0; step < 22; ++step) {
        for (const Footstep& play : Step(walk, NVec3(60, 0, 0))) {
            stepsWithSound.push_back(step);
            plays.push_back(play);
        }
    }
    EXPECT_EQ(stepsWithSound, (std::vector<int>{0, 3, 6, 9, 12, 15, 18, 21}));
    for (size_t i = 0; i < plays.size(); ++i) {
        SCOPED_TRACE(plays[i].name);
        EXPECT_NEAR(plays[i].volume, ExpectedStepVolume(int(i)), 1e-6f);
        EXPECT_EQ(IsRightFoot(plays[i].name), i % 2 == 0);
    }
    EXPECT_FLOAT_EQ(walk->GetStepVolume(), 0.7f);
    // 22 units walked: the stride is 4 into its period of 6.
    EXPECT_NEAR(walk->GetStridePhase(), 4.0f, 1e-4f);
    EXPECT_NEAR(walk->GetBob(), sinf(4.0f * 2.0f * float(M_PI) / 6.0f) * float(M_PI) / 2.0f, 1e-3f);

    // Stopping: one step at full level, then nothing.
    const std::vector<Footstep> stop = Step(walk, NVec3());
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_FLOAT_EQ(stop[0].volume, 1.0f);
    EXPECT_EQ(IsRightFoot(stop[0].name), plays.size() % 2 == 0);
    EXPECT_TRUE(Step(walk, NVec3()).empty());

    // In the air steps fall due but make no sound, and the foot stays.
    walker->GetComponent<NPhysicsComponent>()->ResetPhysics(true);
    const int32_t foot = walk->GetFoot();
    for (int step = 0; step < 7; ++step)
        EXPECT_TRUE(Step(walk, NVec3(0, 0, -60)).empty());
    EXPECT_EQ(walk->GetFoot(), foot);
    EXPECT_NEAR(walk->GetStepVolume(), 0.95f * 0.95f * 0.95f, 1e-6f);

    // Without physics there is no ground to stand on.
    NEntity* floating = Build({ComponentNode("Walk")});
    EXPECT_TRUE(Step(floating->GetComponent<NWalkComponent>(), NVec3(60, 0, 0)).empty());
}

TEST_F(WalkTest, SoundsLoadedThroughAnEntityAreReleasedWithIt)
{
    ASSERT_TRUE(folder.Write("hum.wav", audiotest::MonoWave16(audiotest::NonZeroRamp(4410))));
    const NHashedString hum("Hum");
    NAudioMgr* audio = NAudioMgr::GetInstance();
    NAudioInterface* shared = audio->LoadSound("hum.wav", hum, NHashedString(), false);
    ASSERT_NE(shared, nullptr);

    NEntity* owner = Build({ComponentNode("Audio", {{"Volume", "0.5"}})});
    NAudioComponent* sounds = owner->GetComponent<NAudioComponent>();
    EXPECT_EQ(sounds->LoadSound("hum.wav", hum, NHashedString(), false), shared);
    EXPECT_EQ(sounds->LoadSound("hum.wav", hum, NHashedString(), false), shared);
    EXPECT_EQ(shared->GetAsset()->GetReferenceCount(), 3);
    NAudioInterface* looping = sounds->PlaySound(hum, true, true);
    ASSERT_NE(looping, nullptr);
    EXPECT_EQ(sounds->GetLoopingSounds().count, 1u);
    EXPECT_EQ(sounds->PlaySound(NHashedString("Missing"), true, false), nullptr);
    EXPECT_EQ(sounds->GetLoopingSounds().count, 1u);

    Destroy(owner);
    EXPECT_EQ(audio->FindSound(hum), shared);
    EXPECT_EQ(shared->GetAsset()->GetReferenceCount(), 1);
    audio->UnloadSound(hum);
    EXPECT_EQ(audio->FindSound(hum), nullptr);
}

// ---- End to end ------------------------------------------------------------------

// Calls the walk after the owner's movement step, as a game's walker would.
class WalkDriver : public NTickableGameFixed {
public:
    explicit WalkDriver(NEntity* walker) : entity(walker) {}
    void PreTick(uint8_t, float) override {}
    void Tick(uint8_t mask, float timeStep) override
    {
        if ((mask & TICKGROUP_GAME_FIXED) != 0)
            entity->GetComponent<NWalkComponent>()->Step(entity->GetComponent<NSpatialComponent>()->GetVelocity(),
                                                         timeStep);
    }
    NEntity* entity;
};

class FootstepEndToEndTest : public PhysicsTest {
protected:
    TempDataFolder folder;
};

TEST_F(FootstepEndToEndTest, AWalkOnTheFloorIsHeardStepByStep)
{
    const std::string capture = folder.Full("out.raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", capture.c_str());
    // Real-time pace, so that the game can step with the mixer.
    ScopedEnv delay("SDL_DISKAUDIODELAY", nullptr);
    gTimer.Start();
    gTimer.Update();

    // The walker settles on the floor before any footstep is registered.
    BuildFloor();
    NEntity* walker = BuildMover(NVec3(40, RestingY(), 0));
    CreateEngineComponentByName(walker, NHashedString("Walk"));
    WalkDriver walkDriver(walker);
    RunSteps(10);
    ASSERT_TRUE(Physics(walker)->IsGrounded());

    NAudioMgr* audio = NAudioMgr::GetInstance();
    ASSERT_TRUE(audio->Init());
    audio->Start();
    FootstepSounds sounds;
    sounds.Register(folder);
    // A silent looping buffer whose position counts the frames mixed.
    NAudioFormat mono;
    mono.channels = 1;
    mono.bitsPerSample = 16;
    mono.sampleRate = 44100;
    NQELAudioBuffer* mixClock = NQELAudioBuffer::Create(44100 * 2 * 30, mono);
    ASSERT_NE(mixClock, nullptr);
    mixClock->Play(true);
    auto mixedFrames = [mixClock] {
        uint32_t play = 0;
        uint32_t next = 0;
        mixClock->GetPositions(&play, &next);
        return next / 2;
    };


    // Each game step of 1/60 s (735 frames) waits for the mixer to reach it,
    // then runs with the mixer held, so a footstep it plays starts exactly
    // at the clock's position.
    struct Played {
        int step;
        uint32_t clockFrame;
        Footstep footstep;
    };
    std::vector<Played> played;
    const uint32_t start = mixedFrames();
    // A sound may start again only 0.05 s after its last start by the
    // engine's timer. A machine that falls behind the mixer would then run
    // the steps it owes back to back, in less engine time than they stand
    // for, and hold back a footstep: each step also waits until the timer
    // has moved on by one step since the last.
    float lastStepTime = -1.0f;
    const auto stepTimeCame = [&lastStepTime] {
        gTimer.Update();
        return gTimer.GetElapsedSeconds() - lastStepTime >= kStep;
    };
    // 0.7 units a step: a footstep every fifth step, 83 ms apart, beyond
    // the 50 ms in which a sound does not start again.
    const int kWalkSteps = 28;
    const int kSteps = 40;
    for (int step = 0; step < kSteps; ++step) {
        Owner().move = step >= 5 && step < 5 + kWalkSteps ? NVec3(42, 0, 0) : NVec3();
        ASSERT_TRUE(audiotest::WaitFor([&] { return mixedFrames() - start >= uint32_t(step) * 735u; }));
        ASSERT_TRUE(audiotest::WaitFor(stepTimeCame));
        SDL_LockMutex(NQELAudioBuffer::GetPoolMutex());
        const uint32_t clockFrame = mixedFrames();
        gTimer.Update();
        lastStepTime = gTimer.GetElapsedSeconds();
        // One frame of one fixed step, as RunSteps takes it.
        clock.nextDelta = kStep;
        game.BeginFrame();
        sounds.Mark();
        game.RunFixedTicks();
        for (const Footstep& footstep : sounds.TakeNewPlays())
            played.push_back({step, clockFrame, footstep});
        SDL_UnlockMutex(NQELAudioBuffer::GetPoolMutex());
    }
    // Let the last one play out.
    const uint32_t end = mixedFrames();
    ASSERT_TRUE(audiotest::WaitFor([&] { return mixedFrames() - end >= 8192u; }));
    audio->StopAllSounds();
    NQELAudioBuffer::Destroy(mixClock);
    audio->UnloadAllSounds();
    audio->Shutdown();
    NAudioMgr::DestroyInstance();  // closes the device and its file

    // A footstep on the first walking step, then every fifth (3.5 units),
    // and one at full level on the first still step.
    std::vector<int> steps;
    for (const Played& play : played)
        steps.push_back(play.step);
    ASSERT_EQ(steps, (std::vector<int>{5, 10, 15, 20, 25, 30, 33}));
    for (size_t i = 0; i + 1 < played.size(); ++i) {
        SCOPED_TRACE(played[i].footstep.name);
        EXPECT_NEAR(played[i].footstep.volume, ExpectedStepVolume(int(i)), 1e-6f);
        EXPECT_EQ(IsRightFoot(played[i].footstep.name), i % 2 == 0);
    }
    EXPECT_FLOAT_EQ(played.back().footstep.volume, 1.0f);

    // In the output: the first footstep starts a callback, and each one lies
    // where the clock stood when it was played, at its level times its volume.
    const std::vector<audiotest::StereoFrame> frames = audiotest::DecodeStereo(audiotest::ReadBytes(capture));
    size_t first = 0;
    while (first < frames.size() && frames[first].left == 0)
        ++first;
    ASSERT_LT(first, frames.size());
    EXPECT_EQ(first % NQELAudioBuffer::kOutputFramesPerCallback, 0u);
    const size_t outputOfClockZero = first - played[0].clockFrame;
    for (const Played& play : played) {
        SCOPED_TRACE(play.footstep.name + " of step " + std::to_string(play.step));
        const size_t onset = outputOfClockZero + play.clockFrame;
        ASSERT_LT(onset + kFootstepFrames, frames.size());
        EXPECT_EQ(frames[onset - 1].left, 0);
        const int level = int(float(play.footstep.level) * play.footstep.volume);
        EXPECT_NEAR(frames[onset].left, level, 1);
        EXPECT_NEAR(frames[onset].right, level, 1);
        EXPECT_NEAR(frames[onset + kFootstepFrames - 1].left, level, 1);
        EXPECT_EQ(frames[onset + kFootstepFrames].left, 0);
        // Played with the mixer, one game step (735 frames) at a time.
        EXPECT_GE(play.clockFrame - start, uint32_t(play.step) * 735u);
    }
}

}  // namespace
