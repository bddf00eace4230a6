// Room travel (see RoomTravel.h): entering rooms, crossing edges, the door's
// and teleport's swap, placing the player, and the activation that makes a
// region live and publishes its values.

#include "game/world/RoomTravel.h"

#include "engine/collision/ActorEntity.h"
#include "engine/collision/BasingComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/NameComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/renderer/Camera.h"
#include "engine/shell/Subroutine.h"
#include "game/render/Anaglyph.h"
#include "game/render/GameRenderObjects.h"
#include "game/render/RenderHost.h"
#include "game/world/DoorComponent.h"
#include "game/world/MapFormat.h"
#include "game/world/MinimapComponent.h"
#include "game/world/WorldEntity.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldPlayer.h"

namespace {

constexpr float kRoomWidth = float(MapFormat::kRoomWidth);
constexpr float kRoomHeight = float(MapFormat::kRoomHeight);
// The middle of a room, where the player stands without a destination entity.
const NVec3 kRoomMiddle(128.0f, 112.0f, 0.0f);
// How far the player is lifted, then looked under, for ground to stand on.
constexpr float kGroundLift = 4.0f;
constexpr float kGroundDrop = 12.0f;

}  // namespace

// ============================================================================
// Entering a room
// ============================================================================

void RoomTravel::EnterMapRoom(const NString& mapName, RoomCoords room)
{
    WorldHost::Get().LoadMap(mapName);
    EnterRoom(room);
}

void RoomTravel::EnterRoom(RoomCoords room)
{
    // The room is set before ActivateRoom, which reads it for the region values and the region's
    // edges; instances spawn after it with false, as SwapRoom passes namedOnly.
    map.currentRoom = room;
    ActivateRoom();
    WorldHost::Get().SpawnEntityInstances(false);
}

// ============================================================================
// Edges
// ============================================================================

void RoomTravel::FollowLinkedMap(const RoomEdgeLink& link)
{
    // A link without a map loads nothing and keeps the current map.
    if (link.hasMap)
        WorldHost::Get().LoadMap(NString(link.map.GetString()));
}

void RoomTravel::CrossInto(RoomCoords destination, const RoomEdgeLink& link, const NCamera* view)
{
    WorldHost& host = WorldHost::Get();
    const RoomCoords from = map.currentRoom;
    // currentRoom is written even when unchanged; an edge that neither changes room nor names a
    // map returns here, with no mesh swap, activation or spawning.
    const bool roomChanged = destination.x != from.x || destination.y != from.y;
    map.currentRoom = destination;
    if (!roomChanged && !link.hasMap)
        return;
    // Both world entities swap their meshes before the region is activated; either may be missing.
    if (WorldEntity* worldEntity = host.GetWorldEntity())
        worldEntity->SwapMeshes();
    if (DynWorldEntity* dynWorldEntity = host.GetDynWorldEntity())
        dynWorldEntity->SwapMeshes();
    // Moved only when both the second 2D camera and the passed view exist.
    NCamera* second = GameRenderHost::Get().GetRenderObjects().cameras2D[1];
    if (second != nullptr && view != nullptr)
        second->SetPosition(view->position);
    ActivateRoom();
    // Instances spawn on a crossing only when the link names an entity, and then with true, the
    // flag SwapRoom passes as namedOnly.
    if (link.hasEntity)
        host.SpawnEntityInstances(true);
}

// ============================================================================
// Doors and teleports
// ============================================================================

void RoomTravel::SwapRoom(const NHashedString& mapName, int32_t roomX, int32_t roomY, const NHashedString& entity,
                          bool save, bool namedOnly)
{
    WorldHost& host = WorldHost::Get();
    // A map that cannot be loaded is LoadMap's to report; the swap goes on.
    if (mapName != NHashedString() && mapName != NHashedString(map.mapName.c_str()))
        host.LoadMap(NString(mapName.GetString()));
    map.currentRoom = RoomCoords{roomX, roomY};
    ActivateRoom();
    host.SpawnEntityInstances(namedOnly);

    WorldPlayer* player = FindWorldPlayer();
    // Kept at the room's middle when no entity is named, or none has both a matching name and a
    // spatial component.
    NVec3 destination = kRoomMiddle;
    if (entity != NHashedString()) {
        // Every match is visited: each may record a checkpoint, the last one
        // in list order is where the player stands.
        const NUtilVector<NEntity*>& spawned = NEntitiesHost::Get().GetListedEntities();
        for (uint32_t i = 0; i < spawned.count; ++i) {
            NEntity* candidate = spawned[i];
            NNameComponent* name = candidate != nullptr ? candidate->GetComponent<NNameComponent>() : nullptr;
            NSpatialComponent* spatial = candidate != nullptr ? candidate->GetComponent<NSpatialComponent>() : nullptr;
            if (name == nullptr || spatial == nullptr || name->GetName() != entity)
                continue;
            destination = spatial->GetCurrentState().position;
            // save only governs checkpoints at matched entities; the player's own checkpoint at
            // the end is saved regardless.
            if (save && player != nullptr)
                player->SaveCheckpoint(candidate->GetHandle(), false);
        }
    }
    // Without a player the room is still activated and spawned, but nothing is placed.
    if (player == nullptr)
        return;
    if (NSpatialComponent* spatial = player->GetActor()->GetComponent<NSpatialComponent>()) {
        // z is forced to 0 and the spatial history snapped right after the move, before the ground
        // snap reads the new spot.
        spatial->SetPosition(NVec3(destination.x, destination.y, 0.0f));
        spatial->SnapSpatialHistory();
    }
    // Ground snap first, so the auto-walk, camera snap and liquid check all start from the
    // grounded position.
    player->SnapToGround(kGroundLift, kGroundDrop);
    player->StartEdgeAutoWalk();
    player->SnapCamera();
    player->RefreshLiquidState();
    // Behind a door's wipe the room's other things come only at its end,
    // which touches what the player stands in then.
    if (!namedOnly)
        player->TouchWhatItStandsIn(true);
    // The player's own handle, saved whatever save says.
    player->SaveCheckpoint(player->GetActor()->GetHandle(), false);
}

