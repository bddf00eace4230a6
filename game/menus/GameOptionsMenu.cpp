// The game options page (see GameOptionsMenu.h).

#include "game/menus/GameOptionsMenu.h"

#include "engine/menus/MenuButton.h"
#include "engine/menus/VideoMenus.h"
#include "game/menus/OptionPages.h"
#include "game/menus/PagesHost.h"
#include "game/render/PipelineGraph.h"
#include "game/render/QuorvaneSettings.h"
#include "game/render/RenderHost.h"

namespace {

constexpr float kBackY = 640.0f;
constexpr float kFirstRowY = 256.0f;
constexpr float kRowSpacing = 64.0f;

struct GameOptionRow {
    // The spinner's widget id, label key and the texts of its two values, passed to
    // AddOptionSpinner.
    OptionSpinner spinner;
    // The bound variable: one of the game's settings, or the dialogue box
    // setting the pages' host keeps.
    bool& (*variable)(GamePagesHost& pages, QuorvaneSettings& settings);
    // Run after the variable is written; null for none.
    void (*afterWrite)();
};

const GameOptionRow* Rows()
{
    // A function-local static, built on the first call and shared by every page after that; it
    // holds exactly kRowCount rows.
    static const GameOptionRow rows[QuorvaneGameOptionsMenu::kRowCount] = {
        {{NHashedString("SpinnerButton_ALT_DOWN_JUMP"), NHashedString("AltDownJump"), NHashedString("DJ_Alt"),
          NHashedString("DJ_Std")},
         [](GamePagesHost&, QuorvaneSettings& settings) -> bool& { return settings.altDownJump; }, nullptr},
        {{NHashedString("SpinnerButton_DIALOG"), NHashedString("DialogBoxes"), NHashedString("DB_Black"),
          NHashedString("DB_BackColor")},
         [](GamePagesHost& pages, QuorvaneSettings&) -> bool& { return pages.GetOpaqueDialogBoxesVariable(); },
         nullptr},
        {{NHashedString("SpinnerButton_MINIMAP"), NHashedString("ShowMinimap"), NHashedString("On"),
          NHashedString("Off")},
         [](GamePagesHost&, QuorvaneSettings& settings) -> bool& { return settings.showMinimap; },
         OnShowMinimapChanged},
        // The label says prompts; the variable is "ShowInteractPrompts".
        {{NHashedString("SpinnerButton_PROMPTS"), NHashedString("ShowPrompts"), NHashedString("On"),
          NHashedString("Off")},
         [](GamePagesHost&, QuorvaneSettings& settings) -> bool& { return settings.showInteractPrompts; },
         nullptr},
    };
    return rows;
}

bool& RowVariable(const GameOptionRow& row)
{
    // The reference is resolved again on each call from the current hosts, so a row always writes
    // the live setting.
    return row.variable(GamePagesHost::Get(), GameRenderHost::Get().GetSettings());
}

NHashedString Section()
{
    static const NHashedString GameOptions("GameOptions");
    return GameOptions;
}

}  // namespace

QuorvaneGameOptionsMenu::QuorvaneGameOptionsMenu()
{
    static const NHashedString BackSection("GameOptionsMenu");
    static const NHashedString BackKey("Back");

    // Back is widget 0; the row spinners follow it.
    AddStockWidget(new NMenuButton(), GetMenuString(BackSection, BackKey), MenuAlign_Center, kCentreX, kBackY, 1.0f);
    // Back is handled below, where accept on the button is too.
    noBackClose = true;

    NUtilVector<NMenuButton*> spinners;
    for (int row = 0; row < kRowCount; ++row) {
        // values[] keeps a copy of each setting; Toggle flips the copy and writes it back.
        values[row] = RowVariable(Rows()[row]);
        // Rows sit 64 apart from y 256, which puts them at 256, 320, 384 and 448, above Back at
        // 640.
        spinners.push(AddOptionSpinner(*this, Section(), Rows()[row].spinner, values[row],
                                       kFirstRowY + kRowSpacing * float(row)));
    }

    WidenSettingsPanel(*BuildUnderlay(spinners, kStockMarginX, kStockMarginY));
    NUtilVector<NMenuButton*> back;
    back.push(widgets[0]);
    BuildUnderlay(back, kStockMarginX, kStockMarginY);
}

void QuorvaneGameOptionsMenu::Toggle(int row)
{
    // Called only after HandleNavigation has matched the selected widget to this row's spinner.
    const GameOptionRow& option = Rows()[row];
    values[row] = !values[row];
    if (NMenuButton* selected = GetSelectedWidget())
        ShowOptionSpinnerValue(*selected, Section(), option.spinner, values[row]);
    // The value is written before afterWrite runs, so a callback such as OnShowMinimapChanged sees
    // the new value.
    RowVariable(option) = values[row];
    if (option.afterWrite != nullptr)
        option.afterWrite();
}

void QuorvaneGameOptionsMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    switch (*code) {
    // Each setting has only two values, so Left and Right both just flip it.
    case MenuEvent_Left:
    case MenuEvent_Right: {
        const NMenuButton* selected = GetSelectedWidget();
        // The row is found by spinner id; when Back is selected no id matches and nothing changes.
        for (int row = 0; selected != nullptr && row < kRowCount; ++row) {
            if (selected->id == Rows()[row].spinner.id) {
                Toggle(row);
                break;
            }
        }
        break;
    }
    default:
        // Every other event goes to CloseOptionPageOnBack, which handles back, because noBackClose
        // stops the base from closing the page.
        CloseOptionPageOnBack(*code, *this);
        break;
    }
}
