// The leaderboard page of a speedrun course (see LeaderboardMenu.h).

#include "game/menus/LeaderboardMenu.h"

#include <cmath>

#include "engine/entities/EntitiesHost.h"
#include "engine/entities/LogicCore.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuQuads.h"
#include "engine/menus/MenusHost.h"
#include "engine/renderer/Font.h"
#include "game/modes/SpeedrunComponent.h"

namespace {

// Menu space in menu units: the title and the no-entries line are centred at x 512 (half the
// width), and the rest underlay fills 768 minus the button band's height.
constexpr float kMenuWidth = 1024.0f;
constexpr float kMenuHeight = 768.0f;
// The row's parts: the leader piece repeated between name and time, and the
// piece before the time.
const char* const kLeaderPiece = "  .";
const char* const kEndPiece = "  ";
// Rows start here and step by 0.85 of a line at the rows' text size.
constexpr float kRowsLeft = 64.0f;
constexpr float kRowsTop = 144.0f;
constexpr float kRowSpacing = 0.85f;
// Paging moves the rank range by a page of ten.
constexpr int32_t kPageSize = 10;

// The order in which BuildPage adds the stock widgets: the five buttons of kButtons in this order,
// then the title label. Rows start at kFirstRowIndex (6). Reordering kButtons without this enum
// breaks the neighbour links and the accept switch.
enum WidgetIndex : int32_t {
    Widget_Back = 0,
    Widget_PrevPage = 1,
    Widget_NextPage = 2,
    Widget_PrevMode = 3,
    Widget_NextMode = 4,
    Widget_Title = 5,
};

// Looks up key in the file "QuorvaneMenus", section "LeaderboardMenu". The hashed file and section
// are built on the first call.
NString PageString(const char* key)
{
    static const NHashedString File("QuorvaneMenus");
    static const NHashedString Section("LeaderboardMenu");
    return NLocMgr::GetInstance()->GetString(File, Section, NHashedString(key));
}

// May be null. MeasuredWidth then gives 0, and AddEntryRow adds no leaders.
NFont* MenuFont()
{
    return NMenusHost::Get().GetDefaultMenuFont();
}

// Width of text in the font at the scale, 0 without a font.
float MeasuredWidth(const NFont* font, const NString& text, float scale)
{
    float width = 0.0f;
    float height = 0.0f;
    if (font != nullptr)
        font->MeasureString(text.c_str(), text.Length(), &width, &height, scale, scale, 0.0f, 0.0f, text.Length());
    return width;
}

}  // namespace

// boardName is the id's name text with spaces replaced by "_"; it keys the course's name in the
// section "Leaderboards". The default range is -4..5 in the GlobalUser view, and Refresh builds
// the first page from it.
LeaderboardMenu::LeaderboardMenu(const NHashedString& id)
    : courseId(id), boardName(NString(NameText(id)).Replace(" ", "_").c_str())
{
    noBackClose = true;
    Refresh();
}

// ============================================================================
// Events
// ============================================================================

void LeaderboardMenu::HandleNavigation(int* code, void* data)
{
    // The base runs first, so selectedIndex already reflects this event's navigation.
    NGameMenu::HandleNavigation(code, data);
    switch (*code) {
    case MenuEvent_Accept:
        switch (selectedIndex) {
        case Widget_Back:
            // Set before the close request, so a later Refresh leaves the widgets as they are
            // while the page leaves.
            closing = true;
            NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
            break;
        case Widget_PrevPage: PrevPage(); break;
        case Widget_NextPage: NextPage(); break;
        case Widget_PrevMode: PrevMode(); break;
        case Widget_NextMode: NextMode(); break;
        // The title is a label: accepting it does nothing.
        case Widget_Title: break;
        default:
            // Only an index that maps to an entry races. With no entries the no-entries label sits
            // at index 6, and 6 - 6 = 0 < 0 fails, so it never races.
            if (selectedIndex >= kFirstRowIndex && uint32_t(selectedIndex - kFirstRowIndex) < entries.count)
                ConfirmRace();
            break;
        }
        break;
    case MenuEvent_Back:
        closing = true;
        NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
        break;
    // Whenever the page is revealed again, the entries are read anew from the ghost file and the
    // page is rebuilt.
    case MenuEvent_Revealed:
        Refresh();
        break;
    default:
        break;
    }
}

