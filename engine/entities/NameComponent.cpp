/*
 * Reads the entity's name from a definition and reports the "Name" tag; saving writes nothing.
 */
#include "engine/entities/NameComponent.h"

NNameComponent::NNameComponent() = default;

NNameComponent::~NNameComponent() = default;

void NNameComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString NameKey("Name");
    NSerialComponent::ReadDef(node);
    // Without the key the name stays as it was.
    if (node.values.exists(NameKey))
        name = NHashedString(node.GetKeyValue(NameKey).c_str());
}

NHashedString NNameComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagName("Name");
    return StdTagName;
}

void NNameComponent::Serialize(NDefFileNode&) {}
