// A binding's comparison and input category (see DefinedInput.h).

#include "engine/foundation/DefinedInput.h"

// For a button the union is compared as the integer code; for an axis only the sign of the float
// direction counts.
bool NDefinedInput::Matches(const NDefinedInput& other) const
{
    if (kind != other.kind)
        return false;
    if (kind == DefinedInput_Button)
        return deviceOrAxis == other.deviceOrAxis && code == other.code;
    if (kind == DefinedInput_Axis) {
        // A direction of -1 matches one of -0.5, while 0 matches only 0; a NaN direction is
        // neither above nor below zero, so it also counts as 0.
        const int sign = direction > 0.0f ? 1 : (direction < 0.0f ? -1 : 0);
        const int otherSign = other.direction > 0.0f ? 1 : (other.direction < 0.0f ? -1 : 0);
        return deviceOrAxis == other.deviceOrAxis && sign == otherSign;
    }
    // Kind None, or any other kind, matches on kind alone, so two empty bindings match whatever
    // their other fields hold.
    return true;
}

uint32_t GetInputCategory(const NDefinedInput& input)
{
    // The same field is a device id for a button and an axis id for an axis.
    const int32_t type = input.deviceOrAxis;
    if (input.kind == DefinedInput_Button) {
        switch (type) {
        case InputDevice_Keyboard:
        case InputDevice_Mouse: return InputCategory_KeyboardMouse;
        case InputDevice_Controller: return InputCategory_Controller;
        case InputDevice_Joystick: return InputCategory_Joystick;
        // Unknown device ids, 0 included, give no category.
        default: return InputCategory_None;
        }
    }
    if (input.kind == DefinedInput_Axis) {
        // Ids 1-3 are mouse axes, 34-39 controller sticks and triggers, and 4-33 joystick axes and
        // hat; an id outside 1-39 falls through to None.
        if (type >= InputAxis_MouseX && type <= InputAxis_MouseWheel)
            return InputCategory_KeyboardMouse;
        if (type >= InputAxis_LeftStickX && type <= InputAxis_RightTrigger)
            return InputCategory_Controller;
        if (type >= InputAxis_JoyFirst && type <= InputAxis_HatY)
            return InputCategory_Joystick;
    }
    return InputCategory_None;
}
