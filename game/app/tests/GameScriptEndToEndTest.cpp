// From XML sources to a script command in the fixed step: definitions
// compiled by the build (defcompile) and packed with the pack tool, with a
// song, into "Quorvane.ypk", mounted by the game's real pre-initialisation
// (which registers the game's component words and commands after the
// engine's). A mover glides into a pad whose box runs "setvel Other 10 20"
// and "playsound" on "OnTouch": the step of the touch ends with the new
// velocity, and the song from the pack plays once on the real ZuvuvEvedo.

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/ZuvuvEvedo.h"
#include "engine/audio/ZuvuvEvedoSong.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/foundation/TickMgr.h"
#include "engine/renderer/Camera.h"
#include "game/app/tests/AppTestSupport.h"

namespace {

using namespace apptest;

// The mover's own fixed-step tick, as an actor's is: one movement step.
class MoverStepper : public NTickableGameFixed {
public:
    explicit MoverStepper(NSpatialComponent* spatial) : spatial(spatial) {}
    void PreTick(uint8_t, float) override {}
    void Tick(uint8_t, float timeStep) override { spatial->UpdateSpatial(timeStep); }
    NSpatialComponent* spatial;
};

TEST_F(QuorvaneGameTest, ATouchRunsTheGamesCommandsFromAPackedDefinitionInTheFixedStep)
{
    // The pack: the compiled definitions and a song of two seconds.
    const std::string stage = temp.path + "/stage/";
    ASSERT_EQ(std::system(("mkdir -p '" + stage + "' && cp '" + QV_APP_TEST_DEFINITIONS + "/TouchPad.ydd' '" +
                           QV_APP_TEST_DEFINITIONS + "/Mover.ydd' '" + stage + "'").c_str()),
              0);
    ZOVTune chime;
    ZOVEvent note;
    note.channel = ZOVFormat::kPresentBit;
    note.note = ZOVFormat::kPresentBit | 72;
    note.velocity = ZOVFormat::kPresentBit | 100;
    chime.events.push(note);
    ZOVEvent end;
    end.time = 2.0f;
    end.control = ZOVFormat::kControlEnd;
    chime.events.push(end);
    NUtilVector<uint8_t> bytes;
    ASSERT_TRUE(EncodeZOVSong(chime, bytes));
    ASSERT_TRUE(WriteFile(stage + "chime.yms", std::string(reinterpret_cast<const char*>(bytes.items), bytes.count)));
    const std::string pack = std::string("'" QV_PACKTOOL_PATH "' create '") + resources + "Quorvane.ypk' -C '" + stage +
                             "' . > /dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0);
    ASSERT_EQ(std::system(("rm -r '" + stage + "'").c_str()), 0);

    const NVec3 savedUp = GlobalUpVector;
    GlobalUpVector = NVec3(0.0f, -1.0f, 0.0f);
    game->preinit();
    BuildGameObjects();
    game->SetFrameClock(&clock);
    game->SetStartupThrottleReached(true);
    ASSERT_NE(game->GetZuvuvEvedo(), nullptr);

    NEntity* pad = NEntityFactory::BuildEntity<NEntity>(NHashedString("TouchPad.ydd"), NHandle());
    NEntity* mover = NEntityFactory::BuildEntity<NEntity>(NHashedString("Mover.ydd"), NHandle());
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(mover, nullptr);
    NSpatialComponent* spatial = mover->GetComponent<NSpatialComponent>();
    ASSERT_NE(spatial, nullptr) << "the definitions come from the pack";
    EXPECT_FLOAT_EQ(spatial->GetVelocity().x, 120.0f);
    MoverStepper stepper(spatial);

    // One frame of 1/60 s with its fixed steps, the fixed clock moving on
    // before each as in the run loop; the steps it ran.
    const auto frame = [&]() {
        clock.nextDelta = 1.0f / 60.0f;
        game->BeginFrame();
        const int32_t count = game->GetStepCount();
        game->RunFixedTicks();
        return count;
    };

    // 18 units to the pad's edge at 120 units/s: some nine frames of 1/60 s.
    int steps = 0;
    for (int frames = 0; frames < 60 && spatial->GetVelocity().x == 120.0f; ++frames)
        steps += frame();
    EXPECT_GT(steps, 3);
    EXPECT_LT(steps, 30);
    EXPECT_FLOAT_EQ(spatial->GetVelocity().x, 10.0f);
    EXPECT_FLOAT_EQ(spatial->GetVelocity().y, 20.0f);
    EXPECT_FLOAT_EQ(spatial->GetVelocity().z, 0.0f);

    // A few more steps on the pad: the chime is tagged, so it plays once.
    for (int frames = 0; frames < 5; ++frames)
        frame();
    NUtilVector<ZOVTune_Playing> playing;
    game->GetZuvuvEvedo()->GetPlayingTunes(playing);
    int chimes = 0;
    for (uint32_t i = 0; i < playing.count; ++i) {
        if (playing[i].tag == NHashedString("chime")) {
            ++chimes;
            EXPECT_EQ(playing[i].priority, 60);
            EXPECT_EQ(playing[i].events.count, 2u) << "the song from the pack";
        }
    }
    EXPECT_EQ(chimes, 1);

    delete mover;
    delete pad;
    GlobalUpVector = savedUp;
}

}  // namespace
