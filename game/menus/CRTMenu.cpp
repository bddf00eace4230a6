// The CRT options page (see CRTMenu.h).

#include "game/menus/CRTMenu.h"

#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Mesh.h"
#include "engine/shell/ConfigFile.h"
#include "game/menus/CRTTunerMenus.h"
#include "game/menus/OptionPages.h"
#include "game/render/GameRenderObjects.h"
#include "game/render/PipelineGraph.h"
#include "game/render/QuorvaneSettings.h"
#include "game/render/RenderHost.h"

namespace {

constexpr float kBackY = 640.0f;
constexpr float kSpinnerY = 192.0f;
constexpr float kFirstButtonY = 256.0f;
constexpr float kButtonSpacing = 64.0f;
// Menu units. The tuning picture covers x 637 to 888 of the menu space with
// the default shape; the page keeps to the room left of it, a little inside
// either edge, with narrower panel margins than the stock pages.
constexpr float kRoomLeft = 8.0f;
constexpr float kRoomRight = 600.0f;
// The centre of the room left of the picture, (8 + 600) / 2 = 304; Back, the spinner and the four
// buttons are all centred on it.
constexpr float kRowsX = (kRoomLeft + kRoomRight) * 0.5f;
constexpr float kPanelMarginX = 48.0f;

NHashedString Section()
{
    static const NHashedString GameOptions("GameOptions");
    return GameOptions;
}

const OptionSpinner& CRTSimSpinner()
{
    static const OptionSpinner spinner = {NHashedString("SpinnerButton_CRT_SIM"), NHashedString("CRTSim"),
                                          NHashedString("On"), NHashedString("Off")};
    return spinner;
}

// The tuner panel and ball shown or hidden, and the game's CRT-menu flag
// with them; only what exists.
void ShowTuningPicture(bool shown)
{
    GameRenderObjects& render = GameRenderHost::Get().GetRenderObjects();
    // Either quad's mesh may be absent, as without a render pipeline; a missing one is skipped,
    // while the flag below is still set.
    for (PipelineQuadIndex index : {PIPELINE_QUAD_TUNER_BACK, PIPELINE_QUAD_TUNER_BALL}) {
        if (NMesh* quad = render.quads[index].mesh)
            quad->visible = shown;
    }
    render.crtMenuOpen = shown;
}

// The rows' text made smaller, all alike, when the widest would not leave
// the panel's margins inside the room; the spinner measured with both values.
void FitRowsLeftOfPicture(const NUtilVector<NMenuButton*>& rows, NMenuButton& spinner, bool value)
{
    float widest = 0.0f;
    for (uint32_t i = 0; i < rows.count; ++i)
        widest = rows[i]->width > widest ? rows[i]->width : widest;
    // The spinner's width is taken with the other value's text shown, then with its own, so the
    // fitted size holds whichever way it is later switched; it is left showing value.
    ShowOptionSpinnerValue(spinner, Section(), CRTSimSpinner(), !value);
    widest = spinner.width > widest ? spinner.width : widest;
    ShowOptionSpinnerValue(spinner, Section(), CRTSimSpinner(), value);
    // With these constants the room is 600 - 8 - 2 * 48 = 496; a widest row of 620 would set every
    // listed row's text to 496 / 620 = 0.8, and a widest of 496 or less changes nothing.
    const float room = kRoomRight - kRoomLeft - 2.0f * kPanelMarginX;
    if (!(widest > room))
        return;
    for (uint32_t i = 0; i < rows.count; ++i)
        rows[i]->SetTextSize(room / widest);
}

template <class Page>
void OpenTunerPage()
{
    CRTTunerMenu* page = new Page();
    // The page's own rows: its override runs only after construction.
    page->BuildPage();
    NMenuMgr::GetInstance()->OpenMenu(page, MenuNavigation_Forward);
}

}  // namespace

