// The campaign choice and the loading screen (see CampaignMenus.h).

#include "game/menus/CampaignMenus.h"

#include "engine/foundation/DefFile.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenusHost.h"
#include "engine/renderer/Font.h"
#include "game/actors/Player.h"
#include "game/menus/PagesHost.h"
#include "game/world/DoorComponent.h"
#include "game/world/WorldHost.h"

namespace {

// Looks the key up in section "CampaignMenu" of the string file "QuorvaneMenus".
NString CampaignMenuString(const char* key)
{
    static const NHashedString File("QuorvaneMenus");
    static const NHashedString Section("CampaignMenu");
    return NLocMgr::GetInstance()->GetString(File, Section, NHashedString(key));
}

// May return null; each caller checks before measuring or drawing.
NFont* MenuFont()
{
    return NMenusHost::Get().GetDefaultMenuFont();
}

// With a single page the paging row lies this far below the screen.
constexpr float kSinglePageDrop = 10000.0f;
constexpr float kPagingRowY = 640.0f;
constexpr float kWidgetSize = 0.6f;
// Rows: from y 128, at size 0.8, no wider than 928 units (smaller text for
// longer names), 0.85 of a line apart. Widths and line heights are in menu
// units, as the buttons draw: the font's own pixels would crowd the rows of
// a font smaller than a menu row.
constexpr float kFirstRowY = 128.0f;
constexpr float kRowSize = 0.8f;
// A factor on the row pitch: rows are kRowHeight * 0.8 * 0.85 menu units apart.
constexpr float kRowSpacing = 0.85f;
constexpr float kRowMaxWidth = 928.0f;
// The selected campaign's name under the rows.
constexpr float kNameY = 368.0f;
constexpr float kNameSize = 0.5f;
// Used as both the width and the height of the box the name is measured and drawn in.
constexpr float kNameBox = 768.0f;
constexpr float kNameShadow = 1.0f;

}  // namespace

// ============================================================================
// Shared steps
// ============================================================================

void ListCampaignFiles(NUtilVector<NString>& outFiles)
{
    // Emptied first, so a reused vector holds only this listing.
    outFiles.setSize(0);
    NStreamMgr::GetInstance()->ListFiles(outFiles, "*.qdd", false);
}

NString ReadCampaignName(const NString& file)
{
    static const NHashedString CampaignTag("Campaign");
    static const NHashedString NameKey("Name");
    NDefFileNode root;
    LoadBinaryDefFile(root, file.c_str());
    return root.GetChildByName(CampaignTag).GetKeyValue(NameKey);
}

bool FindSavedCampaign(const NHashedString& campaign, const NHashedString& map, NString& outFile,
                       bool* outCampaignFound)
{
    static const NHashedString CampaignTag("Campaign");
    static const NHashedString MapsTag("Maps");
    static const NHashedString MapTag("Map");
    static const NHashedString NameKey("Name");
    NUtilVector<NString> files;
    ListCampaignFiles(files);
    // A campaign is matched by the hash of its whole file path. outCampaignFound is set as soon as
    // a path matches, even when that file turns out not to list the map.
    for (uint32_t index = 0; index < files.count; ++index) {
        if (NHashedString(files[index].c_str()) != campaign)
            continue;
        if (outCampaignFound != nullptr)
            *outCampaignFound = true;
        NDefFileNode root;
        LoadBinaryDefFile(root, files[index].c_str());
        const NDefFileNode& maps = root.GetChildByName(CampaignTag).GetChildByName(MapsTag);
        // The first "Map" child under Campaign/Maps whose "Name" hashes to map wins, and its path
        // is written out.
        for (NDefFileChildIter it(maps, MapTag); it.IsValid(); it.Next()) {
            if (NHashedString(it.Get().GetKeyValue(NameKey).c_str()) == map) {
                outFile = files[index];
                return true;
            }
        }
    }
    // On failure outFile is left untouched, and outCampaignFound is only ever set to true, so the
    // caller must initialise it.
    return false;
}

void ShowLoadingNotice(const char* key)
{
    static const NHashedString File("QuorvaneMenus");
    static const NHashedString Section("Loading");
    NDefaultMessageBoxMenu* notice = new NDefaultMessageBoxMenu();
    // UnescapeNewlines turns the string file's escaped newlines into real line breaks in the
    // message.
    notice->SetMessage(NLocMgr::GetInstance()->GetString(File, Section, NHashedString(key)).UnescapeNewlines());
    NMenuMgr::GetInstance()->OpenMenu(notice, MenuNavigation_Forward);
}

void BeginNewGame()
{
    // The saved game goes first, then the world is revealed; the player is reset only when
    // FindPlayer finds one.
    GamePagesHost::Get().DeleteSavedGame();
    NMenusHost::Get().RevealWorld();
    if (Player* player = FindPlayer())
        player->ResetForNewGame();
}

