// Hit points, knockback and shields.

#include "engine/collision/HealthComponent.h"

#include "engine/collision/CollisionMath.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/AllegianceComponent.h"
#include "engine/entities/LogicCore.h"

using namespace collision;

// ============================================================================
// NHealthComponent
// ============================================================================

NHealthComponent::NHealthComponent()
    : hitPoints(3), maximum(3), invulnerableTimer(0.0f), damageCallback(nullptr), deathCallback(nullptr)
{
}

NHealthComponent::~NHealthComponent() = default;

NHashedString NHealthComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagHealth("Health");
    return StdTagHealth;
}

void NHealthComponent::Serialize(NDefFileNode&) {}

// Runs only in the fixed game tick group. The timer keeps falling below zero, and knockback ends
// only on the tick it crosses from positive to zero or less, so EndKnockback is called once per
// period of invulnerability.
void NHealthComponent::PreTick(uint8_t mask, float timeStep)
{
    if ((mask & TICKGROUP_GAME_FIXED) == 0)
        return;
    const float old = invulnerableTimer;
    invulnerableTimer = old - timeStep;
    if (old > 0.0f && invulnerableTimer <= 0.0f) {
        if (NKnockbackComponent* knockback = FindComponent<NKnockbackComponent>(this))
            knockback->EndKnockback();
    }
}

void NHealthComponent::Tick(uint8_t, float) {}

void NHealthComponent::ApplyDamage(int32_t amount, NHandle source)
{
    NAllegianceComponent* mine = FindComponent<NAllegianceComponent>(this);
    NRTTIBase* sourceObject = source.Get();
    // A hit from a source that still resolves is dropped unless AreEnemies says the two are
    // enemies. With no source object, or no allegiance of its own, this test is skipped.
    if (sourceObject != nullptr && mine != nullptr
        && !NAllegianceComponent::AreEnemies(mine, FindComponent<NAllegianceComponent>(sourceObject)))
        return;
    // No damage, knockback or callbacks while dead or still invulnerable.
    if (hitPoints <= 0 || invulnerableTimer > 0.0f)
        return;
    // Team 1 gets its own invulnerable time. The timer is set before the knockback and callbacks,
    // so a callback that deals damage again within this call is refused by the test above.
    invulnerableTimer = mine != nullptr && mine->GetTeam() == 1 ? kTeamOneInvulnerableTime : kInvulnerableTime;

    NKnockbackComponent* knockback = FindComponent<NKnockbackComponent>(this);
    NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this);
    NSpatialComponent* sourceSpatial = FindComponent<NSpatialComponent>(sourceObject);
    if (knockback != nullptr && spatial != nullptr && sourceSpatial != nullptr) {
        // The push points from the source toward this entity. Knockback takes it as a horizontal
        // pair and a vertical part, at strength 1.
        const NVec3 away = NormalizeOrZero(
            Sub(spatial->GetCurrentState().position, sourceSpatial->GetCurrentState().position));
        knockback->Knockback(NVec2(away.x, away.y), away.z, 1.0f);
    }

    // Wide arithmetic: an amount far below 0 must not overflow.
    const int64_t left = int64_t(hitPoints) - int64_t(amount);
    // Clamped to [0, INT32_MAX]: 3 points less 5 leaves 0; 3 less INT32_MIN gives 2147483651,
    // stored as INT32_MAX.
    hitPoints = left < 0 ? 0 : left > INT32_MAX ? INT32_MAX : int32_t(left);
    // The damage callback may change the hit points (a last-chance heal):
    // the death test reads them afterwards.
    NEntity* owner = GetOwner();
    if (damageCallback != nullptr)
        damageCallback(owner, source);
    if (hitPoints == 0 && deathCallback != nullptr)
        deathCallback(owner, source);
}

void NHealthComponent::Heal(int32_t amount)
{
    // Nothing happens at or above the maximum. Otherwise the sum is capped: 1 point healed by 5
    // with maximum 3 gives 3.
    if (hitPoints >= maximum)
        return;
    const int64_t total = int64_t(hitPoints) + int64_t(amount);
    hitPoints = total < maximum ? int32_t(total) : maximum;
}

// ============================================================================
// NKnockbackComponent
// ============================================================================

NKnockbackComponent::NKnockbackComponent() : knockedBack(false) {}
NKnockbackComponent::~NKnockbackComponent() = default;

NHashedString NKnockbackComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagKnockback("Knockback");
    return StdTagKnockback;
}

void NKnockbackComponent::Serialize(NDefFileNode&) {}

// Does nothing unless the entity has both a spatial and a physics component. At strength 1 along
// (1, 0, 0) the velocity becomes (3, 0, 1.5). knockedBack stays set until EndKnockback.
void NKnockbackComponent::Knockback(const NVec2& directionXY, float directionZ, float strength)
{
    // Units per second per unit of strength, along the direction and upward.
    static constexpr float kThrowSpeed = 3.0f;
    static constexpr float kLiftSpeed = 1.5f;
    // Off the ground, so the next step does not land at once.
    static constexpr float kLift = 0.1f;

    NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this);
    NPhysicsComponent* physics = FindComponent<NPhysicsComponent>(this);
    if (spatial == nullptr || physics == nullptr)
        return;
    const NVec3 direction = NormalizeOrZero(NVec3(directionXY.x, directionXY.y, directionZ));
    const float speed = kThrowSpeed * strength;
    spatial->SetVelocity(NVec3(speed * direction.x, speed * direction.y, kLiftSpeed * strength + speed * direction.z));
    // The lift is written straight into the current position, after the velocity. The history is
    // then snapped to that state.
    spatial->GetCurrentState().position.z += kLift;
    spatial->SnapSpatialHistory();
    // The bounce count restarts at 0, so bounces are counted from the knockback on.
    physics->SetBounceCount(0);
    knockedBack = true;
}

// ============================================================================
// NShieldComponent
// ============================================================================

NShieldComponent::NShieldComponent() : raised(false) {}
NShieldComponent::~NShieldComponent() = default;

NHashedString NShieldComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagShield("Shield");
    return StdTagShield;
}

void NShieldComponent::Serialize(NDefFileNode&) {}

// Blocks only while raised and placed by a spatial component. The rotated X axis is compared with
// the direction to the attacker: for unit vectors the dot product is the cosine of the angle
// between them, and it must reach kBlockCosine.
bool NShieldComponent::BlocksHit(const NVec3& towardsAttacker)
{
    NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this);
    if (!raised || spatial == nullptr)
        return false;
    NQuaternion rotation = spatial->GetCurrentState().rotation;
    return Dot(rotation.GetAxisX(), towardsAttacker) >= kBlockCosine;
}
