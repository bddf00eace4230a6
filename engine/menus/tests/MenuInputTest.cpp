// The menu manager's input step through whole frames of the game object: the
// shell's per-frame input snapshot, the engine's "Menus" controls and default
// bindings, and the frame update that runs the step while the game is paused.

#include <SDL_scancode.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/menus/tests/MenuTestSupport.h"

namespace {

using menutest::Journal;
using menutest::MenuFrameTest;
using menutest::RecordingPage;

typedef std::vector<std::string> Lines;

class MenuInputTest : public MenuFrameTest {
protected:
    void SetUp() override
    {
        MenuFrameTest::SetUp();
        page = new RecordingPage("A");
        page->recordInput = true;
        page->noBackClose = true;  // the page stays for every case
        menus->OpenMenu(page, MenuNavigation_Forward);
    }

    // Frames until the fade-in is over, then a frame with nothing held.
    void WaitForTheFade()
    {
        Frame({}, 0.3f);
        Frame({}, 0.3f);
        ASSERT_EQ(menus->GetTopMenu(), page);
        ASSERT_EQ(menus->GetTransitionState(), MenuState_None);
        Frame({});
        Journal().clear();
    }

    // The journal's navigation events (Up to Back), each as "page:code".
    static Lines Navigation()
    {
        Lines kept;
        for (const std::string& line : Journal()) {
            const int code = std::atoi(line.c_str() + line.find(':') + 1);
            if (code >= MenuEvent_Up && code <= MenuEvent_Back)
                kept.push_back(line);
        }
        return kept;
    }

