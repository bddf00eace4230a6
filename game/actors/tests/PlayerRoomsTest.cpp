// The Player in the room world: the camera's dead zone and region clamp and
// its wait after a scrolling hand-off, leaving a region through each of its
// bounds (and the cases that stay), the door hand-off, the overworld step
// past a bound, the forced edge walk, the room wrap, and the region hooks
// (music, sheet, water, course, minimap, the overworld map's mode).

#include <cmath>
#include <limits>

#include "engine/collision/BasingComponent.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Sprite.h"
#include "game/actors/tests/PlayerTestSupport.h"
#include "game/app/QuorvaneGame.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/world/DoorComponent.h"
#include "game/world/MapFormat.h"
#include "game/world/RoomTravel.h"
#include "game/world/Transition.h"
#include "game/actors/PlayerInternal.h"

namespace playertest {
namespace {

// Fixture for room-world tests. Its helpers write the region bounds, the player's current and
// previous-frame positions and a room layout straight into the map and player, so each test can
// set up exactly the state that the camera or edge code reads.
class PlayerRoomTest : public PlayerTest {
protected:
    void TearDown() override
    {
        // Clearing the subroutine channels first ends any scrolling or door transition a test left
        // running, before the rooms and regions it may refer to are dropped.
        NSubroutineMgr::GetInstance()->Clear();
        game->GetWorldMap().ClearRooms();
        game->GetWorldMap().regions.free();
        PlayerTest::TearDown();
    }

    WorldMap& Map() { return game->GetWorldMap(); }
    // The view camera belongs to the player's camera component, so moving it here moves the camera
    // that GetCameraTarget starts from.
    NCamera* View() { return player->GetComponent<NCameraComponent>()->GetCamera(); }

    // Region bounds in units from the current room, as activation sets them.
    void SetBounds(float left, float top, float right, float bottom)
    {
        // Writing the four fields directly skips room activation, so the camera tests need no
        // rooms at all.
        Map().regionLeft = left;
        Map().regionTop = top;
        Map().regionRight = right;
        Map().regionBottom = bottom;
    }

    // The player drawn at (x, y) this frame and the frame before.
    void DrawAt(float x, float y)
    {
        player->GetComponent<NSpatialComponent>()->GetCurrentState().position = NVec3(x, y, 0.0f);
        // Snapping the history makes the previous frame equal the current one, so the camera sees
        // no movement unless a test sets the two apart.
        player->GetComponent<NSpatialComponent>()->SnapSpatialHistory();
    }

    // A step of the player from one place to another, with the velocities
    // at its two ends.
    void Move(const NVec3& from, const NVec3& to, const NVec3& fromVelocity, const NVec3& toVelocity)
    {
        SpatialState& state = player->GetComponent<NSpatialComponent>()->GetCurrentState();
        state.position = from;
        state.velocity = fromVelocity;
        // The history snapshot is taken while the state still holds the start of the step, so the
        // previous frame is `from`; the end of the step is then written without snapping, which
        // gives CheckRoomEdges a step from `from` to `to`.
        player->GetComponent<NSpatialComponent>()->SnapSpatialHistory();
        state.position = to;
        state.velocity = toVelocity;
    }

    // Rooms (0, 0), (1, 0) and (0, 1), each a region of its own; the player
    // in room (0, 0), its region active.
    void BuildRooms()
    {
        // Scrolling links out of (0, 0); none elsewhere.
        Map()(0, 0).edges[MapFormat::kEdgeRight].kind = 1;
        // Right leads to (1, 0) and bottom to (0, 1); the top edge of (0, 0) stays unlinked, which
        // the staying cases rely on.
        Map()(0, 0).edges[MapFormat::kEdgeBottom].kind = 1;
        // Called only for its effect of making the room present; the result is discarded.
        Map()(1, 0);
        Map()(0, 1);
        for (const RoomCoords& room : {RoomCoords{0, 0}, RoomCoords{1, 0}, RoomCoords{0, 1}}) {
            MapRegion region;
            region.x0 = room.x;
            region.y0 = room.y;
            // x1 and y1 are one past the room, so each region spans exactly one room; extending x1
            // to 2 later lets region 0 cover two rooms.
            region.x1 = room.x + 1;
            region.y1 = room.y + 1;
            Map().regions.push(region);
        }
        // The room must be current before ActivateRoom, because activation sets the region bounds
        // relative to that room.
        game->GetRoomTravel().SetCurrentRoom(RoomCoords{0, 0});
        game->GetRoomTravel().ActivateRoom();
        PlayerInternal::State(*player).alive = true;
    }

