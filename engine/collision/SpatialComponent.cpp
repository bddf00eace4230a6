// The spatial component: definition reading, the fixed step (integration,
// pushes, riders), blending and the world matrices (see SpatialComponent.h).
// The collide-and-slide step is in CollideAndSlide.cpp.

#include "engine/collision/SpatialComponent.h"

#include <cmath>

#include "engine/collision/BasingComponent.h"
#include "engine/collision/CollisionMath.h"
#include "engine/collision/CollisionPlacement.h"
#include "engine/collision/CollisionScratch.h"
#include "engine/collision/JumpMotion.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/PusherComponent.h"
#include "engine/entities/Entity.h"
#include "engine/entities/LogicCore.h"

using namespace collision;

namespace {

// How fast an attached rider's distance from its base eases toward its
// offset length: this share per second of step, so a step of 1/20 s or
// longer gets there at once.
constexpr float kAttachedEaseRate = 20.0f;

// An alpha of 0 gives from, and an alpha of 1 gives to.
NVec3 Lerp(const NVec3& from, const NVec3& to, float alpha)
{
    return Add(from, Scale(Sub(to, from), alpha));
}

// The axis value carrying the reference's fraction on the side nearest its
// own value; both fractions keep the sign of their value.
float MatchFraction(float value, float reference)
{
    // Example: value 3.9 and reference 1.2 give fractions 0.9 and 0.2. They differ by more than
    // 0.5, so the whole part becomes 4 and the result is 4.2.
    float whole = 0.0f;
    const float fraction = modff(value, &whole);
    float referenceWhole = 0.0f;
    const float referenceFraction = modff(reference, &referenceWhole);
    if (fabsf(referenceFraction - fraction) > 0.5f)
        whole += referenceFraction > fraction ? -1.0f : 1.0f;
    return whole + referenceFraction;
}

float RoundToWhole(float value)
{
    // Halves round up: 2.5 becomes 3, and -2.5 becomes -2.
    return floorf(value + 0.5f);
}

}  // namespace

// ============================================================================
// Life and definition
// ============================================================================

NSpatialComponent::NSpatialComponent() : pushed(false), collisionCallback(nullptr)
{
    NCollisionPlacement::Install();
}

NSpatialComponent::~NSpatialComponent() = default;

void NSpatialComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString PositionTag("Position");
    static const NHashedString VelocityTag("Velocity");
    static const NHashedString AccelerationTag("Acceleration");
    static const NHashedString ScaleTag("Scale");
    static const NHashedString RotationTag("Rotation");
    static const NHashedString VectorTag("Vector");
    NSerialComponent::ReadDef(node);

    ReadVector3Keys(node.GetChildByName(PositionTag).GetChildByName(VectorTag), current.position);
    ReadVector3Keys(node.GetChildByName(VelocityTag).GetChildByName(VectorTag), current.velocity);
    ReadVector3Keys(node.GetChildByName(AccelerationTag).GetChildByName(VectorTag), current.acceleration);
    ReadVector3Keys(node.GetChildByName(ScaleTag).GetChildByName(VectorTag), current.scale);
    const NDefFileNode& rotation = node.GetChildByName(RotationTag).GetChildByName(VectorTag);
    // A missing rotation child keeps the current rotation, while the vectors go through
    // ReadVector3Keys.
    if (!rotation.dummy)
        current.rotation = ReadAxisAngle(rotation);
    // The history is snapped so the first step and the first draw do not blend in from default
    // states.
    SnapSpatialHistory();
}

NHashedString NSpatialComponent::GetSerialDataTag() const
{
    static const NHashedString SpatialTag("Spatial");
    return SpatialTag;
}

void NSpatialComponent::Serialize(NDefFileNode&) {}

void NSpatialComponent::SetCollisionCallback(NSpatialCollisionCallback callback)
{
    collisionCallback = callback;
}

NSpatialCollisionCallback NSpatialComponent::GetCollisionCallback()
{
    return collisionCallback;
}

// ============================================================================
// Controller side
// ============================================================================

NVec3 NSpatialComponent::GetPosition()
{
    return current.position;
}

