// The readers of map files and tile side files: hand-made bytes of every
// version (2.x, 3.0 to 3.4, 4.0), edge records and region colours, a room
// listed twice, writer round trips, and malformed files, each of which must
// leave the empty result with one log line.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "game/world/MapFileWriter.h"
#include "game/world/RoomTravel.h"
#include "game/world/TileSideFileWriter.h"
#include "game/world/WorldMap.h"
#include "game/world/tests/WorldTestSupport.h"

namespace {

using worldtest::Bytes;

// A map file's major and minor version number.
struct Version {
    int major;
    int minor;
};

// Asks MapFormat whether a field present from 3.<minor> exists in this version; the sample and the
// checks use it to decide which bytes to write and expect.
bool From3(Version version, int minor) { return MapFormat::HasFieldFrom3(version.major, version.minor, minor); }

// Offsets into the sample map, for cutting and patching it.
struct SampleLayout {
    // Each offset is where SampleMap begins writing that field, recorded before the write, so
    // patching four bytes there replaces that S32.
    size_t roomCount;
    size_t referenceCount;
    size_t firstReference;
    size_t cells;
    size_t edges;
    // The length prefix of the top edge's map name "Ab"; a Str is a 4-byte length then the
    // characters, as the 9 bytes for "third" in the size checks show.
    size_t mapNameLength;
    size_t regionCount;
    size_t regionX;
    // The height follows 4 bytes after the width.
    size_t regionWidth;
    // Set only for versions that write region extras; it stays 0 otherwise.
    size_t regionMetadata;
};

// One room at (0, 0), start room (2, -1): one reference (id 0x1234ABCD);
// back cell (1, 0) is tile (5, 7) of tile set 2 (0 before 3.2), every other
// cell no tile; edges top flags 0x0F (room (1, 2), map "Ab", entity "C",
// point (3, 4)), bottom 0x10 alone, left kind 7 with no flags, right flags
// 0xE0, which carry nothing. One region at (3, 4) of 2 x 1, coloured
// 0x80FF0000 with metadata "<Safe/>" from 3.1.
Bytes SampleMap(Version version, SampleLayout* layout = nullptr)
{
    // Zero-initialised, so offsets of parts a version does not write stay 0.
    SampleLayout at = {};
    const bool tileSets = From3(version, MapFormat::kCellTileSetFrom);
    Bytes bytes;
    // Header: major and minor byte, start room (2, -1), then 8 zero bytes, 18 bytes in all.
    bytes.U8(uint8_t(version.major)).U8(uint8_t(version.minor)).S32(2).S32(-1).Zeros(8);
    at.roomCount = bytes.Size();
    // Room count 1, then the room's x and y.
    bytes.S32(1);
    bytes.S32(0).S32(0);
    at.referenceCount = bytes.Size();
    // Reference count 1; a reference is two strings, a third from 3.4, the id and two more ints,
    // and 8 trailing zero bytes from 3.3.
    bytes.S32(1);
    at.firstReference = bytes.Size();
    bytes.Str("first").Str("second");
    if (From3(version, MapFormat::kReferenceThirdBlockFrom))
        bytes.Str("third");
    bytes.S32(int32_t(0x1234ABCD)).S32(77).S32(78);
    if (From3(version, MapFormat::kReferenceTrailingFrom))
        bytes.Zeros(8);
    at.cells = bytes.Size();
    // Back then fore cell for each cell, 3 bytes apiece plus a tile-set byte from 3.2; the size
    // check expects 896 x 2 extra bytes, so a layer is 896 cells.
    for (int cell = 0; cell < MapFormat::kCellsPerLayer; ++cell) {
        // Cell 28 is read back at (1, 0), so rows are 28 cells wide; every other cell's 0xFF, 0xFF
        // and 3 is expected back as column -1, row -1 and kCellNone.
        if (cell == 28)
            bytes.U8(5).U8(7).U8(0);
        else
            bytes.U8(0xFF).U8(0xFF).U8(3);
        if (tileSets)
            bytes.U8(cell == 28 ? 2 : 0);
        bytes.U8(0xFF).U8(0xFF).U8(3);
        if (tileSets)
            bytes.U8(0);
    }
    at.edges = bytes.Size();
    // Top edge: kind 0 and flags 0x0F, then room (1, 2); the expectations show 0x0F brings room,
    // map, entity and point, in that order.
    bytes.U8(0).U8(0x0F).S32(1).S32(2);
    at.mapNameLength = bytes.Size();
    bytes.Str("Ab").Str("C").S32(3).S32(4);
    // Bottom flags 0x10 bring no fields; the reader is expected to set door and footsteps from
    // them.
    bytes.U8(0).U8(0x10);
    bytes.U8(7).U8(0x00);
    bytes.U8(0).U8(0xE0);
    // Version 2 files carry a 3072-byte block here that later versions drop.
    if (version.major == 2)
        bytes.Zeros(3072);
    at.regionCount = bytes.Size();
    // Region count 1, then x 3, y 4, width 2 and height 1.
    bytes.S32(1);
    at.regionX = bytes.Size();
    bytes.S32(3).S32(4);
    at.regionWidth = bytes.Size();
    bytes.S32(2).S32(1);
    if (From3(version, MapFormat::kRegionExtrasFrom)) {
        // From 3.1: a has-colour byte, the colour as an S32 and the metadata string, 1 + 4 + 4 + 7
        // bytes as the size check counts.
        bytes.U8(1).S32(int32_t(0x80FF0000u));
        at.regionMetadata = bytes.Size();
        bytes.Str("<Safe/>");
    }
    if (layout != nullptr)
        *layout = at;
    return bytes;
}

void ExpectSampleMap(const WorldMap& map, Version version)
{
    // Checks every field of SampleMap as read; the version-dependent checks go through the same
    // From3 test the writer used.
    SCOPED_TRACE(testing::Message() << "version " << version.major << "." << version.minor);
    EXPECT_EQ(map.GetCurrentRoom().x, 2);
    EXPECT_EQ(map.GetCurrentRoom().y, -1);
    ASSERT_EQ(map.GetRoomCount(), 1);
    ASSERT_TRUE(map.RoomExists(0, 0));
    const WorldMapRoom& room = map.GetRoom(0, 0);
    ASSERT_EQ(room.entityInstances.count, 1u);
    EXPECT_EQ(room.entityInstances[0], 0x1234ABCDu);

    // false picks the back layer and true the fore layer, as the loop below uses.
    const TileCell drawn = room.GetCell(1, 0, false);
    EXPECT_EQ(drawn.column, 5);
    EXPECT_EQ(drawn.row, 7);
    EXPECT_EQ(drawn.kind, MapFormat::kCellStatic);
    EXPECT_EQ(drawn.tileSet, From3(version, MapFormat::kCellTileSetFrom) ? 2 : 0);
    for (bool fore : {false, true}) {
        const TileCell none = room.GetCell(fore ? 1 : 0, fore ? 0 : 27, fore);
        EXPECT_EQ(none.column, -1);
        EXPECT_EQ(none.row, -1);
        EXPECT_EQ(none.kind, MapFormat::kCellNone);
        EXPECT_EQ(none.tileSet, 0);
    }

    const RoomEdgeLink& top = room.edges[MapFormat::kEdgeTop];
    EXPECT_TRUE(top.hasRoom && top.hasMap && top.hasEntity && top.hasPoint);
    EXPECT_EQ(top.roomX, 1);
    EXPECT_EQ(top.roomY, 2);
    EXPECT_EQ(top.map, NHashedString("Ab"));
    EXPECT_EQ(top.entity, NHashedString("C"));
    EXPECT_EQ(top.pointX, 3);
    EXPECT_EQ(top.pointY, 4);
    EXPECT_FALSE(top.door);
    const RoomEdgeLink& bottom = room.edges[MapFormat::kEdgeBottom];
    EXPECT_TRUE(bottom.door);
    EXPECT_TRUE(bottom.footsteps);
    EXPECT_FALSE(bottom.hasRoom || bottom.hasMap || bottom.hasEntity || bottom.hasPoint);
    EXPECT_EQ(room.edges[MapFormat::kEdgeLeft].kind, 7);
    const RoomEdgeLink& right = room.edges[MapFormat::kEdgeRight];
    EXPECT_FALSE(right.hasRoom || right.hasMap || right.hasEntity || right.hasPoint || right.door);

    ASSERT_EQ(map.regions.count, 1u);
    const MapRegion& region = map.regions[0];
    // A 2 x 1 region at (3, 4) covers (3, 4) and (4, 4) only; the checks on each side show its far
    // edges are exclusive.
    EXPECT_TRUE(region.Contains(3, 4));
    EXPECT_TRUE(region.Contains(4, 4));
    EXPECT_FALSE(region.Contains(5, 4));
    EXPECT_FALSE(region.Contains(2, 4));
    EXPECT_FALSE(region.Contains(3, 5));
    EXPECT_FALSE(region.Contains(3, 3));
    if (From3(version, MapFormat::kRegionExtrasFrom)) {
        EXPECT_TRUE(region.hasColour);
        // 0x80FF0000 reads as alpha 0x80 = 128 and red 255, so the colour is stored alpha first.
        EXPECT_EQ(region.colour, NColor32(255, 0, 0, 128));
        EXPECT_STREQ(region.metadataText.c_str(), "<Safe/>");
        ASSERT_EQ(region.metadata.children.count, 1u);
        EXPECT_EQ(region.metadata.children[0].name, NHashedString("Safe"));
    } else {
        EXPECT_FALSE(region.hasColour);
        // Without extras the colour is expected to be opaque black.
        EXPECT_EQ(region.colour, NColor32(0, 0, 0, 255));
        EXPECT_TRUE(region.metadataText.IsEmpty());
        EXPECT_EQ(region.metadata.children.count, 0u);
    }
}

// 2.7 and 4.9 are minors no field threshold names; they go through the same checks as the others.
const Version kVersions[] = {{2, 0}, {2, 7}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {4, 0}, {4, 9}};

TEST(MapFileReaderTest, HandMadeFilesOfEveryVersion)
{
    for (const Version version : kVersions) {
        const Bytes bytes = SampleMap(version);
        WorldMap map;
        NString problem;
        // Parses the bytes in memory, giving the reason in problem, which is printed with the
        // version on failure.
        ASSERT_TRUE(map.ParseMapFile(bytes.Data(), bytes.Size(), "sample", problem))
            << version.major << "." << version.minor << ": " << problem.c_str();
        ExpectSampleMap(map, version);
    }
    // The sizes that tell the versions apart.
    EXPECT_EQ(SampleMap({3, 1}).Size() - SampleMap({3, 0}).Size(), 1u + 4 + 4 + 7) << "region colour and metadata";
    EXPECT_EQ(SampleMap({3, 2}).Size() - SampleMap({3, 1}).Size(), 896u * 2) << "tile-set bytes of both layers";
    EXPECT_EQ(SampleMap({3, 3}).Size() - SampleMap({3, 2}).Size(), 8u) << "8 trailing bytes of a reference";
    EXPECT_EQ(SampleMap({3, 4}).Size() - SampleMap({3, 3}).Size(), 4u + 5) << "a third skipped block";
    EXPECT_EQ(SampleMap({2, 0}).Size() - SampleMap({3, 0}).Size(), 3072u) << "the version 2 block";
}

TEST(MapFileReaderTest, ARoomListedTwiceKeepsTheSecondCellsAndBothIdLists)
{
    MapFileData data;
    for (int copy = 0; copy < 2; ++copy) {
        // The same coordinates twice, so the file lists room (-4, 9) twice.
        MapFileRoom* room = data.AddRoom(-4, 9);
        room->entityIds.push(uint32_t(copy + 1));
        room->entityIds.push(uint32_t(copy + 11));
        room->back[0] = {int8_t(copy + 1), int8_t(copy + 1), MapFormat::kCellStatic, 0};
        room->edges[MapFormat::kEdgeTop].kind = uint8_t(copy + 3);
    }
    // A distinct room shows the duplicate folds into one: three rooms are written and two read
    // back.
    data.AddRoom(5, 5);
    NUtilVector<uint8_t> bytes;
    NString error;
    ASSERT_TRUE(MapFileWriter::Encode(data, bytes, error));
    WorldMap map;
    ASSERT_TRUE(map.ParseMapFile(bytes.items, bytes.count, "twice", error));
    EXPECT_EQ(map.GetRoomCount(), 2);
    const WorldMapRoom& room = map.GetRoom(-4, 9);
    // Ids of both copies are kept in file order, 1 and 11 then 2 and 12.
    ASSERT_EQ(room.entityInstances.count, 4u);
    EXPECT_EQ(room.entityInstances[0], 1u);
    EXPECT_EQ(room.entityInstances[1], 11u);
    EXPECT_EQ(room.entityInstances[2], 2u);
    EXPECT_EQ(room.entityInstances[3], 12u);
    EXPECT_EQ(room.back[0].column, 2);
    EXPECT_EQ(room.edges[MapFormat::kEdgeTop].kind, 4);
}

TEST(MapFileReaderTest, WriterRoundTripsOfEveryVersion)
{
    for (const Version version : kVersions) {
        SCOPED_TRACE(testing::Message() << version.major << "." << version.minor);
        MapFileData data;
        data.majorVersion = uint8_t(version.major);
        data.minorVersion = uint8_t(version.minor);
        data.startRoomX = -7;
        data.startRoomY = 3;
        const bool tileSets = From3(version, MapFormat::kCellTileSetFrom);
        for (int index = 0; index < 3; ++index) {
            // Three rooms at (-1, 0), (0, 2) and (1, 4), holding 0, 1 and 2 ids.
            MapFileRoom* room = data.AddRoom(index - 1, index * 2);
            for (uint32_t id = 0; id < uint32_t(index); ++id)
                room->entityIds.push(0xA000u + id);
            for (int cell = 0; cell < MapFormat::kCellsPerLayer; ++cell) {
                // Back cells vary by cell index; the tile set is written only from 3.2, so earlier
                // versions use 0 to round trip.
                room->back[cell] = {int8_t(cell % 31), int8_t(cell % 13), uint8_t(cell % 4),
                                    uint8_t(tileSets ? cell % 3 : 0)};
                // Fore column -1 is expected back as -1; fore kind and tile set are not checked.
                room->fore[cell] = {int8_t(-1), int8_t(cell % 5), uint8_t((cell + 1) % 4), 0};
            }
            // Room index picks edge 0, 1 or 2, so each room sets a different edge.
            MapFileEdge& edge = room->edges[index];
            edge.kind = uint8_t(200 + index);
            // The middle room's edge has no map, which is expected to read back empty while its
            // entity still reads "Arrival".
            edge.hasMap = index != 1;
            edge.map = "Cave";
            edge.hasEntity = true;
            edge.entity = "Arrival";
            edge.door = index == 2;
        }
        MapFileRegion region;
        region.x = -2;
        region.y = 0;
        region.width = 3;
        region.height = 2;
        if (From3(version, MapFormat::kRegionExtrasFrom)) {
            region.hasColour = true;
            region.colour = 0x01020304;
            region.metadata = "<BGMusic Name=\"Cave.yms\"/><Underwater Toxic=\"true\"/>";
        }
        data.regions.push(region);
        NUtilVector<uint8_t> bytes;
        NString error;
        ASSERT_TRUE(MapFileWriter::Encode(data, bytes, error)) << error.c_str();

        WorldMap map;
        ASSERT_TRUE(map.ParseMapFile(bytes.items, bytes.count, "round trip", error)) << error.c_str();
        EXPECT_EQ(map.GetCurrentRoom().x, -7);
        EXPECT_EQ(map.GetCurrentRoom().y, 3);
        ASSERT_EQ(map.GetRoomCount(), 3);
        for (int index = 0; index < 3; ++index) {
            const MapFileRoom& written = *data.rooms[uint32_t(index)];
            ASSERT_TRUE(map.RoomExists(written.x, written.y));
            const WorldMapRoom& room = map.GetRoom(written.x, written.y);
            ASSERT_EQ(room.entityInstances.count, written.entityIds.count);
            for (uint32_t id = 0; id < room.entityInstances.count; ++id)
                EXPECT_EQ(room.entityInstances[id], written.entityIds[id]);
            for (int cell = 0; cell < MapFormat::kCellsPerLayer; ++cell) {
                EXPECT_EQ(room.back[cell].column, written.back[cell].column);
                EXPECT_EQ(room.back[cell].row, written.back[cell].row);
                EXPECT_EQ(room.back[cell].kind, written.back[cell].kind);
                EXPECT_EQ(room.back[cell].tileSet, written.back[cell].tileSet);
                EXPECT_EQ(room.fore[cell].column, -1);
                EXPECT_EQ(room.fore[cell].row, written.fore[cell].row);
            }
            const RoomEdgeLink& edge = room.edges[index];
            EXPECT_EQ(edge.kind, 200 + index);
            EXPECT_EQ(edge.hasMap, index != 1);
            // Compared with "cave" in lower case, matching the "Cave" written.
            EXPECT_EQ(edge.map, index != 1 ? NHashedString("cave") : NHashedString());
            EXPECT_EQ(edge.entity, NHashedString("Arrival"));
            EXPECT_EQ(edge.door, index == 2);
        }
        ASSERT_EQ(map.regions.count, 1u);
        const MapRegion& read = map.regions[0];
        // x0 = -2, x1 = -2 + 3 = 1 and y1 = 0 + 2 = 2.
        EXPECT_EQ(read.x0, -2);
        EXPECT_EQ(read.x1, 1);
        EXPECT_EQ(read.y1, 2);
        if (From3(version, MapFormat::kRegionExtrasFrom)) {
            // 0x01020304 reads as alpha 1 and red, green, blue 2, 3, 4, the same alpha-first order
            // as the sample.
            EXPECT_EQ(read.colour, NColor32(2, 3, 4, 1));
            EXPECT_EQ(read.metadata.children.count, 2u);
            EXPECT_STREQ(read.metadata.GetChildByName(NHashedString("Underwater"))
                             .GetKeyValue(NHashedString("Toxic"))
                             .c_str(),
                         "true");
        }
    }
}

// ---- Side files ------------------------------------------------------------------

TEST(MapFileReaderTest, HandMadeSideFiles)
{
    // Collision: 2 rows, 3 columns; tile (c, r) at c x 2 + r.
    Bytes collision;
    collision.U8(1).U8(0).S32(2).S32(3).U8(0).U8(1).U8(2).U8(3).U8(4).U8(5);
    TileSet tileSet;
    NString problem;
    ASSERT_TRUE(WorldMap::ParseCollisionTable(collision.Data(), collision.Size(), tileSet, problem));
    EXPECT_EQ(tileSet.collisionRows, 2);
    EXPECT_EQ(tileSet.collisionColumns, 3);
    // (2, 1) is byte 2 x 2 + 1 = 5 and (1, 0) is byte 2; column 3 and row 2 lie outside and read
    // 0.
    EXPECT_EQ(tileSet.GetCollisionByte(2, 1), 5);
    EXPECT_EQ(tileSet.GetCollisionByte(1, 0), 2);
    EXPECT_EQ(tileSet.GetCollisionByte(3, 0), 0);
    EXPECT_EQ(tileSet.GetCollisionByte(0, 2), 0);

    Bytes custom;
    // Version 1.0 and one entry: name, metadata text and variant count 2; each variant is a name,
    // metadata, column and row.
    custom.U8(1).U8(0).S32(1);
    custom.Str("Aura").Str("<Ghost Aura=\"Red\"/>").S32(2);
    custom.Str("off").Str("<Off/>").S32(4).S32(5);
    // The second variant's empty metadata and negative row -7 still read.
    custom.Str("on").Str("").S32(6).S32(-7);
    ASSERT_TRUE(WorldMap::ParseCustomTiles(custom.Data(), custom.Size(), tileSet, problem));
    ASSERT_EQ(tileSet.customTiles.count, 1u);
    const CustomTile& tile = tileSet.customTiles[0];
    EXPECT_STREQ(tile.name.c_str(), "Aura");
    EXPECT_STREQ(tile.metadata.GetChildByName(NHashedString("Ghost")).GetKeyValue(NHashedString("Aura")).c_str(),
                 "Red");
    ASSERT_EQ(tile.variants.count, 2u);
    EXPECT_STREQ(tile.variants[0].name.c_str(), "off");
    EXPECT_FALSE(tile.variants[0].metadata.GetChildByName(NHashedString("Off")).dummy);
    EXPECT_EQ(tile.variants[0].column, 4);
    EXPECT_EQ(tile.variants[1].row, -7);

    Bytes animated;
    // Two entries, each a name, a frame count, that many column and row pairs, a float period and
    // a random-phase byte.
    animated.U8(1).U8(0).S32(2);
    animated.Str("Water").S32(2).S32(14).S32(0).S32(15).S32(1).F32(0.5f).U8(1);
    animated.Str("Still").S32(0).F32(2.0f).U8(0);
    // The tile-set number 3 is passed in rather than read from the bytes, and each animation is
    // stamped with it.
    ASSERT_TRUE(WorldMap::ParseAnimatedTiles(animated.Data(), animated.Size(), tileSet, 3, problem));
    ASSERT_EQ(tileSet.animatedTiles.count, 2u);
    const AnimatedTile& water = tileSet.animatedTiles[0];
    EXPECT_STREQ(water.name.c_str(), "Water");
    ASSERT_EQ(water.frames.count, 2u);
    EXPECT_EQ(water.frames[1].column, 15);
    EXPECT_EQ(water.frames[1].row, 1);
    EXPECT_FLOAT_EQ(water.period, 0.5f);
    EXPECT_TRUE(water.randomPhase);
    EXPECT_EQ(water.tileSet, 3);
    EXPECT_EQ(tileSet.animatedTiles[1].frames.count, 0u);
    EXPECT_FALSE(tileSet.animatedTiles[1].randomPhase);
    EXPECT_EQ(tileSet.animatedTiles[1].tileSet, 3);
}

TEST(MapFileReaderTest, SideFileWriterRoundTrips)
{
    TileSideCollision table;
    // 3 rows and 5 columns, as read back below; At takes the column first, then the row.
    table.Resize(3, 5);
    table.At(4, 2) = MapFormat::kCollisionToxic;
    table.At(0, 1) = MapFormat::kCollisionPlatform;
    NUtilVector<TileSideCustomTile> customs;
    customs.setSize(2);
    customs[0].name = "Blue";
    customs[0].metadata = "<Ghost Aura=\"Blue\"/>";
    customs[0].variants.setSize(2);
    customs[0].variants[1].column = 9;
    // An entry with only a name reads back with no variants.
    customs[1].name = "Empty";
    NUtilVector<TileSideAnimatedTile> animations;
    animations.setSize(1);
    animations[0].name = "Surface";
    animations[0].frames.push({1, 2});
    animations[0].period = 0.75f;

    NUtilVector<uint8_t> collisionBytes, customBytes, animatedBytes;
    ASSERT_TRUE(TileSideFileWriter::EncodeCollision(table, collisionBytes));
    ASSERT_TRUE(TileSideFileWriter::EncodeCustomTiles(customs, customBytes));
    ASSERT_TRUE(TileSideFileWriter::EncodeAnimatedTiles(animations, animatedBytes));
    TileSet tileSet;
    NString problem;
    ASSERT_TRUE(WorldMap::ParseCollisionTable(collisionBytes.items, collisionBytes.count, tileSet, problem));
    ASSERT_TRUE(WorldMap::ParseCustomTiles(customBytes.items, customBytes.count, tileSet, problem));
    ASSERT_TRUE(WorldMap::ParseAnimatedTiles(animatedBytes.items, animatedBytes.count, tileSet, 0, problem));
    EXPECT_EQ(tileSet.collisionRows, 3);
    EXPECT_EQ(tileSet.collisionColumns, 5);
    EXPECT_EQ(tileSet.GetCollisionByte(4, 2), MapFormat::kCollisionToxic);
    EXPECT_EQ(tileSet.GetCollisionByte(0, 1), MapFormat::kCollisionPlatform);
    EXPECT_EQ(tileSet.GetCollisionByte(2, 2), MapFormat::kCollisionEmpty);
    ASSERT_EQ(tileSet.customTiles.count, 2u);
    EXPECT_EQ(tileSet.customTiles[0].variants[1].column, 9);
    EXPECT_EQ(tileSet.customTiles[1].variants.count, 0u);
    ASSERT_EQ(tileSet.animatedTiles.count, 1u);
    EXPECT_EQ(tileSet.animatedTiles[0].frames[0].row, 2);
    EXPECT_FLOAT_EQ(tileSet.animatedTiles[0].period, 0.75f);
}

// ---- Malformed files ----------------------------------------------------------------

// The readers say what was wrong in the log, which a core of the test's own
// writes; no game runs.
class MalformedFileTest : public testing::Test {
protected:
    // Destroys the stream manager singleton so the next test gets a new instance.
    void TearDown() override { NStreamMgr::DestroyInstance(); }

