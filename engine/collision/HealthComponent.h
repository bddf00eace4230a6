#pragma once
// The damage model: hit points with a short invulnerability after every
// accepted hit (NHealthComponent), the throw away from a hit's source
// (NKnockbackComponent) and a shield that turns melee hits aside when it
// faces the attacker (NShieldComponent). The team test uses
// NAllegianceComponent. Hits come from the "damage" command and from the
// melee component; the AI reads the knocked-back flag.
//
// None of the three reads keys of its own or saves anything.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/TickMgr.h"
#include "engine/foundation/Vector.h"

class NEntity;

// Owner entity, then the handle of what dealt the hit (an entity, a
// component or a collision primitive; null for none).
typedef void (*NHealthCallback)(NEntity* owner, NHandle source);

class NHealthComponent : public NSerialComponent, public NTickableGameFixed {
    DECLARE_RTTI(NHealthComponent, NSerialComponent)
public:
    // Seconds of invulnerability after an accepted hit: team 1 gets longer.
    static constexpr float kInvulnerableTime = 0.275f;
    static constexpr float kTeamOneInvulnerableTime = 1.0f;

    NHealthComponent();
    ~NHealthComponent() override;

    // "Health"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;
    // The fixed step counts the invulnerability down (on below 0); the step
    // in which it runs out ends a knockback.
    void PreTick(uint8_t mask, float timeStep) override;
    void Tick(uint8_t mask, float timeStep) override;

    // Refused (nothing changes) when the source resolves and this entity has
    // an allegiance that the source's does not oppose (a source without one
    // included), when already dead, or while invulnerable. Otherwise starts
    // the invulnerability, knocks the entity away from the source, takes
    // the amount (not below 0; a negative amount heals past the maximum),
    // calls the damage callback, and then the death callback when the hit
    // points, read again, are 0.
    void ApplyDamage(int32_t amount, NHandle source);
    // Up to the maximum, only when below it.
    void Heal(int32_t amount);

    int32_t hitPoints;
    int32_t maximum;
    float invulnerableTimer;  // seconds; hits are refused while above 0
    NHealthCallback damageCallback;
    NHealthCallback deathCallback;
};

class NKnockbackComponent : public NSerialComponent {
    DECLARE_RTTI(NKnockbackComponent, NSerialComponent)
public:
    NKnockbackComponent();
    ~NKnockbackComponent() override;

    // "Knockback"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // Throws the entity along the direction (made unit length) at three
    // units a second per unit of strength, plus 1.5 upward per unit, lifts
    // it off the ground by 0.1 and clears its bounce. Needs the entity's
    // spatial and physics components; without either nothing happens.
    void Knockback(const NVec2& directionXY, float directionZ, float strength);
    void EndKnockback() { knockedBack = false; }

    bool knockedBack;
};

class NShieldComponent : public NSerialComponent {
    DECLARE_RTTI(NShieldComponent, NSerialComponent)
public:
    // Cosine of the widest angle, 60 degrees, between facing and attacker.
    static constexpr float kBlockCosine = 0.5f;

    NShieldComponent();
    ~NShieldComponent() override;

    // "Shield"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    void SetRaised(bool isRaised) { raised = isRaised; }
    // Raised, and the unit direction towards the attacker lies within 60
    // degrees of the way the entity faces (its rotation's x axis). Without a
    // spatial component there is no facing and nothing is blocked.
    bool BlocksHit(const NVec3& towardsAttacker);

    bool raised;
};
