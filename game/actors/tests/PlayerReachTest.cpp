// The game's Player and the content tool's reach solver on the same rooms,
// drawn as text: the Player is moved by a script of held keys through its
// own ticks over the room's real collision lines (room activation of an
// in-memory map), the solver from the same place with the same items. The
// cell the Player comes to stand in must be one the solver finds, and a
// cell the movement cannot reach (a ledge a cell higher than the jump, the
// water of a pool without the suit, the far side of the overworld's water)
// one the solver does not find: both move by the same steps.

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/collision/PhysicsComponent.h"
#include "game/actors/PlayerInternal.h"
#include "game/actors/tests/PlayerTestSupport.h"
#include "game/world/MapFormat.h"
#include "game/world/PlayerMovement.h"
#include "game/world/RoomTravel.h"
#include "tools/gamecontent/RoomReach.h"
#include "tools/gamecontent/tests/WalledRoomSupport.h"

namespace playertest {
namespace {

using Cell = std::pair<int, int>;  // column, row

// 28 rows of 32 cells: '#' solid, 'X' solid nothing holds, '=' one-way
// floor, '~' water, '.' empty.
uint8_t CellType(char code)
{
    switch (code) {
    case '#': return MapFormat::kCollisionSolid;
    case 'X': return MapFormat::kCollisionNoHug;
    case '=': return MapFormat::kCollisionPlatform;
    case '~': return MapFormat::kCollisionWater;
    default: return MapFormat::kCollisionEmpty;
    }
}

using walledroom::Walled;

// Keys held for a number of steps.
struct Hold {
    int steps;
    std::vector<int> keys;
};

struct Case {
    const char* what;
    std::vector<std::string> rows;
    bool overworld;
    std::vector<uint32_t> powerups;
    NVec2 start;
    std::vector<Hold> script;
    // Where the Player comes to stand (the cell its feet are on; on the
    // overworld the cell its centre is in), or dies.
    Cell landing;
    bool dies;
    // Cells the movement cannot reach from the start.
    std::vector<Cell> beyondReach;
};

// The cell under a platform Player's feet (which rest a skin's width above
// it), or an overworld Player's centre.
Cell CellOf(float x, float y, bool overworld)
{
    const float feet = overworld ? y : y + PlayerMovement::kPlatformHalfHeight + 1.0f;
    return {int(std::floor(x / 8.0f)), int(std::floor(feet / 8.0f))};
}

class PlayerReachTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        // The room lines' own types, as in play.
        Player::collisionLineTypeQuery = roomLineTypeQuery;
    }

    void TearDown() override
    {
        NSubroutineMgr::GetInstance()->Clear();
        game->GetWorldMap().ClearRooms();
        game->GetWorldMap().regions.free();
        game->GetWorldMap().tileSets.free();
        PlayerTest::TearDown();
    }

    // Room (0, 0) of a one-room map made of rows, active, in its region; a
    // tile set whose tile column is the collision type.
    void BuildRoom(const std::vector<std::string>& rows, bool overworld)
    {
        WorldMap& map = game->GetWorldMap();
        AddCollisionTypeTiles(9);
        WorldMapRoom& room = map(0, 0);
        for (int row = 0; row < MapFormat::kRoomRows; ++row) {
            for (int column = 0; column < MapFormat::kRoomColumns; ++column) {
                TileCell& cell = room.back[column * MapFormat::kRoomRows + row];
                cell.column = CellType(rows[size_t(row)][size_t(column)]);
                cell.row = 0;
                cell.kind = MapFormat::kCellStatic;
                cell.tileSet = 0;
            }
        }
        MapRegion region;
        region.x1 = 1;
        region.y1 = 1;
        map.regions.push(region);
        game->GetRoomTravel().SetCurrentRoom(RoomCoords{0, 0});
        player->SetOverworldMode(overworld);
        game->GetRoomTravel().ActivateRoom();
    }

