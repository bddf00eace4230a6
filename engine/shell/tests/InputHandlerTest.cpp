// The input back end: value curves, binding channels, the two snapshots, key
// repeat, change marking, taps between updates, and device enumeration and
// selection through SDL's virtual joysticks.

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/foundation/Core.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/tests/InputTestSupport.h"

namespace {

// The value each axis takes when a hat points diagonally, so that x and y together have a length
// of about 1. The hat rows compare with EXPECT_EQ, so HatToAxes must produce this exact float,
// while the channel rows further down only compare to within 1e-5.
constexpr float kDiagonal = 0.70710701f;

// ---- Curves ------------------------------------------------------------------

TEST(InputCurves, SticksTriggersHatsAndMouseButtonsFollowTheirTables)
{
    // One row of a curve table: the raw SDL reading and the value the curve should give for it.
    struct Case {
        int32_t input;
        float expected;
    };
    // Dead zone 6144, full deflection 31744, the sign kept.
    const Case sticks[] = {
        {0, 0.0f},        {6000, 0.0f},      {6144, 0.0f},      {-6000, 0.0f},   {18944, 0.5f},
        {-18944, -0.5f},  {31744, 1.0f},     {32767, 1.0f},     {-32768, -1.0f}, {7424, 0.05f},
    };
    // Worked example: 18944 is 12800 past the dead zone of 6144, and full deflection lies 25600
    // past it, so the value is 0.5. 7424 lies 1280 past it and gives 0.05. Readings beyond 31744,
    // or at -32768, clamp to ±1, and anything inside the dead zone reads 0 on both sides.
    for (const Case& row : sticks)
        EXPECT_NEAR(StickCurve(row.input), row.expected, 1e-6f) << "stick at " << row.input;

    // Limits 64 and 240 on the 0-32767 scale.
    const Case triggers[] = {
        {0, 0.0f}, {64, 0.0f}, {100, 0.20454545f}, {152, 0.5f}, {240, 1.0f}, {300, 1.0f}, {32767, 1.0f},
    };
    // Worked example: the span from 64 to 240 is 176, so 152 reads 88/176 = 0.5 and 100 reads
    // 36/176 ≈ 0.2045. Values at or below 64 read 0, and values at or above 240 read 1.
    for (const Case& row : triggers)
        EXPECT_NEAR(TriggerCurve(row.input), row.expected, 1e-6f) << "trigger at " << row.input;

    // A hat bit mask and the x and y it should become. Up is +y and right is +x.
    struct HatCase {
        uint32_t value;
        float x;
        float y;
    };
    // The single directions are SDL's up 1, right 2, down 4 and left 8, and the diagonals are
    // their sums. The sums 5 (up with down), 15 (every bit) and 255 hold opposing or unknown bits
    // and must give a centred hat rather than a partial direction.
    const HatCase hats[] = {
        {0, 0, 0},         {1, 0, 1},         {2, 1, 0},
        {3, kDiagonal, kDiagonal},            {4, 0, -1},
        {6, kDiagonal, -kDiagonal},           {8, -1, 0},
        {9, -kDiagonal, kDiagonal},           {12, -kDiagonal, -kDiagonal},
        {5, 0, 0},         {15, 0, 0},        {255, 0, 0},
    };
    // x and y start at 99 so that a value HatToAxes leaves unwritten is caught. Even the invalid
    // masks must overwrite both outputs with 0.
    for (const HatCase& row : hats) {
        float x = 99.0f;
        float y = 99.0f;
        HatToAxes(row.value, x, y);
        EXPECT_EQ(x, row.x) << "hat " << row.value;
        EXPECT_EQ(y, row.y) << "hat " << row.value;
    }

    // A button mask as SDL reports it, a back end button code, and whether that code reads down.
    struct MouseCase {
        uint32_t buttons;
        int32_t code;
        bool down;
    };
    // The back end swaps SDL's first two buttons: code 2 reads the left mask and code 1 the middle
    // one. From code 3 upward, code n reads mask bit n-1, so code 6 reads 1u << 5. Code 0, code 33
    // and negative codes never read down, even when every bit is set.
    const MouseCase mouse[] = {
        {SDL_BUTTON_LMASK, 2, true},   {SDL_BUTTON_LMASK, 1, false},  {SDL_BUTTON_MMASK, 1, true},
        {SDL_BUTTON_MMASK, 2, false},  {SDL_BUTTON_RMASK, 3, true},   {SDL_BUTTON_X1MASK, 4, true},
        {SDL_BUTTON_X2MASK, 5, true},  {1u << 5, 6, true},            {0x7FFFFFFFu, 0, false},
        {0xFFFFFFFFu, 33, false},      {0xFFFFFFFFu, -3, false},
    };
    for (const MouseCase& row : mouse)
        EXPECT_EQ(IsMouseButtonCodeDown(row.buttons, row.code), row.down) << "code " << row.code;
}

// The category is what ResetActiveInputCategory later reports for the selected device: 1 for
// keyboard and mouse, 2 for a controller, 3 for a plain joystick. Category 0 is for inputs that
// belong to none of these.
TEST(InputCategories, EveryBindingBelongsToOneCategory)
{
    // A binding and the category GetInputCategory must give it.
    struct Case {
        NDefinedInput input;
        uint32_t category;
    };
    // Buttons of devices 1 and 2 and axes 1 to 3 are category 1. Device 4 buttons and axes 34 to
    // 39 are category 2. Device 3 buttons and axes 4 to 33 are category 3. Device 5, axis 40, axis
    // 0 and a default-built binding all fall outside, into category 0.
    const Case cases[] = {
        {NDefinedInput::Button(1, 40), 1}, {NDefinedInput::Button(2, 2), 1},    {NDefinedInput::Axis(1, 1), 1},
        {NDefinedInput::Axis(3, -1), 1},   {NDefinedInput::Button(4, 0), 2},    {NDefinedInput::Axis(34, 1), 2},
        {NDefinedInput::Axis(39, 1), 2},   {NDefinedInput::Button(3, 9), 3},    {NDefinedInput::Axis(4, 1), 3},
        {NDefinedInput::Axis(33, -1), 3},  {NDefinedInput::Button(5, 0), 0},    {NDefinedInput::Axis(40, 1), 0},
        {NDefinedInput::Axis(0, 1), 0},    {NDefinedInput(), 0},
    };
    // The trace prints the kind and the device or axis, since two rows can share a category.
    for (const Case& row : cases)
        EXPECT_EQ(GetInputCategory(row.input), row.category)
            << "kind " << row.input.kind << " type " << row.input.deviceOrAxis;
}

// ---- Binding values ----------------------------------------------------------

struct ChannelCase {
    // Shown by SCOPED_TRACE, so that a failing row can be found.
    const char* name;
    // Selected before the row runs: pad channels read only while the matching pad type is open.
    PadMode mode;
    // The binding under test.
    NDefinedInput input;
    // Fills the snapshot handed to UpdateFromState. Pad rows replace it wholesale with a resting
    // pad state so that its arrays have the pad's counts.
    std::function<void(CompleteInputState&)> setUp;
    // The frame time given to the update. Mouse axes divide their deltas by it.
    float step;
    // The value GetInputValue should give. A non-zero value also means the call must return true.
    float expected;
    // Whether GetInputValue should flag the value as coming from mouse motion.
    bool mouseMotion;
};

// Each row builds a snapshot, pushes it through UpdateFromState and reads one binding from the
// current state. Rows set in the wrong pad mode must read 0 even though the snapshot holds data
// for that channel.
TEST_F(InputTest, EveryChannelReadsItsSourceOnlyInItsMode)
{
    // The controller and joystick rows need pads present for SelectPadMode to open.
    AttachVirtualPads();
    // Builds a setUp that only moves the mouse, leaving every other source at rest.
    const auto mouseMove = [](int dx, int dy) {
        return [=](CompleteInputState& state) {
            state.mouseDX = dx;
            state.mouseDY = dy;
        };
    };
    // The whole snapshot becomes the resting joystick before the one axis is set, so that the
    // joystick's arrays are sized and every other axis reads zero.
    const auto joyAxis = [](int axis, int16_t position) {
        return [=](CompleteInputState& state) {
            state = JoystickAtRest();
            state.joyAxes[uint32_t(axis)].position = position;
        };
    };
    // As with joyAxis, but starting from the resting controller state.
    const auto padAxis = [](int axis, int16_t position) {
        return [=](CompleteInputState& state) {
            state = ControllerAtRest();
            state.controllerAxes[uint32_t(axis)].position = position;
        };
    };
    // The mouse rows divide the delta by the step: 10 px over 0.5 s gives 20, and 4 px over 0.25 s
    // gives 16. A step of 0 gives 0 and no motion flag, never a division by zero. The sign of an
    // axis binding picks the side it reads and the value comes back positive, so -32768 read on
    // the minus side is 1.0 and on the plus side is 0. Controller button START is SDL's index 6.
    const std::vector<ChannelCase> cases = {
        {"key down", PadMode::None, NDefinedInput::Button(1, 40), [](CompleteInputState& s) { s.keys[40] = 1; }, 0.1f,
         1.0f, false},
        {"key up", PadMode::None, NDefinedInput::Button(1, 40), [](CompleteInputState& s) { s.keys[41] = 1; }, 0.1f,
         0.0f, false},
        {"key code past the array", PadMode::None, NDefinedInput::Button(1, 300),
         [](CompleteInputState& s) { s.keys[255] = 1; }, 0.1f, 0.0f, false},
        {"negative key code", PadMode::None, NDefinedInput::Button(1, -1),
         [](CompleteInputState& s) { s.keys[0] = 1; }, 0.1f, 0.0f, false},
        {"mouse code 2 is the left button", PadMode::None, NDefinedInput::Button(2, 2),
         [](CompleteInputState& s) { s.mouseButtons = SDL_BUTTON_LMASK; }, 0.1f, 1.0f, false},
        {"mouse code 1 is the middle button", PadMode::None, NDefinedInput::Button(2, 1),
         [](CompleteInputState& s) { s.mouseButtons = SDL_BUTTON_MMASK; }, 0.1f, 1.0f, false},
        {"mouse code 0 never reads", PadMode::None, NDefinedInput::Button(2, 0),
         [](CompleteInputState& s) { s.mouseButtons = 0x7FFFFFFF; }, 0.1f, 0.0f, false},
        // Pixels per second times the mouse scale, one side of the axis each.
        {"mouse right", PadMode::None, NDefinedInput::Axis(1, 1.0f), mouseMove(10, 0), 0.5f, 20.0f, true},
        {"mouse right on the left side", PadMode::None, NDefinedInput::Axis(1, -1.0f), mouseMove(10, 0), 0.5f, 0.0f,
         true},
        {"mouse left", PadMode::None, NDefinedInput::Axis(1, -1.0f), mouseMove(-10, 0), 0.5f, 20.0f, true},
        {"mouse down", PadMode::None, NDefinedInput::Axis(2, 1.0f), mouseMove(0, 4), 0.25f, 16.0f, true},
        {"mouse with a step of 0", PadMode::None, NDefinedInput::Axis(1, 1.0f), mouseMove(10, 0), 0.0f, 0.0f, false},
        {"mouse wheel", PadMode::None, NDefinedInput::Axis(3, 1.0f), mouseMove(10, 10), 0.5f, 0.0f, false},
        {"joystick button", PadMode::Joystick, NDefinedInput::Button(3, 3),
         [](CompleteInputState& s) { s = JoystickAtRest(); s.joyButtons[3].down = 1; }, 0.1f, 1.0f, false},
        {"joystick button past the count", PadMode::Joystick, NDefinedInput::Button(3, 10),
         [](CompleteInputState& s) { s = JoystickAtRest(); }, 0.1f, 0.0f, false},
        {"joystick button with a controller", PadMode::Controller, NDefinedInput::Button(3, 3),
         [](CompleteInputState& s) { s = JoystickAtRest(); s.joyButtons[3].down = 1; }, 0.1f, 0.0f, false},
        {"joystick axis 0 half way", PadMode::Joystick, NDefinedInput::Axis(4, 1.0f), joyAxis(0, 18944), 0.1f, 0.5f,
         false},
        {"joystick axis 0 full on the minus side", PadMode::Joystick, NDefinedInput::Axis(4, -1.0f),
         joyAxis(0, -32768), 0.1f, 1.0f, false},
        {"joystick axis 0 full on the plus side", PadMode::Joystick, NDefinedInput::Axis(4, 1.0f),
         joyAxis(0, -32768), 0.1f, 0.0f, false},
        {"joystick axis 0 in the dead zone", PadMode::Joystick, NDefinedInput::Axis(4, 1.0f), joyAxis(0, 6000), 0.1f,
         0.0f, false},
        {"type 11 reads axis 6", PadMode::Joystick, NDefinedInput::Axis(11, 1.0f), joyAxis(6, 31744), 0.1f, 1.0f,
         false},
        {"type 12 reads axis 7", PadMode::Joystick, NDefinedInput::Axis(12, -1.0f), joyAxis(7, -31744), 0.1f, 1.0f,
         false},
        {"a slider has no source", PadMode::Joystick, NDefinedInput::Axis(10, 1.0f), joyAxis(6, 31744), 0.1f, 0.0f,
         false},
        {"an axis the joystick lacks", PadMode::Joystick, NDefinedInput::Axis(18, 1.0f), joyAxis(0, 31744), 0.1f,
         0.0f, false},
        {"joystick axis with a controller", PadMode::Controller, NDefinedInput::Axis(4, 1.0f), joyAxis(0, 31744),
         0.1f, 0.0f, false},
        {"hat left-down, X", PadMode::Joystick, NDefinedInput::Axis(32, -1.0f),
         [](CompleteInputState& s) { s = JoystickAtRest(); s.joyHats[0].value = SDL_HAT_LEFTDOWN; }, 0.1f,
         kDiagonal, false},
        {"hat left-down, Y", PadMode::Joystick, NDefinedInput::Axis(33, -1.0f),
         [](CompleteInputState& s) { s = JoystickAtRest(); s.joyHats[0].value = SDL_HAT_LEFTDOWN; }, 0.1f,
         kDiagonal, false},
        {"hat up on the down side", PadMode::Joystick, NDefinedInput::Axis(33, -1.0f),
         [](CompleteInputState& s) { s = JoystickAtRest(); s.joyHats[0].value = SDL_HAT_UP; }, 0.1f, 0.0f, false},
        {"controller button", PadMode::Controller, NDefinedInput::Button(4, SDL_CONTROLLER_BUTTON_START),
         [](CompleteInputState& s) { s = ControllerAtRest(); s.controllerButtons[6].down = 1; }, 0.1f, 1.0f, false},
        {"controller button with a joystick", PadMode::Joystick, NDefinedInput::Button(4, 6),
         [](CompleteInputState& s) { s = ControllerAtRest(); s.controllerButtons[6].down = 1; }, 0.1f, 0.0f, false},
        {"controller button past the count", PadMode::Controller, NDefinedInput::Button(4, 15),
         [](CompleteInputState& s) { s = ControllerAtRest(); }, 0.1f, 0.0f, false},
        // Up is positive on the vertical stick axes.
        {"left stick pushed up", PadMode::Controller, NDefinedInput::Axis(35, 1.0f), padAxis(1, -18944), 0.1f, 0.5f,
         false},
        {"left stick pushed up, down side", PadMode::Controller, NDefinedInput::Axis(35, -1.0f), padAxis(1, -18944),
         0.1f, 0.0f, false},
        {"left stick X", PadMode::Controller, NDefinedInput::Axis(34, 1.0f), padAxis(0, 31744), 0.1f, 1.0f, false},
        {"right stick X left", PadMode::Controller, NDefinedInput::Axis(36, -1.0f), padAxis(2, -18944), 0.1f, 0.5f,
         false},
        {"right stick pushed down", PadMode::Controller, NDefinedInput::Axis(37, -1.0f), padAxis(3, 31744), 0.1f,
         1.0f, false},
        {"left trigger at 100", PadMode::Controller, NDefinedInput::Axis(38, 1.0f), padAxis(4, 100), 0.1f,
         0.20454545f, false},
        {"right trigger at 300", PadMode::Controller, NDefinedInput::Axis(39, 1.0f), padAxis(5, 300), 0.1f, 1.0f,
         false},
        {"stick with a joystick", PadMode::Joystick, NDefinedInput::Axis(34, 1.0f), padAxis(0, 31744), 0.1f, 0.0f,
         false},
    };

    // The handler is reused across rows. This works because each UpdateFromState replaces the
    // current snapshot and each row sets its own pad mode first.
    for (const ChannelCase& row : cases) {
        SCOPED_TRACE(row.name);
        SelectPadMode(row.mode);
        CompleteInputState state;
        row.setUp(state);
        // The step matters only to the mouse rows, where it is the divisor.
        handler->UpdateFromState(state, row.step);
        float value = 0.0f;
        bool active = false;
        bool mouseMotion = false;
        // The return value says whether the binding is active, so it must be true exactly when a
        // non-zero value is expected.
        EXPECT_EQ(handler->GetInputValue(row.input, handler->GetCurrentState(), value, active, mouseMotion),
                  row.expected != 0.0f);
        // Compared to within 1e-5 because the curves compute in floats, as with 0.20454545 for a
        // trigger at 100.
        EXPECT_NEAR(value, row.expected, 1e-5f);
        EXPECT_EQ(mouseMotion, row.mouseMotion);
    }
}

// The scale multiplies mouse axes only and leaves key values at 1.
TEST_F(InputTest, TheMouseScaleMultipliesMouseAxesOnly)
{
    // Worked example: a delta of 3 over a step of 0.5 is 6 per second, and at scale 2 that reads
    // 12.
    handler->SetMouseScale(2.0f);
    CompleteInputState state = KeysDown({40});
    state.mouseDX = 3;
    handler->UpdateFromState(state, 0.5f);
    float value = 0.0f;
    bool active = false;
    bool motion = false;
    handler->GetInputValue(NDefinedInput::Axis(1, 1.0f), handler->GetCurrentState(), value, active, motion);
    EXPECT_FLOAT_EQ(value, 12.0f);
    value = 0.0f;
    handler->GetInputValue(NDefinedInput::Button(1, 40), handler->GetCurrentState(), value, active, motion);
    EXPECT_FLOAT_EQ(value, 1.0f);
}

// ---- Snapshots ---------------------------------------------------------------

TEST_F(InputTest, EachUpdateKeepsTheFrameBefore)
{
    // Right Ctrl alone must satisfy IsCtrlDown, so either side of a modifier counts.
    CompleteInputState first = KeysDown({SDL_SCANCODE_A, SDL_SCANCODE_RCTRL});
    first.mouseDX = 5;
    first.mouseButtons = SDL_BUTTON_LMASK;
    first.joyAxes.setSize(3);
    first.joyAxes[2].position = 1234;
    handler->UpdateFromState(first, 0.016f);
    // Pressed means down in the current snapshot and up in the previous one. On the first update
    // the previous snapshot is empty.
    EXPECT_TRUE(handler->IsKeyPressed(SDL_SCANCODE_A));
    EXPECT_FALSE(handler->WasKeyDown(SDL_SCANCODE_A));
    EXPECT_TRUE(handler->IsCtrlDown());
    EXPECT_FALSE(handler->IsAltDown());
    EXPECT_EQ(handler->GetMouseDX(), 5);

    CompleteInputState second = KeysDown({SDL_SCANCODE_A, SDL_SCANCODE_LALT, SDL_SCANCODE_RSHIFT});
    // The second update moves the first snapshot into the previous slot whole, including the mouse
    // delta and the three joystick axes. The new current snapshot keeps only what the second state
    // holds, so its joystick axes are empty and its mouse delta is 0.
    handler->UpdateFromState(second, 0.016f);
    EXPECT_TRUE(handler->IsKeyDown(SDL_SCANCODE_A));
    EXPECT_TRUE(handler->WasKeyDown(SDL_SCANCODE_A));
    // A key that stays down is no longer pressed.
    EXPECT_FALSE(handler->IsKeyPressed(SDL_SCANCODE_A));
    EXPECT_TRUE(handler->IsAltDown());
    EXPECT_TRUE(handler->IsShiftDown());
    // The second state has no Ctrl held, so the Ctrl held in the first one no longer counts.
    EXPECT_FALSE(handler->IsCtrlDown());
    const CompleteInputState& previous = handler->GetPreviousState();
    EXPECT_EQ(previous.mouseDX, 5);
    EXPECT_EQ(previous.mouseButtons, uint32_t(SDL_BUTTON_LMASK));
    ASSERT_EQ(previous.joyAxes.count, 3u);
    EXPECT_EQ(previous.joyAxes[2].position, 1234);
    EXPECT_EQ(handler->GetCurrentState().joyAxes.count, 0u);
    EXPECT_EQ(handler->GetMouseDX(), 0);

    // Out-of-range scancodes read as up in both snapshots.
    EXPECT_FALSE(handler->IsKeyDown(-1));
    // 256 lies just past the key array, so the bound must reject it as well as far larger codes.
    EXPECT_FALSE(handler->IsKeyPressed(256));
    EXPECT_FALSE(handler->WasKeyDown(100000));
    EXPECT_EQ(handler->GetKeyChar(SDL_SCANCODE_A, true, true), 0);
    // A scancode past the array gives no character rather than reading out of bounds.
    EXPECT_EQ(handler->GetKeyChar(999, false, false), 0);
}

// The test runs a timeline of held keys through UpdateFromState and checks after each frame which
// key reports a repeat. A fresh press counts as a repeat on its own frame. The next repeat comes
// after the 0.25 s delay, and further repeats follow at 0.05 s intervals. Only the last key
// pressed repeats.
TEST_F(InputTest, HeldKeysRepeatAfterADelayAndANewKeyTakesTheRepeatOver)
{
    const int keyA = SDL_SCANCODE_A;
    const int keyB = SDL_SCANCODE_B;
    // One update: the keys held, the step given to it, and the repeat each key should report
    // afterwards.
    struct Frame {
        std::initializer_list<int> down;
        float step;
        bool repeatA;
        bool repeatB;
    };
    // The update counts the timer down by its step before the tests of the frame.
    const Frame frames[] = {
        {{keyA}, 0.0f, true, false},         // pressed: the delay of 0.25 s starts
        {{keyA}, 0.24f, false, false},       // 0.24 s held
        {{keyA}, 0.02f, true, false},        // 0.26 s: the first repeat, then every 0.05 s
        {{keyA}, 0.04f, false, false},
        {{keyA}, 0.02f, true, false},
        {{keyA, keyB}, 0.01f, false, true},  // B pressed while A is held takes the repeat over
        {{keyA, keyB}, 0.30f, false, true},
        {{keyA, keyB}, 0.06f, false, true},
        {{keyA}, 0.50f, false, false},       // B released: A does not repeat again
        {{keyA}, 0.50f, false, false},
        {{}, 0.1f, false, false},
        {{keyA}, 0.1f, true, false},         // until it is pressed anew
    };
    // The index is traced so that a failing frame of the timeline can be identified.
    int index = 0;
    for (const Frame& frame : frames) {
        SCOPED_TRACE(index++);
        // A fresh snapshot each frame, so only the listed keys are down and releasing B needs no
        // extra step.
        CompleteInputState state;
        for (int key : frame.down)
            state.keys[key] = 1;
        // Worked example for A's second repeat: after the first repeat, 0.04 s is short of the
        // 0.05 s interval, and another 0.02 s crosses it.
        handler->UpdateFromState(state, frame.step);
        // Once B has taken the repeat over, A stays silent even after B is released, until A
        // itself is released and pressed again.
        EXPECT_EQ(handler->isKeyRepeating(keyA), frame.repeatA);
        EXPECT_EQ(handler->isKeyRepeating(keyB), frame.repeatB);
    }
    // Out-of-range scancodes, negative or past the array, never repeat.
    EXPECT_FALSE(handler->isKeyRepeating(-5));
    EXPECT_FALSE(handler->isKeyRepeating(512));
}

// ---- Change marking ------------------------------------------------------------

TEST_F(InputTest, APressMarksItsBindingAndCategoryButAHoldOrReleaseDoesNot)
{
    // Three bindings of different categories: a key (1), a controller button (2) and the mouse X
    // axis (1).
    NUtilVector<NDefinedInput> inputs;
    inputs.push(NDefinedInput::Button(1, SDL_SCANCODE_A));
    inputs.push(NDefinedInput::Button(4, 0));  // a controller button: unreadable without a controller
    inputs.push(NDefinedInput::Axis(1, 1.0f));
    // EvaluateInputs writes the category only when a press happens, so the starting value shows
    // whether it was touched.
    uint32_t category = 0;
    bool active = false;
    bool motion = false;

    // Only A is down, with nothing before it: a press.
    handler->UpdateFromState(KeysDown({SDL_SCANCODE_A}), 0.1f);
    // The bool false reads the current snapshot. The time 1.0 is stamped into lastChangeTime of
    // each binding that was newly pressed.
    EXPECT_FLOAT_EQ(handler->EvaluateInputs(inputs, false, active, motion, category, 1.0f), 1.0f);
    EXPECT_TRUE(active);
    EXPECT_FALSE(motion);
    EXPECT_EQ(category, 1u);
    EXPECT_EQ(inputs[0].lastChangeTime, 1.0f);
    EXPECT_EQ(inputs[1].lastChangeTime, 0.0f);
    // The delta is the current value minus the previous one: 1 - 0 for the press, then 0 while
    // held, then 0 - 1 on release.
    EXPECT_FLOAT_EQ(handler->GetInputsDelta(inputs), 1.0f);
    // The previous snapshot had nothing down.
    EXPECT_FLOAT_EQ(handler->EvaluateInputs(inputs, true, active, motion, category, 9.0f), 0.0f);
    EXPECT_FALSE(active);

    // 7 is a value no category has, so finding it unchanged proves that the hold and the release
    // did not write the category.
    category = 7;
    handler->UpdateFromState(KeysDown({SDL_SCANCODE_A}), 0.1f);
    EXPECT_FLOAT_EQ(handler->EvaluateInputs(inputs, false, active, motion, category, 2.0f), 1.0f);
    EXPECT_EQ(inputs[0].lastChangeTime, 1.0f);
    EXPECT_EQ(category, 7u);
    EXPECT_FLOAT_EQ(handler->GetInputsDelta(inputs), 0.0f);

    handler->UpdateFromState(CompleteInputState(), 0.1f);
    EXPECT_FLOAT_EQ(handler->EvaluateInputs(inputs, false, active, motion, category, 3.0f), 0.0f);
    EXPECT_FALSE(active);
    EXPECT_EQ(inputs[0].lastChangeTime, 1.0f);
    EXPECT_EQ(category, 7u);
    EXPECT_FLOAT_EQ(handler->GetInputsDelta(inputs), -1.0f);

    // The mouse: motion is flagged and marks the axis binding.
    CompleteInputState moved;
    // Worked example: a delta of 2 over a step of 0.1 reads 20. This mouse motion both stamps time
    // 4 on the axis and sets category 1.
    moved.mouseDX = 2;
    handler->UpdateFromState(moved, 0.1f);
    EXPECT_FLOAT_EQ(handler->EvaluateInputs(inputs, false, active, motion, category, 4.0f), 20.0f);
    EXPECT_TRUE(motion);
    EXPECT_EQ(inputs[2].lastChangeTime, 4.0f);
    EXPECT_EQ(category, 1u);

    // The latest binding of a category; the list's first when none has it.
    EXPECT_EQ(handler->GetLatestInputOfCategory(inputs, 1).kind, 2);  // the mouse axis, at 4
    // No binding in the list is category 3, so the list's first entry comes back: kind 1, device
    // 1, the key.
    const NDefinedInput fallback = handler->GetLatestInputOfCategory(inputs, 3);
    EXPECT_EQ(fallback.kind, 1);
    EXPECT_EQ(fallback.deviceOrAxis, 1);
    // Never used, the controller button still beats the fallback in its category.
    EXPECT_EQ(handler->GetLatestInputOfCategory(inputs, 2).deviceOrAxis, 4);
}

// ---- Taps between updates --------------------------------------------------------

// The game object's event pump hands the presses over, as in the run loop.
class TapTest : public InputTest {
protected:
    // Deletes whatever core instance the run left behind and clears the pointer before the base
    // tear-down, so the next test starts without one. Deleting a null pointer does nothing.
    void TearDown() override
    {
        delete NCore::PeekInstance();
        NCore::SetInstance(nullptr);
        InputTest::TearDown();
    }

