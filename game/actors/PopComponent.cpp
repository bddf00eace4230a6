#include "game/actors/PopComponent.h"

PopComponent::PopComponent() {}
PopComponent::~PopComponent() {}

NHashedString PopComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Pop");
    return Tag;
}

void PopComponent::Serialize(NDefFileNode& node) {}
