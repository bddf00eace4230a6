#pragma once
// WorldPlayer: the player as the modules below it see it: what the world
// asks of the player it shows, lets through its platforms and places in a
// room, and what the game modes ask of the player they time and equip. The
// player (game/actors/Player.h) implements it.
//
// FindWorldPlayer is the one way the game's modules find the player: the
// world host's answer (the game object's player).

#include <cstdint>

#include "engine/foundation/Handle.h"
#include "engine/foundation/Vector.h"

class NActorEntity;
class NEntity;
class RoomTravel;

class WorldPlayer {
public:
    // The player as an entity of the engine.
    virtual NActorEntity* GetActor() = 0;

    // See Player for each.
    virtual bool HasPowerup(uint32_t powerupId, bool ignoreCourse) = 0;
    virtual float GetDropThroughTimer() const = 0;
    virtual void SaveCheckpoint(NHandle checkpointEntity, bool quick) = 0;
    virtual void SnapToGround(float lift, float drop) = 0;
    virtual void StartEdgeAutoWalk() = 0;
    virtual void EnterPlay() = 0;
    virtual void SnapCamera() = 0;
    virtual void RefreshLiquidState() = 0;
    virtual void TouchWhatItStandsIn(bool arrivedByLink) = 0;
    virtual NVec3 GetCameraTarget(bool catchUp, bool* outCatchUp) = 0;
    virtual NVec2 GetRoomWrapOffset(const NVec2& point, bool useHandOffPosition, bool enabled) = 0;
    virtual bool IsInTransition() const = 0;
    virtual void ApplyPowerupsToPhysics() = 0;

    // Room travel published a region's values (at each activation) or a
    // map's mode (at each map load); the player reads them from it.
    virtual void ReadRegion(const RoomTravel& travel) = 0;
    virtual void ReadMapMode(const RoomTravel& travel) = 0;

protected:
    ~WorldPlayer() = default;
};

// The player, or null (no game object, or no player made yet).
WorldPlayer* FindWorldPlayer();
// The player when the entity is it, else null: asked per collision and per
// step, it compares with the one player rather than casting.
WorldPlayer* WorldPlayerOf(const NEntity* entity);
