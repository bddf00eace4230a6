// Writing of binary map files (layout in MapFormat.h).

#include "game/world/MapFileWriter.h"

#include <cstdio>

#include "engine/foundation/FileSystem.h"
#include "engine/renderer/ImageBytes.h"
#include "game/world/SideFileBytes.h"

// Each set field adds its bit, and AppendEdge writes the fields after the flags in the same order.
// For example, hasRoom and door give 0x01 | 0x10 = 0x11, so the record carries room x and y and
// nothing for the door.
uint8_t MapFileEdge::Flags() const {
    return uint8_t((hasRoom ? MapFormat::kEdgeHasRoom : 0) | (hasMap ? MapFormat::kEdgeHasMap : 0) |
                   (hasEntity ? MapFormat::kEdgeHasEntity : 0) | (hasPoint ? MapFormat::kEdgeHasPoint : 0) |
                   (door ? MapFormat::kEdgeDoor : 0));
}

// rooms holds raw pointers created by AddRoom, so each one is deleted here. Copying is deleted so
// that two objects never delete the same rooms.
MapFileData::~MapFileData() {
    for (uint32_t index = 0; index < rooms.count; ++index)
        delete rooms[index];
}

// The room's cells keep MapFileCell's defaults (column -1, kind kCellNone), and its edges carry no
// flags.
MapFileRoom* MapFileData::AddRoom(int32_t x, int32_t y) {
    MapFileRoom* room = new MapFileRoom();
    room->x = x;
    room->y = y;
    rooms.push(room);
    return room;
}

namespace {

// The reference's skipped blocks and unused fields are written as zeros.
void AppendReference(NUtilVector<uint8_t>& out, uint32_t entityId, int major, int minor) {
    // Each skipped block is written as a zero int32 length with no bytes after it, so it is empty.
    // At 3.3 there are 2 blocks (8 bytes); from 3.4 there are 3 (12 bytes).
    const int blocks = MapFormat::HasFieldFrom3(major, minor, MapFormat::kReferenceThirdBlockFrom) ? 3 : 2;
    for (int block = 0; block < blocks; ++block)
        AppendLE32(out, 0);
    AppendLE32(out, entityId);
    // One zero buffer, sized for the larger use, serves both the two unused ints and the trailing
    // bytes.
    const uint8_t zeros[MapFormat::kReferenceUnusedIntBytes + MapFormat::kReferenceTrailingBytes] = {};
    AppendBytes(out, zeros, MapFormat::kReferenceUnusedIntBytes);
    // With these bytes, a reference at 3.2 takes 8 + 4 + 8 = 20 bytes and one at 4.0 takes 12 + 4
    // + 8 + 8 = 32.
    if (MapFormat::HasFieldFrom3(major, minor, MapFormat::kReferenceTrailingFrom))
        AppendBytes(out, zeros, MapFormat::kReferenceTrailingBytes);
}

// Writes one layer of one cell: 3 bytes, or 4 with the tile set. The int8 column and row are cast
// to uint8 bit for bit, so -1 (no tile) goes out as 0xFF.
void AppendCellLayer(NUtilVector<uint8_t>& out, const MapFileCell& cell, bool withTileSet) {
    AppendU8(out, uint8_t(cell.column));
    AppendU8(out, uint8_t(cell.row));
    AppendU8(out, cell.kind);
    if (withTileSet)
        AppendU8(out, cell.tileSet);
}

// Returns false only when a string cannot be written. The bytes already appended stay in out.
bool AppendEdge(NUtilVector<uint8_t>& out, const MapFileEdge& edge) {
    AppendU8(out, edge.kind);
    AppendU8(out, edge.Flags());
    if (edge.hasRoom) {
        AppendLE32(out, uint32_t(edge.roomX));
        AppendLE32(out, uint32_t(edge.roomY));
    }
    if (edge.hasMap && !AppendSideFileString(out, edge.map))
        return false;
    if (edge.hasEntity && !AppendSideFileString(out, edge.entity))
        return false;
    if (edge.hasPoint) {
        AppendLE32(out, uint32_t(edge.pointX));
        AppendLE32(out, uint32_t(edge.pointY));
    }
    return true;
}

// The tile-set check runs before any byte of the room is appended. The room's message prefix names
// its coordinates for every error below.
bool AppendRoom(NUtilVector<uint8_t>& out, const MapFileRoom& room, int major, int minor, NString& error) {
    const bool withTileSet = MapFormat::HasFieldFrom3(major, minor, MapFormat::kCellTileSetFrom);
    char where[96];
    snprintf(where, sizeof(where), "room (%d, %d)", room.x, room.y);
    if (!withTileSet) {
        for (int cell = 0; cell < MapFormat::kCellsPerLayer; ++cell) {
            // Without a tile-set byte, a nonzero tile set would be lost, so the room is refused
            // instead.
            if (room.back[cell].tileSet != 0 || room.fore[cell].tileSet != 0) {
                error = NString(where) + ": a cell names a tile set other than 0, which this version cannot hold";
                return false;
            }
        }
    }
    AppendLE32(out, uint32_t(room.x));
    AppendLE32(out, uint32_t(room.y));
    AppendLE32(out, room.entityIds.count);
    for (uint32_t index = 0; index < room.entityIds.count; ++index)
        AppendReference(out, room.entityIds[index], major, minor);
    // Back and fore are interleaved cell by cell, in index order c x 28 + r.
    for (int cell = 0; cell < MapFormat::kCellsPerLayer; ++cell) {
        AppendCellLayer(out, room.back[cell], withTileSet);
        AppendCellLayer(out, room.fore[cell], withTileSet);
    }
    // Edges go in array order, which is EdgeSide's file order: top, bottom, left, right.
    for (const MapFileEdge& edge : room.edges) {
        if (!AppendEdge(out, edge)) {
            error = NString(where) + ": an edge name is too long";
            return false;
        }
    }
    return true;
}

bool AppendRegion(NUtilVector<uint8_t>& out, const MapFileRegion& region, int major, int minor, NString& error) {
    const bool withExtras = MapFormat::HasFieldFrom3(major, minor, MapFormat::kRegionExtrasFrom);
    // A region that carries a colour or metadata is refused rather than silently stripped.
    if (!withExtras && (region.hasColour || !region.metadata.IsEmpty())) {
        char text[160];
        snprintf(text, sizeof(text), "region at (%d, %d): this version holds no region colour or metadata",
                 region.x, region.y);
        error = text;
        return false;
    }
    AppendLE32(out, uint32_t(region.x));
    AppendLE32(out, uint32_t(region.y));
    AppendLE32(out, uint32_t(region.width));
    AppendLE32(out, uint32_t(region.height));
    if (!withExtras)
        return true;
    // The colour is written even when hasColour is false, so the record keeps one layout; the flag
    // byte tells the reader whether it counts.
    AppendU8(out, region.hasColour ? 1 : 0);
    AppendLE32(out, region.colour);
    if (!AppendSideFileString(out, region.metadata)) {
        error = "region metadata too long";
        return false;
    }
    return true;
}

}  // namespace

