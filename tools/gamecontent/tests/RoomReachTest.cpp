// The reach solver on small rooms drawn as text, one per fault it must find:
// a gap in a wall, a gem in rock, a ledge a running jump reaches (and one
// only the boots reach), a pool only the suit crosses, a chimney only the
// gloves climb, spikes on the way, a pocket with no way out, a shaft of
// water too deep to jump out of.

#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/gamecontent/ReachCheck.h"
#include "tools/gamecontent/RoomReach.h"

namespace {

using gamecontent::ReachAbilities;
using gamecontent::ReachBox;
using gamecontent::ReachCrossing;
using gamecontent::ReachResult;
using gamecontent::ReachRoom;
using gamecontent::ReachStart;
using gamecontent::SolveRoom;

// 28 rows of 32 cells: '#' solid, 'X' solid nothing holds, '=' one-way
// floor, '^' hazard, '~' water, '.' empty.
ReachRoom Draw(const std::vector<std::string>& rows)
{
    ReachRoom room;
    EXPECT_EQ(rows.size(), 28u);
    for (int row = 0; row < int(rows.size()); ++row) {
        EXPECT_EQ(rows[size_t(row)].size(), 32u) << "row " << row;
        for (int column = 0; column < int(rows[size_t(row)].size()); ++column) {
            uint8_t type = MapFormat::kCollisionEmpty;
            switch (rows[size_t(row)][size_t(column)]) {
            case '#': type = MapFormat::kCollisionSolid; break;
            case 'X': type = MapFormat::kCollisionNoHug; break;
            case '=': type = MapFormat::kCollisionPlatform; break;
            case '^': type = MapFormat::kCollisionHazard; break;
            case '~': type = MapFormat::kCollisionWater; break;
            default: break;
            }
            room.SetType(column, row, type);
        }
    }
    return room;
}

// A room closed on every side but the rows given, with the floor's top at
// y 208 (row 26).
std::vector<std::string> Box()
{
    std::vector<std::string> rows(28, "#..............................#");
    rows[0] = std::string(32, '#');
    rows[26] = std::string(32, '#');
    rows[27] = std::string(32, '#');
    return rows;
}

// A gem's touch box (half extents 6) at a cell's centre.
ReachBox Gem(int column, int row) { return {float(column * 8 + 4), float(row * 8 + 4), 6.0f, 6.0f}; }

// Standing on the floor at x.
ReachStart On(float x) { return {x, 200.0f, 0.0f}; }

bool Crosses(const ReachResult& result, int side)
{
    for (const ReachCrossing& crossing : result.crossings) {
        if (crossing.side == side)
            return true;
    }
    return false;
}

const ReachAbilities kNothing{};
const ReachAbilities kBoots{true, false, false, false};
const ReachAbilities kGloves{false, true, false, false};
const ReachAbilities kSuit{false, false, true, false};

TEST(RoomReach, AGapInAWallIsAWayOutAndAClosedRoomHasNone)
{
    std::vector<std::string> rows = Box();
    EXPECT_TRUE(SolveRoom(Draw(rows), kNothing, {On(128)}, {}).crossings.empty());

    // Rows 22-25 of the left wall open: walking out.
    for (int row = 22; row <= 25; ++row)
        rows[size_t(row)][0] = '.';
    const ReachResult walkOut = SolveRoom(Draw(rows), kNothing, {On(128)}, {});
    EXPECT_TRUE(Crosses(walkOut, MapFormat::kEdgeLeft));
    EXPECT_FALSE(Crosses(walkOut, MapFormat::kEdgeRight));

    // Open high in the wall (rows 8-11, 120 units above the floor): only
    // the boots do not reach it either; a double jump's 85 units fall short.
    rows = Box();
    for (int row = 8; row <= 11; ++row)
        rows[size_t(row)][31] = '.';
    EXPECT_FALSE(Crosses(SolveRoom(Draw(rows), kBoots, {On(128)}, {}), MapFormat::kEdgeRight));
    // Open at rows 17-20 (its bottom 40 units up): a single jump gets out.
    rows = Box();
    for (int row = 17; row <= 20; ++row)
        rows[size_t(row)][31] = '.';
    EXPECT_TRUE(Crosses(SolveRoom(Draw(rows), kNothing, {On(128)}, {}), MapFormat::kEdgeRight));
}

TEST(RoomReach, AGemInRockIsNeverTouchedAndOneInTheOpenIs)
{
    std::vector<std::string> rows = Box();
    // A block of rock on the floor at columns 20-25, rows 20-25.
    for (int row = 20; row <= 25; ++row)
        rows[size_t(row)].replace(20, 6, "######");
    const ReachResult result =
        SolveRoom(Draw(rows), kBoots, {On(64)}, {Gem(22, 23), Gem(10, 24), Gem(22, 18)});
    ASSERT_EQ(result.touched.size(), 3u);
    EXPECT_FALSE(result.touched[0]);  // inside the rock
    EXPECT_TRUE(result.touched[1]);   // on the floor
    EXPECT_TRUE(result.touched[2]);   // on the rock's top
}

TEST(RoomReach, ARunningJumpReachesALedgeTheBootsOnlyReachHigher)
{
    struct Case {
        const char* name;
        int ledgeRow;  // the ledge's top row (columns 20-30)
        bool withoutBoots;
        bool withBoots;
    };
    const Case cases[] = {
        // 40 units up, 56 to the right of the start: a running jump.
        {"low ledge", 21, true, true},
        // 72 units up: higher than one jump's 52, lower than two.
        {"high ledge", 17, false, true},
        // 128 units up: higher than both.
        {"ceiling ledge", 10, false, false},
    };
    for (const Case& row : cases) {
        std::vector<std::string> rows = Box();
        for (int r = row.ledgeRow; r <= 25; ++r)
            rows[size_t(r)].replace(20, 11, std::string(11, 'X'));
        const std::vector<ReachBox> top = {Gem(26, row.ledgeRow - 2)};
        EXPECT_EQ(SolveRoom(Draw(rows), kNothing, {On(104)}, top).touched[0], row.withoutBoots) << row.name;
        EXPECT_EQ(SolveRoom(Draw(rows), kBoots, {On(104)}, top).touched[0], row.withBoots) << row.name;
    }
}

TEST(RoomReach, APoolOnlyTheSuitCrosses)
{
    std::vector<std::string> rows = Box();
    // Floors at row 23 on both sides of a pool twenty cells wide (160
    // units, more than a late double jump carries) and three deep.
    for (int r = 23; r <= 25; ++r)
        rows[size_t(r)] = "#####~~~~~~~~~~~~~~~~~~~~#######";
    const ReachRoom room = Draw(rows);
    const std::vector<ReachBox> farSide = {Gem(28, 22)};
    const ReachStart start{24.0f, 176.0f, 0.0f};
    EXPECT_FALSE(SolveRoom(room, kNothing, {start}, farSide).touched[0]);
    EXPECT_FALSE(SolveRoom(room, kBoots, {start}, farSide).touched[0]);
    EXPECT_TRUE(SolveRoom(room, kSuit, {start}, farSide).touched[0]);
}

TEST(RoomReach, OnlyTheGlovesClimbAChimneyAndNotOneOfMetal)
{
    for (const char wall : {'#', 'X'}) {
        // A chimney two cells wide (columns 8-9) from the open floor up
        // through the ceiling, 144 units: higher than a double jump.
        std::vector<std::string> rows(28);
        rows[0] = "########..######################";
        for (int r = 1; r <= 17; ++r) {
            rows[size_t(r)] = std::string(32, '#');
            rows[size_t(r)][7] = wall;
            rows[size_t(r)][8] = '.';
            rows[size_t(r)][9] = '.';
            rows[size_t(r)][10] = wall;
        }
        for (int r = 18; r <= 25; ++r)
            rows[size_t(r)] = "#......................#########";
        rows[26] = std::string(32, '#');
        rows[27] = std::string(32, '#');
        ReachRoom room = Draw(rows);
        room.closed[MapFormat::kEdgeTop] = false;
        EXPECT_FALSE(Crosses(SolveRoom(room, kBoots, {On(40)}, {}), MapFormat::kEdgeTop)) << wall;
        EXPECT_EQ(Crosses(SolveRoom(room, kGloves, {On(40)}, {}), MapFormat::kEdgeTop), wall == '#') << wall;
        // With nothing up there, rising past the top is still a way out of
        // the map (the game keeps the Player in the room, out of the
        // picture), and the roof above it leads off by a side.
        room.closed[MapFormat::kEdgeTop] = true;
        const ReachResult roof = SolveRoom(room, kGloves, {On(40)}, {});
        EXPECT_EQ(Crosses(roof, MapFormat::kEdgeTop), wall == '#') << wall;
        EXPECT_EQ(Crosses(roof, MapFormat::kEdgeLeft) || Crosses(roof, MapFormat::kEdgeRight), wall == '#') << wall;
    }
}

// A side with no room behind it holds the Player as a wall: above the
// room's top, out of sight, that is no way out; where it can be seen, the
// opening is still one. A bottom with nothing below is a pit, not a way on.
TEST(RoomReach, ASideOntoNothingHoldsAboveTheTopAndIsAWayOutWhereSeen)
{
    // A room open above (nothing up there) with a pillar at the left wall
    // whose top is the floor of a jump over the room's top.
    std::vector<std::string> rows(28, "#..............................#");
    for (int r = 0; r <= 5; ++r)
        rows[size_t(r)] = "................................";
    for (int r = 4; r <= 25; ++r)
        rows[size_t(r)].replace(0, 4, "####");
    rows[26] = std::string(32, '#');
    rows[27] = std::string(32, '#');
    // Steps up to the pillar's top (y 32) from the floor.
    for (const auto& [row, column] : std::vector<std::pair<int, int>>{{21, 8}, {16, 14}, {11, 8}})
        rows[size_t(row)].replace(size_t(column), 4, "====");
    ReachRoom room = Draw(rows);
    // With a room to the left, the pillar's top and the flight over the
    // room's top lead there.
    room.closed[MapFormat::kEdgeLeft] = false;
    EXPECT_TRUE(Crosses(SolveRoom(room, kBoots, {On(128)}, {}), MapFormat::kEdgeLeft));
    // With none, the rows 0-3 on the left are an opening onto nothing.
    room.closed[MapFormat::kEdgeLeft] = true;
    EXPECT_TRUE(Crosses(SolveRoom(room, kBoots, {On(128)}, {}), MapFormat::kEdgeLeft));
    // Closed at the rows the Player can be seen in, only the flights above
    // the top reach the side, and it holds them.
    for (int r = 0; r <= 3; ++r)
        room.SetType(0, r, MapFormat::kCollisionSolid);
    room.closed[MapFormat::kEdgeLeft] = false;
    EXPECT_TRUE(Crosses(SolveRoom(room, kBoots, {On(128)}, {}), MapFormat::kEdgeLeft));
    room.closed[MapFormat::kEdgeLeft] = true;
    EXPECT_FALSE(Crosses(SolveRoom(room, kBoots, {On(128)}, {}), MapFormat::kEdgeLeft));

    // A hole in the floor: a way down with a room below, a pit without.
    std::vector<std::string> holed = Box();
    holed[26].replace(20, 4, "....");
    holed[27].replace(20, 4, "....");
    ReachRoom pit = Draw(holed);
    pit.closed[MapFormat::kEdgeBottom] = false;
    EXPECT_TRUE(Crosses(SolveRoom(pit, kNothing, {On(64)}, {}), MapFormat::kEdgeBottom));
    pit.closed[MapFormat::kEdgeBottom] = true;
    EXPECT_TRUE(SolveRoom(pit, kNothing, {On(64)}, {}).crossings.empty());
}

TEST(RoomReach, SpikesStopTheWalkAndAJumpClearsThem)
{
    std::vector<std::string> rows = Box();
    rows[25].replace(12, 2, "^^");
    const std::vector<ReachBox> beyond = {Gem(20, 24)};
    EXPECT_TRUE(SolveRoom(Draw(rows), kNothing, {On(64)}, beyond).touched[0]);
    // A row of spikes as wide as the room's middle: nothing gets over.
    // Spikes from column 8 to 17 under a ceiling 40 units above the floor
    // from column 12 on: no jump rises enough to carry over them.
    rows[25].replace(8, 10, "^^^^^^^^^^");
    for (int r = 1; r <= 20; ++r)
        rows[size_t(r)].replace(8, 12, std::string(12, '#'));
    EXPECT_FALSE(SolveRoom(Draw(rows), kBoots, {On(40)}, beyond).touched[0]);
}

}  // namespace

