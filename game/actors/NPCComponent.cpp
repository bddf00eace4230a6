#include "game/actors/NPCComponent.h"

NPCComponent::NPCComponent() {}
NPCComponent::~NPCComponent() {}

NHashedString NPCComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("NPC");
    return Tag;
}

void NPCComponent::Serialize(NDefFileNode& node) {}

void NPCComponent::InitAppearance()
{
    ++appearanceBuilds;
}
