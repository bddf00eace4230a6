// The entities module's slot, with its default (see DefaultEntitiesHost.h).

#include "engine/entities/DefaultEntitiesHost.h"

namespace {

NDefaultEntitiesHost gDefault;

}  // namespace

template <> NHostSlot<NEntitiesHost>::Slot NHostSlot<NEntitiesHost>::slot = {&gDefault, &gDefault};
