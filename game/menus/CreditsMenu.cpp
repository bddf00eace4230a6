// The credits page (see CreditsMenu.h).

#include "game/menus/CreditsMenu.h"

#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "game/menus/OptionPages.h"

namespace {

// The credits: four groups, "A" lines at the left edge and the rest of a
// group indented under them; rows 30.24 apart, one empty row between groups.
const char* const kCreditGroups[][4] = {
    {"Line1A", "Line1B", nullptr, nullptr},
    {"Line2A", "Line2B", nullptr, nullptr},
    {"Line3A", "Line3B", "Line3C", nullptr},
    {"Line4A", "Line4B", "Line4C", "Line4D"},
};
constexpr float kCreditTop = 96.0f;
constexpr float kCreditRow = 30.24f;
constexpr float kCreditLeft = 256.0f;
constexpr float kCreditIndent = 288.0f;
constexpr float kCreditSize = 0.6f;

}  // namespace

// Back is added first, as widget 0, so the code below can frame it apart from the credit lines.
CreditsMenu::CreditsMenu()
{
    static const NHashedString Section("CreditsMenu");
    static const NHashedString BackKey("Back");
    AddStockWidget(new NMenuButton(), GetQuorvaneMenuString(Section, BackKey), MenuAlign_MiddleLeft, 256.0f, 672.0f,
                   0.8f);
    NUtilVector<NMenuButton*> lines;
    float y = kCreditTop;
    // The loop moves y down as it goes: group 0 has lines at 96 and 126.24, leaving y at 156.48.
    // The gap then adds 30.24, so group 1 begins at 186.72.
    for (uint32_t group = 0; group < sizeof(kCreditGroups) / sizeof(kCreditGroups[0]); ++group) {
        if (group > 0)
            y += kCreditRow;
        // A null entry ends a group early; the bound of 4 covers the full fourth group.
        for (uint32_t line = 0; line < 4 && kCreditGroups[group][line] != nullptr; ++line) {
            lines.push(AddStockWidget(new NMenuLabel(), GetQuorvaneMenuString(Section, NHashedString(kCreditGroups[group][line])),
                                      MenuAlign_MiddleLeft, line == 0 ? kCreditLeft : kCreditIndent, y,
                                      kCreditSize));
            y += kCreditRow;
        }
    }
    // Two separate underlays are built: one around all eleven credit lines, one around Back.
    BuildUnderlay(lines, kStockMarginX, kStockMarginY);
    NUtilVector<NMenuButton*> back;
    back.push(widgets[0]);
    BuildUnderlay(back, kStockMarginX, kStockMarginY);
}

void CreditsMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    // Any accept closes the page, since Back is the only button.
    if (*code == MenuEvent_Accept)
        NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
}
