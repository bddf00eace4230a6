// The leaderboard page of a speedrun course with the game's menu font and
// strings: the rows of the personal best, the page's widgets and panels,
// the race question, and the race itself on the demo campaign's hall and
// course.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/SpatialComponent.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/LogicActions.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/Tokenizer.h"
#include "engine/foundation/tests/LogCapture.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuQuads.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/shell/EngineComponents.h"
#include "engine/shell/EngineScriptCommands.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "game/actors/Player.h"
#include "game/app/GameComponentFactory.h"
#include "game/app/GameScriptCommands.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/menus/LeaderboardMenu.h"
#include "game/modes/Ghost.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/render/GameFonts.h"
#include "game/render/GameSprites.h"
#include "game/world/RoomTravel.h"
#include "game/world/tests/WorldTestSupport.h"

namespace {

// The game's menu strings with the name of one course, as the campaign's
// content names its courses.
const char* const kCourseNames = "\n[Leaderboards]\nOld_Arcadia=Old Arcadia\n";

// Builds a game with a player, the real menu strings plus one course name, the packs, a GL
// context, a menu font, and the component and script registries the race's rooms need.
class LeaderboardMenuTest : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        // Logging is on because tests count log lines with LogCapture.
        game->SetDoLogging(true);
        BuildGameObjects();
        ASSERT_NE(game->GetPlayer(), nullptr);
        // Cached so race tests can read flags such as onCourse and racingLeaderboardGhost
        // directly.
        speedrun = game->GetPlayer()->GetComponent<SpeedrunComponent>();
        NStreamMgr* streams = NStreamMgr::GetInstance();
        // The strings first, from the folder; then the packs.
        const std::string strings =
            programtest::ReadTextFile(QV_SOURCE_DIR "/content/game/strings/QuorvaneMenus.txt") + kCourseNames;
        // The appended section gives the course Old_Arcadia its display name "Old Arcadia", which
        // the title test relies on.
        ASSERT_TRUE(WriteFile(resources + "QuorvaneMenus.txt", strings));
        streams->AddFolder(resources.c_str());
        ASSERT_TRUE(streams->AddPackFile(QV_BINARY_DIR "/bin/Engine.ypk"));
        ASSERT_TRUE(streams->AddPackFile(QV_BINARY_DIR "/bin/Quorvane.ypk"));
        NLocMgr* loc = NLocMgr::GetInstance();
        // Menus.txt comes from the engine pack, QuorvaneMenus.txt from the folder written above.
        loc->AddStringFile("Menus.txt");
        loc->AddStringFile("QuorvaneMenus.txt");
        loc->SetDefaultPath("", false);
        // The entities of the race's rooms load their sheets: a GL context,
        // whose own home is put back so the files stay in this folder.
        const std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "";
        const std::string dataHome = getenv("XDG_DATA_HOME") != nullptr ? getenv("XDG_DATA_HOME") : "";
        ASSERT_TRUE(NGLTestContext::Open()) << NGLTestContext::Error();
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        // Owned by the fixture and handed to the game's state. TearDown clears the game's pointer
        // before deleting it.
        menuFont = new FuturaFont();
        QuorvaneGameInternal::State(*game).fonts.menuFont = menuFont;
        // A zero line height would put every row at the same anchorY in the row layout test.
        ASSERT_GT(menuFont->GetLineHeight(), 0) << "the menu font's glyphs";
        RegisterComponentCreator(CreateEngineComponentByName);
        RegisterComponentCreator(CreateGameComponentByName);
        BuildOperatorTable();
        RegisterLogicActionHandler(RunEngineScriptCommand);
        RegisterLogicActionHandler(RunGameScriptCommand);
    }

    void TearDown() override
    {
        // Menus go first, so no page still refers to the font or context torn down after them.
        NMenuMgr::DestroyInstance();
        worldtest::DestroySpawnedEntities(*game);
        QuorvaneGameInternal::State(*game).fonts.menuFont = nullptr;
        delete menuFont;
        NGLTestContext::Close();
        apptest::QuorvaneGameTest::TearDown();
    }

    std::string GhostPath(const char* id)
    {
        NString path;
        // Asks the speedrun component where a ghost file with this id lives, so tests read, remove
        // and block the same path the game uses.
        SpeedrunComponent::GetGhostFilePath(NHashedString(id), path);
        return path.c_str();
    }

    // A ghost file of the course, written as a finished run writes it.
    void WriteCourseFile(const char* id, float seconds, int32_t deaths, uint32_t samples)
    {
        // Only elapsed, deaths and the recording are set before WriteGhostFile. For example,
        // 83.456 seconds and 2 deaths read back as score 83456 with details[0] = 2.
        SpeedrunComponent writer;
        writer.elapsed = seconds;
        writer.deaths = deaths;
        // Sample i is at time i and x = 10 × i. Five samples put the last at x 40, the value the
        // race test reads back.
        for (uint32_t i = 0; i < samples; ++i) {
            GhostSample sample;
            sample.time = float(i);
            sample.roomX = 1;
            sample.x = float(10 * i);
            sample.y = 184.0f;
            writer.recording.push(sample);
        }
        ASSERT_TRUE(writer.WriteGhostFile(NHashedString(id)));
    }

    // Frames of the menu manager, a tenth of a second apart: long enough for
    // every fade.
    void MenuFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The running clock, not the step, is passed to Update. Five frames advance it half a
            // second.
            menuClock += 0.1f;
            NMenuMgr::GetInstance()->Update(menuClock);
        }
    }

    void Send(int code)
    {
        // Five frames follow, so any fade the event starts has finished before the next check.
        NMenuMgr::GetInstance()->SendMenuEvent(&code, nullptr);
        MenuFrames(5);
    }

    LeaderboardMenu* OpenPage(const char* course)
    {
        // Opened Forward and run five frames. The test fails unless the page ends on top.
        LeaderboardMenu* page = new LeaderboardMenu(NHashedString(course));
        NMenuMgr::GetInstance()->OpenMenu(page, MenuNavigation_Forward);
        MenuFrames(5);
        EXPECT_EQ(NMenuMgr::GetInstance()->GetTopMenu(), page);
        return page;
    }

    static std::string Text(const NMenuButton* widget) { return widget->text.c_str(); }

    // Cached in SetUp from the player.
    SpeedrunComponent* speedrun = nullptr;
    NFont* menuFont = nullptr;
    // Only grows. Kept across calls so each Update gets a later time than the last.
    float menuClock = 0.0f;
};

