// Binding names for the "Input" strings, and capture of a newly pressed input.

#include "engine/shell/InputNames.h"

#include <cstdio>
#include <cstdlib>

#include "engine/shell/InputHandler.h"

namespace {

// A stick or joystick axis has crossed when it passes half deflection.
constexpr int32_t kCaptureStickBefore = 16384;
constexpr int32_t kCaptureStickNow = 16385;
// Triggers use the same rule on their own scale: before at most 64, now at least 65, with no
// absolute value because a trigger is never negative.
constexpr int32_t kCaptureTriggerBefore = 64;
constexpr int32_t kCaptureTriggerNow = 65;
// Sideways pixels in one frame that count as a deliberate mouse move.
constexpr int32_t kCaptureMouseMotion = 11;
// Mouse button codes 0 to 6 are scanned, lowest first.
constexpr int32_t kCaptureMouseCodes = 7;
// The hat moved onto an axis when that axis leaves the centre.
constexpr float kCaptureHatEpsilon = 0.01f;
// Joystick axes 0-23 have a binding type (four groups of six).
constexpr uint32_t kCaptureJoystickAxes = 24;

// Indexed directly by the axis id, so the order of the entries must match the InputAxis ids. The
// leading null fills the slot before the mouse axes, and each %s receives "(+)" or "(-)".
const char* const kAxisKeyFormats[] = {
    nullptr,
    "MouseX%s", "MouseY%s", "MouseZ%s",
    "JoyPosX%s", "JoyPosY%s", "JoyPosZ%s", "JoyPosRotX%s", "JoyPosRotY%s", "JoyPosRotZ%s", "JoyPosSlider%s",
    "JoyVelX%s", "JoyVelY%s", "JoyVelZ%s", "JoyVelRotX%s", "JoyVelRotY%s", "JoyVelRotZ%s", "JoyVelSlider%s",
    "JoyAccX%s", "JoyAccY%s", "JoyAccZ%s", "JoyAccRotX%s", "JoyAccRotY%s", "JoyAccRotZ%s", "JoyAccSlider%s",
    "JoyForceX%s", "JoyForceY%s", "JoyForceZ%s", "JoyForceRotX%s", "JoyForceRotY%s", "JoyForceRotZ%s",
    "JoyForceSlider%s",
    "JoyPOVHatX%s", "JoyPOVHatY%s",
    "XboxLSX%s", "XboxLSY%s", "XboxRSX%s", "XboxRSY%s", "XboxLT%s", "XboxRT%s",
};
// The highest id with a format. Every entry after the null counts, so adding a format raises this
// bound with no other change.
constexpr int32_t kLastAxisId = int32_t(sizeof(kAxisKeyFormats) / sizeof(kAxisKeyFormats[0])) - 1;

bool StickCrossed(int32_t now, int32_t before)
{
    return std::abs(now) >= kCaptureStickNow && std::abs(before) <= kCaptureStickBefore;
}

bool TriggerCrossed(int32_t now, int32_t before)
{
    return now >= kCaptureTriggerNow && before <= kCaptureTriggerBefore;
}

float SignOf(int32_t value) { return value > 0 ? 1.0f : -1.0f; }

}  // namespace

NHashedString GetKeyboardDeviceName()
{
    static const NHashedString name("Keyboard");
    return name;
}

NHashedString GetMouseDeviceName()
{
    static const NHashedString name("Mouse");
    return name;
}

NHashedString GetJoystickDeviceName()
{
    static const NHashedString name("Joystick");
    return name;
}

NHashedString GetXboxDeviceName()
{
    static const NHashedString name("Xbox");
    return name;
}

