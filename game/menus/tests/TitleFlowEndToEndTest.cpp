// The game program end to end, with no command line, on an X server of its
// own, keys tapped with xdotool and each step given time for the fades, its
// own screenshots read back (CRT simulation off, so the room's colours are
// its own): after the splash the prompt over the title picture; Enter gives
// the three rows; New Game starts the demo campaign in the town; Alt+F4 ends
// with status 0 and a save naming campaign and map. A second start on that
// save lists Continue first, which brings the same room back; Escape shows
// the pause page over the darkened picture, its Title (Yes) the list again,
// and Exit (Yes) ends the program well. In demo mode Ctrl+R in play counts
// down and brings back the prompt.

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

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
bool IsHighlightBlue(int red, int green, int blue) { return blue >= 150 && blue - red >= 60; }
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
    const int centre = int(menuY * Screenshot::kPixelsPerUnit);
    return shot.Count(60, centre - 7, 240, centre + 8, test);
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
        ASSERT_TRUE(run.WaitForLogLine(kFramesRunning, kStartTimeout)) << run.Stderr() << run.Log();
        ASSERT_TRUE(run.WaitForLogLine("Pausing", kStartTimeout)) << run.Stderr() << run.Log();
        ASSERT_TRUE(run.FocusWindow()) << "the window never showed";
        menuprogram::Pause(3.0);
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
            },
            kStartTimeout);
    }

    // Screenshots until one passes the test, for a minute at most (a busy
    // machine draws a frame every few seconds, and the fades follow the
    // frames); the last one taken.
    template <class Test>
    static Screenshot ShotWhen(menuprogram::Frames& frames, Test test)
    {
        std::string bytes;
        for (int attempt = 0; attempt < 30; ++attempt) {
            bytes = frames.Screenshot();
            if (Screenshot(bytes).IsComplete() && test(Screenshot(bytes)))
                break;
            menuprogram::Pause(1.0);
        }
        return Screenshot(bytes);
    }

    static void EndWithAltF4(EngineProgramRun& run)
    {
        ASSERT_TRUE(run.HoldKeys("alt+F4"));
        const int status = run.WaitForExit(kExitTimeout);
        ASSERT_NE(status, -1) << "Alt+F4 did not end the program\n" << run.Stderr();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << run.Stderr();
        EXPECT_EQ(WEXITSTATUS(status), 0) << run.Stderr();
    }

    // The town's room: mostly sky, no title picture, no list.
    static bool IsTownShown(const Screenshot& shot)
    {
        return shot.Count(0, 0, Screenshot::kWidth, Screenshot::kHeight, IsSky) >
               Screenshot::kWidth * Screenshot::kHeight / 3;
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
        const Screenshot prompt = ShotWhen(frames, [](const Screenshot& shot) { return TitleLetters(shot) > 1000; });
        ASSERT_TRUE(prompt.IsComplete()) << run.Log();
        EXPECT_GT(TitleLetters(prompt), 1000) << "the title picture";
        // The prompt, bottom-centred at y 656: its highlight and its text.
        EXPECT_GT(prompt.Count(200, 372, 440, 412, IsHighlightBlue), 300);
        EXPECT_GT(prompt.Count(200, 372, 440, 412, IsWhite), 100);
        EXPECT_EQ(prompt.Count(0, 250, Screenshot::kWidth, 330, IsHighlightBlue), 0);

        frames.Step("Return");
        const Screenshot list =
            ShotWhen(frames, [](const Screenshot& shot) { return CountInListRow(shot, 626.0f, IsTextGrey) > 60; });
        ASSERT_TRUE(list.IsComplete());
        EXPECT_GT(CountInListRow(list, 570.0f, IsWhite), 80) << "New Game, selected";
        for (float row : {598.0f, 626.0f}) {
            SCOPED_TRACE(row);
            EXPECT_GT(CountInListRow(list, row, IsTextGrey), 60);
            EXPECT_EQ(CountInListRow(list, row, IsWhite), 0);
        }

        frames.Step("Return");
        ASSERT_TRUE(WaitForPlay(run, 1)) << run.Log();
        const Screenshot town = ShotWhen(frames, IsTownShown);
        ExpectTown(town);
        firstTown = town.Bytes();
        EndWithAltF4(run);
        save = ReadTextFile(run.userFolder + "Saves/autosave.ysd");
        EXPECT_NE(save.find("HXB.qdd"), std::string::npos);
        EXPECT_NE(save.find("Town"), std::string::npos);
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
        ShotWhen(frames, [](const Screenshot& shot) { return CountInListRow(shot, 640.0f, IsTextGrey) > 60; });
    ASSERT_TRUE(list.IsComplete());
    EXPECT_GT(CountInListRow(list, 556.0f, IsWhite), 80) << "Continue, first and selected";
    for (float row : {584.0f, 612.0f, 640.0f}) {
        SCOPED_TRACE(row);
        EXPECT_GT(CountInListRow(list, row, IsTextGrey), 60);
    }
    frames.Step("Return");
    // The list closes, then the loading screen does.
    ASSERT_TRUE(WaitForPlay(run, 2)) << run.Log();
    const Screenshot town = ShotWhen(frames, IsTownShown);
    ExpectTown(town);
    // The same room from the same place: the pictures agree but for the
    // animated tiles.
    const Screenshot before(firstTown);
    int same = 0;
    for (int y = 0; y < Screenshot::kHeight; ++y) {
        for (int x = 0; x < Screenshot::kWidth; ++x) {
            int r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
            before.Get(x, y, r1, g1, b1);
            town.Get(x, y, r2, g2, b2);
            same += std::abs(r1 - r2) + std::abs(g1 - g2) + std::abs(b1 - b2) <= 24 ? 1 : 0;
        }
    }
    EXPECT_GT(same, Screenshot::kWidth * Screenshot::kHeight * 9 / 10);

    // Escape pauses: three entries over the darkened picture.
    frames.Step("Escape");
    const Screenshot pause =
        ShotWhen(frames, [](const Screenshot& shot) { return CountInCentreRow(shot, 440.0f, IsTextGrey) > 100; });
    EXPECT_GT(CountInCentreRow(pause, 328.0f, IsWhite), 150) << "Resume, selected";
    EXPECT_GT(CountInCentreRow(pause, 384.0f, IsTextGrey), 100) << "Options";
    EXPECT_EQ(CountInCentreRow(pause, 496.0f, IsTextGrey), 0) << "nothing below Title";
    EXPECT_LT(pause.Count(0, 0, Screenshot::kWidth, Screenshot::kHeight, IsSky), 100) << "the picture darkened";

    // Title, Yes: the main list again, Continue first.
    for (const char* key : {"Down", "Down", "Return", "Left", "Return"})
        frames.Step(key);
    const Screenshot title =
        ShotWhen(frames, [](const Screenshot& shot) { return CountInListRow(shot, 640.0f, IsTextGrey) > 60; });
    EXPECT_GT(CountInListRow(title, 556.0f, IsWhite), 80) << "Continue, selected";
    EXPECT_GT(TitleLetters(title), 1000);

    // Exit (Up wraps round to it), Yes: the program ends well, the game saved.
    for (const char* key : {"Up", "Return", "Left"})
        frames.Step(key);
    menuprogram::Tap(run, "Return", 0.0);
    const int status = run.WaitForExit(kExitTimeout);
    ASSERT_NE(status, -1) << "Exit did not end the program\n" << run.Stderr();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << run.Stderr();
    EXPECT_EQ(WEXITSTATUS(status), 0) << run.Stderr();
    const std::string saved = ReadTextFile(run.userFolder + "Saves/autosave.ysd");
    EXPECT_NE(saved.find("HXB.qdd"), std::string::npos);
    EXPECT_NE(saved.find("Town"), std::string::npos);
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
        ShotWhen(frames, [](const Screenshot& shot) { return CountInListRow(shot, 570.0f, IsWhite) > 80; });
    EXPECT_EQ(CountInListRow(list, 598.0f, IsTextGrey), 0) << "New Game alone";
    frames.Step("Return");
    ASSERT_TRUE(WaitForPlay(run, 1)) << run.Log();
    ExpectTown(ShotWhen(frames, IsTownShown));

    ASSERT_TRUE(run.HoldKeys("ctrl+r"));
    const auto countdownShown = [](const Screenshot& shot) {
        return CountInCentreRow(shot, 400.0f, IsLabelGrey) > 100;
    };
    const Screenshot countdown = ShotWhen(frames, countdownShown);
    EXPECT_TRUE(countdownShown(countdown));
    EXPECT_EQ(CountInCentreRow(countdown, 480.0f, IsTextGrey) + CountInCentreRow(countdown, 480.0f, IsWhite), 0)
        << "no Resume";
    const auto shownAt = std::chrono::steady_clock::now();
    const Screenshot prompt = ShotWhen(frames, [](const Screenshot& shot) { return TitleLetters(shot) > 1000; });
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - shownAt).count();
    EXPECT_GT(TitleLetters(prompt), 1000);
    EXPECT_GT(prompt.Count(200, 372, 440, 412, IsHighlightBlue), 300) << "the press-start prompt";
    EXPECT_GT(waited, 3.0) << "about six seconds of the countdown";
    EndWithAltF4(run);
}

}  // namespace
