// The menus module's slot, with its default (see DefaultMenusHost.h).

#include "engine/menus/DefaultMenusHost.h"

namespace {

NDefaultMenusHost gDefault;

}  // namespace

template <> NHostSlot<NMenusHost>::Slot NHostSlot<NMenusHost>::slot = {&gDefault, &gDefault};
