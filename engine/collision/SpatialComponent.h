#pragma once
// An entity's place in the world: position, rotation, scale, velocity and
// acceleration, with the history from which the drawn state is blended.
//
// Each fixed game step the owner's tick calls UpdateSpatial, which
// integrates (velocity Verlet), sweeps the entity's main collision primitive
// from the old to the new position and settles what it met (CollideAndSlide),
// carries out the pushes that step queued, and drags the entity's riders.
// Each drawn frame the owner calls InterpolateSpatial with the run loop's
// blend factor; the world matrices are built from the blended render state.
//
// Code that places an entity by hand writes the current state and then calls
// SnapSpatialHistory, so the drawn state does not blend from the old place.
//
// The component is also the controller of its entity's collision
// primitives: they ask it where they are, and their sweeps report hits to it
// (passed on to the entity's physics, when it has one).
//
// Definition children (each "Vector" attribute present replaces that
// component; a missing child or key keeps the value):
//   "Position", "Velocity", "Acceleration", "Scale"  > "Vector" X, Y, Z
//   "Rotation" > "Vector" with "Angle" (radians) and child "Axis" X, Y, Z
// Nothing is saved: an entity's place comes from its definition and from the
// code that places it.

#include <type_traits>

#include "engine/collision/CollisionInterface.h"
#include "engine/entities/DefinedComponent.h"
#include "engine/entities/Entity.h"
#include "engine/entities/LogicCore.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/Quaternion.h"
#include "engine/foundation/Vector.h"

// One complete spatial state.
struct SpatialState {
    NVec3 position;                       // world units; y grows down the screen
    NQuaternion rotation;                 // identity (1, 0, 0, 0)
    NVec3 scale = NVec3(1.0f, 1.0f, 1.0f);
    NVec3 velocity;                       // units per second
    NVec3 acceleration;                   // units per second squared
};

// Told of every hit of the sweeps that move the component: its own steps,
// pushes and drags. It may destroy entities.
typedef void (*NSpatialCollisionCallback)(NEntity* entity, const NCollisionResult& result);

class NSpatialComponent : public NSerialComponent, public NCollisionInterfaceController {
    DECLARE_RTTI(NSpatialComponent, NSerialComponent)
public:
    NSpatialComponent();
    ~NSpatialComponent() override;

    // The definition children above, then SnapSpatialHistory.
    void ReadDef(const NDefFileNode& node) override;
    // "Spatial"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    virtual void SetCollisionCallback(NSpatialCollisionCallback callback);
    virtual NSpatialCollisionCallback GetCollisionCallback();

    // ---- Controller side: the current state's placement ---------------------
    NVec3 GetPosition() override;
    NQuaternion GetRotation() override;
    NVec3 GetScale() override;
    // The component itself; its owner is the entity.
    NRTTIBase* GetCollisionOwner() override;
    // Passed on to the owner's physics component, when it has one.
    void OnSweepHit(NCollisionResult& result) override;
    void GetFrictionFactors(float& horizontal, float& vertical, bool final) override;
    // The current state's position, where every writer leaves it.
    const NVec3* GetPositionStorage() override { return &current.position; }

    // ---- Motion ---------------------------------------------------------------
    // One fixed step of dt seconds.
    void UpdateSpatial(float dt);
    // Moves the main primitive from start toward target through the collision
    // world and settles every hit: callbacks, riding, the velocity response,
    // contact reports to the physics, the collision callback and pushes.
    // Writes the current position and velocity. Without a collision
    // component, or one without a main primitive, nothing changes.
    void CollideAndSlide(const NVec3& start, const NVec3& target);

    // ---- Drawing --------------------------------------------------------------
    // Blends the render state between the previous and the current state
    // (alpha 0 to 1); the drawn rotation changes only when the history snaps.
    void InterpolateSpatial(float alpha);
    // Every history copy becomes the current state.
    void SnapSpatialHistory();
    // Render scale times render translation; no rotation.
    NMatrix GetWorldMatrix() const;
    // Scale, rotation and translation of the render state with the position
    // rounded to whole units; with matchFraction each axis first takes the
    // reference's fraction on the side nearest its own value, so sprites
    // round the same way as the camera at reference.
    NMatrix GetSnappedWorldMatrix(bool matchFraction, const NVec3& reference) const;

    // ---- State ----------------------------------------------------------------
    // The current state is what every other system reads and writes.
    SpatialState& GetCurrentState() { return current; }
    const SpatialState& GetCurrentState() const { return current; }
    const SpatialState& GetPreviousState() const { return previous; }
    const SpatialState& GetRenderState() const { return render; }
    const SpatialState& GetEarlierRenderState() const { return earlierRender; }
    const SpatialState& GetPrePushState() const { return prePush; }

    const NVec3& GetVelocity() const { return current.velocity; }
    const NVec3& GetAcceleration() const { return current.acceleration; }
    void SetPosition(const NVec3& position) { current.position = position; }
    void SetVelocity(const NVec3& velocity) { current.velocity = velocity; }
    void SetAcceleration(const NVec3& acceleration) { current.acceleration = acceleration; }
    void SetRotation(const NQuaternion& rotation) { current.rotation = rotation; }
    void SetScale(const NVec3& scale) { current.scale = scale; }

    // Another component moved this one (a push or a drag) since its last
    // step; the next step blends from the state saved before that move.
    bool IsPushed() const { return pushed; }
    // Marks the move about to be made by another component.
    void BeginPushedMove();

    // The owner's T: what FindComponent<T> finds from this component, without
    // its way through the class tree, for a component T that no spatial
    // component is.
    template <typename T>
    T* FindOwnerComponent();

private:
    // Queued pushes of this component's pusher, swept and then forgotten.
    void CarryOutPushes();
    // Every rider of the owner moved by this step's displacement.
    void DragRiders(float dt);

    SpatialState previous;       // at the start of the last fixed step
    SpatialState current;        // at its end
    SpatialState earlierRender;  // the render state of the frame before
    SpatialState render;         // blended for drawing
    bool pushed;
    SpatialState prePush;        // the current state before another moved it
    NSpatialCollisionCallback collisionCallback;
};

template <typename T>
T* NSpatialComponent::FindOwnerComponent()
{
    static_assert(std::is_base_of_v<NComponent, T> && !std::is_base_of_v<T, NSpatialComponent>);
    NEntity* owner = GetOwner();
    return owner != nullptr ? owner->GetComponent<T>() : nullptr;
}

// What FindComponent<T> finds from a collision primitive, for a component T
// that no spatial component is: through the spatial component that places
// the primitive straight to its entity's T, without FindComponent's walk
// through the class tree (the way it goes all the same). A primitive placed
// otherwise goes FindComponent's way.
template <typename T>
T* FindPlacedComponent(NCollisionInterface* primitive)
{
    NCollisionInterfaceController* controller = primitive != nullptr ? primitive->GetController() : nullptr;
    if (controller == nullptr)
        return nullptr;
    if (NSpatialComponent* spatial = Cast<NSpatialComponent>(controller->GetCollisionOwner()))
        return spatial->FindOwnerComponent<T>();
    return FindComponent<T>(primitive);
}
