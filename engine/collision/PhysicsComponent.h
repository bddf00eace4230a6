#pragma once
// The platformer physics of an entity: jumps from a table of heights and a
// time to the apex (multi-jumps, a grace period after walking off a ledge, a
// buffered press, variable height by holding the button, wall jumps with a
// push away from the wall), gravity, the walking velocity along the ground,
// the fall-speed cap, and the collision response of the entity's primitives.
//
// It never moves the entity itself: it writes the velocity and acceleration
// of the entity's spatial component, whose step integrates them, sweeps, and
// reports ground and wall contacts back here (the contact operations, in
// PhysicsContact.cpp).
//
// The owner drives it every fixed game step, in this order:
//   pre-tick  UpdateJumpHold(held), SetMoveVelocity(pressed, held, move),
//             TryJump(pressed)            (an actor without input:
//             UpdateJumpHold(false), UpdateResponseType, TryJump(false))
//   tick      UpdateWallJumpPush(dt), the move (UpdateSpatial, or Move),
//             ApplyGravity, UpdateTimers(dt)
// Gravity is the acceleration that TryJump sets; ApplyGravity only caps the
// fall. Every value is a float in world units and seconds; "vertical" means
// along the global up vector, read at every use.
//
// Jump cycle: on the ground jumps left equals the jump count. A ground jump
// is counted by the next step's Unground, a jump in the air at once; landing
// restores the count. Walking off a ledge takes one jump and opens a 0.1 s
// grace in which a jump gives it back. A wall contact with climbing restores
// all jumps but one, and a jump within 0.15 s of it is a wall jump.
//
// Created for the definition words "Physics", "Jump" and "Gravity"; it has
// no keys of its own and saves nothing.

#include <cstdint>

#include "engine/collision/CollisionInterface.h"
#include "engine/collision/JumpMotion.h"
#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/Vector.h"

class NBasingComponent;
class NEntity;

// Told of every jump, with the jump's index in the table (possibly outside it).
typedef void (*NPhysicsJumpCallback)(NEntity* entity, int32_t jumpIndex);
// Told of a landing after being in the air (Land), or of a contact with ground
// too steep to stand on (Slide).
typedef void (*NPhysicsLandCallback)(NEntity* entity, const NCollisionResult& result, bool hard);
// Told at every take-off made with all jumps in hand.
typedef void (*NPhysicsUngroundCallback)(NEntity* entity);
// Told when a wall contact begins.
typedef void (*NPhysicsWallHugCallback)(NEntity* entity, const NCollisionResult& result);
// Asked at every wall contact whether it counts.
typedef bool (*NPhysicsCanWallHugCallback)(NEntity* entity, const NCollisionResult& result);

class NPhysicsComponent : public NSerialComponent {
    DECLARE_RTTI(NPhysicsComponent, NSerialComponent)
public:
    // Seconds of the wall-jump push, of the ledge grace, of the jump cooldown
    // and of the press buffer, and how long a wall contact allows a wall jump.
    static constexpr float kDefaultPushDuration = 0.4f;
    static constexpr float kLedgeGraceTime = 0.1f;
    static constexpr float kJumpCooldownTime = 0.1f;
    static constexpr float kJumpBufferTime = 0.1f;
    static constexpr float kWallJumpTime = 0.15f;
    // Share of the maximum fall speed at which a climbing entity slides down
    // a wall.
    static constexpr float kWallSlideShare = 0.2f;
    // Surface normals by their up component n.U: from 0.5 (within 60 degrees
    // of up) ground to stand on, above 0 and below that a steep slope, and
    // below 0.258819 either way (within 15 degrees of horizontal) a wall.
    static constexpr float kStandableUp = 0.5f;
    static constexpr float kWallMaxUp = 0.258819f;

    NPhysicsComponent();
    ~NPhysicsComponent() override;

    // Loads jump 0, which with an empty table only resets the release.
    void OnSetOwner() override;
    // "Physics"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing: movement state is never saved.
    void Serialize(NDefFileNode& node) override;

