// The language and about pages (see LanguageMenus.h).

#include "engine/menus/LanguageMenus.h"

#include <initializer_list>

#include "engine/foundation/Core.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/LangMgr.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuQuads.h"
#include "engine/menus/MenusHost.h"
#include "engine/renderer/Font.h"

namespace {

// Text size of every widget on the language list page and of the help page's two buttons.
constexpr float kLanguageTextSize = 0.65f;
// The language column's panels: margins, and the greeting panel's width.
constexpr float kLanguageMarginX = 60.0f;
constexpr float kLanguageMarginY = 48.0f;
// Applied after the greeting panel is built so the panel does not take the width of the empty
// label it is built around; its height is kept.
constexpr float kGreetingPanelWidth = 960.0f;
// The gap between the list, the greeting and the buttons, menu units.
constexpr float kGreetingGap = 64.0f;
// The help text: its corner, size, wrap box and shadow.
constexpr float kHelpTextLeft = 64.0f;
constexpr float kHelpTextTop = 64.0f;
constexpr float kHelpTextSize = 0.5f;
constexpr float kHelpWrapWidth = 896.0f;
constexpr float kHelpWrapHeight = 2000.0f;
constexpr float kHelpShadow = 1.0f;

// The English button's text, the folder name UpdateGreeting compares against, and the subfolder
// Export reports.
const char* const kEnglishName = "English";

// Button id for a language folder, e.g. "fr" gives "LANG_fr"; the English button uses
// "LANG_English".
NHashedString LanguageButtonId(const char* folder)
{
    return NHashedString(FormatTempString("LANG_%s", folder));
}

// The texts of the "Startup" keys in one language, in the keys' order.
void GetStartupStrings(const NString& language, std::initializer_list<const char*> keys, NUtilVector<NString>& out)
{
    static const NHashedString StartupFile("Startup");
    NUtilVector<NLocKey> locKeys;
    for (const char* key : keys)
        locKeys.push(NLocKey(StartupFile, NHashedString(), NHashedString(key)));
    // Looks the keys up in the named language rather than the current one, so each row can show
    // its own language's name.
    NLocMgr::GetInstance()->GetStringsForLanguage(out, language.c_str(), locKeys);
    // Local vectors in this file are freed explicitly once used.
    locKeys.free();
}

// A panel around some of the page's widgets.
NMenuUnderlay* BuildPanel(NGameMenu& page, std::initializer_list<NMenuButton*> listed)
{
    // BuildUnderlay takes a vector, so the listed widgets are copied into one first.
    NUtilVector<NMenuButton*> list;
    for (NMenuButton* widget : listed)
        list.push(widget);
    NMenuUnderlay* panel = page.BuildUnderlay(list, kLanguageMarginX, kLanguageMarginY);
    list.free();
    return panel;
}

// Message-box callback; the data pointer is ignored and whichever page is on top when it runs is
// closed.
void CloseTopPage(void*)
{
    NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
}

}  // namespace

// ============================================================================
// Language
// ============================================================================

NDefaultLanguageMenu::NDefaultLanguageMenu()
    : splashLabel(nullptr), splashUnderlay(nullptr), lastShownIndex(kNothingShown)
{
    static const NHashedString Section("LanguageMenu");
    static const NHashedString HelpName("Help");
    static const NHashedString BackName("Back");

    NUtilVector<NString> languages;
    NLocMgr::GetInstance()->GetLanguageList(languages);

    // Centres the whole column: the language rows (count + 1), a row between list and greeting,
    // the greeting row, Help and Back take count + 5 rows plus two gaps. With 3 languages, 8 ×
    // 36.4 = 291.2, so y starts 145.6 + 64 above kCentreY.
    float y = kCentreY - kGreetingGap - kRowHeight * float(languages.count + 5) * 0.5f;
    const NHashedString englishId = LanguageButtonId(kEnglishName);
    NUtilVector<NMenuButton*> languageButtons;
    languageButtons.push(AddStockWidget(new NMenuButton(), NString(kEnglishName), MenuAlign_Center, kCentreX, y,
                                        kLanguageTextSize, englishId));
    // English's entry has the empty folder name, which UpdateGreeting treats as no greeting and
    // ChooseLanguage passes on as the folder.
    languageMap.insert(NString(), englishId);
    y += kRowHeight;

    for (uint32_t i = 0; i < languages.count; ++i) {
        NUtilVector<NString> texts;
        GetStartupStrings(languages[i], {"Autoglottonym"}, texts);
        const NHashedString id = LanguageButtonId(languages[i].c_str());
        // A language without an "Autoglottonym" string still gets a row, with blank text.
        languageButtons.push(AddStockWidget(new NMenuButton(), texts.count > 0 ? texts[0] : NString(),
                                            MenuAlign_Center, kCentreX, y, kLanguageTextSize, id));
        languageMap.insert(languages[i], id);
        y += kRowHeight;
        texts.free();
    }

    // The greeting label sits one row plus a gap below the last language row.
    const float labelY = y + kRowHeight + kGreetingGap;
    // The cast holds because the widget was created as an NMenuLabel; it gets no id, so it is
    // never a language button.
    splashLabel = static_cast<NMenuLabel*>(
        AddStockWidget(new NMenuLabel(), NString(), MenuAlign_Center, kCentreX, labelY, kLanguageTextSize));
    // Help sits a gap plus two rows below the greeting, Back one row under Help.
    const float helpY = labelY + kGreetingGap + 2.0f * kRowHeight;
    NMenuButton* help = AddStockWidget(new NMenuButton(), GetMenuString(Section, HelpName), MenuAlign_Center,
                                       kCentreX, helpY, kLanguageTextSize, HelpName);
    NMenuButton* back = AddStockWidget(new NMenuButton(), GetMenuString(Section, BackName), MenuAlign_Center,
                                       kCentreX, helpY + kRowHeight, kLanguageTextSize, BackName);

    // The language list's panel is not kept; only the greeting panel is, so UpdateGreeting can
    // show or hide it.
    BuildUnderlay(languageButtons, kLanguageMarginX, kLanguageMarginY);
    splashUnderlay = BuildPanel(*this, {splashLabel});
    splashUnderlay->SetSize(kGreetingPanelWidth, splashUnderlay->height);
    // Back and Help share one panel.
    BuildPanel(*this, {back, help});

    languageButtons.free();
    languages.free();
    // Starts on the first widget added, the English button.
    SetSelection(0);
}