// out is cleared first. On any failure it is left partly filled. Only the major version is
// range-checked; any minor value is accepted and only gates fields through HasFieldFrom3.
bool MapFileWriter::Encode(const MapFileData& map, NUtilVector<uint8_t>& out, NString& error) {
    out.setSize(0);
    const int major = map.majorVersion;
    const int minor = map.minorVersion;
    if (major < MapFormat::kOldestMajorVersion || major > MapFormat::kNewestMajorVersion) {
        error = "map versions run from 2.x to 4.x";
        return false;
    }
    AppendU8(out, map.majorVersion);
    AppendU8(out, map.minorVersion);
    // Header: 2 version bytes, start room x and y, 8 zero reserved bytes, then the room count, 22
    // bytes in all.
    AppendLE32(out, uint32_t(map.startRoomX));
    AppendLE32(out, uint32_t(map.startRoomY));
    const uint8_t reserved[MapFormat::kReservedHeaderBytes] = {};
    AppendBytes(out, reserved, sizeof(reserved));
    AppendLE32(out, map.rooms.count);
    for (uint32_t index = 0; index < map.rooms.count; ++index) {
        if (!AppendRoom(out, *map.rooms[index], major, minor, error))
            return false;
    }
    // For major version 2, 3072 bytes follow the rooms. The loop zeroes them explicitly rather
    // than relying on what setSize leaves.
    if (major == 2) {
        const uint32_t start = out.count;
        out.setSize(start + uint32_t(MapFormat::kVersion2BlockBytes));
        for (uint32_t index = start; index < out.count; ++index)
            out[index] = 0;
    }
    AppendLE32(out, map.regions.count);
    for (uint32_t index = 0; index < map.regions.count; ++index) {
        if (!AppendRegion(out, map.regions[index], major, minor, error))
            return false;
    }
    return true;
}

// The file is written only after a successful Encode, so a refused map never touches path.
bool MapFileWriter::Save(const char* path, const MapFileData& map, NString& error) {
    NUtilVector<uint8_t> bytes;
    if (!Encode(map, bytes, error))
        return false;
    if (!WriteSideFileBytes(path, bytes)) {
        error = NString("cannot write ") + path;
        return false;
    }
    return true;
}
