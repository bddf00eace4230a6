// The content writers against hand-made byte fixtures: map files of versions
// 2.0, 3.1 and 4.0, the three tile side files, a RIFF palette, a song and a
// WAV file; and the records each writer refuses.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/audio/WaveFile.h"
#include "engine/audio/ZuvuvEvedoSong.h"
#include "engine/renderer/Image.h"
#include "game/world/MapFileWriter.h"
#include "game/world/TileSideFileWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the bytes in order; the fixtures spell each int as four little-endian bytes, so 2 is 2,
// 0, 0, 0 and -1 is FF FF FF FF.
void Add(Bytes& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }
// Appends the characters without the terminating zero, because the writers put text after its
// length.
void AddText(Bytes& out, const char* text) { out.insert(out.end(), text, text + strlen(text)); }

// Copies the writer's output into a std::vector so that EXPECT_EQ can compare it with a fixture
// and print both on a mismatch.
Bytes AsBytes(const NUtilVector<uint8_t>& vector) { return Bytes(vector.items, vector.items + vector.count); }

// Cell bytes of one room: every cell "no tile" (FF FF 03, and tile set 0
// from 3.2) in both layers, but back-layer cell number `special` given.
Bytes Cells(bool withTileSet, int special, std::initializer_list<uint8_t> specialBack) {
    Bytes cells;
    // 896 cells are 32 columns of 28 rows. Each turn writes the back entry and then the fore
    // entry, so the layers interleave cell by cell, and `special` replaces only the back one.
    for (int cell = 0; cell < 896; ++cell) {
        if (cell == special)
            Add(cells, specialBack);
        else
            Add(cells, withTileSet ? std::initializer_list<uint8_t>{0xFF, 0xFF, 0x03, 0x00}
                                   : std::initializer_list<uint8_t>{0xFF, 0xFF, 0x03});
        Add(cells, withTileSet ? std::initializer_list<uint8_t>{0xFF, 0xFF, 0x03, 0x00}
                               : std::initializer_list<uint8_t>{0xFF, 0xFF, 0x03});
    }
    return cells;
}

// One room at (0, 0) with one entity reference, one drawn cell, the edges
// top (flags 0x0F), bottom (kind 1, no flags), left (0x10 alone), right (none).
void FillSampleRoom(MapFileData& map, int cellColumn, int cellRow, uint8_t tileSet) {
    MapFileRoom* room = map.AddRoom(0, 0);
    room->entityIds.push(0x1234ABCDu);
    // Cells are numbered column × 28 + row, the number Cells takes as `special`: (1, 0) is 28 and
    // (0, 1) is 1.
    MapFileCell& cell = room->back[cellColumn * 28 + cellRow];
    // The fixtures expect this cell as 5, 7, 0, followed by the tile set byte only where the
    // version has one.
    cell = {5, 7, MapFormat::kCellStatic, tileSet};
    // Setting all four optional parts of the top edge gives the flags byte 0x0F in AddSampleEdges,
    // and each part's data follows in this order.
    MapFileEdge& top = room->edges[MapFormat::kEdgeTop];
    top.hasRoom = true;
    top.roomX = 1;
    top.roomY = 2;
    top.hasMap = true;
    top.map = "Ab";
    top.hasEntity = true;
    top.entity = "C";
    top.hasPoint = true;
    top.pointX = 3;
    top.pointY = 4;
    room->edges[MapFormat::kEdgeBottom].kind = 1;
    // A door alone makes the left edge's flags 0x10, with no data after them.
    room->edges[MapFormat::kEdgeLeft].door = true;
}

void AddSampleEdges(Bytes& out) {
    // Top: kind 0, flags 0x0F, room (1, 2), map "Ab", entity "C", point (3, 4).
    Add(out, {0x00, 0x0F, 1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 'A', 'b', 1, 0, 0, 0, 'C', 3, 0, 0, 0, 4, 0, 0, 0});
    Add(out, {0x01, 0x00});  // bottom: kind 1, no flags
    Add(out, {0x00, 0x10});  // left: door and footsteps, no data
    Add(out, {0x00, 0x00});  // right
}

