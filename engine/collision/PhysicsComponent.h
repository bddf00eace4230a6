#pragma once
// Stand-in for the platformer physics component: only the hooks that the
// movement step calls for an entity that has one, each answering as an
// entity without physics would, and the bounce count that the bounce
// response reads. Jumping, gravity and the ground and wall contacts replace
// it with the physics itself. No definition word creates it yet.

#include "engine/collision/CollisionInterface.h"
#include "engine/entities/DefinedComponent.h"

class NBasingComponent;

class NPhysicsComponent : public NSerialComponent {
    DECLARE_RTTI(NPhysicsComponent, NSerialComponent)
public:
    NPhysicsComponent();
    ~NPhysicsComponent() override;

    // "Physics"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing: movement state is never saved.
    void Serialize(NDefFileNode& node) override;

    // Around the owner's own collide-and-slide step.
    void BeginMove() {}
    void ProbeGround() {}
    // From the sweep, through the spatial component's controller side.
    void OnSweepHit(NCollisionResult& result) {}
    void GetFrictionFactors(float& horizontal, float& vertical, bool final) {}
    // Contact reports of the collide-and-slide step.
    void OnLand(const NCollisionResult& result) {}
    void WallHug(const NCollisionResult& result) {}
    // Asked of the entity hit before basing on contact.
    bool CanBaseOn(NBasingComponent* mover, NBasingComponent* mine, const NCollisionResult& result) { return true; }

    // Bounces left that halve the velocity at a bounce response.
    int32_t GetBounceCount() const { return bounceCount; }
    void SetBounceCount(int32_t count) { bounceCount = count; }

private:
    int32_t bounceCount;
};