    // One frame's input: the event pump, then the snapshot update.
    void Frame()
    {
        // The pump must come before the update, so that events queued by the test reach the
        // handler before the snapshot is taken.
        NBaseGame::GetInstance()->PumpEvents();
        // Category 0 and a fixed 1/60-ish step are used. No test here depends on the step's value.
        handler->Update(0, 0.016f);
    }
};

// A press and a release between two updates. SDL's state shows nothing at
// the update (pushed key and mouse events never reach it, a virtual pad is
// released again), yet the snapshot after the tap has the input down, the one
// after that up: one press and one release, as if it had been held for a
// frame.
TEST_F(TapTest, APressReleasedBeforeTheNextUpdateReadsAsDownForOneFrame)
{
    // The controller and joystick rows need virtual pads to select.
    AttachVirtualPads();
    // seen: whether the binding should read down in the frame after the tap. False rows prove that
    // the input does not leak onto another binding or direction.
    struct Case {
        const char* name;
        PadMode mode;
        std::function<void()> tap;
        NDefinedInput input;
        bool seen;
    };
    // The device is looked up when the tap runs, not when the case is built, because the
    // controller only exists once SelectPadMode has opened it. Each state change is followed by
    // SDL_JoystickUpdate so that SDL records both edges before the next frame.
    const auto padTap = [](std::function<SDL_Joystick*()> device, int button, int times) {
        return [=]() {
            for (int i = 0; i < times; ++i) {
                SDL_JoystickSetVirtualButton(device(), button, SDL_PRESSED);
                SDL_JoystickUpdate();
                SDL_JoystickSetVirtualButton(device(), button, SDL_RELEASED);
                SDL_JoystickUpdate();
            }
        };
    };
    // The joystick inside the open controller, since virtual buttons are set on joysticks.
    const auto controller = []() { return SDL_GameControllerGetJoystick(GetOpenGameController()); };
    // The joystick's hat pushed through the directions and back to centre.
    const auto hatTap = [](std::vector<uint8_t> directions) {
        // The hat always ends centred, so SDL's own state at the next update shows nothing.
        directions.push_back(SDL_HAT_CENTERED);
        return [=]() {
            for (uint8_t direction : directions) {
                SDL_JoystickSetVirtualHat(GetOpenPlainJoystick(), 0, direction);
                SDL_JoystickUpdate();
            }
        };
    };
    // A quick click: both events of one button before the next update.
    const auto click = [](uint8_t button) {
        // Both events are pushed to the queue for the event pump to hand over. They never reach
        // SDL's polled mouse state, which is checked afterwards.
        return [=]() {
            for (uint32_t type : {uint32_t(SDL_MOUSEBUTTONDOWN), uint32_t(SDL_MOUSEBUTTONUP)}) {
                SDL_Event event;
                SDL_zero(event);
                event.type = type;
                event.button.button = button;
                event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                event.button.clicks = 1;
                // A failed push returns from this lambda only.
                ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            }
        };
    };
    // The repeat flag on PushKey (third argument 1) marks an auto-repeat down event, which must
    // not count as a press. Mouse codes follow the back end's numbering, not SDL's.
    const std::vector<Case> cases = {
        {"key", PadMode::None,
         []() {
             PushKey(SDL_KEYDOWN, SDL_SCANCODE_X);
             PushKey(SDL_KEYUP, SDL_SCANCODE_X);
         },
         NDefinedInput::Button(InputDevice_Keyboard, SDL_SCANCODE_X), true},
        {"a key repeat is no press", PadMode::None,
         []() {
             PushKey(SDL_KEYDOWN, SDL_SCANCODE_X, 1);
             PushKey(SDL_KEYUP, SDL_SCANCODE_X);
         },
         NDefinedInput::Button(InputDevice_Keyboard, SDL_SCANCODE_X), false},
        {"controller button", PadMode::Controller, padTap(controller, SDL_CONTROLLER_BUTTON_A, 1),
         NDefinedInput::Button(InputDevice_Controller, SDL_CONTROLLER_BUTTON_A), true},
        {"joystick button", PadMode::Joystick, padTap(GetOpenPlainJoystick, 7, 1),
         NDefinedInput::Button(InputDevice_Joystick, 7), true},
        {"joystick hat", PadMode::Joystick, hatTap({SDL_HAT_DOWN}), NDefinedInput::Axis(InputAxis_HatY, -1.0f), true},
        // Its bits do not combine: down and left together would read as no direction.
        {"a hat rolled from down to left reads left", PadMode::Joystick, hatTap({SDL_HAT_DOWN, SDL_HAT_LEFT}),
         NDefinedInput::Axis(InputAxis_HatX, -1.0f), true},
        {"a hat rolled from down to left does not read down", PadMode::Joystick,
         hatTap({SDL_HAT_DOWN, SDL_HAT_LEFT}), NDefinedInput::Axis(InputAxis_HatY, -1.0f), false},
        // The back end's code 2 is the left button, 3 the right one.
        {"left mouse button", PadMode::None, click(SDL_BUTTON_LEFT), NDefinedInput::Button(InputDevice_Mouse, 2),
         true},
        {"right mouse button", PadMode::None, click(SDL_BUTTON_RIGHT), NDefinedInput::Button(InputDevice_Mouse, 3),
         true},
        {"another button's click", PadMode::None, click(SDL_BUTTON_RIGHT), NDefinedInput::Button(InputDevice_Mouse, 2),
         false},
    };

    // Every row runs against the same handler. The two settling frames at the start of each row
    // keep earlier rows from leaking in.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        SelectPadMode(row.mode);
        const auto down = [&](const CompleteInputState& state) {
            float value = 0.0f;
            bool active = false;
            bool motion = false;
            return handler->GetInputValue(row.input, state, value, active, motion);
        };
        // Two frames, so both the current and the previous snapshot are up before the tap.
        Frame();
        Frame();
        ASSERT_FALSE(down(handler->GetCurrentState()));

        row.tap();
        // One frame after the tap. By now SDL has seen both edges.
        Frame();
        // SDL itself no longer shows the press.
        EXPECT_EQ(SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_X], 0);
        EXPECT_EQ(SDL_GetMouseState(nullptr, nullptr), 0u);
        if (row.mode == PadMode::Controller) {
            EXPECT_EQ(SDL_GameControllerGetButton(GetOpenGameController(), SDL_GameControllerButton(row.input.code)), 0);
        }
        if (row.mode == PadMode::Joystick && row.input.kind == DefinedInput_Button) {
            EXPECT_EQ(SDL_JoystickGetButton(GetOpenPlainJoystick(), row.input.code), 0);
        }
        if (row.mode == PadMode::Joystick) {
            EXPECT_EQ(SDL_JoystickGetHat(GetOpenPlainJoystick(), 0), SDL_HAT_CENTERED);
        }
        // The current snapshot shows the tap as down while the previous one is up, so the tap
        // reads as a press.
        EXPECT_EQ(down(handler->GetCurrentState()), row.seen);
        EXPECT_FALSE(down(handler->GetPreviousState()));
        // Keyboard rows also check the key query functions, not just the binding.
        if (row.input.deviceOrAxis == InputDevice_Keyboard) {
            EXPECT_EQ(handler->IsKeyPressed(SDL_SCANCODE_X), row.seen);
        }

