// The wandering and chasing brain.

#include "engine/collision/AIComponent.h"

#include <cmath>
#include <cstdlib>

#include "engine/collision/CollisionComponent.h"
#include "engine/collision/CollisionMath.h"
#include "engine/collision/CollisionScratch.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/GameOctree.h"
#include "engine/collision/HealthComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/LogicCore.h"

using namespace collision;

namespace {

// Squared horizontal distances and cosines of the tests.
constexpr float kNearSquared = 16.0f;        // 4 units: close enough to strike, too close to walk on
constexpr float kSeeAroundSquared = 25.0f;   // 5 units: seen whichever way the entity faces
constexpr float kSeeAheadSquared = 225.0f;   // 15 units: seen within the view cone
constexpr float kViewCosine = 0.5f;          // 60 degrees
constexpr float kAttackCosine = 0.965925f;   // 15 degrees
// A wander move needs this much clear way beyond the entity's own radius.
constexpr float kShortestMove = 2.0f;

// rand() scaled into [0, 1).
float Random01()
{
    return float(rand()) * (1.0f / 2147483648.0f);
}

NVec3 Forward(NSpatialComponent* spatial)
{
    NQuaternion rotation = spatial->GetCurrentState().rotation;
    return rotation.GetAxisX();
}

// From one entity to another, z dropped: the unit direction and the
// squared distance.
void Towards(NSpatialComponent* from, NSpatialComponent* to, NVec3& direction, float& distanceSquared)
{
    const NVec3 difference = Sub(to->GetCurrentState().position, from->GetCurrentState().position);
    const NVec3 flat(difference.x, difference.y, difference.z * 0.0f);
    distanceSquared = LengthSquared(flat);
    direction = NormalizeOrZero(flat);
}

}  // namespace

// It starts resting with stateTimer at 0, so the first Update calls Decide, and since
// previousState is 0 that first decision is a turn.
NAIComponent::NAIComponent()
    : maySeek(true),
      stateTimer(0.0f),
      previousState(0),
      state(STATE_REST)
{
    // Starting at a random point in [0, kSightInterval) spreads the first sight checks of many
    // creatures over the first quarter second.
    sightTimer = Random01() * kSightInterval;
    attackTimer = Random01();
    // The probe is created once and reused by every sight and path sweep; the destructor deletes
    // it.
    probe = new NCollisionPoint();
    probe->SetCollisionResponseType(RESPONSE_SLIDE);
    probe->SetCollisionFilterType(1);
    probe->SetCollision(true);
}

NAIComponent::~NAIComponent()
{
    delete probe;
}

NHashedString NAIComponent::GetSerialDataTag() const
{
    static const NHashedString AITag("AI");
    return AITag;
}

void NAIComponent::Serialize(NDefFileNode&) {}

bool NAIComponent::IsKnockedBack()
{
    NKnockbackComponent* knockback = FindComponent<NKnockbackComponent>(this);
    return knockback != nullptr && knockback->knockedBack;
}

void NAIComponent::SetState(int32_t newState)
{
    // Only one state of history is kept, and Decide relies on it to alternate turning and moving
    // across a rest.
    previousState = state;
    state = newState;
}

bool NAIComponent::IsDecisionDue() const
{
    // Update never calls Decide while chasing, so the chase lasts until owner code changes it, and
    // stateTimer keeps running down meanwhile.
    return state != STATE_CHASE && stateTimer <= 0.0f;
}

