#pragma once
// The controls where no control configuration exists: every control at rest
// and unbound, no device in use. The slot's default; a test derives from it to
// change one answer.

#include "engine/entities/ControlSource.h"

class NDefaultControlSource : public NControlSource {
public:
    float GetControlValue(NHashedString, NHashedString) override { return 0.0f; }
    bool IsControlPressed(NHashedString, NHashedString, float) override { return false; }
    bool IsControlReleased(NHashedString, NHashedString, float) override { return false; }
    bool IsControlHeld(NHashedString, NHashedString, float) override { return false; }
    bool WasControlUp(NHashedString, NHashedString, float) override { return false; }
    bool IsControlRepeating(NHashedString, NHashedString) override { return false; }
    NDefinedInput GetDisplayBinding(NHashedString, NHashedString) const override { return NDefinedInput(); }
    NString GetControlDisplayString(bool& isGlyph, NHashedString, NHashedString) const override
    {
        isGlyph = false;
        return NString();
    }
    uint32_t GetActiveInputCategory() const override { return InputCategory_None; }
};
