#pragma once
// The loaded map of the game: every room of the current map by room
// coordinates, the map's metadata regions and tile sets, the map-level
// defaults of the region metadata, the current room and the bounds of the
// region active around it. One WorldMap belongs to the game object.
//
// A room is one screen of 32 x 28 cells of 8 units (256 x 224) in two
// layers: the back layer draws and carries collision, the fore layer only
// draws. Cell (column c, row r) is element c x 28 + r of a layer. While a
// region is active, world positions are measured from the current room's
// origin: room (x, y) starts at ((x - current x) x 256, (y - current y) x 224).
//
// The readers of the map file and the tile sets' side files (MapFileReader.cpp,
// layouts in MapFormat.h) fill the model; the campaign loader chooses the map
// and its tile sets (game/app/CampaignLoader.cpp). A reader that meets a
// malformed file leaves the empty result: no rooms or regions, empty tables.
//
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "engine/foundation/Color.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"
#include "game/world/MapFormat.h"

// A room's place on the map.
struct RoomCoords {
    int32_t x = 0;
    int32_t y = 0;
};

// The id of an entity instance: it names the instance's definition file and
// is the GUID the spawned entity carries.
typedef uint32_t EntityInstanceID;

// Collision types past the tile table's: the open side of a liquid surface,
// a line type made by room activation.
constexpr int32_t kCollisionLiquidSide = 0x80;

struct TileCell {
    // Tile column and row in the tile set's image (8-pixel units), -1 for no
    // tile; an animated cell's column indexes the animated tiles, a custom
    // cell's the custom tiles.
    int32_t column = 0;
    int32_t row = 0;
    int32_t kind = MapFormat::kCellStatic;
    // Index into the map's tile-set list.
    int32_t tileSet = 0;
};

// One side of a room and where leaving through it leads.
struct RoomEdgeLink {
    int32_t kind = 0;  // 0..255, the room transition's kind
    bool hasRoom = false;
    int32_t roomX = 0;
    int32_t roomY = 0;
    bool hasMap = false;
    NHashedString map;
    bool hasEntity = false;
    NHashedString entity;  // where the player arrives
    bool hasPoint = false;
    int32_t pointX = 0;
    int32_t pointY = 0;
    bool door = false;
    bool footsteps = false;
};

// Rooms x0 <= x < x1, y0 <= y < y1. The reader keeps only regions of at most
// kMaxRegionRooms rooms; an empty or inverted one covers nothing.
struct MapRegion {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    bool hasColour = false;
    NColor32 colour = NColor32(0, 0, 0, 255);
    NString metadataText;  // XML
    // One child per top-level element of the text.
    NDefFileNode metadata;

    bool Contains(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    // 0 for an empty or inverted rectangle; counted in 64 bits.
    int64_t RoomCount() const;
};

// Metadata text (XML) to node: one child per top-level element; empty text
// gives an empty node.
void BuildMetadataNode(const NString& text, NDefFileNode& node);

struct AnimatedTileFrame {
    int32_t column = 0;
    int32_t row = 0;
};

struct AnimatedTile {
    NString name;
    // Frame 0 is the tile used for collision.
    NUtilVector<AnimatedTileFrame> frames;
    float period = 0.0f;  // seconds for one pass through all frames
    bool randomPhase = false;
    int32_t tileSet = -1;  // index of the owning tile set
};

struct CustomTileVariant {
    NString name;
    NString text;  // XML
    NDefFileNode metadata;
    int32_t column = 0;
    int32_t row = 0;
};

struct CustomTile {
    NString name;
    NString text;  // XML
    NDefFileNode metadata;
    // Variant 0 shows normally, variant 1 under the tile's aura or effect.
    NUtilVector<CustomTileVariant> variants;
};

class WorldPlayer;

// The tile a custom tile shows and collides as: variant 1 while the player
// (when given) holds the tile's aura powerup, or always for a tile without
// effects; variant 0 otherwise. A tile with fewer variants than that shows
// its first; false for one without any.
bool ResolveCustomTileFor(const CustomTile& tile, WorldPlayer* player, int32_t& column, int32_t& row);

// Tiles X <= column < X + DX, Y <= row < Y + DY of a set take this anaglyph
// depth instead of their collision type's; a later matching force wins.
struct AnaglyphForce {
    int32_t x = 0;
    int32_t y = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    float depth = 0.0f;
};

// One tile image of the map, placed in the world-tile atlas.
struct TileSet {
    // The image's place in the atlas and one atlas pixel, in texture units.
    float u = 0.0f;
    float v = 0.0f;
    float texelU = 0.0f;
    float texelV = 0.0f;
    int32_t collisionRows = 0;
    int32_t collisionColumns = 0;
    // rows x columns types; tile (column c, row r) at c x rows + r.
    NUtilVector<uint8_t> collision;
    NUtilVector<AnimatedTile> animatedTiles;
    NUtilVector<CustomTile> customTiles;
    NUtilVector<AnaglyphForce> anaglyphForces;