        // The next frame shows the release: current up, previous down.
        Frame();
        EXPECT_FALSE(down(handler->GetCurrentState()));
        EXPECT_EQ(down(handler->GetPreviousState()), row.seen);
        // A third frame with nothing left over, so one tap gives exactly one press and one
        // release.
        Frame();
        EXPECT_FALSE(down(handler->GetPreviousState()));
    }
}

// Several presses between two updates: at a few frames a second two taps of
// a key, or a held button let go and pressed again, fit in one frame. Each
// press reads down in a frame of its own with a frame up before it, so a
// menu moves twice and a second jump is a jump.
TEST_F(TapTest, PressesBetweenTwoUpdatesReadDownInFramesOfTheirOwn)
{
    // Each row queues several edges between two updates and checks the binding frame by frame
    // afterwards. Every press gets a down frame with an up frame before it.
    AttachVirtualPads();
    // Sets a virtual button and lets SDL take the change at once.
    const auto setButton = [](SDL_Joystick* device, int button, bool down) {
        SDL_JoystickSetVirtualButton(device, button, down ? SDL_PRESSED : SDL_RELEASED);
        SDL_JoystickUpdate();
    };
    const auto controller = []() { return SDL_GameControllerGetJoystick(GetOpenGameController()); };
    // before puts the device in its starting state ahead of the two settling frames. downs lists
    // the expected readings frame by frame. after puts the device back to rest so the next row
    // starts clean.
    struct Case {
        const char* name;
        PadMode mode;
        NDefinedInput input;
        std::function<void()> before;  // then two frames
        std::function<void()> presses;
        std::vector<bool> downs;  // the readings of the frames after the presses
        std::function<void()> after;
    };
    // Worked example for the mashed key: six taps give down, up, down, up, down, up, down, up, up.
    // Within these nine frames only four presses show.
    const std::vector<Case> cases = {
        {"two taps of a key", PadMode::None, NDefinedInput::Button(InputDevice_Keyboard, SDL_SCANCODE_X), [] {},
         [] {
             for (int i = 0; i < 2; ++i) {
                 PushKey(SDL_KEYDOWN, SDL_SCANCODE_X);
                 PushKey(SDL_KEYUP, SDL_SCANCODE_X);
             }
         },
         {true, false, true, false, false}, [] {}},
        {"a key repeat between two taps is no press", PadMode::None,
         NDefinedInput::Button(InputDevice_Keyboard, SDL_SCANCODE_X), [] {},
         [] {
             PushKey(SDL_KEYDOWN, SDL_SCANCODE_X);
             PushKey(SDL_KEYDOWN, SDL_SCANCODE_X, 1);
             PushKey(SDL_KEYUP, SDL_SCANCODE_X);
             PushKey(SDL_KEYDOWN, SDL_SCANCODE_X);
             PushKey(SDL_KEYUP, SDL_SCANCODE_X);
         },
         {true, false, true, false}, [] {}},
        {"a mashed key keeps four presses", PadMode::None, NDefinedInput::Button(InputDevice_Keyboard, SDL_SCANCODE_X),
         [] {},
         [] {
             for (int i = 0; i < 6; ++i) {
                 PushKey(SDL_KEYDOWN, SDL_SCANCODE_X);
                 PushKey(SDL_KEYUP, SDL_SCANCODE_X);
             }
         },
         {true, false, true, false, true, false, true, false, false}, [] {}},
        {"three taps of a controller button", PadMode::Controller,
         NDefinedInput::Button(InputDevice_Controller, SDL_CONTROLLER_BUTTON_START), [] {},
         [&] {
             for (int i = 0; i < 3; ++i) {
                 setButton(controller(), SDL_CONTROLLER_BUTTON_START, true);
                 setButton(controller(), SDL_CONTROLLER_BUTTON_START, false);
             }
         },
         {true, false, true, false, true, false}, [] {}},
        // The button stays down after its second press: the reading follows it
        // once the presses are shown.
        {"a held joystick button let go and pressed again", PadMode::Joystick,
         NDefinedInput::Button(InputDevice_Joystick, 5), [&] { setButton(GetOpenPlainJoystick(), 5, true); },
         [&] {
             setButton(GetOpenPlainJoystick(), 5, false);
             setButton(GetOpenPlainJoystick(), 5, true);
         },
         {false, true, true}, [&] { setButton(GetOpenPlainJoystick(), 5, false); }},
    };

    // The same handler and pads serve every row. SelectPadMode opens the device the row needs.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        SelectPadMode(row.mode);
        // before must run before the settling frames, so that a held button is already down in
        // both snapshots.
        row.before();
        Frame();
        Frame();
        row.presses();
        std::vector<bool> downs;
        for (size_t i = 0; i < row.downs.size(); ++i) {
            Frame();
            float value = 0.0f;
            bool active = false;
            bool motion = false;
            downs.push_back(handler->GetInputValue(row.input, handler->GetCurrentState(), value, active, motion));
        }
        EXPECT_EQ(downs, row.downs);
        // The closing frames let the held joystick button's release pass through before the next
        // row.
        row.after();
        Frame();
        Frame();
    }
}

