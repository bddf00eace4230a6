#pragma once
// Names of bindings and binding capture.
//
// A binding's name is a pair of text ids, a device section ("Keyboard",
// "Mouse", "Joystick", "Xbox") and an input key ("NQEL_Key40", "XboxLSY(-)"),
// under which the localised "Input" strings hold what the menus show. No
// display text is made here.
//
// CaptureNewInput watches the two input snapshots for the first input newly
// pressed or pushed this frame, for the rebinding page.

#include "engine/foundation/DefinedInput.h"
#include "engine/foundation/HashedString.h"

class NInputHandler;

// The section ids of the "Input" strings.
NHashedString GetKeyboardDeviceName();
NHashedString GetMouseDeviceName();
NHashedString GetJoystickDeviceName();
NHashedString GetXboxDeviceName();

// The input key of the binding; outDevice is written only for a recognised
// channel. An unrecognised one gives "Bad button N" or "Bad axis N".
NHashedString GetBindingText(const NDefinedInput& input, NHashedString& outDevice);

// GetBindingText, and padFlag becomes true (and stays true) for a joystick or
// game-controller input.
void DescribeBinding(const NDefinedInput& input, NHashedString& outDevice, NHashedString& outKey, bool& padFlag);

// True, with outInput written (change time 0), when an input was newly
// pressed or pushed this frame; otherwise false and outInput is untouched.
bool CaptureNewInput(const NInputHandler& handler, NDefinedInput& outInput);
