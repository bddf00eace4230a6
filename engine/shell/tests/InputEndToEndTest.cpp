// End to end: keys pressed on a real X display reach a named control through
// the game object's event pump, SDL's polled keyboard state, the input back
// end and the control configuration: a held key, and quick taps that are over
// before the next frame.
//
// The test starts an X server of its own (Xvfb, display chosen by the server)
// so that windows of tests running beside it cannot take the keyboard focus,
// and presses the key with xdotool, which goes through the X server like a
// real keyboard.

#include <cstdlib>
#include <string>

#include "engine/foundation/Core.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/tests/InputTestSupport.h"
#include "engine/shell/tests/ProgramTestSupport.h"

namespace {

class KeyboardEndToEnd : public InputTest {
protected:
    void TearDown() override
    {
        if (window != nullptr)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        delete NCore::PeekInstance();
        NCore::SetInstance(nullptr);
        InputTest::TearDown();
        if (savedDisplay.first)
            setenv("DISPLAY", savedDisplay.second.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    // Xvfb, a window with the keyboard focus and the engine's controls.
    void StartDisplay()
    {
        if (!programtest::IsExecutableFile("/usr/bin/Xvfb") || !programtest::IsExecutableFile("/usr/bin/xdotool"))
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        const char* display = getenv("DISPLAY");
        savedDisplay = {display != nullptr, display != nullptr ? display : ""};
        ASSERT_TRUE(server.Start("640x480x24")) << "Xvfb did not start";
        setenv("DISPLAY", server.display.c_str(), 1);

        ASSERT_TRUE(xvfbtest::StartSDLVideoOnDisplay()) << SDL_GetError();
        window = SDL_CreateWindow("input", 0, 0, 160, 120, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SDL_RaiseWindow(window);
        while (SDL_GetKeyboardFocus() != window && !Hung()) {
            SDL_SetWindowInputFocus(window);
            SDL_PumpEvents();
            SDL_Delay(10);
        }
        ASSERT_EQ(SDL_GetKeyboardFocus(), window) << "the window never got the keyboard focus";

        NBaseGame* game = NBaseGame::GetInstance();
        game->CreateControls();
        game->SetUpDefaultControlBindings();
        // Keys held at start-up do not count: two updates first, as start-up does.
        handler->Update(0, 0.0f);
        handler->Update(0, 0.0f);
        Frame();
        ASSERT_FALSE(ControlHeld(menus, accept, 0.5f));
    }

    // One frame as the run loop has it: pump, snapshot, engine-timed pass.
    void Frame()
    {
        NBaseGame::GetInstance()->PumpEvents();
        handler->Update(NControlConfig::GetInstance()->GetActiveInputCategory(), kStep);
        clock += kStep;
        NControlConfig::GetInstance()->Update(NControlConfig::kEnginePass, kStep, clock);
        SDL_Delay(10);
    }

    // Waits follow the window's focus and the frames; the clock only tells
    // a hang.
    bool Hung() const { return SDL_GetTicks64() > hangDeadline; }

    static constexpr float kStep = 1.0f / 60.0f;
    const NHashedString menus{"Menus"};
    const NHashedString accept{"Accept"};
    // Outlives TearDown: the window must go before its X server does.
    programtest::ProgramXServer server;
    SDL_Window* window = nullptr;
    float clock = 0.0f;
    const Uint64 hangDeadline = SDL_GetTicks64() + Uint64(programtest::kHangSeconds * 1000.0);
    std::pair<bool, std::string> savedDisplay;
};

TEST_F(KeyboardEndToEnd, AKeyHeldWithXdotoolReachesANamedControl)
{
    StartDisplay();
    if (IsSkipped() || HasFatalFailure())
        return;

    ASSERT_TRUE(server.Xdotool("keydown Return"));
    int presses = 0;
    int heldFrames = 0;
    while (heldFrames < 5 && !Hung()) {
        Frame();
        presses += ControlPressed(menus, accept, 0.5f) ? 1 : 0;
        heldFrames += ControlHeld(menus, accept, 0.5f) ? 1 : 0;
    }
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(heldFrames, 5);
    EXPECT_TRUE(handler->IsKeyDown(SDL_SCANCODE_RETURN));
    EXPECT_EQ(NControlConfig::GetInstance()->GetActiveInputCategory(), 1u);

    ASSERT_TRUE(server.Xdotool("keyup Return"));
    int releases = 0;
    while (ControlHeld(menus, accept, 0.5f) && !Hung()) {
        Frame();
        releases += ControlReleased(menus, accept, 0.5f) ? 1 : 0;
    }
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(ControlHeld(menus, accept, 0.5f));
}

TEST_F(KeyboardEndToEnd, QuickTapsBetweenFramesEachCountOnce)
{
    StartDisplay();
    if (IsSkipped() || HasFatalFailure())
        return;

    // Each tap is a key press and release sent back to back, so both reach
    // SDL in the same pump: its keyboard state alone never shows the key.
    constexpr int kTaps = 10;
    int presses = 0;
    int releases = 0;
    int heldFrames = 0;
    for (int tap = 0; tap < kTaps; ++tap) {
        ASSERT_TRUE(server.Xdotool("key --delay 0 Return"));
        for (int frame = 0; frame < 4; ++frame) {
            Frame();
            presses += ControlPressed(menus, accept, 0.5f) ? 1 : 0;
            releases += ControlReleased(menus, accept, 0.5f) ? 1 : 0;
            heldFrames += ControlHeld(menus, accept, 0.5f) ? 1 : 0;
        }
    }
    EXPECT_EQ(presses, kTaps);
    EXPECT_EQ(releases, kTaps);
    EXPECT_EQ(heldFrames, kTaps) << "each tap reads as held for exactly one frame";
    EXPECT_FALSE(handler->IsKeyDown(SDL_SCANCODE_RETURN));
}

}  // namespace
