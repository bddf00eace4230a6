// The game's options top page, the credits, the save notice, the question
// without a backdrop and the menu closer (see OptionsTopMenu.h).

#include "game/menus/OptionsTopMenu.h"

#include "engine/foundation/LocMgr.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuQuads.h"
#include "engine/shell/BaseGame.h"
#include "game/menus/AnaglyphMenu.h"
#include "game/menus/CRTMenu.h"
#include "game/menus/CampaignMenus.h"

namespace {

// Built on the first call, so it is ready for any caller in this file.
const NHashedString& GameMenusFile()
{
    static const NHashedString File("QuorvaneMenus");
    return File;
}

// Hashes the section and the key anew on each call.
NString GameMenuString(const char* section, const char* key)
{
    return NLocMgr::GetInstance()->GetString(GameMenusFile(), NHashedString(section), NHashedString(key));
}

// The entries: id (also the text's key), and whether the text is the
// game's (else the engine's "Menus").
const struct {
    // Pushed into the options list in this order.
    const char* id;
    bool gameText;
} kOptionsEntries[] = {
    {"Game", false},  {"CRT", true},       {"Anaglyph", true}, {"Video", false},
    {"Audio", false}, {"Controls", false}, {"Language", false}, {"Credits", true},
};

// The credits: four groups, "A" lines at the left edge and the rest of a
// group indented under them; rows 30.24 apart, one empty row between groups.
const char* const kCreditGroups[][4] = {
    {"Line1A", "Line1B", nullptr, nullptr},
    {"Line2A", "Line2B", nullptr, nullptr},
    {"Line3A", "Line3B", "Line3C", nullptr},
    {"Line4A", "Line4B", "Line4C", "Line4D"},
};
// Worked rows: Line1A at 96 and Line1B at 126.24. A blank row follows, then Line2A at 186.72,
// Line2B at 216.96, and Line3A at 277.44.
constexpr float kCreditTop = 96.0f;
constexpr float kCreditRow = 30.24f;
constexpr float kCreditLeft = 256.0f;
constexpr float kCreditIndent = 288.0f;
constexpr float kCreditSize = 0.6f;

// The save notice's text box, menu units, and its text size.
constexpr float kNoticeLeft = 160.0f;
constexpr float kNoticeTop = 160.0f;
constexpr float kNoticeWrapWidth = 704.0f;
constexpr float kNoticeWrapHeight = 2000.0f;
constexpr float kNoticeSize = 0.55f;
constexpr float kNoticeShadow = 2.0f;

}  // namespace

// ============================================================================
// Options top page
// ============================================================================

void QuorvaneOptionsMenu::FillSubMenuList(NUtilVector<NSubMenuDatum>& list)
{
    // Entries with gameText false take their text from the engine's "Menus". Every entry uses the
    // section "OptionsMenu" with its id as the key.
    static const NHashedString MenusFile("Menus");
    static const NHashedString Section("OptionsMenu");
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

    // The base handles its own ids first and returns true for them. Otherwise the game's three
    // pages open forward, an unknown id opens nothing, and this path always returns false.
    if (NDefaultOptionsMenu::OpenSubMenu(id))
        return true;
    NGameMenu* page = nullptr;
    if (id == CRTName)
        page = new QuorvaneCRTMenu();
    else if (id == AnaglyphName)
        page = new AnaglyphMenu();
    else if (id == CreditsName)
        page = new CreditsMenu();
    if (page != nullptr)
        NMenuMgr::GetInstance()->OpenMenu(page, MenuNavigation_Forward);
    return false;
}

// ============================================================================
// Credits
// ============================================================================

CreditsMenu::CreditsMenu()
{
    // Back is widget 0, at (256, 672) with text size 0.8.
    AddStockWidget(new NMenuButton(), GameMenuString("CreditsMenu", "Back"), MenuAlign_MiddleLeft, 256.0f, 672.0f,
                   0.8f);
    NUtilVector<NMenuButton*> lines;
    float y = kCreditTop;
    for (uint32_t group = 0; group < sizeof(kCreditGroups) / sizeof(kCreditGroups[0]); ++group) {
        if (group > 0)
            y += kCreditRow;
        for (uint32_t line = 0; line < 4 && kCreditGroups[group][line] != nullptr; ++line) {
            lines.push(AddStockWidget(new NMenuLabel(), GameMenuString("CreditsMenu", kCreditGroups[group][line]),
                                      MenuAlign_MiddleLeft, line == 0 ? kCreditLeft : kCreditIndent, y,
                                      kCreditSize));
            y += kCreditRow;
        }
    }
    // Two separate underlays: one around the credit lines and one around Back.
    BuildUnderlay(lines, kStockMarginX, kStockMarginY);
    NUtilVector<NMenuButton*> back;
    back.push(widgets[0]);
    BuildUnderlay(back, kStockMarginX, kStockMarginY);
}

void CreditsMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    // Every accept closes the page backward.
    if (*code == MenuEvent_Accept)
        NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
}

// ============================================================================
// Save notice
// ============================================================================

MinimapWarningMenu::MinimapWarningMenu(NHashedString messageKey) : continueFlag(false), newGameFlag(false)
{
    static const NHashedString Section("Loading");
    static const NHashedString OkayKey("Okay");

    // Back does nothing in the base; the switch below handles it.
    noBackClose = true;
    NLocMgr* loc = NLocMgr::GetInstance();
    AddStockWidget(new NMenuButton(), loc->GetString(GameMenusFile(), Section, OkayKey), MenuAlign_Center,
                   kCentreX, 576.0f, 0.65f);
    NMenuUnderlay* panel = new NMenuUnderlay();
    panel->SetPosition(MenuAlign_Center, kCentreX, kCentreY);
    panel->SetSize(832.0f, 576.0f);
    AddUnderlay(panel);
    message = loc->GetString(GameMenusFile(), Section, messageKey).UnescapeNewlines();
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
    // The message is queued anew each frame.
    case MenuEvent_Frame:
        QueueMenuText(message, kNoticeLeft, kNoticeTop, kNoticeSize, kNoticeWrapWidth, kNoticeWrapHeight,
                      kNoticeShadow, NMenuMgr::GetInstance()->GetMenuColor());
        break;
    case MenuEvent_Accept:
    case MenuEvent_Back:
        // The notice stays beneath the loading screen until the menus close.
        OpenCampaignLoading(campaignFile, continueFlag, newGameFlag);
        break;
    default:
        break;
    }
}

// ============================================================================
// Menu closer
// ============================================================================

HackMenuCloser::HackMenuCloser()
{
    // The duration is 0.001 seconds on the engine clock.
    duration = kDuration;
    usesGameTime = false;
}

void HackMenuCloser::Deinit()
{
    // Checked because the menu manager may already be gone at shutdown.
    NTimedSubroutine::Deinit();
    // The subroutines outlive the menu manager at shutdown: none is made anew.
    if (NMenuMgr* menus = NMenuMgr::PeekInstance())
        menus->CloseAll(MenuNavigation_Forward);
}
