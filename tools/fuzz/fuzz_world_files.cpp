// libFuzzer target for the room world's four readers: the map file and a
// tile set's collision, custom-tile and animated-tile files. The first byte
// picks the reader, the rest is the file. Besides not crashing: a file that
// does not read leaves the empty result, and one that reads keeps its
// regions small and its collision table the size it says. Seed it with the
// built ".map", ".col", ".cus" and ".ani" files, each behind its reader's
// byte (0 to 3).

#include <cstddef>
#include <cstdint>

#include "game/world/WorldMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t reader = data[0] % 4;
    const uint8_t* bytes = data + 1;
    const size_t length = size - 1;
    NString problem;
    if (reader == 0) {
        WorldMap map;
        if (!map.ParseMapFile(bytes, length, "fuzz", problem)) {
            if (map.GetRoomCount() != 0 || map.regions.count != 0 || problem.IsEmpty())
                __builtin_trap();
            return 0;
        }
        for (uint32_t index = 0; index < map.regions.count; ++index) {
            if (map.regions[index].RoomCount() > MapFormat::kMaxRegionRooms)
                __builtin_trap();
        }
        // Every cell resolves without a tile set: all collide as nothing.
        for (NUtilMapIter<WorldMap::RoomColumn, int32_t> column(map.rooms); column.isValid(); column.next()) {
            for (NUtilMapIter<WorldMapRoom, int32_t> room(column.current->value); room.isValid(); room.next()) {
                if (map.GetCollisionType(column.current->key, room.current->key, -1, 28) != 0)
                    __builtin_trap();
            }
        }
        return 0;
    }
    TileSet tileSet;
    bool read = false;
    if (reader == 1)
        read = WorldMap::ParseCollisionTable(bytes, length, tileSet, problem);
    else if (reader == 2)
        read = WorldMap::ParseCustomTiles(bytes, length, tileSet, problem);
    else
        read = WorldMap::ParseAnimatedTiles(bytes, length, tileSet, 0, problem);
    if (!read && (tileSet.collision.count != 0 || tileSet.customTiles.count != 0 || tileSet.animatedTiles.count != 0))
        __builtin_trap();
    if (int64_t(tileSet.collision.count) != int64_t(tileSet.collisionRows) * int64_t(tileSet.collisionColumns))
        __builtin_trap();
    if (tileSet.collision.count > length)
        __builtin_trap();
    return 0;
}
