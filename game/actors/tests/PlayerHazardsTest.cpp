// What the Player touches: room lines by collision type (deadly, water,
// toxic water, the open side of a liquid, floors and walls), drowning and
// burning without the suits, the water row's slowed fall, death, the frozen
// death animation and the respawn at the checkpoint, and the bubbles, all
// through the game's real collision world, physics and ZuvuvEvedo stream.

#include <climits>
#include <cstdlib>

#include "engine/entities/RenderableComponent.h"
#include "game/actors/tests/ActorTestSupport.h"
#include "game/actors/tests/PlayerTestSupport.h"
#include "game/app/QuorvaneGame.h"
#include "game/world/MapFormat.h"
#include "game/actors/PlayerInternal.h"
#include "game/world/RoomTravel.h"

namespace playertest {
namespace {

// Powerup ids passed to GrantPowerup with true. The tables below expect the swimming suit to let
// water lines and underwater regions leave the player alive, and the toxic suit to do the same for
// toxic ones.
constexpr uint32_t kSwimmingSuit = 0x60001u;
constexpr uint32_t kToxicSuit = 0x60002u;

// Starts every test from a living player with one extra line whose blocks callback answers false.
// The first test sends hits with that line to check that a non-blocking primitive changes nothing.
class PlayerHazardTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        // Set straight in the internal state, so contacts and Kill act on a living player from the
        // first step.
        PlayerInternal::State(*player).alive = true;
        // Another line type's primitive that stops nothing.
        passThrough = AddLine(NVec3(-10, 300, 0), NVec3(10, 300, 0), -1);
        // Answering false means this line stops nothing. The hits sent with it at the end of
        // LineContactsActByCollisionType must leave icyFloor and smoothedSpeed as they were.
        passThrough->SetBlocksCallback([](NCollisionInterface*, NCollisionInterface*) { return false; });
    }

    // A contact with a line of the type, the normal given.
    void Touch(int32_t type, const NVec3& normal)
    {
        // Each call adds a fresh line of the given type, and lines accumulate across calls. The
        // hit's position is the player's own, so only the type and the normal decide what
        // OnSweepHit does.
        TestLine* line = AddLine(NVec3(-10, 400, 0), NVec3(10, 400, 0), type);
        NCollisionResult hit;
        hit.other = line;
        hit.normal = normal;
        hit.position = Position();
        // Called directly with the player, as a sweep would call it, without running a physics
        // step.
        Player::OnSweepHit(player, hit);
    }

    // Tests read this count before and after an action and take the difference to count the
    // splashes and bubbles spawned.
    uint32_t Listed() const { return game->GetListedEntities().count; }

    TestLine* passThrough = nullptr;
};

const NVec3 kFloorNormal(0.0f, -1.0f, 0.0f);

