// The platformer physics: the jump table, jumps, gravity, walking and the
// fixed-step updates (see PhysicsComponent.h). The ground and wall contacts
// are in PhysicsContact.cpp.
//
// The numbers here are the game's feel: every value stays a float and each
// formula keeps its order of operations (only the fall-speed square root is
// taken in double), or the jump heights drift.

#include "engine/collision/PhysicsComponent.h"

#include <cmath>

#include "engine/collision/BasingComponent.h"
#include "engine/collision/CollisionComponent.h"
#include "engine/collision/CollisionMath.h"
#include "engine/collision/CollisionPlacement.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/Entity.h"
#include "engine/foundation/UpVector.h"

using namespace collision;

// ============================================================================
// Life and callbacks
// ============================================================================

NPhysicsComponent::NPhysicsComponent()
    : bounceCount(0),
      grounded(false),
      groundedLastStep(false),
      sliding(false),
      groundNormal(GlobalUpVector),
      onWall(false),
      onWallLastStep(false),
      jumpCount(1),
      jumpsLeft(1),
      canClimbWalls(false),
      jumpTableSize(0),
      jumpStartTime(-1.0f),
      ledgeGraceTimer(-1.0f),
      jumpCooldownTimer(-1.0f),
      jumpBufferTimer(-1.0f),
      wallTimer(-1.0f),
      pushTimeLeft(0.0f),
      jumpOnLanding(false),
      jumpHeights(nullptr),
      airborne(false),
      landedSinceSlide(false),
      pushDuration(kDefaultPushDuration),
      jumpCallback(nullptr),
      landCallback(nullptr),
      slideCallback(nullptr),
      ungroundCallback(nullptr),
      wallHugCallback(nullptr),
      canWallHugCallback(nullptr)
{
    NCollisionPlacement::Install();
}

NPhysicsComponent::~NPhysicsComponent()
{
    // jumpHeights is only ever allocated with new[] by SetJumpTable, or left null for the empty
    // table, and delete[] of null does nothing.
    delete[] jumpHeights;
}

void NPhysicsComponent::OnSetOwner()
{
    // Called here rather than in the constructor because the jump's start height is read from the
    // owner's spatial component, which exists only once the owner is set.
    StartJump(0);
}

NHashedString NPhysicsComponent::GetSerialDataTag() const
{
    // Built once, on the first call, and shared by every component.
    static const NHashedString PhysicsTag("Physics");
    return PhysicsTag;
}

void NPhysicsComponent::Serialize(NDefFileNode&) {}

float NPhysicsComponent::GameTime()
{
    return NEntitiesHost::Get().GetFixedClock();
}

void NPhysicsComponent::SetJumpCallback(NPhysicsJumpCallback callback) { jumpCallback = callback; }
NPhysicsJumpCallback NPhysicsComponent::GetJumpCallback() { return jumpCallback; }
void NPhysicsComponent::SetLandCallback(NPhysicsLandCallback callback) { landCallback = callback; }
NPhysicsLandCallback NPhysicsComponent::GetLandCallback() { return landCallback; }
void NPhysicsComponent::SetSlideCallback(NPhysicsLandCallback callback) { slideCallback = callback; }
NPhysicsLandCallback NPhysicsComponent::GetSlideCallback() { return slideCallback; }
void NPhysicsComponent::SetUngroundCallback(NPhysicsUngroundCallback callback) { ungroundCallback = callback; }
NPhysicsUngroundCallback NPhysicsComponent::GetUngroundCallback() { return ungroundCallback; }
void NPhysicsComponent::SetWallHugCallback(NPhysicsWallHugCallback callback) { wallHugCallback = callback; }
NPhysicsWallHugCallback NPhysicsComponent::GetWallHugCallback() { return wallHugCallback; }
void NPhysicsComponent::SetCanWallHugCallback(NPhysicsCanWallHugCallback callback) { canWallHugCallback = callback; }
NPhysicsCanWallHugCallback NPhysicsComponent::GetCanWallHugCallback() { return canWallHugCallback; }

// ============================================================================
// Jump table and jumps
// ============================================================================

