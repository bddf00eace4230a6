// The game's options top page (see QuorvaneOptionsMenu.h).

#include "game/menus/QuorvaneOptionsMenu.h"

#include "engine/menus/MenuMgr.h"
#include "game/menus/AnaglyphMenu.h"
#include "game/menus/CreditsMenu.h"
#include "game/menus/CRTMenu.h"

namespace {

// The name is built on first use and shared by every game-text entry.
const NHashedString& GameMenusFile()
{
    static const NHashedString File("QuorvaneMenus");
    return File;
}

// The entries: id (also the text's key), and whether the text is the
// game's (else the engine's "Menus").
const struct {
    // The id is also the text's key in section "OptionsMenu".
    const char* id;
    // When true, the text comes from "QuorvaneMenus"; otherwise it comes from the engine's
    // "Menus".
    bool gameText;
} kOptionsEntries[] = {
    {"Game", false},  {"CRT", true},       {"Anaglyph", true}, {"Video", false},
    {"Audio", false}, {"Controls", false}, {"Language", false}, {"Credits", true},
};

}  // namespace

void QuorvaneOptionsMenu::FillSubMenuList(NUtilVector<NSubMenuDatum>& list)
{
    static const NHashedString MenusFile("Menus");
    static const NHashedString Section("OptionsMenu");
    // The entries are pushed in table order. For example, "Game" reads
    // "Menus"/"OptionsMenu"/"Game" and "CRT" reads "QuorvaneMenus"/"OptionsMenu"/"CRT".
    for (const auto& entry : kOptionsEntries) {
        NSubMenuDatum datum;
        datum.id = NHashedString(entry.id);
        datum.file = entry.gameText ? GameMenusFile() : MenusFile;
        datum.section = Section;
        datum.key = datum.id;
        list.push(datum);
    }
}

bool QuorvaneOptionsMenu::OpenSubMenu(NHashedString id)
{
    static const NHashedString CRTName("CRT");
    static const NHashedString AnaglyphName("Anaglyph");
    static const NHashedString CreditsName("Credits");

    // The stock ids are tried first. A true answer means the base opened its own page.
    if (NDefaultOptionsMenu::OpenSubMenu(id))
        return true;
    NGameMenu* page = nullptr;
    if (id == CRTName)
        page = new QuorvaneCRTMenu();
    else if (id == AnaglyphName)
        page = new AnaglyphMenu();
    else if (id == CreditsName)
        page = new CreditsMenu();
    // An id matching none of the three leaves page null, and no page is opened.
    if (page != nullptr)
        NMenuMgr::GetInstance()->OpenMenu(page, MenuNavigation_Forward);
    // The answer is false both after opening one of the game's pages and for an unknown id.
    return false;
}
