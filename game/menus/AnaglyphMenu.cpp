// The anaglyph options page (see AnaglyphMenu.h).

#include "game/menus/AnaglyphMenu.h"

#include <cstring>
#include <iterator>

#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuQuads.h"
#include "engine/menus/MenuSlider.h"
#include "engine/shell/ConfigFile.h"
#include "game/menus/OptionPages.h"
#include "game/render/PipelineGraph.h"
#include "game/render/QuorvaneSettings.h"
#include "game/render/RenderHost.h"

namespace {

// The page holds three panels: theirs are narrower margins than the stock
// 64, so the top and bottom ones stand as far off the window's edges as the
// other option pages' panels do.
constexpr float kPanelMarginY = 32.0f;
constexpr float kBackY = 656.0f;
constexpr float kModeY = 164.0f;
constexpr float kEyeSwapY = 220.0f;
constexpr float kResetY = 600.0f;
constexpr float kDescriptionY = 544.0f;
constexpr float kDescriptionSize = 0.375f;
// One blank keeps the label's line height while no slider is selected.
constexpr const char* kBlankDescription = " ";
// The lower panel frames Back, the description and Reset, exactly this wide.
constexpr float kLowerPanelWidth = 960.0f;
// The slider rows, below the spinners, on a panel of their own.
constexpr float kRowX = 400.0f;
constexpr float kFirstRowY = 320.0f;
constexpr float kRowSpacing = 28.0f;
constexpr float kLabelSize = 0.375f;
constexpr float kSliderSize = 0.5f;

NHashedString Section()
{
    static const NHashedString GameOptions("GameOptions");
    return GameOptions;
}

const OptionSpinner& Spinner(int index)
{
    static const OptionSpinner spinners[2] = {
        {NHashedString("SpinnerButton_ANAGLYPH"), NHashedString("Anaglyph3D"), NHashedString("On"),
         NHashedString("Off")},
        {NHashedString("SpinnerButton_EYE_SWAP"), NHashedString("EyeSwap"), NHashedString("On"),
         NHashedString("Off")},
    };
    return spinners[index];
}

struct AnaglyphRow {
    const char* key;  // in section "Anaglyph"
    const char* nameKey;
    const char* descriptionKey;
    bool snapsAtZero;  // besides the default
};

// clang-format off
const AnaglyphRow kRows[] = {
    {"Desaturation",      "Desat",    "DesatDesc",    false},
    {"Brightness",        "Bright",   "BrightDesc",   false},
    {"RedTint",           "RedTint",  "RedTintDesc",  true},
    {"BlueTint",          "BlueTint", "BlueTintDesc", true},
    {"BackgroundDimming", "Dim",      "DimDesc",      false},
};
// clang-format on

}  // namespace

