#pragma once
// The loaded map of the game: for now only what the game object needs of it,
// the current room and the map's name. Rooms, regions and tile sets come
// with the map loader.

#include <cstdint>

#include "engine/foundation/String.h"

// A room's place on the map.
struct RoomCoords {
    int32_t x = 0;
    int32_t y = 0;
};

class WorldMap {
public:
    // Forgets the loaded map; the current room stays until a map sets it.
    void Reset() { mapName = ""; }

    RoomCoords currentRoom;
    // Empty while no map is loaded.
    NString mapName;
};
