// The game modes' host (see ModesHost.h).

#include "game/modes/ModesHost.h"

#include "engine/foundation/Core.h"

ModesHost* ModesHost::PeekInstance()
{
    return dynamic_cast<ModesHost*>(NCore::PeekInstance());
}
