#pragma once
// The coffee boost: drinking ("caffeinate") starts a boost of 12 seconds;
// while it lasts and the player walks, the walking speed eases up toward
// double, and when it ends or the player stops it eases back down. The
// player hands its walking velocity through ApplyBoost in every input tick.
// Acts in the fixed step's first pass only. Saves nothing: a boost is not
// kept across a save.

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/TickMgr.h"

class NVec3;

class CoffeeComponent : public NSerialComponent, public NTickableGameFixed {
    DECLARE_RTTI(CoffeeComponent, NSerialComponent)
public:
    static constexpr float kBoostSeconds = 12.0f;
    // Share of the remaining gap closed per second, rising and falling.
    static constexpr float kRiseRate = 0.5f;
    static constexpr float kFallRate = 1.5f;

    CoffeeComponent();
    ~CoffeeComponent() override;

    // "Coffee"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // The timer to 12 s (a running boost starts over, its strength kept);
    // then the achievements are looked at again.
    void Caffeinate();
    // Timer, target and strength to 0.
    void Reset();
    // Aims the boost at full while the timer runs and the velocity is longer
    // than 1 (the player walks), else at none; then scales the velocity by
    // 1 + the current strength.
    void ApplyBoost(NVec3& velocity);

    // Fixed step: the timer runs down and the strength moves toward its aim.
    void PreTick(uint8_t mask, float timeStep) override;
    void Tick(uint8_t, float) override {}

    // Seconds; above 0 while boosted. It keeps falling below 0.
    float boostTimer = 0.0f;
    // 0 or 1.
    float targetBoost = 0.0f;
    // 0 to 1.
    float currentBoost = 0.0f;
};