NQuaternion NSpatialComponent::GetRotation()
{
    return current.rotation;
}

NVec3 NSpatialComponent::GetScale()
{
    return current.scale;
}

NRTTIBase* NSpatialComponent::GetCollisionOwner()
{
    return this;
}

void NSpatialComponent::OnSweepHit(NCollisionResult& result)
{
    // Without a physics component, sweep hits are ignored and the friction factors are left as
    // passed in.
    if (NPhysicsComponent* physics = FindOwnerComponent<NPhysicsComponent>())
        physics->OnSweepHit(result);
}

void NSpatialComponent::GetFrictionFactors(float& horizontal, float& vertical, bool final)
{
    if (NPhysicsComponent* physics = FindOwnerComponent<NPhysicsComponent>())
        physics->GetFrictionFactors(horizontal, vertical, final);
}

// ============================================================================
// The fixed step
// ============================================================================

void NSpatialComponent::UpdateSpatial(float dt)
{
    // Velocity Verlet (JumpMotion.h), the step the reach solver takes too.
    const NVec3 previousAcceleration = previous.acceleration;
    const NVec3 acceleration = current.acceleration;
    // The displacement uses the previous step's acceleration, and the velocity uses both
    // accelerations. The previous state is copied before the position moves.
    const NVec3 displacement = jumpmotion::VerletDisplacement(current.velocity, previousAcceleration, dt);
    previous = current;
    current.position = Add(current.position, displacement);
    current.velocity = jumpmotion::VerletVelocity(current.velocity, previousAcceleration, acceleration, dt);

    // With zero displacement there is no collision, and pushes and riders are skipped. Queued push
    // attempts stay queued until a step that moves.
    if (LengthSquared(displacement) > 0.0f) {
        if (NPhysicsComponent* physics = FindOwnerComponent<NPhysicsComponent>()) {
            // BeginMove must come before the sweep and ProbeGround after it, so physics sees this
            // step's collisions and its final position.
            physics->BeginMove();
            CollideAndSlide(previous.position, current.position);
            physics->ProbeGround();
        } else {
            CollideAndSlide(previous.position, current.position);
        }
        if (GetOwner() != nullptr) {
            CarryOutPushes();
            DragRiders(dt);
        }
    }

    // Moved by another since the last step: blend from where it stood then.
    if (pushed) {
        pushed = false;
        // prePush holds the state from the latest BeginPushedMove. A second push in the same step
        // overwrites it with the state after the first push.
        previous = prePush;
    }
}

void NSpatialComponent::BeginPushedMove()
{
    pushed = true;
    prePush = current;
}

void NSpatialComponent::CarryOutPushes()
{
    // The queue belongs to this entity, the pusher; targets are looked up by handle, and stale
    // handles are skipped.
    NPusherComponent* pusher = FindOwnerComponent<NPusherComponent>();
    if (pusher == nullptr)
        return;
    // Read by index and copied: a pushed entity's scripts may queue more.
    for (uint32_t i = 0; i < pusher->GetPushAttempts().count; ++i) {
        const PushAttempt attempt = pusher->GetPushAttempts()[i];
        NSpatialComponent* target = FindComponent<NSpatialComponent>(attempt.target);
        if (target == nullptr)
            continue;
        target->BeginPushedMove();
        const NVec3 from = target->current.position;
        // Only the target's collide-and-slide runs; its physics BeginMove and ProbeGround are not
        // called for the push.
        target->CollideAndSlide(from, Add(from, attempt.offset));
    }
    pusher->ClearPushAttempts();
}

