// Resolution-sensitive objects: membership of the host's list.

#include "engine/renderer/ResolutionSensitive.h"

#include "engine/renderer/RendererHost.h"

NResolutionSensitive::NResolutionSensitive() {
    NRendererHost::Get().AddResolutionSensitive(this);
}

NResolutionSensitive::~NResolutionSensitive() {
    // The host may already be gone at the end of the run.
    NRendererHost::Get().RemoveResolutionSensitive(this);
}
