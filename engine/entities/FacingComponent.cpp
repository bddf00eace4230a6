/*
 * Gives the facing component its "Facing" save tag and a Serialize that writes nothing, so no
 * facing is ever stored.
 */
#include "engine/entities/FacingComponent.h"

NFacingComponent::NFacingComponent() : facing(FACING_NONE) {}
NFacingComponent::~NFacingComponent() = default;

NHashedString NFacingComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagFacing("Facing");
    return StdTagFacing;
}

void NFacingComponent::Serialize(NDefFileNode&) {}