    worldtest::LentCore core{true};
    // One map serves every case; each case fills it first to show a failed read empties it.
    WorldMap worldMap;
};

void PutS32(Bytes& bytes, size_t offset, int32_t value)
{
    // Checked first: it keeps a fixture's typo from writing past the bytes,
    // and an optimising build from warning that it might.
    if (offset > bytes.data.size() || bytes.data.size() - offset < 4) {
        ADD_FAILURE() << "no four bytes at " << offset << " of " << bytes.data.size();
        return;
    }
    // Low byte first; the patched cases rely on this matching the byte order S32 writes.
    for (int index = 0; index < 4; ++index)
        bytes.data[offset + size_t(index)] = uint8_t(uint32_t(value) >> (8 * index));
}

// length must not exceed the size of bytes.
Bytes Cut(const Bytes& bytes, size_t length)
{
    Bytes cut;
    cut.data.assign(bytes.data.begin(), bytes.data.begin() + long(length));
    return cut;
}

TEST_F(MalformedFileTest, MapFilesLeaveNoRoomsOrRegions)
{
    SampleLayout at;
    // A 4.0 sample with its offsets, so every field the cases patch is present.
    const Bytes sample = SampleMap({4, 0}, &at);
    auto patched = [&](size_t offset, int32_t value) {
        Bytes bytes = sample;
        PutS32(bytes, offset, value);
        return bytes;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Cuts: 10 bytes ends inside the 18-byte header; firstReference + 6 is inside "first"; cells +
    // 3001 is well inside the cells; mapNameLength + 5 is one character into "Ab"; regionWidth + 2
    // is mid-width; regionMetadata + 6 is inside "<Safe/>". Patches: x INT32_MAX - 1 plus width 2
    // overflows by one; regionWidth + 4 is the height, and y 4 + INT32_MAX overflows.
    const std::vector<Case> cases = {
        {"empty", Bytes()},
        {"cut inside the header", Cut(sample, 10)},
        {"cut inside a reference", Cut(sample, at.firstReference + 6)},
        {"cut inside the cells", Cut(sample, at.cells + 3001)},
        {"cut inside an edge's map name", Cut(sample, at.mapNameLength + 5)},
        {"cut inside the regions", Cut(sample, at.regionWidth + 2)},
        {"cut inside a region's metadata", Cut(sample, at.regionMetadata + 6)},
        {"negative room count", patched(at.roomCount, -1)},
        {"room count beyond the bytes", patched(at.roomCount, 2)},
        {"huge room count", patched(at.roomCount, INT32_MAX)},
        {"reference count beyond the bytes", patched(at.referenceCount, 300)},
        {"negative skipped block", patched(at.firstReference, -5)},
        {"negative string length", patched(at.mapNameLength, -1)},
        {"oversized string length", patched(at.mapNameLength, INT32_MAX)},
        {"region count beyond the bytes", patched(at.regionCount, 40)},
        {"region width overflows", patched(at.regionX, INT32_MAX - 1)},
        {"region height overflows", patched(at.regionWidth + 4, INT32_MAX)},
    };
    worldtest::DataFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("bad.map", c.bytes.data);
        WorldMap& map = worldMap;
        // Fills the map first with a room at (9, 9), a region and current room (5, 5), so the
        // checks show a failed read clears all three and resets the current room to (0, 0).
        map(9, 9);
        map.regions.push(MapRegion());
        RoomTravel(map).SetCurrentRoom(RoomCoords{5, 5});
        LogCapture log;
        EXPECT_FALSE(map.ReadMapFile("bad.map"));
        EXPECT_EQ(map.GetRoomCount(), 0);
        EXPECT_EQ(map.regions.count, 0u);
        EXPECT_EQ(map.GetCurrentRoom().x, 0);
        EXPECT_EQ(map.GetCurrentRoom().y, 0);
        // Exactly one line naming the file as malformed, per case.
        EXPECT_EQ(log.CountLinesWith({"bad.map", "malformed"}), 1);
    }

    // The sample itself reads, without a word.
    folder.Write("good.map", sample.data);
    LogCapture log;
    EXPECT_TRUE(worldMap.ReadMapFile("good.map"));
    // No log line names the good file.
    EXPECT_EQ(log.CountLinesWith({"good.map"}), 0);
    ExpectSampleMap(worldMap, {4, 0});
}

TEST_F(MalformedFileTest, RegionsTooLargeOrEmpty)
{
    Bytes bytes;
    // A 3.0 header with start (0, 0), 8 zero bytes and room count 0, so the region count follows
    // at once; 3.0 regions carry no extras.
    bytes.U8(3).U8(0).S32(0).S32(0).Zeros(8).S32(0);
    // Four regions, each x, y, width and height.
    bytes.S32(4);
    bytes.S32(0).S32(0).S32(16).S32(16);     // 256 rooms: kept
    bytes.S32(0).S32(0).S32(257).S32(1);     // 257 rooms: left out
    bytes.S32(5).S32(5).S32(-3).S32(2);      // inverted: covers nothing
    bytes.S32(-100).S32(7).S32(0).S32(100);  // empty
    worldtest::DataFolder folder;
    folder.Write("regions.map", bytes.data);
    WorldMap& map = worldMap;
    LogCapture log;
    EXPECT_TRUE(map.ReadMapFile("regions.map"));
    // The 257-room region is dropped with one "left out" line; the inverted and empty ones are
    // kept with no rooms, so three remain.
    EXPECT_EQ(log.CountLinesWith({"regions.map", "left out"}), 1);
    ASSERT_EQ(map.regions.count, 3u);
    EXPECT_EQ(map.regions[0].RoomCount(), 256);
    EXPECT_EQ(map.regions[1].RoomCount(), 0);
    EXPECT_FALSE(map.regions[1].Contains(4, 6));
    EXPECT_FALSE(map.regions[1].Contains(5, 5));
    EXPECT_EQ(map.regions[2].RoomCount(), 0);
}

TEST_F(MalformedFileTest, SideFilesLeaveEmptyTables)
{
    Bytes collision;
    // A valid 2 x 2 collision table.
    collision.U8(1).U8(0).S32(2).S32(2).U8(1).U8(2).U8(3).U8(4);
    Bytes custom;
    custom.U8(1).U8(0).S32(1).Str("Tile").Str("<NoEffects/>").S32(2);
    // variantsAt is just past the variant count, so variantsAt - 4 patches that count.
    const size_t variantsAt = custom.Size();
    custom.Str("a").Str("").S32(1).S32(2).Str("b").Str("").S32(3).S32(4);
    Bytes animated;
    animated.U8(1).U8(0).S32(1).Str("Water");
    // framesAt is the frame count of the one animation.
    const size_t framesAt = animated.Size();
    animated.S32(2).S32(1).S32(1).S32(2).S32(1).F32(1.0f).U8(0);

    auto patched = [](const Bytes& bytes, size_t offset, int32_t value) {
        Bytes copy = bytes;
        PutS32(copy, offset, value);
        return copy;
    };
    enum Kind { kCollision, kCustom, kAnimated };
    struct Case {
        const char* what;
        Kind kind;
        Bytes bytes;
    };
    // Offsets 2 and 6 are the first and second S32 after the two version bytes: rows and columns
    // in the collision file, entry count and first name length in the custom file. 65536 x 65536 =
    // 2^32, which wraps a 32-bit product to 0, and cutting at 12 keeps 2 of the 4 table bytes.
    const std::vector<Case> cases = {
        {"collision cut in the header", kCollision, Cut(collision, 7)},
        {"collision with negative rows", kCollision, patched(collision, 2, -2)},
        {"collision larger than the bytes", kCollision, patched(collision, 6, 1000)},
        {"collision overflowing 32 bits", kCollision, patched(patched(collision, 2, 65536), 6, 65536)},
        {"collision cut in the table", kCollision, Cut(collision, 12)},
        {"custom cut inside a variant", kCustom, Cut(custom, custom.Size() - 3)},
        {"custom with a negative variant count", kCustom, patched(custom, variantsAt - 4, -1)},
        {"custom with more variants than bytes", kCustom, patched(custom, variantsAt - 4, 3)},
        {"custom with an entry count beyond the bytes", kCustom, patched(custom, 2, 100000)},
        {"custom with an oversized name", kCustom, patched(custom, 6, 1 << 30)},
        {"custom with a negative name length", kCustom, patched(custom, 6, -4)},
        {"animated with a frame count beyond the bytes", kAnimated, patched(animated, framesAt, 3)},
        {"animated with a negative frame count", kAnimated, patched(animated, framesAt, -1)},
        {"animated cut before the random phase", kAnimated, Cut(animated, animated.Size() - 1)},
        {"animated with a negative entry count", kAnimated, patched(animated, 2, INT32_MIN)},
    };
    worldtest::DataFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file name is overwritten for each case.
        folder.Write("bad.side", c.bytes.data);
        TileSet tileSet;
        NString problem;
        // Each reader starts over a filled table.
        ASSERT_TRUE(WorldMap::ParseCollisionTable(collision.Data(), collision.Size(), tileSet, problem));
        ASSERT_TRUE(WorldMap::ParseCustomTiles(custom.Data(), custom.Size(), tileSet, problem));
        ASSERT_TRUE(WorldMap::ParseAnimatedTiles(animated.Data(), animated.Size(), tileSet, 0, problem));
        LogCapture log;
        WorldMap& map = worldMap;
        if (c.kind == kCollision) {
            EXPECT_FALSE(map.ReadCollisionTable("bad.side", tileSet));
        } else if (c.kind == kCustom) {
            EXPECT_FALSE(map.ReadCustomTiles("bad.side", tileSet));
        } else {
            EXPECT_FALSE(map.ReadAnimatedTiles("bad.side", tileSet, 0));
        }
        EXPECT_EQ(log.CountLinesWith({"bad.side", "malformed"}), 1);
        if (c.kind == kCollision) {
            EXPECT_EQ(tileSet.collisionRows, 0);
            EXPECT_EQ(tileSet.collisionColumns, 0);
            EXPECT_EQ(tileSet.collision.count, 0u);
        }
        // A failed read empties only its own table; the other two keep their one entry, which is
        // why all three are filled first.
        EXPECT_EQ(tileSet.customTiles.count, c.kind == kCustom ? 0u : 1u);
        EXPECT_EQ(tileSet.animatedTiles.count, c.kind == kAnimated ? 0u : 1u);
    }

    // A named file that is missing reads as empty, with its line; no name
    // reads as empty without one.
    TileSet tileSet;
    NString problem;
    // Filled again before each read so the emptying can be seen.
    ASSERT_TRUE(WorldMap::ParseCustomTiles(custom.Data(), custom.Size(), tileSet, problem));
    {
        LogCapture log;
        worldMap.ReadCustomTiles("missing.cus", tileSet);
        EXPECT_EQ(log.CountLinesWith({"missing.cus", "not found"}), 1);
        EXPECT_EQ(tileSet.customTiles.count, 0u);
    }
    ASSERT_TRUE(WorldMap::ParseCustomTiles(custom.Data(), custom.Size(), tileSet, problem));
    LogCapture log;
    worldMap.ReadCustomTiles("", tileSet);
    // An empty name is expected to log no line mentioning "Custom".
    EXPECT_EQ(log.CountLinesWith({"Custom"}), 0);
    EXPECT_EQ(tileSet.customTiles.count, 0u);
}

}  // namespace
