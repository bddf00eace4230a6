/*
 * Reads an entity's stereo depth from its definition and keeps it only in memory; nothing is
 * written back.
 */
#include "engine/entities/AnaglyphComponent.h"

AnaglyphComponent::AnaglyphComponent() : depth(0.0f) {}

AnaglyphComponent::~AnaglyphComponent() = default;

void AnaglyphComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString DepthKey("Depth");
    // Base fields are read first; a missing Depth key leaves the value already held, which is 0 on
    // a new component.
    NSerialComponent::ReadDef(node);
    if (node.values.exists(DepthKey))
        depth = node.GetKeyValue(DepthKey).ToFloat();
}

NHashedString AnaglyphComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagAnaglyph("Anaglyph");
    return StdTagAnaglyph;
}

void AnaglyphComponent::Serialize(NDefFileNode&) {}