    // Places the Player and lets it come to rest (on the overworld, the
    // lockout after the mode's switch runs out).
    void Place(const NVec2& at, bool overworld)
    {
        NSpatialComponent* spatial = player->GetComponent<NSpatialComponent>();
        spatial->GetCurrentState().position = NVec3(at.x, at.y, 0.0f);
        spatial->GetCurrentState().velocity = NVec3();
        spatial->SnapSpatialHistory();
        player->EnterPlay();
        if (overworld)
            Steps(20);
        else
            Settle();
    }

    // One step of 1/60 s with the keys held, as PlayerTest::Step.
    void StepHolding(const std::vector<int>& keys)
    {
        input = CompleteInputState();
        for (int key : keys)
            input.keys[key] = 1;
        clock.nextDelta = kStep;
        game->BeginFrame();
        game->RunFixedTicks();
        game->TickGameTimeGroup();
    }

    // Steps with no key until the Player stands still (or has died), at most
    // ten seconds.
    void ComeToRest(bool overworld, int deathsBefore)
    {
        for (int step = 0; step < 600; ++step) {
            if (Deaths() > deathsBefore)
                return;
            Step();
            const bool still = Velocity().x == 0.0f && (overworld || Grounded());
            if (still && step > 30)
                return;
        }
        ADD_FAILURE() << "the Player never came to rest";
    }

    int Deaths() { return player->GetDeathsCount(); }

    // What the solver finds from the same place with the same items.
    std::set<Cell> Solve(const Case& test)
    {
        gamecontent::ReachRoom room;
        for (int row = 0; row < MapFormat::kRoomRows; ++row) {
            for (int column = 0; column < MapFormat::kRoomColumns; ++column)
                room.SetType(column, row, CellType(test.rows[size_t(row)][size_t(column)]));
        }
        room.overworld = test.overworld;
        gamecontent::ReachAbilities abilities;
        for (uint32_t powerup : test.powerups) {
            abilities.doubleJump |= powerup == PlayerMovement::kDoubleJumpBoots;
            abilities.climb |= powerup == PlayerMovement::kClimbingGloves;
            abilities.swim |= powerup == PlayerMovement::kSwimmingSuit;
        }
        const NVec3 placed = Position();
        const gamecontent::ReachResult result =
            gamecontent::SolveRoom(room, abilities, {{placed.x, placed.y, 0.0f, -1}}, {});
        std::set<Cell> cells;
        for (const auto& [x, y] : result.standing)
            cells.insert(CellOf(float(x), float(y), test.overworld));
        return cells;
    }
};

constexpr uint32_t kBoots = PlayerMovement::kDoubleJumpBoots;
constexpr uint32_t kGloves = PlayerMovement::kClimbingGloves;
constexpr uint32_t kSuit = PlayerMovement::kSwimmingSuit;

// In a chimney two cells wide, Left held and Jump pressed anew every few
// steps: the gloves' wall jumps carry the Player from wall to wall and up;
// then on Left onto the shelf at the top and along it to the wall.
std::vector<Hold> ChimneyClimb()
{
    std::vector<Hold> script = {{4, {kLeft}}};
    for (int jump = 0; jump < 16; ++jump) {
        script.push_back({8, {kLeft, kJump}});
        script.push_back({1, {kLeft}});
    }
    script.push_back({120, {kLeft}});
    return script;
}

// Two ledges' heights apart by one cell, at the right of the room; the
// Player runs at them from the left and holds Right to the wall.
std::vector<std::string> Ledge(int top) { return Walled({{14, 30, top, 25, '#'}}); }

const std::vector<Hold> kFullJumpRight = {{24, {kRight}}, {40, {kRight, kJump}}, {200, {kRight}}};
const std::vector<Hold> kDoubleJumpRight = {
    {20, {kRight, kJump}}, {1, {kRight}}, {30, {kRight, kJump}}, {200, {kRight}}};
const std::vector<std::string> kChimney = Walled({{1, 13, 8, 25, '#'}, {16, 30, 8, 25, '#'}});
// A pool twelve cells deep beside a bank as high as its water.
const std::vector<std::string> kPool = Walled({{8, 30, 14, 25, '~'}, {1, 7, 14, 25, '#'}});

