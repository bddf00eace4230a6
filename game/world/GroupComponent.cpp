#include "game/world/GroupComponent.h"

#include "engine/foundation/DefFile.h"

GroupComponent::GroupComponent() {}
GroupComponent::~GroupComponent() {}

void GroupComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString NameKey("Name");
    NSerialComponent::ReadDef(node);
    if (node.values.exists(NameKey))
        groupName = NHashedString(node.GetKeyValue(NameKey).c_str());
}

NHashedString GroupComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Group");
    return Tag;
}

void GroupComponent::Serialize(NDefFileNode& node) {}

void GroupComponent::SetGroupValue(const NHashedString& key) {}
void GroupComponent::GetGroupValue(const NHashedString& key) {}
