// Resolution-sensitive objects: membership of the host's list.

#include "engine/renderer/ResolutionSensitive.h"

#include "engine/renderer/RendererHost.h"

NResolutionSensitive::NResolutionSensitive() {
    if (NRendererHost* host = NRendererHost::PeekInstance())
        host->AddResolutionSensitive(this);
}

NResolutionSensitive::~NResolutionSensitive() {
    // The host may already be gone at the end of the run.
    if (NRendererHost* host = NRendererHost::PeekInstance())
        host->RemoveResolutionSensitive(this);
}