void OpenCampaignLoading(const NString& file, bool continueGame, bool newGame)
{
    CampaignLoadingMenu* loading = new CampaignLoadingMenu();
    // Set before opening, so the fade-in handler has the file and flags when it loads.
    loading->SetCampaign(file, continueGame, newGame);
    NMenuMgr::GetInstance()->OpenMenu(loading, MenuNavigation_Forward);
}

// ============================================================================
// Campaign choice
// ============================================================================

CampaignMenu::CampaignMenu() : page(0)
{
    // Every file's name is read once here; campaignNames[i] belongs to campaignFiles[i] and feeds
    // DrawSelectedName.
    ListCampaignFiles(campaignFiles);
    campaignNames.setSize(campaignFiles.count);
    for (uint32_t index = 0; index < campaignFiles.count; ++index)
        campaignNames[index] = ReadCampaignName(campaignFiles[index]);
    Build(true);
}

int32_t CampaignMenu::GetPageCount() const
{
    const int32_t count = int32_t(campaignFiles.count);
    // Ceiling division: 13 files give 13 / 6 + 1 = 3 pages, while 0 files give 0 pages.
    return count / kRowsPerPage + (count % kRowsPerPage != 0 ? 1 : 0);
}

void CampaignMenu::Build(bool initial)
{
    DeleteButtons();
    // Paging is only turned on with more than six campaigns.
    const bool paged = int32_t(campaignFiles.count) > kRowsPerPage;
    // On a single page the paging row goes to y 10640, off the screen.
    const float pagingY = kPagingRowY + (paged ? 0.0f : kSinglePageDrop);
    AddStockWidget(new NMenuButton(), CampaignMenuString("Back"), MenuAlign_BottomLeft, 48.0f, 720.0f, kWidgetSize);
    // A single page has nothing to turn: its paging row is made of labels.
    AddStockWidget(paged ? new NMenuButton() : new NMenuLabel(), CampaignMenuString("PrevPage"),
                   MenuAlign_MiddleLeft, 48.0f, pagingY, kWidgetSize);
    AddStockWidget(paged ? new NMenuButton() : new NMenuLabel(), CampaignMenuString("NextPage"),
                   MenuAlign_MiddleRight, 976.0f, pagingY, kWidgetSize);
    // A placeholder; UpdatePageLabel overwrites it after each row, so it stays "1 / 1" only on a
    // page with no rows.
    AddStockWidget(new NMenuLabel(), NString("1 / 1"), MenuAlign_Center, kCentreX, pagingY, kWidgetSize);
    AddStockWidget(new NMenuLabel(), CampaignMenuString("Select"), MenuAlign_TopCenter, kCentreX, 32.0f, 1.2f);

    // With 13 campaigns, page 1 covers indices 6 to 11 (end 12) and page 2 covers only index 12
    // (end 13).
    const int32_t first = page * kRowsPerPage;
    const int32_t end = first + kRowsPerPage < int32_t(campaignFiles.count) ? first + kRowsPerPage
                                                                             : int32_t(campaignFiles.count);
    for (int32_t index = first; index < end; ++index)
        AddCampaignRow(index);
    if (!initial)
        SetVisible(true);
}

void CampaignMenu::AddCampaignRow(int32_t index)
{
    NFont* font = MenuFont();
    const NString text(
        FormatTempString("%d. %s", index + 1, ReadCampaignName(campaignFiles[uint32_t(index)]).c_str()));
    float size = kRowSize;
    // The text is measured at 0.8 in font pixels and converted to menu units by kRowHeight / line
    // height. If the result is over 928, the size shrinks in proportion: a width of 1160 gives 928
    // / 1160 * 0.8 = 0.64.
    if (font != nullptr && font->GetLineHeight() > 0) {
        float width = 0.0f;
        float height = 0.0f;
        font->MeasureString(text.c_str(), text.Length(), &width, &height, kRowSize, kRowSize, 0.0f, 0.0f,
                            text.Length());
        width *= NMenuButton::kRowHeight / float(font->GetLineHeight());
        if (width > kRowMaxWidth)
            size = kRowMaxWidth / width * kRowSize;
    }
    // Counts the rows already on this page, 0 to 5, after the five fixed widgets; the row's y is
    // 128 plus that count times kRowHeight * 0.8 * 0.85.
    const float rowsBefore = float(int32_t(widgets.count) - Widget_FirstRow);
    AddStockWidget(new NMenuButton(), text, MenuAlign_MiddleLeft, 48.0f,
                   kFirstRowY + rowsBefore * NMenuButton::kRowHeight * kRowSize * kRowSpacing, size);
    UpdatePageLabel();
}

