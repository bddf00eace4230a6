// The entities module's host (see EntitiesHost.h).

#include "engine/entities/EntitiesHost.h"

#include "engine/foundation/Core.h"

NEntitiesHost* NEntitiesHost::PeekInstance()
{
    return dynamic_cast<NEntitiesHost*>(NCore::PeekInstance());
}
