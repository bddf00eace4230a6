// The game pages' host (see PagesHost.h) and its default, which does nothing.

#include "game/menus/PagesHost.h"

namespace {

class DefaultPagesHost final : public GamePagesHost {
public:
    void DeleteSavedGame() override {}
    void ApplyReverbSettings() override {}
};

DefaultPagesHost gDefault;

}  // namespace

template <> NHostSlot<GamePagesHost>::Slot NHostSlot<GamePagesHost>::slot = {&gDefault, &gDefault};