void LeaderboardMenu::Refresh()
{
    if (closing)
        return;
    // Cleared first, so each Refresh shows at most the one personal-best row.
    entries.setSize(0);
    if (const SpeedrunComponent* speedrun = FindPlayerSpeedrun()) {
        const LeaderboardEntry best = speedrun->GetPersonalBestEntry(courseId);
        // A negative rank means there is no personal best. The list stays empty and BuildPage
        // shows "NoEntries".
        if (best.rank >= 0)
            AddEntry(best);
    }
    // With false, the empty-list text is always "NoEntries", never "Requesting".
    BuildPage(false);
}

void LeaderboardMenu::PrevPage()
{
    // Both bounds move together, so the range keeps ten ranks. Only the Global view is clamped:
    // from 1..10, PrevPage gives -9..0, which is reset to 1..10. Other views may go below zero.
    rangeStart -= kPageSize;
    rangeEnd -= kPageSize;
    if (mode == LeaderboardMode_Global && rangeStart <= 0) {
        rangeStart = 1;
        rangeEnd = kPageSize;
    }
    Refresh();
}

void LeaderboardMenu::NextPage()
{
    // There is no upper bound on the range.
    rangeStart += kPageSize;
    rangeEnd += kPageSize;
    Refresh();
}

void LeaderboardMenu::PrevMode()
{
    // Backward cycle: Friends to GlobalUser, GlobalUser to Global, and anything else to Friends.
    // NextMode runs Global to GlobalUser to Friends, and anything else to Global.
    SetMode(mode == LeaderboardMode_Friends      ? LeaderboardMode_GlobalUser
            : mode == LeaderboardMode_GlobalUser ? LeaderboardMode_Global
                                                 : LeaderboardMode_Friends);
}

void LeaderboardMenu::NextMode()
{
    SetMode(mode == LeaderboardMode_Global       ? LeaderboardMode_GlobalUser
            : mode == LeaderboardMode_GlobalUser ? LeaderboardMode_Friends
                                                 : LeaderboardMode_Global);
}

void LeaderboardMenu::SetMode(LeaderboardMode newMode)
{
    // Around the player: four above, five below; otherwise the first page.
    mode = newMode;
    // Either range spans ten ranks: -4..5 or 1..10.
    rangeStart = mode == LeaderboardMode_GlobalUser ? -4 : 1;
    rangeEnd = mode == LeaderboardMode_GlobalUser ? 5 : kPageSize;
    Refresh();
}

// ============================================================================
// Building
// ============================================================================

