// The world's slot, with its default (see DefaultWorldHost.h), and the player
// as the world sees it (see WorldPlayer.h).

#include "game/world/DefaultWorldHost.h"

#include "engine/collision/ActorEntity.h"
#include "game/world/WorldPlayer.h"

namespace {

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
