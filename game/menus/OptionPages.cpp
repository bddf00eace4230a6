// What the game's option pages share (see OptionPages.h).

#include "game/menus/OptionPages.h"

#include "engine/foundation/LocMgr.h"
#include "engine/menus/GameMenu.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuQuads.h"
#include "game/menus/NoBackdropConfirmationMenu.h"

namespace {

// The answers No and Cancel to a reset question.
void KeepEverything(void*) {}

}  // namespace

// The file's hashed name is built on the first call.
NString GetQuorvaneMenuString(NHashedString section, NHashedString key)
{
    static const NHashedString QuorvaneMenusFile("QuorvaneMenus");
    return NLocMgr::GetInstance()->GetString(QuorvaneMenusFile, section, key);
}

// The label and value texts come from the same section; onKey is used while the value is true.
NString BuildOptionSpinnerText(NHashedString section, const OptionSpinner& spinner, bool value)
{
    return BuildSpinnerText(GetQuorvaneMenuString(section, spinner.labelKey),
                            GetQuorvaneMenuString(section, value ? spinner.onKey : spinner.offKey));
}

// The widget takes spinner.id as its id. Its kind is set to a horizontal spinner after it has been
// added.
NMenuButton* AddOptionSpinner(NGameMenu& page, NHashedString section, const OptionSpinner& spinner, bool value,
                              float y)
{
    NMenuButton* widget = page.AddStockWidget(new NMenuButton(), BuildOptionSpinnerText(section, spinner, value),
                                              MenuAlign_Center, NGameMenu::kCentreX, y, 1.0f, spinner.id);
    widget->kind = MenuButtonKind_HorizontalSpinner;
    return widget;
}

void ShowOptionSpinnerValue(NMenuButton& widget, NHashedString section, const OptionSpinner& spinner, bool value)
{
    widget.SetText(BuildOptionSpinnerText(section, spinner, value));
}

void CloseOptionPageOnBack(int code, const NGameMenu& page)
{
    // Accept closes the page only on widget 0, so every page must add Back first.
    if ((code == MenuEvent_Accept && page.selectedIndex == 0) || code == MenuEvent_Back)
        NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
}

void OverrideBackdropWhileShown(float& opacity)
{
    // For example, while fading in forward at menu opacity 0.25, the backdrop is 0.75. Once no
    // fade is running it is 0.
    const NMenuMgr* menus = NMenuMgr::GetInstance();
    const MenuState state = menus->GetTransitionState();
    const MenuNavigation direction = menus->GetDirection();
    const bool fading = (state == MenuState_FadingIn && direction == MenuNavigation_Forward) ||
                        (state == MenuState_FadingOut && direction == MenuNavigation_Back);
    opacity = fading ? 1.0f - menus->GetMenuOpacity() : 0.0f;
}

void AskResetQuestion(NHashedString section, NGameMenu* page, NMenuDialogCallback reset)
{
    static const NHashedString ConfirmResetKey("ConfirmReset");
    // Built with Cancel. Yes runs reset and No runs KeepEverything, both with the page as
    // callbackData.
    NoBackdropConfirmationMenu* question = new NoBackdropConfirmationMenu(true);
    question->SetMessage(GetQuorvaneMenuString(section, ConfirmResetKey));
    question->yesCallback = reset;
    question->noCallback = KeepEverything;
    question->callbackData = page;
    NMenuMgr::GetInstance()->OpenMenu(question, MenuNavigation_Forward);
}

NMenuUnderlay* BuildSliderRowsPanel(NGameMenu& page, uint32_t firstWidget)
{
    // Menu units: beyond the rows, and the menu space's edge the panel keeps
    // clear of.
    constexpr float kMarginX = 40.0f;
    constexpr float kMarginY = 20.0f;
    constexpr float kEdge = 8.0f;
    NUtilVector<NMenuButton*> rows;
    for (uint32_t i = firstWidget; i < page.widgets.count; ++i)
        rows.push(page.widgets[i]);
    NMenuUnderlay* panel = page.BuildUnderlay(rows, kMarginX, kMarginY);
    // Only the left edge is checked; the right edge is kept. For example, left -12 and width 300
    // give a right edge of 288, so the panel becomes 280 wide at left 8.
    if (panel->left < kEdge) {
        const float right = panel->left + panel->width;
        panel->SetSize(right - kEdge, panel->height);
        panel->SetPosition(MenuAlign_TopLeft, kEdge, panel->top);
    }
    return panel;
}
