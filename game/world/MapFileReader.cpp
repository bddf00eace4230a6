// The readers of the binary map file and of a tile set's three side files
// (layouts in MapFormat.h). Each takes the whole file through the data
// sources and reads it from memory, checking every length and count against
// the bytes left before it reads or allocates: a malformed file gives the
// empty result (no rooms or regions, empty tables) and one log line, never a
// half-filled model.

#include "game/world/WorldMap.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/foundation/Log.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/XmlFile.h"
#include "engine/renderer/ImageBytes.h"

namespace {

// Little-endian reads over a file's bytes. The first read that does not fit
// records why and fails, as does every read after it.
class MapBytes {
public:
    // A null buffer gets length 0, so every read from it fails as "cut short" instead of touching
    // memory.
    MapBytes(const uint8_t* bytes, size_t size) : data(bytes), length(bytes != nullptr ? size : 0) {}

    // Every read checks Remaining before it advances position, so position never passes length and
    // this subtraction cannot wrap.
    size_t Remaining() const { return length - position; }
    bool Failed() const { return !problem.IsEmpty(); }
    const NString& GetProblem() const { return problem; }

    // Only the first failure is kept, so the log names the field where the file first went wrong,
    // e.g. "room x cut short at byte 10".
    bool Fail(const char* what, const char* why)
    {
        if (!Failed())
            problem = FormatTempString("%s %s at byte %zu", what, why, position);
        return false;
    }

    bool Skip(size_t count, const char* what)
    {
        // Once the reader has failed, every later read fails as well. Callers can therefore chain
        // reads with && and test only once.
        if (Failed())
            return false;
        if (count > Remaining())
            return Fail(what, "cut short");
        position += count;
        return true;
    }

    // The next count bytes, or null.
    const uint8_t* Take(size_t count, const char* what)
    {
        // The start is taken before Skip advances position; null is returned when the bytes are
        // not there.
        const uint8_t* start = data + position;
        return Skip(count, what) ? start : nullptr;
    }

    bool U8(uint8_t& out, const char* what)
    {
        if (Failed() || Remaining() < 1)
            return Fail(what, "cut short");
        out = data[position++];
        return true;
    }

    bool U32(uint32_t& out, const char* what)
    {
        if (Failed() || Remaining() < 4)
            return Fail(what, "cut short");
        out = LoadLE32(data + position);
        position += 4;
        return true;
    }

    bool S32(int32_t& out, const char* what)
    {
        uint32_t bits = 0;
        if (!U32(bits, what))
            return false;
        // The bits are reinterpreted as they are: 0xFFFFFFFF reads as -1.
        out = int32_t(bits);
        return true;
    }

    bool F32(float& out, const char* what)
    {
        uint32_t bits = 0;
        if (!U32(bits, what))
            return false;
        // Copying the bits reinterprets them as a float without casting pointers.
        memcpy(&out, &bits, sizeof(out));
        return true;
    }

    // An int32 length, then that many bytes.
    bool Length(size_t& out, const char* what)
    {
        int32_t stored = 0;
        if (!S32(stored, what))
            return false;
        if (stored < 0)
            return Fail(what, "has a negative length");
        // Checking here against the bytes left lets String and SkipBlock advance without a second
        // check.
        if (size_t(stored) > Remaining())
            return Fail(what, "is longer than the bytes left");
        out = size_t(stored);
        return true;
    }

    bool String(NString& out, const char* what)
    {
        size_t textLength = 0;
        if (!Length(textLength, what))
            return false;
        // The length came from a non-negative int32, so the int cast cannot overflow. The text is
        // taken by length and needs no terminator in the file.
        out = NString(reinterpret_cast<const char*>(data + position), int(textLength));
        position += textLength;
        return true;
    }

    bool SkipBlock(const char* what)
    {
        size_t blockLength = 0;
        // Length has already refused a block longer than the bytes left, so Skip succeeds here
        // whenever Length does.
        return Length(blockLength, what) && Skip(blockLength, what);
    }