void LeaderboardMenu::BuildPage(bool requesting)
{
    // Where the five stock buttons go, in WidgetIndex order. Each key is both the button's text
    // key and its widget id.
    struct ButtonPlace {
        const char* key;
        int32_t alignment;
        float x;
        float y;
    };
    static const ButtonPlace kButtons[] = {
        {"Back", MenuAlign_BottomLeft, 48.0f, 720.0f},       {"PrevPage", MenuAlign_MiddleLeft, 48.0f, 640.0f},
        {"NextPage", MenuAlign_MiddleRight, 976.0f, 640.0f}, {"PrevMode", MenuAlign_MiddleLeft, 48.0f, 606.4f},
        {"NextMode", MenuAlign_MiddleRight, 976.0f, 606.4f},
    };
    static const char* const kModeKeys[] = {"ModeGlobal", "ModeGlobalUser", "ModeFriends"};
    static const NHashedString MenusFile("QuorvaneMenus");
    static const NHashedString BoardsSection("Leaderboards");

    // Old buttons and underlays are deleted first, so widget indices restart at 0 and line up with
    // WidgetIndex.
    DeleteButtons();
    DeleteUnderlays();
    // Collects the five stock buttons; the band underlay is built around them.
    NUtilVector<NMenuButton*> buttons;
    for (const ButtonPlace& place : kButtons)
        buttons.push(AddStockWidget(new NMenuButton(), PageString(place.key), place.alignment, place.x, place.y,
                                    kTextSize, NHashedString(place.key)));

    // Indexes kModeKeys by the mode's value; any value outside 0..2 shows "ModeGlobalUser".
    const NString modeText = PageString(kModeKeys[mode >= 0 && mode <= 2 ? mode : 1]);
    const NString courseText = NLocMgr::GetInstance()->GetString(MenusFile, BoardsSection, boardName);
    // The localized title template has its %mode and %course placeholders filled in.
    const NString title = PageString("Title").Replace("%mode", modeText.c_str()).Replace("%course", courseText.c_str());
    AddStockWidget(new NMenuLabel(), title, MenuAlign_TopCenter, kMenuWidth * 0.5f, 44.0f, 1.2f);

    NMenuButton* prevPage = widgets[Widget_PrevPage];
    NMenuButton* nextPage = widgets[Widget_NextPage];
    NMenuButton* prevMode = widgets[Widget_PrevMode];
    NMenuButton* nextMode = widgets[Widget_NextMode];
    // Left or right on a page or mode button goes to the other button of its pair. Up from
    // NextPage goes to NextMode, and down from NextMode goes to NextPage.
    prevPage->neighbours[MenuDirection_Left] = prevPage->neighbours[MenuDirection_Right] = Widget_NextPage;
    nextPage->neighbours[MenuDirection_Left] = nextPage->neighbours[MenuDirection_Right] = Widget_PrevPage;
    nextPage->neighbours[MenuDirection_Up] = Widget_NextMode;
    prevMode->neighbours[MenuDirection_Left] = prevMode->neighbours[MenuDirection_Right] = Widget_NextMode;
    nextMode->neighbours[MenuDirection_Left] = nextMode->neighbours[MenuDirection_Right] = Widget_PrevMode;
    nextMode->neighbours[MenuDirection_Down] = Widget_NextPage;

    // With no entries, this label takes index 6 and the selection goes to Back.
    if (entries.count == 0)
        AddStockWidget(new NMenuLabel(), PageString(requesting ? "Requesting" : "NoEntries"), MenuAlign_Center,
                       kMenuWidth * 0.5f, 288.0f, kTextSize);
    for (uint32_t i = 0; i < entries.count; ++i)
        AddEntryRow(i);
    SetSelection(entries.count > 0 ? kFirstRowIndex : Widget_Back);

    // A band behind the buttons across the whole width, and one over the
    // rest: together they cover the menu space.
    NMenuUnderlay* band = BuildUnderlay(buttons, 40.0f, 48.0f);
    const float bandHeight = band->height;
    band->SetSize(kMenuWidth, bandHeight);
    NMenuUnderlay* rest = new NMenuUnderlay();
    // Centred at (768 - h) / 2 with height 768 - h, so it spans y 0 to 768 - h. For example, a
    // 120-unit band leaves a 648-unit rest centred at 324.
    rest->SetPosition(MenuAlign_Center, kMenuWidth * 0.5f, (kMenuHeight - bandHeight) * 0.5f);
    rest->SetSize(kMenuWidth, kMenuHeight - bandHeight);
    AddUnderlay(rest);

    SetVisible(true);
    // Done after the selection and layout: the four page and mode buttons stay visible but can
    // never be selected.
    for (int32_t index = Widget_PrevPage; index <= Widget_NextMode; ++index)
        widgets[uint32_t(index)]->selectable = false;
}

