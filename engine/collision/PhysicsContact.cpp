// Ground and wall contact of the platformer physics: what the movement step
// tells the component while it moves the entity (see PhysicsComponent.h).
//
// Within one step of the entity's own: BeginMove keeps the flags of the step
// before; the sweep calls OnSweepHit and GetFrictionFactors; the collide-and-
// slide step reports every ground-side hit to OnLand, then every wall to
// WallHug; ProbeGround takes the entity off the ground when it stood last
// step and met no ground now. Gravity presses a standing entity into the
// ground, so it lands (quietly) every step it stays there.

#include "engine/collision/PhysicsComponent.h"

#include "engine/collision/BasingComponent.h"
#include "engine/collision/CollisionMath.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/Entity.h"
#include "engine/entities/LogicCore.h"
#include "engine/foundation/UpVector.h"

using namespace collision;

namespace {

// Below this squared length the motion across up counts as none: the entity
// came straight down.
constexpr float kStraightDownSquared = 0.001f;

// What FindComponent<NSpatialComponent> finds from a basing component (its
// entity's spatial component), without the walk through the class tree.
NSpatialComponent* SpatialOf(const NBasingComponent* basing)
{
    NEntity* entity = basing != nullptr ? basing->GetOwner() : nullptr;
    return entity != nullptr ? entity->GetComponent<NSpatialComponent>() : nullptr;
}

}  // namespace

void NPhysicsComponent::BeginMove()
{
    groundedLastStep = grounded;
    grounded = false;
    onWallLastStep = onWall;
    onWall = false;
    wallNormal = NVec3();
}

void NPhysicsComponent::ProbeGround()
{
    if (groundedLastStep && !grounded)
        Unground();
}

void NPhysicsComponent::OnLand(const NCollisionResult& result)
{
    const NVec3& up = GlobalUpVector;
    // Landing on anything but the base ends the ride (ground of no entity
    // included).
    if (NBasingComponent* basing = owner != nullptr ? owner->GetComponent<NBasingComponent>() : nullptr) {
        if (basing->GetBase() != nullptr && FindComponent<NEntity>(result.other) != basing->GetBase())
            basing->Unbase(false);
    }

    NSpatialComponent* spatial = owner != nullptr ? owner->GetComponent<NSpatialComponent>() : nullptr;
    const NVec3& normal = result.surfaceNormal;
    if (Dot(normal, up) < kStandableUp) {
        // Too steep to stand on.
        sliding = true;
        if (spatial != nullptr) {
            const bool hard = Dot(spatial->GetVelocity(), up) < table.hardLandingThreshold;
            if (NPhysicsLandCallback callback = GetSlideCallback())
                callback(owner, result, hard && landedSinceSlide);
            landedSinceSlide = false;
        }
        return;
    }
    sliding = false;
    groundNormal = normal;
    grounded = true;

    if (groundedLastStep) {
        // Still standing.
        if (jumpsLeft < jumpCount) {
            jumpsLeft = jumpCount;
            arc.holdFraction = 1.0f;
        }
        return;
    }

    ledgeGraceTimer = -1.0f;
    jumpCooldownTimer = -1.0f;
    if (jumpBufferTimer > 0.0f)
        jumpOnLanding = true;
    if (spatial == nullptr) {
        arc.holdFraction = 1.0f;
        jumpsLeft = jumpCount;
        return;
    }
    // The velocity before this step's integration and sweep.
    const NVec3 before = spatial->GetPreviousState().velocity;
    const bool hard = Dot(before, up) < table.hardLandingThreshold
                   || (jumpStartTime > 0.0f && GameTime() - jumpStartTime >= table.timeToApex);
    // The callback sees the component as it was before the landing.
    if (NPhysicsLandCallback callback = GetLandCallback())
        callback(owner, result, hard && airborne);
    airborne = false;
    landedSinceSlide = true;
    jumpStartTime = -1.0f;
    arc.holdFraction = 1.0f;
    jumpsLeft = jumpCount;
    if (LengthSquared(Sub(before, PartAlong(before, up))) < kStraightDownSquared)
        spatial->SetPosition(result.position);
}

void NPhysicsComponent::Unground()
{
    airborne = true;
    if (jumpsLeft == jumpCount) {
        // Walked off rather than jumped: a short grace for the ground jump.
        NSpatialComponent* spatial = owner != nullptr ? owner->GetComponent<NSpatialComponent>() : nullptr;
        if (spatial != nullptr && Dot(spatial->GetVelocity(), groundNormal) <= 0.0f)
            ledgeGraceTimer = kLedgeGraceTime;
        NBasingComponent* basing = owner != nullptr ? owner->GetComponent<NBasingComponent>() : nullptr;
        if (basing != nullptr && basing->GetBase() != nullptr)
            basing->Unbase(false);
        if (NPhysicsUngroundCallback callback = GetUngroundCallback())
            callback(owner);
    }
    jumpsLeft -= 1;
}

void NPhysicsComponent::WallHug(const NCollisionResult& result)
{
    if (grounded)
        return;
    if (NPhysicsCanWallHugCallback canHug = GetCanWallHugCallback()) {
        if (!canHug(owner, result))
            return;
    }
    const NVec3& normal = result.surfaceNormal;
    onWall = true;
    wallNormal = normal;
    if (!canClimbWalls)
        return;
    if (jumpsLeft < jumpCount - 1)
        jumpsLeft = jumpCount - 1;
    pushDirection = NormalizeOrZero(Sub(normal, PartAlong(normal, GlobalUpVector)));
    arc.holdFraction = 1.0f;
    wallTimer = kWallJumpTime;
    if (!onWallLastStep) {
        if (NPhysicsWallHugCallback callback = GetWallHugCallback())
            callback(owner, result);
    }
}

void NPhysicsComponent::OnSweepHit(NCollisionResult& result)
{
    if (sliding || !groundedLastStep)
        return;
    const NVec3& up = GlobalUpVector;
    if (!(Dot(result.normal, up) < kStandableUp))
        return;
    // The part of the normal across up, as a unit vector: met as a wall.
    const NVec3 across = NormalizeOrZero(Cross(result.normal, up));
    const NVec3 wall = NormalizeOrZero(Cross(up, across));
    if (LengthSquared(wall) > 0.0f)
        result.normal = wall;
}

void NPhysicsComponent::GetFrictionFactors(float&, float& vertical, bool final)
{
    if (!final && !sliding && groundedLastStep)
        vertical = 0.0f;
}

bool NPhysicsComponent::CanBaseOn(NBasingComponent* mover, NBasingComponent* mine, const NCollisionResult&)
{
    if (mine == nullptr || mine->GetOwner() != owner)
        return true;
    NSpatialComponent* moverSpatial = SpatialOf(mover);
    NSpatialComponent* mySpatial = SpatialOf(mine);
    if (moverSpatial == nullptr || mySpatial == nullptr)
        return true;
    // Both rising, this one faster: the mover is passed by, not boarded.
    const float moverRise = Dot(moverSpatial->GetVelocity(), GlobalUpVector);
    const float myRise = Dot(mySpatial->GetVelocity(), GlobalUpVector);
    return !(moverRise > 0.0f && myRise > 0.0f && myRise > moverRise);
}
