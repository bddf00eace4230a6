// The collision module's host (see CollisionHost.h).

#include "engine/collision/CollisionHost.h"

#include "engine/foundation/Core.h"

NCollisionHost* NCollisionHost::PeekInstance()
{
    return dynamic_cast<NCollisionHost*>(NCore::PeekInstance());
}
