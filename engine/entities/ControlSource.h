#pragma once
// What entities, dialogue and menus read of the player's controls: a
// control's value and edges through its bindings, and the binding a prompt
// shows. The control configuration of the shell implements it and is the
// source for as long as it exists; without one every control is at rest and
// unbound.
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/DefinedInput.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"

class NControlSource {
public:
    // The source, or null.
    static NControlSource* PeekInstance();

    // The control's value, and its edges against a threshold (0..1).
    virtual float GetControlValue(NHashedString group, NHashedString control) = 0;
    virtual bool IsControlPressed(NHashedString group, NHashedString control, float threshold) = 0;
    virtual bool IsControlReleased(NHashedString group, NHashedString control, float threshold) = 0;
    virtual bool IsControlHeld(NHashedString group, NHashedString control, float threshold) = 0;
    virtual bool WasControlUp(NHashedString group, NHashedString control, float threshold) = 0;
    // A press, then a repeat at the configuration's delay and interval.
    virtual bool IsControlRepeating(NHashedString group, NHashedString control) = 0;

    // The binding a prompt shows for the device in use (empty when unbound),
    // and its text: a key's name, or a glyph's markup when isGlyph is set.
    virtual NDefinedInput GetDisplayBinding(NHashedString group, NHashedString control) const = 0;
    virtual NString GetControlDisplayString(bool& isGlyph, NHashedString group, NHashedString control) const = 0;
    // The kind of device in use: 1 keyboard and mouse, 2 game controller, 3
    // plain joystick.
    virtual uint32_t GetActiveInputCategory() const = 0;

protected:
    // The newest source is the one read; ending it leaves none.
    NControlSource();
    virtual ~NControlSource();
};
