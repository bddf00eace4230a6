// The game options page (see GameOptionsMenu.h).

#include "game/menus/GameOptionsMenu.h"

#include "engine/menus/MenuButton.h"
#include "engine/menus/VideoMenus.h"
#include "engine/shell/BaseGame.h"
#include "game/menus/OptionPages.h"
#include "game/render/PipelineGraph.h"
#include "game/render/QuorvaneSettings.h"
#include "game/render/RenderHost.h"

namespace {

constexpr float kBackY = 640.0f;
constexpr float kFirstRowY = 256.0f;
constexpr float kRowSpacing = 64.0f;

struct GameOptionRow {
    OptionSpinner spinner;
    // The bound variable in the game object or its settings.
    bool* (*variable)(NBaseGame& game, QuorvaneSettings& settings);
    // Run after the variable is written; null for none.
    void (*afterWrite)();
};

const GameOptionRow* Rows()
{
    static const GameOptionRow rows[QuorvaneGameOptionsMenu::kRowCount] = {
        {{NHashedString("SpinnerButton_ALT_DOWN_JUMP"), NHashedString("AltDownJump"), NHashedString("DJ_Alt"),
          NHashedString("DJ_Std")},
         [](NBaseGame&, QuorvaneSettings& settings) { return &settings.altDownJump; }, nullptr},
        {{NHashedString("SpinnerButton_DIALOG"), NHashedString("DialogBoxes"), NHashedString("DB_Black"),
          NHashedString("DB_BackColor")},
         [](NBaseGame& game, QuorvaneSettings&) { return &game.opaqueDialogBoxes; }, nullptr},
        {{NHashedString("SpinnerButton_MINIMAP"), NHashedString("ShowMinimap"), NHashedString("On"),
          NHashedString("Off")},
         [](NBaseGame&, QuorvaneSettings& settings) { return &settings.showMinimap; }, OnShowMinimapChanged},
        // The label says prompts; the variable is "ShowInteractPrompts".
        {{NHashedString("SpinnerButton_PROMPTS"), NHashedString("ShowPrompts"), NHashedString("On"),
          NHashedString("Off")},
         [](NBaseGame&, QuorvaneSettings& settings) { return &settings.showInteractPrompts; }, nullptr},
    };
    return rows;
}

// The row's variable, or null without a game object.
bool* RowVariable(const GameOptionRow& row)
{
    NBaseGame* game = NBaseGame::PeekInstance();
    GameRenderHost& host = GameRenderHost::Get();
    return game != nullptr ? row.variable(*game, host.GetSettings()) : nullptr;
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

    AddStockWidget(new NMenuButton(), GetMenuString(BackSection, BackKey), MenuAlign_Center, kCentreX, kBackY, 1.0f);
    // Back is handled below, where accept on the button is too.
    noBackClose = true;

    NUtilVector<NMenuButton*> spinners;
    for (int row = 0; row < kRowCount; ++row) {
        const bool* variable = RowVariable(Rows()[row]);
        values[row] = variable != nullptr && *variable;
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
    const GameOptionRow& option = Rows()[row];
    values[row] = !values[row];
    if (NMenuButton* selected = GetSelectedWidget())
        ShowOptionSpinnerValue(*selected, Section(), option.spinner, values[row]);
    if (bool* variable = RowVariable(option))
        *variable = values[row];
    if (option.afterWrite != nullptr)
        option.afterWrite();
}

void QuorvaneGameOptionsMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    switch (*code) {
    case MenuEvent_Left:
    case MenuEvent_Right: {
        const NMenuButton* selected = GetSelectedWidget();
        for (int row = 0; selected != nullptr && row < kRowCount; ++row) {
            if (selected->id == Rows()[row].spinner.id) {
                Toggle(row);
                break;
            }
        }
        break;
    }
    default:
        CloseOptionPageOnBack(*code, *this);
        break;
    }
}