// ---- Rows ------------------------------------------------------------------------------

TEST_F(LeaderboardMenuTest, RowsShowTheTimeAfterTheNameAndAreAllOneWidth)
{
    // Three samples, 83.456 seconds and 2 deaths. The page reads this file back as its one entry.
    WriteCourseFile("OldArcadia", 83.456f, 2, 3);
    LeaderboardMenu page(NHashedString("OldArcadia"));
    ASSERT_EQ(page.entries.count, 1u);
    // The personal best comes in with rank 0, shown as "Your best" rather than a number.
    EXPECT_EQ(page.entries[0].rank, 0);
    EXPECT_EQ(page.entries[0].score, 83456);
    ASSERT_EQ(page.entries[0].details.count, 1u);
    EXPECT_EQ(page.entries[0].details[0], 2) << "the deaths";

    struct Row {
        const char* name;
        int32_t rank;
        int32_t score;
        const char* starts;
        const char* ends;
        bool leaders;
    };
    // Too long to fit kRowWidth. Its row has no leader dots and a smaller text scale.
    const std::string longName(90, 'W');
    const std::vector<Row> rows = {
        {"Your best", 0, 83456, "Your best  .", "  .  01:23.456", true},
        {"Your best", 0, 3600000, "Your best  .", "  60:00.000", true},
        {"Runner", 3, 61005, "3. Runner  .", "  01:01.005", true},
        {longName.c_str(), 0, 1000, "WWWW", "WW  00:01.000", false},
    };
    // Clears the file's entry so the page holds exactly the four rows below.
    page.entries.setSize(0);
    for (const Row& row : rows) {
        LeaderboardEntry entry;
        entry.name = NString(row.name);
        entry.rank = row.rank;
        entry.score = row.score;
        page.AddEntry(entry);
    }
    page.BuildPage(false);
    ASSERT_EQ(page.widgets.count, LeaderboardMenu::kFirstRowIndex + rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const NMenuButton* widget = page.widgets[uint32_t(LeaderboardMenu::kFirstRowIndex + i)];
        const std::string text = Text(widget);
        SCOPED_TRACE(text);
        // An rfind at 0 that returns 0 means the text starts with the given prefix.
        EXPECT_EQ(text.rfind(rows[i].starts, 0), 0u);
        EXPECT_EQ(text.substr(text.size() - std::string(rows[i].ends).size()), rows[i].ends);
        // Leader dots fill the gap between name and time only when there is room. The 90-letter
        // name leaves none.
        EXPECT_EQ(text.find("  .") != std::string::npos, rows[i].leaders);
        EXPECT_NEAR(widget->width, LeaderboardMenu::kRowWidth, 1.0f);
        EXPECT_TRUE(widget->selectable);
        EXPECT_EQ(widget->alignment, MenuAlign_MiddleLeft);
        EXPECT_EQ(widget->anchorX, 64.0f);
        // Rows start at 144 and step line height × 0.6 × 0.85. With a line height of 40, that is
        // 20.4 per row.
        EXPECT_FLOAT_EQ(widget->anchorY, 144.0f + float(i) * float(menuFont->GetLineHeight()) * 0.6f * 0.85f);
    }
    EXPECT_LT(page.widgets[uint32_t(LeaderboardMenu::kFirstRowIndex + 3)]->textScale,
              page.widgets[uint32_t(LeaderboardMenu::kFirstRowIndex)]->textScale)
        << "the long name is shrunk to the width";
}

