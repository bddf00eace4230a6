// The source of the player's controls (see ControlSource.h) and its default:
// every control at rest and unbound, no device in use.

#include "engine/entities/ControlSource.h"

namespace {

class DefaultControlSource final : public NControlSource {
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

DefaultControlSource gDefault;

}  // namespace

template <> NHostSlot<NControlSource>::Slot NHostSlot<NControlSource>::slot = {&gDefault, &gDefault};
