// Stand-in for the platformer physics component (see PhysicsComponent.h).

#include "engine/collision/PhysicsComponent.h"

NPhysicsComponent::NPhysicsComponent() : bounceCount(0) {}

NPhysicsComponent::~NPhysicsComponent() = default;

NHashedString NPhysicsComponent::GetSerialDataTag() const
{
    static const NHashedString PhysicsTag("Physics");
    return PhysicsTag;
}

void NPhysicsComponent::Serialize(NDefFileNode& node) {}