// The key is built in a 64-byte buffer. For a button it is a device prefix plus the code, for
// example keyboard code 40 gives "NQEL_Key40". For an axis it is the table format plus the side.
NHashedString GetBindingText(const NDefinedInput& input, NHashedString& outDevice)
{
    char buffer[64];
    const int32_t type = input.deviceOrAxis;
    if (input.kind == DefinedInput_Button) {
        switch (type) {
        case InputDevice_Keyboard:
            outDevice = GetKeyboardDeviceName();
            std::snprintf(buffer, sizeof(buffer), "NQEL_Key%d", input.code);
            break;
        case InputDevice_Mouse:
            outDevice = GetMouseDeviceName();
            std::snprintf(buffer, sizeof(buffer), "NQEL_MB%d", input.code);
            break;
        case InputDevice_Joystick:
            outDevice = GetJoystickDeviceName();
            std::snprintf(buffer, sizeof(buffer), "JB%d", input.code);
            break;
        case InputDevice_Controller:
            outDevice = GetXboxDeviceName();
            std::snprintf(buffer, sizeof(buffer), "NQEL_XB%d", input.code);
            break;
        // An unknown device leaves outDevice as the caller passed it.
        default:
            std::snprintf(buffer, sizeof(buffer), "Bad button %d", type);
            break;
        }
        return NHashedString(buffer);
    }

    // Checked before the table is indexed, so an id outside the table never reads past its ends.
    if (type < InputAxis_MouseX || type > kLastAxisId) {
        std::snprintf(buffer, sizeof(buffer), "Bad axis %d", type);
        return NHashedString(buffer);
    }
    // A direction of exactly 0 counts as positive.
    const char* side = input.direction >= 0.0f ? "(+)" : "(-)";
    std::snprintf(buffer, sizeof(buffer), kAxisKeyFormats[type], side);
    // The device is chosen by id range, so mouse ids must come before joystick ids and joystick
    // ids before controller ids.
    if (type <= InputAxis_MouseWheel)
        outDevice = GetMouseDeviceName();
    else if (type <= InputAxis_HatY)
        outDevice = GetJoystickDeviceName();
    else
        outDevice = GetXboxDeviceName();
    return NHashedString(buffer);
}

// padFlag is only ever set, never cleared. A caller that passes the same flag for several bindings
// learns whether any of them uses a pad, and must start it at false.
void DescribeBinding(const NDefinedInput& input, NHashedString& outDevice, NHashedString& outKey, bool& padFlag)
{
    outKey = GetBindingText(input, outDevice);
    const int32_t type = input.deviceOrAxis;
    if (input.kind == DefinedInput_Button && (type == InputDevice_Joystick || type == InputDevice_Controller))
        padFlag = true;
    else if (input.kind == DefinedInput_Axis && type >= InputAxis_JoyFirst && type <= InputAxis_RightTrigger)
        padFlag = true;
}

