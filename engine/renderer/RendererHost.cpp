// The renderer's host (see RendererHost.h).

#include "engine/renderer/RendererHost.h"

#include "engine/foundation/Core.h"

NRendererHost* NRendererHost::PeekInstance()
{
    return dynamic_cast<NRendererHost*>(NCore::PeekInstance());
}
