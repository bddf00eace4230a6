// The world map model: room look-ups, cell resolution and collision types,
// and the choice of a custom tile's variant.

#include "game/world/WorldMap.h"

#include "game/world/PlayerMovement.h"
#include "game/world/WorldEntity.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldPlayer.h"

namespace {

// The cell a missing room answers: no tile.
const TileCell kMissingRoomCell = {-1, -1, MapFormat::kCellNone, 0};

// The powerup a "Ghost" child's "Aura" names, 0 for none.
uint32_t AuraPowerup(const NDefFileNode& metadata)
{
    static const NHashedString GhostTag("Ghost");
    static const NHashedString AuraKey("Aura");
    return PlayerMovement::GhostAuraPowerup(metadata.GetChildByName(GhostTag).GetKeyValue(AuraKey).c_str());
}

}  // namespace

bool ResolveCustomTileFor(const CustomTile& tile, WorldPlayer* player, int32_t& column, int32_t& row)
{
    static const NHashedString NoClimbTag("NoClimb");
    static const NHashedString NoEffectsTag("NoEffects");
    // A tile with no variants returns false and leaves column and row untouched.
    if (tile.variants.count == 0)
        return false;
    const uint32_t aura = AuraPowerup(tile.metadata);
    // Without a player the choice stays at variant 0. With a player, HasPowerup is asked with
    // whatever aura the metadata gave, 0 included.
    uint32_t variant = player != nullptr && player->HasPowerup(aura, false) ? 1 : 0;
    // A NoClimb or NoEffects child (a non-dummy node) forces variant 1, whatever the player holds.
    if (!tile.metadata.GetChildByName(NoClimbTag).dummy || !tile.metadata.GetChildByName(NoEffectsTag).dummy)
        variant = 1;
    // Example: a tile with one variant and a NoEffects child picks 1 above, then falls back to 0
    // here.
    if (variant >= tile.variants.count)
        variant = 0;
    column = tile.variants[variant].column;
    row = tile.variants[variant].row;
    return true;
}

// ============================================================================
// Regions and tile sets
// ============================================================================

int64_t MapRegion::RoomCount() const
{
    // The differences are taken in 64 bits because x0 = -2147483648 and x1 = 2147483647 would
    // overflow int32. Example: x 2..5 and y 0..3 give 3 x 3 = 9; x1 <= x0 gives 0.
    const int64_t width = int64_t(x1) - int64_t(x0);
    const int64_t height = int64_t(y1) - int64_t(y0);
    return width > 0 && height > 0 ? width * height : 0;
}

uint8_t TileSet::GetCollisionByte(int32_t column, int32_t row) const
{
    if (column < 0 || row < 0 || column >= collisionColumns || row >= collisionRows)
        return MapFormat::kCollisionEmpty;
    // The table is column-major. With 16 rows, tile (column 2, row 3) is byte 2 x 16 + 3 = 35. A
    // table shorter than rows x columns answers empty past its end.
    const int64_t index = int64_t(column) * int64_t(collisionRows) + int64_t(row);
    return index < int64_t(collision.count) ? collision[uint32_t(index)] : MapFormat::kCollisionEmpty;
}

void TileSet::ClearCollision()
{
    // With both dimensions zero, every later GetCollisionByte answers empty.
    collisionRows = 0;
    collisionColumns = 0;
    collision.free();
}

// ============================================================================
// Rooms
// ============================================================================

WorldMap::WorldMap() {}

WorldMap::~WorldMap()
{
    // Reset runs first, while the tile sets still exist, so the dynamic entity's animated cells
    // are cleared before the tile sets go.
    Reset();
    mapBGMusic.FreeData();
    mapSprite.FreeData();
    mapSpeedrunName.FreeData();
    mapMinimapName.FreeData();
    regions.free();
    ClearRooms();
}

const WorldMapRoom& WorldMap::GetRoom(int32_t x, int32_t y) const
{
    // Binding a const reference selects the const operator[], not the inserting path that
    // operator() takes.
    const NUtilMap<RoomColumn, int32_t>& constRooms = rooms;
    const RoomColumn& column = constRooms[x];
    return column[y];
}

const WorldMap::RoomColumn& WorldMap::GetColumn(int32_t x) const
{
    const NUtilMap<RoomColumn, int32_t>& constRooms = rooms;
    return constRooms[x];
}

bool WorldMap::RoomExists(int32_t x, int32_t y) const
{
    // A null node means there is no column; the room itself is then checked with exists.
    const NUtilMapNode<RoomColumn, int32_t>* column = rooms.findDeleteNode(x);
    return column != nullptr && column->value.exists(y);
}

int32_t WorldMap::GetRoomCount() const
{
    int32_t total = 0;
    for (NUtilMapIter<RoomColumn, int32_t> it(rooms); it.isValid(); it.next())
        total += int32_t(it.current->value.count);
    return total;
}

void WorldMap::ClearRooms() { rooms.clear(); }

