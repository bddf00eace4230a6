#pragma once
// The binary map file and the three side files of a tile set (collision,
// custom tiles, animated tiles): the constants their writers and readers
// share. Everything is little-endian; a string is an int32 byte length and
// that many bytes with no terminator; a skipped block is an int32 length and
// that many bytes nobody reads.
//
// Map file: major and minor version bytes, start room x and y (int32), 8
// reserved bytes, room count (int32), the room records, a 3072-byte block in
// major version 2 only, region count (int32), the region records.
//
// Room record: room x, room y, reference count (int32 each); the references
// (two skipped blocks, a third from 3.4, the entity-instance id, two unused
// int32, 8 unused bytes from 3.3); the cells of both layers, 32 columns of 28
// rows each (cell (c, r) is number c x 28 + r), every cell its back bytes
// then its fore bytes: column (int8, -1 none), row (int8), kind (uint8) and,
// from 3.2, the tile set (uint8); then four edge records (top, bottom, left,
// right): kind (uint8), flags (uint8), then per flag bit in bit order room x
// and y (0x01), map (0x02, string), entity (0x04, string), point x and y
// (0x08); 0x10 (door and footsteps) carries nothing.
//
// Region record: x, y, width, height (int32 each); from 3.1 a colour flag
// (uint8), the colour (uint32 0xAARRGGBB) and the metadata XML (string).
//
// "From 3.n": the major version is above 3, or it is 3 and the minor version
// is at least n.

#include <cstddef>
#include <cstdint>

namespace MapFormat {

// Room geometry: 32 x 28 cells of 8 units, one screen of 256 x 224.
constexpr int kRoomColumns = 32;
constexpr int kRoomRows = 28;
constexpr int kCellsPerLayer = kRoomColumns * kRoomRows;
constexpr int kTileSize = 8;
constexpr int kRoomWidth = kRoomColumns * kTileSize;
constexpr int kRoomHeight = kRoomRows * kTileSize;

// Versions the format knows: 2.x, 3.x and 4.x.
constexpr int kOldestMajorVersion = 2;
constexpr int kNewestMajorVersion = 4;

constexpr size_t kReservedHeaderBytes = 8;
constexpr size_t kVersion2BlockBytes = 3072;     // after the rooms, major version 2 only
constexpr size_t kReferenceUnusedIntBytes = 8;   // two int32 after the id
constexpr size_t kReferenceTrailingBytes = 8;    // from 3.3
constexpr size_t kCellLayerBytesOld = 3;         // before 3.2: no tile-set byte
constexpr size_t kCellLayerBytes = 4;

// The minor versions of major version 3 that bring optional fields.
constexpr int kRegionExtrasFrom = 1;        // region colour and metadata
constexpr int kCellTileSetFrom = 2;         // the tile-set byte of a cell
constexpr int kReferenceTrailingFrom = 3;   // the 8 bytes after a reference's ints
constexpr int kReferenceThirdBlockFrom = 4; // a third skipped block in a reference

inline bool HasFieldFrom3(int major, int minor, int fromMinor) {
    return major > 3 || (major == 3 && minor >= fromMinor);
}

// Edge sides in file order and the flag bits of an edge record.
enum EdgeSide { kEdgeTop = 0, kEdgeBottom = 1, kEdgeLeft = 2, kEdgeRight = 3, kEdgeCount = 4 };
constexpr uint8_t kEdgeHasRoom = 0x01;
constexpr uint8_t kEdgeHasMap = 0x02;
constexpr uint8_t kEdgeHasEntity = 0x04;
constexpr uint8_t kEdgeHasPoint = 0x08;
constexpr uint8_t kEdgeDoor = 0x10;  // door and footsteps; no data

// Cell kinds.
constexpr uint8_t kCellStatic = 0;
constexpr uint8_t kCellAnimated = 1;
constexpr uint8_t kCellCustom = 2;
constexpr uint8_t kCellNone = 3;

// Collision types of a tile set's collision table.
constexpr uint8_t kCollisionEmpty = 0;
constexpr uint8_t kCollisionSolid = 1;
constexpr uint8_t kCollisionHazard = 2;
constexpr uint8_t kCollisionPlatform = 3;
constexpr uint8_t kCollisionWater = 4;
constexpr uint8_t kCollisionLowGrip = 5;
constexpr uint8_t kCollisionToxic = 6;
constexpr uint8_t kCollisionNoHug = 7;
constexpr uint8_t kCollisionSilent = 8;

// The types that stop every mover from every side.
constexpr bool IsSolidCollision(uint8_t type)
{
    return type == kCollisionSolid || type == kCollisionLowGrip || type == kCollisionNoHug || type == kCollisionSilent;
}

// Side files open with two version bytes that no reader uses; the writers
// put these.
constexpr uint8_t kSideFileMajorVersion = 1;
constexpr uint8_t kSideFileMinorVersion = 0;
constexpr size_t kSideFileVersionBytes = 2;
// Collision file: version bytes, rows and columns (int32 each), then
// rows x columns bytes, the type of tile (column c, row r) at c x rows + r.
constexpr size_t kCollisionHeaderBytes = kSideFileVersionBytes + 8;
// Custom-tile file: version bytes, entry count (int32), per entry its name
// and metadata XML (strings), variant count (int32) and the variants: name
// and XML (strings), tile column and row (int32 each).
// Animated-tile file: version bytes, entry count (int32), per entry its name
// (string), frame count (int32), the frames (column, row: int32 each), the
// period (float32, seconds for all frames) and a random-phase byte.

// Sizes the readers check counts against: the fewest bytes a record of each
// kind can take (its strings and lists empty).
constexpr size_t kLengthBytes = 4;  // a string's length, a count
constexpr size_t kMapHeaderBytes = 2 + 8 + kReservedHeaderBytes + kLengthBytes;
constexpr size_t kEdgeMinBytes = 2;
constexpr size_t kReferenceMinBytes = 2 * kLengthBytes + 4 + kReferenceUnusedIntBytes;
constexpr size_t kRoomMinBytesOld = 12 + kCellsPerLayer * 2 * kCellLayerBytesOld + kEdgeCount * kEdgeMinBytes;
constexpr size_t kRegionBytesOld = 16;
constexpr size_t kRegionExtrasMinBytes = 1 + 4 + kLengthBytes;
constexpr size_t kCustomTileMinBytes = 3 * kLengthBytes;
constexpr size_t kCustomVariantMinBytes = 2 * kLengthBytes + 8;
constexpr size_t kAnimatedFrameBytes = 8;
constexpr size_t kAnimatedTileMinBytes = 2 * kLengthBytes + 4 + 1;

// A region covers at most this many rooms; activation walks every one.
constexpr int64_t kMaxRegionRooms = 256;

}  // namespace MapFormat