    // An int32 count of records of at least recordBytes each, all of which
    // must fit the bytes left.
    bool Count(uint32_t& out, size_t recordBytes, const char* what)
    {
        int32_t stored = 0;
        if (!S32(stored, what))
            return false;
        if (stored < 0)
            return Fail(what, "is negative");
        // Dividing instead of multiplying keeps the check from overflowing. With 100 bytes left
        // and 12-byte records, at most 8 records are accepted and a count of 9 fails. A
        // recordBytes of 0 accepts any non-negative count.
        if (recordBytes > 0 && size_t(stored) > Remaining() / recordBytes)
            return Fail(what, "is more than the bytes left can hold");
        out = uint32_t(stored);
        return true;
    }

private:
    const uint8_t* data;
    size_t length;
    size_t position = 0;
    NString problem;
};

bool ReadEdge(MapBytes& in, RoomEdgeLink& edge)
{
    // Reset first, so any field whose flag is clear keeps its default, even when edge held an
    // earlier value.
    edge = RoomEdgeLink();
    uint8_t kind = 0;
    uint8_t flags = 0;
    if (!in.U8(kind, "edge kind") || !in.U8(flags, "edge flags"))
        return false;
    edge.kind = kind;
    // Each set flag bit adds its field, in this order: room, map name, entity name, point. A clear
    // bit means that field has no bytes in the file.
    if (flags & MapFormat::kEdgeHasRoom) {
        edge.hasRoom = true;
        if (!in.S32(edge.roomX, "edge room") || !in.S32(edge.roomY, "edge room"))
            return false;
    }
    NString text;
    if (flags & MapFormat::kEdgeHasMap) {
        edge.hasMap = true;
        if (!in.String(text, "edge map name"))
            return false;
        edge.map = NHashedString(text.c_str());
    }
    if (flags & MapFormat::kEdgeHasEntity) {
        edge.hasEntity = true;
        if (!in.String(text, "edge entity name"))
            return false;
        edge.entity = NHashedString(text.c_str());
    }
    if (flags & MapFormat::kEdgeHasPoint) {
        edge.hasPoint = true;
        if (!in.S32(edge.pointX, "edge point") || !in.S32(edge.pointY, "edge point"))
            return false;
    }
    // The door flag carries no bytes of its own and also turns on footsteps.
    if (flags & MapFormat::kEdgeDoor) {
        edge.door = true;
        edge.footsteps = true;
    }
    return true;
}

// One layer's bytes of a cell: column and row (int8, -1 no tile), kind and,
// with tile sets, the tile set.
const uint8_t* DecodeCellLayer(const uint8_t* bytes, TileCell& cell, bool withTileSet)
{
    // The int8_t cast turns a stored byte 0xFF into -1.
    cell.column = int8_t(bytes[0]);
    cell.row = int8_t(bytes[1]);
    cell.kind = bytes[2];
    cell.tileSet = withTileSet ? bytes[3] : 0;
    // Older layers have no tile-set byte, so tileSet is 0 and the pointer steps by the shorter
    // width.
    return bytes + (withTileSet ? MapFormat::kCellLayerBytes : MapFormat::kCellLayerBytesOld);
}

// The rest of a room record after its coordinates: the references' ids
// appended to ids, then the cells and edges into room, or passed over when
// room is null.
bool ReadRoomBody(MapBytes& in, int major, int minor, NUtilVector<EntityInstanceID>& ids, WorldMapRoom* room)
{
    // The file's version decides the shape of each reference record and the width of each cell
    // layer.
    const bool thirdBlock = MapFormat::HasFieldFrom3(major, minor, MapFormat::kReferenceThirdBlockFrom);
    const bool trailing = MapFormat::HasFieldFrom3(major, minor, MapFormat::kReferenceTrailingFrom);
    const bool withTileSet = MapFormat::HasFieldFrom3(major, minor, MapFormat::kCellTileSetFrom);
    uint32_t referenceCount = 0;
    // This is the smallest size a reference can have in this version, used to bound the count.
    // Each block adds at least its length field.
    const size_t referenceBytes = MapFormat::kReferenceMinBytes + (thirdBlock ? MapFormat::kLengthBytes : 0) +
                                  (trailing ? MapFormat::kReferenceTrailingBytes : 0);
    if (!in.Count(referenceCount, referenceBytes, "reference count"))
        return false;
    for (uint32_t index = 0; index < referenceCount; ++index) {
        uint32_t id = 0;
        // Each reference is two length-prefixed blocks (three in versions with the third block),
        // the id, an unused int and, in later versions, trailing bytes. Only the id is kept.
        if (!in.SkipBlock("reference block") || !in.SkipBlock("reference block") ||
            (thirdBlock && !in.SkipBlock("reference block")) || !in.U32(id, "reference id") ||
            !in.Skip(MapFormat::kReferenceUnusedIntBytes, "reference") ||
            (trailing && !in.Skip(MapFormat::kReferenceTrailingBytes, "reference")))
            return false;
        ids.push(id);
    }
    const size_t layerBytes = withTileSet ? MapFormat::kCellLayerBytes : MapFormat::kCellLayerBytesOld;
    // All cells of both layers are taken as one checked block, so the decoding loop below needs no
    // bounds checks of its own.
    const uint8_t* cells = in.Take(MapFormat::kCellsPerLayer * 2 * layerBytes, "cells");
    if (cells == nullptr)
        return false;
    if (room != nullptr) {
        // Layers are stored interleaved, with each cell's back layer followed by its fore layer.
        for (int cell = 0; cell < MapFormat::kCellsPerLayer; ++cell) {
            cells = DecodeCellLayer(cells, room->back[cell], withTileSet);
            cells = DecodeCellLayer(cells, room->fore[cell], withTileSet);
        }
    }
    // With no room, the edges are still parsed into a scratch value so the reader moves past them
    // and checks them.
    RoomEdgeLink passedOver;
    for (int side = 0; side < MapFormat::kEdgeCount; ++side) {
        if (!ReadEdge(in, room != nullptr ? room->edges[side] : passedOver))
            return false;
    }
    return true;
}

bool ReadRoom(MapBytes& in, WorldMap& map, int major, int minor)
{
    int32_t x = 0;
    int32_t y = 0;
    if (!in.S32(x, "room x") || !in.S32(y, "room y"))
        return false;
    // The ids go straight into the room stored at those coordinates.
    WorldMapRoom& room = map(x, y);
    return ReadRoomBody(in, major, minor, room.entityInstances, &room);
}

// False for a malformed record; a sound one too large to activate is left
// out of the list with a log line.
bool ReadRegion(MapBytes& in, NUtilVector<MapRegion>& regions, bool withExtras, const char* fileName)
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    if (!in.S32(x, "region") || !in.S32(y, "region") || !in.S32(width, "region") || !in.S32(height, "region"))
        return false;
    // The sums are done in 64 bits so they cannot overflow. For example, x = 2147483000 with width
    // 1000 gives 2147484000, which is above INT32_MAX, so the record fails.
    const int64_t x1 = int64_t(x) + int64_t(width);
    const int64_t y1 = int64_t(y) + int64_t(height);
    if (x1 < INT32_MIN || x1 > INT32_MAX || y1 < INT32_MIN || y1 > INT32_MAX)
        return in.Fail("region", "reaches past the room coordinates");
    MapRegion region;
    region.x0 = x;
    region.y0 = y;
    region.x1 = int32_t(x1);
    region.y1 = int32_t(y1);
    if (withExtras) {
        uint8_t hasColour = 0;
        uint32_t colour = 0;
        if (!in.U8(hasColour, "region colour flag") || !in.U32(colour, "region colour") ||
            !in.String(region.metadataText, "region metadata"))
            return false;
        region.hasColour = hasColour != 0;
        // The stored word carries alpha in its top byte, then red, green and blue. For example,
        // 0x80FF0000 gives red 255, green 0, blue 0 and alpha 128.
        region.colour = NColor32(uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), uint8_t(colour >> 24));
    }
    // The record's bytes have already been read, so leaving it out keeps the reader in step and
    // parsing goes on.
    if (region.RoomCount() > MapFormat::kMaxRegionRooms) {
        NLogger::Log(FormatTempString("Map file \"%s\": the region at (%d, %d) of %d x %d rooms is larger than %d "
                                      "rooms and is left out",
                                      fileName, x, y, width, height, int(MapFormat::kMaxRegionRooms)));
        return true;
    }
    // Metadata is built only for the regions that are kept.
    BuildMetadataNode(region.metadataText, region.metadata);
    regions.push(region);
    return true;
}

