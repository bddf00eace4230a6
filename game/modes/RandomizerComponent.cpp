#include "game/modes/RandomizerComponent.h"

RandomizerComponent::RandomizerComponent() {}
RandomizerComponent::~RandomizerComponent() {}

NHashedString RandomizerComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Randomizer");
    return Tag;
}

void RandomizerComponent::Serialize(NDefFileNode& node) {}

void RandomizerComponent::ApplySeed(bool on, const NString& seedText)
{
    enabled = on;
    seed = on ? seedText.Trim() : NString();
}
