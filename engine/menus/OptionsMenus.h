#pragma once
// The options pages:
//
//  - NDefaultOptionsMenu: a centred column of buttons, one per entry of a
//    sub-menu list, and Back last. Accepting an entry opens the page the game
//    object's factory for it hands out. The list (FillSubMenuList) and the
//    dispatch (OpenSubMenu) are virtual, so a game's options page shows its
//    own entries: its OpenSubMenu calls this one first and handles its own
//    ids only when that answers false, which keeps the stock ids' meaning.
//    BuildButtons runs once, right after construction, by whoever makes the
//    page (it calls the virtual list, so it cannot run in the constructor):
//
//        NDefaultOptionsMenu* options = new MyOptionsMenu();
//        options->BuildButtons();
//
//  - NDefaultGameOptionsMenu: the stand-in for a game's own settings page,
//    a lone Back button.
//
// Texts come from the string file "Menus". Main thread only.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilVector.h"
#include "engine/menus/GameMenu.h"

// One entry of the options list: the id the dispatch gets and the localised
// text of its button.
struct NSubMenuDatum {
    NHashedString id;
    NHashedString file;
    NHashedString section;
    NHashedString key;
};

class NDefaultOptionsMenu : public NGameMenu {
public:
    NDefaultOptionsMenu() = default;

    // After the base: accept opens the selected entry's page.
    void HandleNavigation(int* code, void* data) override;
    // The entries' buttons and Back, 56 units apart, centred on y 384, in a
    // panel; once, before the page opens.
    void BuildButtons();

    // Appends the entries (the stock six: Game, Video, Audio, Controls,
    // Language, About). An override appends its own instead.
    virtual void FillSubMenuList(NUtilVector<NSubMenuDatum>& list);
    // Opens the page of a stock id, or closes this page for "Back"; false
    // for any other id.
    virtual bool OpenSubMenu(NHashedString id);
};

class NDefaultGameOptionsMenu : public NGameMenu {
public:
    NDefaultGameOptionsMenu();

    // Accept on Back and back itself close the page, once.
    void HandleNavigation(int* code, void* data) override;
};
