// The Player built by the game's render-pipeline set-up, moved by its own
// ticks through the real collision world at 1/60 s: its construction, the
// walking and jumping numbers of the land table, the fall caps, the water
// row and its 65 % blend, and the songs of its physics callbacks.

#include <cmath>

#include "engine/collision/CollisionComponent.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/PopupComponent.h"
#include "game/actors/tests/PlayerTestSupport.h"
#include "game/actors/PlayerInternal.h"

namespace playertest {
namespace {

// ============================================================================
// Construction
// ============================================================================

TEST_F(PlayerTest, IsBuiltWithItsIdentityComponentsAndBox)
{
    // Both checkpoint sets start at the construction place: the false argument reads the main set
    // and the true argument reads the quick-save set.
    EXPECT_EQ(Position(), NVec3(128.0f, 112.0f, 0.0f));
    EXPECT_EQ(player->GetCheckpointPosition(false), NVec2(128.0f, 112.0f));
    EXPECT_EQ(player->GetCheckpointPosition(true), NVec2(128.0f, 112.0f));
    ASSERT_NE(player->GetComponent<NGUIDComponent>(), nullptr);
    EXPECT_EQ(player->GetComponent<NGUIDComponent>()->GetGUID(), 0x80000001u);
    EXPECT_EQ(player->GetPriority(), 100);

    // 24 components, each filed once under its own class.
    std::vector<NComponent*> distinct;
    // One component can sit in the map under more than one key, so pointers are deduplicated with
    // a linear find and only distinct pointers are counted.
    for (NUtilMapIter<NComponent*, NHashedString> it(player->GetComponentMap()); it.isValid(); it.next()) {
        if (std::find(distinct.begin(), distinct.end(), it.current->value) == distinct.end())
            distinct.push_back(it.current->value);
    }
    EXPECT_EQ(distinct.size(), 24u);

    ASSERT_NE(PlayerInternal::State(*player).mainBox, nullptr);
    EXPECT_EQ(PlayerInternal::State(*player).mainBox->GetExtents(), NVec3(5.0f, 8.0f, 1.0f));
    EXPECT_EQ(player->GetComponent<NCollisionComponent>()->GetSweepMask(), 0xFF3FF7FFull);
    // The primitive filed under the empty name is the main box itself, and a second primitive is
    // filed under "FrobSweep".
    EXPECT_EQ(player->GetComponent<NCollisionComponent>()->GetPrimitive(NHashedString()), PlayerInternal::State(*player).mainBox);
    EXPECT_NE(player->GetComponent<NCollisionComponent>()->GetPrimitive(NHashedString("FrobSweep")), nullptr);
    // Up is negative y, so a rise makes y smaller and a fall makes y velocity positive, as the
    // apex and fall checks below assume.
    EXPECT_EQ(GlobalUpVector, NVec3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(player->GetComponent<NSpatialComponent>()->GetCurrentState().scale, NVec3(16.0f, 24.0f, 1.0f));
}

TEST_F(PlayerTest, StartUpRegistersTheLightManagerAndPopupBackdrop)
{
    // findDeleteNode serves only as a lookup here, and both nodes are asserted non-null before
    // their values are cast.
    NUtilMap<NEntity*, NHashedString>& named = game->GetNamedEntities();
    const auto* lights = named.findDeleteNode(NHashedString("Light Manager"));
    const auto* backdrop = named.findDeleteNode(NHashedString("Popup Backdrop"));
    ASSERT_NE(lights, nullptr);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_NE(Cast<NLightMgr>(lights->value), nullptr);
    EXPECT_NE(Cast<NPopupBackdrop>(backdrop->value), nullptr);

    // A light finds the manager.
    NEntity lamp;
    NLightComponent* light = lamp.AddComponent<NLightComponent>();
    const NUtilVector<NLightComponent*>& registered = Cast<NLightMgr>(lights->value)->GetLights();
    EXPECT_EQ(registered.count, 1u);
    // The ternary avoids indexing an empty vector, so a missing registration fails the check
    // instead of crashing.
    EXPECT_EQ(registered.count > 0 ? registered[0] : nullptr, light);
}

TEST_F(PlayerTest, OtherMoversPassThroughThePlayerWhichSlidesOnTheFloor)
{
    // The box's y extent is 8, so a floor at 120 rests the Player at 120 − 8 = 112, which is the
    // height checked below.
    AddFloor(120.0f);
    Settle();

    // A solid box flying through the Player's place is not stopped.
    NEntity mover;
    NSpatialComponent* moverSpatial = mover.AddComponent<NSpatialComponent>();
    NCollisionComponent* moverCollision = mover.AddComponent<NCollisionComponent>();
    NCollisionBox* box = new NCollisionBox();
    box->SetController(moverSpatial);
    box->SetExtents(NVec3(4.0f, 4.0f, 1.0f));
    box->SetCollisionFilterType(1);
    box->SetCollisionResponseType(RESPONSE_SLIDE);
    moverCollision->SetPrimitive(box, NHashedString());
    moverSpatial->SetPosition(NVec3(60.0f, 112.0f, 0.0f));
    moverSpatial->SetVelocity(NVec3(120.0f, 0.0f, 0.0f));
    moverSpatial->SnapSpatialHistory();
    for (int i = 0; i < 60; ++i)
        moverSpatial->UpdateSpatial(kStep);
    // 60 steps at 1/60 s and 120 units/s carry the mover from 60 to 180, so any stop at the Player
    // would show up as a shortfall.
    EXPECT_NEAR(moverSpatial->GetCurrentState().position.x, 180.0f, 0.01f);

    // The Player walks along the floor without sinking or rising.
    Steps(30, {kRight});
    EXPECT_NEAR(Position().y, 112.0f, 0.05f);
    EXPECT_GT(Position().x, 150.0f);
    EXPECT_TRUE(Grounded());
}

// ============================================================================
// Walking and jumping at 1/60 s
// ============================================================================

TEST_F(PlayerTest, WalksAt8832UnitsPerSecond)
{
    AddFloor(120.0f);
    Settle();
    const float startX = Position().x;
    Steps(60, {kRight});
    EXPECT_FLOAT_EQ(Velocity().x, 88.32f);
    // A distance of 88.32 within 0.05 over one second means the walk is at full speed almost from
    // the first step.
    EXPECT_NEAR(Position().x - startX, 88.32f, 0.05f);
    EXPECT_FALSE(PlayerInternal::State(*player).facingLeft);
    // The reverse also reaches full speed within 60 steps, and it flips the facing flag.
    Steps(60, {kLeft});
    EXPECT_FLOAT_EQ(Velocity().x, -88.32f);
    EXPECT_TRUE(PlayerInternal::State(*player).facingLeft);
}

// The lowest y reached (the apex, y down) and the step it came at, counted
// from the step that pressed Jump; the jump is held for holdSteps.
struct Apex {
    // takeOff − lowest, which is positive for a rise since y points down.
    float rise = 0.0f;
    // The 1-based step of the last new low. It stays 0 if y never drops below take-off.
    int step = 0;
};

class PlayerJumpTest : public PlayerTest {
protected:
    Apex Jump(int holdSteps)
    {
        const float takeOff = Position().y;
        Apex apex;
        float lowest = takeOff;
        // 90 steps, or 1.5 s, cover the rise and the apex. Only a strictly lower y moves the step,
        // so a plateau keeps its first step.
        for (int step = 1; step <= 90; ++step) {
            if (step <= holdSteps)
                Step({kJump});
            else
                Step();
            if (Position().y < lowest) {
                lowest = Position().y;
                apex.step = step;
            }
        }
        apex.rise = takeOff - lowest;
        return apex;
    }

    // Dropped onto a floor from the construction place, so the first
    // landing from the air has happened.
    void LandFirst()
    {
        AddFloor(140.0f);
        Settle();
        // Floor 140 minus extent 8 gives 132.
        EXPECT_NEAR(Position().y, 132.0f, 0.05f);
    }
};

TEST_F(PlayerJumpTest, AHeldJumpAfterALandingPeaksAtStep23)
{
    LandFirst();
    const Apex apex = Jump(90);
    EXPECT_NEAR(apex.rise, 51.917f, 0.02f);
    EXPECT_EQ(apex.step, 23);
}

TEST_F(PlayerJumpTest, AJumpReleasedAfterOneStepPeaksLowAtStep12)
{
    LandFirst();
    const Apex apex = Jump(1);
    // Letting go after one step cuts the rise from 51.917 to 29.17 and brings the apex forward
    // from step 23 to step 12.
    EXPECT_NEAR(apex.rise, 29.17f, 0.05f);
    EXPECT_EQ(apex.step, 12);
}

TEST_F(PlayerJumpTest, TheBootsGiveAnAirJumpOfTheSecondHeight)
{
    LandFirst();
    player->GrantPowerup(Player::kDoubleJumpBoots, true);
    EXPECT_EQ(player->GetComponent<NPhysicsComponent>()->GetJumpCount(), 2);
    // Up to the first apex, let go, then the air jump held.
    Steps(23, {kJump});
    Step();
    const Apex apex = Jump(90);
    EXPECT_NEAR(apex.rise, 33.38f, 0.05f);
}

TEST_F(PlayerTest, FallsCapAtTheTerminalSpeedAndAFifthOfItOnAWall)
{
    // No floor: the fall speeds up to the land table's cap.
    Steps(120);
    // After two seconds with no floor the fall has hit the cap; 341.3514 is the land row's maximum
    // fall speed.
    EXPECT_NEAR(Velocity().y, 341.3514f, 0.001f);
    EXPECT_FLOAT_EQ(player->GetComponent<NPhysicsComponent>()->GetMaximumFallSpeed(), Velocity().y);
}

TEST_F(PlayerTest, ClimbingGlovesHoldAFallOnAWallToAFifth)
{
    player->GrantPowerup(Player::kClimbingGloves, true);
    AddLine(NVec3(140.0f, 2000.0f, 0.0f), NVec3(140.0f, -2000.0f, 0.0f));
    Steps(120, {kRight});
    EXPECT_TRUE(player->GetComponent<NPhysicsComponent>()->IsOnWall());
    // 341.3514 ÷ 5 = 68.270, a fifth of the land cap.
    EXPECT_NEAR(Velocity().y, 68.27f, 0.01f);
}

TEST_F(PlayerTest, TheWaterRowSlowsAFallByTheBlend)
{
    Steps(120);
    const float landCap = player->GetComponent<NPhysicsComponent>()->GetMaximumFallSpeed();
    const float fall = Velocity().y;
    // The flag is set directly, and reapplying the physics is what switches the row.
    PlayerInternal::State(*player).inWater = true;
    player->ApplyLandWaterPhysics();
    const float waterCap = player->GetComponent<NPhysicsComponent>()->GetMaximumFallSpeed();
    // 341.3514 ÷ 2 = 170.6757, half the land cap.
    EXPECT_NEAR(waterCap, 170.6757f, 0.001f);
    // This is the same 2 × a ÷ t form as the land row at the end, whose t is checked against the
    // time to apex 0.39.
    EXPECT_NEAR(player->GetComponent<NPhysicsComponent>()->GetFirstLaunchSpeed(), 2.0f * 103.864319f / 1.5600001f, 0.001f);
    EXPECT_FLOAT_EQ(player->GetComponent<NPhysicsComponent>()->GetWallJumpSpeed(), 44.16f);
    // The fall is scaled by waterCap/landCap (0.5) and then moved 65 % of the way there: 341.3514
    // + (170.6757 − 341.3514) × 0.65 ≈ 230.41.
    EXPECT_NEAR(Velocity().y, fall + (fall * waterCap / landCap - fall) * 0.65f, 0.001f);

    PlayerInternal::State(*player).inWater = false;
    player->ApplyLandWaterPhysics();
    // Leaving the water restores the land cap exactly.
    EXPECT_FLOAT_EQ(player->GetComponent<NPhysicsComponent>()->GetMaximumFallSpeed(), landCap);
    EXPECT_NEAR(player->GetComponent<NPhysicsComponent>()->GetFirstLaunchSpeed(), 2.0f * 51.932159f / 0.39000002f, 0.001f);
    EXPECT_FLOAT_EQ(player->GetComponent<NPhysicsComponent>()->GetTimeToApex(), 0.39000002f);
}

// ============================================================================
// Songs
// ============================================================================

TEST_F(PlayerTest, JumpsLandingsAndWallHugsPlayTheirSongs)
{
    AddFloor(140.0f);
    Settle();
    // Landing after Settle is the only song playing, at priority 80.
    EXPECT_EQ(PlayingPriorities(), std::vector<int32_t>{80}) << "the landing";
    player->GrantPowerup(Player::kDoubleJumpBoots, true);
    player->GrantPowerup(Player::kClimbingGloves, true);
    // Stopping all tunes first means the next check sees only the song the next step starts.
    game->GetZuvuvEvedo()->StopAllTunes();
    Step({kJump});
    EXPECT_EQ(PlayingPriorities(), std::vector<int32_t>{100});
    Steps(10, {kJump});
    // One step without Jump releases it, so the following press counts as the boots' air jump.
    Step();
    game->GetZuvuvEvedo()->StopAllTunes();
    Step({kJump});
    EXPECT_EQ(PlayingPriorities(), std::vector<int32_t>{105}) << "the air jump";

    // Up against a wall in the air.
    Steps(60);
    AddLine(NVec3(200.0f, 2000.0f, 0.0f), NVec3(200.0f, -2000.0f, 0.0f));
    // The Player walks right until it is within 20 units of the line at x = 200.
    while (Position().x < 180.0f)
        Step({kRight});
    game->GetZuvuvEvedo()->StopAllTunes();
    Step({kRight, kJump});
    bool hugged = false;
    for (int i = 0; i < 60 && !hugged; ++i) {
        Step({kRight, kJump});
        hugged = player->GetComponent<NPhysicsComponent>()->IsOnWall();
    }
    ASSERT_TRUE(hugged);
    const std::vector<int32_t> priorities = PlayingPriorities();
    // The jump's own song may still be playing, so the check only requires the wall hug's 90 to be
    // among the priorities.
    EXPECT_NE(std::find(priorities.begin(), priorities.end(), 90), priorities.end());
}

TEST_F(PlayerTest, SilentLinesPlayNoLandingOrWallHug)
{
    // The floor and the wall get the same extra line argument, and neither may start a song.
    AddFloor(140.0f, 8);
    // The start x of 128 plus the extent of 5 reaches 133, leaving a one-unit gap to this wall.
    AddLine(NVec3(134.0f, 2000.0f, 0.0f), NVec3(134.0f, -2000.0f, 0.0f), 8);
    player->GrantPowerup(Player::kClimbingGloves, true);
    Steps(2, {kRight});
    bool landed = false;
    // The search stops at the first grounded step, within one second.
    for (int i = 0; i < 60 && !landed; ++i) {
        Step({kRight});
        landed = Grounded();
    }
    ASSERT_TRUE(landed);
    // The landing was still handled, shown by its squash timer, even though it made no sound.
    EXPECT_GT(PlayerInternal::State(*player).landingTimer, 0.0f) << "the squash frame still shows";
    EXPECT_TRUE(PlayingPriorities().empty());
    EXPECT_EQ(game->GetListedEntities().count, 0u) << "no landing puff";
}

}  // namespace
}  // namespace playertest