    virtual void SetJumpCallback(NPhysicsJumpCallback callback);
    virtual NPhysicsJumpCallback GetJumpCallback();
    virtual void SetLandCallback(NPhysicsLandCallback callback);
    virtual NPhysicsLandCallback GetLandCallback();
    virtual void SetSlideCallback(NPhysicsLandCallback callback);
    virtual NPhysicsLandCallback GetSlideCallback();
    virtual void SetUngroundCallback(NPhysicsUngroundCallback callback);
    virtual NPhysicsUngroundCallback GetUngroundCallback();
    virtual void SetWallHugCallback(NPhysicsWallHugCallback callback);
    virtual NPhysicsWallHugCallback GetWallHugCallback();
    virtual void SetCanWallHugCallback(NPhysicsCanWallHugCallback callback);
    virtual NPhysicsCanWallHugCallback GetCanWallHugCallback();

    // ---- Jumps and gravity (PhysicsComponent.cpp) ------------------------------
    // Replaces the table and derives the rest from it (NJumpTable::Derive,
    // JumpMotion.h). A null table or a count below 1 is the empty table.
    void SetJumpTable(const float* heights, int32_t count, float wallJumpSpeed, float timeToApex,
                      float minimumJumpFactor, float hardLandingFactor);
    // Loads jump number index of the table; outside it nothing is loaded.
    // Always makes the button count as held, at full gravity.
    void StartJump(int32_t index);
    // A jump request (or a buffered one), then gravity as the acceleration.
    void TryJump(bool pressed);
    void DoJump();
    // Variable jump height: letting go lowers the gravity blend by how far
    // short of the jump's height the entity has risen.
    void UpdateJumpHold(bool held);
    // The owner's walking velocity, turned along the ground when standing,
    // and the response that goes with it.
    void SetMoveVelocity(bool jumpPressed, bool jumpHeld, const NVec3& move);
    // The response for owners that do not call SetMoveVelocity.
    void UpdateResponseType();
    void UpdateWallJumpPush(float dt);
    // The spatial step, unless the entity is carried (its base moves it).
    void Move(float dt);
    // Caps the fall speed (a fifth of it against a wall with climbing).
    void ApplyGravity();
    // Counts the four timers down to -1 at the lowest.
    void UpdateTimers(float dt);
    // At rest after a respawn, teleport or snap to the ground; airborne
    // leaves one jump fewer. Timers, bounce count and jump start stay.
    void ResetPhysics(bool airborne);

    // ---- Ground and wall contact (PhysicsContact.cpp) ---------------------------
    // Around the owner's own collide-and-slide step.
    void BeginMove();
    void ProbeGround();
    // From the sweep: while standing, steep slopes and slanted ceilings are
    // met as vertical walls (the result's normal; its surface normal stays).
    void OnSweepHit(NCollisionResult& result);
    // While standing, the sweep's slide keeps nothing along up; the
    // horizontal factor is never changed.
    void GetFrictionFactors(float& horizontal, float& vertical, bool final);
    // Contact reports of the collide-and-slide step, every OnLand of a sweep
    // before its WallHugs.
    void OnLand(const NCollisionResult& result);
    void WallHug(const NCollisionResult& result);
    // Leaving the ground, or a jump in the air: takes a jump off.
    void Unground();
    // Asked of the entity hit, before a mover bases on contact: false when
    // both rise and this one rises faster. The contact itself is not read.
    bool CanBaseOn(NBasingComponent* mover, NBasingComponent* mine, const NCollisionResult& result);

    // ---- State ------------------------------------------------------------------
    int32_t GetBounceCount() const { return bounceCount; }
    void SetBounceCount(int32_t count) { bounceCount = count; }
    int32_t GetJumpCount() const { return jumpCount; }
    void SetJumpCount(int32_t count) { jumpCount = count; }
    int32_t GetJumpsLeft() const { return jumpsLeft; }
    void SetJumpsLeft(int32_t count) { jumpsLeft = count; }
    bool CanClimbWalls() const { return canClimbWalls; }
    void SetCanClimbWalls(bool canClimb) { canClimbWalls = canClimb; }