    RecordingPage* page = nullptr;
};

TEST_F(MenuInputTest, ControlsBecomeEventsOfTheTopPage)
{
    WaitForTheFade();
    struct Case {
        const char* what;
        std::initializer_list<int> keys;
        Lines events;
    };
    const Case cases[] = {
        {"nothing held", {}, {"A:2", "A:3"}},
        {"down", {SDL_SCANCODE_DOWN}, {"A:2", "A:5", "A:3"}},
        {"up", {SDL_SCANCODE_W}, {"A:2", "A:4", "A:3"}},
        {"right", {SDL_SCANCODE_RIGHT}, {"A:2", "A:7", "A:3"}},
        {"left with right", {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, {"A:2", "A:3"}},
        {"left and down", {SDL_SCANCODE_LEFT, SDL_SCANCODE_DOWN}, {"A:2", "A:6", "A:5", "A:3"}},
        {"next", {SDL_SCANCODE_TAB}, {"A:2", "A:8", "A:3"}},
        {"Shift with next", {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_TAB}, {"A:2", "A:3"}},
        {"accept", {SDL_SCANCODE_RETURN}, {"A:2", "A:9", "A:3"}},
        {"Alt with accept", {SDL_SCANCODE_RALT, SDL_SCANCODE_RETURN}, {"A:2", "A:3"}},
        {"back", {SDL_SCANCODE_ESCAPE}, {"A:2", "A:10", "A:3"}},
        {"everything at once", {SDL_SCANCODE_D, SDL_SCANCODE_S, SDL_SCANCODE_TAB, SDL_SCANCODE_KP_ENTER,
                                SDL_SCANCODE_ESCAPE},
         {"A:2", "A:7", "A:5", "A:8", "A:9", "A:10", "A:3"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Frame({});
        Journal().clear();
        Frame(test.keys);
        EXPECT_EQ(Journal(), test.events);
    }

    // Held on, a key repeats after 0.35 s and not before.
    Frame({});
    Journal().clear();
    Frame({SDL_SCANCODE_DOWN}, 0.1f);
    Frame({SDL_SCANCODE_DOWN}, 0.1f);
    Frame({SDL_SCANCODE_DOWN}, 0.3f);
    EXPECT_EQ(Journal(), Lines({"A:2", "A:5", "A:3", "A:2", "A:3", "A:2", "A:5", "A:3"}));
}

// While the page fades in, its steps wait; a fresh key press made meanwhile
// is kept and given to the page, in order, in the first step after the fade.
// The mouse is not kept.
TEST_F(MenuInputTest, PressesDuringTheFadeInAreKeptForThePage)
{
    // The page is pushed by the first frame and fades in over 0.25 s.
    Frame({SDL_SCANCODE_RETURN}, 0.05f);
    Frame({}, 0.05f);
    Frame({SDL_SCANCODE_DOWN}, 0.05f);
    state.mouseButtons = 1;
    Frame({}, 0.05f);
    state.mouseButtons = 0;
    Frame({}, 0.05f);
    EXPECT_EQ(Journal(), Lines({"A:14"})) << "not even the begin and end of the step";
    Frame({}, 0.1f);
    EXPECT_EQ(Journal(), Lines({"A:14", "A:18", "A:2", "A:9", "A:5", "A:3"}));
    Journal().clear();
    Frame({}, 0.1f);
    EXPECT_EQ(Journal(), Lines({"A:2", "A:3"})) << "each kept press once";
}

// A press made after one that asked for another page, in the same step or
// while the page fades out, was made toward the next page: it goes to that
// page once it has faded in, in order; with no page left it goes nowhere.
TEST_F(MenuInputTest, PressesAfterOneThatOpensAPageGoToThatPage)
{
    WaitForTheFade();
    RecordingPage* next = new RecordingPage("B");
    next->recordInput = true;
    next->noBackClose = true;
    bool opened = false;
    page->onEvent = [&](int code) {
        if (code == MenuEvent_Accept && !opened) {
            opened = true;
            menus->OpenMenu(next, MenuNavigation_Forward);
        }
    };
    // Accept and Back in one step, then Down while the page fades out.
    Frame({SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE}, 0.05f);
    Frame({}, 0.05f);
    Frame({SDL_SCANCODE_DOWN}, 0.05f);
    for (int i = 0; i < 12; ++i)
        Frame({}, 0.05f);
    ASSERT_EQ(menus->GetTopMenu(), next);
    EXPECT_EQ(Navigation(), Lines({"A:9", "B:10", "B:5"}));

    // Down while the last page fades out to nothing is dropped: the next
    // page opened later does not get it.
    Journal().clear();
    menus->CloseAll(MenuNavigation_Back);
    Frame({}, 0.05f);
    Frame({SDL_SCANCODE_DOWN}, 0.05f);
    for (int i = 0; i < 12 && menus->GetTopMenu() != nullptr; ++i)
        Frame({}, 0.05f);
    ASSERT_EQ(menus->GetTopMenu(), nullptr);
    RecordingPage* later = new RecordingPage("C");
    later->recordInput = true;
    menus->OpenMenu(later, MenuNavigation_Forward);
    for (int i = 0; i < 12; ++i)
        Frame({}, 0.05f);
    ASSERT_EQ(menus->GetTopMenu(), later);
    EXPECT_EQ(Navigation(), Lines());
    page = nullptr;
}

// A page that reads a key on its own may ask for another page before the
// frame's input step (in its frame event): the presses of that step were
// made on the page still shown, and it gets them; the next page does not.
TEST_F(MenuInputTest, PressesOfTheStepAfterAPageAskedOnItsOwnStayWithIt)
{
    WaitForTheFade();
    RecordingPage* next = new RecordingPage("B");
    next->recordInput = true;
    bool asked = false;
    page->onEvent = [&](int code) {
        if (code == MenuEvent_Frame && !asked) {
            asked = true;
            menus->OpenMenu(next, MenuNavigation_Forward);
        }
    };
    Frame({SDL_SCANCODE_DOWN}, 0.05f);
    for (int i = 0; i < 12; ++i)
        Frame({}, 0.05f);
    ASSERT_EQ(menus->GetTopMenu(), next);
    EXPECT_EQ(Navigation(), Lines({"A:5"}));
}

// At any frame rate, counted in frames of the engine's input snapshot: a
// short press moves one row, also one made in the fade's last frame and held
// past it; a key held on repeats only once 0.35 s have passed.
TEST_F(MenuInputTest, OnePressMovesOneRowWhateverTheFrameRate)
{
    for (const int fps : {7, 12, 25, 60}) {
        SCOPED_TRACE(std::to_string(fps) + " frames a second");
        const float frame = 1.0f / float(fps);
        const auto downs = []() {
            int count = 0;
            for (const std::string& line : Journal())
                count += line == "A:5" ? 1 : 0;
            return count;
        };
        // A fresh page each round, fading in at this rate; Down goes down
        // in the frame the fade ends and stays down for 0.2 s.
        menus->CloseAll(MenuNavigation_Back);
        for (int i = 0; i < 3 * fps && (i == 0 || menus->GetTopMenu() != nullptr); ++i)
            Frame({}, frame);
        ASSERT_EQ(menus->GetTopMenu(), nullptr);
        page = new RecordingPage("A");
        page->recordInput = true;
        page->noBackClose = true;
        menus->OpenMenu(page, MenuNavigation_Forward);
        Frame({}, frame);
        ASSERT_EQ(menus->GetTopMenu(), page);
        ASSERT_EQ(menus->GetTransitionState(), MenuState_FadingIn);
        // The fade lasts 0.25 s from this frame: the press goes into its
        // last frame.
        float elapsed = 0.0f;
        while (elapsed + 2.0f * frame < 0.25f) {
            Frame({}, frame);
            elapsed += frame;
        }
        Journal().clear();
        Frame({SDL_SCANCODE_DOWN}, frame);
        ASSERT_EQ(menus->GetTransitionState(), MenuState_FadingIn) << "pressed during the fade";
        const int heldFrames = std::max(1, int(0.2f * float(fps) + 0.5f));
        for (int i = 1; i < heldFrames; ++i)
            Frame({SDL_SCANCODE_DOWN}, frame);
        Frame({}, frame);
        ASSERT_EQ(menus->GetTransitionState(), MenuState_None);
        Frame({}, frame);
        Frame({}, frame);
        EXPECT_EQ(downs(), 1) << "a 0.2 s press across the fade's end";

        // After the fade: a press of 0.2 s is one row; a hold of a second
        // repeats only after 0.35 s, and then at most once a frame.
        Journal().clear();
        for (int i = 0; i < heldFrames; ++i)
            Frame({SDL_SCANCODE_DOWN}, frame);
        Frame({}, frame);
        EXPECT_EQ(downs(), 1) << "a 0.2 s press";
        Journal().clear();
        float held = 0.0f;
        int firstRepeatFrame = -1;
        for (int i = 0; i < fps; ++i) {
            Frame({SDL_SCANCODE_DOWN}, frame);
            if (i > 0 && firstRepeatFrame < 0 && downs() > 1) {
                firstRepeatFrame = i;
                EXPECT_GE(held + frame, 0.35f - 1e-4f) << "repeated after " << held + frame << " s";
            }
            held += i > 0 ? frame : 0.0f;
        }
        Frame({}, frame);
        EXPECT_GT(firstRepeatFrame, 0) << "a held key repeats";
        EXPECT_LE(downs(), fps) << "at most one row a frame";
    }
}

TEST_F(MenuInputTest, MouseEventsComeWithAButtonChangeOnlyWithKeyboardAndMouse)
{
    WaitForTheFade();
    // The mouse itself stays where it is: only the button changes.
    struct Step {
        const char* what;
        uint32_t buttons;
        bool joystickAccept;
        Lines events;
    };
    const Step steps[] = {
        {"pressed", 1, false, {"A:2", "A:11/1,0,0", "A:3"}},
        {"held without moving", 1, false, {"A:2", "A:3"}},
        {"released", 0, false, {"A:2", "A:11/0,0,1", "A:3"}},
        {"idle", 0, false, {"A:2", "A:3"}},
        {"the middle button", 2, false, {"A:2", "A:11/1,0,0", "A:3"}},
        // A joystick button makes the joystick the input in use: the release
        // that follows sends no mouse event.
        {"a joystick press while held", 2, true, {"A:2", "A:9", "A:3"}},
        {"released while the joystick is in use", 0, true, {"A:2", "A:3"}},
    };
    state.joyButtons.setSize(kVirtualJoystickButtons);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        state.mouseButtons = step.buttons;
        state.joyButtons[1].down = step.joystickAccept ? 1 : 0;
        Journal().clear();
        Frame({});
        EXPECT_EQ(Journal(), step.events);
    }
    EXPECT_EQ(NControlConfig::GetInstance()->GetActiveInputCategory(), uint32_t(InputCategory_Joystick));
}

}  // namespace
