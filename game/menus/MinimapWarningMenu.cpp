// The save notice (see MinimapWarningMenu.h).

#include "game/menus/MinimapWarningMenu.h"

#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuQuads.h"
#include "game/menus/CampaignMenus.h"
#include "game/menus/OptionPages.h"

namespace {

// The save notice's text box, menu units, and its text size.
constexpr float kNoticeLeft = 160.0f;
constexpr float kNoticeTop = 160.0f;
constexpr float kNoticeWrapWidth = 704.0f;
constexpr float kNoticeWrapHeight = 2000.0f;
constexpr float kNoticeSize = 0.55f;
constexpr float kNoticeShadow = 2.0f;

}  // namespace

// Both flags start false and campaignFile starts empty until SetContinueCampaign. Back does
// nothing in the base; the switch below handles it. Okay is widget 0 at the centre x and y 576,
// over an 832 by 576 centred panel.
MinimapWarningMenu::MinimapWarningMenu(NHashedString messageKey) : continueFlag(false), newGameFlag(false)
{
    static const NHashedString Section("Loading");
    static const NHashedString OkayKey("Okay");

    noBackClose = true;
    AddStockWidget(new NMenuButton(), GetQuorvaneMenuString(Section, OkayKey), MenuAlign_Center,
                   kCentreX, 576.0f, 0.65f);
    NMenuUnderlay* panel = new NMenuUnderlay();
    panel->SetPosition(MenuAlign_Center, kCentreX, kCentreY);
    panel->SetSize(832.0f, 576.0f);
    AddUnderlay(panel);
    message = GetQuorvaneMenuString(Section, messageKey).UnescapeNewlines();
}

void MinimapWarningMenu::SetContinueCampaign(const NString& file, bool continueGame, bool newGame)
{
    campaignFile = file;
    continueFlag = continueGame;
    newGameFlag = newGame;
}

void MinimapWarningMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    switch (*code) {
    // Each frame queues the message at (160, 160), wrapped at 704 units, in the menu colour.
    case MenuEvent_Frame:
        QueueMenuText(message, kNoticeLeft, kNoticeTop, kNoticeSize, kNoticeWrapWidth, kNoticeWrapHeight,
                      kNoticeShadow, NMenuMgr::GetInstance()->GetMenuColor());
        break;
    // Accept and back both load whatever SetContinueCampaign last set. If it was never called, an
    // empty file name is passed.
    case MenuEvent_Accept:
    case MenuEvent_Back:
        // The notice stays beneath the loading screen until the menus close.
        OpenCampaignLoading(campaignFile, continueFlag, newGameFlag);
        break;
    default:
        break;
    }
}
