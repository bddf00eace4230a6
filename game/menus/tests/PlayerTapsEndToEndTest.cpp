// The game program under a player's hands on a slow machine: its frames
// capped at 10 and at 20 a second from outside, its clock its own (no fixed
// step), and keys tapped for 50 to 90 ms of the clock, each one right after
// the tap that opened a page, while the pages fade, or closed the console.
// Each tap moves one row, on the page it was made toward. What passes is
// read from the program's reports once its fades are over. In play, a tap
// walks the Player about as long as the key was down.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "engine/menus/tests/MenuProgramSupport.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/world/PlayerMovement.h"

namespace {

using namespace programtest;

// A small window and the picture as it is; no fixed engine step, so the
// fades and repeats run on the slow frames' own time, as a player's do.
const char* const kSlowPlayerConfig =
    "DoLogging: true\r\n"
    "ShowInitWarnings: true\r\n"
    "CRTSim: false\r\n"
    "\r\n"
    "[Video]\r\n"
    "WidthWindowed: 640\r\n"
    "HeightWindowed: 480\r\n"
    "Fullscreen: false\r\n"
    "FullscreenWindowed: false\r\n"
    "VSync: false\r\n";

class PlayerTapsEndToEnd : public ::testing::Test {
protected:
    // The program at its first page, with the slow player's settings.
    static void StartAtTheTitle(EngineProgramRun& run)
    {
        ASSERT_TRUE(EngineProgramRun::CanRun("quorvane")) << "needs the built program, Xvfb and xdotool";
        run.SeedConfig(kSlowPlayerConfig);
        ASSERT_TRUE(run.Start({{"SDL_AUDIODRIVER", "dummy"}}));
        menuprogram::WaitForFirstPage(run);
    }