// The records of a map file in order: the header (start room into start),
// each room through readRoom (in, major, minor), the block of major version
// 2, then the regions.
template <typename RoomReader>
bool ParseMapRecords(MapBytes& in, RoomCoords& start, NUtilVector<MapRegion>& regions, const char* fileName,
                     RoomReader readRoom)
{
    uint8_t major = 0;
    uint8_t minor = 0;
    uint32_t roomCount = 0;
    // The header holds two version bytes, the start room and a reserved run that is skipped.
    if (!in.U8(major, "version") || !in.U8(minor, "version") || !in.S32(start.x, "start room") ||
        !in.S32(start.y, "start room") || !in.Skip(MapFormat::kReservedHeaderBytes, "header"))
        return false;
    const size_t layerBytes = MapFormat::HasFieldFrom3(major, minor, MapFormat::kCellTileSetFrom)
                                  ? MapFormat::kCellLayerBytes
                                  : MapFormat::kCellLayerBytesOld;
    // The smallest room size grows by the extra layer bytes, counted for both layers of every
    // cell, when cells carry a tile set.
    const size_t roomBytes = MapFormat::kRoomMinBytesOld +
                             MapFormat::kCellsPerLayer * 2 * (layerBytes - MapFormat::kCellLayerBytesOld);
    if (!in.Count(roomCount, roomBytes, "room count"))
        return false;
    for (uint32_t index = 0; index < roomCount; ++index) {
        if (!readRoom(in, major, minor))
            return false;
    }
    // Only major version 2 files hold this fixed block between the rooms and the regions.
    if (major == 2 && !in.Skip(MapFormat::kVersion2BlockBytes, "version 2 block"))
        return false;
    const bool withExtras = MapFormat::HasFieldFrom3(major, minor, MapFormat::kRegionExtrasFrom);
    // This is the smallest region record in this version, used to bound the count.
    const size_t regionBytes = MapFormat::kRegionBytesOld + (withExtras ? MapFormat::kRegionExtrasMinBytes : 0);
    uint32_t regionCount = 0;
    if (!in.Count(regionCount, regionBytes, "region count"))
        return false;
    for (uint32_t index = 0; index < regionCount; ++index) {
        if (!ReadRegion(in, regions, withExtras, fileName))
            return false;
    }
    return true;
}

