#pragma once
// A limited life: each Update counts the remaining time down, and once it is
// gone the entity's delete component is asked for a plain deletion (again on
// every later call). Without a delete component the entity outlives it. The
// component has no tick of its own: its time passes only when code calls
// Update. Nothing is saved, so a rebuilt entity starts with 10 s again.

#include "engine/entities/DefinedComponent.h"

class NLifetimeComponent : public NSerialComponent {
    DECLARE_RTTI(NLifetimeComponent, NSerialComponent)
public:
    NLifetimeComponent();
    ~NLifetimeComponent() override;

    // "Lifetime"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // step in seconds.
    void Update(float step);

    // Seconds left; code may set it directly.
    float remaining;
};