NDefaultLanguageMenu::~NDefaultLanguageMenu()
{
    languageMap.clear();
}

// Leaves folder untouched and returns false when nothing is selected or the selection is Help,
// Back or the label.
bool NDefaultLanguageMenu::GetSelectedFolder(NString& folder)
{
    const NMenuButton* selected = GetSelectedWidget();
    if (selected == nullptr || !languageMap.exists(selected->id))
        return false;
    folder = languageMap[selected->id];
    return true;
}

void NDefaultLanguageMenu::ChooseLanguage()
{
    NString folder;
    if (GetSelectedFolder(folder)) {
        // Only runs for a button found in languageMap; the host, the localisation manager and the
        // language listeners are updated in that order.
        NMenusHost::Get().SetLanguage(NHashedString(folder.c_str()));
        NLocMgr* loc = NLocMgr::GetInstance();
        loc->SetLocalizedPath(folder.c_str(), false);
        loc->testMode = false;
        NLangMgr::GetInstance()->NotifyLanguageChanged();
    }

    // Every page goes; a title page comes back in the new language.
    NMenuMgr* menus = NMenuMgr::GetInstance();
    // Read before CloseAll, which closes the title page as well.
    const bool titleOpen = menus->IsTitleScreenOpen();
    menus->CloseAll(MenuNavigation_Back);
    if (titleOpen) {
        menus->OpenMenu(NMenusHost::Get().GetTitleScreenMenu(true), MenuNavigation_Forward);
        menus->SetPendingMenuFlags(true, true);
    }
}

// Runs each frame but does work only when the selection index changed; kNothingShown forces a
// refresh.
void NDefaultLanguageMenu::UpdateGreeting()
{
    static const NHashedString EmptyName("");
    if (selectedIndex == lastShownIndex)
        return;
    lastShownIndex = selectedIndex;

    NString folder;
    // The result is ignored: for Help or Back the folder stays empty, which hides the greeting.
    GetSelectedFolder(folder);
    // No greeting for English, whether matched by its empty folder name or by a folder named
    // English in any case.
    const bool showGreeting = !folder.IsEmpty() && !folder.EqualsNoCase(kEnglishName);
    NString greeting;
    if (showGreeting) {
        NUtilVector<NString> texts;
        GetStartupStrings(folder, {"SplashText"}, texts);
        if (texts.count > 0)
            greeting = texts[0].UnescapeNewlines();
        texts.free();
    }
    splashLabel->SetText(greeting);
    // The label is still cleared when hidden; the panel is shown only with a greeting and when the
    // game wants underlays.
    if (splashUnderlay->renderable != nullptr)
        splashUnderlay->renderable->visible = showGreeting && NMenusHost::Get().GameWantsMenuUnderlays();
}

void NDefaultLanguageMenu::HandleNavigation(int* code, void* data)
{
    static const NHashedString HelpName("Help");
    static const NHashedString BackName("Back");

    NGameMenu::HandleNavigation(code, data);
    switch (*code) {
    case MenuEvent_Accept: {
        const NMenuButton* selected = GetSelectedWidget();
        if (selected == nullptr)
            break;
        // Any accepted selection other than Back and Help, i.e. a language button, goes to
        // ChooseLanguage.
        if (selected->id == BackName)
            NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
        else if (selected->id == HelpName)
            NMenuMgr::GetInstance()->OpenMenu(new NDefaultLanguageHelpMenu(), MenuNavigation_Forward);
        else
            ChooseLanguage();
        break;
    }
    case MenuEvent_Revealed:
        // On return to this page the greeting is recomputed on the next frame and the selection is
        // back on English.
        lastShownIndex = kNothingShown;
        SetSelection(0);
        break;
    case MenuEvent_Frame:
        UpdateGreeting();
        break;
    default:
        break;
    }
}

