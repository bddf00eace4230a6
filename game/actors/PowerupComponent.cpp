#include "game/actors/PowerupComponent.h"

PowerupComponent::PowerupComponent() {}
PowerupComponent::~PowerupComponent() {}

NHashedString PowerupComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Powerup");
    return Tag;
}

void PowerupComponent::Serialize(NDefFileNode& node) {}
