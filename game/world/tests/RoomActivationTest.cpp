// Room activation: the collision faces of small hand-made rooms and their
// merge, and what an activation leaves in the game object, the world map
// and the player's region hooks.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/foundation/tests/LogCapture.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/world/MinimapComponent.h"
#include "game/world/RoomActivation.h"
#include "game/world/RoomTravel.h"
#include "game/world/tests/WorldTestSupport.h"
#include "game/actors/PlayerInternal.h"

namespace {

using Segments = std::vector<std::vector<int>>;  // {x0, y0, x1, y1, type}

// Copies each segment into a plain row of five ints, keeping the list's order, so gtest can
// compare whole lists and print any difference.
Segments ToTable(const NUtilVector<CollisionSegment>& segments)
{
    Segments table;
    for (uint32_t i = 0; i < segments.count; ++i) {
        const CollisionSegment& s = segments[i];
        table.push_back({s.x0, s.y0, s.x1, s.y1, s.type});
    }
    return table;
}

// The merge exactly as written out step by step, with its linear search:
// the reference the indexed merge must match.
void ReferenceMerge(NUtilVector<CollisionSegment>& list)
{
    // Segments join only when they run the same way on both axes. A rightward top face never
    // absorbs a leftward bottom face that starts at its end.
    auto sign = [](int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    // Passes repeat until one finds no join. A join can make a segment's new end meet another
    // segment that an earlier pass had already looked at.
    bool merged = true;
    while (merged && list.count > 0) {
        merged = false;
        for (uint32_t i = 0; i < list.count; ++i) {
            for (uint32_t j = 0; j < list.count; ++j) {
                const CollisionSegment& a = list[i];
                const CollisionSegment& b = list[j];
                // b continues a when it starts exactly where a ends and has the same type and
                // direction. Skipping j == i keeps a segment from joining itself, which a
                // zero-length one would otherwise do.
                if (j == i || b.x0 != a.x1 || b.y0 != a.y1 || b.type != a.type ||
                    sign(b.x1 - b.x0) != sign(a.x1 - a.x0) || sign(b.y1 - b.y0) != sign(a.y1 - a.y0))
                    continue;
                // a and b are references into the list, so b's end is copied into a before b is
                // erased. Example: {0,0,8,0,1} and {8,0,16,0,1} become {0,0,16,0,1}.
                list[i].x1 = b.x1;
                list[i].y1 = b.y1;
                list.erase(j, 1);
                merged = true;
                // The erase shifts later indices, so the inner scan stops and the outer loop moves
                // on with a fresh pair of references.
                break;
            }
        }
    }
}

// A map of one tile set whose tile (t, 0) has collision type t, for t of
// 0..8; every cell starts as tile (0, 0), empty.
class RoomFacesTest : public testing::Test {
protected:
    // One collision row of nine entries in which entry t holds type t, so a cell using tile column
    // t gets collision type t.
    void SetUp() override
    {
        TileSet tileSet;
        tileSet.collisionRows = 1;
        tileSet.collisionColumns = 9;
        for (uint8_t type = 0; type < 9; ++type)
            tileSet.collision.push(type);
        map.tileSets.push(tileSet);
    }

    // The back layer is stored column by column, kRoomRows cells to a column. The cell's tile
    // column is the collision type. With 8-unit cells, column 3 row 2 covers x 24..32, y 16..24.
    void Set(int roomX, int roomY, int column, int row, int type)
    {
        TileCell& cell = map(roomX, roomY).back[column * MapFormat::kRoomRows + row];
        cell = TileCell{type, 0, MapFormat::kCellStatic, 0};
    }

    // The faces of room (0, 0), merged.
    Segments Faces()
    {
        // Starts from an empty list on every call, so each check sees only the room's current
        // cells, built and merged.
        NUtilVector<CollisionSegment> segments;
        BuildRoomSegments(map, 0, 0, segments);
        MergeCollisionSegments(segments);
        return ToTable(segments);
    }

    // Keeps the segments whose two ends both lie on the line y = at (horizontal) or x = at
    // (vertical).
    static Segments On(const Segments& all, bool horizontal, int at)
    {
        Segments found;
        for (const std::vector<int>& s : all) {
            if (horizontal ? (s[1] == at && s[3] == at) : (s[0] == at && s[2] == at))
                found.push_back(s);
        }
        return found;
    }

    WorldMap map;
};

TEST_F(RoomFacesTest, FacesOfSmallRooms)
{
    // One solid cell gives four faces that wind around it: top rightward, right downward, bottom
    // leftward, left upward.
    Set(0, 0, 3, 2, 1);
    EXPECT_EQ(Faces(), (Segments{{24, 16, 32, 16, 1}, {32, 24, 24, 24, 1}, {24, 24, 24, 16, 1}, {32, 16, 32, 24, 1}}))
        << "top left to right, bottom right to left, left upward, right downward";

    // Cells 3..7 form one run, x 24..64. The walls between same-type cells vanish, and the merge
    // joins the five tops into one segment and the five bottoms into another, which leaves 4.
    for (int column = 4; column < 8; ++column)
        Set(0, 0, column, 2, 1);
    const Segments row = Faces();
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row, (Segments{{24, 16, 64, 16, 1}, {64, 24, 24, 24, 1}, {24, 24, 24, 16, 1}, {64, 16, 64, 24, 1}}));

    map.ClearRooms();
    Set(0, 0, 3, 2, 3);
    EXPECT_EQ(Faces(), (Segments{{24, 16, 32, 16, 3}})) << "a platform has its top face only";

    map.ClearRooms();
    // Water at row 3 spans y 24..32. Its top is listed twice on y 24: once as the water's face
    // (type 4, rightward) and once as an open side (0x80, leftward) toward the empty cell above.
    Set(0, 0, 3, 3, 4);
    const Segments water = Faces();
    EXPECT_EQ(On(water, true, 24), (Segments{{24, 24, 32, 24, 4}, {32, 24, 24, 24, 0x80}}))
        << "the water's top face and the open side above it";
    EXPECT_EQ(water.size(), 8u) << "four faces of water, four open sides";

    // With solid grass at column 4, the shared line x 32 carries the grass's upward face and the
    // water's downward face. No open side appears there, because open sides only border empty
    // cells.
    Set(0, 0, 4, 3, 1);
    const Segments beside = Faces();
    EXPECT_EQ(On(beside, false, 32), (Segments{{32, 32, 32, 24, 1}, {32, 24, 32, 32, 4}}));
    for (const std::vector<int>& s : On(beside, false, 32))
        EXPECT_NE(s[4], 0x80);

    map.ClearRooms();
    // The platform sits in the cell right above the toxic water, so that cell is not empty and the
    // water's top gets no open side.
    Set(0, 0, 3, 3, 6);
    Set(0, 0, 3, 2, 3);
    EXPECT_EQ(On(Faces(), true, 24), (Segments{{24, 24, 32, 24, 6}})) << "a platform over toxic water: no open side";
}

// Two solid cells of different types side by side, or one on the other,
// share no face: it would lie buried in rock. A hazard, a platform or a
// liquid beside a solid cell still parts from it.
TEST_F(RoomFacesTest, NoFaceLiesBetweenTwoSolidTypes)
{
    const struct {
        int left, right;
        size_t faces;  // of the pair side by side, merged
    } kPairs[] = {
        {1, 5, 6},  // grass and ice: top, bottom and outer sides only
        {8, 1, 6},  // moss and grass
        {7, 8, 6},  // metal and moss
        {1, 1, 4},  // one type: merged into one box
        {1, 2, 8},  // grass and spikes: the wall between them stays, both ways
        {1, 3, 5},  // a plank beside grass: its top face only
        {1, 4, 11}, // water beside grass: grass 4, water 4 and an open side on each empty side
    };
    // Each pair sits in row 2 at columns 3 and 4, meeting on x 32. For grass and ice (1, 5): two
    // tops, two bottoms and the two outer sides, 6 in all, because faces of different types never
    // merge.
    for (const auto& pair : kPairs) {
        SCOPED_TRACE(testing::Message() << "types " << pair.left << " and " << pair.right);
        map.ClearRooms();
        Set(0, 0, 3, 2, pair.left);
        Set(0, 0, 4, 2, pair.right);
        const Segments faces = Faces();
        EXPECT_EQ(faces.size(), pair.faces);
        // Only two different solid types must leave x 32 bare. A same-type pair has no wall
        // anyway, and pairs with spikes, a plank or water keep their faces there.
        const bool bothSolid = pair.left != pair.right && MapFormat::IsSolidCollision(uint8_t(pair.left)) &&
                               MapFormat::IsSolidCollision(uint8_t(pair.right));
        if (bothSolid) {
            EXPECT_TRUE(On(faces, false, 32).empty()) << "a face at x 32, between the two";
        }
    }

    // Stacked: grass under metal.
    map.ClearRooms();
    // Metal at row 2 over grass at row 3 meet on y 24. What is left is one top, one bottom and two
    // sides for each cell, unmerged across types, so 6.
    Set(0, 0, 3, 2, 7);
    Set(0, 0, 3, 3, 1);
    EXPECT_TRUE(On(Faces(), true, 24).empty()) << "a face at y 24, between the two";
    EXPECT_EQ(Faces().size(), 6u);
}

TEST_F(RoomFacesTest, ASharedBoundaryIsListedByBothRooms)
{
    // Room (1, 0) is reached once through the map's call operator and left with no cells set.
    map(1, 0);
    // Column 31 row 5 covers x 248..256, y 40..48, so its right face lies on the rooms' shared
    // edge, x 256.
    Set(0, 0, 31, 5, 1);
    NUtilVector<CollisionSegment> segments;
    EXPECT_EQ(BuildRoomSegments(map, 0, 0, segments), 0);
    EXPECT_EQ(BuildRoomSegments(map, 1, 0, segments), 1) << "the right face of the left room's cell";
    MergeCollisionSegments(segments);
    // The merge does not remove exact duplicates: the face built by each room survives, so it is
    // counted twice.
    int twice = 0;
    for (const std::vector<int>& s : ToTable(segments))
        twice += s == std::vector<int>{256, 40, 256, 48, 1} ? 1 : 0;
    EXPECT_EQ(twice, 2);

    // A cell on each side: nothing between them.
    Set(1, 0, 0, 5, 1);
    // Empties the list but keeps it for reuse, so the next builds start from nothing.
    segments.setSize(0);
    BuildRoomSegments(map, 0, 0, segments);
    BuildRoomSegments(map, 1, 0, segments);
    for (const std::vector<int>& s : ToTable(segments))
        EXPECT_FALSE(s[0] == 256 && s[2] == 256) << s[1];
    segments.free();

    // Faces of another room are placed from the current room's origin.
    RoomTravel(map).SetCurrentRoom(RoomCoords{1, 0});
    BuildRoomSegments(map, 1, 0, segments);
    ASSERT_GT(segments.count, 0u);
    EXPECT_EQ(ToTable(segments)[0], (std::vector<int>{0, 40, 8, 40, 1}));
    segments.free();
}

TEST_F(RoomFacesTest, TheIndexedMergeGivesTheStepByStepList)
{
    // Mixed rooms: runs, stairs, liquids, platforms, and a neighbour.
    const int types[] = {1, 1, 1, 4, 4, 6, 3, 3, 5, 7, 8, 2, 0, 1, 4, 0, 0, 3};
    int next = 0;
    for (int column = 0; column < 32; ++column) {
        for (int row = 0; row < 28; ++row) {
            // Scattered cells from the modulo pattern, every row below 20, and the diagonal where
            // column equals row, so the list has runs, steps and stacked liquids.
            if ((column * 7 + row * 3) % 5 == 0 || row > 20 || column == row)
                Set(0, 0, column, row, types[next++ % 18]);
        }
    }
    Set(1, 0, 0, 4, 1);
    NUtilVector<CollisionSegment> indexed;
    BuildRoomSegments(map, 0, 0, indexed);
    BuildRoomSegments(map, 1, 0, indexed);
    NUtilVector<CollisionSegment> reference;
    // The reference merge works on a copy taken before merging, so both merges start from the same
    // list in the same order.
    reference.copyFrom(indexed);
    // Over 200 segments makes the comparison cover many chained joins, not a handful.
    ASSERT_GT(indexed.count, 200u);
    MergeCollisionSegments(indexed);
    ReferenceMerge(reference);
    // Rows are compared in order, so the indexed merge must match both the result and the position
    // of every surviving segment.
    EXPECT_EQ(ToTable(indexed), ToTable(reference));
    indexed.free();
    reference.free();
}

// ============================================================================
// Activation in the game object
// ============================================================================

class ActivationTest : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        // The map's clear colour gets a distinct value so a test can tell whether a region's
        // colour replaced it.
        player = StartPlay({.logging = true});
        map().mapClearColour = NColor32(1, 2, 3, 255);
    }

    void TearDown() override
    {
        // Removes what the tests leave in the game: entities, rooms, regions, queued entity
        // instances and their room records. This runs before the base fixture's own TearDown.
        game->DestroyListedEntities(false);
        map().ClearRooms();
        map().regions.free();
        map().Reset();
        QuorvaneGameInternal::State(*game).pendingEntityInstances.free();
        QuorvaneGameInternal::State(*game).entityInstanceRooms.clear();
        apptest::QuorvaneGameTest::TearDown();
    }

    WorldMap& map() { return game->GetWorldMap(); }

    // Bounds are in rooms, and the maximum is exclusive by the bounds checked below. The metadata
    // text is parsed into the region's node here. With no colour given, hasColour stays false.
    void AddRegion(int x0, int y0, int x1, int y1, const char* metadata, bool colour = false,
                   NColor32 value = NColor32(0, 0, 0, 255))
    {
        MapRegion region;
        region.x0 = x0;
        region.y0 = y0;
        region.x1 = x1;
        region.y1 = y1;
        region.hasColour = colour;
        region.colour = value;
        region.metadataText = metadata;
        BuildMetadataNode(region.metadataText, region.metadata);
        map().regions.push(region);
    }

    // What the region hooks left on the player: its tune, its safe and
    // water flags and the speedrun course state. (The sheet needs a
    // renderer, the minimap a "Minimaps.ydd"; the Player's tests have both.)
    std::string Hooks()
    {
        // Packs the hook results into one string so a whole activation is checked by a single
        // comparison.
        const SpeedrunComponent* speedrun = player->GetComponent<SpeedrunComponent>();
        char text[256];
        snprintf(text, sizeof(text), "music %s, safe %d, underwater %d %d, speedrun %d %d %s",
                 PlayerInternal::State(*player).musicTune.c_str(), int(PlayerInternal::State(*player).safeRegion), int(PlayerInternal::State(*player).underwaterRegion),
                 int(PlayerInternal::State(*player).toxicRegion), int(speedrun->onCourse), int(speedrun->timerActive),
                 NameText(speedrun->courseId));
        return text;
    }

    Player* player = nullptr;
};

