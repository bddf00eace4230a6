/*
 * Counts the remaining seconds down in Update and, at zero or below, asks the entity's delete
 * component for a plain deletion.
 */
#include "engine/entities/LifetimeComponent.h"

#include "engine/entities/DeleteComponent.h"
#include "engine/entities/LogicCore.h"

NLifetimeComponent::NLifetimeComponent() : remaining(10.0f) {}
NLifetimeComponent::~NLifetimeComponent() = default;

NHashedString NLifetimeComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagLifetime("Lifetime");
    return StdTagLifetime;
}

void NLifetimeComponent::Serialize(NDefFileNode&) {}

void NLifetimeComponent::Update(float step)
{
    remaining -= step;
    // Zero already expires: 0.25 left minus a 0.25 step deletes.
    if (remaining > 0.0f)
        return;
    if (NDeleteComponent* deletion = FindComponent<NDeleteComponent>(this))
        deletion->Delete(NDeleteComponent::DELETE_DELETE, NDefFileNode::GetDummyNode());
}
