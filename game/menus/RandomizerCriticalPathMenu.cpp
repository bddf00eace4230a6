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
    // A place with a long description makes a line wider than the page: the
    // log is written smaller, as far from the window's edges as the footer,
    // so no line is cut there. Glyph widths are whole pixels, so a second
    // pass may be needed.
    const float room = 2.0f * (kCentreX - kFooterX);
    float size = kTextSize;
    for (int pass = 0; pass < 2 && log->width > room; ++pass) {
        size *= room / log->width;
        log->SetTextSize(size);
    }
    // The pause page's footer.
    AddStockWidget(new NMenuLabel(), QuorPauseMenu::BuildFooterText(), MenuAlign_TopLeft, kFooterX, kFooterY,
                   kTextSize);

    // The panel backs the log alone; the footer stands on the picture.
    NUtilVector<NMenuButton*> backed;
    backed.push(log);
    BuildUnderlay(backed, kStockMarginX, kStockMarginY);
}

RandomizerCriticalPathMenu::~RandomizerCriticalPathMenu() {}