TEST_F(PlayerReachTest, ThePlayerLandsWhereTheSolverFindsAndNowhereItDoesNot)
{
    const Case cases[] = {
        {"a walk along the floor to the wall", Walled({}), false, {}, {40, 200}, {{200, {kRight}}}, {30, 26}, false,
         {}},
        {"a jump let go at once onto a step three cells high", Walled({{10, 30, 23, 25, '#'}}), false, {},
         {40, 200}, {{10, {kRight}}, {1, {kRight, kJump}}, {200, {kRight}}}, {30, 23}, false, {}},
        {"a held jump onto a ledge six cells high", Ledge(20), false, {}, {40, 200}, kFullJumpRight, {30, 20},
         false, {}},
        {"the same jump under a ledge seven cells high", Ledge(19), false, {}, {40, 200}, kFullJumpRight,
         {13, 26}, false, {{14, 19}, {22, 19}, {30, 19}}},
        {"the boots' air jump onto a ledge ten cells high", Ledge(16), false, {kBoots}, {40, 200}, kDoubleJumpRight,
         {30, 16}, false, {}},
        {"the same under a ledge eleven cells high", Ledge(15), false, {kBoots}, {40, 200}, kDoubleJumpRight,
         {13, 26}, false, {{14, 15}, {22, 15}, {30, 15}}},
        {"the gloves climb a chimney onto the shelf at its top", kChimney, false, {kGloves}, {120, 200},
         ChimneyClimb(), {1, 8}, false, {}},
        {"the boots do not climb the same chimney", kChimney, false, {kBoots}, {120, 200}, ChimneyClimb(),
         {14, 26}, false, {{1, 8}, {5, 8}, {20, 8}}},
        {"the suit's jump from the floor of a pool onto its bank", kPool, false, {kSuit}, {30, 104},
         {{30, {kRight}}, {150, {}}, {120, {kLeft, kJump}}}, {1, 14}, false, {}},
        {"down drops through a plank from wall to wall", Walled({{1, 30, 14, 14, '='}}), false, {}, {40, 104},
         {{1, {kDown}}, {10, {}}}, {5, 26}, false, {}},
        {"on the overworld a step into water is refused, the suit held", Walled({{16, 17, 1, 25, '~'}}), true,
         {kSuit}, {104, 104}, {{60, {kRight}}}, {15, 13}, false, {{17, 13}, {19, 13}, {25, 13}}},
        // Last: the death's respawn is still to come.
        {"into the pool without the suit", kPool, false, {}, {30, 104}, {{40, {kRight}}}, {0, 0}, true,
         {{10, 26}, {20, 26}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        BuildRoom(test.rows, test.overworld);
        for (uint32_t powerup : {kBoots, kGloves, kSuit})
            player->GrantPowerup(powerup, false);
        for (uint32_t powerup : test.powerups)
            player->GrantPowerup(powerup, true);
        Place(test.start, test.overworld);
        if (HasFatalFailure())
            return;
        const std::set<Cell> found = Solve(test);
        const int deathsBefore = Deaths();
        for (const Hold& hold : test.script) {
            for (int step = 0; step < hold.steps && Deaths() == deathsBefore; ++step)
                StepHolding(hold.keys);
        }
        ComeToRest(test.overworld, deathsBefore);
        EXPECT_EQ(Deaths() > deathsBefore, test.dies);
        if (!test.dies) {
            const NVec3 at = Position();
            const Cell landed = CellOf(at.x, at.y, test.overworld);
            EXPECT_EQ(landed, test.landing) << "the Player stands at " << at;
            std::string row;
            for (const Cell& cell : found) {
                if (cell.second == landed.second)
                    row += " " + std::to_string(cell.first);
            }
            EXPECT_EQ(found.count(landed), 1u)
                << "the solver does not find the cell the Player stands in; in its row it finds" << row;
        }
        for (const Cell& cell : test.beyondReach)
            EXPECT_EQ(found.count(cell), 0u) << "the solver finds (" << cell.first << ", " << cell.second << ")";
        game->GetWorldMap().ClearRooms();
        game->GetWorldMap().regions.free();
        game->GetWorldMap().tileSets.free();
    }
}

}  // namespace
}  // namespace playertest
