#pragma once
// Powerup ids and the pickup component that carries one.
//
// Every powerup is named by a 32-bit id: its make (the kind of item) in the
// high 16 bits, its model (the variant) in the low 16, id = make << 16 |
// model. The table of makes and models below is the one place the names
// meet the numbers; the player keeps one progress flag per id.
//
// PowerupComponent marks a pickup entity with the id it grants, read from
// the definition's "Make" and "Model" (letter case ignored); the game's
// "powerup" script command hands that id to the player. Saves nothing.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"

class NString;

// The id of a make and model pair, or 0 when the make is not in the table or
// the model does not belong to it.
uint32_t PowerupIdFromNames(const NString& make, const NString& model);

class PowerupComponent : public NSerialComponent {
    DECLARE_RTTI(PowerupComponent, NSerialComponent)
public:
    PowerupComponent();
    ~PowerupComponent() override;

    // The base's events, then the id, only when both "Make" and "Model" are
    // there; an unknown pair leaves the id as it was.
    void ReadDef(const NDefFileNode& node) override;
    // "Powerup"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // 0 until a definition names a known pair.
    uint32_t powerupId = 0;
};
