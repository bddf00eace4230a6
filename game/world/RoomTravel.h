#pragma once
// RoomTravel: the one owner of room travel. It alone moves the world map's
// current room (a map file read only starts it at the file's start room),
// and every way of going somewhere comes through it: the player's step past
// a region's edge (and the edge's link, which may name another map), the
// room swap behind a door's wipe or a teleport, and entering a map's room
// (a campaign's entry, a saved game resumed, a respawn, the pause page's
// way back to the overworld, the console).
//
// Each activation makes the current room's region live and publishes the
// region's values (music, sprite sheet, safe, underwater and toxic, speedrun
// course, minimap); a map load publishes whether the map is an overworld.
// The player reads them as they are published (WorldPlayer::ReadRegion and
// ReadMapMode): nothing hands it the values one by one.
//
// The game object keeps one over its map and the world's host hands it out
// (WorldHost::GetRoomTravel); what only the game can do (loading a map from
// the campaign, building the region's lines, meshes and entity queue,
// spawning, putting the region's entities away) it asks of the world's host.
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/Vector.h"
#include "game/world/RoomActivation.h"
#include "game/world/WorldMap.h"

class NCamera;

class RoomTravel {
public:
    explicit RoomTravel(WorldMap& map) : map(map) {}
    RoomTravel(const RoomTravel&) = delete;
    RoomTravel& operator=(const RoomTravel&) = delete;

    // ==== What the player reads ==============================================
    RoomCoords GetCurrentRoom() const { return map.GetCurrentRoom(); }
    // The values of the region around the current room, as its last
    // activation found them.
    const RegionValues& GetRegionValues() const { return region; }
    // The loaded map is an overworld map.
    bool IsOverworldMap() const { return overworldMap; }

    // ==== Travels ============================================================
    // The map loaded (unless it is loaded already), then EnterRoom.
    void EnterMapRoom(const NString& mapName, RoomCoords room);
    // The room made current on the loaded map, activated and its entities
    // spawned.
    void EnterRoom(RoomCoords room);

    // Leaving through a region's edge, in two halves around the player's
    // move into the new room. First the link's map, when it names one.
    void FollowLinkedMap(const RoomEdgeLink& link);
    // Then the destination made current. When the room changed or the link
    // named a map, the world's meshes swap (the old room's are drawn with
    // the second camera, put where view is), the region is activated and,
    // for a link to a named entity, the named instances spawn now; the rest
    // come when the scroll ends.
    void CrossInto(RoomCoords destination, const RoomEdgeLink& link, const NCamera* view);

    // Through a door (a door link, or a teleport with a wipe): the region's
    // entities put away, the player hidden, and the door transition started
    // (the one running stopped first); at its middle it swaps the room.
    void StartDoorTransition(const NHashedString& mapName, int32_t roomX, int32_t roomY, const NHashedString& entity,
                             bool save);
    // The swap behind a door's wipe or a teleport: the map loaded when it is
    // named and not the loaded one, the room made current and activated, its
    // entities spawned (only the named ones with namedOnly), the player stood
    // at the room's middle or on the last spawned entity of that name (a
    // checkpoint at each with save), and the game saved with the player's
    // spot as the resume point.
    void SwapRoom(const NHashedString& mapName, int32_t roomX, int32_t roomY, const NHashedString& entity, bool save,
                  bool namedOnly);

    // The player at the position in the current room: on the ground below,
    // walked in from a side bound, the camera on it, its liquid state
    // refreshed, and the checkpoint saved there. Entering play it is also
    // stopped first and marked alive.
    void PlacePlayer(const NVec2& position, bool enteringPlay);

    // ==== The region and the map ============================================
    // Makes the region around the current room the live world: the player
    // let off any base, the old region's entities put away, the region's
    // values gathered, its clear colour given to the clear passes, the
    // values published, its bounds stored, then the world's host builds its
    // lines and meshes and queues its entity instances.
    void ActivateRoom();
    // A map was loaded: whether it is an overworld, published.
    void SetOverworldMap(bool overworld);

    // The room made current and nothing else: for a map made by hand (tools
    // and tests), whose region is activated later or never.
    void SetCurrentRoom(RoomCoords room) { map.currentRoom = room; }

private:
    WorldMap& map;
    RegionValues region;
    bool overworldMap = false;
};
