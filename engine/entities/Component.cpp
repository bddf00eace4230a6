// The component root.

#include "engine/entities/Component.h"

NComponent::NComponent() : owner(nullptr)
{
}

NComponent::~NComponent() = default;

// Both hooks do nothing here, so overriding either is optional.
void NComponent::OnSetOwner()
{
}

void NComponent::OnOwnerTearDown()
{
}