// A flight keeps the air jumps it used over a side: one passed on to the
// next room starts with what it had left, so two rooms cannot hand a flight
// back and forth to climb without end.
TEST(RoomReach, AnArrivalInTheAirHasOnlyTheAirJumpsItHadLeft)
{
    std::vector<std::string> rows = Box();
    // A gap from y 96 to 120, out of the floor's reach with both jumps,
    // over a wall of spikes (no standing in it or under it).
    for (int r = 12; r <= 14; ++r)
        rows[size_t(r)][31] = '.';
    for (int r = 15; r <= 25; ++r)
        rows[size_t(r)][31] = '^';
    // 16 units over the start: only the boots' jump from the fall reaches it.
    const std::vector<ReachBox> gem = {Gem(26, 11)};
    for (int airJumps : {-1, 1, 0}) {
        const ReachResult result = SolveRoom(Draw(rows), kBoots, {{250.0f, 108.0f, 0.0f, airJumps}}, gem);
        EXPECT_EQ(result.touched[0], airJumps != 0) << airJumps;
        bool withJumpLeft = false;
        for (const ReachCrossing& crossing : result.crossings)
            withJumpLeft = withJumpLeft || crossing.airJumps > 0;
        EXPECT_TRUE(Crosses(result, MapFormat::kEdgeRight)) << airJumps;
        EXPECT_EQ(withJumpLeft, airJumps != 0) << airJumps;
    }
}

