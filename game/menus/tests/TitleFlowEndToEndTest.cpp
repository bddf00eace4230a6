// The game program end to end, with no command line, on an X server of its
// own, keys tapped with xdotool once the fades are over, its
// own screenshots read back (CRT simulation off, so the room's colours are
// its own): after the splash the prompt over the title picture; Enter gives
// the three rows; New Game opens the randomizer's choice, whose Original
// starts the demo campaign in the town; Alt+F4 ends with status 0 and a save
// naming campaign and map. A second start on that save lists Continue first,
// which brings the same room back; Escape shows the pause page over the
// darkened picture; its Options lead to the game options page, where the
// minimap is switched off, and back in play it has gone; the pause page's
// Title (Yes) gives the list again, and Exit (Yes) ends the program well,
// the setting and the game saved. In demo mode Ctrl+R in play counts down
// and brings back the prompt.

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/IniFile.h"
#include "engine/menus/tests/MenuProgramSupport.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "game/app/tests/AppTestSupport.h"

namespace {

using namespace programtest;
using apptest::GameProgram;
using menuprogram::CountInCentreRow;
using menuprogram::IsTextGrey;
using menuprogram::IsWhite;
using menuprogram::Screenshot;

// The title picture's orange letters.
bool IsTitleOrange(int red, int green, int blue) { return red >= 200 && green >= 60 && green <= 190 && blue <= 90; }
// The highlight behind a selected widget.
bool IsHighlightBlue(int red, int, int blue) { return blue >= 150 && blue - red >= 60; }
// A label's colour, (192, 192, 192), with the font's own edges.
bool IsLabelGrey(int red, int green, int blue)
{
    return red >= 175 && red <= 205 && std::abs(red - green) <= 8 && std::abs(green - blue) <= 8;
}
// The town's sky, #47ACFF.
bool IsSky(int red, int green, int blue)
{
    return std::abs(red - 0x47) <= 24 && std::abs(green - 0xAC) <= 24 && blue >= 0xE0;
}

// Orange pixels where the title's letters stand (left of the minimap).
int TitleLetters(const Screenshot& shot) { return shot.Count(100, 40, 440, 240, IsTitleOrange); }

// Pixels of a main-list row (left-aligned at x 96, text size 0.5) that pass.
template <class Test>
int CountInListRow(const Screenshot& shot, float menuY, Test test)
{
    const int centre = shot.MenuY(menuY);
    return shot.Count(60, centre - 7, 240, centre + 8, test);
}

// The title's list has slid up into place (the slide is the title page's
// own, not a menu fade): its selected first row and its last row are where
// they rest. The snow behind it holds greys of its own, so the last row alone
// does not tell.
inline bool ListSettled(const Screenshot& shot, float firstRow, float lastRow)
{
    return CountInListRow(shot, firstRow, IsWhite) > 80 && CountInListRow(shot, lastRow, IsTextGrey) > 60;
}

// Pixels of a row of the randomizer's choice (left-aligned at x 256, text
// size 0.75) that pass.
template <class Test>
int CountInChoiceRow(const Screenshot& shot, float menuY, Test test)
{
    const int centre = shot.MenuY(menuY);
    return shot.Count(150, centre - 10, 420, centre + 11, test);
}

// The minimap's black field in the picture's top right corner.
bool IsMinimapBlack(int red, int green, int blue) { return red < 30 && green < 30 && blue < 30; }
int MinimapPixels(const Screenshot& shot) { return shot.Count(500, 36, 592, 100, IsMinimapBlack); }

// The text saved for a player's key: the save file's "Value" after the
// key's name is a 32-bit length and the text. Empty when not found.
std::string SavedText(const std::string& save, const std::string& key)
{
    const size_t name = save.find(key);
    const size_t value = name != std::string::npos ? save.find("Value", name + key.size()) : std::string::npos;
    if (value == std::string::npos || value + 9 > save.size())
        return std::string();
    const size_t at = value + 5;
    const uint32_t length = uint32_t(uint8_t(save[at])) | uint32_t(uint8_t(save[at + 1])) << 8 |
                            uint32_t(uint8_t(save[at + 2])) << 16 | uint32_t(uint8_t(save[at + 3])) << 24;
    return length <= save.size() - at - 4 ? save.substr(at + 4, length) : std::string();
}

class TitleFlowEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!EngineProgramRun::CanRun("quorvane"))
            GTEST_SKIP() << "needs the built program, Xvfb and xdotool";
    }

    // Started with the picture's own colours and waited for until the title
    // page is up, has the keyboard and is past its fade.
    static void StartAtTitle(EngineProgramRun& run, bool seed = true)
    {
        if (seed)
            run.SeedConfig(std::string(kSmallWindowConfig) + "CRTSim: false\r\n");
        ASSERT_TRUE(run.Start({{"SDL_AUDIODRIVER", "dummy"}}));
        menuprogram::WaitForFirstPage(run);
    }

    // Waits until the menus have closed for play (the last pause line says
    // so) at least the given number of times.
    static bool WaitForPlay(EngineProgramRun& run, int unpauses)
    {
        return run.WaitFor(
            [&] {
                const std::string log = run.Log();
                int count = 0;
                for (size_t at = log.find(": Unpausing"); at != std::string::npos;
                     at = log.find(": Unpausing", at + 1))
                    ++count;
                const size_t paused = log.rfind(": Pausing");
                return count >= unpauses && (paused == std::string::npos || log.rfind(": Unpausing") > paused);
            });
    }

    // Screenshots, ten frames apart, until one passes the test, 60 at most;
    // the last one taken.
    template <class Test>
    static Screenshot ShotWhen(EngineProgramRun& run, menuprogram::Frames& frames, Test test)
    {
        std::string bytes;
        for (int attempt = 0; attempt < 60; ++attempt) {
            bytes = frames.Screenshot();
            if (Screenshot(bytes).IsComplete() && test(Screenshot(bytes)))
                break;
            run.WaitForFrames(10);
        }
        return Screenshot(bytes);
    }

    static void EndWithAltF4(EngineProgramRun& run)
    {
        ASSERT_TRUE(run.HoldKeys("alt+F4"));
        menuprogram::ExpectEndsWell(run, "Alt+F4");
    }

    // The town's room: mostly sky, no title picture, no list.
    static bool IsTownShown(const Screenshot& shot)
    {
        return shot.Count(0, 0, shot.Width(), shot.Height(), IsSky) > shot.Width() * shot.Height() / 3;
    }
    static void ExpectTown(const Screenshot& shot)
    {
        EXPECT_TRUE(IsTownShown(shot));
        EXPECT_LT(TitleLetters(shot), 50);
        EXPECT_EQ(CountInListRow(shot, 598.0f, IsTextGrey), 0);
    }
};

