/*
 * Builds the randomizer's critical-path page. It shows a centred label from RandomizerCriticalPath
 * and a top-left footer built from the running game's player and world map. When no game instance
 * exists, the footer is empty. The background panel is sized around the log label only.
 */
#include "game/modes/RandomizerCriticalPathMenu.h"

#include "engine/menus/MenuButton.h"
#include "game/app/QuorvaneGame.h"
#include "game/modes/RandomizerFooter.h"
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
    NMenuButton* log = AddStockWidget(new NMenuLabel(), RandomizerCriticalPath, MenuAlign_Center, kLogX, kLogY,
                                      kTextSize);
    QuorvaneGame* game = QuorvaneGame::PeekInstance();
    const NString footer = game != nullptr ? BuildRandomizerFooter(game->player, game->worldMap) : NString();
    AddStockWidget(new NMenuLabel(), footer, MenuAlign_TopLeft, kFooterX, kFooterY, kTextSize);

    // The panel backs the log alone; the footer stands on the picture.
    NUtilVector<NMenuButton*> backed;
    backed.push(log);
    BuildUnderlay(backed, kStockMarginX, kStockMarginY);
}

RandomizerCriticalPathMenu::~RandomizerCriticalPathMenu() {}