QuorvaneCRTMenu::QuorvaneCRTMenu()
    : shapeButton(nullptr), colorButton(nullptr), lightingButton(nullptr), resetButton(nullptr), crtSim(false)
{
    static const NHashedString BackSection("GameOptionsMenu");
    static const NHashedString BackKey("Back");
    static const NHashedString ShapeName("TunerButton_Shape");
    static const NHashedString ColorName("TunerButton_Color");
    static const NHashedString LightingName("TunerButton_Lighting");
    static const NHashedString ResetName("ResetButton");
    static const NHashedString ShapeKey("CRTTuner_Shape");
    static const NHashedString ColorKey("CRTTuner_Color");
    static const NHashedString LightingKey("CRTTuner_Lighting");
    static const NHashedString ResetKey("Reset");

    ShowTuningPicture(true);
    AddStockWidget(new NMenuButton(), GetMenuString(BackSection, BackKey), MenuAlign_Center, kRowsX, kBackY, 1.0f);
    // Back is handled below, where accept on the button is too.
    noBackClose = true;

    crtSim = GameRenderHost::Get().GetSettings().crtSim;

    NUtilVector<NMenuButton*> options;
    NMenuButton* spinner = AddOptionSpinner(*this, Section(), CRTSimSpinner(), crtSim, kSpinnerY);
    // AddOptionSpinner is given only the height; this moves the spinner over the rows' centre like
    // the buttons below.
    spinner->SetPosition(MenuAlign_Center, kRowsX, kSpinnerY);
    options.push(spinner);
    // Each entry ties a member pointer to its id and text; the loop fills the member, lists it for
    // the panel and steps y by 64, putting the rows at 256, 320, 384 and 448.
    const struct {
        NMenuButton** field;
        NHashedString id;
        NHashedString textKey;
    } buttons[] = {
        {&shapeButton, ShapeName, ShapeKey},
        {&colorButton, ColorName, ColorKey},
        {&lightingButton, LightingName, LightingKey},
        {&resetButton, ResetName, ResetKey},
    };
    float y = kFirstButtonY;
    for (const auto& button : buttons) {
        *button.field = AddStockWidget(new NMenuButton(), GetQuorvaneMenuString(Section(), button.textKey),
                                       MenuAlign_Center, kRowsX, y, 1.0f, button.id);
        options.push(*button.field);
        y += kButtonSpacing;
    }
    // The text is fitted before BuildUnderlay is handed the same buttons, so the panel is built
    // around the rows at their final sizes.
    FitRowsLeftOfPicture(options, *spinner, crtSim);
    BuildUnderlay(options, kPanelMarginX, kStockMarginY);
    // Back gets a panel of its own, with the same narrow margins.
    NUtilVector<NMenuButton*> back;
    back.push(widgets[0]);
    BuildUnderlay(back, kPanelMarginX, kStockMarginY);
    // Runs last, as it reads all four button pointers, which the loop above has just set; with the
    // simulation off they start unselectable.
    UpdateSelectable();
}

QuorvaneCRTMenu::~QuorvaneCRTMenu()
{
    // Pairs with the constructor: the quads are hidden and the game's CRT-menu flag cleared only
    // when the page itself is destroyed, not when another page covers it.
    ShowTuningPicture(false);
}

void QuorvaneCRTMenu::UpdateSelectable()
{
    for (NMenuButton* button : {shapeButton, colorButton, lightingButton, resetButton})
        button->selectable = crtSim;
}

void QuorvaneCRTMenu::ToggleCRTSim()
{
    // The selected widget is the spinner here, since HandleNavigation calls this only then; its
    // text follows the working copy before the setting is written and OnCRTSimChanged runs.
    crtSim = !crtSim;
    if (NMenuButton* selected = GetSelectedWidget())
        ShowOptionSpinnerValue(*selected, Section(), CRTSimSpinner(), crtSim);
    GameRenderHost::Get().GetSettings().crtSim = crtSim;
    OnCRTSimChanged();

    // Switching the simulation off drops the tuner and Reset buttons from selection at once.
    UpdateSelectable();
}

void QuorvaneCRTMenu::ResetTunerSettings(void*)
{
    static const NHashedString FOVName("FOV");
    NConfigFile::ResetVariable(NHashedString(), FOVName);
    // Unlike the anaglyph reset, nothing here closes the page, so the player stays on it after
    // answering.
    for (const char* section : {"CRT", "NTSC", "Lighting"})
        NConfigFile::ResetSection(NHashedString(section));
}

void QuorvaneCRTMenu::OverrideBackdropOpacity(float& opacity)
{
    OverrideBackdropWhileShown(opacity);
}

void QuorvaneCRTMenu::HandleNavigation(int* code, void* data)
{
    static const NHashedString ConfirmSection("QuorvaneCRTMenu");

    // The base handles the event first, so the selection read next already reflects any move it
    // made.
    NGameMenu::HandleNavigation(code, data);
    const NMenuButton* selected = GetSelectedWidget();
    switch (*code) {
    case MenuEvent_Left:
    case MenuEvent_Right:
        if (selected != nullptr && selected->id == CRTSimSpinner().id)
            ToggleCRTSim();
        break;
    case MenuEvent_Accept:
        // With nothing selected, accept matches none of the buttons and falls through to
        // CloseOptionPageOnBack.
        if (selected == shapeButton)
            OpenTunerPage<CRTTunerMenu_Shape>();
        else if (selected == colorButton)
            OpenTunerPage<CRTTunerMenu_Color>();
        else if (selected == lightingButton)
            OpenTunerPage<CRTTunerMenu_Lighting>();
        else if (selected == resetButton)
            AskResetQuestion(ConfirmSection, this, ResetTunerSettings);
        else
            CloseOptionPageOnBack(*code, *this);
        break;
    default:
        // Every other event, back among them, is left to CloseOptionPageOnBack.
        CloseOptionPageOnBack(*code, *this);
        break;
    }
}
