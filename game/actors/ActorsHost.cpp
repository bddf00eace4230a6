// The actors' slot, with its default (see DefaultActorsHost.h).

#include "game/actors/DefaultActorsHost.h"

namespace {

DefaultActorsHost gDefault;

}  // namespace

template <> NHostSlot<ActorsHost>::Slot NHostSlot<ActorsHost>::slot = {&gDefault, &gDefault};
