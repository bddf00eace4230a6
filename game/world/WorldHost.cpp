// The world's host and the player as the world sees it (see WorldHost.h and
// WorldPlayer.h).

#include "game/world/WorldHost.h"

#include "engine/entities/EntitiesHost.h"
#include "engine/foundation/Core.h"
#include "engine/foundation/RTTI.h"
#include "game/world/WorldPlayer.h"

WorldHost* WorldHost::PeekInstance()
{
    return dynamic_cast<WorldHost*>(NCore::PeekInstance());
}

WorldPlayer* FindWorldPlayer()
{
    NEntitiesHost* host = NEntitiesHost::PeekInstance();
    return host != nullptr ? dynamic_cast<WorldPlayer*>(host->GetPlayerHandle().Get()) : nullptr;
}