void WorldMap::NormaliseRoomCell(int32_t& roomX, int32_t& roomY, int32_t& column, int32_t& row)
{
    // Whole rooms at a time: a far-off cell costs a division, not a loop.
    auto step = [](int32_t& room, int32_t& cell, int32_t size) {
        // A cell already in range leaves its room untouched.
        if (cell >= 0 && cell < size)
            return;
        // Division truncates toward zero, so a negative rest is raised by one room. Example with
        // 32 columns: column -1 gives rooms 0 and rest -1, which become rest 31 and rooms -1, so
        // the left neighbour's column 31. Column 70 gives two rooms right, column 6.
        int64_t rooms = int64_t(cell) / size;
        int64_t rest = int64_t(cell) % size;
        if (rest < 0) {
            rest += size;
            --rooms;
        }
        // The room sum is done in 64 bits and then narrowed back to int32.
        room = int32_t(int64_t(room) + rooms);
        cell = int32_t(rest);
    };
    step(roomX, column, MapFormat::kRoomColumns);
    step(roomY, row, MapFormat::kRoomRows);
}

// ============================================================================
// Cells and collision
// ============================================================================

TileCell WorldMap::GetCell(int32_t roomX, int32_t roomY, int32_t column, int32_t row, bool fore) const
{
    // A missing column or room answers kMissingRoomCell. Column and row are not checked; the room
    // indexes its layer with them directly.
    const NUtilMapNode<RoomColumn, int32_t>* roomColumn = rooms.findDeleteNode(roomX);
    const NUtilMapNode<WorldMapRoom, int32_t>* room =
        roomColumn != nullptr ? roomColumn->value.findDeleteNode(roomY) : nullptr;
    if (room == nullptr)
        return kMissingRoomCell;
    return room->value.GetCell(column, row, fore);
}

bool WorldMap::ResolveCellTile(const TileCell& cell, int32_t& column, int32_t& row) const
{
    // Cells with no tile, the missing room's cell included, fail before their kind is looked at.
    if (cell.column == -1 || cell.row == -1)
        return false;
    // Because of this check, whenever this returns true, GetCellCollisionType can index tileSets
    // with cell.tileSet.
    if (cell.tileSet < 0 || uint32_t(cell.tileSet) >= tileSets.count)
        return false;
    const TileSet& tileSet = tileSets[uint32_t(cell.tileSet)];
    switch (cell.kind) {
    case MapFormat::kCellStatic:
        column = cell.column;
        row = cell.row;
        return true;
    case MapFormat::kCellAnimated: {
        // An animated cell's column indexes the set's animated tiles, and frame 0 is the tile that
        // collides.
        if (cell.column < 0 || uint32_t(cell.column) >= tileSet.animatedTiles.count)
            return false;
        const AnimatedTile& animated = tileSet.animatedTiles[uint32_t(cell.column)];
        if (animated.frames.count == 0)
            return false;
        column = animated.frames[0].column;
        row = animated.frames[0].row;
        return true;
    }
    case MapFormat::kCellCustom: {
        if (cell.column < 0 || uint32_t(cell.column) >= tileSet.customTiles.count)
            return false;
        const CustomTile& custom = tileSet.customTiles[uint32_t(cell.column)];
        // A custom tile resolves against the current player, so its collision type can change with
        // the player's powerups.
        return ResolveCustomTileFor(custom, FindWorldPlayer(), column, row);
    }
    default:
        // Any other kind collides as tile (0, 0) of its set.
        column = 0;
        row = 0;
        return true;
    }
}

uint8_t WorldMap::GetCellCollisionType(int32_t roomX, int32_t roomY, int32_t column, int32_t row, bool fore) const
{
    const TileCell cell = GetCell(roomX, roomY, column, row, fore);
    int32_t tileColumn = 0;
    int32_t tileRow = 0;
    if (!ResolveCellTile(cell, tileColumn, tileRow))
        return MapFormat::kCollisionEmpty;
    return tileSets[uint32_t(cell.tileSet)].GetCollisionByte(tileColumn, tileRow);
}

uint8_t WorldMap::GetCollisionType(int32_t roomX, int32_t roomY, int32_t column, int32_t row) const
{
    // Normalising first lets callers ask about cells beyond a room's edge. Only the back layer is
    // read, since it alone carries collision.
    NormaliseRoomCell(roomX, roomY, column, row);
    return GetCellCollisionType(roomX, roomY, column, row, false);
}

void WorldMap::Reset()
{
    mapName = "";
    // The animated cells point into the tile sets about to go.
    WorldHost& host = WorldHost::Get();
    DynWorldEntity* dynWorld = host.GetDynWorldEntity();
    // The entity's cells are cleared only when this is the host's map, so resetting any other
    // WorldMap leaves them alone.
    if (dynWorld != nullptr && &host.GetWorldMap() == this)
        dynWorld->ClearAnimatedTiles();
    // Emptied slots keep their contents until reused: release them now.
    for (uint32_t index = 0; index < tileSets.count; ++index)
        tileSets[index] = TileSet();
    tileSets.setSize(0);
}