// Down drops through a one-way floor: a plank that closes a shaft from the
// room above is no trap, and the floor under it is reached.
TEST(RoomReach, APlankAcrossAShaftIsDroppedThrough)
{
    std::vector<std::string> rows = Box();
    rows[0] = "####################....########";
    for (int r = 1; r <= 3; ++r)
        rows[size_t(r)] = rows[0];
    rows[4] = "#..................======......#";
    ReachRoom room = Draw(rows);
    room.closed[MapFormat::kEdgeTop] = false;
    const std::vector<ReachBox> floor = {Gem(6, 24)};
    // Falling in from above at the shaft lands on the plank.
    const ReachResult result = SolveRoom(room, kNothing, {{176.0f, 1.0f, 0.0f, 0}}, floor);
    EXPECT_TRUE(result.touched[0]);
    EXPECT_TRUE(result.seen);
    // A solid floor in its place is a trap.
    rows[4] = "#..................######......#";
    EXPECT_FALSE(SolveRoom(Draw(rows), kNothing, {{176.0f, 1.0f, 0.0f, 0}}, floor).touched[0]);
}

// The places of a room's graph from which neither a death nor a side
// crossed is reached (the rooms here have rooms on every side but the top).
std::vector<gamecontent::ReachNode> Stuck(const gamecontent::ReachGraph& graph)
{
    std::vector<std::vector<int>> next;
    std::vector<bool> leads;
    for (const gamecontent::ReachNode& node : graph.nodes) {
        next.push_back(node.next);
        leads.push_back(node.dies || !node.crossings.empty());
    }
    const std::vector<bool> leaves = gamecontent::ReachesAny(next, leads);
    std::vector<gamecontent::ReachNode> stuck;
    for (size_t index = 0; index < graph.nodes.size(); ++index) {
        if (!leaves[index] && graph.nodes[index].kind != gamecontent::ReachNode::kStart)
            stuck.push_back(graph.nodes[index]);
    }
    return stuck;
}