bool ParseMap(MapBytes& in, WorldMap& map, RoomCoords& startRoom, const char* fileName)
{
    // Each room record is decoded straight into map at its coordinates.
    return ParseMapRecords(in, startRoom, map.regions, fileName, [&map](MapBytes& bytes, int major, int minor) {
        return ReadRoom(bytes, map, major, minor);
    });
}

bool ParseCustom(MapBytes& in, NUtilVector<CustomTile>& tiles)
{
    uint32_t count = 0;
    // Each side file starts with a version field that is skipped unread.
    if (!in.Skip(MapFormat::kSideFileVersionBytes, "version") ||
        !in.Count(count, MapFormat::kCustomTileMinBytes, "entry count"))
        return false;
    for (uint32_t index = 0; index < count; ++index) {
        CustomTile tile;
        uint32_t variantCount = 0;
        if (!in.String(tile.name, "tile name") || !in.String(tile.text, "tile metadata") ||
            !in.Count(variantCount, MapFormat::kCustomVariantMinBytes, "variant count"))
            return false;
        for (uint32_t variantIndex = 0; variantIndex < variantCount; ++variantIndex) {
            CustomTileVariant variant;
            if (!in.String(variant.name, "variant name") || !in.String(variant.text, "variant metadata") ||
                !in.S32(variant.column, "variant tile") || !in.S32(variant.row, "variant tile"))
                return false;
            BuildMetadataNode(variant.text, variant.metadata);
            tile.variants.push(variant);
        }
        // A tile is pushed only after all its variants have been read.
        BuildMetadataNode(tile.text, tile.metadata);
        tiles.push(tile);
    }
    return true;
}

bool ParseAnimated(MapBytes& in, NUtilVector<AnimatedTile>& tiles, int32_t tileSetIndex)
{
    uint32_t count = 0;
    if (!in.Skip(MapFormat::kSideFileVersionBytes, "version") ||
        !in.Count(count, MapFormat::kAnimatedTileMinBytes, "entry count"))
        return false;
    for (uint32_t index = 0; index < count; ++index) {
        AnimatedTile tile;
        uint32_t frameCount = 0;
        if (!in.String(tile.name, "tile name") || !in.Count(frameCount, MapFormat::kAnimatedFrameBytes, "frame count"))
            return false;
        // Count has already bounded frameCount by the bytes left, so this allocation can never
        // exceed what the file could hold.
        tile.frames.setSize(frameCount);
        for (uint32_t frame = 0; frame < frameCount; ++frame) {
            if (!in.S32(tile.frames[frame].column, "frame") || !in.S32(tile.frames[frame].row, "frame"))
                return false;
        }
        uint8_t randomPhase = 0;
        if (!in.F32(tile.period, "period") || !in.U8(randomPhase, "random phase"))
            return false;
        tile.randomPhase = randomPhase != 0;
        // Each animated tile records the index of its tile set.
        tile.tileSet = tileSetIndex;
        tiles.push(tile);
    }
    return true;
}

