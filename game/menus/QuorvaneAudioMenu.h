#pragma once
// QuorvaneAudioMenu: the game's audio page, opened by the options page's
// "Audio" entry. The engine's audio page (Back, the three volume sliders and
// the panel, laid out alike) with a spinner that switches the synthesiser's
// reverb. Every change takes effect at once; the page keeps no copy of any
// setting: the spinner reads and flips "Audio" / "Reverb" itself.
//
// Main thread only.

#include "engine/menus/GameMenu.h"

class QuorvaneAudioMenu : public NGameMenu {
public:
    // Back (widget 0), the reverb spinner, the volume rows, the panel.
    QuorvaneAudioMenu();
    ~QuorvaneAudioMenu() override = default;

    // After the base: left and right on the spinner switch the reverb;
    // accept on Back and back close the page.
    void HandleNavigation(int* code, void* data) override;

private:
    void ToggleReverb();
};