void NAIComponent::Update(float dt)
{
    stateTimer -= dt;
    NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this);
    NSpatialComponent* targetSpatial = FindComponent<NSpatialComponent>(FindComponent<NEntity>(target.Get()));
    // The attack timer runs down only while chasing, not knocked back, with the target within 4
    // units (inclusive) and within 60 degrees of forward.
    if (state == STATE_CHASE && !IsKnockedBack() && spatial != nullptr && targetSpatial != nullptr) {
        NVec3 direction;
        float distanceSquared = 0.0f;
        Towards(spatial, targetSpatial, direction, distanceSquared);
        if (Dot(direction, Forward(spatial)) >= kViewCosine && distanceSquared <= kNearSquared)
            attackTimer -= dt;
    }
    if (IsDecisionDue())
        Decide();
    // While maySeek is clear or the entity is chasing, the sight timer is frozen rather than run
    // down.
    if (!maySeek || state == STATE_CHASE)
        return;
    sightTimer -= dt;
    if (sightTimer > 0.0f)
        return;
    // One check per interval, however long the step: back into (0, 0.25].
    sightTimer = fmodf(sightTimer, kSightInterval) + kSightInterval;
    NEntity* seen = FindComponent<NEntity>(candidate.Get());
    if (seen != nullptr && CanSee(seen)) {
        // stateTimer is left as it was, since chasing never consults it.
        SetState(STATE_CHASE);
        target = candidate;
    }
}

bool NAIComponent::CanSee(NEntity* seen)
{
    NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this);
    NSpatialComponent* seenSpatial = seen->GetComponent<NSpatialComponent>();
    // A collision component is required, although only the probe is swept.
    if (spatial == nullptr || seenSpatial == nullptr || FindComponent<NCollisionComponent>(this) == nullptr)
        return false;
    NVec3 direction;
    float distanceSquared = 0.0f;
    Towards(spatial, seenSpatial, direction, distanceSquared);
    // At 4 units (squared 16) the candidate is seen in any direction; at 10 units (squared 100)
    // only when the cosine to forward is at least 0.5; at 15 or more, never.
    const bool inRange = distanceSquared < kSeeAroundSquared
        || (distanceSquared < kSeeAheadSquared && Dot(direction, Forward(spatial)) >= kViewCosine);
    if (!inRange)
        return false;
    NCollisionScratch scratch;
    NUtilVector<NCollisionResult>& results = scratch.Results();
    // The sweep runs from this entity's position to the candidate's and stops at the first hit;
    // the code treats a true return as an unobstructed path.
    if (NGameOctree::GetInstance()->SweepCollision(results, probe, spatial->GetCurrentState().position,
                                                    seenSpatial->GetCurrentState().position, SWEEP_STOP_AT_HIT,
                                                    0xFFFFFFFFu))
        return true;
    // Otherwise the first hit must belong to the candidate itself; anything else in between blocks
    // sight.
    return FindComponent<NEntity>(results[0].other) == seen;
}

void NAIComponent::Decide()
{
    // Every turn or move ends in a rest of 0.5 to 1 second, which leaves previousState as TURN or
    // MOVE for the next decision.
    if (state == STATE_TURN || state == STATE_MOVE) {
        SetState(STATE_REST);
        stateTimer = 0.5f + 0.5f * Random01();
        return;
    }
    NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this);
    if (spatial == nullptr)
        return;
    const NVec3 position = spatial->GetCurrentState().position;
    NCollisionComponent* collision = FindComponent<NCollisionComponent>(this);
    // After the rest that follows a turn, a move is tried. After the rest that follows a move, the
    // code falls through to a new turn, giving rest, turn, rest, move, rest, and so on.
    if (previousState == STATE_TURN) {
        // A turn just ended: walk on as far as the way is clear.
        moveGoal = Add(position, Scale(wanderDirection, kMoveReach));
        // Without a collision component no move is tried and the entity turns again.
        if (collision != nullptr) {
            float clearance = 0.0f;
            // The clearance is the sphere's radius times the x scale, and it stays 0 when the
            // primitive is not a sphere.
            if (NCollisionSphere* body = Cast<NCollisionSphere>(collision->GetPrimitive(NHashedString())))
                clearance = body->GetRadius() * spatial->GetCurrentState().scale.x;
            NCollisionScratch scratch;
            NUtilVector<NCollisionResult>& results = scratch.Results();
            if (NGameOctree::GetInstance()->SweepCollision(results, probe, position, moveGoal, SWEEP_STOP_AT_HIT,
                                                            0xFFFFFFFFu)) {
                // With radius 1 and scale 1.5 the clearance is 1.5, so an unobstructed path sets
                // the timer to 20 - 1.5 = 18.5.
                stateTimer = kMoveReach - clearance;
                SetState(STATE_MOVE);
                return;
            }
            const float way = sqrtf(LengthSquared(Sub(results[0].position, position)));
            // A hit 6 units away with clearance 1.5 gives 6 >= 3.5, so the timer is 4.5. A hit 3
            // units away fails the test, and the code chooses a new turn instead.
            if (way >= kShortestMove + clearance) {
                stateTimer = way - clearance;
                SetState(STATE_MOVE);
                return;
            }
        }
    }
    // Turn toward a random heading, one second per radian of turn.
    const NVec3 forward = Forward(spatial);
    // The angle is uniform over [-pi, pi).
    const float angle = (Random01() - 0.5f) * 2.0f * float(M_PI);
    SetState(STATE_TURN);
    // This rotates forward's horizontal part about z by the angle and keeps its z.
    wanderDirection = NVec3(forward.x * cosf(angle) - forward.y * sinf(angle),
                            forward.x * sinf(angle) + forward.y * cosf(angle), forward.z);
    float cosine = Dot(wanderDirection, forward);
    // Clamping keeps acosf defined when rounding pushes the dot product just past ±1.
    cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
    // For a horizontal forward the timer equals the turned angle; a turn of -pi/2 gives cosine 0
    // and a timer of about 1.57 seconds.
    stateTimer = fabsf(acosf(cosine));
}