// A ledge (columns 9-20, its top at row ledgeRow) whose left end drops into
// a pocket (columns 1-8) walled up to it and whose right end drops to a
// floor with a way out on the right; both floors at one height.
std::vector<std::string> Pocket(int ledgeRow)
{
    std::vector<std::string> rows = Box();
    for (int r = ledgeRow; r <= 25; ++r)
        std::fill_n(rows[size_t(r)].begin() + 9, 2, '#');
    std::fill_n(rows[size_t(ledgeRow)].begin() + 9, 12, '#');
    for (int r = 22; r <= 25; ++r)
        rows[size_t(r)][31] = '.';
    return rows;
}

// The ledge 128 units up. What each stretch of floor can reach is its own:
// the pocket is stuck, unless what lies in it kills.
TEST(RoomReach, EachStretchOfFloorKnowsItsOwnWayOut)
{
    const struct {
        const char* what;
        const char* pocketRow;  // row 25, columns 1-8
        ReachAbilities abilities;
        bool stuck;
    } cases[] = {
        {"an empty pocket", "........", kNothing, true},
        {"spikes in the pocket", "...^^...", kNothing, false},
        {"water in the pocket, without the suit", "~~~~~~~~", kNothing, false},
        {"water in the pocket, with the suit", "~~~~~~~~", kSuit, true},
    };
    for (const auto& test : cases) {
        std::vector<std::string> rows = Pocket(10);
        std::copy_n(test.pocketRow, 8, rows[25].begin() + 1);
        gamecontent::RoomSolver solver(Draw(rows), test.abilities, {});
        EXPECT_GE(solver.Add({120.0f, 72.0f, 0.0f}), 0) << test.what;
        solver.Run();
        ASSERT_TRUE(Crosses(solver.Result(), MapFormat::kEdgeRight)) << test.what;
        const std::vector<gamecontent::ReachNode> stuck = Stuck(solver.Graph());
        EXPECT_EQ(!stuck.empty(), test.stuck) << test.what;
        for (const gamecontent::ReachNode& node : stuck)
            EXPECT_LT(node.x, 72.0f) << test.what << ": only the pocket is stuck";
    }
}

