#pragma once
// Marks an entity as a checkpoint: activating it hands the checkpoint and its
// activator to the game object, which stores the player's progress. No keys
// of its own; nothing saved.

#include "engine/entities/DefinedComponent.h"

class NCheckpointComponent : public NSerialComponent {
    DECLARE_RTTI(NCheckpointComponent, NSerialComponent)
public:
    NCheckpointComponent();
    ~NCheckpointComponent() override;

    // "Checkpoint"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // The game object's OnCheckpointActivated with this component's handle.
    void Activate(NHandle activator);
};
