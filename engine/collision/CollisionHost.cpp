// The collision module's slot, with its default (see DefaultCollisionHost.h).

#include "engine/collision/DefaultCollisionHost.h"

namespace {

NDefaultCollisionHost gDefault;

}  // namespace

template <> NHostSlot<NCollisionHost>::Slot NHostSlot<NCollisionHost>::slot = {&gDefault, &gDefault};
