/*
 * Collects one entry per complete definition node from its hashed Section and Key values, and
 * answers lookups from that map in GetSection.
 */
#include "engine/entities/LocProxyComponent.h"

NLocProxyComponent::NLocProxyComponent() = default;

NLocProxyComponent::~NLocProxyComponent()
{
    sections.clear();
}

void NLocProxyComponent::ReadDef(const NDefFileNode& node)
{
    NSerialComponent::ReadDef(node);
    // Dummy nodes add no entry, but the base class still reads them first.
    if (node.dummy)
        return;
    static const NHashedString KeyKey("Key");
    static const NHashedString TextKey("Text");
    static const NHashedString SectionKey("Section");
    // All three keys are checked before any is read, so GetKeyValue is only called for values that
    // exist.
    if (!node.values.exists(KeyKey) || !node.values.exists(TextKey) || !node.values.exists(SectionKey))
        return;
    sections.insert(NHashedString(node.GetKeyValue(SectionKey).c_str()),
                    NHashedString(node.GetKeyValue(KeyKey).c_str()));
}

NHashedString NLocProxyComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagLocProxy("LocProxy");
    return StdTagLocProxy;
}

void NLocProxyComponent::Serialize(NDefFileNode&) {}

NHashedString NLocProxyComponent::GetSection(const NHashedString& key) const
{
    return sections[key];
}
