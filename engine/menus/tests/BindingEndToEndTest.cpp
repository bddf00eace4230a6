// The engine program end to end, with real keys on its own X display: from
// the title page through Options, Controls and Bindings to the "Utility"
// group and the binding page of its console control, reached with Enter
// (which must not become the binding). Escape leaves the control as it was,
// Backspace clears it, F8 becomes its binding: the groups page's row shows
// more text in a screenshot than with no binding, and F8 then opens the
// console over the pages, whose "quit" ends the program. The saved
// "ControlBindings.bnd" then holds F8 alone for the console.

#include <sys/wait.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/menus/tests/MenuProgramSupport.h"
#include "engine/menus/tests/MenuTestSupport.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/tests/ProgramTestSupport.h"

namespace {

using namespace programtest;

constexpr int kShotWidth = 640;
constexpr int kShotHeight = 480;
constexpr size_t kBmpHeader = 54;

// Lit pixels (text or highlight, brighter than the panels) of a 24-bit
// bottom-up BMP screenshot in a band of menu rows right of a menu x.
int CountLitInBand(const std::string& shot, float menuX, float menuTop, float menuBottom)
{
    if (!menuprogram::Screenshot(shot).IsComplete())
        return -1;
    // The 1024 x 768 menu space maps 0.625 pixels to a unit at 640 x 480.
    int count = 0;
    for (int y = int(menuTop * 0.625f); y < int(menuBottom * 0.625f); ++y) {
        for (int x = int(menuX * 0.625f); x < kShotWidth; ++x) {
            const size_t at = kBmpHeader + (size_t(kShotHeight - 1 - y) * kShotWidth + size_t(x)) * 3;
            const int blue = uint8_t(shot[at]);
            const int green = uint8_t(shot[at + 1]);
            const int red = uint8_t(shot[at + 2]);
            count += (red > 150 && green > 150 && blue > 150) ? 1 : 0;
        }
    }
    return count;
}

typedef menutest::MenuTest BindingEndToEnd;

TEST_F(BindingEndToEnd, AKeyPressedOnTheBindingPageBecomesTheConsolesKey)
{
    if (!EngineProgramRun::CanRun())
        GTEST_SKIP() << "needs the built program, Xvfb and xdotool";
    EngineProgramRun run;
    menuprogram::StartAtTitle(run);
    if (HasFatalFailure())
        return;
    const auto tap = [&](const char* key) { menuprogram::Tap(run, key); };
    menuprogram::Frames frames(run);
    const auto screenshot = [&] { return frames.Screenshot(); };
    const auto step = [&](const char* key) { frames.Step(key); };
    // The binding page takes any key, the screenshot's too: the key that
    // opens it is let go before the key it takes is pressed.
    const auto capture = [&](const char* key) {
        tap("Return");
        // The page waits a moment of its clock before it takes a key.
        run.WaitForFrames(60);
        tap(key);
        screenshot();
    };

    // Title: Options. Options: Controls, the fourth entry. Controls: Bindings.
    step("Down");
    step("Return");
    for (int i = 0; i < 3; ++i)
        step("Down");
    step("Return");
    step("Return");
    // The groups page opens on Back: down to General, Utility is next.
    step("Down");
    step("Down");
    step("Return");
    // Across to the console's row, then Enter: the binding page.
    step("Right");
    capture("Escape");
    capture("BackSpace");
    // The console's row: y 144 to 172 (text size 0.5), from x 272.
    const std::string cleared = screenshot();
    capture("F8");
    const std::string bound = screenshot();
    const int clearedLit = CountLitInBand(cleared, 272.0f, 144.0f, 172.0f);
    const int boundLit = CountLitInBand(bound, 272.0f, 144.0f, 172.0f);
    ASSERT_GE(clearedLit, 0) << "incomplete screenshot";
    EXPECT_GT(boundLit, clearedLit + 20) << "the row shows the new binding";

    // F8 opens the console over the pages, and it quits.
    tap("F8");
    ASSERT_TRUE(run.WaitFor([&] { return run.Report().console; })) << "the console did not open with F8\n"
                                                                    << run.waitFailure;
    // The console drops the first text after it opens, which it takes for
    // its key's own character; F8 types none, so a blank goes first.
    ASSERT_TRUE(run.TypeText(" quit"));
    ASSERT_TRUE(run.HoldKeys("Return"));

    const int status = run.WaitForExit();
    ASSERT_NE(status, -1) << "the console did not open with F8\n" << run.Log();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << run.Stderr();
    EXPECT_EQ(WEXITSTATUS(status), 0) << run.Stderr();

    // The saved bindings, read as the next start reads them.
    game->CreateControls();
    NControlConfig* config = NControlConfig::GetInstance();
    config->LoadBindings((run.userFolder + "Config/ControlBindings.bnd").c_str());
    const NUtilVector<NDefinedInput>* console =
        config->GetControlInputs(NHashedString("Utility"), NHashedString("OpenConsole"));
    ASSERT_NE(console, nullptr);
    ASSERT_EQ(console->count, 1u) << "cleared, then F8 alone";
    EXPECT_EQ((*console)[0].kind, DefinedInput_Button);
    EXPECT_EQ((*console)[0].deviceOrAxis, InputDevice_Keyboard);
    EXPECT_EQ((*console)[0].code, 65) << "F8";
    // Enter kept its places and went nowhere else.
    const NUtilVector<NDefinedInput>* accept = config->GetControlInputs(NHashedString("Menus"), NHashedString("Accept"));
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ((*accept)[0].code, 40);
}

}  // namespace
