// The game pages' slot, with its default (see DefaultPagesHost.h).

#include "game/menus/DefaultPagesHost.h"

namespace {

DefaultPagesHost gDefault;

}  // namespace

template <> NHostSlot<GamePagesHost>::Slot NHostSlot<GamePagesHost>::slot = {&gDefault, &gDefault};
