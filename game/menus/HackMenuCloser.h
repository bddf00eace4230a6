#pragma once
// HackMenuCloser: closes every menu a moment after a campaign loaded,
// outside the menu manager's update (which refuses requests). Main thread
// only.

#include "engine/shell/Subroutine.h"

// Started by the campaign loader on the channel "HACK_MENU_CLOSER". Timed on
// the engine clock: the game's clock stands still while menus are open.
class HackMenuCloser : public NTimedSubroutine {
public:
    static constexpr float kDuration = 0.001f;  // seconds

    HackMenuCloser();
    // Closes every menu (forward), when a menu manager still exists.
    void Deinit() override;
};
