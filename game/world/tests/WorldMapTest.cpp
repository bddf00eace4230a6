// The world map model: stepping into neighbouring rooms, cell look-ups of
// present, missing and inserted rooms, collision types of every cell kind
// with out-of-range indices, and the custom-tile choice with the player's
// powerups.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/foundation/XmlFile.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/world/WorldMap.h"

namespace {

// Tile set 0: a 4 x 4 collision table whose tile (c, r) has type 10 c + r,
// except tile (0, 0), which is solid; an animated tile of frames (2, 1) and
// (3, 3); a custom tile whose variants are (1, 2) and (2, 2).
TileSet MakeTileSet()
{
    TileSet tileSet;
    tileSet.collisionRows = 4;
    tileSet.collisionColumns = 4;
    tileSet.collision.setSize(16);
    // The table is column-major, index column * 4 + row, so tile (2, 3) lands at index 11 and
    // holds type 23; the cases below derive their expected types the same way.
    for (int32_t column = 0; column < 4; ++column) {
        for (int32_t row = 0; row < 4; ++row)
            tileSet.collision[uint32_t(column * 4 + row)] = uint8_t(10 * column + row);
    }
    // Index 0 is tile (0, 0); making it solid lets every case that falls back to tile (0, 0) show
    // as solid rather than as type 0, which reads the same as no collision.
    tileSet.collision[0] = MapFormat::kCollisionSolid;
    AnimatedTile animated;
    animated.frames.push({2, 1});
    animated.frames.push({3, 3});
    tileSet.animatedTiles.push(animated);
    CustomTile custom;
    custom.variants.setSize(2);
    custom.variants[0].column = 1;
    custom.variants[0].row = 2;
    custom.variants[1].column = 2;
    custom.variants[1].row = 2;
    tileSet.customTiles.push(custom);
    return tileSet;
}

// A layer stores its cells column-major, column * kRoomRows + row, and map(roomX, roomY) creates
// the room if it is missing.
void SetBack(WorldMap& map, int32_t roomX, int32_t roomY, int32_t column, int32_t row, TileCell cell)
{
    map(roomX, roomY).back[column * MapFormat::kRoomRows + row] = cell;
}

TEST(WorldMapTest, NormalisingStepsIntoNeighbouringRooms)
{
    struct Case {
        int32_t roomX, roomY, column, row;
        int32_t wantRoomX, wantRoomY, wantColumn, wantRow;
    };
    // Rooms are 32 columns by 28 rows and the step rounds toward minus infinity: column -33 is -2
    // * 32 + 31, giving room 3 - 2 = 1 and column 31, and row -29 is -2 * 28 + 27, giving room -2
    // - 2 = -4 and row 27. A cell already inside, even (31, 27), stays put.
    const Case cases[] = {
        {0, 0, 5, 6, 0, 0, 5, 6},
        {0, 0, -1, 5, -1, 0, 31, 5},
        {0, 0, 32, 28, 1, 1, 0, 0},
        {3, -2, -33, -29, 1, -4, 31, 27},
        {0, 0, 64, 56, 2, 2, 0, 0},
        {-5, 7, 31, 27, -5, 7, 31, 27},
    };
    for (const Case& c : cases) {
        int32_t roomX = c.roomX, roomY = c.roomY, column = c.column, row = c.row;
        WorldMap::NormaliseRoomCell(roomX, roomY, column, row);
        EXPECT_EQ(roomX, c.wantRoomX) << c.column << ", " << c.row;
        EXPECT_EQ(roomY, c.wantRoomY) << c.column << ", " << c.row;
        EXPECT_EQ(column, c.wantColumn) << c.column << ", " << c.row;
        EXPECT_EQ(row, c.wantRow) << c.column << ", " << c.row;
    }
    // The neighbour is the room plus the offset: (7 - 1, -3 + 2) = (6, -1).
    const RoomCoords neighbour = WorldMap::GetNeighbourRoom(7, -3, -1, 2);
    EXPECT_EQ(neighbour.x, 6);
    EXPECT_EQ(neighbour.y, -1);
}

TEST(WorldMapTest, CollisionTypesOfEveryKindOfCell)
{
    WorldMap map;
    map.tileSets.push(MakeTileSet());
    // Field order is column, row, kind, tile set. Every back cell of the six rooms x -1..1, y 0..1
    // is cleared so new rooms do not collide as their default tiles; room (2, 1) stays absent for
    // the last case.
    const TileCell empty = {-1, -1, MapFormat::kCellNone, 0};
    for (int32_t x : {-1, 0, 1}) {
        for (int32_t y : {0, 1}) {
            for (int cell = 0; cell < MapFormat::kCellsPerLayer; ++cell)
                map(x, y).back[cell] = empty;
        }
    }
    // Tile (2, 3) has index 2 * 4 + 3 = 11 and type 23; tile (3, 1) below has index 13 and type
    // 31.
    SetBack(map, -1, 0, 31, 5, {2, 3, MapFormat::kCellStatic, 0});  // type 23
    SetBack(map, 1, 1, 0, 0, {3, 1, MapFormat::kCellStatic, 0});    // type 31
    SetBack(map, 0, 0, 1, 0, {-1, 2, MapFormat::kCellStatic, 0});   // no tile, though (0, 0) is solid
    SetBack(map, 0, 0, 1, 1, {5, 6, MapFormat::kCellNone, 0});      // kind 3: tile (0, 0)
    SetBack(map, 0, 0, 1, 2, {0, 0, MapFormat::kCellAnimated, 0});  // frame 0: (2, 1)
    SetBack(map, 0, 0, 1, 3, {0, 0, MapFormat::kCellCustom, 0});    // variant 0: (1, 2)
    SetBack(map, 0, 0, 1, 4, {1, 1, MapFormat::kCellStatic, 1});    // no tile set 1
    SetBack(map, 0, 0, 1, 5, {1, 0, MapFormat::kCellAnimated, 0});  // no animated tile 1
    SetBack(map, 0, 0, 1, 6, {1, 0, MapFormat::kCellCustom, 0});    // no custom tile 1
    SetBack(map, 0, 0, 1, 7, {9, 9, MapFormat::kCellStatic, 0});    // outside the table
    SetBack(map, 0, 0, 1, 8, {1, 2, 7, 0});                         // unknown kind: tile (0, 0)
    SetBack(map, 0, 0, 1, 9, {3, 3, MapFormat::kCellStatic, -1});
    // A fore cell at column 2, row 0 with tile (3, 2), type 32, which only the explicit fore
    // look-up at the end sees.
    map(0, 0).fore[2 * MapFormat::kRoomRows] = {3, 2, MapFormat::kCellStatic, 0};

    struct Case {
        const char* what;
        int32_t roomX, roomY, column, row;
        uint8_t want;
    };
    // Each case reads the back layer through GetCollisionType, which steps out-of-range cells into
    // the neighbour as NormaliseRoomCell does; column 32 from room (1, 1) reaches room (2, 1),
    // which was never created.
    const Case cases[] = {
        {"column -1, row 5: cell (31, 5) of the room to the left", 0, 0, -1, 5, 23},
        {"column 32, row 28: cell (0, 0) of the room down and right", 0, 0, 32, 28, 31},
        {"a cell without a tile", 0, 0, 1, 0, 0},
        {"kind 3 takes tile (0, 0)", 0, 0, 1, 1, MapFormat::kCollisionSolid},
        {"an animated cell collides as frame 0", 0, 0, 1, 2, 21},
        {"a custom cell collides as its variant", 0, 0, 1, 3, 12},
        {"tile set out of range", 0, 0, 1, 4, 0},
        {"animated entry out of range", 0, 0, 1, 5, 0},
        {"custom entry out of range", 0, 0, 1, 6, 0},
        {"collision byte out of range", 0, 0, 1, 7, 0},
        {"another kind takes tile (0, 0)", 0, 0, 1, 8, MapFormat::kCollisionSolid},
        {"negative tile set", 0, 0, 1, 9, 0},
        {"the fore layer carries no collision", 0, 0, 2, 0, 0},
        {"a missing room", 5, 5, 3, 3, 0},
        {"a missing room, reached from a present one", 1, 1, 32, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.GetCollisionType(c.roomX, c.roomY, c.column, c.row), c.want) << c.what;
    // The last argument selects the fore layer, which reports tile (3, 2) as type 32 when asked
    // directly.
    EXPECT_EQ(map.GetCellCollisionType(0, 0, 2, 0, true), 32) << "the fore layer asked for itself";
}

TEST(WorldMapTest, MissingAndInsertedRooms)
{
    WorldMap map;
    map.tileSets.push(MakeTileSet());
    EXPECT_FALSE(map.RoomExists(2, 3));
    // A missing room reads as an empty cell, column and row -1 and kind none, without being
    // created.
    const TileCell missing = map.GetCell(2, 3, 4, 5, false);
    EXPECT_EQ(missing.column, -1);
    EXPECT_EQ(missing.row, -1);
    EXPECT_EQ(missing.kind, MapFormat::kCellNone);
    EXPECT_EQ(missing.tileSet, 0);
    // GetRoom on a missing room answers a shared default room whose cells are static, unlike the
    // empty cell GetCell gives, and it adds nothing to the map either.
    EXPECT_EQ(map.GetRoom(2, 3).GetCell(4, 5, false).kind, MapFormat::kCellStatic) << "the shared default room";
    EXPECT_FALSE(map.RoomExists(2, 3)) << "read-only look-ups insert nothing";
    EXPECT_EQ(map.GetRoomCount(), 0);

    // Calling the map with room coordinates creates the room; a new room holds static tile (0, 0)
    // of tile set 0 in both layers, which is why any back cell of it collides as solid.
    map(2, 3);
    EXPECT_TRUE(map.RoomExists(2, 3));
    EXPECT_EQ(map.GetRoomCount(), 1);
    for (bool fore : {false, true}) {
        for (int32_t column : {0, 17, 31}) {
            for (int32_t row : {0, 9, 27}) {
                const TileCell cell = map.GetCell(2, 3, column, row, fore);
                EXPECT_EQ(cell.column, 0);
                EXPECT_EQ(cell.row, 0);
                EXPECT_EQ(cell.kind, MapFormat::kCellStatic);
                EXPECT_EQ(cell.tileSet, 0);
            }
        }
    }
    EXPECT_EQ(map.GetCollisionType(2, 3, 10, 10), MapFormat::kCollisionSolid) << "static tile (0, 0)";
    EXPECT_EQ(map.GetRoom(2, 3).entityInstances.count, 0u);
    EXPECT_FALSE(map.GetRoom(2, 3).edges[MapFormat::kEdgeTop].hasRoom);

    // After ClearRooms no room is left, and column 2 no longer exists either.
    map.ClearRooms();
    EXPECT_EQ(map.GetRoomCount(), 0);
    EXPECT_FALSE(map.ColumnExists(2));
}

TEST(WorldMapTest, ResetForgetsTheMapButKeepsRoomsAndRegions)
{
    WorldMap map;
    map.tileSets.push(MakeTileSet());
    map.mapName = "Town";
    map(0, 0);
    map.regions.push(MapRegion());
    // Reset drops the name and the tile sets but keeps the created room and the region.
    map.Reset();
    EXPECT_TRUE(map.mapName.IsEmpty());
    EXPECT_EQ(map.tileSets.count, 0u);
    EXPECT_EQ(map.GetRoomCount(), 1);
    EXPECT_EQ(map.regions.count, 1u);
    // Room (0, 0) still holds static tile (0, 0) of tile set 0, but with no tile set left the
    // index is out of range and the type is 0.
    EXPECT_EQ(map.GetCollisionType(0, 0, 0, 0), 0) << "no tile set left to collide with";
}

// ---- The custom-tile choice, with the game's player -------------------------------

class CustomTileTest : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        // The game is put into play before each test, since the tests grant powerups through
        // game->GetPlayer() right away.
        StartPlay();
    }