void NPhysicsComponent::SetJumpTable(const float* heights, int32_t count, float wallJumpSpeedToUse,
                                     float timeToApexToUse, float minimumJumpFactorToUse,
                                     float hardLandingFactor)
{
    // A null table or a negative count becomes count 0, so a non-null table with count 0 is also
    // the empty table and leaves jumpHeights null.
    if (heights == nullptr || count < 0)
        count = 0;
    delete[] jumpHeights;
    jumpHeights = count > 0 ? new float[count] : nullptr;
    jumpTableSize = count;
    for (int32_t i = 0; i < count; ++i)
        jumpHeights[i] = heights[i];
    // Derive reads the component's own copy, so the caller's array need not outlive this call.
    table.Derive(jumpHeights, count, wallJumpSpeedToUse, timeToApexToUse, minimumJumpFactorToUse, hardLandingFactor);
    pushDuration = kDefaultPushDuration;
}

void NPhysicsComponent::StartJump(int32_t index)
{
    NSpatialComponent* spatial = owner != nullptr ? owner->GetComponent<NSpatialComponent>() : nullptr;
    // With an index outside the table, a missing owner or a missing spatial component, nothing is
    // loaded and jumpStartTime keeps its earlier value.
    if (spatial != nullptr && jumpHeights != nullptr && index >= 0 && index < jumpTableSize) {
        // The jump is measured from the owner's present height, so later release and landing
        // checks compare against where this jump began.
        arc.Load(table, jumpHeights[index], spatial->GetPosition().y);
        jumpStartTime = GameTime();
    }
    // Runs whether or not a jump was loaded.
    arc.Hold();
}

void NPhysicsComponent::TryJump(bool pressed)
{
    // jumpOnLanding is set by OnLand when a press was buffered, so a buffered jump fires on the
    // first call after landing even with no press.
    if (pressed || jumpOnLanding) {
        bool mayJump = false;
        // Touching a wall, or within the wall timer after one, refills every jump when climbing is
        // allowed, so a wall jump never runs out.
        if ((onWall || wallTimer > 0.0f) && canClimbWalls) {
            jumpsLeft = jumpCount;
            mayJump = true;
        } else {
            mayJump = jumpsLeft > 0 || ledgeGraceTimer > 0.0f;
        }
        // jumpOnLanding skips the cooldown. A refused press opens the 0.1 s buffer: pressing with
        // no jumps left in the air and landing within 0.1 s makes OnLand set jumpOnLanding, and
        // the next call jumps.
        if (mayJump && (jumpCooldownTimer <= 0.0f || jumpOnLanding))
            DoJump();
        else
            jumpBufferTimer = kJumpBufferTime;
    }

    if (NSpatialComponent* spatial = owner != nullptr ? owner->GetComponent<NSpatialComponent>() : nullptr) {
        // Gravity is rewritten on every call, so TryJump must run every step, even without a
        // press.
        spatial->SetAcceleration(Scale(GlobalUpVector, -arc.Pull(table)));
    }
}

void NPhysicsComponent::DoJump()
{
    jumpOnLanding = false;
    jumpCooldownTimer = kJumpCooldownTime;
    jumpBufferTimer = -1.0f;
    // A jump within the ledge grace is the ground jump, given back.
    if (ledgeGraceTimer > 0.0f) {
        ledgeGraceTimer = -1.0f;
        jumpsLeft += 1;
    }
    // Jumps are used from the start of the table. With jumpCount 2, standing gives index 0. In the
    // air after Unground, jumpsLeft is 1, which gives index 1. A jump within the ledge grace first
    // returns the jump, so it is index 0 again.
    const int32_t index = jumpCount - jumpsLeft;
    StartJump(index);

    NBasingComponent* basing = owner != nullptr ? owner->GetComponent<NBasingComponent>() : nullptr;
    NEntity* base = basing != nullptr ? basing->GetBase() : nullptr;
    if (NSpatialComponent* spatial = owner != nullptr ? owner->GetComponent<NSpatialComponent>() : nullptr) {
        const NVec3& up = GlobalUpVector;
        NVec3 velocity = jumpmotion::Launch(spatial->GetVelocity(), up, arc.launchSpeed);
        // Jumping off a rising base takes some of its rise along.
        NBasingComponent* baseBasing = base != nullptr ? base->GetComponent<NBasingComponent>() : nullptr;
        NSpatialComponent* baseSpatial = base != nullptr ? base->GetComponent<NSpatialComponent>() : nullptr;
        // Only a base whose impart is above 0 and that is moving up adds to the launch. A base
        // rising at 4 with impart 0.5 adds 2 along up.
        if (baseBasing != nullptr && baseBasing->GetImpart() > 0.0f && baseSpatial != nullptr) {
            const NVec3 baseRise = PartAlong(baseSpatial->GetVelocity(), up);
            if (Dot(baseRise, up) > 0.0f)
                velocity = Add(velocity, Scale(baseRise, baseBasing->GetImpart()));
        }
        // The same test as in TryJump, read before anything here changes the wall timer.
        if ((onWall || wallTimer > 0.0f) && canClimbWalls) {
            // Clearing the timer stops a second wall jump from the same contact.
            wallTimer = -1.0f;
            // Keeps the vertical part and replaces the horizontal part with the push away from the
            // wall. UpdateWallJumpPush then keeps pulling toward this for pushDuration.
            velocity = Add(PartAlong(velocity, up), Scale(pushDirection, table.wallJumpSpeed));
            pushTimeLeft = pushDuration;
        }
        spatial->SetVelocity(velocity);
    }

    // A ground jump is counted by the next step that finds no ground.
    if (base != nullptr)
        basing->Unbase(false);
    else if (!grounded)
        Unground();

    // The index may lie outside the table when jumpCount exceeds the table size.
    if (NPhysicsJumpCallback callback = GetJumpCallback())
        callback(owner, index);
}

