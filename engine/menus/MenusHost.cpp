// The menus module's slots, with their defaults (see DefaultMenusHosts.h).

#include "engine/menus/DefaultMenusHosts.h"

namespace {

NDefaultMenusHost gDefault;
NDefaultTitlePagesHost gDefaultTitlePages;
NDefaultOptionsPagesHost gDefaultOptionsPages;
NDefaultVideoPagesHost gDefaultVideoPages;
NDefaultControlsPagesHost gDefaultControlsPages;
NDefaultTextEntryHost gDefaultTextEntry;

}  // namespace

template <> NHostSlot<NMenusHost>::Slot NHostSlot<NMenusHost>::slot = {&gDefault, &gDefault};
template <> NHostSlot<NTitlePagesHost>::Slot NHostSlot<NTitlePagesHost>::slot = {&gDefaultTitlePages,
                                                                                 &gDefaultTitlePages};
template <> NHostSlot<NOptionsPagesHost>::Slot NHostSlot<NOptionsPagesHost>::slot = {&gDefaultOptionsPages,
                                                                                     &gDefaultOptionsPages};
template <> NHostSlot<NVideoPagesHost>::Slot NHostSlot<NVideoPagesHost>::slot = {&gDefaultVideoPages,
                                                                                 &gDefaultVideoPages};
template <> NHostSlot<NControlsPagesHost>::Slot NHostSlot<NControlsPagesHost>::slot = {&gDefaultControlsPages,
                                                                                       &gDefaultControlsPages};
template <> NHostSlot<NTextEntryHost>::Slot NHostSlot<NTextEntryHost>::slot = {&gDefaultTextEntry,
                                                                               &gDefaultTextEntry};
