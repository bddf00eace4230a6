// The game program end to end, on an X server of its own with keys tapped
// through xdotool once every fade is over, its own screenshots read back, in
// a wide window: from the title's list to Options and the game options
// page, whose five rows show lit at their heights; the first row flipped;
// the audio page, where the master volume steps down; then the CRT page,
// whose tuning picture shows right of the centre over a picture that is not
// darkened; the Shape page, where five steps of the overscan magnify the
// picture; the simulation switched off, which leaves the flat picture
// between dark side bars; back to the title and out through its exit
// question. The program ends well and "Config.ini" holds every change.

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

// A 16:9 window: the flat picture keeps its shape between side bars.
const char* const kWideWindowConfig =
    "DoLogging: true\r\n"
    "FixedEngineFPS: 30\r\n"
    "\r\n"
    "[Video]\r\n"
    "WidthWindowed: 852\r\n"
    "HeightWindowed: 480\r\n"
    "Fullscreen: false\r\n"
    "FullscreenWindowed: false\r\n"
    "VSync: false\r\n";

// Pixels of the band around a menu row, across the panels, that pass.
template <class Test>
int CountInPanelRow(const Screenshot& shot, float menuY, Test test)
{
    return shot.Count(shot.MenuX(64.0f), shot.MenuY(menuY - 19.2f), shot.MenuX(960.0f), shot.MenuY(menuY + 20.8f),
                      test);
}

// The CRT page's blue panel over the tuning picture's black, and over
// anything else.
bool IsPanelOverTuner(int red, int, int blue) { return red < 10 && blue > 120; }
// The static of the picture, not darkened by a backdrop.
bool IsBright(int red, int green, int blue) { return red + green + blue > 360; }
// The tuning picture's blue grid lines.
bool IsGridBlue(int red, int green, int blue) { return blue > 150 && red < 50 && green < 130; }
bool IsBlack(int red, int green, int blue) { return red < 16 && green < 16 && blue < 16; }
bool IsNotBlack(int red, int green, int blue) { return !IsBlack(red, green, blue); }

// How far apart the tuning picture's outermost vertical grid lines stand,
// pixels: of the columns right of the centre, those grid-blue in a third of
// the rows across the picture's upper half (the ball and the static leave
// the others alone); -1 without any.
int GridWidth(const Screenshot& shot)
{
    const int top = shot.MenuY(176.0f);
    const int bottom = shot.MenuY(368.0f);
    int first = -1;
    int last = -1;
    for (int x = shot.Width() / 2; x < shot.Width() / 2 + 300; ++x) {
        if (shot.Count(x, top, x + 1, bottom, IsGridBlue) * 3 >= bottom - top) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return first < 0 ? -1 : last - first;
}

TEST(OptionPagesEndToEnd, TheOptionPagesChangeTheSavedSettings)
{
    if (!EngineProgramRun::CanRun("quorvane"))
        GTEST_SKIP() << "needs the built program, Xvfb and xdotool";
    EngineProgramRun run{apptest::GameProgram()};
    run.SeedConfig(kWideWindowConfig);
    ASSERT_TRUE(run.Start({{"SDL_AUDIODRIVER", "dummy"}}));
    menuprogram::WaitForFirstPage(run);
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
    for (const char* key : {"Down", "Down", "Down", "Down", "Return", "Down", "Left", "Escape"})
        frames.Step(key);

    // Up from Audio to CRT.
    for (const char* key : {"Up", "Up", "Up", "Return"})
        frames.Step(key);
    const Screenshot crt(frames.Screenshot());
    ASSERT_TRUE(crt.IsComplete());
    // The tuning picture right of the centre shows beside the panel: only
    // its grid lines are panel blue there (a panel over it would tint its
    // black too); left of the centre the panel covers the static.
    const int tunerTop = crt.MenuY(240.0f);
    const int tunerBottom = crt.MenuY(480.0f);
    const int tunerArea = (crt.MenuX(838.0f) - crt.MenuX(662.0f)) * (tunerBottom - tunerTop);
    EXPECT_LT(crt.Count(crt.MenuX(662.0f), tunerTop, crt.MenuX(838.0f), tunerBottom, IsPanelOverTuner),
              tunerArea / 4);
    EXPECT_LT(crt.Count(crt.MenuX(186.0f), tunerTop, crt.MenuX(362.0f), tunerBottom, IsPanelOverTuner),
              tunerArea / 50);
    // Between the panel and the picture the static is as bright as it is.
    const int stripArea = (crt.MenuX(628.0f) - crt.MenuX(604.0f)) * (crt.MenuY(480.0f) - crt.MenuY(160.0f));
    EXPECT_GT(crt.Count(crt.MenuX(604.0f), crt.MenuY(160.0f), crt.MenuX(628.0f), crt.MenuY(480.0f), IsBright),
              stripArea / 2)
        << "the picture is not darkened";

    // Down wraps from Back to the spinner, then Shape; on the Shape page Down
    // wraps from Back to the field of view, then "Overscan".
    for (const char* key : {"Down", "Down", "Return", "Down", "Down"})
        frames.Step(key);
    const Screenshot unmagnified(frames.Screenshot());
    for (int step = 0; step < 5; ++step)
        frames.Step("Right");
    const Screenshot magnified(frames.Screenshot());
    ASSERT_TRUE(unmagnified.IsComplete() && magnified.IsComplete());
    EXPECT_GT(GridWidth(unmagnified), 50);
    EXPECT_GT(float(GridWidth(magnified)), float(GridWidth(unmagnified)) * 1.04f) << "the picture magnified";
    // Back on the CRT page Shape is still selected; Up to the spinner.
    for (const char* key : {"Escape", "Up", "Right"})
        frames.Step(key);
    const Screenshot flat(frames.Screenshot());
    ASSERT_TRUE(flat.IsComplete());
    // The flat picture keeps its shape between black bars at both sides,
    // where the tube stood in its dark surround.
    const int bar = flat.Width() / 14;
    for (int left : {0, flat.Width() - bar}) {
        SCOPED_TRACE(left);
        EXPECT_EQ(flat.Count(left, 0, left + bar, flat.Height(), IsBlack), bar * flat.Height());
    }
    for (int left : {bar + 20, flat.Width() - bar - 60}) {
        SCOPED_TRACE(left);
        EXPECT_GT(flat.Count(left, 0, left + 40, flat.Height(), IsNotBlack), 40 * flat.Height() * 85 / 100);
    }

    // The title keeps Options selected: Down to Exit, the question on No,
    // Left to Yes.
    for (const char* key : {"Escape", "Escape", "Down", "Return", "Left"})
        frames.Step(key);
    menuprogram::Tap(run, "Return");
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
    NString overscan;
    ASSERT_TRUE(config.GetValue(NHashedString("CRT"), NHashedString("Overscan"), overscan));
    EXPECT_GT(overscan.ToFloat(), 1.0f) << overscan.c_str();
    NString crtSim;
    ASSERT_TRUE(config.GetValue(NHashedString("Video"), NHashedString("CRTSim"), crtSim));
    EXPECT_FALSE(crtSim.ToBool()) << crtSim.c_str();
}

}  // namespace
