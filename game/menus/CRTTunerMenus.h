#pragma once
// The three CRT tuner pages, opened from the CRT page: rows of sliders, each
// bound to one configuration variable of the simulated television, that the
// player moves while watching the picture (the CRT chain reads the variables
// every frame, so the picture follows the knob).
//
//  - CRTTunerMenu_Shape: the field of view, overscan, barrel and pixel aspect.
//  - CRTTunerMenu_Color: scanlines, the signal's NTSC blends, sharpness,
//    persistence, bleed and the colour decoding.
//  - CRTTunerMenu_Lighting: the monitor model's light, reflection and bloom.
//
// Each slider stores its value as its format prints it (two decimals, three
// for "Overscan") on every movement, running the variable's change callback;
// leaving a page keeps the values. The pages draw no backdrop; the rows have
// no panel. A page is built by a separate call after construction, so that
// its own rows are added:
//
//     CRTTunerMenu* page = new CRTTunerMenu_Shape();
//     page->BuildPage();
//     NMenuMgr::GetInstance()->OpenMenu(page, MenuNavigation_Forward);
//
// Names and descriptions come from section "CRTTunerMenu" of "QuorvaneMenus"
// (the row's key, and the key followed by "Desc"). Main thread only.

#include "engine/menus/GameMenu.h"

// One slider row of a tuner page.
struct CRTTunerRow {
    const char* section;  // of the variable; null for the unsectioned "FOV"
    const char* key;      // also the name key
    const char* format;
    bool hasExtraSnap;    // a snap point besides the default
    float extraSnap;
};

class CRTTunerMenu : public NGameMenu {
public:
    // Menu units: the rows' left end, the first row and the row spacing.
    static constexpr float kRowX = 160.0f;
    static constexpr float kFirstRowY = 64.0f;
    static constexpr float kRowSpacing = 28.0f;

    ~CRTTunerMenu() override = default;

    // After the base: accept on Back closes the page (back itself is the base's).
    void HandleNavigation(int* code, void* data) override;
    void OverrideBackdropOpacity(float& opacity) override { opacity = 0.0f; }
    // Adds the page's widgets; nothing for the base.
    virtual void BuildPage() {}

protected:
    // Back (widget 0), the description label, the rows, their extra snap
    // points and the panel behind Back and the description.
    void BuildRows(const CRTTunerRow* rows, int rowCount);
};

class CRTTunerMenu_Shape : public CRTTunerMenu {
public:
    void BuildPage() override;
};

class CRTTunerMenu_Color : public CRTTunerMenu {
public:
    void BuildPage() override;
};

class CRTTunerMenu_Lighting : public CRTTunerMenu {
public:
    void BuildPage() override;
};
