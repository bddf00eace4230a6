#pragma once
// The world's host where no game runs: no campaign (an empty map of its own,
// no prefix), no player or loaded objects, and the loading calls and the
// crash report's scopes do nothing. The slot's default;
// a test derives from it to change one answer.

#include "game/world/WorldHost.h"

class DefaultWorldHost : public WorldHost {
public:
    WorldPlayer* GetWorldPlayer() override { return nullptr; }
    WorldMap& GetWorldMap() override { return map; }
    const NString& GetCampaignPrefix() const override { return prefix; }
    bool IsOverworld() const override { return false; }
    GroupManager* GetGroupManager() override { return nullptr; }
    WorldEntity* GetWorldEntity() override { return nullptr; }
    DynWorldEntity* GetDynWorldEntity() override { return nullptr; }
    void PushCheckedStack(NHashedString) override {}
    void PopCheckedStack() override {}
    void LoadCampaign(const NString&, bool, bool) override {}
    void LoadMap(const NString&) override {}
    void ActivateRoom() override {}
    void EnterMapRoom(const NString&, RoomCoords) override {}
    bool LoadCheckpointMap(bool) override { return false; }
    void ResumeAtCheckpoint() override {}
    void EnterCampaignEntry() override {}
    void PlacePlayer(const NVec2&, bool) override {}
    void SpawnEntityInstances(bool) override {}
    void PutRegionEntitiesAway() override {}
    void SetWorldVisible(bool) override {}
    void RecordPlayerGhostSample() override {}

protected:
    WorldMap map;
    NString prefix;
};
