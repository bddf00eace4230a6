#pragma once
// HiddenComponent ("Hidden"): the entity shows only while the Player holds
// the mask powerup 0x40001; with "Fully" "true" it is deleted at build time
// without it. Visibility is decided when the entity is built (its render or
// sprite node must come first) and not again: picking up the mask shows
// hidden things the next time their room is built.
//
// It saves nothing. Main thread only.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "game/world/PlayerMovement.h"

class HiddenComponent : public NSerialComponent {
    DECLARE_RTTI(HiddenComponent, NSerialComponent)
public:
    static constexpr uint32_t kMaskPowerup = PlayerMovement::kMask;

    HiddenComponent();
    ~HiddenComponent() override;

    // The base's events, "Fully", then the visibility.
    void ReadDef(const NDefFileNode& node) override;
    // Deletes a fully hidden entity (through its delete component) while the
    // mask is not held.
    void OnPostBuild() override;
    // "Hidden"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // The Player exists and holds the mask (the course's equipment on a course).
    static bool PlayerHasMask();
    // Every renderable of the owner shown with the mask, hidden without.
    void RefreshVisibility();

    bool fully = false;
};
