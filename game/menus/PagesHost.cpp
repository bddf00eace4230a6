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

GamePagesHost* GamePagesHost::installed = &gDefault;

void GamePagesHost::Install(GamePagesHost* host) { installed = host != nullptr ? host : &gDefault; }
