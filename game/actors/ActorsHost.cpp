// The actors' host (see ActorsHost.h).

#include "game/actors/ActorsHost.h"

#include "engine/foundation/Core.h"

ActorsHost* ActorsHost::PeekInstance()
{
    return dynamic_cast<ActorsHost*>(NCore::PeekInstance());
}