// The whole file through the data sources, or null (logged) when no source
// holds it. The caller deletes the bytes.
char* LoadWholeFile(const char* kind, const NString& fileName, int& size)
{
    char* bytes = nullptr;
    size = 0;
    // A negative size is refused. The delete also frees any buffer that comes back with a failed
    // read.
    if (!NStreamMgr::GetInstance()->ReadFile(fileName.c_str(), &bytes, &size, NStreamMgr::LOOKUP_SOURCES, false) ||
        bytes == nullptr || size < 0) {
        NLogger::Log(FormatTempString("%s \"%s\" not found: read as empty", kind, fileName.c_str()));
        delete[] bytes;
        return nullptr;
    }
    return bytes;
}

void LogMalformed(const char* kind, const NString& fileName, const NString& problem)
{
    NLogger::Log(FormatTempString("%s \"%s\" is malformed (%s): read as empty", kind, fileName.c_str(),
                                  problem.c_str()));
}

}  // namespace

void BuildMetadataNode(const NString& text, NDefFileNode& node)
{
    // Reset first, so the node holds only this text's content; empty text gives an empty node
    // without parsing.
    node = NDefFileNode();
    if (text.IsEmpty())
        return;
    NUtilVector<NXMLTree*> elements;
    ParseXMLContent(elements, text.c_str(), text.Length(), nullptr);
    AddXMLChildrenToDefFileNode(node, elements);
    // The parsed trees are deleted after their content has been added to the node.
    for (uint32_t index = 0; index < elements.count; ++index)
        delete elements[index];
}

// ============================================================================
// The map file
// ============================================================================

bool WorldMap::ParseMapFile(const uint8_t* bytes, size_t size, const char* name, NString& problem)
{
    // The map is cleared before parsing and again after a failure, so neither the previous map nor
    // a partly read one survives. currentRoom receives the start room.
    ClearRooms();
    regions.free();
    currentRoom = RoomCoords();
    MapBytes in(bytes, size);
    if (ParseMap(in, *this, currentRoom, name)) {
        problem = "";
        return true;
    }
    problem = in.GetProblem();
    ClearRooms();
    regions.free();
    currentRoom = RoomCoords();
    return false;
}

bool WorldMap::ReadMapFile(const NString& fileName)
{
    // An empty name returns at once, without a log line, and the map keeps what it held.
    if (fileName.IsEmpty())
        return false;
    int size = 0;
    char* bytes = LoadWholeFile("Map file", fileName, size);
    const bool found = bytes != nullptr;
    NString problem;
    // Parsing also runs on a missing file, which clears the map through its "cut short" failure.
    // Only a file that was found gets the malformed log, since LoadWholeFile has already logged a
    // missing one.
    const bool read = ParseMapFile(reinterpret_cast<const uint8_t*>(bytes), size_t(size), fileName.c_str(), problem);
    delete[] bytes;
    if (!read && found)
        LogMalformed("Map file", fileName, problem);
    return read;
}

bool WorldMap::ParseMapOutline(const uint8_t* bytes, size_t size, const char* name, MapOutline& outline,
                               NString& problem)
{
    // The start room is read so the reader moves past it, then discarded.
    outline = MapOutline();
    MapBytes in(bytes, size);
    RoomCoords start;
    const bool read = ParseMapRecords(in, start, outline.regions, name, [&outline](MapBytes& bytes, int major,
                                                                                   int minor) {
        MapOutlineRoom room;
        if (!bytes.S32(room.x, "room x") || !bytes.S32(room.y, "room y") ||
            !ReadRoomBody(bytes, major, minor, room.entityInstances, nullptr))
            return false;
        outline.rooms.push(room);
        return true;
    });
    // The problem is copied on both paths and is empty after a success.
    problem = in.GetProblem();
    if (!read)
        outline = MapOutline();
    return read;
}

bool WorldMap::ReadMapOutline(const NString& fileName, MapOutline& outline)
{
    // The outline is emptied even when the name is empty or the file is missing.
    outline = MapOutline();
    if (fileName.IsEmpty())
        return false;
    int size = 0;
    char* bytes = LoadWholeFile("Map file", fileName, size);
    if (bytes == nullptr)
        return false;
    NString problem;
    const bool read =
        ParseMapOutline(reinterpret_cast<const uint8_t*>(bytes), size_t(size), fileName.c_str(), outline, problem);
    delete[] bytes;
    if (!read)
        LogMalformed("Map file", fileName, problem);
    return read;
}

