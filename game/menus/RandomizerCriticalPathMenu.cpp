#include "game/menus/RandomizerCriticalPathMenu.h"

#include "engine/menus/MenuButton.h"
#include "game/menus/PauseMenu.h"
#include "game/modes/RandomizerState.h"

namespace {

constexpr float kLogX = 512.0f;
constexpr float kLogY = 448.0f;
constexpr float kFooterX = 32.0f;
constexpr float kFooterY = 32.0f;
constexpr float kTextSize = 0.5f;

}  // namespace

RandomizerCriticalPathMenu::RandomizerCriticalPathMenu()
{
    NMenuButton* log = AddStockWidget(new NMenuLabel(), RandomizerItemPath, MenuAlign_Center, kLogX, kLogY,
                                      kTextSize);
    // The pause page's footer.
    AddStockWidget(new NMenuLabel(), QuorPauseMenu::BuildFooterText(), MenuAlign_TopLeft, kFooterX, kFooterY,
                   kTextSize);

    // The panel backs the log alone; the footer stands on the picture.
    NUtilVector<NMenuButton*> backed;
    backed.push(log);
    BuildUnderlay(backed, kStockMarginX, kStockMarginY);
}

RandomizerCriticalPathMenu::~RandomizerCriticalPathMenu() {}
