#pragma once
// DebugStartComponent: marks an entity of a room as a place to start. When a
// campaign is entered or a quick start begins, the player's checkpoint moves
// to the live start point of the highest Priority. Each component keeps its
// own handle in the game object's list while it lives. Nothing is saved: a
// start point is what its definition says.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"

class DebugStartComponent : public NSerialComponent {
    DECLARE_RTTI(DebugStartComponent, NSerialComponent)
public:
    // Priority 0; joins the game object's list.
    DebugStartComponent();
    // Leaves the list (its first entry naming this component).
    ~DebugStartComponent() override;

    // "Priority" (atoi of the text) when the node has it; otherwise the value
    // stays, so a saved node read later never changes it.
    void ReadDef(const NDefFileNode& node) override;
    // "DebugStart"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    int32_t priority = 0;
};