NVec3 NAIComponent::GetMoveDirection()
{
    // While moving it returns the wander heading, whichever way the entity now faces.
    if (state == STATE_MOVE)
        return wanderDirection;
    if (state != STATE_CHASE)
        return NVec3();
    NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this);
    NSpatialComponent* targetSpatial = FindComponent<NSpatialComponent>(FindComponent<NEntity>(target.Get()));
    if (spatial == nullptr || targetSpatial == nullptr)
        return NVec3();
    NVec3 direction;
    float distanceSquared = 0.0f;
    Towards(spatial, targetSpatial, direction, distanceSquared);
    // Within 4 units, or with the target outside the 60-degree cone, the chaser stands still, and
    // GetTurnRate brings it round first.
    if (distanceSquared > kNearSquared && Dot(direction, Forward(spatial)) >= kViewCosine)
        return direction;
    return NVec3();
}

float NAIComponent::GetTurnRate()
{
    NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this);
    if (spatial == nullptr)
        return 0.0f;
    NVec3 wanted;
    if (state == STATE_TURN) {
        wanted = wanderDirection;
    } else if (state == STATE_CHASE) {
        NSpatialComponent* targetSpatial = FindComponent<NSpatialComponent>(FindComponent<NEntity>(target.Get()));
        if (targetSpatial == nullptr)
            return 0.0f;
        float distanceSquared = 0.0f;
        Towards(spatial, targetSpatial, wanted, distanceSquared);
    } else {
        return 0.0f;
    }
    // When forward and the wanted direction are both horizontal, the cross product is vertical, so
    // this is 1 (wanted lies counterclockwise about z), -1, or 0 when they are aligned or
    // opposite.
    return NormalizeOrZero(Cross(Forward(spatial), wanted)).z;
}

bool NAIComponent::WantsToAttack()
{
    // attackTimer is run down only in Update and is set back to 1 by ResetAttackTimer.
    if (IsKnockedBack() || state != STATE_CHASE || attackTimer > 0.0f)
        return false;
    NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this);
    // Range and angle are measured to the candidate, not to the stored target.
    NSpatialComponent* candidateSpatial = FindComponent<NSpatialComponent>(FindComponent<NEntity>(candidate.Get()));
    if (spatial == nullptr || candidateSpatial == nullptr)
        return false;
    NVec3 direction;
    float distanceSquared = 0.0f;
    Towards(spatial, candidateSpatial, direction, distanceSquared);
    // The test is strictly inside 4 units, and a cosine of at least kAttackCosine keeps the
    // candidate within 15 degrees of forward.
    return distanceSquared < kNearSquared && Dot(direction, Forward(spatial)) >= kAttackCosine;
}
