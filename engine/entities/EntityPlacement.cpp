// The entity placement's slot, with its default (see DefaultEntityPlacement.h).

#include "engine/entities/DefaultEntityPlacement.h"

namespace {

NDefaultEntityPlacement gDefault;

}  // namespace

template <> NHostSlot<NEntityPlacement>::Slot NHostSlot<NEntityPlacement>::slot = {&gDefault, &gDefault};