TEST_F(LeaderboardMenuTest, TheTitleNamesTheViewAndTheCourseByItsBoardName)
{
    // The spaced id turns into the board name Old_Arcadia, whose string gives the title "Old
    // Arcadia".
    LeaderboardMenu spaced(NHashedString("Old Arcadia"));
    EXPECT_EQ(spaced.boardName, NHashedString("Old_Arcadia"));
    // Widget 5 is the title.
    EXPECT_EQ(Text(spaced.widgets[5]), "Old Arcadia: Around You");
    EXPECT_EQ(spaced.widgets[5]->alignment, MenuAlign_TopCenter);
    EXPECT_EQ(spaced.widgets[5]->anchorY, 44.0f);
    // NextMode goes from Around You to Friends to Top Times. The range start is 1 from the Friends
    // view on.
    spaced.NextMode();
    EXPECT_EQ(Text(spaced.widgets[5]), "Old Arcadia: Friends");
    EXPECT_EQ(spaced.rangeStart, 1);
    spaced.NextMode();
    EXPECT_EQ(Text(spaced.widgets[5]), "Old Arcadia: Top Times");
    // On the top view, rank 1 is the first page, so PrevPage keeps the range at 1 to 10.
    spaced.PrevPage();
    EXPECT_EQ(spaced.rangeStart, 1) << "the top view starts at rank 1";
    EXPECT_EQ(spaced.rangeEnd, 10);
}

// ---- The page --------------------------------------------------------------------------

