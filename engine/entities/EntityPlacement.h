#pragma once
// What the components that draw or sound an entity read of its place and
// motion, which the collision module keeps (the spatial and physics
// components): a stock component asks here and never names them. Collision
// hands its answerer in when it makes a spatial or physics component; until
// then the default written beside this interface answers that no entity has
// a place, and a component does as it does for an entity without those
// components. A caller neither casts nor checks.
//
// Main thread only.

#include "engine/foundation/HostSlot.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/Vector.h"

class NEntity;

class NEntityPlacement : public NHostSlot<NEntityPlacement> {
public:
    // Whether the entity has a place (a spatial component).
    virtual bool IsPlaced(NEntity* entity) = 0;
    // The velocity of its current state; false, velocity untouched, without
    // a place.
    virtual bool GetVelocity(NEntity* entity, NVec3& velocity) = 0;
    // The world matrix drawn this frame, snapped as the camera at reference
    // rounds; identity without a place.
    virtual NMatrix GetSnappedWorldMatrix(NEntity* entity, bool matchFraction, const NVec3& reference) = 0;
    // Whether its physics stands on ground; false without physics.
    virtual bool IsGrounded(NEntity* entity) = 0;

protected:
    ~NEntityPlacement() = default;
};
template <> NHostSlot<NEntityPlacement>::Slot NHostSlot<NEntityPlacement>::slot;