void RoomTravel::StartDoorTransition(const NHashedString& mapName, int32_t roomX, int32_t roomY,
                                     const NHashedString& entity, bool save)
{
    // Region entities are put away and the player hidden before the wipe; the DoorTransition is
    // given the same destination arguments.
    WorldHost::Get().PutRegionEntitiesAway();
    WorldPlayer* player = FindWorldPlayer();
    if (NRenderableComponent* renderables =
            player != nullptr ? player->GetActor()->GetComponent<NRenderableComponent>() : nullptr)
        renderables->SetVisible(false);
    NSubroutineMgr* subroutines = NSubroutineMgr::GetInstance();
    // Whatever runs on the transition channel is stopped first, so a door started mid-wipe
    // replaces the running one.
    subroutines->StopChannel(DoorTransition::ChannelName());
    subroutines->Start(new DoorTransition(mapName, roomX, roomY, entity, save), DoorTransition::ChannelName(), 0);
}

// ============================================================================
// Placing the player
// ============================================================================

void RoomTravel::PlacePlayer(const NVec2& position, bool enteringPlay)
{
    WorldPlayer* player = FindWorldPlayer();
    if (player == nullptr)
        return;
    if (NSpatialComponent* spatial = player->GetActor()->GetComponent<NSpatialComponent>()) {
        SpatialState& state = spatial->GetCurrentState();
        // Velocity is cleared only when entering play; otherwise the player keeps its speed at the
        // new position.
        if (enteringPlay)
            state.velocity = NVec3(0.0f, 0.0f, 0.0f);
        state.position = NVec3(position.x, position.y, 0.0f);
        spatial->SnapSpatialHistory();
    }
    player->SnapToGround(kGroundLift, kGroundDrop);
    player->StartEdgeAutoWalk();
    if (enteringPlay)
        player->EnterPlay();
    player->SnapCamera();
    player->RefreshLiquidState();
    // Always touched here, with false, where SwapRoom passes true and skips the touch behind a
    // door's wipe.
    player->TouchWhatItStandsIn(false);
    player->SaveCheckpoint(player->GetActor()->GetHandle(), false);
}

// ============================================================================
// The region and the map
// ============================================================================

void RoomTravel::ActivateRoom()
{
    WorldHost& host = WorldHost::Get();
    WorldPlayer* player = FindWorldPlayer();
    if (player != nullptr) {
        // Unbased before the region's entities are put away, so the player holds no base among
        // them; the minimap is flagged to touch again.
        if (NBasingComponent* basing = player->GetActor()->GetComponent<NBasingComponent>())
            basing->Unbase(false);
        if (MinimapComponent* minimap = player->GetActor()->GetComponent<MinimapComponent>())
            minimap->pendingTouch = true;
    }
    host.PutRegionEntitiesAway();

    // The gathered region goes into the member region, then its clear colour to the map, the
    // render objects and the clear pass.
    GatherRegionValues(map, region);
    map.currentClearColour = region.clearColour;
    GameRenderHost::Get().GetRenderObjects().roomClearColour = region.clearColour;
    SetClearPassColour(region.clearColour);

    // Before the region's lines are built: the course a region puts the
    // player on lends equipment that decides which custom tiles it meets.
    if (player != nullptr)
        player->ReadRegion(*this);

    const RoomCoords current = map.currentRoom;
    // Edges in units from the current room's corner, for a room W wide: first.x 2, end.x 5,
    // current.x 3 give left (2 - 3) * W = -W and right (5 - 3) * W = 2W.
    map.regionMinimum = region.first;
    map.regionMaximum = region.end;
    map.regionLeft = float(region.first.x - current.x) * kRoomWidth;
    map.regionRight = float(region.end.x - current.x) * kRoomWidth;
    map.regionTop = float(region.first.y - current.y) * kRoomHeight;
    map.regionBottom = float(region.end.y - current.y) * kRoomHeight;

    // Built last, from the gathered values, after ReadRegion and the edges are set.
    host.BuildActiveRegion(region);
}

void RoomTravel::SetOverworldMap(bool overworld)
{
    // Set before ReadMapMode, which is given this object and so sees the new value.
    overworldMap = overworld;
    if (WorldPlayer* player = FindWorldPlayer())
        player->ReadMapMode(*this);
}
