#pragma once
// The display and sound settings pages:
//
//  - NDefaultVideoMenu: the screen resolution (from the game object's list),
//    windowed or full screen, and vertical sync, as spinners; and a way to
//    the brightness page. It works on copies: leaving it after a change asks
//    first, and Yes applies everything at once (NBaseGame::SetAllVideoOptions).
//  - NDefaultAudioMenu, NDefaultMouseMenu: configuration sliders of the three
//    volumes and of the mouse speed. Sliders write their variables as they
//    move; there is nothing to apply.
//  - NDefaultBrightnessMenu: the brightness slider under the calibration
//    picture, which shows while the page is on top, in a frame of its own.
//
// The game object hands them out (NBaseGame::GetVideoMenu, GetAudioMenu,
// GetMouseControlsMenu, GetBrightnessMenu); texts come from the string file
// "Menus". Main thread only.

#include <cstdint>

#include "engine/foundation/DisplayModes.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "engine/menus/GameMenu.h"

class NMenuUnderlay;
class NMesh;

// ---- Settings pages -----------------------------------------------------------------
// The slider pages share one layout: rows of labelled config sliders in a
// column left of the centre (x 332.8, labels at size 0.5, tracks at 0.8), and
// one panel around every widget, centred on the screen and at least 960 wide.

// A slider row of a settings page.
struct NSettingsSliderRow {
    const char* section;  // of the variable
    const char* key;
    const char* labelKey;  // in the page's section of "Menus"
    float y;
    const char* format;
};

// Settings panels are at least this wide, so that pages of different rows
// look alike.
constexpr float kSettingsPanelMinWidth = 960.0f;

// The audio page's Back row and its three volume rows.
constexpr float kAudioBackY = 576.0f;
constexpr int kAudioVolumeRowCount = 3;
extern const NSettingsSliderRow kAudioVolumeRows[kAudioVolumeRowCount];

// The rows, in order, with their labels from labelSection of "Menus".
void AddSettingsSliderRows(NGameMenu& page, NHashedString labelSection, const NSettingsSliderRow* rows,
                           int rowCount);
// The panel around every widget of the page, centred on x 512, at least 960
// wide; answered.
NMenuUnderlay* BuildSettingsPanel(NGameMenu& page);
// A narrower panel becomes 960 wide about its anchor, keeping its height.
void WidenSettingsPanel(NMenuUnderlay& panel);

// "< %s: %dx%d (%s%d:%d) >" of the label and the resolution's size and
// ratio: the reduced ratio, 8:5 shown as 16:10, and 1366 x 768 and
// 1360 x 768 as "~16:9".
NString BuildResolutionLabel(const NString& label, const ScreenResolution& resolution);

class NDefaultVideoMenu : public NGameMenu {
public:
    // The current resolution, else the largest smaller one, else the first.
    static int32_t FindResolutionIndex(const NUtilVector<ScreenResolution>& resolutions, int32_t width,
                                       int32_t height);

    NDefaultVideoMenu();

    void HandleNavigation(int* code, void* data) override;

    bool changes;              // a spinner was stepped (left or right counts on any widget)
    int32_t resolutionIndex;   // into the game object's resolution list
    int32_t windowingMode;     // 0 windowed, 1 full screen
    int32_t antialiasing;      // kept as it was
    bool vsync;
    int32_t rotation;          // kept as it was

    // Yes to the question: everything applied at once, then the page closes.
    void ApplyAndClose();

private:
    // step: -1 or +1; vertical sync flips either way.
    void StepSpinner(int step);
    // Closes at once without a change; otherwise asks.
    void ConfirmOrClose();
    NString ResolutionText() const;
    NString WindowingText() const;
    NString VSyncText() const;
};

class NDefaultAudioMenu : public NGameMenu {
public:
    NDefaultAudioMenu();
    void HandleNavigation(int* code, void* data) override;
};

class NDefaultMouseMenu : public NGameMenu {
public:
    NDefaultMouseMenu();
    void HandleNavigation(int* code, void* data) override;
};

class NDefaultBrightnessMenu : public NGameMenu {
public:
    NDefaultBrightnessMenu();
    ~NDefaultBrightnessMenu() override;

    void HandleNavigation(int* code, void* data) override;

    NMesh* calibrationQuad;  // owned; null without a running renderer
};
