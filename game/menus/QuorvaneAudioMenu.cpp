// The game's audio page (see QuorvaneAudioMenu.h).

#include "game/menus/QuorvaneAudioMenu.h"

#include "engine/menus/MenuButton.h"
#include "engine/menus/VideoMenus.h"
#include "game/menus/OptionPages.h"
#include "game/menus/PagesHost.h"
#include "game/render/QuorvaneSettings.h"
#include "game/render/RenderHost.h"

namespace {

constexpr float kReverbY = 448.0f;

const OptionSpinner& ReverbSpinner()
{
    static const OptionSpinner spinner = {NHashedString("Spinner_Reverb"), NHashedString("Reverb"),
                                          NHashedString("On"), NHashedString("Off")};
    return spinner;
}

// The page's section in both string files: the game's holds the reverb
// texts, the engine's ("Menus") the Back text and the volume labels.
NHashedString Section()
{
    static const NHashedString AudioMenu("AudioMenu");
    return AudioMenu;
}

bool ReverbOn()
{
    return GameRenderHost::Get().GetSettings().reverb;
}

}  // namespace

QuorvaneAudioMenu::QuorvaneAudioMenu()
{
    static const NHashedString BackKey("Back");

    AddStockWidget(new NMenuButton(), GetMenuString(Section(), BackKey), MenuAlign_Center, kCentreX, kAudioBackY,
                   1.0f);
    // Back is handled below, where accept on the button is too.
    noBackClose = true;
    AddOptionSpinner(*this, Section(), ReverbSpinner(), ReverbOn(), kReverbY);
    AddSettingsSliderRows(*this, Section(), kAudioVolumeRows, kAudioVolumeRowCount);
    BuildSettingsPanel(*this);
}

void QuorvaneAudioMenu::ToggleReverb()
{
    QuorvaneSettings& settings = GameRenderHost::Get().GetSettings();
    settings.reverb = !settings.reverb;
    GamePagesHost::Get().ApplyReverbSettings();
    if (NMenuButton* selected = GetSelectedWidget())
        ShowOptionSpinnerValue(*selected, Section(), ReverbSpinner(), settings.reverb);
}

void QuorvaneAudioMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    switch (*code) {
    case MenuEvent_Left:
    case MenuEvent_Right: {
        const NMenuButton* selected = GetSelectedWidget();
        if (selected != nullptr && selected->id == ReverbSpinner().id)
            ToggleReverb();
        break;
    }
    default:
        CloseOptionPageOnBack(*code, *this);
        break;
    }
}
