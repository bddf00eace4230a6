// The world's host and the player as the world sees it (see WorldHost.h and
// WorldPlayer.h).

#include "game/world/WorldHost.h"

#include "engine/collision/ActorEntity.h"
#include "game/world/WorldPlayer.h"

namespace {

// Without a game there is no campaign: an empty map of its own, no prefix,
// no loaded objects, the render clock at 0, and the loading calls and the
// crash report's scopes do nothing.
class DefaultWorldHost final : public WorldHost {
public:
    WorldPlayer* GetWorldPlayer() override { return nullptr; }
    WorldMap& GetWorldMap() override { return map; }
    const NString& GetCampaignPrefix() const override { return prefix; }
    bool IsOverworld() const override { return false; }
    bool CurrentMapHasMinimap() const override { return false; }
    GroupManager* GetGroupManager() override { return nullptr; }
    WorldEntity* GetWorldEntity() override { return nullptr; }
    DynWorldEntity* GetDynWorldEntity() override { return nullptr; }
    float GetRenderTime() const override { return 0.0f; }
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

private:
    WorldMap map;
    NString prefix;
};

DefaultWorldHost gDefault;

}  // namespace

template <> NHostSlot<WorldHost>::Slot NHostSlot<WorldHost>::slot = {&gDefault, &gDefault};

WorldPlayer* FindWorldPlayer()
{
    return WorldHost::Get().GetWorldPlayer();
}

WorldPlayer* WorldPlayerOf(const NEntity* entity)
{
    WorldPlayer* player = FindWorldPlayer();
    if (player == nullptr || entity == nullptr)
        return nullptr;
    return static_cast<const NEntity*>(player->GetActor()) == entity ? player : nullptr;
}