TEST_F(ActivationTest, RegionValuesReachThePlayerAndTheGame)
{
    map().mapBGMusic = "map.yms";
    map().mapToxic = true;
    // Regions one and two both contain room (1, 0); the third, at (5, 5), does not.
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{1, 0});
    AddRegion(0, 0, 2, 2, "<BGMusic Name=\"first.yms\"/><Underwater/><Minimap Build=\"0\"/>");
    AddRegion(1, 0, 3, 1, "<Sprite Name=\"alt.bmp\"/><Speedrun Active=\"yes\" Name=\"Course\"/>");
    AddRegion(5, 5, 6, 6, "<Safe/>");
    player->AddComponent<MinimapComponent>();

    game->GetRoomTravel().ActivateRoom();
    EXPECT_EQ(Hooks(), "music first.yms, safe 0, underwater 1 1, speedrun 1 1 Course")
        << "underwater without Toxic keeps the map's; the music of the earlier region stays";
    EXPECT_TRUE(player->GetComponent<MinimapComponent>()->pendingTouch);
    // Pixel bounds are measured from the current room (1, 0), using rooms of 256 x 224: left
    // (1-1)*256 = 0, right (3-1)*256 = 512, top 0, bottom 1*224 = 224.
    EXPECT_EQ(map().regionMinimum.x, 1) << "the later region's bounds";
    EXPECT_EQ(map().regionMinimum.y, 0);
    EXPECT_EQ(map().regionMaximum.x, 3);
    EXPECT_EQ(map().regionMaximum.y, 1);
    EXPECT_EQ(map().regionLeft, 0.0f);
    EXPECT_EQ(map().regionRight, 512.0f);
    EXPECT_EQ(map().regionTop, 0.0f);
    EXPECT_EQ(map().regionBottom, 224.0f);
    EXPECT_EQ(map().currentClearColour, NColor32(1, 2, 3, 255)) << "no region colour: the map's";
    EXPECT_EQ(game->GetRenderObjects().roomClearColour, NColor32(1, 2, 3, 255));

    // A later region naming music wins, and its colour is the clear colour.
    AddRegion(1, 0, 2, 1, "<BGMusic Name=\"later.yms\"/><Minimap Name=\"Mini\"/>", true, NColor32(9, 8, 7, 255));
    game->GetRoomTravel().ActivateRoom();
    EXPECT_EQ(Hooks(), "music later.yms, safe 0, underwater 1 1, speedrun 1 1 Course");
    EXPECT_EQ(map().regionMaximum.x, 2);
    EXPECT_EQ(map().currentClearColour, NColor32(9, 8, 7, 255));
    EXPECT_EQ(game->GetRenderObjects().roomClearColour, NColor32(9, 8, 7, 255));
}

