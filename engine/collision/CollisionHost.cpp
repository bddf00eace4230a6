// The collision module's host (see CollisionHost.h) and its default: no
// fixed step is being taken without a game.

#include "engine/collision/CollisionHost.h"

namespace {

class DefaultCollisionHost final : public NCollisionHost {
public:
    float GetFixedClock() const override { return 0.0f; }
    float GetStepLength() const override { return 0.0f; }
};

DefaultCollisionHost gDefault;

}  // namespace

template <> NHostSlot<NCollisionHost>::Slot NHostSlot<NCollisionHost>::slot = {&gDefault, &gDefault};
