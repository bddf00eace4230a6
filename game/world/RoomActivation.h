#pragma once
// Room activation's pieces, which RoomTravel::ActivateRoom and the game's
// part of it (QuorvaneGame::BuildActiveRegion) run in turn: the region
// values of the current room, the collision faces of each room of the
// region, and the merge of touching faces into longer segments; and the one
// reader of region metadata, which also gives a map entry's defaults.
//
// Faces are oriented with the cell whose type they carry on their right-hand
// side (x right, y down): a cell's top face runs toward +x, its right face
// toward +y, its bottom face toward -x and its left face toward -y. A face is
// built only between cells of different types, and never between two solid
// types (solid, low grip, no hug, silent): such a face would be buried in
// rock; a platform (type 3) builds only its top face; the empty side of a
// water or toxic surface gets a kCollisionLiquidSide face.
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/Color.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "game/world/WorldMap.h"

// The values of region metadata: what the regions holding the current room
// make of the map-level defaults, or (read onto fresh values) the defaults a
// map entry's metadata gives.
struct RegionValues {
    NString music;
    NString sprite;
    bool safe = false;
    bool underwater = false;
    bool toxic = false;
    bool speedrun = false;
    bool speedrunActive = false;
    NString speedrunName;
    bool minimap = false;
    NString minimapName;
    NColor32 clearColour = NColor32(0, 0, 0, 255);
    // The first room of the region and the room one past its last.
    RoomCoords first;
    RoomCoords end;
};

// Applies metadata's children in this order, each only where it is given:
// "BGMusic" and "Sprite" ("Name"), "Safe", "Underwater" (its "Toxic" turns
// toxic on, never off), "Speedrun" ("Active", "Name"), "Minimap" ("Build",
// and a "Name" that also turns it on).
void ApplyRegionMetadata(const NDefFileNode& metadata, RegionValues& values);
// The values as the map's defaults.
void StoreMapDefaults(const RegionValues& values, WorldMap& map);

// Starts from the map's defaults and the current room alone; every region
// holding the current room applies in list order, a later one overriding.
void GatherRegionValues(const WorldMap& map, RegionValues& values);

// Appends the faces of room (x, y), offset by the room's place relative to
// the current room, in build order: the horizontal boundaries column by
// column, then the vertical ones row by row. Answers how many of them belong
// to cells of neighbouring rooms.
int32_t BuildRoomSegments(const WorldMap& map, int32_t roomX, int32_t roomY, NUtilVector<CollisionSegment>& segments);

// Joins each segment to the first one (in list order) that starts where it
// ends, runs the same way and has its type, pass after pass until nothing
// joins. A joined segment keeps the place of its first piece.
void MergeCollisionSegments(NUtilVector<CollisionSegment>& segments);
