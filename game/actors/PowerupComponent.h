#pragma once
// Marks a pickup with the powerup it grants, by id (make << 16 | model);
// the "powerup" script command hands the id to the player. For now the id is
// set by code only: reading "Make" and "Model" comes with the powerup table.
// Saves nothing.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"

class PowerupComponent : public NSerialComponent {
    DECLARE_RTTI(PowerupComponent, NSerialComponent)
public:
    PowerupComponent();
    ~PowerupComponent() override;

    // "Powerup"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    uint32_t powerupId = 0;
};
