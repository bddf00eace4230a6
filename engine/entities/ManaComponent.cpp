/*
 * Keeps a mana count. PreTick lowers a spend cooldown during the fixed game tick, and SpendMana
 * acts only once that cooldown has run out, then restarts it. AddMana refills up to the maximum.
 * SpendMana reports its changes to the owner through the two callbacks.
 */
#include "engine/entities/ManaComponent.h"

NManaComponent::NManaComponent()
    : changeCallback(nullptr), emptyCallback(nullptr), mana(3), maximum(3), cooldown(0.0f)
{
}

NManaComponent::~NManaComponent() = default;

NHashedString NManaComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagMana("Mana");
    return StdTagMana;
}

void NManaComponent::Serialize(NDefFileNode&) {}

void NManaComponent::PreTick(uint8_t mask, float timeStep)
{
    if ((mask & TICKGROUP_GAME_FIXED) != 0)
        cooldown -= timeStep;
}

void NManaComponent::Tick(uint8_t, float) {}

void NManaComponent::SpendMana(int32_t amount, NHandle source)
{
    // An empty pool or a running cooldown drops the spend entirely: no restart and no callbacks.
    if (mana <= 0 || cooldown > 0.0f)
        return;
    cooldown = kSpendCooldown;
    // Wide arithmetic: an amount far below 0 must not overflow the pool.
    const int64_t left = int64_t(mana) - int64_t(amount);
    // Example: 3 minus 5 gives 0 and fires the empty callback after the change callback.
    mana = left < 0 ? 0 : left > INT32_MAX ? INT32_MAX : int32_t(left);
    if (changeCallback != nullptr)
        changeCallback(GetOwner(), source);
    if (mana == 0 && emptyCallback != nullptr)
        emptyCallback(GetOwner(), source);
}

void NManaComponent::AddMana(int32_t amount)
{
    if (mana >= maximum)
        return;
    const int64_t total = int64_t(mana) + int64_t(amount);
    // Example: 2 with a maximum of 3, plus 5, gives 3.
    mana = total < maximum ? int32_t(total) : maximum;
}
