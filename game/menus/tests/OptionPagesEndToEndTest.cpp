// The game program end to end, on an X server of its own with keys tapped
// through xdotool and time for every fade, its own screenshots read back:
// from the title's list to Options and the game options page, whose five
// rows show lit at their heights; the first row flipped; then the audio
// page, where the master volume steps down; back to the title and out
// through its exit question. The program ends with status 0 (under the
// sanitizers a leak or a bad access would change that) and "Config.ini"
// holds both changes.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/IniFile.h"
#include "engine/menus/tests/MenuProgramSupport.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "game/app/tests/AppTestSupport.h"

namespace {

using namespace programtest;
using menuprogram::IsTextGrey;
using menuprogram::IsWhite;
using menuprogram::Screenshot;

// Pixels of the band around a menu row, across the panels, that pass.
template <class Test>
int CountInPanelRow(const Screenshot& shot, float menuY, Test test)
{
    const int centre = int(menuY * Screenshot::kPixelsPerUnit);
    return shot.Count(40, centre - 12, 600, centre + 13, test);
}

TEST(OptionPagesEndToEnd, TheOptionPagesChangeTheSavedSettings)
{
    if (!EngineProgramRun::CanRun("quorvane"))
        GTEST_SKIP() << "needs the built program, Xvfb and xdotool";
    EngineProgramRun run{apptest::GameProgram()};
    menuprogram::StartAtTitle(run);
    if (HasFatalFailure())
        return;
    menuprogram::Frames frames(run);

    // The prompt, then the list: New Game, Options, Exit. Options opens on
    // its first entry, Game.
    for (const char* key : {"Return", "Down", "Return", "Return"})
        frames.Step(key);
    const Screenshot game(frames.Screenshot());
    ASSERT_TRUE(game.IsComplete()) << run.Log();
    // Back in white, the four spinners in grey.
    EXPECT_GT(CountInPanelRow(game, 640.0f, IsWhite), 100) << "Back, selected";
    for (float row : {256.0f, 320.0f, 384.0f, 448.0f}) {
        SCOPED_TRACE(row);
        EXPECT_GT(CountInPanelRow(game, row, IsTextGrey), 150) << "a spinner";
        EXPECT_EQ(CountInPanelRow(game, row, IsWhite), 0) << "not selected";
    }

    // Down wraps from Back to the first row, "AltDownJump"; Right flips it.
    for (const char* key : {"Down", "Right", "Escape"})
        frames.Step(key);
    // Audio is the fifth entry; on its page Down wraps from Back to the top
    // row, the master volume.
    for (const char* key : {"Down", "Down", "Down", "Down", "Return", "Down", "Left", "Escape", "Escape"})
        frames.Step(key);
    // The title keeps Options selected: Down to Exit, the question on No,
    // Left to Yes.
    for (const char* key : {"Down", "Return", "Left"})
        frames.Step(key);
    menuprogram::Tap(run, "Return", 0.0);

    menuprogram::ExpectEndsWell(run, "the exit question");
    if (HasFatalFailure())
        return;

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
