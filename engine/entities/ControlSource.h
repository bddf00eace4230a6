#pragma once
// What entities, dialogue and menus read of the player's controls: a
// control's value and edges through its bindings, and the binding a prompt
// shows. The control configuration of the shell hands itself in for as long
// as it exists; otherwise the default written beside this interface answers
// (every control at rest and unbound), so a caller neither casts nor checks.
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/DefinedInput.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/HostSlot.h"
#include "engine/foundation/String.h"

class NControlSource : public NHostSlot<NControlSource> {
public:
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
    // plain joystick; 0 without a source.
    virtual uint32_t GetActiveInputCategory() const = 0;

protected:
    ~NControlSource() = default;
};
template <> NHostSlot<NControlSource>::Slot NHostSlot<NControlSource>::slot;
