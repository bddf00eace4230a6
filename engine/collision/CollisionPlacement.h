#pragma once
// The collision module's answer to what stock components ask of an entity's
// place (see engine/entities/EntityPlacement.h): its spatial and physics
// components.

#include "engine/entities/EntityPlacement.h"

class NCollisionPlacement final : public NEntityPlacement {
public:
    // Hands the one answerer in; the spatial and physics components call it
    // as they are made. It lives as long as the program.
    static void Install();

    bool IsPlaced(NEntity* entity) override;
    bool GetVelocity(NEntity* entity, NVec3& velocity) override;
    NMatrix GetSnappedWorldMatrix(NEntity* entity, bool matchFraction, const NVec3& reference) override;
    bool IsGrounded(NEntity* entity) override;
};
