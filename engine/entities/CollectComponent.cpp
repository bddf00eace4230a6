// The collect marks (see CollectComponent.h).

#include "engine/entities/CollectComponent.h"

// Both flags start false, so a new component marks nothing until code calls SetFlag or
// SetSecondFlag.
NCollectComponent::NCollectComponent() : flag(false), secondFlag(false) {}
NCollectComponent::~NCollectComponent() = default;

NHashedString NCollectComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagCollect("Collect");
    return StdTagCollect;
}

void NCollectComponent::Serialize(NDefFileNode&) {}