// A swimmer moves as a platformer with the water's numbers: it sinks, and
// only a jump from the bed, a wall or the boots' air jump lifts it. The
// pocket is a shaft with water from waterRow down; the start stands on the
// ledge.
TEST(RoomReach, ASwimmerClimbsOutOnlyWhereTheWaterJumpReaches)
{
    const ReachAbilities suitAndBoots{true, false, true, false};
    const struct {
        const char* what;
        int wallRow;
        int waterRow;  // 28: none
        bool underwater;
        ReachAbilities abilities;
        bool stuck;
    } cases[] = {
        // The surface 112 units above the bed, the ledge 128: the water
        // jump's 104 units do not reach the surface.
        {"deep water", 10, 11, false, kSuit, true},
        // The ledge 88 units up, the surface just over it: the water jump
        // clears what a jump on land (52) does not.
        {"water over a low ledge", 15, 14, false, kSuit, false},
        {"no water, a low ledge", 15, 28, false, kSuit, true},
        // An underwater region is water everywhere, cells or none: 88 units
        // up the water jump gets out; 120 up only with the boots' air jump.
        {"an underwater room, a low ledge", 15, 28, true, kSuit, false},
        {"an underwater room, a high ledge", 11, 28, true, kSuit, true},
        {"an underwater room, a high ledge, the boots", 11, 28, true, suitAndBoots, false},
    };
    for (const auto& test : cases) {
        std::vector<std::string> rows = Pocket(test.wallRow);
        for (int r = test.waterRow; r <= 25; ++r)
            rows[size_t(r)].replace(1, 8, "~~~~~~~~");
        ReachRoom room = Draw(rows);
        room.underwater = test.underwater;
        gamecontent::RoomSolver solver(room, test.abilities, {});
        EXPECT_GE(solver.Add({120.0f, float(test.wallRow * 8) - 8.0f, 0.0f}), 0) << test.what;
        solver.Run();
        ASSERT_TRUE(Crosses(solver.Result(), MapFormat::kEdgeRight)) << test.what;
        const std::vector<gamecontent::ReachNode> stuck = Stuck(solver.Graph());
        EXPECT_EQ(!stuck.empty(), test.stuck) << test.what;
        for (const gamecontent::ReachNode& node : stuck) {
            EXPECT_LT(node.x, 72.0f) << test.what << ": only the shaft is stuck";
            EXPECT_EQ(node.wet, test.waterRow < 28 || test.underwater) << test.what;
        }
    }
}