// ============================================================================
// Language help
// ============================================================================

NDefaultLanguageHelpMenu::NDefaultLanguageHelpMenu()
{
    static const NHashedString Section("LanguageMenu");
    static const NHashedString ExportName("Export");
    static const NHashedString BackName("Back");
    static const NHashedString HelpKey("ExportHelp");

    // Export on the left and Back on the right, on the same row.
    AddStockWidget(new NMenuButton(), GetMenuString(Section, ExportName), MenuAlign_Center, 320.0f, 640.0f,
                   kLanguageTextSize, ExportName);
    AddStockWidget(new NMenuButton(), GetMenuString(Section, BackName), MenuAlign_Center, 704.0f, 640.0f,
                   kLanguageTextSize, BackName);
    // The whole menu area: the help text fills it.
    NMenuUnderlay* panel = BuildMenuUnderlay();
    panel->SetSize(1024.0f, 768.0f);
    panel->SetPosition(MenuAlign_Center, kCentreX, kCentreY);
    // Read once here and queued on each frame event.
    helpText = GetMenuString(Section, HelpKey).UnescapeNewlines();
}

NDefaultLanguageHelpMenu::~NDefaultLanguageHelpMenu() = default;

void NDefaultLanguageHelpMenu::Export()
{
    static const NHashedString Section("LanguageMenu");
    static const NHashedString ExportedKey("Exported");

    // The string tables are dumped before the path is built, so the message reports where they
    // went.
    NMenusHost::Get().DumpStringTables();
    char folder[kMaxPathBufferSize];
    NString path;
    const NCore* core = NCore::PeekInstance();
    if (GetUserFolderPath(folder, sizeof(folder), core->GetLocalAppDataPathName(), core->GetLocalizationFolderName(),
                          true))
        path = NString(folder) + kEnglishName + "/";
    // The "Exported" string's "%s" is replaced by the folder path.
    const NString message = GetMenuString(Section, ExportedKey).UnescapeNewlines().Replace("%s", path.c_str());

    NDefaultMessageBoxMenu* box = new NDefaultMessageBoxMenu();
    box->SetMessage(message);
    // CloseTopPage ignores this pointer.
    box->callbackData = this;
    // Acknowledging closes the box, and then this page too: back to the list.
    box->okCallback = CloseTopPage;
    NMenuMgr::GetInstance()->OpenMenu(box, MenuNavigation_Forward);
}

void NDefaultLanguageHelpMenu::HandleNavigation(int* code, void* data)
{
    static const NHashedString ExportName("Export");
    static const NHashedString BackName("Back");

    NGameMenu::HandleNavigation(code, data);
    switch (*code) {
    case MenuEvent_Frame:
        // Queued again on every frame event.
        QueueMenuText(helpText, kHelpTextLeft, kHelpTextTop, kHelpTextSize, kHelpWrapWidth, kHelpWrapHeight,
                      kHelpShadow, kMenuColorWhite);
        break;
    case MenuEvent_Accept: {
        const NMenuButton* selected = GetSelectedWidget();
        if (selected == nullptr)
            break;
        if (selected->id == BackName)
            NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
        else if (selected->id == ExportName)
            Export();
        break;
    }
    default:
        break;
    }
}

// ============================================================================
// About
// ============================================================================

NDefaultAboutMenu::NDefaultAboutMenu()
{
    static const NHashedString Section("AboutMenu");
    static const NHashedString BackKey("Back");
    static const NHashedString PlaceholderKey("PlaceholderText");
    static const NHashedString SiteName("SiteButton");

    // With no site the button shows empty text; OpenURL is then handed an empty string.
    const char* site = NMenusHost::Get().GetAuthorSite();
    // Back has no id: any accept not on the site button closes the page.
    AddStockWidget(new NMenuButton(), GetMenuString(Section, BackKey), MenuAlign_Center, kCentreX, 576.0f, 1.0f);
    AddStockWidget(new NMenuLabel(), GetMenuString(Section, PlaceholderKey), MenuAlign_Center, kCentreX, 192.0f,
                   1.0f);
    AddStockWidget(new NMenuButton(), NString(site != nullptr ? site : ""), MenuAlign_Center, kCentreX, 256.0f, 1.0f,
                   SiteName);
    BuildMenuUnderlay();
}

void NDefaultAboutMenu::HandleNavigation(int* code, void* data)
{
    static const NHashedString SiteName("SiteButton");

    NGameMenu::HandleNavigation(code, data);
    if (*code != MenuEvent_Accept)
        return;
    const NMenuButton* selected = GetSelectedWidget();
    if (selected != nullptr && selected->id == SiteName) {
        // Only ever handed to the game object, which logs it.
        NMenusHost::Get().OpenURL(selected->text);
        return;
    }
    // Reached for Back, the label or no selection at all.
    NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
}