    void TearDown() override
    {
        RemovePlayer();
        apptest::QuorvaneGameTest::TearDown();
    }

    // A tile of the given metadata and variants (1, 0), (2, 0) ...
    static CustomTile MakeTile(const char* metadata, uint32_t variants)
    {
        CustomTile tile;
        tile.text = metadata;
        // Empty metadata is kept as text only and never parsed.
        if (metadata[0] != '\0') {
            NUtilVector<NXMLTree*> elements;
            // The parsed trees are added as children of the tile's metadata node and then deleted
            // here, one by one.
            ParseXMLContent(elements, metadata, int(strlen(metadata)), nullptr);
            AddXMLChildrenToDefFileNode(tile.metadata, elements);
            for (uint32_t i = 0; i < elements.count; ++i)
                delete elements[i];
        }
        tile.variants.setSize(variants);
        // Variant i gets column i + 1, so the column Resolve returns names the chosen variant: 1
        // for variant 0, 2 for variant 1, 0 for none.
        for (uint32_t i = 0; i < variants; ++i)
            tile.variants[i].column = int32_t(i + 1);
        return tile;
    }

    // The variant's column, 0 for none.
    int32_t Resolve(const CustomTile& tile)
    {
        // Column starts at 0 and row at -1; on failure the result is 0 whatever ResolveCustomTile
        // left in column.
        int32_t column = 0;
        int32_t row = -1;
        return game->ResolveCustomTile(tile, column, row) ? column : 0;
    }
};