void LeaderboardMenu::AddEntryRow(uint32_t index)
{
    // The score is in milliseconds. For example, 83456 gives minutes 1, seconds 83 - 60 = 23 and
    // 456, shown as "01:23.456".
    const LeaderboardEntry& entry = entries[index];
    // A rank below 1 shows the name alone.
    const NString name = entry.rank >= 1 ? NString(FormatTempString("%d. %s", entry.rank, entry.name.c_str()))
                                         : entry.name;
    const int32_t minutes = entry.score / 60000;
    const int32_t seconds = entry.score / 1000 - minutes * 60;
    const NString time(FormatTempString("%02d:%02d.%03d", minutes, seconds, entry.score % 1000));

    NFont* font = MenuFont();
    // Scale turns the text size into a font scale: 0.6 * NMenuButton::kRowHeight / lineHeight.
    // Without a font or line height the scale is 0, every width measures 0 and no leaders are
    // added.
    const float lineHeight = font != nullptr ? float(font->GetLineHeight()) : 0.0f;
    const float scale = lineHeight > 0.0f ? kTextSize * NMenuButton::kRowHeight / lineHeight : 0.0f;
    const float leaderWidth = MeasuredWidth(font, NString(kLeaderPiece), scale);
    const float endWidth = MeasuredWidth(font, NString(kEndPiece), scale);
    NString text = name;
    if (leaderWidth > 0.0f) {
        // Room is what remains of 896 after the name, the time and the end piece, divided by the
        // leader's width and rounded to the nearest count. Negative room gives a negative count,
        // and the loop then adds nothing.
        const float room = kRowWidth - MeasuredWidth(font, name, scale) - MeasuredWidth(font, time, scale) - endWidth;
        const int32_t leaders = int32_t(floorf(room / leaderWidth + 0.5f));
        for (int32_t i = 0; i < leaders; ++i)
            text += kLeaderPiece;
    }
    text += kEndPiece;
    text += time;

    NMenuButton* row = new NMenuButton();
    row->SetFont(font);
    row->SetText(text);
    // Shrunk or grown to the row width, whatever the name.
    const float width = MeasuredWidth(font, text, scale);
    // Scales the text so its measured width becomes 896. For example, 800 measured gives 0.6 * 896
    // / 800 = 0.672. A zero width keeps 0.6.
    row->SetTextSize(width > 0.0f ? kTextSize * kRowWidth / width : kTextSize);
    // Taken from the widget count before this row is added, so the first row (count 6) gets 0 and
    // sits at y 144. With lineHeight 40, each next row is 40 * 0.6 * 0.85 = 20.4 lower.
    const float rowIndex = float(widgets.count) - float(kFirstRowIndex);
    row->SetPosition(MenuAlign_MiddleLeft, kRowsLeft, kRowsTop + rowIndex * lineHeight * kTextSize * kRowSpacing);
    AddButton(row);
}

// ============================================================================
// The race
// ============================================================================

void LeaderboardMenu::ConfirmRace()
{
    // On Yes the confirmation calls OnRaceGhostConfirmed with this page as its context.
    AskConfirmation(false, PageString("ConfirmRaceGhost"), this, &LeaderboardMenu::OnRaceGhostConfirmed);
}

void LeaderboardMenu::OnRaceGhostConfirmed(void* context)
{
    // The context is the page that ConfirmRace passed.
    LeaderboardMenu* page = static_cast<LeaderboardMenu*>(context);
    page->entries.setSize(0);
    page->BuildPage(false);
    // The course is copied and the speedrun looked up before CloseAll, and nothing of the page is
    // used after it.
    const NHashedString course = page->courseId;
    SpeedrunComponent* speedrun = FindPlayerSpeedrun();
    NMenuMgr::GetInstance()->CloseAll(MenuNavigation_Forward);
    // Without a player speedrun component, the menus still close but no race starts.
    if (speedrun == nullptr)
        return;
    // The id becomes a word of a script line.
    if (!SpeedrunComponent::IsPlainCourseWord(course)) {
        NLogger::Log(FormatTempString("Leaderboard: course '%s' is not one plain word; no race", NameText(course)));
        return;
    }
    // A missing course file races an empty ghost.
    NUtilVector<uint8_t> bytes;
    // The result is not checked: whatever bytes were read, possibly none, are copied.
    speedrun->ReadGhostFileBytes(course, bytes);
    if (!speedrun->WriteGhostFileBytes(LeaderboardGhostId(), bytes)) {
        NLogger::Log(FormatTempString("Leaderboard: the ghost of '%s' could not be copied; no race", NameText(course)));
        return;
    }
    // The run is reset and the flag set only after the copy succeeded. The script line then
    // teleports the player's entity with "teleport self <course> save".
    speedrun->ResetRun();
    speedrun->racingLeaderboardGhost = true;
    NLogicCore::RunAction(NString("teleport self ") + NameText(course) + " save", NEntitiesHost::Get().GetPlayerHandle(),
                          NHandle());
}
