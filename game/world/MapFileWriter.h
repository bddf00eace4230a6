#pragma once
// Writes binary map files (layout in MapFormat.h) from plain records: the
// build's content tool fills them from map sources. The game itself only
// reads maps.
//
// A record the chosen version cannot hold is refused rather than cut: a cell
// naming a tile set other than 0 before 3.2, a region with a colour or
// metadata before 3.1, a version outside 2.x to 4.x, a cell kind above 255 or
// a string longer than an int32 length.

#include <cstdint>

#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "game/world/MapFormat.h"

struct MapFileCell {
    int8_t column = -1;  // -1: no tile
    int8_t row = -1;
    uint8_t kind = MapFormat::kCellNone;
    uint8_t tileSet = 0;
};

// One side of a room. The flags of the record follow from what is set.
struct MapFileEdge {
    uint8_t kind = 0;
    bool hasRoom = false;
    int32_t roomX = 0;
    int32_t roomY = 0;
    bool hasMap = false;
    NString map;
    bool hasEntity = false;
    NString entity;
    bool hasPoint = false;
    int32_t pointX = 0;
    int32_t pointY = 0;
    bool door = false;

    uint8_t Flags() const;
};

struct MapFileRoom {
    int32_t x = 0;
    int32_t y = 0;
    NUtilVector<uint32_t> entityIds;  // in file order
    // Cell (column c, row r) is element c x 28 + r.
    MapFileCell back[MapFormat::kCellsPerLayer];
    MapFileCell fore[MapFormat::kCellsPerLayer];
    MapFileEdge edges[MapFormat::kEdgeCount];
};

struct MapFileRegion {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool hasColour = false;
    uint32_t colour = 0xFF000000;  // 0xAARRGGBB
    NString metadata;              // XML text
};

struct MapFileData {
    uint8_t majorVersion = 4;
    uint8_t minorVersion = 0;
    int32_t startRoomX = 0;
    int32_t startRoomY = 0;
    NUtilVector<MapFileRoom*> rooms;  // owned
    NUtilVector<MapFileRegion> regions;

    MapFileData() = default;
    ~MapFileData();
    MapFileData(const MapFileData&) = delete;
    MapFileData& operator=(const MapFileData&) = delete;

    // A new room with every cell empty, appended and owned.
    MapFileRoom* AddRoom(int32_t x, int32_t y);
};

class MapFileWriter {
public:
    // The file's bytes; false (out undefined, the reason in error) when the
    // version cannot hold the records.
    static bool Encode(const MapFileData& map, NUtilVector<uint8_t>& out, NString& error);
    // Encodes and writes path through a temporary file renamed over it.
    static bool Save(const char* path, const MapFileData& map, NString& error);
};