TEST_F(CustomTileTest, AuraAndEffectsChooseTheVariant)
{
    const CustomTile blue = MakeTile("<Ghost Aura=\"Blue\"/>", 2);
    const CustomTile red = MakeTile("<Ghost Aura=\"RED\"/>", 2);
    const CustomTile noEffects = MakeTile("<NoEffects/>", 2);
    const CustomTile noClimb = MakeTile("<Ghost Aura=\"blue\"/><NoClimb/>", 2);
    const CustomTile plain = MakeTile("", 2);
    // Without powerups, an aura tile shows variant 0, a NoEffects tile variant 1, NoClimb picks
    // variant 1 even with an aura named, and a tile without metadata shows variant 0.
    EXPECT_EQ(Resolve(blue), 1);
    EXPECT_EQ(Resolve(noEffects), 2);
    EXPECT_EQ(Resolve(noClimb), 2);
    EXPECT_EQ(Resolve(plain), 1);

    // Granting 0x10002 switches the blue aura tile to variant 1 but leaves the red one at variant
    // 0; granting 0x10001 then does the same for red.
    game->GetPlayer()->GrantPowerup(0x10002u, true);
    EXPECT_EQ(Resolve(blue), 2) << "variant 1 while the blue aura is held";
    EXPECT_EQ(Resolve(red), 1) << "another aura";
    game->GetPlayer()->GrantPowerup(0x10001u, true);
    EXPECT_EQ(Resolve(red), 2);
    EXPECT_EQ(Resolve(plain), 1) << "no aura names powerup 0";
    // Revoking 0x10002 returns the blue tile to variant 0, while NoEffects keeps variant 1 either
    // way.
    game->GetPlayer()->GrantPowerup(0x10002u, false);
    EXPECT_EQ(Resolve(blue), 1);
    EXPECT_EQ(Resolve(noEffects), 2);

    // With no player, aura tiles fall back to variant 0 but NoEffects still picks variant 1.
    RemovePlayer();
    EXPECT_EQ(Resolve(red), 1) << "without a player";
    EXPECT_EQ(Resolve(noEffects), 2);
}

