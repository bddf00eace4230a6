#pragma once
// The platformer's motion as plain steps on plain values: what a jump table
// derives, one jump's arc (launch, the hold rule, the apex), the fall cap,
// the wall jump's push and the fixed step's velocity Verlet. The physics
// component (PhysicsComponent.cpp) and the spatial step run an entity by
// them; the content tool's reach solver runs its places by the same calls,
// so a room is judged by the movement the game has.
//
// Inline on purpose: the fixed step and the solver's inner loop call them
// every step, and each keeps its float order of operations (the jump
// heights and the recorded traces depend on every rounding).

#include <cmath>
#include <cstdint>

#include "engine/collision/CollisionMath.h"

// What a jump table gives: launch speed 2 h0 / timeToApex, gravity launch /
// timeToApex, release gravity gravity / minimumJumpFactor, maximum fall
// speed launch * sqrt(total height / h0), hard-landing threshold
// -(launch * |hardLandingFactor|). Zero where a divisor is not positive.
struct NJumpTable {
    float totalHeight = 0.0f;
    float firstHeight = 0.0f;
    float firstLaunchSpeed = 0.0f;
    float gravity = 0.0f;
    float releaseGravity = 0.0f;
    float maximumFallSpeed = 0.0f;
    float hardLandingThreshold = 0.0f;
    float timeToApex = 0.0f;
    float minimumJumpFactor = 0.0f;
    float wallJumpSpeed = 0.0f;

    // heights may be null with count 0 (the empty table).
    void Derive(const float* heights, int32_t count, float wallJumpSpeedToUse, float timeToApexToUse,
                float minimumJumpFactorToUse, float hardLandingFactor)
    {
        totalHeight = 0.0f;
        for (int32_t i = 0; i < count; ++i)
            totalHeight += heights[i];
        timeToApex = timeToApexToUse;
        minimumJumpFactor = minimumJumpFactorToUse;
        // A jump launched at v under g tops out at h0 after timeToApex seconds.
        firstHeight = count > 0 ? heights[0] : 0.0f;
        firstLaunchSpeed = 0.0f;
        gravity = 0.0f;
        if (timeToApex > 0.0f) {
            firstLaunchSpeed = 2.0f * firstHeight / timeToApex;
            gravity = firstLaunchSpeed / timeToApex;
        }
        // A jump released at once reaches minimumJumpFactor of its height.
        releaseGravity = minimumJumpFactor > 0.0f ? gravity / minimumJumpFactor : 0.0f;
        // The speed of a fall from the summed height of all the jumps.
        maximumFallSpeed = 0.0f;
        if (firstHeight > 0.0f)
            maximumFallSpeed = static_cast<float>(firstLaunchSpeed * sqrt(static_cast<double>(totalHeight / firstHeight)));
        hardLandingThreshold = -(firstLaunchSpeed * fabsf(hardLandingFactor));
        wallJumpSpeed = wallJumpSpeedToUse;
    }

    // The fall cap, a share of it against a wall the entity holds.
    float FallLimit(bool holdingWall, float wallSlideShare) const
    {
        float limit = maximumFallSpeed;
        if (holdingWall)
            limit *= wallSlideShare;
        return limit;
    }
};

// One jump from its launch: the hold rule lowers gravity by how far short
// of the jump's height the button was let go, and past the apex letting go
// changes nothing. Heights are y values (up is -y in play).
struct NJumpArc {
    float jumpHeight = 0.0f;
    float launchSpeed = 0.0f;
    float minimumRise = 0.0f;
    float startHeight = 0.0f;  // y when the jump started
    bool released = false;
    float holdFraction = 1.0f;  // 0: release gravity, 1: full gravity

    // Loads a jump of height from y.
    void Load(const NJumpTable& table, float height, float y)
    {
        jumpHeight = height;
        launchSpeed = sqrtf(2.0f * jumpHeight * table.gravity);
        minimumRise = jumpHeight * table.minimumJumpFactor;
        startHeight = y;
    }