TEST_F(TitleFlowEndToEnd, ANewGameFromTheTitleIsContinuedOnTheNextStart)
{
    std::string save;
    std::string firstTown;
    {
        EngineProgramRun run(GameProgram());
        StartAtTitle(run);
        if (HasFatalFailure())
            return;
        menuprogram::Frames frames(run);
        const Screenshot prompt = ShotWhen(run, frames, [](const Screenshot& shot) { return TitleLetters(shot) > 1000; });
        ASSERT_TRUE(prompt.IsComplete()) << run.Log();
        EXPECT_GT(TitleLetters(prompt), 1000) << "the title picture";
        // The prompt, bottom-centred at y 656: its highlight and its text.
        EXPECT_GT(prompt.Count(200, 372, 440, 412, IsHighlightBlue), 300);
        EXPECT_GT(prompt.Count(200, 372, 440, 412, IsWhite), 100);
        EXPECT_EQ(prompt.Count(0, 250, prompt.Width(), 330, IsHighlightBlue), 0);

        frames.Step("Return");
        const Screenshot list =
            ShotWhen(run, frames, [](const Screenshot& shot) { return ListSettled(shot, 570.0f, 626.0f); });
        ASSERT_TRUE(list.IsComplete());
        EXPECT_GT(CountInListRow(list, 570.0f, IsWhite), 80) << "New Game, selected";
        for (float row : {598.0f, 626.0f}) {
            SCOPED_TRACE(row);
            EXPECT_GT(CountInListRow(list, row, IsTextGrey), 60);
            EXPECT_EQ(CountInListRow(list, row, IsWhite), 0);
        }

        // New Game opens the randomizer's choice on Original, which starts
        // the designed game.
        frames.Step("Return");
        const Screenshot choice =
            ShotWhen(run, frames, [](const Screenshot& shot) { return CountInChoiceRow(shot, 328.0f, IsWhite) > 100; });
        EXPECT_GT(CountInChoiceRow(choice, 328.0f, IsWhite), 100) << "Original, selected";
        EXPECT_GT(CountInChoiceRow(choice, 384.0f, IsTextGrey), 100) << "Random";
        EXPECT_EQ(CountInChoiceRow(choice, 384.0f, IsWhite), 0);
        frames.Step("Return");
        ASSERT_TRUE(WaitForPlay(run, 1)) << run.Log();
        const Screenshot town = ShotWhen(run, frames, IsTownShown);
        ExpectTown(town);
        EXPECT_GT(MinimapPixels(town), 2000) << "the town's minimap";
        firstTown = town.Bytes();
        EndWithAltF4(run);
        save = ReadTextFile(run.userFolder + "Saves/autosave.ysd");
        EXPECT_EQ(SavedText(save, "CheckpointCampaign_QuickSave"), "HXB.qdd");
        EXPECT_EQ(SavedText(save, "CheckpointMap_QuickSave"), "Town");
    }
    if (HasFailure())
        return;

    EngineProgramRun run(GameProgram());
    ASSERT_EQ(std::system(("mkdir -p '" + run.userFolder + "Saves'").c_str()), 0);
    {
        std::ofstream out(run.userFolder + "Saves/autosave.ysd", std::ios::binary);
        out << save;
    }
    StartAtTitle(run);
    if (HasFatalFailure())
        return;
    menuprogram::Frames frames(run);
    frames.Step("Return");
    const Screenshot list =
        ShotWhen(run, frames, [](const Screenshot& shot) { return ListSettled(shot, 556.0f, 640.0f); });
    ASSERT_TRUE(list.IsComplete());
    EXPECT_GT(CountInListRow(list, 556.0f, IsWhite), 80) << "Continue, first and selected";
    for (float row : {584.0f, 612.0f, 640.0f}) {
        SCOPED_TRACE(row);
        EXPECT_GT(CountInListRow(list, row, IsTextGrey), 60);
    }
    frames.Step("Return");
    // The list closes, then the loading screen does.
    ASSERT_TRUE(WaitForPlay(run, 2)) << run.Log();
    const Screenshot town = ShotWhen(run, frames, IsTownShown);
    ExpectTown(town);
    // The same room from the same place: the pictures agree but for the
    // animated tiles.
    const Screenshot before(firstTown);
    ASSERT_TRUE(before.IsComplete() && town.IsComplete() && before.Width() == town.Width());
    int same = 0;
    for (int y = 0; y < town.Height(); ++y) {
        for (int x = 0; x < town.Width(); ++x) {
            int r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
            before.Get(x, y, r1, g1, b1);
            town.Get(x, y, r2, g2, b2);
            same += std::abs(r1 - r2) + std::abs(g1 - g2) + std::abs(b1 - b2) <= 24 ? 1 : 0;
        }
    }
    EXPECT_GT(same, town.Width() * town.Height() * 9 / 10);

    // Escape pauses: three entries over the darkened picture.
    frames.Step("Escape");
    const Screenshot pause =
        ShotWhen(run, frames, [](const Screenshot& shot) { return CountInCentreRow(shot, 440.0f, IsTextGrey) > 100; });
    EXPECT_GT(CountInCentreRow(pause, 328.0f, IsWhite), 150) << "Resume, selected";
    EXPECT_GT(CountInCentreRow(pause, 384.0f, IsTextGrey), 100) << "Options";
    EXPECT_EQ(CountInCentreRow(pause, 496.0f, IsTextGrey), 0) << "nothing below Title";
    EXPECT_LT(pause.Count(0, 0, pause.Width(), pause.Height(), IsSky), 100) << "the picture darkened";

    // Options, Game, down to "ShowMinimap", Right, back to the pause page
    // and Resume (Up from Options): the minimap has gone.
    for (const char* key : {"Down", "Return", "Return", "Down", "Down", "Down", "Right", "Escape", "Escape", "Up",
                            "Return"})
        frames.Step(key);
    ASSERT_TRUE(WaitForPlay(run, 3)) << run.Log();
    const Screenshot withoutMinimap = ShotWhen(run, frames, IsTownShown);
    EXPECT_TRUE(IsTownShown(withoutMinimap));
    EXPECT_EQ(MinimapPixels(withoutMinimap), 0);

    // Title, Yes: the main list again, Continue first.
    for (const char* key : {"Escape", "Down", "Down", "Return", "Left", "Return"})
        frames.Step(key);
    const Screenshot title =
        ShotWhen(run, frames, [](const Screenshot& shot) { return ListSettled(shot, 556.0f, 640.0f); });
    EXPECT_GT(CountInListRow(title, 556.0f, IsWhite), 80) << "Continue, selected";
    EXPECT_GT(TitleLetters(title), 1000);

    // Exit (Up wraps round to it), Yes: the program ends well, the game saved.
    for (const char* key : {"Up", "Return", "Left"})
        frames.Step(key);
    menuprogram::Tap(run, "Return");
    menuprogram::ExpectEndsWell(run, "Exit");
    if (HasFatalFailure())
        return;
    const std::string saved = ReadTextFile(run.userFolder + "Saves/autosave.ysd");
    EXPECT_EQ(SavedText(saved, "CheckpointCampaign_QuickSave"), "HXB.qdd");
    EXPECT_EQ(SavedText(saved, "CheckpointMap_QuickSave"), "Town");
    NINIFile config;
    LoadINIFile(config, (run.userFolder + "Config/Config.ini").c_str(), true, false, false);
    NString showMinimap;
    ASSERT_TRUE(config.GetValue(NHashedString(), NHashedString("ShowMinimap"), showMinimap));
    EXPECT_FALSE(showMinimap.ToBool()) << showMinimap.c_str();
}

