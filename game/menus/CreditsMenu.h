#pragma once
// CreditsMenu: eleven lines in four groups and Back, from the string file
// "QuorvaneMenus". Main thread only.

#include "engine/menus/GameMenu.h"

class CreditsMenu : public NGameMenu {
public:
    CreditsMenu();

    // Accept (on Back, the only button) and back close the page.
    void HandleNavigation(int* code, void* data) override;
};