void NPhysicsComponent::UpdateJumpHold(bool held)
{
    // With no jump started, jumpStartTime is -1, so elapsed is the game time plus 1.
    const float elapsed = GameTime() - jumpStartTime;
    if (!held) {
        if (NSpatialComponent* spatial = owner != nullptr ? owner->GetComponent<NSpatialComponent>() : nullptr)
            arc.Release(spatial->GetPosition().y);
    } else {
        // Past the apex: letting go later changes nothing.
        arc.KeepHolding(elapsed, table.timeToApex);
    }
}

// ============================================================================
// Walking and the response
// ============================================================================

void NPhysicsComponent::SetMoveVelocity(bool jumpPressed, bool jumpHeld, const NVec3& move)
{
    const NVec3& up = GlobalUpVector;
    NSpatialComponent* spatial = owner != nullptr ? owner->GetComponent<NSpatialComponent>() : nullptr;
    NVec3 walk = move;
    bool unsupported = true;
    CollisionResponse response = RESPONSE_STOP;
    NVec3 velocity;

    const float groundUp = Dot(groundNormal, up);
    const bool moving = LengthSquared(move) > 0.0f;
    // This branch leaves velocity at its default NVec3, so standing still on walkable ground
    // writes the same zero vector that ResetPhysics uses for rest.
    if (grounded && !jumpPressed && groundUp >= kStandableUp && !moving) {
        // Standing still on walkable ground: stopped dead.
        response = RESPONSE_STOP;
    } else {
        // With the jump pressed, the ground is ignored and unsupported stays true, so the present
        // vertical velocity carries on.
        if (grounded && !jumpPressed) {
            unsupported = groundUp < kStandableUp;
            if (!unsupported) {
                // Along the ground, keeping the length: the ground normal
                // without its part across the move, then the move without
                // its part along that.
                const float length = sqrtf(LengthSquared(move));
                const NVec3 direction(move.x / length, move.y / length, move.z / length);
                const NVec3 side = NormalizeOrZero(Cross(direction, up));
                const NVec3 slopeNormal =
                    LengthSquared(side) > 0.0f ? Sub(groundNormal, PartAlong(groundNormal, side)) : NVec3();
                // Example with up (0,1,0): move (2,0,0) on ground normal (-0.6,0.8,0) gives side
                // (0,0,1) and along (1.28,0.96,0). That has length 1.6, so walk is rescaled to
                // (1.6,1.2,0), uphill at the same speed.
                const NVec3 along = LengthSquared(slopeNormal) > 0.0f ? Sub(move, PartAlong(move, slopeNormal)) : NVec3();
                const float alongLength = sqrtf(LengthSquared(along));
                if (alongLength > 0.0f)
                    walk = NVec3(along.x * length / alongLength, along.y * length / alongLength,
                                 along.z * length / alongLength);
                else
                    walk = NVec3();
            }
        }
        response = (jumpPressed || jumpHeld || sliding) ? RESPONSE_SLIDE_ALT : RESPONSE_SLIDE;
        if (unsupported) {
            // Walking steers only across up; the fall goes on.
            const NVec3 present = spatial != nullptr ? spatial->GetVelocity() : NVec3();
            // Example: falling at -5 along up (0,1,0) with walk (3,0,0) gives velocity (3,-5,0).
            velocity = Add(Sub(walk, PartAlong(walk, up)), PartAlong(present, up));
        } else {
            velocity = walk;
        }
    }

    if (NCollisionComponent* collision = owner != nullptr ? owner->GetComponent<NCollisionComponent>() : nullptr)
        collision->SetResponseType(response);
    if (spatial != nullptr)
        spatial->SetVelocity(velocity);
}

