#pragma once
// What the world asks of the game object: the loaded campaign's map and the
// objects kept with it, the loading of maps and rooms, and the player's
// speedrun record at a room change. The game object hands itself in when it
// takes the core slot; until then (tools, tests) the default written beside
// this interface answers, so a caller neither casts nor checks. The pages and
// the player reach the campaign's rooms through it too. The engine's own
// answers (the entity lists, cameras, fonts, the clocks and blend) come
// through the engine's hosts, the minimap flag through the picture's.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/HostSlot.h"
#include "engine/foundation/String.h"
#include "engine/foundation/Vector.h"
#include "game/world/WorldMap.h"

class DynWorldEntity;
class GroupManager;
class WorldEntity;
class WorldPlayer;

class WorldHost : public NHostSlot<WorldHost> {
public:
    // ---- What the game object keeps ---------------------------------------
    // The player as the world sees it; null without one.
    virtual WorldPlayer* GetWorldPlayer() = 0;
    virtual WorldMap& GetWorldMap() = 0;
    // The loaded campaign's ID followed by "_"; empty without a campaign.
    virtual const NString& GetCampaignPrefix() const = 0;
    // The loaded map is the overworld map.
    virtual bool IsOverworld() const = 0;
    // The store of the entity groups' values; null before the pipeline's
    // build.
    virtual GroupManager* GetGroupManager() = 0;
    // The tile world's two drawing entities; null before the pipeline's
    // build.
    virtual WorldEntity* GetWorldEntity() = 0;
    virtual DynWorldEntity* GetDynWorldEntity() = 0;
    // Names a scope on the stack a crash report lists, and takes it off.
    virtual void PushCheckedStack(NHashedString name) = 0;
    virtual void PopCheckedStack() = 0;

    // ---- The campaign's rooms (see QuorvaneGame) ---------------------------
    virtual void LoadCampaign(const NString& campaignFile, bool useQuickSavePosition, bool enter) = 0;
    virtual void LoadMap(const NString& mapName) = 0;
    virtual void ActivateRoom() = 0;
    virtual void EnterMapRoom(const NString& mapName, RoomCoords room) = 0;
    virtual bool LoadCheckpointMap(bool quick) = 0;
    virtual void ResumeAtCheckpoint() = 0;
    virtual void EnterCampaignEntry() = 0;
    virtual void PlacePlayer(const NVec2& position, bool enteringPlay) = 0;
    virtual void SpawnEntityInstances(bool namedOnly) = 0;
    // The region's spawned entities go, saved. Their textures are held until
    // the next region's entities are all spawned: a sheet both regions use is
    // kept rather than read again.
    virtual void PutRegionEntitiesAway() = 0;
    // Shows or hides the world: the player and the spawned entities.
    virtual void SetWorldVisible(bool visible) = 0;

    // A forced ghost sample of the player on its speedrun course, if any: a
    // room change is a point of the ghost's path.
    virtual void RecordPlayerGhostSample() = 0;

protected:
    ~WorldHost() = default;
};
template <> NHostSlot<WorldHost>::Slot NHostSlot<WorldHost>::slot;