TEST_F(TitleFlowEndToEnd, InDemoModeCtrlRCountsDownToThePrompt)
{
    EngineProgramRun run(GameProgram());
    run.SeedConfig(std::string("DemoMode: true\r\n") + kSmallWindowConfig + "CRTSim: false\r\n");
    StartAtTitle(run, false);
    if (HasFatalFailure())
        return;
    menuprogram::Frames frames(run);
    frames.Step("Return");
    const Screenshot list =
        ShotWhen(run, frames, [](const Screenshot& shot) { return CountInListRow(shot, 570.0f, IsWhite) > 80; });
    EXPECT_EQ(CountInListRow(list, 598.0f, IsTextGrey), 0) << "New Game alone";
    // No question: the randomizer's choice at once, then Original.
    frames.Step("Return");
    frames.Step("Return");
    ASSERT_TRUE(WaitForPlay(run, 1)) << run.Log();
    ExpectTown(ShotWhen(run, frames, IsTownShown));

    ASSERT_TRUE(run.HoldKeys("ctrl+r"));
    const auto countdownShown = [](const Screenshot& shot) {
        return CountInCentreRow(shot, 400.0f, IsLabelGrey) > 100;
    };
    const Screenshot countdown = ShotWhen(run, frames, countdownShown);
    EXPECT_TRUE(countdownShown(countdown));
    EXPECT_EQ(CountInCentreRow(countdown, 480.0f, IsTextGrey) + CountInCentreRow(countdown, 480.0f, IsWhite), 0)
        << "no Resume";
    // Seconds of the program's clock, which its frames drive.
    const double shownAt = run.Report().clock;
    const Screenshot prompt = ShotWhen(run, frames, [](const Screenshot& shot) { return TitleLetters(shot) > 1000; });
    const double waited = run.Report().clock - shownAt;
    EXPECT_GT(TitleLetters(prompt), 1000);
    EXPECT_GT(prompt.Count(200, 372, 440, 412, IsHighlightBlue), 300) << "the press-start prompt";
    EXPECT_GT(waited, 3.0) << "about six seconds of the countdown";
    EndWithAltF4(run);
}

}  // namespace
