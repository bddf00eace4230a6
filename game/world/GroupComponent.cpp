/*
 * Shares named values among the entities of a group by copying single datums between each member's
 * own data component and the manager entity's data component. A GroupComponent looks the manager
 * up through WorldHost on every call and never holds it, so each copy sees the manager the host
 * has at that moment, or does nothing when there is none. The manager turns a group name and a key
 * into one composed datum key through MakeGroupKey. Set and get then read or write that single
 * datum, so any member of the same group reaches the same value.
 */
#include "game/world/GroupComponent.h"

#include <cstdio>

#include "engine/entities/DataComponent.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicCore.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "game/world/WorldHost.h"

namespace {

// Fetched anew on each use rather than cached, so a manager that is absent at the time of a call
// makes that call do nothing instead of touching a stale pointer.
GroupManager* TheGroupManager()
{
    return WorldHost::Get().GetGroupManager();
}

}  // namespace

// ============================================================================
// GroupComponent
// ============================================================================

GroupComponent::GroupComponent() {}
GroupComponent::~GroupComponent() {}

void GroupComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString NameKey("Name");
    // The base's reading comes first, then the name; without a "Name" key groupName keeps its
    // default value.
    NSerialComponent::ReadDef(node);
    if (node.values.exists(NameKey))
        groupName = NHashedString(node.GetKeyValue(NameKey).c_str());
}

NHashedString GroupComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Group");
    return Tag;
}

void GroupComponent::Serialize(NDefFileNode&) {}

void GroupComponent::SetGroupValue(const NHashedString& key)
{
    NDataComponent* data = FindComponent<NDataComponent>(this);
    GroupManager* manager = TheGroupManager();
    if (data == nullptr || manager == nullptr)
        return;
    // Starts from a default value, so whatever GetDatum leaves in it is what the group receives.
    GenericData value;
    data->GetDatum(key, value);
    manager->SetGroupData(groupName, key, value);
}

void GroupComponent::GetGroupValue(const NHashedString& key)
{
    NDataComponent* data = FindComponent<NDataComponent>(this);
    GroupManager* manager = TheGroupManager();
    if (data == nullptr || manager == nullptr)
        return;
    // Seeded with the member's current value: when the group has nothing under the key,
    // GetGroupData leaves it untouched and SetDatum writes the same value back.
    GenericData value;
    data->GetDatum(key, value);
    manager->GetGroupData(groupName, key, value);
    // Never creates the datum: a member without it stays without it.
    data->SetDatum(key, value);
}

// ============================================================================
// GroupManager
// ============================================================================

GroupManager::GroupManager()
{
    // Both components are added here, so GetDataComponent finds one for the whole life of the
    // manager.
    AddComponent<NDataComponent>();
    AddComponent<NGUIDComponent>()->SetGUID(kGUID);
}

GroupManager::~GroupManager()
{
    ClearData();
}

NDataComponent* GroupManager::GetDataComponent()
{
    return GetComponent<NDataComponent>();
}

bool GroupManager::MakeGroupKey(const NHashedString& group, const NHashedString& key, NHashedString& out)
{
    char text[kMaxKeyLength + 1];
    // snprintf returns the length the full text would have, even when it truncates, so comparing
    // that length with kMaxKeyLength detects a cut. For example, group "A" with key "B" gives
    // "GROUP_A_B", which is 9 characters and is accepted. The buffer holds kMaxKeyLength
    // characters plus the terminator.
    const int length = snprintf(text, sizeof(text), "GROUP_%s_%s", group.GetString(), key.GetString());
    if (length < 0 || uint32_t(length) > kMaxKeyLength) {
        // Cut short it could name another group's value.
        NLogger::Log(FormatTempString("Group value refused: the key of \"%s\" in \"%s\" is longer than %u characters",
                                      key.GetString(), group.GetString(), kMaxKeyLength));
        return false;
    }
    out = NHashedString(text);
    return true;
}

void GroupManager::SetGroupData(const NHashedString& group, const NHashedString& key, const GenericData& value)
{
    NDataComponent* data = GetDataComponent();
    NHashedString groupKey;
    if (data == nullptr || !MakeGroupKey(group, key, groupKey))
        return;
    // SetDatum does not create a missing datum, so the key is added first.
    data->AddDatum(groupKey);
    data->SetDatum(groupKey, value);
}

void GroupManager::GetGroupData(const NHashedString& group, const NHashedString& key, GenericData& value)
{
    NDataComponent* data = GetDataComponent();
    NHashedString groupKey;
    if (data == nullptr || !MakeGroupKey(group, key, groupKey))
        return;
    // A group without this value leaves the caller's value as it was.
    if (data->HasDatum(groupKey))
        data->GetDatum(groupKey, value);
}

void GroupManager::ClearData()
{
    // Empties the stored values only; the components themselves stay, so later set calls still
    // work.
    if (NDataComponent* data = GetDataComponent())
        data->data.clear();
}