    // The type of tile (column, row), 0 outside the table.
    uint8_t GetCollisionByte(int32_t column, int32_t row) const;
    void ClearCollision();
};

// Built by room activation: a line from (x0, y0) to (x1, y1) in world units
// from the current room's origin.
struct CollisionSegment {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t type = 0;  // a collision type, or kCollisionLiquidSide
};

struct WorldMapRoom {
    TileCell back[MapFormat::kCellsPerLayer];
    TileCell fore[MapFormat::kCellsPerLayer];
    RoomEdgeLink edges[MapFormat::kEdgeCount];  // top, bottom, left, right
    NUtilVector<EntityInstanceID> entityInstances;  // in file order

    const TileCell& GetCell(int32_t column, int32_t row, bool fore) const
    {
        return (fore ? this->fore : back)[column * MapFormat::kRoomRows + row];
    }
};

// A map file's rooms reduced to their entity instances, with its regions:
// what the gem collections read of every map of a campaign.
struct MapOutlineRoom {
    int32_t x = 0;
    int32_t y = 0;
    NUtilVector<EntityInstanceID> entityInstances;  // in file order
};

struct MapOutline {
    NUtilVector<MapOutlineRoom> rooms;  // in file order, a repeated room repeated
    NUtilVector<MapRegion> regions;
};

class RoomTravel;

class WorldMap {
public:
    typedef NUtilMap<WorldMapRoom, int32_t> RoomColumn;

    WorldMap();
    ~WorldMap();
    WorldMap(const WorldMap&) = delete;
    WorldMap& operator=(const WorldMap&) = delete;

    // ==== Rooms ==============================================================
    // Insert-on-lookup: a missing room is made with every cell a static tile
    // (0, 0) of tile set 0.
    WorldMapRoom& operator()(int32_t x, int32_t y) { return rooms[x][y]; }
    // Read-only lookup: the shared default room when absent.
    const WorldMapRoom& GetRoom(int32_t x, int32_t y) const;
    // The rooms of column x, or an empty column.
    const RoomColumn& GetColumn(int32_t x) const;
    bool RoomExists(int32_t x, int32_t y) const;
    bool ColumnExists(int32_t x) const { return rooms.exists(x); }
    int32_t GetRoomCount() const;
    void ClearRooms();

    static RoomCoords GetNeighbourRoom(int32_t x, int32_t y, int32_t dx, int32_t dy) { return {x + dx, y + dy}; }
    // Steps into neighbouring rooms until column is 0..31 and row 0..27.
    static void NormaliseRoomCell(int32_t& roomX, int32_t& roomY, int32_t& column, int32_t& row);

