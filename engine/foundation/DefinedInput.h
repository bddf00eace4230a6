#pragma once
// NDefinedInput: one binding of a named control, the record the input back end
// reads and the control configuration stores (by value) in its lists.
//
// kind 1 is a button: deviceOrAxis names the device (1 keyboard, 2 mouse,
// 3 joystick, 4 game controller) and the code is the key's SDL scancode, the
// mouse button code, or the button index. kind 2 is an axis: deviceOrAxis is
// the axis id 1-39 and the direction (+1 or -1) says which side of the axis
// the binding takes. A zeroed record (kind 0) is the empty binding.

#include <cstdint>
#include <cstring>

enum DefinedInputKind : int32_t {
    DefinedInput_None = 0,
    DefinedInput_Button = 1,
    DefinedInput_Axis = 2,
};

// Devices of a button binding.
enum InputButtonDevice : int32_t {
    InputDevice_Keyboard = 1,
    InputDevice_Mouse = 2,
    InputDevice_Joystick = 3,
    InputDevice_Controller = 4,
};

// Axis ids of an axis binding. 4-31 are four groups of seven joystick axes
// (position, velocity, acceleration, force; each X, Y, Z, rotation X, Y, Z
// and a slider); only the first six of each group have a source.
enum InputAxisId : int32_t {
    InputAxis_MouseX = 1,
    InputAxis_MouseY = 2,
    InputAxis_MouseWheel = 3,
    InputAxis_JoyFirst = 4,
    InputAxis_JoyLast = 31,
    InputAxis_HatX = 32,
    InputAxis_HatY = 33,
    InputAxis_LeftStickX = 34,
    InputAxis_LeftStickY = 35,
    InputAxis_RightStickX = 36,
    InputAxis_RightStickY = 37,
    InputAxis_LeftTrigger = 38,
    InputAxis_RightTrigger = 39,
};

// The device family a binding belongs to; the one used last picks the prompts.
enum InputCategory : uint32_t {
    InputCategory_None = 0,
    InputCategory_KeyboardMouse = 1,
    InputCategory_Controller = 2,
    InputCategory_Joystick = 3,
};

struct NDefinedInput {
    int32_t kind = DefinedInput_None;
    int32_t deviceOrAxis = 0;
    // Four bytes: an integer code for a button, a float direction for an axis.
    union {
        int32_t code;
        float direction;
    };
    // Evaluation clock at which the value last changed while non-zero.
    float lastChangeTime = 0.0f;

    NDefinedInput() : code(0) {}

    static NDefinedInput Button(int32_t device, int32_t buttonCode)
    {
        NDefinedInput input;
        input.kind = DefinedInput_Button;
        input.deviceOrAxis = device;
        input.code = buttonCode;
        return input;
    }
    static NDefinedInput Axis(int32_t axisId, float axisDirection)
    {
        NDefinedInput input;
        input.kind = DefinedInput_Axis;
        input.deviceOrAxis = axisId;
        input.direction = axisDirection;
        return input;
    }

    // The four code bytes as they are stored, whichever member they hold.
    uint32_t GetCodeBits() const
    {
        uint32_t bits;
        std::memcpy(&bits, &code, sizeof(bits));
        return bits;
    }
    void SetCodeBits(uint32_t bits) { std::memcpy(&code, &bits, sizeof(bits)); }

    // The same binding: kinds equal and, for a button, device and code equal;
    // for an axis, axis id equal and directions of the same sign (the
    // magnitude does not count). Other kinds match on the kind alone.
    bool Matches(const NDefinedInput& other) const;

    // Every field, the change time included.
    bool operator==(const NDefinedInput& other) const
    {
        return kind == other.kind && deviceOrAxis == other.deviceOrAxis && GetCodeBits() == other.GetCodeBits() &&
               lastChangeTime == other.lastChangeTime;
    }
};

// The input category of a binding (keyboard and mouse, game controller,
// joystick, or none).
uint32_t GetInputCategory(const NDefinedInput& input);