void NSpatialComponent::DragRiders(float dt)
{
    NBasingComponent* basing = GetOwner()->GetComponent<NBasingComponent>();
    if (basing == nullptr || basing->GetChildren().count == 0)
        return;
    // The blend is clamped to [0, 1]: a dt of 1/60 gives about 0.33, and a dt of 0.05 or longer
    // gives 1.
    float blend = kAttachedEaseRate * dt;
    blend = blend < 0.0f ? 0.0f : (blend > 1.0f ? 1.0f : blend);
    // The delta is the base's actual movement after collide-and-slide, which can be shorter than
    // the integrated displacement.
    const NVec3 delta = Sub(current.position, previous.position);

    // A rider's sweep runs scripts and physics that may unbase riders or
    // delete entities: walk handles taken beforehand.
    NCollisionScratch scratch;
    NUtilVector<NHandle>& riders = scratch.Handles();
    for (uint32_t i = 0; i < basing->GetChildren().count; ++i) {
        if (NEntity* rider = basing->GetChildren()[i])
            riders.push(rider->GetHandle());
    }
    for (uint32_t i = 0; i < riders.count; ++i) {
        NEntity* rider = Cast<NEntity>(riders[i].Get());
        NSpatialComponent* riderSpatial = rider != nullptr ? rider->GetComponent<NSpatialComponent>() : nullptr;
        NBasingComponent* riderBasing = rider != nullptr ? rider->GetComponent<NBasingComponent>() : nullptr;
        if (riderSpatial == nullptr || riderBasing == nullptr)
            continue;
        if (riderBasing->IsAttached()) {
            // Moves with the base; its distance eases toward the offset's
            // length, whatever its direction.
            SpatialState& held = riderSpatial->current;
            held.position = Add(held.position, delta);
            const NVec3 relative = Sub(held.position, current.position);
            const float distance = sqrtf(LengthSquared(relative));
            const float rest = sqrtf(LengthSquared(riderBasing->GetAttachOffset()));
            // Example: with an offset of (0,0,1.8) and the rider 2.1 away after the shift, a blend
            // of 0.33 gives 2.0. A rider exactly on the base's position has no direction and lands
            // on it.
            const float eased = distance + (rest - distance) * blend;
            const NVec3 direction = distance > 0.0f ? Scale(relative, 1.0f / distance) : NVec3();
            held.position = Add(current.position, Scale(direction, eased));
        } else if (LengthSquared(delta) > 0.0f) {
            // Non-attached riders are swept by the delta only when the base moved, with the before
            // callback running before the sweep and the after callback after it.
            if (NBasingDragCallback before = riderBasing->GetBeforeDragCallback())
                before(rider, GetOwner());
            riderSpatial->BeginPushedMove();
            const NVec3 from = riderSpatial->current.position;
            riderSpatial->CollideAndSlide(from, Add(from, delta));
            if (NBasingDragCallback after = riderBasing->GetAfterDragCallback())
                after(rider, GetOwner());
        }
        // Every rider reached here, attached or not, has its rotation reset to the identity.
        riderSpatial->current.rotation = NQuaternion();
    }
}

// ============================================================================
// Drawing
// ============================================================================

void NSpatialComponent::InterpolateSpatial(float alpha)
{
    // Rotation is not blended here; earlierRender keeps the previous frame's render state.
    earlierRender = render;
    render.position = Lerp(previous.position, current.position, alpha);
    render.velocity = Lerp(previous.velocity, current.velocity, alpha);
    render.acceleration = Lerp(previous.acceleration, current.acceleration, alpha);
    render.scale = Lerp(previous.scale, current.scale, alpha);
}

void NSpatialComponent::SnapSpatialHistory()
{
    previous = current;
    earlierRender = current;
    render = current;
}

NMatrix NSpatialComponent::GetWorldMatrix() const
{
    // Unlike the snapped matrix, this world matrix holds only scale and translation, with no
    // rotation.
    return MatrixMultiply(MatrixScale(render.scale), MatrixTranslation(render.position));
}

NMatrix NSpatialComponent::GetSnappedWorldMatrix(bool matchFraction, const NVec3& reference) const
{
    NVec3 position = render.position;
    // When matching fractions, each axis first takes the reference's fractional part, and every
    // axis is then rounded to a whole unit.
    if (matchFraction) {
        position.x = MatchFraction(position.x, reference.x);
        position.y = MatchFraction(position.y, reference.y);
        position.z = MatchFraction(position.z, reference.z);
    }
    position = NVec3(RoundToWhole(position.x), RoundToWhole(position.y), RoundToWhole(position.z));
    NQuaternion rotation = render.rotation;
    return MatrixMultiply(MatrixMultiply(MatrixScale(render.scale), rotation.ToMatrix(true)),
                          MatrixTranslation(position));
}
