#include "engine/entities/CheckpointComponent.h"

#include "engine/entities/EntitiesHost.h"

NCheckpointComponent::NCheckpointComponent() = default;
NCheckpointComponent::~NCheckpointComponent() = default;

NHashedString NCheckpointComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagCheckpoint("Checkpoint");
    return StdTagCheckpoint;
}

void NCheckpointComponent::Serialize(NDefFileNode&) {}

void NCheckpointComponent::Activate(NHandle activator)
{
    // Without a game object nobody keeps progress (a plain one ignores it).
    NEntitiesHost::Get().OnCheckpointActivated(GetHandle(), activator);
}
