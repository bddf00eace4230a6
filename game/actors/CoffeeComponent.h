#pragma once
// The coffee boost: drinking starts a boost of 12 seconds and lets the game
// look at its achievements again. For now the timer is only set; what the
// boost does to the player and its running down come with the player's
// actors. Saves nothing.

#include "engine/entities/DefinedComponent.h"

class CoffeeComponent : public NSerialComponent {
    DECLARE_RTTI(CoffeeComponent, NSerialComponent)
public:
    static constexpr float kBoostSeconds = 12.0f;

    CoffeeComponent();
    ~CoffeeComponent() override;

    // "Coffee"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    void Caffeinate();

    // Seconds; above 0 while boosted.
    float boostTimer = 0.0f;
};