void NPhysicsComponent::UpdateResponseType()
{
    CollisionResponse response = RESPONSE_SLIDE;
    // Bounce needs walkable ground and a positive bounce count. The entity slides in the air and
    // on steep ground.
    if (grounded && Dot(groundNormal, GlobalUpVector) >= kStandableUp)
        response = bounceCount > 0 ? RESPONSE_BOUNCE : RESPONSE_STOP;
    if (NCollisionComponent* collision = owner != nullptr ? owner->GetComponent<NCollisionComponent>() : nullptr)
        collision->SetResponseType(response);
}

// ============================================================================
// The fixed-step updates
// ============================================================================

void NPhysicsComponent::UpdateWallJumpPush(float dt)
{
    // Pulls the horizontal velocity toward the wall-jump velocity, fully at
    // the jump and fading linearly.
    float share = 0.0f;
    // When NextPushShare reports no push running, the velocity is left alone.
    if (!jumpmotion::NextPushShare(pushTimeLeft, dt, pushDuration, share))
        return;
    NSpatialComponent* spatial = owner != nullptr ? owner->GetComponent<NSpatialComponent>() : nullptr;
    if (spatial == nullptr)
        return;
    const NVec3 pushed = Scale(pushDirection, table.wallJumpSpeed);
    // share blends the present velocity toward the push. The pushed vector is horizontal because
    // pushDirection had its up part removed in WallHug.
    spatial->SetVelocity(jumpmotion::Push(spatial->GetVelocity(), GlobalUpVector, pushed, share));
}

void NPhysicsComponent::Move(float dt)
{
    NSpatialComponent* spatial = owner != nullptr ? owner->GetComponent<NSpatialComponent>() : nullptr;
    if (spatial == nullptr)
        return;
    // A carried entity is moved by its base's step.
    const NBasingComponent* basing = owner->GetComponent<NBasingComponent>();
    // Only an attached base skips the step. A base that is set but not attached still lets the
    // entity move itself.
    if (basing != nullptr && basing->GetBase() != nullptr && basing->IsAttached())
        return;
    spatial->UpdateSpatial(dt);
}

void NPhysicsComponent::ApplyGravity()
{
    NSpatialComponent* spatial = owner != nullptr ? owner->GetComponent<NSpatialComponent>() : nullptr;
    if (spatial == nullptr)
        return;
    // The limit is reduced only while touching a wall and able to climb.
    const float limit = table.FallLimit(onWall && canClimbWalls, kWallSlideShare);
    NVec3 velocity = spatial->GetVelocity();
    // The velocity is written back only when CapFall reports that it changed it.
    if (jumpmotion::CapFall(velocity, GlobalUpVector, limit))
        spatial->SetVelocity(velocity);
}

void NPhysicsComponent::UpdateTimers(float dt)
{
    // Pointers let every timer count down the same way. A value of -1 means off, since every test
    // reads a timer as running only while it is above 0.
    float* const timers[] = {&ledgeGraceTimer, &jumpCooldownTimer, &jumpBufferTimer, &wallTimer};
    for (float* timer : timers)
        jumpmotion::CountDown(*timer, dt);
}

void NPhysicsComponent::ResetPhysics(bool isAirborne)
{
    // An airborne reset takes the jump that Unground would have taken. With jumpCount 2, one jump
    // is left.
    jumpsLeft = isAirborne ? jumpCount - 1 : jumpCount;
    // A hold fraction of 1 is the full-gravity state that OnLand and WallHug also restore.
    arc.holdFraction = 1.0f;
    grounded = !isAirborne;
    groundedLastStep = !isAirborne;
    sliding = false;
    groundNormal = GlobalUpVector;
    if (NSpatialComponent* spatial = owner != nullptr ? owner->GetComponent<NSpatialComponent>() : nullptr) {
        spatial->SetVelocity(NVec3());
        spatial->SetAcceleration(NVec3());
        spatial->SnapSpatialHistory();
    }
}