// ============================================================================
// The side files
// ============================================================================

bool WorldMap::ParseCollisionTable(const uint8_t* bytes, size_t size, TileSet& tileSet, NString& problem)
{
    // The table is cleared first, and a failure at any step below clears it again.
    tileSet.ClearCollision();
    MapBytes in(bytes, size);
    int32_t rows = 0;
    int32_t columns = 0;
    if (in.Skip(MapFormat::kSideFileVersionBytes, "version") && in.S32(rows, "row count") &&
        in.S32(columns, "column count")) {
        // The product is taken in 64 bits, so 70000 × 70000 = 4900000000 does not overflow before
        // it is compared.
        const int64_t tableBytes = int64_t(rows) * int64_t(columns);
        // The signs are tested on their own, so -2 × -3 fails even though its product is positive.
        if (rows < 0 || columns < 0)
            in.Fail("table size", "is negative");
        else if (uint64_t(tableBytes) > in.Remaining())
            in.Fail("table", "is larger than the bytes left");
        else {
            // This cannot fail, because the size has just been checked against the bytes left.
            const uint8_t* types = in.Take(size_t(tableBytes), "table");
            tileSet.collision.setSize(uint32_t(tableBytes));
            // memcpy is skipped for an empty table, e.g. zero rows.
            if (tableBytes > 0)
                memcpy(tileSet.collision.items, types, size_t(tableBytes));
            tileSet.collisionRows = rows;
            tileSet.collisionColumns = columns;
        }
    }
    problem = in.GetProblem();
    if (in.Failed())
        tileSet.ClearCollision();
    return !in.Failed();
}

bool WorldMap::ParseCustomTiles(const uint8_t* bytes, size_t size, TileSet& tileSet, NString& problem)
{
    // The table is emptied before parsing and again after a failure.
    tileSet.customTiles.free();
    MapBytes in(bytes, size);
    const bool read = ParseCustom(in, tileSet.customTiles);
    problem = in.GetProblem();
    if (!read)
        tileSet.customTiles.free();
    return read;
}

bool WorldMap::ParseAnimatedTiles(const uint8_t* bytes, size_t size, TileSet& tileSet, int32_t tileSetIndex,
                                  NString& problem)
{
    // The table is emptied before parsing and again after a failure.
    tileSet.animatedTiles.free();
    MapBytes in(bytes, size);
    const bool read = ParseAnimated(in, tileSet.animatedTiles, tileSetIndex);
    problem = in.GetProblem();
    if (!read)
        tileSet.animatedTiles.free();
    return read;
}

namespace {

// Reads a side file with its parser: a missing name reads as empty without
// a word, a missing file or a malformed one with a log line.
template <typename Parse>
bool ReadSideFile(const char* kind, const NString& fileName, Parse parse)
{
    NString problem;
    // Parsing no bytes clears the tile set's table. Its "cut short" problem is dropped unlogged.
    if (fileName.IsEmpty()) {
        parse(nullptr, 0, problem);
        return false;
    }
    int size = 0;
    char* bytes = LoadWholeFile(kind, fileName, size);
    if (bytes == nullptr) {
        parse(nullptr, 0, problem);
        return false;
    }
    const bool read = parse(reinterpret_cast<const uint8_t*>(bytes), size_t(size), problem);
    delete[] bytes;
    // Only a found file that fails to parse is logged.
    if (!read)
        LogMalformed(kind, fileName, problem);
    return read;
}

}  // namespace

bool WorldMap::ReadCollisionTable(const NString& fileName, TileSet& tileSet)
{
    // The lambda refers to the caller's tileSet, so parsing fills it in place.
    return ReadSideFile("Collision file", fileName, [&](const uint8_t* bytes, size_t size, NString& problem) {
        return ParseCollisionTable(bytes, size, tileSet, problem);
    });
}

bool WorldMap::ReadCustomTiles(const NString& fileName, TileSet& tileSet)
{
    return ReadSideFile("Custom-tile file", fileName, [&](const uint8_t* bytes, size_t size, NString& problem) {
        return ParseCustomTiles(bytes, size, tileSet, problem);
    });
}

bool WorldMap::ReadAnimatedTiles(const NString& fileName, TileSet& tileSet, int32_t tileSetIndex)
{
    return ReadSideFile("Animated-tile file", fileName, [&](const uint8_t* bytes, size_t size, NString& problem) {
        return ParseAnimatedTiles(bytes, size, tileSet, tileSetIndex, problem);
    });
}