TEST_F(CustomTileTest, ShortVariantListsFallBack)
{
    // With 0x10002 held, a one-variant aura tile would want variant 1 and falls back to variant 0,
    // as does a one-variant NoEffects tile.
    game->GetPlayer()->GrantPowerup(0x10002u, true);
    EXPECT_EQ(Resolve(MakeTile("<Ghost Aura=\"Blue\"/>", 1)), 1) << "one variant: shown as variant 0";
    EXPECT_EQ(Resolve(MakeTile("<NoEffects/>", 1)), 1);
    // Column and row start at 7 only to be passed in; the check is that no variant at all means
    // failure.
    int32_t column = 7;
    int32_t row = 7;
    EXPECT_FALSE(game->ResolveCustomTile(MakeTile("<NoEffects/>", 0), column, row)) << "no variants: no tile";

    // In the map, the tile without variants has no collision at all.
    WorldMap& map = game->GetWorldMap();
    TileSet tileSet = MakeTileSet();
    // Freeing the variants of custom tile 0 leaves cell (0, 0) of room (0, 0), which points at it,
    // without any collision.
    tileSet.customTiles[0].variants.free();
    map.tileSets.push(tileSet);
    map(0, 0).back[0] = {0, 0, MapFormat::kCellCustom, 0};
    EXPECT_EQ(map.GetCollisionType(0, 0, 0, 0), 0);
    map.tileSets[0].customTiles[0] = MakeTile("<Ghost Aura=\"Blue\"/>", 2);
    // The brace order is two strings, a definition node, column and row; tile (3, 2) has index 3 *
    // 4 + 2 = 14 and type 32, which the blue aura picks while 0x10002 is still held.
    map.tileSets[0].customTiles[0].variants[1] = {NString(), NString(), NDefFileNode(), 3, 2};
    EXPECT_EQ(map.GetCollisionType(0, 0, 0, 0), 32) << "variant 1, tile (3, 2), while the aura is held";
    // The room and tile set are removed from the game's own map so they do not outlast the test.
    map.ClearRooms();
    map.Reset();
}

}  // namespace
