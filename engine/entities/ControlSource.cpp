// The control source's slot, with its default (see DefaultControlSource.h).

#include "engine/entities/DefaultControlSource.h"

namespace {

NDefaultControlSource gDefault;

}  // namespace

template <> NHostSlot<NControlSource>::Slot NHostSlot<NControlSource>::slot = {&gDefault, &gDefault};