    // The button counts as held again, at full gravity.
    void Hold()
    {
        released = false;
        holdFraction = 1.0f;
    }

    // Letting go at y: the hold fraction from the height risen so far
    // against the jump's range above its minimum. Equal heights divide by
    // zero on purpose: the infinity clamps by its sign, NaN counts as 0.
    void Release(float y)
    {
        if (released)
            return;
        const float risen = startHeight - y;
        const float fraction = (risen - minimumRise) / (jumpHeight - minimumRise);
        holdFraction = fraction > 1.0f ? 1.0f : (fraction > 0.0f ? fraction : 0.0f);
        released = true;
    }

    // Still held elapsed seconds after the launch.
    void KeepHolding(float elapsed, float timeToApex)
    {
        if (elapsed > timeToApex)
            released = true;
    }

    // The gravity pulling now.
    float Pull(const NJumpTable& table) const
    {
        return table.releaseGravity + (table.gravity - table.releaseGravity) * holdFraction;
    }
};

namespace jumpmotion {

// The velocity with its part along up replaced by a launch at speed.
inline NVec3 Launch(const NVec3& velocity, const NVec3& up, float speed)
{
    using namespace collision;
    return Add(Sub(velocity, PartAlong(velocity, up)), Scale(up, speed));
}

// Holds a fall along up to limit; false when it was within it (velocity
// untouched).
inline bool CapFall(NVec3& velocity, const NVec3& up, float limit)
{
    using namespace collision;
    const NVec3 vertical = PartAlong(velocity, up);
    const float rise = Dot(vertical, up);
    if (!(rise < -limit))
        return false;
    velocity = Add(Sub(velocity, vertical), Scale(vertical, -limit / rise));
    return true;
}

// Counts the wall jump's push down by dt; false when no push runs, else
// share is how much of the push this step keeps (fading linearly, a hair
// below 0 on the last step).
inline bool NextPushShare(float& pushTimeLeft, float dt, float pushDuration, float& share)
{
    if (!(pushTimeLeft > 0.0f))
        return false;
    pushTimeLeft -= dt;
    share = pushTimeLeft / pushDuration;
    return true;
}

// The horizontal velocity pulled toward pushed (the wall jump's) by share.
inline NVec3 Push(const NVec3& velocity, const NVec3& up, const NVec3& pushed, float share)
{
    using namespace collision;
    const NVec3 vertical = PartAlong(velocity, up);
    const NVec3 horizontal = Sub(velocity, vertical);
    return Add(Add(vertical, horizontal), Scale(Sub(pushed, horizontal), share));
}

// A timer counted down by dt, held at -1 at the lowest.
inline void CountDown(float& timer, float dt)
{
    const float next = timer - dt;
    timer = next > -1.0f ? next : -1.0f;
}

// Whole steps of dt until a timer of seconds is no longer above 0.
inline int StepsUntilRunOut(float seconds, float dt)
{
    int steps = 0;
    for (float timer = seconds; timer > 0.0f && steps < 1000000; ++steps)
        CountDown(timer, dt);
    return steps;
}

// Velocity Verlet over one fixed step: the displacement uses the
// acceleration that held at the start of the last step, the new velocity
// the mean of that and the current.
inline NVec3 VerletDisplacement(const NVec3& velocity, const NVec3& previousAcceleration, float dt)
{
    using namespace collision;
    return Add(Scale(velocity, dt), Scale(previousAcceleration, dt * dt * 0.5f));
}

inline NVec3 VerletVelocity(const NVec3& velocity, const NVec3& previousAcceleration, const NVec3& acceleration,
                            float dt)
{
    using namespace collision;
    return Add(velocity, Scale(Add(previousAcceleration, acceleration), dt * 0.5f));
}

}  // namespace jumpmotion