AnaglyphMenu::AnaglyphMenu()
    : resetButton(nullptr), anaglyph3D(false), eyeSwap(false), descriptionLabel(nullptr), sliders()
{
    static const NHashedString BackSection("GameOptionsMenu");
    static const NHashedString BackKey("Back");
    static const NHashedString ResetName("ResetButton");
    static const NHashedString ResetKey("Reset");
    static const NHashedString AnaglyphSection("Anaglyph");
    static const NHashedString RowTextSection("AnaglyphMenu");

    AddStockWidget(new NMenuButton(), GetMenuString(BackSection, BackKey), MenuAlign_Center, kCentreX, kBackY, 1.0f);
    // Back is handled below, where accept on the button is too.
    noBackClose = true;
    GameRenderHost& host = GameRenderHost::Get();
    anaglyph3D = host.GetSettings().anaglyph3D;
    eyeSwap = host.GetSettings().eyeSwap;


    NUtilVector<NMenuButton*> spinners;
    spinners.push(AddOptionSpinner(*this, Section(), Spinner(0), anaglyph3D, kModeY));
    spinners.push(AddOptionSpinner(*this, Section(), Spinner(1), eyeSwap, kEyeSwapY));
    resetButton = AddStockWidget(new NMenuButton(), GetQuorvaneMenuString(Section(), ResetKey), MenuAlign_Center,
                                 kCentreX, kResetY, 1.0f, ResetName);
    NMenuLabel* description = static_cast<NMenuLabel*>(
        AddStockWidget(new NMenuLabel(), NString(kBlankDescription), MenuAlign_Center, kCentreX, kDescriptionY,
                       kDescriptionSize));
    descriptionLabel = description;

    BuildUnderlay(spinners, kStockMarginX, kPanelMarginY);
    NUtilVector<NMenuButton*> lower;
    lower.push(widgets[0]);
    lower.push(description);
    lower.push(resetButton);
    NMenuUnderlay* lowerPanel = BuildUnderlay(lower, kStockMarginX, kPanelMarginY);
    lowerPanel->SetSize(kLowerPanelWidth, lowerPanel->height);

    const uint32_t firstRow = widgets.count;
    static_assert(std::size(kRows) == kSliderCount);
    for (uint32_t i = 0; i < std::size(kRows); ++i) {
        const AnaglyphRow& row = kRows[i];
        sliders[i] = AddConfigSlider(AnaglyphSection, NHashedString(row.key),
                                     GetQuorvaneMenuString(RowTextSection, NHashedString(row.nameKey)),
                                     GetQuorvaneMenuString(RowTextSection, NHashedString(row.descriptionKey)),
                                     description, kRowX, kFirstRowY + kRowSpacing * float(i), kLabelSize,
                                     kSliderSize, "%.2f");
    }
    for (uint32_t i = 0; i < std::size(kRows); ++i) {
        if (kRows[i].snapsAtZero)
            sliders[i]->AddSnapValue(0.0f);
    }
    BuildSliderRowsPanel(*this, firstRow);
}

void AnaglyphMenu::Toggle(int spinner)
{
    bool& value = spinner == 0 ? anaglyph3D : eyeSwap;
    value = !value;
    if (NMenuButton* selected = GetSelectedWidget())
        ShowOptionSpinnerValue(*selected, Section(), Spinner(spinner), value);
    QuorvaneSettings& settings = GameRenderHost::Get().GetSettings();
    (spinner == 0 ? settings.anaglyph3D : settings.eyeSwap) = value;
    OnAnaglyph3DChanged();
}

void AnaglyphMenu::ResetAnaglyphSettings(void*)
{
    static const NHashedString AnaglyphSection("Anaglyph");
    NConfigFile::ResetSection(AnaglyphSection);
    // The question has asked to close already: this closes the page as well.
    NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
}

void AnaglyphMenu::OverrideBackdropOpacity(float& opacity)
{
    OverrideBackdropWhileShown(opacity);
}

void AnaglyphMenu::HandleNavigation(int* code, void* data)
{
    static const NHashedString ConfirmSection("AnaglyphMenu");

    NGameMenu::HandleNavigation(code, data);
    const NMenuButton* selected = GetSelectedWidget();
    // A slider shows its description as it is selected; nothing else on the
    // page has one, so the label is emptied once the selection leaves the
    // sliders. The frame's event changes no selection.
    if (*code != MenuEvent_Frame) {
        bool onSlider = false;
        for (const NConfigSlider* slider : sliders)
            onSlider = onSlider || selected == slider;
        if (!onSlider && strcmp(descriptionLabel->text.c_str(), kBlankDescription) != 0)
            descriptionLabel->SetText(NString(kBlankDescription));
    }
    switch (*code) {
    case MenuEvent_Left:
    case MenuEvent_Right:
        for (int spinner = 0; selected != nullptr && spinner < 2; ++spinner) {
            if (selected->id == Spinner(spinner).id)
                Toggle(spinner);
        }
        break;
    case MenuEvent_Accept:
        if (selected != nullptr && selected == resetButton)
            AskResetQuestion(ConfirmSection, this, ResetAnaglyphSettings);
        else
            CloseOptionPageOnBack(*code, *this);
        break;
    default:
        CloseOptionPageOnBack(*code, *this);
        break;
    }
}
