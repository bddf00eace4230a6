// The options pages (see OptionsMenus.h).

#include "engine/menus/OptionsMenus.h"

#include "engine/foundation/LocMgr.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenusHost.h"

namespace {

// Each entry's id doubles as its string key, so the button text is read from "Menus", section
// "OptionsMenu", under the same name that OpenSubMenu compares against. For example, id "Video"
// reads the string keyed "Video".
NSubMenuDatum MenusEntry(NHashedString id)
{
    static const NHashedString MenusFile("Menus");
    static const NHashedString Section("OptionsMenu");
    NSubMenuDatum entry;
    entry.id = id;
    entry.file = MenusFile;
    entry.section = Section;
    entry.key = id;
    return entry;
}

}  // namespace

// ============================================================================
// Options
// ============================================================================

void NDefaultOptionsMenu::FillSubMenuList(NUtilVector<NSubMenuDatum>& list)
{
    // The array order is the order of the buttons from top to bottom. Each id must match a name
    // that OpenSubMenu checks, or accepting that button opens nothing.
    static const NHashedString Ids[] = {NHashedString("Game"),     NHashedString("Video"),
                                        NHashedString("Audio"),    NHashedString("Controls"),
                                        NHashedString("Language"), NHashedString("About")};
    for (const NHashedString& id : Ids)
        list.push(MenusEntry(id));
}

void NDefaultOptionsMenu::BuildButtons()
{
    static const NHashedString BackName("Back");

    NUtilVector<NSubMenuDatum> list;
    FillSubMenuList(list);
    // Back is appended after the virtual list, so it stays the last row whatever an override
    // appends.
    list.push(MenusEntry(BackName));

    NLocMgr* loc = NLocMgr::GetInstance();
    // This centres the column on kCentreY. With the six stock entries plus Back, count is 7 and
    // middle is 3, so row i sits at kCentreY + kRowHeight * (i - 3): row 0 is three rows above the
    // centre and Back three rows below.
    const float middle = float(list.count - 1) * 0.5f;
    for (uint32_t i = 0; i < list.count; ++i) {
        const NSubMenuDatum& entry = list[i];
        // Each button keeps the entry's id, which HandleNavigation later reads from the selected
        // widget to choose the page.
        AddStockWidget(new NMenuButton(), loc->GetString(entry.file, entry.section, entry.key), MenuAlign_Center,
                       kCentreX, kCentreY + NMenuButton::kRowHeight * (float(i) - middle), 1.0f, entry.id);
    }
    BuildMenuUnderlay();
}

bool NDefaultOptionsMenu::OpenSubMenu(NHashedString id)
{
    static const NHashedString GameName("Game");
    static const NHashedString VideoName("Video");
    static const NHashedString AudioName("Audio");
    static const NHashedString ControlsName("Controls");
    static const NHashedString AboutName("About");
    static const NHashedString LanguageName("Language");
    static const NHashedString BackName("Back");

    NMenuMgr* menus = NMenuMgr::GetInstance();
    // Back is tested before the host is asked for anything; it closes this page instead of opening
    // one.
    if (id == BackName) {
        menus->CloseMenu(MenuNavigation_Back);
        return true;
    }
    NMenusHost& host = NMenusHost::Get();
    NGameMenu* page = nullptr;
    // An id that matches no stock name returns false before any page is made or opened. This lets
    // an override try its own ids after this call.
    if (id == GameName)
        page = host.GetGameOptionsMenu();
    else if (id == VideoName)
        page = host.GetVideoMenu();
    else if (id == AudioName)
        page = host.GetAudioMenu();
    else if (id == ControlsName)
        page = host.GetTopLevelControlsMenu();
    else if (id == AboutName)
        page = host.GetAboutMenu();
    else if (id == LanguageName)
        page = host.GetLanguageMenu();
    else
        return false;
    menus->OpenMenu(page, MenuNavigation_Forward);
    return true;
}

void NDefaultOptionsMenu::HandleNavigation(int* code, void* data)
{
    // The base handles the event first; only an accept goes on to open a page. With no selected
    // widget, a default id is passed instead of reading through a null pointer.
    NGameMenu::HandleNavigation(code, data);
    if (*code != MenuEvent_Accept)
        return;
    const NMenuButton* selected = GetSelectedWidget();
    OpenSubMenu(selected != nullptr ? selected->id : NHashedString());
}

// ============================================================================
// Game options
// ============================================================================

NDefaultGameOptionsMenu::NDefaultGameOptionsMenu()
{
    static const NHashedString Section("GameOptionsMenu");
    static const NHashedString BackName("Back");

    // Back is the page's only widget, so it is index 0 in HandleNavigation.
    AddStockWidget(new NMenuButton(), GetMenuString(Section, BackName), MenuAlign_Center, kCentreX, 576.0f, 1.0f,
                   BackName);
    // Back is handled below, where accept on the button is too.
    noBackClose = true;
    BuildMenuUnderlay();
}

void NDefaultGameOptionsMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    // With noBackClose set in the constructor, this is where back closes the page. It does so
    // whichever widget is selected; accept closes the page only on Back.
    if ((*code == MenuEvent_Accept && selectedIndex == 0) || *code == MenuEvent_Back)
        NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
}
