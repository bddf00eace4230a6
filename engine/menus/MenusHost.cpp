// The menus module's host (see MenusHost.h).

#include "engine/menus/MenusHost.h"

#include "engine/foundation/Core.h"

NMenusHost* NMenusHost::PeekInstance()
{
    return dynamic_cast<NMenusHost*>(NCore::PeekInstance());
}