TEST_F(ActivationTest, TheSilhouetteFlagWantsTheSilhouetteSheetOnAColour)
{
    const struct {
        const char* sprite;
        NColor32 colour;
        bool flag;
    } cases[] = {
        {"rozavosheetredux_silh.bmp", NColor32(0, 0, 0, 255), false},
        {"rozavosheetredux_silh.bmp", NColor32(0, 0, 1, 255), true},
        {"rozavosheetredux_silh.bmp", NColor32(0, 0, 0, 0), true},
        {"RozavoSheetRedux_Silh.bmp", NColor32(40, 0, 0, 255), false},
        {"", NColor32(40, 0, 0, 255), false},
    };
    // Across these cases the flag ends true only for the lowercase sheet name with a colour other
    // than opaque black. Both (0,0,1,255) and (0,0,0,0) count as a colour, while a differently
    // cased name or an empty one does not.
    for (const auto& c : cases) {
        map().regions.free();
        AddRegion(0, 0, 1, 1, (std::string("<Sprite Name=\"") + c.sprite + "\"/>").c_str(), true, c.colour);
        // The flag starts opposite to the expected value, so a match proves activation wrote it.
        QuorvaneGameInternal::State(*game).anaglyphSilhouetteFix = !c.flag;
        game->GetRoomTravel().ActivateRoom();
        EXPECT_EQ(QuorvaneGameInternal::State(*game).anaglyphSilhouetteFix, c.flag) << c.sprite;
    }
}

