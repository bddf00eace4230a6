// The game picture's slot, with its default (see DefaultRenderHost.h).

#include "game/render/DefaultRenderHost.h"

namespace {

DefaultRenderHost gDefault;

}  // namespace

template <> NHostSlot<GameRenderHost>::Slot NHostSlot<GameRenderHost>::slot = {&gDefault, &gDefault};