    // A negative last save time means no save has happened, so tests reset it to -1 before
    // checking that a hand-off did not save.
    bool Saved() const { return player->GetLastSaveTime() >= 0.0f; }
    // A scrolling hand-off shows up as the transition's channel running in the subroutine manager.
    bool Scrolling() const { return NSubroutineMgr::GetInstance()->IsChannelRunning(Transition::ChannelName()); }
};

// ============================================================================
// Camera
// ============================================================================

TEST_F(PlayerRoomTest, TheCameraKeepsADeadZoneAndStaysInsideTheRegion)
{
    // Two rooms by two.
    SetBounds(0.0f, 0.0f, 512.0f, 448.0f);
    struct Case {
        const char* name;
        bool overworld;
        NVec2 player;
        NVec2 target;
    };
    // Camera at (200, 200). Player x 230 becomes 218, so the zone reaches 12 to each side. Player
    // y 240 becomes 212, or 228 in overworld mode, which gives different vertical reaches. The
    // clamps keep the camera half a frame (128 by 112) inside the region: 20 becomes 128, 600
    // becomes 512 - 128 = 384, and 500 becomes 448 - 112 = 336.
    const Case cases[] = {
        {"inside the zone", false, {205, 220}, {200, 200}},
        {"right of it", false, {230, 200}, {218, 200}},
        {"below it", false, {200, 240}, {200, 212}},
        {"below it, overworld", true, {200, 240}, {200, 228}},
        {"past the region's top left", false, {20, 20}, {128, 112}},
        {"past its bottom right", false, {600, 500}, {384, 336}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerInternal::State(*player).overworldMode = c.overworld;
        // The camera is reset each case so the cases don't depend on each other; z is carried
        // through unchanged.
        View()->SetPosition(NVec3(200.0f, 200.0f, -17.0f));
        DrawAt(c.player.x, c.player.y);
        const NVec3 target = player->GetCameraTarget(false, nullptr);
        EXPECT_EQ(target, NVec3(c.target.x, c.target.y, -17.0f));
    }
    PlayerInternal::State(*player).overworldMode = false;

    // Walking the width of a two-room region and past it, the camera never
    // leaves [128, 384].
    SetBounds(0.0f, 0.0f, 512.0f, 224.0f);
    // The region is one screen tall, so the vertical clamp has min and max both at 224 - 112 =
    // 112, and y must stay at exactly 112.
    View()->SetPosition(NVec3(128.0f, 112.0f, -17.0f));
    for (float x = -40.0f; x < 600.0f; x += 3.5f) {
        DrawAt(x, 150.0f);
        // The camera is fed its own target each frame, as the game would, so the clamps are
        // checked along a walk rather than at one place.
        View()->SetPosition(player->GetCameraTarget(false, nullptr));
        ASSERT_GE(View()->position.x, 128.0f) << x;
        ASSERT_LE(View()->position.x, 384.0f) << x;
        ASSERT_EQ(View()->position.y, 112.0f) << x;
    }
}

TEST_F(PlayerRoomTest, AfterAScrollingHandOffTheCameraWaitsForThePlayer)
{
    SetBounds(0.0f, 0.0f, 768.0f, 224.0f);
    View()->SetPosition(NVec3(300.0f, 112.0f, -17.0f));
    // catchUp marks the camera as waiting after a hand-off. GetCameraTarget reads it through the
    // first argument and clears it through the pointer.
    PlayerInternal::State(*player).catchUp = true;
    // Walking back toward the camera: it holds still until the player is
    // within 12 of it.
    float x = 200.0f;
    // From x 200 to 284 the player is more than 12 from the camera at 300, so the camera holds
    // still and catchUp stays set.
    for (; x < 288.0f; x += 4.0f) {
        DrawAt(x, 112.0f);
        View()->SetPosition(player->GetCameraTarget(PlayerInternal::State(*player).catchUp, &PlayerInternal::State(*player).catchUp));
        ASSERT_EQ(View()->position.x, 300.0f) << x;
        ASSERT_TRUE(PlayerInternal::State(*player).catchUp) << x;
    }
    // At x 288 the gap is 12, inside the normal zone, so the wait ends but the camera does not
    // move; at 330 it follows to 330 - 12 = 318.
    DrawAt(x, 112.0f);
    View()->SetPosition(player->GetCameraTarget(PlayerInternal::State(*player).catchUp, &PlayerInternal::State(*player).catchUp));
    EXPECT_FALSE(PlayerInternal::State(*player).catchUp) << "inside the normal zone at " << x;
    EXPECT_EQ(View()->position.x, 300.0f);
    DrawAt(330.0f, 112.0f);
    View()->SetPosition(player->GetCameraTarget(PlayerInternal::State(*player).catchUp, &PlayerInternal::State(*player).catchUp));
    EXPECT_EQ(View()->position.x, 318.0f) << "following again";

    // Moving further away, it follows at once.
    View()->SetPosition(NVec3(300.0f, 112.0f, -17.0f));
    PlayerInternal::State(*player).catchUp = true;
    DrawAt(200.0f, 112.0f);
    // The previous frame stays at 200 while the current one jumps to 150, and
    // InterpolateSpatial(1.0) makes the drawn position the current one.
    player->GetComponent<NSpatialComponent>()->GetCurrentState().position = NVec3(150.0f, 112.0f, 0.0f);
    player->GetComponent<NSpatialComponent>()->InterpolateSpatial(1.0f);
    View()->SetPosition(player->GetCameraTarget(PlayerInternal::State(*player).catchUp, &PlayerInternal::State(*player).catchUp));
    // The previous frame was 100 from the camera, so the zone widens to 100 and the camera follows
    // to 150 + 100 = 250, still waiting.
    EXPECT_EQ(View()->position.x, 250.0f) << "the zone is the 100 of the frame before";
    EXPECT_TRUE(PlayerInternal::State(*player).catchUp);
}

// ============================================================================
// Region edges
// ============================================================================

TEST_F(PlayerRoomTest, LeavingThroughABoundHandsOffAndSavesOnlySideways)
{
    BuildRooms();
    // Right bound 256: the step meets it a quarter of the way, since (256 - 255.5) / (257.5 -
    // 255.5) = 0.25. The velocity at that point is (80 + 0.25 * 8, 0.25 * 20) = (82, 5).
    Move(NVec3(255.5f, 100.0f, 0.0f), NVec3(257.5f, 100.0f, 0.0f), NVec3(80.0f, 0.0f, 0.0f),
         NVec3(88.0f, 20.0f, 0.0f));
    player->CheckRoomEdges();
    EXPECT_EQ(Map().GetCurrentRoom().x, 1);
    EXPECT_EQ(Map().GetCurrentRoom().y, 0);
    // The player enters room (1, 0) at its left bound, x 0, with y kept.
    EXPECT_EQ(Position(), NVec3(0.0f, 100.0f, 0.0f));
    EXPECT_EQ(Velocity(), NVec3(82.0f, 5.0f, 0.0f)) << "a quarter of the step, where it met the bound";
    // storedPosition keeps the start of the step from the old room.
    EXPECT_EQ(PlayerInternal::State(*player).storedPosition, NVec3(255.5f, 100.0f, 0.0f));
    EXPECT_TRUE(Scrolling());
    EXPECT_TRUE(Saved());
    EXPECT_EQ(Map().regionLeft, 0.0f) << "the new room's region";

    // Falling out of the bottom: no save.
    NSubroutineMgr::GetInstance()->Clear();
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{0, 0});
    game->GetRoomTravel().ActivateRoom();
    PlayerInternal::State(*player).lastSaveTime = -1.0f;
    // The step crosses the bottom bound 224 halfway, (224 - 222) / 4 = 0.5, so x is 101 and the
    // player enters (0, 1) at y 0.
    Move(NVec3(100.0f, 222.0f, 0.0f), NVec3(102.0f, 226.0f, 0.0f), NVec3(), NVec3(0.0f, 300.0f, 0.0f));
    player->CheckRoomEdges();
    EXPECT_EQ(Map().GetCurrentRoom().y, 1);
    EXPECT_EQ(Position(), NVec3(101.0f, 0.0f, 0.0f));
    EXPECT_FALSE(Saved());
    EXPECT_TRUE(Scrolling());
}

TEST_F(PlayerRoomTest, CasesThatStayOrTakeTheRegionsOwnRow)
{
    BuildRooms();
    // No room above and no link data: the player may stay above the screen.
    Move(NVec3(100.0f, 2.0f, 0.0f), NVec3(100.0f, -3.0f, 0.0f), NVec3(), NVec3(0.0f, -200.0f, 0.0f));
    player->CheckRoomEdges();
    EXPECT_EQ(Map().GetCurrentRoom().y, 0);
    EXPECT_EQ(Position(), NVec3(100.0f, -3.0f, 0.0f));
    EXPECT_FALSE(Scrolling());

    // Sideways while above it: the room right of the region's own row.
    Move(NVec3(255.0f, -30.0f, 0.0f), NVec3(258.0f, -30.0f, 0.0f), NVec3(), NVec3());
    player->CheckRoomEdges();
    EXPECT_EQ(Map().GetCurrentRoom().x, 1);
    EXPECT_EQ(Map().GetCurrentRoom().y, 0);
    EXPECT_EQ(Position(), NVec3(0.0f, -30.0f, 0.0f)) << "still above";

    // Carried over the bound by a platform: the step is undone and the ride
    // ends.
    NSubroutineMgr::GetInstance()->Clear();
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{0, 0});
    game->GetRoomTravel().ActivateRoom();
    NEntity platform;
    // The platform is made a parent base, and the ASSERT confirms the player's base handle
    // resolves to it before the step.
    platform.AddComponent<NBasingComponent>()->SetParent(true);
    player->GetComponent<NBasingComponent>()->SetBase(platform.GetHandle());
    ASSERT_EQ(player->GetComponent<NBasingComponent>()->GetBase(), &platform);
    // Crossing while based undoes the step: the position and velocity go back to their start
    // values, and the base is cleared.
    Move(NVec3(254.0f, 100.0f, 0.0f), NVec3(258.0f, 100.0f, 0.0f), NVec3(10.0f, 0.0f, 0.0f), NVec3(60.0f, 0.0f, 0.0f));
    player->CheckRoomEdges();
    EXPECT_EQ(Map().GetCurrentRoom().x, 0);
    EXPECT_EQ(Position(), NVec3(254.0f, 100.0f, 0.0f));
    EXPECT_EQ(Velocity(), NVec3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(player->GetComponent<NBasingComponent>()->GetBase(), nullptr);
    EXPECT_FALSE(Scrolling());

    // Rooms of one region scroll into each other without a hand-off.
    Map().regions[0].x1 = 2;
    game->GetRoomTravel().ActivateRoom();
    Move(NVec3(255.0f, 100.0f, 0.0f), NVec3(258.0f, 100.0f, 0.0f), NVec3(), NVec3());
    player->CheckRoomEdges();
    EXPECT_EQ(Map().GetCurrentRoom().x, 0);
    EXPECT_EQ(Position().x, 258.0f);
}

TEST_F(PlayerRoomTest, ADoorLinkPutsTheRoomAwayAndStartsTheDoorTransition)
{
    BuildRooms();
    RoomEdgeLink& link = Map()(0, 0).edges[MapFormat::kEdgeRight];
    // The has* flags mark which of the link's target fields are set; door and footsteps choose the
    // door hand-off and its sound.
    link.door = link.footsteps = link.hasMap = link.hasRoom = link.hasEntity = true;
    link.map = NHashedString("Cave");
    link.roomX = 3;
    link.entity = NHashedString("Arrival");
    // Heap-allocated because the door hand-off stores and deletes the listed entities, leaving the
    // list empty.
    NEntity* listed = new NEntity();
    game->GetListedEntities().push(listed);
    // Tunes are stopped so the only priority playing afterwards is the footsteps sound.
    game->GetZuvuvEvedo()->StopAllTunes();

    Move(NVec3(255.0f, 100.0f, 0.0f), NVec3(257.0f, 100.0f, 0.0f), NVec3(), NVec3());
    player->CheckRoomEdges();
    EXPECT_TRUE(NSubroutineMgr::GetInstance()->IsChannelRunning(DoorTransition::ChannelName()));
    EXPECT_FALSE(Scrolling());
    EXPECT_EQ(game->GetListedEntities().count, 0u) << "stored and deleted";
    EXPECT_FALSE(player->GetSprite()->visible);
    EXPECT_EQ(PlayingPriorities(), std::vector<int32_t>{120}) << "\"footsteps.yms\"";
    EXPECT_EQ(Map().GetCurrentRoom().x, 0) << "the door transition changes the room";

    // While it runs the edges are not looked at.
    Move(NVec3(100.0f, 222.0f, 0.0f), NVec3(100.0f, 230.0f, 0.0f), NVec3(), NVec3());
    player->CheckRoomEdges();
    EXPECT_EQ(Map().GetCurrentRoom().y, 0);
}

TEST_F(PlayerRoomTest, AnOverworldStepEndingPastABoundHandsOffAndSaves)
{
    BuildRooms();
    player->SetOverworldMode(true);
    SpatialState& state = player->GetComponent<NSpatialComponent>()->GetCurrentState();
    // A one-cell step from 248 to 264 (16 units), already 0.24 s in, so the next update reaches
    // the target, past the right bound 256.
    state.position = NVec3(248.0f, 104.0f, 0.0f);
    player->GetComponent<NSpatialComponent>()->SnapSpatialHistory();
    PlayerInternal::State(*player).stepState = 1;
    PlayerInternal::State(*player).stepStart = NVec2(248.0f, 104.0f);
    PlayerInternal::State(*player).stepTarget = NVec2(264.0f, 104.0f);
    PlayerInternal::State(*player).stepElapsed = 0.24f;
    NVec3 move;
    // The step's last update reaches the cell past the right bound; the
    // next one ends the step there.
    player->UpdateOverworldStep(TICKGROUP_GAME_FIXED, move, kStep);
    EXPECT_EQ(Position(), NVec3(264.0f, 104.0f, 0.0f));
    EXPECT_EQ(Map().GetCurrentRoom().x, 0) << "not before the step ends";
    // The step ends on this update and the hand-off happens; the position in room (1, 0) is 264 -
    // 256 = 8.
    player->UpdateOverworldStep(TICKGROUP_GAME_FIXED, move, kStep);
    EXPECT_EQ(Map().GetCurrentRoom().x, 1);
    EXPECT_EQ(Position(), NVec3(8.0f, 104.0f, 0.0f));
    EXPECT_TRUE(Saved());
}

TEST_F(PlayerRoomTest, APlacementNearASideBoundWalksInward)
{
    SetBounds(0.0f, 0.0f, 256.0f, 224.0f);
    struct Case {
        float x;
        float direction;  // 0: none
    };
    // Within 16 of a side bound the player walks inward: x 10 and x 16 walk right, and 240 = 256 -
    // 16 walks left; x 128 does not walk.
    for (const Case& c : {Case{10.0f, 1.0f}, Case{16.0f, 1.0f}, Case{128.0f, 0.0f}, Case{240.0f, -1.0f}}) {
        SCOPED_TRACE(c.x);
        // A timer of -1 means no walk; both fields are reset so each case starts from no walk.
        PlayerInternal::State(*player).autoWalkTimer = -1.0f;
        PlayerInternal::State(*player).autoWalkDirection = NVec3();
        DrawAt(c.x, 100.0f);
        player->StartEdgeAutoWalk();
        EXPECT_EQ(PlayerInternal::State(*player).autoWalkDirection, NVec3(c.direction, 0.0f, 0.0f));
        EXPECT_EQ(PlayerInternal::State(*player).autoWalkTimer, c.direction != 0.0f ? 0.3f : -1.0f);
    }

    // At x 10 the input tick walks right for 0.3 s.
    AddFloor(120.0f);
    // Standing on the floor at y 120, so the walk drives ground movement.
    DrawAt(10.0f, 112.0f);
    player->StartEdgeAutoWalk();
    Step();
    EXPECT_GT(Velocity().x, 80.0f);
    Steps(20);
    // After the 0.3 s timer runs out the input tick stops adding the walk.
    EXPECT_EQ(Velocity().x, 0.0f) << "done after 0.3 s";
}

TEST(RoomWrap, ClosedFormMatchesWholeRoomStepsAtTheEdges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        float wrapped;
    };
    const Case cases[] = {
        {0.0f, 0.0f},    {128.5f, 128.5f}, {256.0f, 256.0f}, {256.5f, 0.5f},     {512.0f, 256.0f},
        {600.0f, 88.0f}, {-0.5f, 255.5f},  {-256.0f, 0.0f},  {-300.25f, 211.75f}, {1e30f, 256.0f},
        {nan, 0.0f},
    };
    for (const Case& c : cases) {
        // Whole rooms one at a time, where that ends in reasonable time.
        float stepped = c.value;
        // Stepping by whole rooms can't move 1e30 (subtracting 256 leaves it unchanged) and NaN
        // fails both comparisons, so only finite, moderate values get the stepped check.
        if (std::isfinite(stepped) && fabsf(stepped) < 1e6f) {
            while (stepped < 0.0f)
                stepped += 256.0f;
            while (stepped > 256.0f)
                stepped -= 256.0f;
            EXPECT_EQ(stepped, c.wrapped) << c.value;
        }
        // The closed form keeps both ends, 0 and 256 (-256 goes to 0, 512 to 256). Huge values
        // give the span and NaN gives 0.
        EXPECT_EQ(Player::WrapIntoSpan(c.value, 256.0f), c.wrapped) << c.value;
    }
    // Span 224: 448 goes to 224, just as 512 goes to 256.
    EXPECT_EQ(Player::WrapIntoSpan(448.0f, 224.0f), 224.0f);
}

TEST_F(PlayerRoomTest, TheWrapOffsetMovesThePointByTheReferencesWholeRooms)
{
    struct Case {
        NVec3 reference;
        NVec2 point;
        NVec2 offset;
    };
    const Case cases[] = {
        {{100, 100, 0}, {128, 112}, {0, 0}},
        {{256, 224, 0}, {300, 112}, {-172, 0}},       // on the edge: no room
        {{512, 448, 0}, {400, 336}, {-16, 0}},        // 512 -> 256, 448 -> 224
        {{-256, 100, 0}, {-128, 112}, {0, 0}},        // -256 -> 0
        {{-10, 300, 0}, {-128, 336}, {0, 0}},         // a room right, a room up
        {{1e30f, 1e30f, 0}, {128, 112}, {0, 0}},  // only: it ends
    };
    for (const Case& c : cases) {
        PlayerInternal::State(*player).storedPosition = c.reference;
        // With the second argument true, the reference is storedPosition; with false it is the
        // current position, which DrawAt sets to the same point.
        const NVec2 stored = player->GetRoomWrapOffset(c.point, true, true);
        const NVec2 expected(c.offset.x, c.offset.y);
        // The 1e30 case checks only that the call returns and that both reference forms agree.
        if (std::isfinite(c.reference.x) && fabsf(c.reference.x) < 1e6f) {
            EXPECT_EQ(stored, expected) << c.reference;
        }
        DrawAt(c.reference.x, c.reference.y);
        EXPECT_EQ(player->GetRoomWrapOffset(c.point, false, true), stored) << "the current position alike";
    }
    // With the third argument false the offset is zero whatever the point.
    EXPECT_EQ(player->GetRoomWrapOffset(NVec2(5, 5), true, false), NVec2(0.0f, 0.0f));
}

// ============================================================================
// Region hooks
// ============================================================================

TEST_F(PlayerRoomTest, AnotherTuneStopsTheOldAtOnceAndStartsOnceAfterADelay)
{
    static const NHashedString Tag("BGMusicTune");
    // The campaign prefix is set before the tune so the name resolves within that campaign.
    QuorvaneGameInternal::State(*game).campaignPrefix = NString("HXB_");
    player->SetBGMusicTune(NString("Town.yms"));
    Steps(20);
    // The start is delayed: it has not begun after 20 steps (0.33 s) and has by 22 (0.37 s).
    EXPECT_FALSE(game->GetZuvuvEvedo()->IsTunePlaying(Tag)) << "0.33 s";
    Steps(2);
    ASSERT_TRUE(game->GetZuvuvEvedo()->IsTunePlaying(Tag)) << "0.37 s";
    EXPECT_EQ(PlayingPriorities(), std::vector<int32_t>{1});

    // The same tune goes on.
    player->SetBGMusicTune(NString("Town.yms"));
    EXPECT_TRUE(game->GetZuvuvEvedo()->IsTunePlaying(Tag));
    Steps(30);
    EXPECT_EQ(PlayingPriorities(), std::vector<int32_t>{1});

    // Another stops it at once, starts 0.35 s later, and only once.
    player->SetBGMusicTune(NString("Edge.yms"));
    EXPECT_FALSE(game->GetZuvuvEvedo()->IsTunePlaying(Tag));
    Steps(22);
    EXPECT_TRUE(game->GetZuvuvEvedo()->IsTunePlaying(Tag));
    // Stopped by hand, it is not started again in the next 60 steps, so the delayed start fires
    // once.
    game->GetZuvuvEvedo()->StopTune(Tag);
    Steps(60);
    EXPECT_FALSE(game->GetZuvuvEvedo()->IsTunePlaying(Tag));

    // An empty name leaves silence.
    player->SetBGMusicTune(NString());
    Steps(30);
    EXPECT_FALSE(game->GetZuvuvEvedo()->IsTunePlaying(Tag));
}

TEST_F(PlayerRoomTest, AnEmptySheetNameRestoresTheModesOwnSheet)
{
    NRenderer* renderer = NRenderer::PeekInstance();
    // Loading a sheet texture needs an initialised renderer, so the test is skipped without one.
    if (renderer == nullptr || !renderer->IsInitialised())
        GTEST_SKIP() << "needs the renderer";
    player->SetSpriteSheet(NString("objects.bmp"));
    EXPECT_EQ(player->GetSprite()->currentTexture, NHashedString("Texture_PlayerSprite_Alternate_objects.bmp"));
    player->SetSpriteSheet(NString());
    // An empty name picks the sheet for the mode in force at the call: Default here, Overworld
    // once the flag is set.
    EXPECT_EQ(player->GetSprite()->currentTexture, NHashedString("Texture_PlayerSprite_Default"));
    player->SetSpriteSheet(NString("objects.bmp"));
    // The flag is set directly, not through SetOverworldMode, so only the empty name's choice of
    // sheet is seen.
    PlayerInternal::State(*player).overworldMode = true;
    player->SetSpriteSheet(NString());
    EXPECT_EQ(player->GetSprite()->currentTexture, NHashedString("Texture_PlayerSprite_Overworld"));
    PlayerInternal::State(*player).overworldMode = false;
}

TEST_F(PlayerRoomTest, RoomActivationHandsOverWaterCourseAndMinimap)
{
    Map()(0, 0);
    MapRegion region;
    region.x1 = 1;
    region.y1 = 1;
    region.metadataText = "<Underwater/><Speedrun Active=\"True\" Name=\"Dash\"/><Minimap Name=\"DemoMap\"/>";
    // The metadata text is parsed into the region's node before the region is added, since
    // activation reads the node.
    BuildMetadataNode(region.metadataText, region.metadata);
    Map().regions.push(region);
    // Set alive before activation, which sets the death timer for the underwater region.
    PlayerInternal::State(*player).alive = true;
    game->GetRoomTravel().ActivateRoom();
    EXPECT_FLOAT_EQ(player->GetDeathTimer(), Player::kDeathTime) << "under water without the suit";
    const SpeedrunComponent* speedrun = player->GetComponent<SpeedrunComponent>();
    EXPECT_TRUE(speedrun->onCourse);
    EXPECT_TRUE(speedrun->timerActive);
    EXPECT_EQ(speedrun->courseId, NHashedString("Dash"));
    EXPECT_TRUE(game->CurrentMapHasMinimap()) << "\"DemoMap\" of the pack's \"Minimaps.ydd\"";

    // A name no entry carries leaves no minimap, and "FullMap" opens nothing.
    player->LoadMinimapForMap(true, NString("Nowhere"));
    EXPECT_FALSE(game->CurrentMapHasMinimap());
    // The drowning timer is zeroed and the water turned off so the step below runs on a player
    // that is not drowning.
    PlayerInternal::State(*player).deathTimer = 0.0f;
    player->SetUnderwaterRegion(false, false);
    // The FullMap input opens no dialog text.
    Step({kFullMap});
    EXPECT_TRUE(player->GetComponent<NDialogConsumerComponent>()->text.IsEmpty());
}

TEST_F(PlayerRoomTest, AnOverworldMapSwitchesTheModeBeforeItsFirstRoom)
{
    game->LoadCampaign("HXB.qdd", false, false);
    // Loading the overworld map switches the player's mode, box and scale before its first room
    // runs.
    game->LoadMap(NString("Overworld Map"));
    ASSERT_STREQ(Map().mapName.c_str(), "Overworld Map");
    EXPECT_TRUE(PlayerInternal::State(*player).overworldMode);
    EXPECT_EQ(PlayerInternal::State(*player).mainBox->GetExtents(), NVec3(4.0f, 4.0f, 1.0f));
    EXPECT_EQ(player->GetComponent<NSpatialComponent>()->GetCurrentState().scale, NVec3(16.0f, 16.0f, 1.0f));
    EXPECT_EQ(GlobalUpVector, NVec3(0.0f, 0.0f, 1.0f));
    NRenderer* renderer = NRenderer::PeekInstance();
    // The sprite texture is checked only when a renderer is up.
    if (renderer != nullptr && renderer->IsInitialised()) {
        EXPECT_EQ(player->GetSprite()->currentTexture, NHashedString("Texture_PlayerSprite_Overworld"));
    }
    // A platform map switches the mode back off and restores the 5 by 8 box.
    game->LoadMap(NString("Town"));
    EXPECT_FALSE(PlayerInternal::State(*player).overworldMode);
    EXPECT_EQ(PlayerInternal::State(*player).mainBox->GetExtents(), NVec3(5.0f, 8.0f, 1.0f));
}

}  // namespace
}  // namespace playertest