TEST_F(ActivationTest, EntityInstancesQueueBehindTheKeptOnesAndDebugStartsEmpty)
{
    // Rooms (0, 0) and (1, 0) fall inside the region (0,0)-(2,1). Room (4, 4) lies outside it, so
    // instance 77 must not be queued.
    map()(0, 0).entityInstances.push(5);
    map()(0, 0).entityInstances.push(6);
    map()(1, 0).entityInstances.push(9);
    map()(4, 4).entityInstances.push(77);
    AddRegion(0, 0, 2, 1, "");
    QuorvaneGameInternal::State(*game).pendingEntityInstances.push(40);
    QuorvaneGameInternal::State(*game).entityInstanceRooms[5] = RoomCoords{7, 7};
    QuorvaneGameInternal::State(*game).debugStarts.push(NHandle(12345));

    game->GetRoomTravel().ActivateRoom();
    // The entry already pending stays first, and the region's instances follow room by room: 40,
    // 5, 6, 9.
    ASSERT_EQ(QuorvaneGameInternal::State(*game).pendingEntityInstances.count, 4u);
    EXPECT_EQ(QuorvaneGameInternal::State(*game).pendingEntityInstances[0], 40u)
        << "kept by an earlier selective spawn";
    EXPECT_EQ(QuorvaneGameInternal::State(*game).pendingEntityInstances[1], 5u);
    EXPECT_EQ(QuorvaneGameInternal::State(*game).pendingEntityInstances[2], 6u);
    EXPECT_EQ(QuorvaneGameInternal::State(*game).pendingEntityInstances[3], 9u);
    EXPECT_EQ(QuorvaneGameInternal::State(*game).entityInstanceRooms[5].x, 0) << "the newer room replaces the older";
    EXPECT_EQ(QuorvaneGameInternal::State(*game).entityInstanceRooms[9].x, 1);
    EXPECT_EQ(QuorvaneGameInternal::State(*game).debugStarts.count, 0u);
}

