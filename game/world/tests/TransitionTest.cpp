// The room transition's two cameras: the scroll's length at the configured
// speed, the re-alignment phase only for a real misalignment, the instant
// mode, kinds the map file may hold beyond the two modes, and an early stop
// that still leaves both cameras at their ends.

#include <gtest/gtest.h>

#include "engine/collision/SpatialComponent.h"
#include "engine/foundation/tests/LogCapture.h"
#include "engine/renderer/Camera.h"
#include "engine/shell/Subroutine.h"
#include "game/actors/Player.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/world/Transition.h"
#include "game/actors/PlayerInternal.h"

namespace {

void ExpectAt(NCamera* camera, const NVec3& expected)
{
    EXPECT_NEAR(camera->position.x, expected.x, 1e-3f);
    EXPECT_NEAR(camera->position.y, expected.y, 1e-3f);
    EXPECT_NEAR(camera->position.z, expected.z, 1e-3f);
}

NVec3 Plus(const NVec3& a, const NVec3& b)
{
    return NVec3(a.x + b.x, a.y + b.y, a.z + b.z);
}

class TransitionTest : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        game->SetDoLogging(true);
        BuildGameObjects();
        game->GetSettings().transitionSpeed = 1.0f;
        // A one-room region around the player, who stands in its middle;
        // both cameras there, where the player's camera rests.
        game->GetWorldMap().regionTop = 0.0f;
        game->GetWorldMap().regionBottom = 224.0f;
        game->GetWorldMap().regionLeft = 0.0f;
        game->GetWorldMap().regionRight = 256.0f;
        First()->SetPosition(kRest);
        Second()->SetPosition(kRest);
    }

    void TearDown() override
    {
        NSubroutineMgr::GetInstance()->Clear();
        apptest::QuorvaneGameTest::TearDown();
    }

    NCamera* First() { return game->GetRenderObjects().cameras2D[0]; }
    NCamera* Second() { return game->GetRenderObjects().cameras2D[1]; }

    const NVec3 kRest = NVec3(128.0f, 112.0f, -17.0f);
};

TEST_F(TransitionTest, AnAlignedScrollMovesBothCamerasOneRoomInStep)
{
    Transition sideways(1, 1, 0, NVec2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(sideways.duration, 1.25f);
    EXPECT_FLOAT_EQ(sideways.phase1Time, 0.0f);
    sideways.Init();
    sideways.Update(0.625f, 0.625f);
    ExpectAt(Second(), Plus(kRest, NVec3(128.0f, 0.0f, 0.0f)));
    ExpectAt(First(), Plus(kRest, NVec3(-128.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(sideways.finished);
    sideways.Update(1.25f, 0.625f);
    EXPECT_TRUE(sideways.finished);
    ExpectAt(Second(), Plus(kRest, NVec3(256.0f, 0.0f, 0.0f)));
    ExpectAt(First(), kRest);

    game->GetSettings().transitionSpeed = 2.0f;
    Second()->SetPosition(kRest);
    Transition upward(1, 0, -1, NVec2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(upward.phase2Time, 2.1875f);
    EXPECT_FLOAT_EQ(upward.duration, 2.1875f);
}

TEST_F(TransitionTest, OnlyARealMisalignmentGetsARealignmentPhase)
{
    // The player stood a room below before the change: its wrap offset of
    // the old camera is a whole room high.
    PlayerInternal::State(*game->GetPlayer()).storedPosition = NVec3(100.0f, 300.0f, 0.0f);
    struct Case {
        float across;
        bool realigns;
    };
    for (const Case& entry : {Case{0.05f, false}, Case{0.5f, true}}) {
        SCOPED_TRACE(entry.across);
        Transition scroll(1, 1, 0, NVec2(0.0f, entry.across));
        EXPECT_EQ(scroll.phase1Time > 0.0f, entry.realigns);
        if (entry.realigns) {
            EXPECT_FLOAT_EQ(scroll.a1.y - scroll.a0.y, 224.0f);
            EXPECT_FLOAT_EQ(scroll.phase1Time, 224.0f * 5.0f / 1024.0f);
            EXPECT_FLOAT_EQ(scroll.duration, scroll.phase1Time + 1.25f);
            // Phase 1 moves both across by the same amount, phase 2 along.
            scroll.Step(scroll.phase1Time * 0.5f);
            ExpectAt(Second(), Plus(kRest, NVec3(0.0f, 112.0f, 0.0f)));
            ExpectAt(First(), Plus(scroll.b3, NVec3(0.0f, 112.0f, 0.0f)));
        } else {
            EXPECT_FLOAT_EQ(scroll.duration, 1.25f);
        }
    }
}

TEST_F(TransitionTest, InstantAndUnknownKindsEndAtTheirFirstUpdate)
{
    for (int32_t kind : {0, 7}) {
        SCOPED_TRACE(kind);
        First()->SetPosition(kRest);
        Second()->SetPosition(kRest);
        LogCapture log;
        Transition instant(kind, 1, 0, NVec2(0.0f, 0.0f));
        EXPECT_EQ(log.CountLinesWith({"Room transition of kind 7 runs as kind 0"}), kind == 7 ? 1 : 0);
        EXPECT_EQ(instant.mode, 0);
        EXPECT_FLOAT_EQ(instant.duration, 0.0f);
        instant.Init();
        instant.Update(1.0f / 60.0f, 1.0f / 60.0f);
        EXPECT_TRUE(instant.finished);
        ExpectAt(Second(), instant.a2);
        ExpectAt(First(), instant.b1);
        EXPECT_FLOAT_EQ(instant.a2.x, kRest.x + 256.0f);
    }
}

TEST_F(TransitionTest, StoppedHalfwayItStillEndsWithBothCamerasInPlace)
{
    NSubroutineMgr* subroutines = NSubroutineMgr::GetInstance();
    Transition* scroll = new Transition(1, 0, 1, NVec2(0.0f, 0.0f));
    const NVec3 a2 = scroll->a2;
    const NVec3 b1 = scroll->b1;
    subroutines->Start(scroll, Transition::ChannelName(), 0);
    ASSERT_TRUE(subroutines->IsChannelRunning(Transition::ChannelName()));
    subroutines->UpdateGameTimed(0.5f, 0.546875f);
    ExpectAt(Second(), Plus(kRest, NVec3(0.0f, 112.0f, 0.0f)));
    subroutines->StopChannel(Transition::ChannelName());
    ExpectAt(Second(), a2);
    ExpectAt(First(), b1);
    EXPECT_FLOAT_EQ(a2.y, kRest.y + 224.0f);
}

}  // namespace