TEST_F(PlayerHazardTest, LineContactsActByCollisionType)
{
    player->GrantPowerup(kSwimmingSuit, true);
    player->GrantPowerup(kToxicSuit, true);
    // Each row sets the starting wet and icy flags, then gives every state change expected from
    // one contact with a line of that type and normal.
    struct Case {
        const char* name;
        int32_t type;
        NVec3 normal;
        bool startWet;      // in liquid and in water before
        bool startIcy;
        bool dies;
        bool inLiquid;
        bool toxic;
        bool icy;
        std::vector<int32_t> sounds;  // priorities started
        uint32_t effects;             // entities spawned
        float smoothed;               // from 50
    };
    // Type 128 is the open side of a liquid: from inside, it leaves the liquid with the same sound
    // and one splash. A second water contact while already wet starts nothing. Floors clear a
    // starting icyFloor. The ceiling, the wall and the steep slope, whose normal leans mostly
    // sideways, leave it set. Only the wall and the death zero the smoothed speed.
    const Case cases[] = {
        {"deadly", 2, kFloorNormal, false, false, true, false, false, false, {110}, 0, 0.0f},
        {"water", 4, NVec3(0, 1, 0), false, false, false, true, false, false, {80}, 1, 50.0f},
        {"toxic water", 6, NVec3(0, 1, 0), false, false, false, true, true, false, {80}, 1, 50.0f},
        {"open side of a liquid", 128, NVec3(0, 1, 0), true, false, false, false, false, false, {80}, 1, 50.0f},
        {"water already in", 4, NVec3(0, 1, 0), true, false, false, true, false, false, {}, 0, 50.0f},
        {"solid floor", 1, kFloorNormal, false, true, false, false, false, false, {}, 0, 50.0f},
        {"one-way floor", 3, kFloorNormal, false, true, false, false, false, false, {}, 0, 50.0f},
        {"unhuggable floor", 7, kFloorNormal, false, true, false, false, false, false, {}, 0, 50.0f},
        {"silent floor", 8, kFloorNormal, false, true, false, false, false, false, {}, 0, 50.0f},
        {"icy floor", 5, kFloorNormal, false, false, false, false, false, true, {}, 0, 50.0f},
        {"solid ceiling", 1, NVec3(0, 1, 0), false, true, false, false, false, true, {}, 0, 50.0f},
        {"wall", 1, NVec3(-1, 0, 0), false, true, false, false, false, true, {}, 0, 0.0f},
        {"steep slope", 1, NVec3(-0.89f, -0.456f, 0), false, true, false, false, false, true, {}, 0, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case resets the same fields, so the rows do not depend on their order.
        PlayerInternal::State(*player).deathTimer = 0.0f;
        PlayerInternal::State(*player).inLiquid = c.startWet;
        PlayerInternal::State(*player).inWater = c.startWet;
        PlayerInternal::State(*player).toxicLiquid = false;
        PlayerInternal::State(*player).icyFloor = c.startIcy;
        PlayerInternal::State(*player).smoothedSpeed = 50.0f;
        // Reapplied after inWater is set, so the physics row matches the starting state of the
        // case.
        player->ApplyLandWaterPhysics();
        // With nothing playing, PlayingPriorities lists only what this contact starts.
        game->GetZuvuvEvedo()->StopAllTunes();
        const uint32_t before = Listed();
        const int32_t deaths = player->GetDeathsCount();

        Touch(c.type, c.normal);
        EXPECT_EQ(player->GetDeathTimer() > 0.0f, c.dies);
        EXPECT_EQ(player->GetDeathsCount(), deaths + (c.dies ? 1 : 0));
        EXPECT_EQ(PlayerInternal::State(*player).inLiquid, c.inLiquid);
        // No underwater region is set here, so inWater is expected to follow inLiquid exactly.
        EXPECT_EQ(PlayerInternal::State(*player).inWater, c.inLiquid);
        EXPECT_EQ(PlayerInternal::State(*player).toxicLiquid, c.toxic);
        EXPECT_EQ(PlayerInternal::State(*player).icyFloor, c.icy);
        EXPECT_EQ(PlayerInternal::State(*player).smoothedSpeed, c.smoothed);
        EXPECT_EQ(PlayingPriorities(), c.sounds);
        EXPECT_EQ(Listed() - before, c.effects) << "the splash";
    }

    // Any other primitive that stops nothing changes nothing, even as a wall
    // under the player.
    PlayerInternal::State(*player).icyFloor = true;
    PlayerInternal::State(*player).smoothedSpeed = 50.0f;
    // With a blocking line, both a floor normal and a wall normal would change state, as the table
    // shows; with the pass-through line neither may.
    for (const NVec3& normal : {kFloorNormal, NVec3(1, 0, 0)}) {
        NCollisionResult hit;
        hit.other = passThrough;
        hit.normal = normal;
        Player::OnSweepHit(player, hit);
        EXPECT_TRUE(PlayerInternal::State(*player).icyFloor);
        EXPECT_EQ(PlayerInternal::State(*player).smoothedSpeed, 50.0f);
    }
}

TEST_F(PlayerHazardTest, WaterWithoutTheSuitSplashesThenDrownsAndWithItSlowsTheFall)
{
    game->GetZuvuvEvedo()->StopAllTunes();
    Touch(4, NVec3(0, 1, 0));
    // No suit has been granted, so the splash sound plays first and the death sound follows.
    EXPECT_EQ(PlayingPriorities(), (std::vector<int32_t>{80, 110})) << "\"splashdown.yms\", then \"death.yms\"";
    EXPECT_FLOAT_EQ(player->GetDeathTimer(), Player::kDeathTime);
    EXPECT_FALSE(PlayerInternal::State(*player).inLiquid) << "a death leaves the water";

    // With the suit the water row takes over, and a fall at the land cap
    // moves 65 % of the way to the water cap.
    PlayerInternal::State(*player).deathTimer = 0.0f;
    // Back to the land row before the suit is granted, so the land fall cap holds when it is
    // checked below.
    PlayerInternal::State(*player).inWater = false;
    player->ApplyLandWaterPhysics();
    player->GrantPowerup(kSwimmingSuit, true);
    // The land row's fall cap. The velocity is then set to exactly that value, so the next
    // contact's blend can be traced.
    EXPECT_NEAR(player->GetComponent<NPhysicsComponent>()->GetMaximumFallSpeed(), 341.3514f, 0.001f);
    player->GetComponent<NSpatialComponent>()->GetCurrentState().velocity = NVec3(0.0f, 341.3514f, 0.0f);
    Touch(4, NVec3(0, 1, 0));
    EXPECT_EQ(player->GetDeathTimer(), 0.0f);
    EXPECT_TRUE(PlayerInternal::State(*player).inWater);
    // Half the land cap: the water row's fall cap.
    EXPECT_NEAR(player->GetComponent<NPhysicsComponent>()->GetMaximumFallSpeed(), 170.68f, 0.01f);
    // Worked example: 341.3514 + 0.65 × (170.68 − 341.3514) ≈ 341.3514 − 110.936 = 230.415.
    EXPECT_NEAR(Velocity().y, 230.41f, 0.01f);
    // Half of the land walk speed of 88.32 that the input tests use.
    EXPECT_FLOAT_EQ(player->GetComponent<NPhysicsComponent>()->GetWallJumpSpeed(), 44.16f);

    // Toxic water needs the toxic suit too.
    Touch(6, NVec3(0, 1, 0));
    // Only the swimming suit is held, so the toxic line kills.
    EXPECT_GT(player->GetDeathTimer(), 0.0f);
}

TEST_F(PlayerHazardTest, AToxicUnderwaterRegionBurnsWithoutLiquidTiles)
{
    player->GrantPowerup(kSwimmingSuit, true);
    // No liquid tile lies at the player's position, so any wetness after this comes from the
    // region alone.
    player->RefreshLiquidState();
    ASSERT_FALSE(PlayerInternal::State(*player).inLiquid) << "no liquid tile here";
    // The first argument marks the player under water and the second marks the region toxic.
    // Without toxicity, the swimming suit keeps the player alive.
    player->SetUnderwaterRegion(true, false);
    EXPECT_TRUE(PlayerInternal::State(*player).inWater);
    EXPECT_EQ(player->GetDeathTimer(), 0.0f);
    player->SetUnderwaterRegion(true, true);
    // A toxic region burns with the full death time even though no liquid tile is touched.
    EXPECT_FLOAT_EQ(player->GetDeathTimer(), Player::kDeathTime);

    // Toxic counts only under water; with both suits nothing happens.
    PlayerInternal::State(*player).deathTimer = 0.0f;
    player->SetUnderwaterRegion(false, true);
    EXPECT_FALSE(PlayerInternal::State(*player).toxicRegion);
    EXPECT_FALSE(PlayerInternal::State(*player).inWater);
    player->GrantPowerup(kToxicSuit, true);
    player->SetUnderwaterRegion(true, true);
    EXPECT_EQ(player->GetDeathTimer(), 0.0f);
}

// A count saved at INT32_MAX is not increased by another death, so it cannot overflow.
TEST_F(PlayerHazardTest, ADeathCountSavedAtItsLimitStaysThere)
{
    player->SetDeathsCount(INT32_MAX);
    player->Kill();
    EXPECT_EQ(player->GetDeathsCount(), INT32_MAX);
    EXPECT_GT(player->GetDeathTimer(), 0.0f) << "the player dies all the same";
}

TEST_F(PlayerHazardTest, DeathFreezesThePlayerThenRespawnsAtTheCheckpointAndSaves)
{
    AddFloor(200.0f);
    Settle();
    // The false argument sets the regular checkpoint. The quick-set one, read with true below, is
    // expected to be set by the respawn itself.
    player->SetCheckpointPosition(false, NVec2(60.0f, 190.0f));
    // Room activation would hand over the region's tune: none may run.
    PlayerInternal::State(*player).musicTune = NString("(no region)");
    game->GetZuvuvEvedo()->StopAllTunes();

    player->Kill();
    // A fresh Kill starts the timer at 0.6 and counts one death.
    EXPECT_FLOAT_EQ(player->GetDeathTimer(), 0.6f);
    EXPECT_EQ(player->GetDeathsCount(), 1);
    EXPECT_EQ(PlayingPriorities(), std::vector<int32_t>{110});
    // Halfway through dying, a second Kill must neither restart the timer nor count again.
    PlayerInternal::State(*player).deathTimer = 0.3f;
    player->Kill();
    EXPECT_FLOAT_EQ(player->GetDeathTimer(), 0.3f) << "a second touch while dying adds nothing";
    EXPECT_EQ(player->GetDeathsCount(), 1);
    // Reset to the full time, so the loop below measures a whole death.
    PlayerInternal::State(*player).deathTimer = 0.6f;

    const NVec3 where = Position();
    int frozen = 0;
    while (player->GetDeathTimer() > 0.0f && frozen < 100) {
        // Right and jump are held on every step to show that the dying player ignores input and
        // keeps its position.
        Step({kRight, kJump});
        ++frozen;
        if (player->GetDeathTimer() > 0.0f) {
            EXPECT_EQ(Position(), where) << "step " << frozen;
        }
    }
    // 0.6 s at 60 steps per second is 36 steps. Float rounding of the countdown may need a 37th.
    EXPECT_TRUE(frozen == 36 || frozen == 37) << frozen;
    EXPECT_EQ(Position().x, 60.0f);
    // Respawned at the checkpoint's y of 190, the player then rests on the floor at 200 with y
    // 192.
    EXPECT_NEAR(Position().y, 192.0f, 0.05f) << "on the floor below the checkpoint";
    EXPECT_EQ(PlayerInternal::State(*player).landingTimer, 0.0f);
    EXPECT_TRUE(player->IsAlive());
    EXPECT_EQ(player->GetCheckpointPosition(true).x, 60.0f) << "the quick set at the respawn";
    EXPECT_NEAR(player->GetCheckpointPosition(true).y, 192.0f, 0.05f);
    EXPECT_GE(player->GetLastSaveTime(), 0.0f) << "saved";
    // The quick-save x is written to the saved data, not only kept in memory.
    EXPECT_EQ(atof(actortest::SavedDatum("CheckpointPositionX_QuickSave").c_str()), 60.0);
    EXPECT_STREQ(PlayerInternal::State(*player).musicTune.c_str(), "(no region)") << "the checkpoint's own room is not activated again";
    EXPECT_EQ(player->GetDeathsCount(), 1);
}

TEST_F(PlayerHazardTest, BubblesRiseOnlyInWaterThroughLiquidOrAnUnderwaterRegionsOpenTiles)
{
    player->GrantPowerup(kSwimmingSuit, true);
    // Tile column c of the test's set has collision type c; the cell above
    // the player's head (column 16, row 12 at (128, 112)) shows one of them.
    WorldMap& map = game->GetWorldMap();
    // Builds the test tile set whose column c carries collision type c. setAbove relies on this
    // layout.
    AddCollisionTypeTiles(8);
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{0, 0});
    WorldMapRoom& room = map(0, 0);
    auto setAbove = [&](int32_t type) {
        // The back layer is indexed column × kRoomRows + row, so column 16, row 12 is the cell
        // over the player's head.
        TileCell& cell = room.back[16 * MapFormat::kRoomRows + 12];
        cell.column = type;
        cell.row = 0;
        cell.kind = MapFormat::kCellStatic;
        cell.tileSet = 0;
    };
    // A fixed seed makes the random bubble intervals repeat from run to run.
    srand(40);
    struct Case {
        const char* name;
        int32_t above;
        bool region;
        bool inLiquid;
        bool bubble;
    };
    // A bubble needs water and an open cell above. The liquid flag alone bubbles only under liquid
    // tiles (types 4 and 6). An underwater region also bubbles under empty (0) and one-way (3)
    // cells, but not under solid ones (1).
    const Case cases[] = {
        {"dry", 4, false, false, false},
        {"water", 4, false, true, true},
        {"toxic water", 6, false, true, true},
        {"empty, in a liquid area", 0, false, true, false},
        {"empty, under water", 0, true, false, true},
        {"one-way, under water", 3, true, false, true},
        {"solid, under water", 1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setAbove(c.above);
        PlayerInternal::State(*player).inLiquid = c.inLiquid;
        PlayerInternal::State(*player).toxicLiquid = false;
        player->SetUnderwaterRegion(c.region, false);
        PlayerInternal::State(*player).bubbleTimer = 0.0f;
        const uint32_t before = Listed();
        // The timer starts at zero, so a bubble appears in this first update if the case allows
        // one.
        player->UpdateBubbles(kStep);
        ASSERT_EQ(Listed() - before, c.bubble ? 1u : 0u);
        if (c.bubble) {
            NEntity* bubble = game->GetListedEntities()[before];
            const NVec3 at = bubble->GetComponent<NSpatialComponent>()->GetCurrentState().position;
            EXPECT_EQ(at.x, 128.0f);
            EXPECT_EQ(at.y, 110.0f) << "two units over the player's middle";
        }
        // Whenever the player is in water, the update draws a new interval between 0.5 s and 2.5
        // s.
        if (PlayerInternal::State(*player).inWater) {
            EXPECT_GE(PlayerInternal::State(*player).bubbleTimer, 0.5f);
            EXPECT_LT(PlayerInternal::State(*player).bubbleTimer, 2.5f);
        }
    }

    // The interval counts down: no second bubble before it runs out.
    setAbove(4);
    PlayerInternal::State(*player).inLiquid = true;
    player->SetUnderwaterRegion(false, false);
    PlayerInternal::State(*player).bubbleTimer = 0.0f;
    uint32_t before = Listed();
    player->UpdateBubbles(kStep);
    const float interval = PlayerInternal::State(*player).bubbleTimer;
    int steps = 1;
    // Steps until a second bubble appears. The 200 guard ends the loop if none ever does.
    while (Listed() == before + 1 && steps < 200) {
        player->UpdateBubbles(kStep);
        ++steps;
    }
    // The steps after the first, taken before the second bubble appears, add up to the drawn
    // interval within one step.
    EXPECT_NEAR(float(steps - 1) * kStep, interval, kStep + 1e-4f);
    // Empties the map and the tile sets so later tests do not find this room.
    map.ClearRooms();
    map.tileSets.free();
}

}  // namespace
}  // namespace playertest
