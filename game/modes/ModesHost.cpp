// The game modes' slot, with its default (see DefaultModesHost.h).

#include "game/modes/DefaultModesHost.h"

namespace {

DefaultModesHost gDefault;

}  // namespace

template <> NHostSlot<ModesHost>::Slot NHostSlot<ModesHost>::slot = {&gDefault, &gDefault};
