#pragma once
// MinimapWarningMenu: a notice shown before an old save is continued; Okay
// and Back both go on to the loading screen. Its texts come from the string
// file "QuorvaneMenus". Main thread only.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/menus/GameMenu.h"

class MinimapWarningMenu : public NGameMenu {
public:
    // messageKey: "MinimapWarning" or "RandomizerWarning" of section "Loading".
    explicit MinimapWarningMenu(NHashedString messageKey);

    void HandleNavigation(int* code, void* data) override;
    // What the loading screen is to load (CampaignLoadingMenu::SetCampaign).
    void SetContinueCampaign(const NString& file, bool continueGame, bool newGame);

    NString message;
    NString campaignFile;
    bool continueFlag;
    bool newGameFlag;
};