// Keys pressed one after another between two updates, as a player's taps
// fall into one slow frame: the first pressed reads down first, the next a
// frame later, so Enter and then Down reach a menu in that order. A modifier
// is read with the key it goes with.
TEST_F(TapTest, KeysPressedBetweenTwoUpdatesReadDownInTheOrderPressed)
{
    // Several keys tapped between two updates come out one per frame, in the order pressed. A
    // modifier comes out in the same frame as the key pressed after it.
    struct Case {
        const char* name;
        // Each key's down and up events are pushed back to back, in this order.
        std::vector<SDL_Scancode> taps;  // each pressed and let go, in order
        // The keys expected down in each frame after the taps. The last entry is empty, so no key
        // lingers.
        std::vector<std::vector<SDL_Scancode>> downs;  // the keys down in each frame after
    };
    const Case cases[] = {
        {"Enter, then Down", {SDL_SCANCODE_RETURN, SDL_SCANCODE_DOWN},
         {{SDL_SCANCODE_RETURN}, {SDL_SCANCODE_DOWN}, {}}},
        {"Down, then Enter", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN},
         {{SDL_SCANCODE_DOWN}, {SDL_SCANCODE_RETURN}, {}}},
        {"Enter, Up, Enter",
         {SDL_SCANCODE_RETURN, SDL_SCANCODE_UP, SDL_SCANCODE_RETURN},
         {{SDL_SCANCODE_RETURN}, {SDL_SCANCODE_UP}, {SDL_SCANCODE_RETURN}, {}}},
        {"Ctrl with R", {SDL_SCANCODE_LCTRL, SDL_SCANCODE_R}, {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_R}, {}}},
    };
    // Only these keys are checked each frame.
    const std::vector<SDL_Scancode> watched = {SDL_SCANCODE_RETURN, SDL_SCANCODE_DOWN, SDL_SCANCODE_UP,
                                               SDL_SCANCODE_LCTRL, SDL_SCANCODE_R};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Frame();
        Frame();
        // All taps are queued before the next frame, so they fall between two updates.
        for (SDL_Scancode key : row.taps) {
            PushKey(SDL_KEYDOWN, key);
            PushKey(SDL_KEYUP, key);
        }
        for (size_t frame = 0; frame < row.downs.size(); ++frame) {
            Frame();
            std::vector<SDL_Scancode> down;
            for (SDL_Scancode key : watched) {
                if (handler->IsKeyDown(key))
                    down.push_back(key);
            }
            // Both lists are sorted because the test checks which keys are down, not the order in
            // which IsKeyDown finds them.
            std::vector<SDL_Scancode> expected = row.downs[frame];
            std::sort(expected.begin(), expected.end());
            std::sort(down.begin(), down.end());
            EXPECT_EQ(down, expected) << "frame " << frame;
        }
    }
}