// Candidates are found in a fixed order and a later one overwrites an earlier one. Mouse motion
// beats mouse buttons, which beat keys. A crossing controller trigger or stick, or a joystick
// axis, then replaces any of these, while hats and pad buttons are only taken when nothing else
// was found.
bool CaptureNewInput(const NInputHandler& handler, NDefinedInput& outInput)
{
    const CompleteInputState& now = handler.GetCurrentState();
    const CompleteInputState& before = handler.GetPreviousState();
    bool captured = false;
    NDefinedInput found;

    // Keyboard and mouse, always.
    if (std::abs(int64_t(now.mouseDX)) >= kCaptureMouseMotion) {
        // Only sideways motion is tested. For example, a delta of -12 gives MouseX with direction
        // -1, while a delta of 10 falls through to the button scan.
        found = NDefinedInput::Axis(InputAxis_MouseX, SignOf(now.mouseDX));
        captured = true;
    } else {
        // The loop stops at the first newly pressed code, so the lowest code wins when several go
        // down in the same frame.
        for (int32_t code = 0; code < kCaptureMouseCodes && !captured; ++code) {
            if (IsMouseButtonCodeDown(now.mouseButtons, code) && !IsMouseButtonCodeDown(before.mouseButtons, code)) {
                found = NDefinedInput::Button(InputDevice_Mouse, code);
                captured = true;
            }
        }
        // Skipped entirely once a mouse button has been captured, so a mouse click beats a key
        // pressed in the same frame.
        for (int32_t scancode = 0; scancode < CompleteInputState::kNumKeys && !captured; ++scancode) {
            if (now.keys[scancode] != 0 && before.keys[scancode] == 0) {
                found = NDefinedInput::Button(InputDevice_Keyboard, scancode);
                captured = true;
            }
        }
    }

    if (handler.IsControllerMode()) {
        // A crossing trigger or stick wins over the keyboard and mouse.
        if (now.controllerAxes.count >= CompleteInputState::kNumControllerAxes &&
            before.controllerAxes.count >= CompleteInputState::kNumControllerAxes) {
            struct AxisTest {
                int32_t index;
                int32_t axisId;
                bool trigger;
                bool upIsPositive;
            };
            // Tested in this order, so the triggers win over the sticks, and the first crossing
            // stops the scan.
            static const AxisTest kTests[] = {
                {4, InputAxis_LeftTrigger, true, false},  {5, InputAxis_RightTrigger, true, false},
                {0, InputAxis_LeftStickX, false, false},  {1, InputAxis_LeftStickY, false, true},
                {2, InputAxis_RightStickX, false, false}, {3, InputAxis_RightStickY, false, true},
            };
            for (const AxisTest& test : kTests) {
                const int32_t positionNow = now.controllerAxes[uint32_t(test.index)].position;
                const int32_t positionBefore = before.controllerAxes[uint32_t(test.index)].position;
                if (test.trigger) {
                    if (TriggerCrossed(positionNow, positionBefore)) {
                        // A trigger is always bound in the positive direction, because it only
                        // moves one way.
                        found = NDefinedInput::Axis(test.axisId, 1.0f);
                        captured = true;
                        break;
                    }
                } else if (StickCrossed(positionNow, positionBefore)) {
                    const float sign = SignOf(positionNow);
                    // Y axes flip the sign. For example, a left stick Y position of -20000 gives
                    // sign -1 and is stored as direction +1.
                    found = NDefinedInput::Axis(test.axisId, test.upIsPositive ? -sign : sign);
                    captured = true;
                    break;
                }
            }
        }
        // Pad buttons are only scanned when no key, mouse input or controller axis was found, so a
        // key beats a pad button.
        if (!captured) {
            for (uint32_t button = 0; button < now.controllerButtons.count && button < before.controllerButtons.count;
                 ++button) {
                if (now.controllerButtons[button].down != 0 && before.controllerButtons[button].down == 0) {
                    found = NDefinedInput::Button(InputDevice_Controller, int32_t(button));
                    captured = true;
                    break;
                }
            }
        }
    } else {
        // A crossing joystick axis wins over the keyboard and mouse.
        bool axisCaptured = false;
        // Only axes 0 to 23 that exist in both snapshots are compared.
        for (uint32_t axis = 0; axis < now.joyAxes.count && axis < kCaptureJoystickAxes; ++axis) {
            if (axis >= before.joyAxes.count)
                continue;
            const int32_t positionNow = now.joyAxes[axis].position;
            if (StickCrossed(positionNow, before.joyAxes[axis].position)) {
                // Each group of six raw axes maps onto a group of seven ids whose last id, the
                // slider, is skipped. For example, axis 5 gives JoyFirst+5, but axis 6 gives
                // JoyFirst+7.
                const int32_t type = InputAxis_JoyFirst + int32_t(axis) + int32_t(axis) / 6;
                found = NDefinedInput::Axis(type, SignOf(positionNow));
                captured = true;
                axisCaptured = true;
                break;
            }
        }
        // Unlike a joystick axis, the hat is only considered when the keyboard and mouse found
        // nothing. A hat released back to the centre (value 0) is never captured.
        if (!axisCaptured && !captured && now.joyHats.count > 0 && before.joyHats.count > 0 &&
            now.joyHats[0].value != 0) {
            float xNow, yNow, xBefore, yBefore;
            HatToAxes(now.joyHats[0].value, xNow, yNow);
            HatToAxes(before.joyHats[0].value, xBefore, yBefore);
            // The X axis is tested first, so a diagonal press that leaves the centre on both axes
            // at once binds HatX.
            if (std::abs(xNow) > kCaptureHatEpsilon && std::abs(xBefore) <= kCaptureHatEpsilon) {
                found = NDefinedInput::Axis(InputAxis_HatX, xNow > 0.0f ? 1.0f : -1.0f);
                captured = true;
            } else if (std::abs(yNow) > kCaptureHatEpsilon && std::abs(yBefore) <= kCaptureHatEpsilon) {
                found = NDefinedInput::Axis(InputAxis_HatY, yNow > 0.0f ? 1.0f : -1.0f);
                captured = true;
            }
        }
        if (!captured) {
            for (uint32_t button = 0; button < now.joyButtons.count && button < before.joyButtons.count; ++button) {
                if (now.joyButtons[button].down != 0 && before.joyButtons[button].down == 0) {
                    found = NDefinedInput::Button(InputDevice_Joystick, int32_t(button));
                    captured = true;
                    break;
                }
            }
        }
    }

    // Only a capture writes outInput, so on false the caller's binding stays as it was.
    if (captured)
        outInput = found;
    return captured;
}
