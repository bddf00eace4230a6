// The per-frame update with snapshots the test chooses: the hot keys act
// once per press and the developer keys only with "DevMode"; the console and
// pause controls open and close the console and the pause menu.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/menus/MenuMgr.h"
#include "engine/shell/InputRecorder.h"
#include "engine/shell/Subroutine.h"
#include "engine/shell/tests/BaseGameTestAccess.h"
#include "engine/shell/tests/InputTestSupport.h"
#include "engine/shell/tests/ShellTestSupport.h"

namespace {

// Each inner vector lists the scancodes held down in one frame, and the outer vector gives the
// frames in order; a key held across frames must appear in each of them.
typedef std::vector<std::vector<int>> KeyFrames;

// Runs whole frames of a real game object against a keyboard snapshot the test fills, with the
// engine's controls and default bindings in place.
class FrameUpdateTest : public GameObjectTest {
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        game = MakeGame();
        // Sizes for the full-screen toggle to apply.
        game->widthWindowed = 640;
        game->heightWindowed = 480;
        game->widthFullscreen = 1280;
        game->heightFullscreen = 1024;
        game->CreateControls();
        game->SetUpDefaultControlBindings();
    }

    // The handler is pointed away from `state` before anything else is destroyed, and the recorder
    // and subroutine manager go too, so a test can call TearDown then SetUp to start a case from
    // scratch.
    void TearDown() override
    {
        NInputHandler::GetInstance()->SetStateSource(nullptr);
        NInputRecorder::DestroyInstance();
        NSubroutineMgr::DestroyInstance();
        GameObjectTest::TearDown();
    }

    // One frame as the run loop has it, with these keys down.
    void Frame(const std::vector<int>& keys)
    {
        // A fresh snapshot each frame, so any key not listed reads as up; {alt, RETURN} followed
        // by {alt} releases Return while Alt stays down.
        state = CompleteInputState();
        for (int scancode : keys)
            state.keys[scancode] = 1;
        NInputHandler::GetInstance()->SetStateSource(&state);
        // Every frame lasts exactly 1/60 s.
        clock.nextDelta = 1.0f / 60.0f;
        game->BeginFrame();
        game->FrameUpdate();
    }

    void Frames(const KeyFrames& frames)
    {
        for (const std::vector<int>& keys : frames)
            Frame(keys);
    }

    NBaseGame* game = nullptr;
    CompleteInputState state;
};

// With no recorder instance this still reports MODE_IDLE, so the "without DevMode" cases hold
// whether Ctrl+R left the recorder unmade or merely idle.
int RecorderMode()
{
    const NInputRecorder* recorder = NInputRecorder::PeekInstance();
    return recorder != nullptr ? recorder->GetMode() : NInputRecorder::MODE_IDLE;
}

// After the frames, observe reads one value from the game, with bools cast to int, and it is
// compared with expected.
struct HotKeyCase {
    const char* name;
    bool devMode;
    KeyFrames frames;
    std::function<int(NBaseGame&)> observe;
    int expected;
};