    bool IsGrounded() const { return grounded; }
    bool WasGroundedLastStep() const { return groundedLastStep; }
    bool IsSliding() const { return sliding; }
    const NVec3& GetGroundNormal() const { return groundNormal; }
    bool IsOnWall() const { return onWall; }
    bool WasOnWallLastStep() const { return onWallLastStep; }
    const NVec3& GetWallNormal() const { return wallNormal; }
    bool IsAirborne() const { return airborne; }
    bool IsJumpOnLanding() const { return jumpOnLanding; }
    bool IsReleased() const { return arc.released; }
    float GetHoldFraction() const { return arc.holdFraction; }

    int32_t GetJumpTableSize() const { return jumpTableSize; }
    float GetTotalHeight() const { return table.totalHeight; }
    float GetFirstHeight() const { return table.firstHeight; }
    float GetFirstLaunchSpeed() const { return table.firstLaunchSpeed; }
    float GetGravity() const { return table.gravity; }
    float GetReleaseGravity() const { return table.releaseGravity; }
    float GetMaximumFallSpeed() const { return table.maximumFallSpeed; }
    float GetHardLandingThreshold() const { return table.hardLandingThreshold; }
    float GetMinimumJumpFactor() const { return table.minimumJumpFactor; }
    float GetTimeToApex() const { return table.timeToApex; }
    float GetWallJumpSpeed() const { return table.wallJumpSpeed; }
    const NJumpTable& GetJumpTable() const { return table; }
    float GetPushDuration() const { return pushDuration; }
    const NVec3& GetPushDirection() const { return pushDirection; }
    float GetPushTimeLeft() const { return pushTimeLeft; }

    // The current jump.
    float GetJumpHeight() const { return arc.jumpHeight; }
    float GetLaunchSpeed() const { return arc.launchSpeed; }
    float GetMinimumRise() const { return arc.minimumRise; }
    float GetStartHeight() const { return arc.startHeight; }
    float GetJumpStartTime() const { return jumpStartTime; }

    float GetLedgeGraceTimer() const { return ledgeGraceTimer; }
    float GetJumpCooldownTimer() const { return jumpCooldownTimer; }
    float GetJumpBufferTimer() const { return jumpBufferTimer; }
    float GetWallTimer() const { return wallTimer; }
    void SetLedgeGraceTimer(float seconds) { ledgeGraceTimer = seconds; }
    void SetJumpCooldownTimer(float seconds) { jumpCooldownTimer = seconds; }
    void SetJumpBufferTimer(float seconds) { jumpBufferTimer = seconds; }
    void SetWallTimer(float seconds) { wallTimer = seconds; }

private:
    // The game time, advanced by whole fixed steps; 0 without a game.
    static float GameTime();

    int32_t bounceCount;
    bool grounded;
    bool groundedLastStep;
    bool sliding;
    NVec3 groundNormal;
    bool onWall;
    bool onWallLastStep;
    NVec3 wallNormal;
    int32_t jumpCount;
    int32_t jumpsLeft;
    bool canClimbWalls;
    int32_t jumpTableSize;
    float jumpStartTime;      // game time; -1 for none
    float ledgeGraceTimer;
    float jumpCooldownTimer;
    float jumpBufferTimer;
    float wallTimer;
    NVec3 pushDirection;      // horizontal unit vector away from the last wall
    float pushTimeLeft;
    bool jumpOnLanding;
    float* jumpHeights;       // owned; null for the empty table
    NJumpTable table;         // what the heights derive
    NJumpArc arc;             // the current jump, its hold
    bool airborne;
    bool landedSinceSlide;
    float pushDuration;
    NPhysicsJumpCallback jumpCallback;
    NPhysicsLandCallback landCallback;
    NPhysicsLandCallback slideCallback;
    NPhysicsUngroundCallback ungroundCallback;
    NPhysicsWallHugCallback wallHugCallback;
    NPhysicsCanWallHugCallback canWallHugCallback;
};
