#pragma once
// A small pool of mana with a refill limit, a spend cooldown and two
// callbacks the owner's code sets directly. Never saved: a rebuilt entity
// starts full (3 of 3) with no cooldown.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/TickMgr.h"

class NEntity;

typedef void (*NManaCallback)(NEntity* owner, NHandle source);

class NManaComponent : public NSerialComponent, public NTickableGameFixed {
    DECLARE_RTTI(NManaComponent, NSerialComponent)
public:
    // Seconds after an accepted spend before the next one is accepted.
    static constexpr float kSpendCooldown = 0.275f;

    NManaComponent();
    ~NManaComponent() override;

    // "Mana"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;
    // The cooldown runs down on the fixed step (and on below 0).
    void PreTick(uint8_t mask, float timeStep) override;
    void Tick(uint8_t mask, float timeStep) override;

    // Nothing without mana or during the cooldown; otherwise takes the
    // amount (not below 0), starts the cooldown and calls the change
    // callback, then the empty callback when nothing is left.
    void SpendMana(int32_t amount, NHandle source);
    // Refills up to the maximum, only when below it.
    void AddMana(int32_t amount);

    int32_t GetMana() const { return mana; }
    int32_t GetMaximum() const { return maximum; }
    float GetCooldown() const { return cooldown; }

    NManaCallback changeCallback;
    NManaCallback emptyCallback;

private:
    int32_t mana;
    int32_t maximum;
    float cooldown;
};
