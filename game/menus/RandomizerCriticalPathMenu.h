#pragma once
// RandomizerCriticalPathMenu: a read-only page, opened from the pause page of
// a randomized game, showing where the key items were placed (the
// generation's Item Path: each item and the place's description) with the randomizer's footer
// of seed, version, map and room. Both texts are taken when the page is
// built. Nothing on it can be selected: Accept only clicks, Back closes it
// and shows the pause page again.
//
//     NMenuMgr::GetInstance()->OpenMenu(new RandomizerCriticalPathMenu(), MenuNavigation_Forward);
//
// Main thread only.

#include "engine/menus/GameMenu.h"

class NMenuLabel;

class RandomizerCriticalPathMenu : public NGameMenu {
public:
    // Widget indices.
    enum { Widget_Log = 0, Widget_Footer = 1 };

    // The log label, the footer label and a panel around the log.
    RandomizerCriticalPathMenu();
    ~RandomizerCriticalPathMenu() override;
};
