// The game program end to end, on an X server of its own with keys tapped
// through xdotool and time for every fade: from the title page to Options
// and the game options page, whose five rows a screenshot shows lit at their
// heights; the first row flipped; then the audio page, where the master
// volume steps down; back to the title and out through its exit question.
// The program ends with status 0 (under the sanitizers a leak or a bad access
// would change that) and "Config.ini" holds both changes.

#include <sys/wait.h>

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/IniFile.h"
#include "engine/menus/tests/MenuProgramSupport.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "game/app/tests/AppTestSupport.h"

namespace {

using namespace programtest;

TEST(OptionPagesEndToEnd, TheGameOptionsAndAudioPagesChangeTheSavedSettings)
{
    if (!EngineProgramRun::CanRun("quorvane"))
        GTEST_SKIP() << "needs the built program, Xvfb and xdotool";
    EngineProgramRun run{apptest::GameProgram()};
    menuprogram::StartAtTitle(run);
    if (HasFatalFailure())
        return;
    menuprogram::Frames frames(run);

    // Title: New Game, Options, Exit. Options opens on its first entry, Game.
    frames.Step("Down");
    frames.Step("Return");
    frames.Step("Return");
    const menuprogram::Screenshot page(frames.Screenshot());
    ASSERT_TRUE(page.IsComplete()) << run.Log();
    // Inside the panels' borders: Back in white, the four spinners in grey.
    EXPECT_GT(page.CountInRow(640.0f, menuprogram::IsWhite, 40, 600), 100) << "Back, selected";
    for (float row : {256.0f, 320.0f, 384.0f, 448.0f}) {
        SCOPED_TRACE(row);
        EXPECT_GT(page.CountInRow(row, menuprogram::IsTextGrey, 40, 600), 150) << "a spinner";
        EXPECT_EQ(page.CountInRow(row, menuprogram::IsWhite, 40, 600), 0) << "not selected";
    }

    // Down wraps from Back to the first row, "AltDownJump"; Right flips it.
    frames.Step("Down");
    frames.Step("Right");
    frames.Step("Escape");
    // Up from Game wraps to Back; four more reach Audio, the fourth entry
    // from the end.
    for (int i = 0; i < 5; ++i)
        frames.Step("Up");
    frames.Step("Return");
    // Down wraps from Back to the top row, the master volume.
    frames.Step("Down");
    frames.Step("Left");
    frames.Step("Escape");
    frames.Step("Escape");
    // The title keeps Options selected: Down to Exit, the question on No,
    // Left to Yes.
    frames.Step("Down");
    frames.Step("Return");
    frames.Step("Left");
    menuprogram::Tap(run, "Return", 0.0);

    const int status = run.WaitForExit(kExitTimeout);
    ASSERT_NE(status, -1) << "the exit question did not end the program\n" << run.Stderr();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << run.Stderr();
    EXPECT_EQ(WEXITSTATUS(status), 0) << run.Stderr();

    NINIFile config;
    LoadINIFile(config, (run.userFolder + "Config/Config.ini").c_str(), true, false, false);
    NString altDownJump;
    ASSERT_TRUE(config.GetValue(NHashedString("Input"), NHashedString("AltDownJump"), altDownJump));
    EXPECT_TRUE(altDownJump.ToBool()) << altDownJump.c_str();
    NString master;
    ASSERT_TRUE(config.GetValue(NHashedString("Audio"), NHashedString("MasterVolume"), master));
    const float volume = master.ToFloat();
    EXPECT_LT(volume, 0.7f) << master.c_str();
    EXPECT_GT(volume, 0.6f) << master.c_str();
    EXPECT_NEAR(volume * 100.0f, std::round(volume * 100.0f), 1e-3f) << "whole hundredths: " << master.c_str();
}

}  // namespace
