// The engine program end to end: after the studio splash it shows the stock
// title page; a Print Screen screenshot taken once the page's fade is over
// shows its three buttons in their rows (New Game selected, in white, the
// others grey); and keys on the real X display, each tapped and given time
// for the fades, answer the exit question: Down, Down, Enter (the question,
// on No), Left (Yes), Enter. The program then ends with status 0 (under the
// sanitizers a leak or bad access would change that) and has saved
// "Config.ini". A tap made while the program waits at the test's gate moves
// the selection one row however long the test takes to let the key go: a
// test starved of the processor must not hold a key into the menus' repeat.
// Two taps made between two frames, as on a machine drawing a few frames a
// second, move it two rows.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/menus/tests/MenuProgramSupport.h"
#include "engine/shell/tests/ProgramTestSupport.h"

namespace {

using namespace programtest;
using menuprogram::CountInCentreRow;
using menuprogram::IsTextGrey;
using menuprogram::IsWhite;

// The title page's rows, menu units: New Game, Options, Exit.
constexpr float kTitleRows[3] = {520.0f, 576.0f, 632.0f};

// A run at the title page, past its fade, with the keyboard focus.
class TitleEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!EngineProgramRun::CanRun())
            GTEST_SKIP() << "needs the built program, Xvfb and xdotool";
        menuprogram::StartAtTitle(run);
    }

    // A screenshot shows the selected row in white and the others in grey,
    // with no white.
    void ExpectSelectedRow(menuprogram::Frames& frames, int selected)
    {
        const menuprogram::Screenshot shot(frames.Screenshot());
        ASSERT_TRUE(shot.IsComplete()) << run.Log();
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(kTitleRows[row]);
            if (row == selected) {
                EXPECT_GT(CountInCentreRow(shot, kTitleRows[row], IsWhite), 200);
                continue;
            }
            EXPECT_GT(CountInCentreRow(shot, kTitleRows[row], IsTextGrey), 150);
            EXPECT_EQ(CountInCentreRow(shot, kTitleRows[row], IsWhite), 0);
        }
        // Nothing of them between and below the rows.
        EXPECT_EQ(CountInCentreRow(shot, 680.0f, IsWhite) + CountInCentreRow(shot, 680.0f, IsTextGrey), 0);
    }

    EngineProgramRun run;
};

TEST_F(TitleEndToEnd, TheTitleShowsItsButtonsAndItsExitQuestionEndsTheRun)
{
    menuprogram::Frames frames(run);
    ExpectSelectedRow(frames, 0);

    // Down twice to Exit; Enter asks (fades out the title page, fades the
    // question in, on No); Left to Yes; Enter closes it and the program ends
    // once the title page is on top again.
    frames.Step("Down");
    frames.Step("Down");
    frames.Step("Return");
    frames.Step("Left");
    EXPECT_EQ(run.Log().find("Exiting"), std::string::npos) << "not before Yes";
    menuprogram::Tap(run, "Return");

    menuprogram::ExpectEndsWell(run, "the exit question");
    EXPECT_NE(run.Log().find("Exiting"), std::string::npos);
    const std::string config = ReadTextFile(run.userFolder + "Config/Config.ini");
    EXPECT_NE(config.find("WidthWindowed: 640"), std::string::npos) << config;
    EXPECT_NE(config.find("[Audio]"), std::string::npos) << config;
}

TEST_F(TitleEndToEnd, ATapMovesTheSelectionOneRowHoweverSlowlyTheTestLetsItGo)
{
    const int down = KeyScancode("Down");
    ASSERT_TRUE(run.HoldAtNextFrame()) << run.waitFailure;
    ASSERT_TRUE(run.server.Xdotool("keydown Down"));
    ASSERT_TRUE(run.StepUntil([&](const ProgramReport& report) { return report.KeyFrames(down) > 0; }))
        << run.waitFailure;
    const ProgramReport pressed = run.Report();
    EXPECT_EQ(pressed.KeyFrames(down), 1u);
    // The test loses the processor for longer than the repeat's delay (the
    // program, left running, would draw some thirty frames meanwhile).
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(run.Report().frame, pressed.frame) << "no frame while the program waits at the gate";
    ASSERT_TRUE(run.server.Xdotool("keyup Down"));
    EXPECT_TRUE(run.StepUntil([&](const ProgramReport& report) { return report.KeyFrames(down) == 0; }))
        << run.waitFailure;
    run.OpenGate();

    // Options, the next row, is selected.
    ASSERT_TRUE(menuprogram::WaitForSettledMenus(run)) << run.waitFailure;
    menuprogram::Frames frames(run);
    ExpectSelectedRow(frames, 1);
}

TEST_F(TitleEndToEnd, TwoTapsBetweenTwoFramesMoveTheSelectionTwoRows)
{
    const int down = KeyScancode("Down");
    ASSERT_TRUE(run.HoldAtNextFrame()) << run.waitFailure;
    // Both taps reach the program's next event pump together. The pause
    // between them keeps SDL from taking the second for a key repeat.
    ASSERT_TRUE(run.server.Xdotool("key --delay 40 Down Down"));
    std::vector<uint32_t> downFrames;
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_TRUE(run.HoldAtNextFrame()) << run.waitFailure;
        downFrames.push_back(run.Report().KeyFrames(down));
    }
    run.OpenGate();
    // Each press is down for a frame of its own, with a frame up between.
    EXPECT_EQ(downFrames, (std::vector<uint32_t>{1, 0, 1, 0}));

    ASSERT_TRUE(menuprogram::WaitForSettledMenus(run)) << run.waitFailure;
    menuprogram::Frames frames(run);
    ExpectSelectedRow(frames, 2);
}

}  // namespace
