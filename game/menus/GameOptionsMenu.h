#pragma once
// QuorvaneGameOptionsMenu: the game's own game options page, opened by the
// options page's "Game" entry. Four two-valued settings as horizontal
// spinners above a Back button; left or right on a spinner flips its setting
// at once (there is nothing to apply), and "Config.ini" gets the values when
// the configuration is saved.
//
// The page works on copies of the four settings taken when it is built: a
// change made elsewhere while it is open (from the console, say) is not shown
// and is overwritten by that row's next flip. A flip writes the variable
// itself, not through the configuration's text setter, so no registered
// change callback runs; the minimap row then shows or hides the minimap.
//
// Main thread only.

#include "engine/menus/GameMenu.h"

class QuorvaneGameOptionsMenu : public NGameMenu {
public:
    // Alternative down-jump, opaque dialogue boxes, show minimap, show
    // interaction prompts.
    static constexpr int kRowCount = 4;

    // Back (widget 0), then the four spinners and their panels.
    QuorvaneGameOptionsMenu();
    ~QuorvaneGameOptionsMenu() override = default;

    // After the base: left and right flip the selected spinner's setting;
    // accept on Back and back close the page.
    void HandleNavigation(int* code, void* data) override;

    // The working copies, in row order.
    bool values[kRowCount];

private:
    void Toggle(int row);
};