TEST_F(LeaderboardMenuTest, ThePageHasItsButtonsAndTwoPanelsOverTheWholeMenu)
{
    const struct {
        const char* name;
        bool file;
        bool untimedEmpty;
        bool row;
    } cases[] = {
        {"no ghost file", false, false, false},
        {"a version 1.0 file without samples", true, true, false},
        {"a personal best", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears any file an earlier case or test left, so each case sees only what it writes.
        remove(GhostPath("OldArcadia").c_str());
        if (c.file && c.untimedEmpty) {
            // ".qgd", version 1.0, no samples.
            const std::string bytes("\x2e\x71\x67\x64\x01\x00\x00\x00\x00\x00\x00\x00", 12);
            // Raw bytes written straight to the course's path. The page shows the empty message
            // for this file, as for no file.
            ASSERT_TRUE(WriteFile(GhostPath("OldArcadia"), bytes));
        } else if (c.file) {
            WriteCourseFile("OldArcadia", 12.5f, 0, 2);
        }
        LeaderboardMenu page(NHashedString("OldArcadia"));
        // Set on every case.
        EXPECT_TRUE(page.noBackClose);
        const struct {
            const char* key;
            int32_t alignment;
            float x;
            float y;
            bool selectable;
        } buttons[] = {
            {"Back", MenuAlign_BottomLeft, 48.0f, 720.0f, true},
            {"< Page", MenuAlign_MiddleLeft, 48.0f, 640.0f, false},
            {"Page >", MenuAlign_MiddleRight, 976.0f, 640.0f, false},
            {"< View", MenuAlign_MiddleLeft, 48.0f, 606.4f, false},
            {"View >", MenuAlign_MiddleRight, 976.0f, 606.4f, false},
        };
        // The first five widgets keep this order in every case. The view buttons sit 33.6 above
        // the page buttons.
        for (uint32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(Text(page.widgets[i]), buttons[i].key);
            EXPECT_EQ(page.widgets[i]->alignment, buttons[i].alignment) << i;
            EXPECT_FLOAT_EQ(page.widgets[i]->anchorX, buttons[i].x) << i;
            EXPECT_FLOAT_EQ(page.widgets[i]->anchorY, buttons[i].y) << i;
            EXPECT_EQ(page.widgets[i]->Selectable(), buttons[i].selectable) << i;
        }
        // Five buttons, the title at 5, and at 6 either the row or the empty message.
        ASSERT_EQ(page.widgets.count, 7u);
        if (c.row) {
            // Selection starts on the row when there is one, otherwise on Back.
            EXPECT_EQ(page.selectedIndex, 6);
            EXPECT_EQ(page.widgets[6]->anchorX, 64.0f);
            EXPECT_EQ(page.widgets[6]->anchorY, 144.0f);
        } else {
            EXPECT_EQ(page.selectedIndex, 0) << "Back";
            EXPECT_EQ(Text(page.widgets[6]), "No times yet. Finish the course to set one.");
            EXPECT_FALSE(page.widgets[6]->Selectable());
        }

        // Repeated refreshes must leave exactly two underlays, not stack new ones each time.
        for (int rebuild = 0; rebuild < 3; ++rebuild)
            page.Refresh();
        ASSERT_EQ(page.underlays.count, 2u);
        const NMenuUnderlay* band = page.underlays[0];
        const NMenuUnderlay* rest = page.underlays[1];
        // A full-width band ends at the bottom edge. The second panel fills from the top down to
        // the band.
        EXPECT_NEAR(band->left, 0.0f, 1.0f);
        EXPECT_EQ(band->width, 1024.0f);
        EXPECT_NEAR(band->top + band->height, 768.0f, 1.0f) << "the band at the bottom, behind the buttons";
        EXPECT_EQ(rest->left, 0.0f);
        EXPECT_EQ(rest->width, 1024.0f);
        EXPECT_EQ(rest->top, 0.0f);
        EXPECT_NEAR(rest->height, band->top, 1.0f) << "the rest above it";
    }
}

TEST_F(LeaderboardMenuTest, NoToTheRaceShowsThePageAgainAndBackEndsItsRefreshes)
{
    WriteCourseFile("OldArcadia", 12.5f, 0, 2);
    LeaderboardMenu* page = OpenPage("OldArcadia");
    // The personal best's row is selected, so Accept asks about racing it.
    ASSERT_EQ(page->selectedIndex, 6);
    Send(MenuEvent_Accept);
    auto* question = dynamic_cast<NDefaultConfirmationMenu*>(NMenuMgr::GetInstance()->GetTopMenu());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(Text(question->messageLabel), "Race against this run's ghost?");
    // The question opens on No, so a bare Accept declines.
    EXPECT_EQ(question->selectedIndex, int(NDefaultConfirmationMenu::Answer_No));

    // Meanwhile the course's file goes: the page shown again reads afresh.
    remove(GhostPath("OldArcadia").c_str());
    // Accept answers No. The page comes back on top and rebuilds from the now missing file.
    Send(MenuEvent_Accept);
    ASSERT_EQ(NMenuMgr::GetInstance()->GetTopMenu(), page);
    EXPECT_EQ(page->entries.count, 0u);
    EXPECT_EQ(page->widgets.count, 7u);
    EXPECT_EQ(page->underlays.count, 2u);
    EXPECT_FALSE(speedrun->racingLeaderboardGhost);
    struct stat info;
    // stat failing means no race copy was written.
    EXPECT_NE(stat(GhostPath("Leaderboard Ghost").c_str(), &info), 0) << "no race";

    // Back closes it (the close waits for the manager's next update); a
    // refresh from then on changes nothing.
    int back = MenuEvent_Back;
    // Sent without frames, so the closing flag can be checked before the manager's update removes
    // the page.
    NMenuMgr::GetInstance()->SendMenuEvent(&back, nullptr);
    EXPECT_TRUE(page->closing);
    WriteCourseFile("OldArcadia", 12.5f, 0, 2);
    // The file is back, yet the closing page's refresh leaves its entries at 0.
    page->Refresh();
    EXPECT_EQ(page->entries.count, 0u);
    MenuFrames(5);
    EXPECT_TRUE(NMenuMgr::GetInstance()->IsEmpty());
}

// ---- The race --------------------------------------------------------------------------

class LeaderboardRaceTest : public LeaderboardMenuTest {
protected:
    void SetUp() override
    {
        LeaderboardMenuTest::SetUp();
        // A fatal failure in the base SetUp would leave no player or speedrun to use.
        if (HasFatalFailure())
            return;
        // In the speedrun hall, off the course.
        std::vector<std::string> words = {"QuickStart", "HXB.qdd", "Town Interiors", "13", "0"};
        // The pointers point into the words' own buffers, so words must outlive the call.
        NUtilVector<char*> pointers;
        for (std::string& word : words)
            pointers.push(&word[0]);
        game->RunCommandLineArguments(pointers, true);
        // The command line put the game in the hall's map, not on the course.
        ASSERT_STREQ(NameText(game->GetWorldMap().mapId), "Town Interiors");
        ASSERT_FALSE(speedrun->onCourse);
    }

    // The page's row, then Yes; the course's file removed before the answer
    // when asked.
    void Race(const char* course, bool removeFile = false)
    {
        // Accept on the row raises the question. The test fails unless it is on top.
        OpenPage(course);
        Send(MenuEvent_Accept);
        ASSERT_NE(dynamic_cast<NDefaultConfirmationMenu*>(NMenuMgr::GetInstance()->GetTopMenu()), nullptr);
        // The file goes while the question is open, after the page has read it.
        if (removeFile)
            remove(GhostPath(course).c_str());
        // Left moves off No. The next Accept then starts the race, as the race test shows.
        Send(MenuEvent_Left);
        Send(MenuEvent_Accept);
    }

    // The player's position in the spatial component's current state.
    NVec3 PlayerPosition() { return game->GetPlayer()->GetComponent<NSpatialComponent>()->GetCurrentState().position; }
};

TEST_F(LeaderboardRaceTest, YesCopiesTheGhostAndSendsThePlayerToTheCourseToRaceIt)
{
    WriteCourseFile("OldArcadia", 12.5f, 1, 5);
    // Granted before the race, so the reset that entering the course causes can be seen to drop
    // it.
    speedrun->GrantCoursePowerup(NString("30001"));
    Race("OldArcadia");
    EXPECT_TRUE(NMenuMgr::GetInstance()->IsEmpty()) << "every page closed";
    // The race copy matches the course's file exactly.
    EXPECT_EQ(programtest::ReadTextFile(GhostPath("Leaderboard Ghost")),
              programtest::ReadTextFile(GhostPath("OldArcadia")));
    EXPECT_TRUE(speedrun->racingLeaderboardGhost);
    EXPECT_STREQ(NameText(game->GetWorldMap().mapId), "Speedrun Maps");
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 0);
    // About 40, which the next comment names SpeedrunIntro.
    EXPECT_NEAR(PlayerPosition().x, 40.0f, 0.5f) << "at SpeedrunIntro";

    // Entering the course loaded the ghost's run; the start hides it.
    EXPECT_TRUE(speedrun->onCourse);
    EXPECT_EQ(speedrun->courseId, NHashedString("OldArcadia"));
    EXPECT_FALSE(speedrun->HasCoursePowerup(0x30001u)) << "the run was reset";
    ASSERT_EQ(speedrun->playback.count, 5u);
    // The fifth sample was written at x 10 × 4 = 40.
    EXPECT_EQ(speedrun->playback[4].x, 40.0f);
    ASSERT_NE(speedrun->ghost, nullptr);
    // A tick with no time passed only decides visibility, from the current room and elapsed time.
    speedrun->ghost->Tick(TICKGROUP_GAME_FRAME, 0.0f);
    EXPECT_FALSE(speedrun->ghost->sprite->visible) << "its rooms are not the start's";

    // In the course's timed room it shows.
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{1, 0});
    game->GetWorldMap().regionMinimum = RoomCoords{1, 0};
    game->GetWorldMap().regionMaximum = RoomCoords{2, 1};
    speedrun->elapsed = 1.5f;
    speedrun->ghost->Tick(TICKGROUP_GAME_FRAME, 0.0f);
    EXPECT_TRUE(speedrun->ghost->sprite->visible);
    // At 1.5 seconds the ghost lies halfway between the samples at times 1 and 2, whose x values
    // are 10 and 20, giving 15.
    EXPECT_FLOAT_EQ(speedrun->ghost->GetComponent<NSpatialComponent>()->GetCurrentState().position.x, 15.0f);
}