TEST_F(FrameUpdateTest, HotKeysActOncePerPress)
{
    const auto fullscreen = [](NBaseGame& g) { return int(g.videoFlags.fullscreen); };
    const auto editMode = [](NBaseGame& g) { return int(g.IsEditMode()); };
    const auto recorder = [](NBaseGame&) { return RecorderMode(); };
    const auto quitting = [](NBaseGame&) { return int(NCore::IsQuitting()); };
    const auto screenshot = [](NBaseGame& g) { return int(g.IsScreenshotRequested()); };
    const int alt = SDL_SCANCODE_LALT;
    const int ctrl = SDL_SCANCODE_LCTRL;

    // The expectations fix the edge rules: Return held three frames toggles full screen once (1),
    // a release and second press toggles back (0), and Alt pressed after Return is already down
    // does nothing (0).
    const std::vector<HotKeyCase> cases = {
        {"Alt+Return held for three frames", false, {{alt, SDL_SCANCODE_RETURN}, {alt, SDL_SCANCODE_RETURN},
                                                     {alt, SDL_SCANCODE_RETURN}}, fullscreen, 1},
        {"right Alt+keypad Enter", false, {{SDL_SCANCODE_RALT, SDL_SCANCODE_KP_ENTER}}, fullscreen, 1},
        {"a second press toggles back", false, {{alt, SDL_SCANCODE_RETURN}, {alt}, {alt, SDL_SCANCODE_KP_ENTER}},
         fullscreen, 0},
        {"Alt arriving after Return", false, {{SDL_SCANCODE_RETURN}, {SDL_SCANCODE_RETURN, alt}}, fullscreen, 0},
        {"Alt+E held", false, {{alt, SDL_SCANCODE_E}, {alt, SDL_SCANCODE_E}}, editMode, 1},
        {"Ctrl+R without DevMode", false, {{ctrl, SDL_SCANCODE_R}}, recorder, NInputRecorder::MODE_IDLE},
        {"Ctrl+R with DevMode", true, {{ctrl, SDL_SCANCODE_R}, {ctrl, SDL_SCANCODE_R}}, recorder,
         NInputRecorder::MODE_RECORDING},
        {"Ctrl+P without DevMode", false, {{SDL_SCANCODE_RCTRL, SDL_SCANCODE_P}}, recorder,
         NInputRecorder::MODE_IDLE},
        {"Ctrl+P with DevMode", true, {{SDL_SCANCODE_RCTRL, SDL_SCANCODE_P}}, recorder,
         NInputRecorder::MODE_PLAYING},
        {"F4 alone", false, {{SDL_SCANCODE_F4}}, quitting, 0},
        {"Alt+F4", false, {{alt, SDL_SCANCODE_F4}}, quitting, 1},
        {"Print Screen", false, {{SDL_SCANCODE_PRINTSCREEN}}, screenshot, 1},
    };

    for (const HotKeyCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // A fresh game object and controls for each case.
        TearDown();
        SetUp();
        game->devMode = entry.devMode;
        // An all-up frame first, so the first listed frame is a fresh press rather than a key that
        // was already down.
        Frame({});
        Frames(entry.frames);
        EXPECT_EQ(entry.observe(*game), entry.expected);
    }
}

TEST_F(FrameUpdateTest, AltF4EndsTheRunEvenWithTheConsoleOpen)
{
    // Opening the console pauses the game, and Alt+F4 must still take effect through that pause.
    game->console.Toggle();
    ASSERT_TRUE(game->IsPaused());
    Frame({});
    Frame({SDL_SCANCODE_RALT, SDL_SCANCODE_F4});
    EXPECT_TRUE(NCore::IsQuitting());
    EXPECT_FALSE(game->PumpEvents()) << "the loop ends at the next event pump";
}

TEST_F(FrameUpdateTest, ConsoleAndPauseControls)
{
    NMenuMgr* menus = NMenuMgr::GetInstance();

    // The console control opens the console.
    Frame({});
    // The grave key after an all-up frame is a press; the open console holds one pause request.
    Frame({SDL_SCANCODE_GRAVE});
    EXPECT_TRUE(game->console.IsOpen());
    EXPECT_EQ(game->GetPauseCount(), 1);

    // The pause control closes it, and opens no pause menu in that frame.
    Frame({SDL_SCANCODE_ESCAPE});
    // The all-up frame releases Escape, so the next Escape below is a new press.
    Frame({});
    EXPECT_FALSE(game->console.IsOpen());
    EXPECT_TRUE(menus->IsEmpty());
    EXPECT_EQ(game->GetPauseCount(), 0);

    // While a rebinding waits for its input the console control is ignored.
    game->bindingCapture = true;
    Frame({SDL_SCANCODE_GRAVE});
    EXPECT_FALSE(game->console.IsOpen());
    game->bindingCapture = false;

    // A press gameplay consumed in this frame opens no pause menu, and the
    // flag lasts one frame.
    Frame({});
    // The flag is set before the Escape frame; after the two frames IsPauseSuppressed is false,
    // showing it was cleared.
    game->IgnorePauseThisFrame();
    Frame({SDL_SCANCODE_ESCAPE});
    Frame({});
    EXPECT_TRUE(menus->IsEmpty());
    EXPECT_FALSE(NBaseGameTestAccess::IsPauseSuppressed(*game));

    // Otherwise the pause control opens the pause menu, once.
    Frame({SDL_SCANCODE_ESCAPE});
    Frame({});
    EXPECT_EQ(menus->GetStackSize(), 1u);
    EXPECT_TRUE(game->IsPaused());
    // A second Escape press while the menu is open leaves the stack at one.
    Frame({SDL_SCANCODE_ESCAPE});
    Frame({});
    EXPECT_EQ(menus->GetStackSize(), 1u) << "an open menu gets the input, no second pause menu opens";
}