TEST_F(ActivationTest, ARoomOutsideEveryRegionAndTheMapQueuesNothing)
{
    map()(0, 0).entityInstances.push(5);
    AddRegion(0, 0, 2, 2, "<BGMusic Name=\"region.yms\"/>");
    // No room exists at (50, -3), and it lies outside the region.
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{50, -3});
    {
        LogCapture log;
        game->GetRoomTravel().ActivateRoom();
        EXPECT_EQ(log.CountLinesWith({"Room (50, -3) does not exist."}), 1) << "diagnostics go to the log";
    }
    EXPECT_EQ(QuorvaneGameInternal::State(*game).pendingEntityInstances.count, 0u);
    // With no region, the bounds are the room alone: (50, -3) up to the exclusive (51, -2).
    EXPECT_EQ(map().regionMinimum.x, 50);
    EXPECT_EQ(map().regionMinimum.y, -3);
    EXPECT_EQ(map().regionMaximum.x, 51);
    EXPECT_EQ(map().regionMaximum.y, -2);
    EXPECT_EQ(Hooks(), "music , safe 0, underwater 0 0, speedrun 0 0 ") << "the map's defaults";

    // Without a player the region hooks are skipped, nothing else.
    RemovePlayer();
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{0, 0});
    game->GetRoomTravel().ActivateRoom();
    EXPECT_EQ(QuorvaneGameInternal::State(*game).pendingEntityInstances.count, 1u);
    // The fixture's pointer is cleared so no later step uses the removed player.
    player = nullptr;
}

}  // namespace