// A roof out of the picture, above the room's top, is no place in the room.
TEST(RoomReach, ARoofAboveThePictureIsNotSeen)
{
    std::vector<std::string> rows(28, std::string(32, '#'));
    ReachRoom room = Draw(rows);
    // Arriving on the roof over its left side (from a neighbour's flight).
    const ReachResult roof = SolveRoom(room, kBoots, {{4.0f, -9.0f, 0.0f, 0}}, {});
    EXPECT_TRUE(roof.anything);
    EXPECT_FALSE(roof.seen);
    rows[1] = "#..............................#";
    rows[2] = rows[1];
    room = Draw(rows);
    EXPECT_TRUE(SolveRoom(room, kBoots, {{128.0f, 16.0f, 0.0f, 0}}, {}).seen);
}

// The HUD minimap's frame covers the screen's top right (x 200-240, y 16-48).
// In a room of its own the screen is the room; in a region of more rooms the
// camera follows the Player (within its dead zone) and stays inside the
// region, so a spot there is covered only near the region's own edges.
TEST(RoomReach, TheMinimapCoversWhatTheCameraPutsUnderIt)
{
    struct Case {
        const char* name;
        ReachBox box;
        float left, top, right, bottom;  // the region, in the room's units
        bool under;
    };
    const Case cases[] = {
        {"one room: under the frame", {220.0f, 32.0f, 5.0f, 8.0f}, 0.0f, 0.0f, 256.0f, 224.0f, true},
        {"one room: just left of it", {190.0f, 32.0f, 5.0f, 8.0f}, 0.0f, 0.0f, 256.0f, 224.0f, false},
        {"one room: just below it", {220.0f, 60.0f, 5.0f, 8.0f}, 0.0f, 0.0f, 256.0f, 224.0f, false},
        // The left room of two side by side: the camera centres near the
        // Player at the shared side, far from the frame.
        {"two wide: by the shared side", {243.0f, 32.0f, 5.0f, 8.0f}, 0.0f, 0.0f, 512.0f, 224.0f, false},
        // The right room of the two, at the region's right end: held there.
        {"two wide: at the right end", {220.0f, 32.0f, 5.0f, 8.0f}, -256.0f, 0.0f, 256.0f, 224.0f, true},
        // The lower room of two, high up: the camera scrolls up with it.
        {"two high: at the top of the lower", {220.0f, 32.0f, 5.0f, 8.0f}, 0.0f, -224.0f, 256.0f, 224.0f, false},
    };
    for (const Case& row : cases)
        EXPECT_EQ(gamecontent::UnderMinimap(row.box, row.left, row.top, row.right, row.bottom), row.under) << row.name;
}

// The camera follows the Player, not the thing: in the right room of two
// side by side, a gem at the top of the room is far right of the frame
// while the Player stands by it, but the Player on the room's west ledges
// pulls the camera west and puts the gem under the frame.
TEST(RoomReach, TheMinimapCoversWhatTheCameraPutsUnderItFromWhereThePlayerStands)
{
    struct Case {
        const char* name;
        ReachBox box;
        float viewerX, viewerY;
        bool under;
    };
    const Case cases[] = {
        {"high, the Player by it", {104.0f, 36.0f, 5.0f, 8.0f}, 104.0f, 36.0f, false},
        {"high, the Player on the west ledges", {104.0f, 36.0f, 5.0f, 8.0f}, 24.0f, 108.0f, true},
        {"high, the Player at the east end", {104.0f, 36.0f, 5.0f, 8.0f}, 232.0f, 108.0f, false},
        {"low enough, the Player on the west ledges", {80.0f, 64.0f, 5.0f, 8.0f}, 24.0f, 108.0f, false},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(gamecontent::UnderMinimap(row.box, row.viewerX, row.viewerY, -256.0f, 0.0f, 256.0f, 224.0f),
                  row.under)
            << row.name;
    }
}