// Version 3.1 writes region colours but has no tile set byte per cell, so the sample cell uses
// tile set 0.
TEST(MapFileWriterTest, Version31MatchesTheFixture) {
    MapFileData map;
    map.majorVersion = 3;
    map.minorVersion = 1;
    map.startRoomX = 2;
    map.startRoomY = -1;
    FillSampleRoom(map, 1, 0, 0);
    MapFileRegion region;
    region.x = 3;
    region.y = 4;
    region.width = 2;
    region.height = 1;
    region.hasColour = true;
    region.colour = 0x80FF0000;
    region.metadata = "<Safe/>";
    map.regions.push(region);

    Bytes expected;
    // Header: version 3, 1, start room x 2 and y -1 as signed ints, eight zero bytes, then the
    // room count 1 (the 2.7 fixture, with no rooms, has 0 here).
    Add(expected, {3, 1, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    Add(expected, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});  // room (0, 0), one reference
    // Before 3.3 and 3.4: two empty skipped blocks, the id, two unused ints.
    Add(expected, {0, 0, 0, 0, 0, 0, 0, 0, 0xCD, 0xAB, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0});
    const Bytes cells = Cells(false, 28, {5, 7, 0});  // cell (1, 0) is number 28
    expected.insert(expected.end(), cells.begin(), cells.end());
    AddSampleEdges(expected);
    Add(expected, {1, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0});  // one region
    // From 3.1 a region carries a colour flag byte, then colour 0x80FF0000 as 00 00 FF 80, then
    // the length 7 of "<Safe/>".
    Add(expected, {1, 0x00, 0x00, 0xFF, 0x80, 7, 0, 0, 0});                       // colour, metadata length
    AddText(expected, "<Safe/>");

    NUtilVector<uint8_t> bytes;
    NString error;
    // ASSERT, not EXPECT, so that a refused map stops the test with the writer's error instead of
    // comparing empty output.
    ASSERT_TRUE(MapFileWriter::Encode(map, bytes, error)) << error.c_str();
    EXPECT_EQ(AsBytes(bytes), expected);
}

TEST(MapFileWriterTest, Version40MatchesTheFixture) {
    MapFileData map;
    map.majorVersion = 4;
    map.minorVersion = 0;
    // The drawn cell is (0, 1), number 1, with tile set 2, which the refusal cases show 3.1 cannot
    // hold.
    FillSampleRoom(map, 0, 1, 2);

    Bytes expected;
    Add(expected, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    Add(expected, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    // A third skipped block, the id, two unused ints and 8 trailing bytes.
    Add(expected, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xCD, 0xAB, 0x34, 0x12});
    // These 16 zeros are the two unused ints and the 8 trailing bytes; the 12 zeros before the id
    // are the three skipped blocks.
    expected.insert(expected.end(), 16, 0);
    // With the tile set byte each entry is four bytes, so the room's cells take 896 × 2 × 4 = 7168
    // bytes.
    const Bytes cells = Cells(true, 1, {5, 7, 0, 2});  // cell (0, 1), tile set 2
    expected.insert(expected.end(), cells.begin(), cells.end());
    AddSampleEdges(expected);
    Add(expected, {0, 0, 0, 0});  // no regions

    NUtilVector<uint8_t> bytes;
    NString error;
    ASSERT_TRUE(MapFileWriter::Encode(map, bytes, error)) << error.c_str();
    EXPECT_EQ(AsBytes(bytes), expected);
}

TEST(MapFileWriterTest, Version2KeepsItsBlockAndPlainRegions) {
    MapFileData map;
    map.majorVersion = 2;
    map.minorVersion = 7;
    MapFileRegion region;
    region.width = 1;
    region.height = 1;
    map.regions.push(region);

    Bytes expected;
    Add(expected, {2, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // In 2.x the writer puts a block of 3072 zero bytes after the header, here with no rooms.
    expected.insert(expected.end(), 3072, 0);
    // A 2.x region is a count of 1, then x 0, y 0, width 1, height 1, with no colour byte or
    // metadata length after it, unlike 3.1.
    Add(expected, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});

    NUtilVector<uint8_t> bytes;
    NString error;
    ASSERT_TRUE(MapFileWriter::Encode(map, bytes, error)) << error.c_str();
    EXPECT_EQ(AsBytes(bytes), expected);
}

TEST(MapFileWriterTest, RefusesWhatTheVersionCannotHold) {
    struct Case {
        const char* what;
        int major, minor;
        bool tileSetCell, regionColour, regionMetadata;
    };
    // Each case holds one thing its version cannot; the last two are versions refused even with a
    // plain room and region.
    const Case cases[] = {
        {"tile set 1 before 3.2", 3, 1, true, false, false},
        {"region colour before 3.1", 3, 0, false, true, false},
        {"region metadata in 2.x", 2, 9, false, false, true},
        {"version 5", 5, 0, false, false, false},
        {"version 1", 1, 0, false, false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        MapFileData map;
        map.majorVersion = uint8_t(test.major);
        map.minorVersion = uint8_t(test.minor);
        MapFileRoom* room = map.AddRoom(0, 0);
        if (test.tileSetCell)
            room->fore[100] = {1, 1, MapFormat::kCellStatic, 1};
        MapFileRegion region;
        region.hasColour = test.regionColour;
        if (test.regionMetadata)
            region.metadata = "<Safe/>";
        map.regions.push(region);
        NUtilVector<uint8_t> bytes;
        NString error;
        EXPECT_FALSE(MapFileWriter::Encode(map, bytes, error));
        // A refusal must also say why.
        EXPECT_FALSE(error.IsEmpty());
    }
}

TEST(TileSideFileWriterTest, EachSideFileMatchesItsFixture) {
    // Collision: 2 rows x 3 columns; tile (c, r) at c x rows + r.
    TileSideCollision table;
    // Two rows, three columns. At takes the column first, and cells are written column by column
    // at c × 2 + r, so (0, 1) is byte 1, (2, 0) byte 4 and (2, 1) byte 5.
    table.Resize(2, 3);
    table.At(0, 1) = 1;
    table.At(2, 0) = 4;
    table.At(2, 1) = 8;
    NUtilVector<uint8_t> bytes;
    ASSERT_TRUE(TileSideFileWriter::EncodeCollision(table, bytes));
    // Two bytes 1, 0 open every side file, then rows 2 and columns 3 as ints, then the six cells
    // 0, 1, 0, 0, 4, 8.
    EXPECT_EQ(AsBytes(bytes), (Bytes{1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 4, 8}));

    // Custom tiles: one tile "A" with metadata "<X/>" and two variants.
    NUtilVector<TileSideCustomTile> custom;
    TileSideCustomTile tile;
    tile.name = "A";
    tile.metadata = "<X/>";
    TileSideCustomVariant first;
    first.name = "s";
    first.column = 4;
    first.row = 2;
    TileSideCustomVariant second;
    second.name = "g";
    second.column = 5;
    second.row = 2;
    tile.variants.push(first);
    tile.variants.push(second);
    custom.push(tile);
    // The same output vector is passed again, so the match below needs the encoder to replace what
    // it held.
    ASSERT_TRUE(TileSideFileWriter::EncodeCustomTiles(custom, bytes));
    Bytes expected = {1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'A', 4, 0, 0, 0};
    AddText(expected, "<X/>");
    // Variant count 2; each variant is its name's length and text, four zero bytes, then column
    // and row.
    Add(expected, {2, 0, 0, 0, 1, 0, 0, 0, 's', 0, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0});
    Add(expected, {1, 0, 0, 0, 'g', 0, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0});
    EXPECT_EQ(AsBytes(bytes), expected);

    // Animated tiles: "W" with frames (10, 0) and (11, 0), period 0.5 s, random phase.
    NUtilVector<TileSideAnimatedTile> animated;
    TileSideAnimatedTile water;
    water.name = "W";
    water.frames.push({10, 0});
    water.frames.push({11, 0});
    water.period = 0.5f;
    water.randomPhase = true;
    animated.push(water);
    ASSERT_TRUE(TileSideFileWriter::EncodeAnimatedTiles(animated, bytes));
    // Tile count 1, name "W", frame count 2 and each frame as two ints, then period 0.5 as the
    // float bytes 00 00 00 3F, then 1 for random phase.
    EXPECT_EQ(AsBytes(bytes), (Bytes{1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'W', 2, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0,
                                     11, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x3F, 1}));

    // A table whose bytes do not match its counts is refused.
    table.types.setSize(5);
    EXPECT_FALSE(TileSideFileWriter::EncodeCollision(table, bytes));
}

TEST(PaletteWriterTest, WritesTheRiffPaletteTheReaderTakes) {
    NBitmapImage image;
    ASSERT_TRUE(image.Create(1, 1, 1, -1));
    // Entries are kept as B, G, R, 0.
    image.palette[0] = 3;
    image.palette[1] = 2;
    image.palette[2] = 1;
    image.palette[255 * 4 + 0] = 255;
    image.palette[255 * 4 + 2] = 255;
    NUtilVector<uint8_t> bytes;
    ASSERT_TRUE(image.EncodePalette(bytes));
    Bytes expected;
    AddText(expected, "RIFF");
    Add(expected, {0x10, 0x04, 0, 0});  // 24 - 8 + 256 x 4
    AddText(expected, "PAL data");
    Add(expected, {0x04, 0x04, 0, 0, 0x00, 0x03, 0x00, 0x01});  // data size, version 3.0, 256 entries
    Add(expected, {1, 2, 3, 0});
    expected.insert(expected.end(), 254 * 4, 0);
    Add(expected, {255, 0, 255, 0});
    EXPECT_EQ(AsBytes(bytes), expected);

    NBitmapImage reader;
    ASSERT_TRUE(reader.Create(1, 1, 1, -1));
    // Reading the bytes back must give the same 256 entries, so writer and reader agree on the
    // byte order.
    ASSERT_EQ(reader.ParsePalette(bytes.items, bytes.count), IMAGE_OK);
    EXPECT_EQ(memcmp(reader.palette, image.palette, 256 * 4), 0);

    NBitmapImage noPalette;
    ASSERT_TRUE(noPalette.Create(2, 2, 3, -1));
    EXPECT_FALSE(noPalette.EncodePalette(bytes));
}

TEST(SongWriterTest, WritesVersion11AndReadsBack) {
    ZOVTune song;
    // Mask 0x05 sets bits 0 and 2, so channels 0 and 2 are written as enabled (1) and channels 1
    // and 3 as not (0).
    song.channelMask = 0x05;
    song.volume[1] = 9;
    song.duty[0] = 1;
    ZOVEvent note;
    note.time = 0.25f;
    note.channel = 0x80;
    note.note = 0x80 | 69;
    note.velocity = 0x80 | 100;
    ZOVEvent end;
    end.time = 0.5f;
    end.channel = 0x80;
    end.control = ZOVFormat::kControlEnd;
    song.events.push(note);
    song.events.push(end);
    song.loopEventIndex = 1;
    NUtilVector<uint8_t> bytes;
    ASSERT_TRUE(EncodeZOVSong(song, bytes));
    Bytes expected = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // Each of the four channels is its volume and duty as ints, then its enabled byte; unset
    // volumes are 15 and unset duties 2.
    Add(expected, {15, 0, 0, 0, 1, 0, 0, 0, 1});  // channel 0: volume, duty, enabled
    Add(expected, {9, 0, 0, 0, 2, 0, 0, 0, 0});
    Add(expected, {15, 0, 0, 0, 2, 0, 0, 0, 1});
    Add(expected, {15, 0, 0, 0, 2, 0, 0, 0, 0});
    // Event count 2, then twelve bytes for each event.
    Add(expected, {2, 0, 0, 0});
    // Time 0.25 as the float bytes 00 00 80 3E, channel 0x80, note and velocity with their high
    // bits kept, then five zeros.
    Add(expected, {0x00, 0x00, 0x80, 0x3E, 0x80, 0x80 | 69, 0x80 | 100, 0, 0, 0, 0, 0});
    Add(expected, {0x00, 0x00, 0x00, 0x3F, 0x80, 0, 0, 0, 0x80, 0, 0, 0});
    Add(expected, {1, 0, 0, 0});
    EXPECT_EQ(AsBytes(bytes), expected);

    ZOVTune back;
    ASSERT_TRUE(ReadZOVSong(bytes.items, bytes.count, 7, 1, back));
    EXPECT_EQ(back.channelMask, 0x05);
    EXPECT_EQ(back.volume[1], 9);
    EXPECT_EQ(back.duty[0], 1);
    ASSERT_EQ(back.events.count, 2u);
    EXPECT_TRUE(back.events[0] == note);
    EXPECT_EQ(back.loopEventIndex, 1);

    song.loopEventIndex = 2;  // names no event
    // With two events the last index that names one is 1.
    EXPECT_FALSE(EncodeZOVSong(song, bytes));
}

TEST(WaveWriterTest, WritesTheHeaderTheReaderTakes) {
    const int16_t samples[3] = {0, 32767, -32768};
    NUtilVector<uint8_t> bytes;
    ASSERT_TRUE(EncodeWavePCM16(samples, 3, 1, 44100, bytes));
    Bytes expected;
    AddText(expected, "RIFF");
    // RIFF size 42 counts every byte after the size field: 50 bytes in all, minus 8.
    Add(expected, {42, 0, 0, 0});
    AddText(expected, "WAVEfmt ");
    // A 16-byte fmt chunk: PCM format 1, 1 channel, rate 44100 (0xAC44), byte rate 88200
    // (0x015888), block align 2, 16 bits.
    Add(expected, {16, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 0x01, 0, 2, 0, 16, 0});
    AddText(expected, "data");
    // Data size 6, then the samples little-endian: 0 as 00 00, 32767 as FF 7F, -32768 as 00 80.
    Add(expected, {6, 0, 0, 0, 0, 0, 0xFF, 0x7F, 0x00, 0x80});
    EXPECT_EQ(AsBytes(bytes), expected);

    // Three channels and a rate of 500 are each refused.
    EXPECT_FALSE(EncodeWavePCM16(samples, 3, 3, 44100, bytes));
    EXPECT_FALSE(EncodeWavePCM16(samples, 3, 1, 500, bytes));
}

}  // namespace