TEST_F(LeaderboardRaceTest, WithoutACourseFileTheRaceHasAnEmptyGhost)
{
    WriteCourseFile("OldArcadia", 12.5f, 0, 2);
    // The course's file is removed while the question is open.
    Race("OldArcadia", true);
    EXPECT_TRUE(NMenuMgr::GetInstance()->IsEmpty());
    EXPECT_EQ(programtest::ReadTextFile(GhostPath("Leaderboard Ghost")), "");
    // The race copy exists but is empty, and the ghost has no samples to show.
    EXPECT_TRUE(programtest::PathExists(GhostPath("Leaderboard Ghost")));
    EXPECT_STREQ(NameText(game->GetWorldMap().mapId), "Speedrun Maps");
    EXPECT_EQ(speedrun->playback.count, 0u);
    ASSERT_NE(speedrun->ghost, nullptr);
    speedrun->ghost->Tick(TICKGROUP_GAME_FRAME, 0.0f);
    EXPECT_FALSE(speedrun->ghost->sprite->visible);
}

TEST_F(LeaderboardRaceTest, ACourseOfSeveralWordsOrAFailedCopyRacesNothing)
{
    // A course id of two words would not be one word of the teleport line.
    WriteCourseFile("Old Arcadia", 12.5f, 0, 2);
    {
        LogCapture log;
        Race("Old Arcadia");
        // One log line names both the course and "no race".
        EXPECT_EQ(log.CountLinesWith({"Old Arcadia", "no race"}), 1);
    }
    EXPECT_TRUE(NMenuMgr::GetInstance()->IsEmpty()) << "the page closes";
    EXPECT_FALSE(speedrun->racingLeaderboardGhost);
    EXPECT_STREQ(NameText(game->GetWorldMap().mapId), "Town Interiors") << "nothing moves";
    EXPECT_FALSE(programtest::PathExists(GhostPath("Leaderboard Ghost")));

    // The race copy cannot be written: the old one stays, nothing races.
    WriteCourseFile("OldArcadia", 12.5f, 0, 2);
    ASSERT_TRUE(WriteFile(GhostPath("Leaderboard Ghost"), "old"));
    // A directory sitting at the copy's ".tmp" path makes the copy fail.
    ASSERT_EQ(mkdir((GhostPath("Leaderboard Ghost") + ".tmp").c_str(), 0700), 0);
    {
        LogCapture log;
        Race("OldArcadia");
        EXPECT_EQ(log.CountLinesWith({"could not be copied"}), 1);
    }
    // The earlier race copy keeps its content.
    EXPECT_EQ(programtest::ReadTextFile(GhostPath("Leaderboard Ghost")), "old");
    EXPECT_FALSE(speedrun->racingLeaderboardGhost);
    EXPECT_STREQ(NameText(game->GetWorldMap().mapId), "Town Interiors");
}

}  // namespace
