#pragma once
// A hidden block: invisible, and passed through by everything until it is
// struck from below; then it pops into view, stays solid from every side for
// good and fires its "OnPop" event, whose actions in the definition give the
// reward. The popped state is the boolean datum "POPCOMPVIS" of the entity's
// data component, so it is saved with the entity and survives leaving the
// room; an entity without data forgets it when rebuilt.
//
// The block's main collision primitive (the null name) gets
// PopBlocksResultCallback, which the collision world asks about every hit
// the box's own block test accepted. Saves nothing itself.

#include "engine/entities/DefinedComponent.h"

class NCollisionInterface;
struct NCollisionResult;

class PopComponent : public NSerialComponent {
    DECLARE_RTTI(PopComponent, NSerialComponent)
public:
    // Below this, up . contact normal means the block was struck from below
    // (the contact faces within 45 degrees of straight down).
    static constexpr float kStruckFromBelow = -0.707107f;

    PopComponent();
    ~PopComponent() override;

    // "Pop"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // Shows or hides the entity's renderables by IsPopped, then hooks the
    // main primitive (when there is one).
    void OnPostBuild() override;
    // False without a data component; else the datum, created as false when
    // missing.
    bool IsPopped();
    // The datum to true (when there is data), the renderables shown, then
    // "OnPop" with this component as self and no other.
    void Pop();
};

// Whether a hit the primitive's own test accepted blocks: always once
// popped; before that only from below, which pops the block.
bool PopBlocksResultCallback(NCollisionInterface* self, NCollisionInterface* other, const NCollisionResult& result);
