// Binding names for the "Input" strings, and the capture of a newly pressed
// input with its priorities.

#include <functional>
#include <vector>

#include "engine/shell/InputNames.h"
#include "engine/shell/tests/InputTestSupport.h"

namespace {

// Runs DescribeBinding over one input of each channel family and checks the key name it produces,
// the device section it writes and whether it marks the binding as a pad. Mouse axis 3 with
// direction 0.0f is named "MouseZ(+)", so a zero direction is named as plus. Device 7 and axes 40
// and -2 are out of range: they still get a "Bad ..." key, but no section.
TEST(InputNames, EveryChannelHasASectionAndAKey)
{
    struct Case {
        NDefinedInput input;
        const char* device;  // null: not written
        const char* key;
        bool pad;
    };
    const Case cases[] = {
        {NDefinedInput::Button(1, 40), "Keyboard", "NQEL_Key40", false},
        {NDefinedInput::Button(2, 0), "Mouse", "NQEL_MB0", false},
        {NDefinedInput::Button(3, 9), "Joystick", "JB9", true},
        {NDefinedInput::Button(4, 6), "Xbox", "NQEL_XB6", true},
        {NDefinedInput::Button(7, 3), nullptr, "Bad button 7", false},
        {NDefinedInput::Axis(1, 1.0f), "Mouse", "MouseX(+)", false},
        {NDefinedInput::Axis(2, -1.0f), "Mouse", "MouseY(-)", false},
        {NDefinedInput::Axis(3, 0.0f), "Mouse", "MouseZ(+)", false},
        {NDefinedInput::Axis(4, 1.0f), "Joystick", "JoyPosX(+)", true},
        {NDefinedInput::Axis(9, -1.0f), "Joystick", "JoyPosRotZ(-)", true},
        {NDefinedInput::Axis(10, 1.0f), "Joystick", "JoyPosSlider(+)", true},
        {NDefinedInput::Axis(11, 1.0f), "Joystick", "JoyVelX(+)", true},
        {NDefinedInput::Axis(17, 1.0f), "Joystick", "JoyVelSlider(+)", true},
        {NDefinedInput::Axis(21, -1.0f), "Joystick", "JoyAccRotX(-)", true},
        {NDefinedInput::Axis(25, 1.0f), "Joystick", "JoyForceX(+)", true},
        {NDefinedInput::Axis(31, -1.0f), "Joystick", "JoyForceSlider(-)", true},
        {NDefinedInput::Axis(32, 1.0f), "Joystick", "JoyPOVHatX(+)", true},
        {NDefinedInput::Axis(33, -1.0f), "Joystick", "JoyPOVHatY(-)", true},
        {NDefinedInput::Axis(34, 1.0f), "Xbox", "XboxLSX(+)", true},
        {NDefinedInput::Axis(35, -1.0f), "Xbox", "XboxLSY(-)", true},
        {NDefinedInput::Axis(37, 1.0f), "Xbox", "XboxRSY(+)", true},
        {NDefinedInput::Axis(38, 1.0f), "Xbox", "XboxLT(+)", true},
        {NDefinedInput::Axis(39, 1.0f), "Xbox", "XboxRT(+)", true},
        {NDefinedInput::Axis(40, 1.0f), nullptr, "Bad axis 40", false},
        {NDefinedInput::Axis(-2, 1.0f), nullptr, "Bad axis -2", false},
    };
    // Preloading the device with a sentinel lets the check below tell "section not written" apart
    // from any real section name.
    const NHashedString untouched("untouched device");
    for (const Case& row : cases) {
        SCOPED_TRACE(row.key);
        // The device is reset to the sentinel on every row, so a section written by one row cannot
        // satisfy the next row's "not written" check.
        NHashedString device = untouched;
        NHashedString key;
        // pad starts false, so the check below sees only what this call itself sets.
        bool pad = false;
        DescribeBinding(row.input, device, key, pad);
        EXPECT_EQ(key, NHashedString(row.key));
        // Rows with a null device expect the sentinel back unchanged: bad inputs leave the section
        // alone and set only the key.
        EXPECT_EQ(device, row.device != nullptr ? NHashedString(row.device) : untouched);
        EXPECT_EQ(pad, row.pad);
        // Once set, the pad flag stays set.
        pad = true;
        // The second call starts with pad already true, even on rows whose own pad is false, such
        // as the mouse or bad inputs. The flag is expected to stay true, so DescribeBinding can
        // set it but never clears it.
        DescribeBinding(row.input, device, key, pad);
        EXPECT_TRUE(pad);
    }
}

// ---- Capture -----------------------------------------------------------------

struct CaptureCase {
    const char* name;
    bool controller;  // else a plain joystick
    // Fills the state fed to the handler first, as the previous frame.
    std::function<void(CompleteInputState&)> before;
    // Fills the state of the frame in which capture looks for something that has just changed.
    std::function<void(CompleteInputState&)> now;
    // Whether CaptureNewInput is expected to report an input for this row.
    bool captured;
    // Only the kind, deviceOrAxis and code bits of this value are compared.
    NDefinedInput expected;
};

TEST_F(InputTest, CaptureTakesTheFirstNewInputByItsPriorities)
{
    AttachVirtualPads();
    using State = CompleteInputState;
    // A no-op filler leaves the default-constructed CompleteInputState, which serves as "nothing
    // held".
    const auto nothing = [](State&) {};
    // The rows fix the priorities by example. With keys 41 and 40 both new, the lower scancode
    // wins and gives Button(1, 40). SDL_BUTTON_RMASK is captured as mouse code 3, and L|M gives
    // code 1 before 2. A horizontal move of -11 pixels beats a key and gives axis 1 minus, while
    // 10 pixels is ignored and the key wins. A trigger going from 64 to 65 crosses, a stick at
    // exactly 16384 does not, and one at -16385 does.
    const std::vector<CaptureCase> cases = {
        {"nothing new", false, nothing, nothing, false, NDefinedInput()},
        {"a key held from before", false, [](State& s) { s.keys[40] = 1; }, [](State& s) { s.keys[40] = 1; }, false,
         NDefinedInput()},
        {"the lowest new scancode", false, nothing, [](State& s) { s.keys[41] = 1; s.keys[40] = 1; }, true,
         NDefinedInput::Button(1, 40)},
        {"a mouse button before a key", false, nothing,
         [](State& s) { s.keys[4] = 1; s.mouseButtons = SDL_BUTTON_RMASK; }, true, NDefinedInput::Button(2, 3)},
        {"mouse code 1 before code 2", false, nothing,
         [](State& s) { s.mouseButtons = SDL_BUTTON_LMASK | SDL_BUTTON_MMASK; }, true, NDefinedInput::Button(2, 1)},
        {"11 pixels sideways beat a key", false, nothing, [](State& s) { s.keys[4] = 1; s.mouseDX = -11; }, true,
         NDefinedInput::Axis(1, -1.0f)},
        {"10 pixels are ignored", false, nothing, [](State& s) { s.keys[4] = 1; s.mouseDX = 10; }, true,
         NDefinedInput::Button(1, 4)},
        {"vertical motion is never captured", false, nothing, [](State& s) { s.mouseDY = 500; }, false,
         NDefinedInput()},
        // Controller mode.
        {"a trigger crossing 65", true, [](State& s) { s = ControllerAtRest(); s.controllerAxes[4].position = 64; },
         [](State& s) { s = ControllerAtRest(); s.controllerAxes[4].position = 65; }, true,
         NDefinedInput::Axis(38, 1.0f)},
        {"a stick crossing beats a key of the same frame", true, [](State& s) { s = ControllerAtRest(); },
         [](State& s) { s = ControllerAtRest(); s.keys[4] = 1; s.controllerAxes[2].position = -16385; }, true,
         NDefinedInput::Axis(36, -1.0f)},
        {"the left trigger before the right", true, [](State& s) { s = ControllerAtRest(); },
         [](State& s) {
             // Both triggers cross in the same frame. Axis 4 is captured as type 38 even though
             // axis 5 is assigned first, so the order of the checks decides, not the order of
             // assignment.
             s = ControllerAtRest();
             s.controllerAxes[5].position = 20000;
             s.controllerAxes[4].position = 20000;
         },
         true, NDefinedInput::Axis(38, 1.0f)},
        {"left stick up is plus", true, [](State& s) { s = ControllerAtRest(); },
         [](State& s) { s = ControllerAtRest(); s.controllerAxes[1].position = -30000; }, true,
         NDefinedInput::Axis(35, 1.0f)},
        {"right stick down is minus", true, [](State& s) { s = ControllerAtRest(); },
         [](State& s) { s = ControllerAtRest(); s.controllerAxes[3].position = 30000; }, true,
         NDefinedInput::Axis(37, -1.0f)},
        {"16384 is not past half", true, [](State& s) { s = ControllerAtRest(); },
         [](State& s) { s = ControllerAtRest(); s.controllerAxes[0].position = 16384; }, false, NDefinedInput()},
        {"a stick held from before", true,
         [](State& s) { s = ControllerAtRest(); s.controllerAxes[1].position = -30000; },
         [](State& s) { s = ControllerAtRest(); s.controllerAxes[1].position = -30000; }, false, NDefinedInput()},
        {"a key beats a pad button of the same frame", true, [](State& s) { s = ControllerAtRest(); },
         [](State& s) { s = ControllerAtRest(); s.keys[4] = 1; s.controllerButtons[0].down = 1; }, true,
         NDefinedInput::Button(1, 4)},
        {"the first new controller button", true, [](State& s) { s = ControllerAtRest(); s.controllerButtons[1].down = 1; },
         [](State& s) {
             // Button 1 is already down in the previous state, so it is not new. Of the new
             // buttons 6 and 9, the lower one is taken, giving Button(4, 6).
             s = ControllerAtRest();
             s.controllerButtons[1].down = 1;
             s.controllerButtons[6].down = 1;
             s.controllerButtons[9].down = 1;
         },
         true, NDefinedInput::Button(4, 6)},
        {"joystick inputs with a controller", true, [](State& s) { s = JoystickAtRest(); },
         [](State& s) { s = JoystickAtRest(); s.joyButtons[2].down = 1; s.joyAxes[0].position = 32000; }, false,
         NDefinedInput()},
        // Plain joystick mode.
        {"a joystick axis beats a key", false, [](State& s) { s = JoystickAtRest(); },
         [](State& s) { s = JoystickAtRest(); s.keys[4] = 1; s.joyAxes[1].position = 20000; }, true,
         NDefinedInput::Axis(5, 1.0f)},
        {"joystick axis 6 is type 11", false, [](State& s) { s = JoystickAtRest(); },
         [](State& s) { s = JoystickAtRest(); s.joyAxes[6].position = -20000; }, true,
         NDefinedInput::Axis(11, -1.0f)},
        {"the hat from centre to up-right is hat X", false, [](State& s) { s = JoystickAtRest(); },
         [](State& s) { s = JoystickAtRest(); s.joyHats[0].value = SDL_HAT_RIGHTUP; }, true,
         NDefinedInput::Axis(32, 1.0f)},
        {"the hat from right to up-right is hat Y", false,
         [](State& s) { s = JoystickAtRest(); s.joyHats[0].value = SDL_HAT_RIGHT; },
         [](State& s) { s = JoystickAtRest(); s.joyHats[0].value = SDL_HAT_RIGHTUP; }, true,
         NDefinedInput::Axis(33, 1.0f)},
        {"a key beats the hat", false, [](State& s) { s = JoystickAtRest(); },
         [](State& s) { s = JoystickAtRest(); s.keys[7] = 1; s.joyHats[0].value = SDL_HAT_DOWN; }, true,
         NDefinedInput::Button(1, 7)},
        {"the hat beats a joystick button", false, [](State& s) { s = JoystickAtRest(); },
         [](State& s) { s = JoystickAtRest(); s.joyButtons[0].down = 1; s.joyHats[0].value = SDL_HAT_LEFT; }, true,
         NDefinedInput::Axis(32, -1.0f)},
        {"a new joystick button", false, [](State& s) { s = JoystickAtRest(); },
         [](State& s) { s = JoystickAtRest(); s.joyButtons[8].down = 1; }, true, NDefinedInput::Button(3, 8)},
        {"controller inputs with a joystick", false, [](State& s) { s = ControllerAtRest(); },
         [](State& s) { s = ControllerAtRest(); s.controllerButtons[0].down = 1; s.controllerAxes[4].position = 999; },
         false, NDefinedInput()},
    };

    for (const CaptureCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The pad mode is chosen per row: controller rows ignore joystick inputs and
        // plain-joystick rows ignore controller inputs, as the last row of each group shows.
        if (row.controller)
            SelectController();
        else
            SelectPlainJoystick();
        CompleteInputState before;
        CompleteInputState now;
        row.before(before);
        row.now(now);
        // The two updates give the handler a previous and a current frame, so "new" means changed
        // between them. An input down in both, as in the rows held from before, is never captured.
        handler->UpdateFromState(before, 0.016f);
        handler->UpdateFromState(now, 0.016f);
        // A sentinel with an impossible device and a nonzero lastChangeTime shows whether the
        // capture wrote anything.
        NDefinedInput captured = NDefinedInput::Button(99, 99);
        captured.lastChangeTime = 5.0f;
        EXPECT_EQ(CaptureNewInput(*handler, captured), row.captured);
        if (!row.captured) {
            // On a failed capture the output is left exactly as passed in.
            EXPECT_EQ(captured.deviceOrAxis, 99);
            continue;
        }
        EXPECT_EQ(captured.kind, row.expected.kind);
        EXPECT_EQ(captured.deviceOrAxis, row.expected.deviceOrAxis);
        EXPECT_EQ(captured.GetCodeBits(), row.expected.GetCodeBits());
        // A successful capture resets lastChangeTime to zero.
        EXPECT_EQ(captured.lastChangeTime, 0.0f);
    }
}

}  // namespace