void CampaignMenu::UpdatePageLabel()
{
    // Guards against being called before the page label widget exists.
    if (widgets.count > uint32_t(Widget_PageLabel))
        widgets[Widget_PageLabel]->SetText(NString(FormatTempString("%d / %d", page + 1, GetPageCount())));
}

int32_t CampaignMenu::GetSelectedCampaign() const
{
    // A selection on Back, the paging row or the title gives -1.
    if (!HasValidSelection() || selectedIndex < Widget_FirstRow)
        return -1;
    // For example, on page 1 with widget 7 selected: 1 * 6 + 7 - 5 = campaign 8.
    const int32_t campaign = page * kRowsPerPage + selectedIndex - Widget_FirstRow;
    return campaign < int32_t(campaignFiles.count) ? campaign : -1;
}

void CampaignMenu::DrawSelectedName()
{
    const int32_t campaign = GetSelectedCampaign();
    NFont* font = MenuFont();
    if (campaign < 0 || font == nullptr)
        return;
    const NString& name = campaignNames[uint32_t(campaign)];
    float width = 0.0f;
    float height = 0.0f;
    font->MeasureString(name.c_str(), name.Length(), &width, &height, kNameSize, kNameSize, kNameBox, kNameBox,
                        name.Length());
    NMenuMgr* menus = NMenuMgr::GetInstance();
    const uint32_t color = menus->GetMenuColor();
    // Centred under the rows, and shifted by the menu scroll offset so the name moves with the
    // page as it slides.
    font->QueueShadowedString(name.c_str(), name.Length(), color, color, false,
                              kCentreX - width * 0.5f + menus->GetScrollOffset(), kNameY, kNameSize, kNameSize,
                              kNameBox, kNameBox, kNameShadow, kNameShadow);
}

void CampaignMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    switch (*code) {
    case MenuEvent_Accept: {
        const int32_t pages = GetPageCount();
        if (selectedIndex == Widget_Back) {
            NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
        } else if (selectedIndex == Widget_PreviousPage) {
            // Paging wraps around: Previous on the first page goes to the last page, and Next on
            // the last page goes back to page 0.
            page = page > 0 ? page - 1 : pages - 1;
            Build(false);
        } else if (selectedIndex == Widget_NextPage) {
            page = page + 1 < pages ? page + 1 : 0;
            Build(false);
        } else if (GetSelectedCampaign() >= 0) {
            // A chosen row always starts a new game: continueGame is false and newGame is true.
            const NString file = campaignFiles[uint32_t(GetSelectedCampaign())];
            BeginNewGame();
            OpenCampaignLoading(file, false, true);
        }
        break;
    }
    case MenuEvent_Opened:
        // When the page opens, the selection starts on the first campaign row.
        SetSelection(Widget_FirstRow);
        break;
    case MenuEvent_Revealed:
        // A revealed page rebuilds its widgets, and Build(false) shows them at once.
        Build(false);
        break;
    case MenuEvent_Frame:
        // The selected campaign's full name is drawn anew every frame; nothing is drawn when no
        // row is selected.
        DrawSelectedName();
        break;
    default:
        break;
    }
}

// ============================================================================
// Loading screen
// ============================================================================

CampaignLoadingMenu::CampaignLoadingMenu() : continueFlag(false), newGameFlag(false)
{
    static const NHashedString File("QuorvaneMenus");
    static const NHashedString Section("Loading");
    static const NHashedString LoadingKey("Loading");

    // The wipe is parked at offset 0 over the picture while the world is hidden; the destructor
    // undoes these same three steps.
    DoorTransition::ShowWipe(true);
    DoorTransition::SetWipeOffset(0.0f);
    WorldHost::Get().SetWorldVisible(false);
    AddStockWidget(new NMenuLabel(), NLocMgr::GetInstance()->GetString(File, Section, LoadingKey), MenuAlign_Center,
                   kCentreX, kCentreY, 1.0f);
}

CampaignLoadingMenu::~CampaignLoadingMenu()
{
    DoorTransition::ShowWipe(false);
    DoorTransition::SetWipeOffset(0.0f);
    WorldHost::Get().SetWorldVisible(true);
}

void CampaignLoadingMenu::SetCampaign(const NString& file, bool continueGame, bool newGame)
{
    campaignFile = file;
    continueFlag = continueGame;
    newGameFlag = newGame;
}

void CampaignLoadingMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    // Loading waits until the fade-in is done, so the screen is fully covered before the campaign
    // loads.
    if (*code != MenuEvent_FadeInDone)
        return;
    WorldHost& world = WorldHost::Get();
    world.LoadCampaign(campaignFile, continueFlag, newGameFlag);
    // Only a continued game is moved to its checkpoint after the load.
    if (continueFlag)
        world.ResumeAtCheckpoint();
}