    // The report once no page fades and a few frames have gone by since the
    // taps: what the taps did.
    static ProgramReport Settled(EngineProgramRun& run)
    {
        const uint64_t from = run.Report().frame;
        EXPECT_TRUE(run.WaitFor([&] {
            const ProgramReport report = run.Report();
            return report.MenusSettled() && report.frame >= from + 4 && report.keysDown.empty();
        })) << run.waitFailure;
        return run.Report();
    }
};

TEST_F(PlayerTapsEndToEnd, EachTapRightAfterAPageOpensMovesOneRowOnThatPage)
{
    EngineProgramRun run(apptest::GameProgram());
    StartAtTheTitle(run);
    if (HasFatalFailure())
        return;

    for (const double framesPerSecond : {10.0, 20.0}) {
        SCOPED_TRACE(std::to_string(int(framesPerSecond)) + " frames a second");
        FramePacer pacer(run, framesPerSecond);
        if (framesPerSecond == 10.0) {
            // The prompt: Enter shows the list (New Game first, no save),
            // Down right behind it goes one row.
            ASSERT_TRUE(TapLikeAPlayer(run.server, "Return", 60));
            ASSERT_TRUE(TapLikeAPlayer(run.server, "Down", 70));
            ProgramReport report = Settled(run);
            EXPECT_EQ(report.menus, 1);
            EXPECT_EQ(report.selected, 1) << "Options";
            ASSERT_TRUE(TapLikeAPlayer(run.server, "Up", 80));
            report = Settled(run);
            EXPECT_EQ(report.selected, 0) << "New Game";
        }

        // New Game opens the randomizer's page while the list fades out; the
        // Down and the Down after it were made toward that page.
        ASSERT_TRUE(TapLikeAPlayer(run.server, "Return", 50));
        ASSERT_TRUE(TapLikeAPlayer(run.server, "Down", 90));
        ProgramReport report = Settled(run);
        EXPECT_EQ(report.menus, 2) << "the randomizer's page, over the title's";
        EXPECT_EQ(report.selected, 1) << "Random";
        ASSERT_TRUE(TapLikeAPlayer(run.server, "Down", 60));
        report = Settled(run);
        EXPECT_EQ(report.selected, 2) << "Seed";

        // Escape goes back to the list; Up right behind it goes to the
        // list's last row (it wraps), not the randomizer's.
        ASSERT_TRUE(TapLikeAPlayer(run.server, "Escape", 70));
        ASSERT_TRUE(TapLikeAPlayer(run.server, "Up", 70));
        report = Settled(run);
        EXPECT_EQ(report.menus, 1);
        EXPECT_EQ(report.selected, 2) << "Exit";
        ASSERT_TRUE(TapLikeAPlayer(run.server, "Down", 50));
        report = Settled(run);
        EXPECT_EQ(report.selected, 0) << "New Game";

        // The console's key closes the console; Down right behind it is the
        // list's, not lost in the frame that closed it.
        ASSERT_TRUE(TapLikeAPlayer(run.server, "grave", 60));
        report = Settled(run);
        EXPECT_TRUE(report.console);
        ASSERT_TRUE(TapLikeAPlayer(run.server, "grave", 60));
        ASSERT_TRUE(TapLikeAPlayer(run.server, "Down", 70));
        report = Settled(run);
        EXPECT_FALSE(report.console);
        EXPECT_EQ(report.selected, 1) << "Options";
        ASSERT_TRUE(TapLikeAPlayer(run.server, "Up", 60));
        report = Settled(run);
        EXPECT_EQ(report.selected, 0) << "New Game";
        if (HasFailure())
            break;
    }
    menuprogram::Tap(run, "alt+F4");
    menuprogram::ExpectEndsWell(run, "Alt+F4");
}

// In the town square, taps of Right as a player makes them at 10 and 20
// frames a second: each one walks the Player, and no further than the key
// was down plus the frame that sees the release (the keys are read once a
// frame) and one frame of the pacer's lateness, at the walking speed. A
// release seen late would carry the Player on.
TEST_F(PlayerTapsEndToEnd, EachTapOfRightWalksAboutAsLongAsTheKeyWasDown)
{
    EngineProgramRun run(apptest::GameProgram());
    StartAtTheTitle(run);
    if (HasFatalFailure())
        return;
    // The prompt, New Game, Original: the designed game, in the town square.
    for (int page = 0; page < 3; ++page) {
        ASSERT_TRUE(TapLikeAPlayer(run.server, "Return", 60));
        Settled(run);
    }
    // In play, the Player standing still: the same place over a few frames.
    const auto standing = [&run] {
        double x = -1.0;
        double y = -1.0;
        uint64_t since = 0;
        EXPECT_TRUE(run.WaitFor([&] {
            const ProgramReport report = run.Report();
            const double nowX = report.ReportValue("player_x", -1.0);
            const double nowY = report.ReportValue("player_y", -1.0);
            if (!report.valid || report.menus != 0 || report.paused || nowX != x || nowY != y ||
                !report.keysDown.empty()) {
                x = nowX;
                y = nowY;
                since = report.frame;
                return false;
            }
            return report.frame >= since + 4;
        })) << run.waitFailure << run.Report().text;
        return x;
    };
    double x = standing();
    ASSERT_GT(x, 0.0) << "no player in the report";

    for (const double framesPerSecond : {10.0, 20.0}) {
        FramePacer pacer(run, framesPerSecond);
        for (const int milliseconds : {50, 70, 90}) {
            char tap[64];
            std::snprintf(tap, sizeof(tap), "a %d ms tap at %d frames a second", milliseconds, int(framesPerSecond));
            SCOPED_TRACE(tap);
            ASSERT_TRUE(TapLikeAPlayer(run.server, "Right", milliseconds));
            const double after = standing();
            const double walked = after - x;
            const double most = PlayerMovement::kLandWalkSpeed * (milliseconds / 1000.0 + 2.0 / framesPerSecond);
            EXPECT_GT(walked, 0.5) << "the tap was lost";
            EXPECT_LE(walked, most);
            std::printf("%s walked %.2f units (at most %.2f)\n", tap, walked, most);
            x = after;
        }
    }
    menuprogram::Tap(run, "alt+F4");
    menuprogram::ExpectEndsWell(run, "Alt+F4");
}

}  // namespace
