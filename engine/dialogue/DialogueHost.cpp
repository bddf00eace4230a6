// The dialogue module's slot, with its default (see DefaultDialogueHost.h).

#include "engine/dialogue/DefaultDialogueHost.h"

namespace {

NDefaultDialogueHost gDefault;

}  // namespace

template <> NHostSlot<NDialogueHost>::Slot NHostSlot<NDialogueHost>::slot = {&gDefault, &gDefault};
