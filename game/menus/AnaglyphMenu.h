#pragma once
// AnaglyphMenu: the options page of the red and blue anaglyph 3-D mode. Two
// spinners switch the mode and swap the eyes; five sliders tune the colours
// the anaglyph passes read every frame; Reset puts the "Anaglyph" settings
// back after a question and leaves the page. The mode and the CRT simulation
// exclude each other: switching the mode on switches the simulation off. The
// page draws no darkening backdrop of its own, so the player judges the 3-D
// picture behind it.
//
// The page works on copies of "Video" / "Anaglyph3D" and "Anaglyph" /
// "EyeSwap" taken when it is built; the reset closes it, and it is built
// anew from the reset values when it is opened again. Main thread only.

#include "engine/menus/GameMenu.h"

class NConfigSlider;
class NMenuButton;
class NMenuLabel;

class AnaglyphMenu : public NGameMenu {
public:
    // Back (widget 0), the two spinners, Reset, the description label, the
    // two panels, then the five slider rows outside them.
    AnaglyphMenu();
    ~AnaglyphMenu() override = default;

    // After the base: left and right on a spinner flip its setting; accept
    // on Reset asks, on Back closes the page, as back does. The description
    // label shows the selected slider's description, and is blank on every
    // other row.
    void HandleNavigation(int* code, void* data) override;
    // As the CRT page's: the backdrop below fades out and back, none otherwise.
    void OverrideBackdropOpacity(float& opacity) override;

    // Yes to the reset question: every "Anaglyph" setting to its default
    // ("Anaglyph3D" stays), and the page closes behind the question.
    static void ResetAnaglyphSettings(void* page);

    NMenuButton* resetButton;  // not owned (the widget list owns it)
    bool anaglyph3D;  // the working copies
    bool eyeSwap;

private:
    static constexpr int kSliderCount = 5;

    // 0 the mode, 1 the eye swap.
    void Toggle(int spinner);

    NMenuLabel* descriptionLabel;             // not owned
    NConfigSlider* sliders[kSliderCount];     // not owned
};
