#pragma once
// The game's options top page and the small pages and helpers around it:
//
//  - QuorvaneOptionsMenu: the stock options column with the game's entries
//    (Game, CRT, Anaglyph, Video, Audio, Controls, Language, Credits; Back
//    last, no About). Made by QuorvaneGame::GetOptionsMenu, which builds its
//    buttons before handing it out.
//  - CreditsMenu: eleven lines in four groups and Back.
//  - MinimapWarningMenu: a notice shown before an old save is continued;
//    Okay and Back both go on to the loading screen.
//  - NoBackdropConfirmationMenu: the stock question without the darkening
//    backdrop, so the picture behind it stays as it is.
//  - HackMenuCloser: closes every menu a moment after a campaign loaded,
//    outside the menu manager's update (which refuses requests).
//
// Texts come from the string file "QuorvaneMenus". Main thread only.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/GameMenu.h"
#include "engine/menus/OptionsMenus.h"
#include "engine/shell/Subroutine.h"

class QuorvaneOptionsMenu : public NDefaultOptionsMenu {
public:
    void FillSubMenuList(NUtilVector<NSubMenuDatum>& list) override;
    // The stock ids first; then "CRT", "Anaglyph" and "Credits" open their
    // page (answering false, as for an unknown id).
    bool OpenSubMenu(NHashedString id) override;
};

class CreditsMenu : public NGameMenu {
public:
    CreditsMenu();

    // Accept (on Back, the only button) and back close the page.
    void HandleNavigation(int* code, void* data) override;
};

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

class NoBackdropConfirmationMenu : public NDefaultConfirmationMenu {
public:
    explicit NoBackdropConfirmationMenu(bool withCancel) : NDefaultConfirmationMenu(withCancel) {}

    void OverrideBackdropOpacity(float& opacity) override { opacity = 0.0f; }
};

// Started by the campaign loader on the channel "HACK_MENU_CLOSER". Timed on
// the engine clock: the game's clock stands still while menus are open.
class HackMenuCloser : public NTimedSubroutine {
public:
    static constexpr float kDuration = 0.001f;  // seconds

    HackMenuCloser();
    // Closes every menu (forward), when a menu manager still exists.
    void Deinit() override;
};
