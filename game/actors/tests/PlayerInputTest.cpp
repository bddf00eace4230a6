// The Player's input tick through the game's controls and the real
// collision world: the dead zone, dropping through and "AltDownJump", the
// forced edge walk, the wall hold, rejumps, icy floors, the walk phase, the
// sprite frames, dialogue keys and status screens, demo mode's idle page,
// and overworld stepping.

#include <cmath>

#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/dialogue/DialogProviderComponent.h"
#include "engine/entities/FacingComponent.h"
#include "engine/shell/tests/BaseGameTestAccess.h"
#include "game/actors/tests/PlayerTestSupport.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/menus/QuorvaneMenus.h"
#include "game/actors/PlayerInternal.h"

namespace playertest {
namespace {

// ============================================================================
// Platform input
// ============================================================================

TEST_F(PlayerTest, AStickPushedEquallyRightAndDownWalksNot)
{
    AddFloor(120.0f);
    Settle();
    // Both axes get the same 70 % push, so neither right nor down outweighs the other.
    const int16_t push = int16_t(0.7f * 32767.0f);
    // Joystick axis 0 is right, axis 1 down, in the default bindings.
    for (int i = 0; i < 10; ++i)
        Step({}, {push, push});
    // The equal push makes no walk, and the walk phase stays at rest.
    EXPECT_FLOAT_EQ(Velocity().x, 0.0f);
    EXPECT_FLOAT_EQ(PlayerInternal::State(*player).walkPhase, 0.0f);
    for (int i = 0; i < 10; ++i)
        Step({}, {push, 0});
    EXPECT_GT(Velocity().x, 0.0f) << "the stick alone walks";
}

// One row per setting: the keys held in the tick under test and whether that tick drops or jumps.
struct DropCase {
    bool altDownJump;
    std::vector<int> first;   // held in the first step
    bool drops;
    bool jumps;
};

class PlayerDropTest : public PlayerTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(PlayerDropTest, DownAndJumpDropOrJumpByTheSetting)
{
    const DropCase& test = GetParam();
    // Switches down-plus-jump from a jump to a drop through a one-way floor.
    game->GetSettings().altDownJump = test.altDownJump;
    AddFloor(120.0f);
    Settle();
    Step({kDown});  // down held first, so only Jump is new in the next step
    // The input is built by hand and one frame is run directly, so every key in first is held
    // within the same single tick.
    input = CompleteInputState();
    const std::vector<int>& keys = test.first;
    for (int key : keys)
        input.keys[key] = 1;
    // A delta of exactly one step makes RunFixedTicks run one tick.
    clock.nextDelta = kStep;
    game->BeginFrame();
    game->RunFixedTicks();
    // A drop started in this tick leaves the timer at exactly 0.1. A drop started earlier would
    // have counted it down.
    EXPECT_EQ(PlayerInternal::State(*player).dropThroughTimer == 0.1f, test.drops);
    Steps(3, {kDown});
    // After three more steps, a jump has lifted the player more than a unit above where Settle
    // left it.
    EXPECT_EQ(Position().y < 111.0f, test.jumps);
}

// Without the setting, down plus jump jumps. With it, the pair drops instead, and down alone,
// already held, starts nothing new.
INSTANTIATE_TEST_SUITE_P(Table, PlayerDropTest,
                         ::testing::Values(DropCase{false, {kDown, kJump}, false, true},
                                           DropCase{true, {kDown, kJump}, true, false},
                                           DropCase{true, {kDown}, false, false}));

TEST_F(PlayerTest, DownPressedAloneDropsWithoutTheSetting)
{
    AddFloor(120.0f);
    Settle();
    Step({kDown});
    // Down pressed alone starts a drop and a crouch even without altDownJump.
    EXPECT_FLOAT_EQ(PlayerInternal::State(*player).dropThroughTimer, 0.1f);
    EXPECT_TRUE(PlayerInternal::State(*player).crouching);
    // Six steps of 1/60 s use up the 0.1 s drop timer.
    Steps(6, {kDown});
    EXPECT_NEAR(PlayerInternal::State(*player).dropThroughTimer, 0.0f, 1e-6f);
}

TEST_F(PlayerTest, TheForcedEdgeWalkEasesOutAndBlocksEarlyJumps)
{
    AddFloor(120.0f);
    Settle();
    // Starts the forced walk at its full duration, heading right.
    PlayerInternal::State(*player).autoWalkTimer = PlayerInternal::State(*player).autoWalkDuration;
    PlayerInternal::State(*player).autoWalkDirection = NVec3(1.0f, 0.0f, 0.0f);
    float timer = PlayerInternal::State(*player).autoWalkTimer;
    // 13 steps is about 0.217 s, inside the 0.225 s in which jump presses are ignored.
    for (int i = 0; i < 13; ++i) {
        // Jump presses in the first 0.225 s do nothing.
        Step(i % 2 == 0 ? std::initializer_list<int>{kJump} : std::initializer_list<int>{});
        // The speed eases out as 88.32 × √(timer / 0.3). For example, at timer 0.15 it is 88.32 ×
        // 0.707 ≈ 62.45.
        EXPECT_NEAR(Velocity().x, 88.32f * sqrtf(timer / 0.3f), 0.01f) << "step " << i;
        EXPECT_TRUE(Grounded()) << "step " << i;
        timer -= kStep;
    }
    Step();
    // Jump is pressed on two steps, so at least one new press lands after the blocked window.
    Step({kJump});
    Step({kJump});
    EXPECT_LT(Position().y, 111.0f) << "a later press jumps";
}

TEST_F(PlayerTest, AWallStaysHeldFor015SecondsAfterLettingGo)
{
    player->GrantPowerup(Player::kClimbingGloves, true);
    // A vertical wall at x 140, long enough that the player cannot pass it by rising or falling.
    AddLine(NVec3(140.0f, 2000.0f, 0.0f), NVec3(140.0f, -2000.0f, 0.0f));
    Steps(40, {kRight});
    ASSERT_TRUE(player->GetComponent<NPhysicsComponent>()->IsOnWall());
    // While the player pushes into the wall, the hold timer stays at its full 0.15 s.
    EXPECT_FLOAT_EQ(PlayerInternal::State(*player).wallContactTimer, 0.15f);
    // Eight steps without input is about 0.133 s, still inside the hold.
    for (int i = 0; i < 8; ++i) {
        Step();
        EXPECT_TRUE(player->GetComponent<NPhysicsComponent>()->IsOnWall()) << "step " << i;
    }
    // After 12 steps (0.2 s), the 0.15 s hold has run out.
    Steps(4);
    EXPECT_LE(PlayerInternal::State(*player).wallContactTimer, 0.0f);
    Steps(4);
    EXPECT_FALSE(player->GetComponent<NPhysicsComponent>()->IsOnWall());
}

TEST_F(PlayerTest, ARejumpTurnsAHeldJumpIntoAPress)
{
    AddFloor(120.0f);
    Settle();
    Step({kJump});
    // Held through the landing: no second jump.
    for (int i = 0; i < 90 && !(i > 5 && Grounded()); ++i)
        Step({kJump});
    Steps(5, {kJump});
    ASSERT_TRUE(Grounded());
    const float standing = Position().y;
    // QueueRejump makes the still-held jump count as a new press on the next step.
    player->QueueRejump();
    Step({kJump});
    // The queued rejump is used up in one step and does not repeat.
    EXPECT_FALSE(PlayerInternal::State(*player).rejumpQueued);
    Step({kJump});
    EXPECT_LT(Position().y, standing - 1.0f);
}

TEST_F(PlayerTest, IcyFloorsEaseTheSpeedAndRestBelowFour)
{
    // Collision type 5 is the icy floor.
    AddFloor(120.0f, 5);
    Settle();
    ASSERT_TRUE(PlayerInternal::State(*player).icyFloor);
    float expected = 0.0f;
    for (int i = 0; i < 30; ++i) {
        Step({kRight});
        // Each step closes 1.5 × kStep (0.025) of the gap to 88.32. The first step gives 2.208,
        // the second about 4.36.
        expected += (kStep * 1.5f) * (88.32f - expected);
        EXPECT_NEAR(Velocity().x, expected, 0.01f) << "step " << i;
    }
    // Let go: the speed falls away and rests once below 4.
    int steps = 0;
    while (Velocity().x > 0.0f && steps < 600) {
        const float before = Velocity().x;
        Step();
        ++steps;
        if (Velocity().x > 0.0f) {
            // Any speed left above zero stays at or above about 4. Once it would fall below, it
            // snaps to zero.
            EXPECT_GE(Velocity().x, 3.9f);
        }
        EXPECT_LE(Velocity().x, before);
    }
    EXPECT_FLOAT_EQ(Velocity().x, 0.0f);
    EXPECT_LT(steps, 600);
}

TEST_F(PlayerTest, TheWalkPhaseRunsAt9PerSecondAndHalfInWater)
{
    AddFloor(120.0f);
    Settle();
    Steps(10, {kRight});
    // Nine per second for 10 steps of 1/60 s: 9 × 10/60 = 1.5.
    EXPECT_NEAR(PlayerInternal::State(*player).walkPhase, 1.5f, 1e-4f);
    Steps(30, {kRight});
    // 40 steps make 6.0, which wraps to zero.
    EXPECT_NEAR(PlayerInternal::State(*player).walkPhase, 0.0f, 1e-3f) << "wraps at 6";
    Step();
    EXPECT_FLOAT_EQ(PlayerInternal::State(*player).walkPhase, 0.0f) << "standing";
    PlayerInternal::State(*player).inWater = true;
    player->ApplyLandWaterPhysics();
    Steps(10, {kRight});
    // In water the phase runs at half rate: 10 steps give 0.75. The walk speed is also half of
    // 88.32.
    EXPECT_NEAR(PlayerInternal::State(*player).walkPhase, 0.75f, 1e-4f);
    EXPECT_FLOAT_EQ(Velocity().x, 44.16f);
}

// ============================================================================
// Sprite frames
// ============================================================================

TEST_F(PlayerTest, FramesFollowTheTable)
{
    AddFloor(140.0f);
    Steps(2);
    for (int i = 0; i < 60 && !Grounded(); ++i)
        Step();
    ASSERT_TRUE(Grounded());
    // Frames are read as UV offsets into the sheet. The landing pose is asked for first.
    EXPECT_EQ(player->GetAnimationFrame(), NVec2(0.375f, 0.28125f)) << "landing";
    Steps(13);
    EXPECT_EQ(player->GetAnimationFrame(), NVec2(0.0f, 0.0f)) << "standing";

    Steps(3, {kLeft});
    // Set by hand just before reading, so the frame comes from the end of the walk cycle.
    PlayerInternal::State(*player).walkPhase = 5.9f;
    EXPECT_EQ(player->GetAnimationFrame(), NVec2(0.625f, 0.6875f)) << "walking left";

    // 7.2 s without input: the idle loop's seventh pose.
    Steps(432);
    // 432 idle steps at 1/60 s make 7.2 s.
    EXPECT_NEAR(PlayerInternal::State(*player).idleAnimTimer, 7.2f, 0.01f);
    EXPECT_EQ(player->GetAnimationFrame(), NVec2(0.375f, 0.28125f + 0.5f));

    Step({kJump});
    Step({kJump});
    // Two steps into a jump, the player is rising fast, and the frame comes from the same row as
    // the idle pose.
    EXPECT_EQ(player->GetAnimationFrame(), NVec2(0.125f, 0.28125f + 0.5f)) << "rising fast";
}

TEST_F(PlayerTest, OverworldFramesFaceTheStepAndSwapRows)
{
    player->SetOverworldMode(true);
    Steps(13);
    Step({kUp});
    // In overworld mode, up is (0, −1), since y grows downward.
    EXPECT_EQ(PlayerInternal::State(*player).facing, NVec2(0.0f, -1.0f));
    EXPECT_FLOAT_EQ(player->GetAnimationFrame().x, 0.75f);
    const float timer = PlayerInternal::State(*player).overworldAnimTimer;
    const float row = player->GetAnimationFrame().y;
    // The walk row alternates every 0.25 s: even quarter seconds use row 0.5, odd ones row 0.
    EXPECT_EQ(row, int(timer * 4.0f) % 2 == 0 ? 0.5f : 0.0f);
    Steps(15);
    // 15 steps is 0.25 s, so the row has flipped.
    EXPECT_NE(player->GetAnimationFrame().y, row) << "0.25 s later";
}

// ============================================================================
// Overworld stepping
// ============================================================================

TEST_F(PlayerTest, OverworldStepsReachCellCentresIn025Seconds)
{
    player->SetOverworldMode(true);
    // Overworld mode makes z the up vector, leaving x and y for the map plane.
    EXPECT_EQ(GlobalUpVector, NVec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(PlayerInternal::State(*player).mainBox->GetExtents(), NVec3(4.0f, 4.0f, 1.0f));
    // No jump table is set, so the player cannot jump in overworld mode.
    EXPECT_EQ(player->GetComponent<NPhysicsComponent>()->GetJumpTableSize(), 0);
    Steps(12, {kUp});
    // 12 steps is 0.2 s, all of it locked out, so the player has not moved.
    EXPECT_EQ(Position(), NVec3(128.0f, 112.0f, 0.0f)) << "the 0.2 s lockout";
    Steps(2, {kUp});
    Steps(20);
    // The first step snaps onto the grid of 16-unit cell centres.
    EXPECT_EQ(Position(), NVec3(136.0f, 104.0f, 0.0f));
    const NVec3 start = Position();
    int steps = 0;
    do {
        if (steps == 0)
            Step({kUp});
        else
            Step();
        ++steps;
    } while (Position().y > start.y - 16.0f && steps < 60);
    // 15 steps of 1/60 s cover the 16 units to the next cell centre in 0.25 s.
    EXPECT_EQ(steps, 15);
    EXPECT_EQ(Position(), NVec3(136.0f, 88.0f, 0.0f));
}

TEST_F(PlayerTest, EqualDiagonalsStepNorthOrSouthAndWallsOnlyTurn)
{
    player->SetOverworldMode(true);
    Steps(13);
    // Up plus right resolves to north, and down plus left to south: ties go to the vertical axis.
    Step({kUp, kRight});
    EXPECT_EQ(PlayerInternal::State(*player).facing, NVec2(0.0f, -1.0f));
    Steps(16);
    Step({kDown, kLeft});
    EXPECT_EQ(PlayerInternal::State(*player).facing, NVec2(0.0f, 1.0f));
    // The turn keeps the facing it replaced.
    EXPECT_EQ(PlayerInternal::State(*player).previousFacing, NVec2(0.0f, -1.0f));
    Steps(16);
    const NVec3 before = Position();

    // A wall just east: the Player turns to it and stays.
    AddLine(NVec3(before.x + 10.0f, before.y + 50.0f, 0.0f), NVec3(before.x + 10.0f, before.y - 50.0f, 0.0f));
    // Twenty steps of pushing right only turn the player to face the wall. The position stays the
    // same.
    Steps(20, {kRight});
    EXPECT_EQ(PlayerInternal::State(*player).facing, NVec2(1.0f, 0.0f));
    EXPECT_EQ(Position(), before);
}

// ============================================================================
// Dialogue, status screens and demo mode
// ============================================================================

NDefFileNode Node(const char* tag, std::initializer_list<std::pair<const char*, const char*>> keys = {},
                  std::initializer_list<NDefFileNode> children = {})
{
    // Builds a definition node for ReadDef. values.insert takes the value first and the hashed key
    // second.
    NDefFileNode node;
    node.name = NHashedString(tag);
    for (const auto& key : keys)
        node.values.insert(NString(key.second), NHashedString(key.first));
    for (const NDefFileNode& child : children)
        node.children.push(child);
    return node;
}

TEST_F(PlayerTest, CancelOnANoCloseLineDoesNothing)
{
    NDialogProviderComponent* provider = player->GetComponent<NDialogProviderComponent>();
    NDialogConsumerComponent* consumer = player->GetComponent<NDialogConsumerComponent>();
    // Two lines: the first cannot be closed with Cancel, the second can.
    provider->ReadDef(Node("DialogProvider", {},
                           {Node("Dialog", {{"Text", "Stay"}, {"NoClose", "True"}, {"NoLoc", "True"}}),
                            Node("Dialog", {{"Text", "Go"}, {"NoLoc", "True"}})}));
    // The provider and the consumer are linked both ways before the dialogue is shown.
    provider->consumer = consumer->GetHandle();
    ASSERT_TRUE(provider->StartDialog());
    consumer->SetProvider(provider);
    ASSERT_FALSE(consumer->text.IsEmpty());
    Step();
    // Cancel on the NoClose line keeps the text and does not suppress pause.
    Step({kEscape});
    EXPECT_FALSE(consumer->text.IsEmpty());
    EXPECT_FALSE(NBaseGameTestAccess::IsPauseSuppressed(*game));
}

TEST_F(PlayerTest, StatusScreensOpenWithTheirLayouts)
{
    AddFloor(120.0f);
    Settle();
    NDialogProviderComponent* provider = player->GetComponent<NDialogProviderComponent>();
    Step({kStatus});
    // A typing rate this high lets one frame show the whole page.
    EXPECT_FLOAT_EQ(provider->typingRate, 100000.0f);
    EXPECT_EQ(provider->textLines, 10);
    EXPECT_EQ(provider->minimumLines, 10);
    EXPECT_EQ(provider->columns, 24);
    // One frame shows the whole text.
    NDialogConsumerComponent* consumer = player->GetComponent<NDialogConsumerComponent>();
    Step();
    ASSERT_FALSE(consumer->text.IsEmpty()) << "\"Status.ydd\" holds a conversation";
    EXPECT_EQ(consumer->shown, consumer->GetPageLength());
    Step({kEscape});
    ASSERT_TRUE(consumer->text.IsEmpty()) << "Cancel closes it";
    // Closing with Cancel suppresses pause, so the same key does not also open the pause menu.
    EXPECT_TRUE(NBaseGameTestAccess::IsPauseSuppressed(*game));

    // FullMap does nothing without a minimap.
    provider->columns = -1;
    Step();
    Step({kFullMap});
    EXPECT_EQ(provider->columns, -1);
    // Once the map has a minimap, FullMap opens its own layout of 26 columns.
    QuorvaneGameInternal::State(*game).currentMapHasMinimap = true;
    Step();
    Step({kFullMap});
    EXPECT_EQ(provider->textLines, 10);
    EXPECT_EQ(provider->columns, 26);
}

TEST_F(PlayerTest, DemoModeOpensOneIdlePageAfter45Seconds)
{
    NBaseGameTestAccess::SetDemoMode(*game, true);
    AddFloor(120.0f);
    Settle();
    // 44 s of idle steps is not enough to open the page.
    Steps(60 * 44);
    EXPECT_TRUE(NMenuMgr::GetInstance()->IsEmpty());
    // 70 more steps bring the total to about 45.17 s, past the 45 s threshold.
    Steps(70);
    NMenuMgr* menus = NMenuMgr::GetInstance();
    ASSERT_FALSE(menus->IsEmpty());
    Steps(5);
    DemoIdleMenu* idle = dynamic_cast<DemoIdleMenu*>(menus->GetTopMenu());
    ASSERT_NE(idle, nullptr);
    EXPECT_FALSE(idle->noBackClose) << "with Resume";
    // The page has two widgets.
    EXPECT_EQ(idle->widgets.count, 2u);
    // Counting down from 15.99 since it was made, on the engine clock.
    EXPECT_LT(idle->countdown, DemoIdleMenu::kDefaultCountdown);
    EXPECT_GT(idle->countdown, DemoIdleMenu::kDefaultCountdown - 0.5f);
    // Opening the page resets the idle time, so only one page opens.
    EXPECT_LT(PlayerInternal::State(*player).idleInputTime, 1.0f);
}

}  // namespace
}  // namespace playertest