    // ==== Cells and collision ===============================================
    // The cell; a missing room gives (-1, -1, kind 3, tile set 0). Column and
    // row must be in range.
    TileCell GetCell(int32_t roomX, int32_t roomY, int32_t column, int32_t row, bool fore) const;
    // The back-layer cell's collision type after stepping into neighbouring
    // rooms; column and row may lie outside the room.
    uint8_t GetCollisionType(int32_t roomX, int32_t roomY, int32_t column, int32_t row) const;
    // The same for one cell of a layer, without stepping; in range only.
    uint8_t GetCellCollisionType(int32_t roomX, int32_t roomY, int32_t column, int32_t row, bool fore) const;
    // The tile (column, row) a cell shows and collides as: a static cell's
    // own, frame 0 of an animated one, a custom one's resolved variant, (0, 0)
    // for any other kind. False when it has none (no tile, an index outside
    // its list or a custom tile without variants).
    bool ResolveCellTile(const TileCell& cell, int32_t& column, int32_t& row) const;

    // Forgets the map's name and tile sets (and the animated cells of the
    // world entity once it exists). Rooms and regions stay: the map reader
    // replaces them.
    void Reset();

    // ==== Readers (MapFileReader.cpp) ========================================
    // Each reads through the data sources. A missing or malformed file leaves
    // the empty result with one log line; an empty name reads nothing (the map
    // reader then changes nothing at all). True when the file read whole.

    // Replaces the rooms, regions and current room with the file's.
    bool ReadMapFile(const NString& fileName);
    bool ReadCollisionTable(const NString& fileName, TileSet& tileSet);
    bool ReadCustomTiles(const NString& fileName, TileSet& tileSet);
    // Every entry gets tileSetIndex.
    bool ReadAnimatedTiles(const NString& fileName, TileSet& tileSet, int32_t tileSetIndex);

    // The rooms' entity instances and the regions of a map file, read with
    // the same checks, the cells and edges passed over; the outline is empty
    // unless the file read whole.
    static bool ReadMapOutline(const NString& fileName, MapOutline& outline);
    static bool ParseMapOutline(const uint8_t* bytes, size_t size, const char* name, MapOutline& outline,
                                NString& problem);

    // The same over bytes in memory; name is for the log line. On false the
    // result is empty and problem holds the reason.
    bool ParseMapFile(const uint8_t* bytes, size_t size, const char* name, NString& problem);
    static bool ParseCollisionTable(const uint8_t* bytes, size_t size, TileSet& tileSet, NString& problem);
    static bool ParseCustomTiles(const uint8_t* bytes, size_t size, TileSet& tileSet, NString& problem);
    static bool ParseAnimatedTiles(const uint8_t* bytes, size_t size, TileSet& tileSet, int32_t tileSetIndex,
                                   NString& problem);

    // ==== Fields =============================================================
    NUtilMap<RoomColumn, int32_t> rooms;
    NUtilVector<MapRegion> regions;  // in file order
    // The active region: its first room and the room one past its last, and
    // the same in world units from the current room's origin.
    RoomCoords regionMinimum;
    RoomCoords regionMaximum;
    float regionTop = 0.0f;
    float regionBottom = 0.0f;
    float regionLeft = 0.0f;
    float regionRight = 0.0f;
    NHashedString campaignId;
    NHashedString mapId;
    NColor32 mapClearColour = NColor32(0, 0, 0, 255);
    NColor32 currentClearColour = NColor32(0, 0, 0, 255);

    // The map-level defaults of the region metadata.
    NString mapBGMusic;
    NString mapSprite;
    bool mapSafe = false;
    bool mapUnderwater = false;
    bool mapToxic = false;
    bool mapSpeedrun = false;
    bool mapSpeedrunActive = false;
    NString mapSpeedrunName;
    bool mapMinimap = false;
    NString mapMinimapName;

    // Empty while no map is loaded.
    NString mapName;
    // A cell's tile-set index counts in this list.
    NUtilVector<TileSet> tileSets;

    // The room the player is in. Room travel (RoomTravel.h) moves it; a map
    // file read puts it at the file's start room.
    RoomCoords GetCurrentRoom() const { return currentRoom; }

private:
    friend class RoomTravel;
    RoomCoords currentRoom;
};
