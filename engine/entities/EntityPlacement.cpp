// The answerer of entities' places (see EntityPlacement.h) and its default:
// no entity has a place.

#include "engine/entities/EntityPlacement.h"

namespace {

class DefaultEntityPlacement final : public NEntityPlacement {
public:
    bool IsPlaced(NEntity*) override { return false; }
    bool GetVelocity(NEntity*, NVec3&) override { return false; }
    NMatrix GetSnappedWorldMatrix(NEntity*, bool, const NVec3&) override { return NMatrix(); }
    bool IsGrounded(NEntity*) override { return false; }
};

DefaultEntityPlacement gDefault;

}  // namespace

template <> NHostSlot<NEntityPlacement>::Slot NHostSlot<NEntityPlacement>::slot = {&gDefault, &gDefault};
