// The engine program end to end: after the studio splash it shows the stock
// title page; a Print Screen screenshot taken once the page's fade is over
// shows its three buttons in their rows (New Game selected, in white, the
// others grey); and keys on the real X display, each tapped and given time
// for the fades, answer the exit question: Down, Down, Enter (the question,
// on No), Left (Yes), Enter. The program then ends with status 0 (under the
// sanitizers a leak or bad access would change that) and has saved
// "Config.ini".

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/menus/tests/MenuProgramSupport.h"
#include "engine/shell/tests/ProgramTestSupport.h"

namespace {

using namespace programtest;
using menuprogram::CountInCentreRow;
using menuprogram::IsTextGrey;
using menuprogram::IsWhite;

TEST(TitleEndToEnd, TheTitleShowsItsButtonsAndItsExitQuestionEndsTheRun)
{
    if (!EngineProgramRun::CanRun())
        GTEST_SKIP() << "needs the built program, Xvfb and xdotool";
    EngineProgramRun run;
    menuprogram::StartAtTitle(run);
    if (HasFatalFailure())
        return;
    menuprogram::Frames frames(run);
    const menuprogram::Screenshot shot(frames.Screenshot());
    ASSERT_TRUE(shot.IsComplete()) << run.Log();
    // New Game (selected) in white; Options and Exit in grey, with no white.
    EXPECT_GT(CountInCentreRow(shot, 520.0f, IsWhite), 200);
    for (float row : {576.0f, 632.0f}) {
        SCOPED_TRACE(row);
        EXPECT_GT(CountInCentreRow(shot, row, IsTextGrey), 150);
        EXPECT_EQ(CountInCentreRow(shot, row, IsWhite), 0);
    }
    // Nothing of them between and below the rows.
    EXPECT_EQ(CountInCentreRow(shot, 680.0f, IsWhite) + CountInCentreRow(shot, 680.0f, IsTextGrey), 0);

    // Down twice to Exit; Enter asks (fades out the title page, fades the
    // question in, on No); Left to Yes; Enter closes it and the program ends
    // once the title page is on top again.
    frames.Step("Down");
    frames.Step("Down");
    frames.Step("Return");
    frames.Step("Left");
    EXPECT_EQ(run.Log().find("Exiting"), std::string::npos) << "not before Yes";
    menuprogram::Tap(run, "Return");

    const int status = run.WaitForExit();
    ASSERT_NE(status, -1) << "the exit question did not end the program\n" << run.Stderr();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << run.Stderr();
    EXPECT_EQ(WEXITSTATUS(status), 0) << run.Stderr();
    EXPECT_NE(run.Log().find("Exiting"), std::string::npos);
    const std::string config = ReadTextFile(run.userFolder + "Config/Config.ini");
    EXPECT_NE(config.find("WidthWindowed: 640"), std::string::npos) << config;
    EXPECT_NE(config.find("[Audio]"), std::string::npos) << config;
}

}  // namespace