// ---- Devices -------------------------------------------------------------------

TEST_F(InputTest, PadsAreEnumeratedSelectedByNameAndOpenedAsControllerOrJoystick)
{
    // The list order comes from the attach order: the controller first, then the plain joystick.
    AttachVirtualPads();
    const NUtilVector<AvailableEnumedJoystick>& pads = handler->GetJoysticks();
    EXPECT_STREQ(pads[0].name.GetString(), "Virtual Controller");
    EXPECT_TRUE(pads[0].gameController);
    EXPECT_STREQ(pads[1].name.GetString(), "Virtual Joystick");
    EXPECT_FALSE(pads[1].gameController);
    // No pad is opened until one is selected.
    EXPECT_EQ(handler->GetSelectedIndex(), -1);
    EXPECT_EQ(handler->GetSelectedJoystickName(), NHashedString(""));

    // By name, ignoring case: a plain joystick.
    handler->SelectJoystickByName("VIRTUAL joystick");
    // Selected by name, the plain joystick opens as a joystick, not a controller.
    EXPECT_EQ(handler->GetSelectedIndex(), 1);
    EXPECT_FALSE(handler->IsControllerMode());
    EXPECT_NE(GetOpenPlainJoystick(), nullptr);
    EXPECT_EQ(GetOpenGameController(), nullptr);
    EXPECT_EQ(handler->GetSelectedJoystickName(), NHashedString("Virtual Joystick"));
    NControlConfig::GetInstance()->ResetActiveInputCategory();
    // With a plain joystick selected the category resets to 3. With a controller it resets to 2,
    // and with nothing to 1.
    EXPECT_EQ(NControlConfig::GetInstance()->GetActiveInputCategory(), 3u);

    // The joystick's state arrives through SDL's polling.
    SDL_Joystick* joystick = GetOpenPlainJoystick();
    // SDL_JoystickUpdate moves the virtual values into SDL's state, and handler->Update then polls
    // them into the current snapshot.
    SDL_JoystickSetVirtualAxis(joystick, 1, -20000);
    SDL_JoystickSetVirtualButton(joystick, 9, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_RIGHTUP);
    SDL_JoystickUpdate();
    handler->Update(0, 0.016f);
    const CompleteInputState& polled = handler->GetCurrentState();
    // The snapshot's arrays take the joystick's own counts, and the controller arrays stay empty
    // in joystick mode.
    ASSERT_EQ(polled.joyAxes.count, uint32_t(kVirtualJoystickAxes));
    ASSERT_EQ(polled.joyButtons.count, uint32_t(kVirtualJoystickButtons));
    ASSERT_EQ(polled.joyHats.count, 1u);
    EXPECT_EQ(polled.joyAxes[1].position, -20000);
    EXPECT_NE(polled.joyButtons[9].down, 0);
    EXPECT_EQ(polled.joyHats[0].value, SDL_HAT_RIGHTUP);
    EXPECT_EQ(polled.controllerAxes.count, 0u);
    EXPECT_EQ(polled.controllerButtons.count, 0u);

    // A name that is not listed changes nothing; nor does an empty one.
    handler->SelectJoystickByName("No Such Pad");
    handler->SelectJoystickByName("");
    handler->SelectJoystickByName(nullptr);
    EXPECT_EQ(handler->GetSelectedIndex(), 1);

    // The controller entry closes the plain joystick and opens a controller.
    handler->SelectJoystick(0);
    EXPECT_TRUE(handler->IsControllerMode());
    EXPECT_EQ(GetOpenPlainJoystick(), nullptr);
    ASSERT_NE(GetOpenGameController(), nullptr);
    NControlConfig::GetInstance()->ResetActiveInputCategory();
    EXPECT_EQ(NControlConfig::GetInstance()->GetActiveInputCategory(), 2u);
    SDL_Joystick* underlying = SDL_GameControllerGetJoystick(GetOpenGameController());
    // SDL's left stick Y axis is moved upward, to -31000.
    SDL_JoystickSetVirtualAxis(underlying, SDL_CONTROLLER_AXIS_LEFTY, -31000);
    SDL_JoystickSetVirtualButton(underlying, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_GameControllerUpdate();
    handler->Update(0, 0.016f);
    const CompleteInputState& pad = handler->GetCurrentState();
    // SDL's 6 controller axes and 15 buttons, as the controller was attached with.
    ASSERT_EQ(pad.controllerAxes.count, 6u);
    ASSERT_EQ(pad.controllerButtons.count, 15u);
    EXPECT_EQ(pad.controllerAxes[1].position, -31000);
    EXPECT_NE(pad.controllerButtons[0].down, 0);
    EXPECT_EQ(pad.joyAxes.count, 0u);
    EXPECT_EQ(pad.joyButtons.count, 0u);
    float value = 0.0f;
    bool active = false;
    bool motion = false;
    handler->GetInputValue(NDefinedInput::Axis(35, 1.0f), pad, value, active, motion);
    // Read through axis 35 on the plus side, this pushed-up stick gives the stick curve of +31000.
    EXPECT_NEAR(value, StickCurve(31000), 1e-6f);

    // An index outside the list closes everything.
    handler->SelectJoystick(2);
    EXPECT_EQ(handler->GetSelectedIndex(), -1);
    EXPECT_FALSE(handler->IsControllerMode());
    EXPECT_EQ(GetOpenGameController(), nullptr);
    EXPECT_EQ(GetOpenPlainJoystick(), nullptr);
    NControlConfig::GetInstance()->ResetActiveInputCategory();
    EXPECT_EQ(NControlConfig::GetInstance()->GetActiveInputCategory(), 1u);
    // After the selection is closed, a poll leaves the controller arrays empty.
    handler->Update(0, 0.016f);
    EXPECT_EQ(handler->GetCurrentState().controllerAxes.count, 0u);

    // Input start-up with select-first takes the first device.
    handler->InitInputDevices(false, true);
    EXPECT_EQ(handler->GetSelectedIndex(), 0);
    EXPECT_TRUE(handler->IsControllerMode());
}

// Two pads of one make and name, the first pulled out: SDL renumbers the
// second to device 0, yet each row still opens its own pad, and the first
// pad put back takes its row again, opened when it is the one selected; a
// pad never listed is not.
TEST_F(InputTest, APadIsOpenedByItsOwnIdAndTakesItsRowAgainWhenPutBack)
{
    // Attaches a virtual game controller with 6 axes, 15 buttons and no hats. The test keeps its
    // instance id, which SDL does not reuse, rather than the device index, which SDL renumbers.
    const auto attachController = [] {
        const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
        EXPECT_GE(device, 0) << SDL_GetError();
        return SDL_JoystickGetDeviceInstanceID(device);
    };
    // Both pads are attached before the device list is built, so each gets a row.
    const SDL_JoystickID first = attachController();
    const SDL_JoystickID second = attachController();
    handler->InitInputDevices(false, false);
    ASSERT_EQ(handler->GetJoysticks().count, 2u);
    // The instance id of the open controller, or -1 when none is open, to show which pad a row
    // opened.
    const auto openId = [] {
        SDL_GameController* open = GetOpenGameController();
        return open != nullptr ? SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open)) : -1;
    };
    // Hands the handler the device events of SDL's queue, as the run loop's pump does.
    const auto pump = [this] {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0)
            handler->TakeEvent(event);
    };
    pump();

    // The first pad is found by instance id, since its device index is what changes.
    for (int device = 0; device < SDL_NumJoysticks(); ++device) {
        if (SDL_JoystickGetDeviceInstanceID(device) == first) {
            ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
        }
    }
    ASSERT_EQ(SDL_JoystickGetDeviceInstanceID(0), second) << "SDL renumbered the second pad";
    pump();
    struct Case {
        int32_t row;
        SDL_JoystickID opened;
    };
    // Row 1 opens the second pad although SDL now calls it device 0. Row 0 can still be selected,
    // in controller mode, but with its pad gone nothing opens.
    const Case cases[] = {{1, second}, {0, -1}};
    for (const Case& row : cases) {
        // Row 0 is selected last, so it is the selection in place when its pad returns.
        handler->SelectJoystick(row.row);
        EXPECT_EQ(handler->GetSelectedIndex(), row.row);
        EXPECT_TRUE(handler->IsControllerMode());
        EXPECT_EQ(openId(), row.opened) << "row " << row.row;
    }

    // Put back, it comes under a new id and takes its row, selected.
    const SDL_JoystickID returned = attachController();
    EXPECT_NE(returned, first);
    pump();
    EXPECT_EQ(handler->GetJoysticks().count, 2u);
    EXPECT_EQ(handler->GetSelectedIndex(), 0);
    // Since row 0 was selected, the returned pad is opened straight away.
    EXPECT_EQ(openId(), returned);
    // A button press on the returned pad reaches the snapshot, so the pad that was opened is live.
    SDL_JoystickSetVirtualButton(SDL_GameControllerGetJoystick(GetOpenGameController()), SDL_CONTROLLER_BUTTON_A,
                                 SDL_PRESSED);
    SDL_GameControllerUpdate();
    handler->Update(0, 0.016f);
    ASSERT_EQ(handler->GetCurrentState().controllerButtons.count, 15u);
    EXPECT_NE(handler->GetCurrentState().controllerButtons[0].down, 0);

    // A third pad has no row of its own until input starts again.
    attachController();
    pump();
    EXPECT_EQ(handler->GetJoysticks().count, 2u);
    EXPECT_EQ(openId(), returned);
}

