// The renderer's slot, with its default (see DefaultRendererHost.h).

#include "engine/renderer/DefaultRendererHost.h"

namespace {

NDefaultRendererHost gDefault;

}  // namespace

template <> NHostSlot<NRendererHost>::Slot NHostSlot<NRendererHost>::slot = {&gDefault, &gDefault};
