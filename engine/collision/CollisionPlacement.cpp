// Entities' places from the spatial and physics components (see
// CollisionPlacement.h).

#include "engine/collision/CollisionPlacement.h"

#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/Entity.h"

namespace {

// The one answerer that Install hands in; static storage keeps the handed-in pointer valid for the
// life of the program.
NCollisionPlacement gCollisionPlacement;

// A null entity and an entity without a spatial component both give null, so each query below
// treats them alike, as not placed.
NSpatialComponent* SpatialOf(NEntity* entity)
{
    return entity != nullptr ? entity->GetComponent<NSpatialComponent>() : nullptr;
}

}  // namespace

void NCollisionPlacement::Install()
{
    NEntityPlacement::Install(&gCollisionPlacement);
}

bool NCollisionPlacement::IsPlaced(NEntity* entity)
{
    return SpatialOf(entity) != nullptr;
}

// On false, velocity is left as the caller passed it.
bool NCollisionPlacement::GetVelocity(NEntity* entity, NVec3& velocity)
{
    const NSpatialComponent* spatial = SpatialOf(entity);
    if (spatial == nullptr)
        return false;
    velocity = spatial->GetVelocity();
    return true;
}

// Without a spatial component the answer is a default-made NMatrix.
NMatrix NCollisionPlacement::GetSnappedWorldMatrix(NEntity* entity, bool matchFraction, const NVec3& reference)
{
    const NSpatialComponent* spatial = SpatialOf(entity);
    return spatial != nullptr ? spatial->GetSnappedWorldMatrix(matchFraction, reference) : NMatrix();
}

// A spatial component alone does not make an entity grounded; it needs a physics component that
// says so.
bool NCollisionPlacement::IsGrounded(NEntity* entity)
{
    const NPhysicsComponent* physics = entity != nullptr ? entity->GetComponent<NPhysicsComponent>() : nullptr;
    return physics != nullptr && physics->IsGrounded();
}