TEST_F(InputTest, RumbleWavesAreKeptAsData)
{
    // Each motor's strength is followed by its attack, sustain and release durations, stored as
    // end times from the unmoving clock at 0. Worked example for motor 1: attack ends at 1,
    // sustain at 1 + 2 = 3, release at 3 + 3 = 6. Motor 2's phases of 0.5 each end at 1.5.
    handler->AddRumbleWave(0.5f, 1.0f, 2.0f, 3.0f, 0.25f, 0.5f, 0.5f, 0.5f);
    ASSERT_EQ(handler->GetRumbleWaves().count, 1u);
    const NInputHandler::NRumbleWave& wave = handler->GetRumbleWaves()[0];
    EXPECT_EQ(wave.strength1, 0.5f);
    EXPECT_EQ(wave.attackEnd1, 1.0f);
    EXPECT_EQ(wave.sustainEnd1, 3.0f);
    EXPECT_EQ(wave.releaseEnd1, 6.0f);
    EXPECT_EQ(wave.releaseEnd2, 1.5f);

    const NHashedString engine("Engine");
    // A started named wave has its later end times pushed far out (86402 and 86401) until
    // ReleaseNamedRumble gives it real ones.
    handler->StartNamedRumble(engine, 1.0f, 2.0f, 0.5f, 1.0f);
    EXPECT_EQ(handler->GetNamedRumbleWaves()[engine].sustainEnd1, 86402.0f);
    EXPECT_EQ(handler->GetNamedRumbleWaves()[engine].releaseEnd2, 86401.0f);
    // Releasing rewrites the same entry with end times of 1, 3 and 7 and clears the attack end,
    // rather than adding a new wave.
    handler->ReleaseNamedRumble(engine, 1.0f, 2.0f, 3.0f, 4.0f);
    const NInputHandler::NRumbleWave& released = handler->GetNamedRumbleWaves()[engine];
    EXPECT_EQ(released.strength1, 1.0f);
    EXPECT_EQ(released.attackEnd1, 0.0f);
    EXPECT_EQ(released.sustainEnd1, 1.0f);
    EXPECT_EQ(released.releaseEnd1, 3.0f);
    EXPECT_EQ(released.releaseEnd2, 7.0f);

    // The clock never moves, so nothing has run out; clearing leaves the named ones.
    handler->PruneRumbleWaves();
    // Prune leaves the unnamed wave, because its end times are all after the clock.
    EXPECT_EQ(handler->GetRumbleWaves().count, 1u);
    handler->ClearRumbleWaves();
    EXPECT_EQ(handler->GetRumbleWaves().count, 0u);
    EXPECT_EQ(handler->GetNamedRumbleWaves().count, 1u);
}

}  // namespace