TEST_F(FrameUpdateTest, DemoModeKeepsTheConsoleClosedUnlessTheGameAllowsIt)
{
    // The override decides, while demo mode is on, whether the console control may open the
    // console.
    class DemoGame : public NBaseGame {
    public:
        bool AllowConsoleInDemoMode() override { return allow; }
        bool allow = false;
    };
    for (bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "allowed" : "not allowed");
        TearDown();
        // Only the base fixture's SetUp runs here, so that the subclass instance is installed with
        // NCore::SetInstance before MakeGame.
        GameObjectTest::SetUp();
        DemoGame* demo = new DemoGame();
        demo->allow = allow;
        NCore::SetInstance(demo);
        game = MakeGame();
        game->CreateControls();
        game->SetUpDefaultControlBindings();
        NBaseGameTestAccess::SetDemoMode(*game, true);
        Frame({});
        Frame({SDL_SCANCODE_GRAVE});
        EXPECT_EQ(game->console.IsOpen(), allow);
    }
}

TEST_F(FrameUpdateTest, PauseRequestsNotifyOnlyAtTheEdges)
{
    // Each PauseChanged call is recorded, so the vector shows exactly which transitions were
    // notified.
    class EdgeGame : public NBaseGame {
    public:
        void PauseChanged(bool paused) override { edges.push_back(paused); }
        std::vector<bool> edges;
    };
    TearDown();
    GameObjectTest::SetUp();
    EdgeGame* edgeGame = new EdgeGame();
    NCore::SetInstance(edgeGame);
    game = MakeGame();
    game->CreateControls();

    // Trace: false with no request leaves the count at 0; true, true, false, false notifies only
    // true and then false, and the count ends at 0.
    edgeGame->SetPaused(false);
    EXPECT_EQ(edgeGame->GetPauseCount(), 0) << "a release without a request does nothing";
    edgeGame->SetPaused(true);
    edgeGame->SetPaused(true);
    edgeGame->SetPaused(false);
    edgeGame->SetPaused(false);
    EXPECT_EQ(edgeGame->edges, std::vector<bool>({true, false}));
    EXPECT_EQ(edgeGame->GetPauseCount(), 0);
}

TEST_F(FrameUpdateTest, TheCursorIsFreeOnlyWhilePausedWithKeyboardAndMouse)
{
    // Keyboard and mouse in use: the last input changed was a key.
    Frame({});
    Frame({SDL_SCANCODE_A});
    // The "A" press in the frame before makes keyboard and mouse the active category.
    ASSERT_EQ(NControlConfig::GetInstance()->GetActiveInputCategory(), 1u);
    game->UpdateCursorLock(false);
    EXPECT_FALSE(game->cursorFree);
    game->console.Toggle();
    EXPECT_TRUE(game->cursorFree) << "the console's pause request frees the cursor";
    game->console.Toggle();
    EXPECT_FALSE(game->cursorFree);

    // With a game controller in use the cursor stays captured.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // A virtual game controller with 6 axes, 15 buttons and no hats, so no physical device is
    // needed.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    NInputHandler::GetInstance()->InitInputDevices(false, true);
    // After the reset the category is taken again with the controller open, and it now reads 2.
    NControlConfig::GetInstance()->ResetActiveInputCategory();
    EXPECT_EQ(NControlConfig::GetInstance()->GetActiveInputCategory(), 2u);
    game->console.Toggle();
    EXPECT_FALSE(game->cursorFree);
    game->console.Toggle();

    // The joystick is closed before its virtual device is detached and the subsystem is quit, so
    // later tests see no controller.
    NInputHandler::GetInstance()->CloseJoystick();
    SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
