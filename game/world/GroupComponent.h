#pragma once
// Entity groups: entities that share named values across rooms and rebuilds,
// a switch and the gates it opens. A member joins by its "Group" node
// ("Name", the null name without it); its scripts copy one datum at a time
// between its own data component and the group ("groupset", "groupget").
//
// The values live in the one GroupManager entity (GUID 0x80000003) that the
// game object keeps for the whole run, under the keys "GROUP_<group>_<key>";
// it is saved with every checkpoint and read back on reload. A key whose
// text would pass 255 characters is refused (logged), never cut short into
// another key. Members save nothing.
//
// Main thread only.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/entities/Entity.h"
#include "engine/entities/GenericData.h"
#include "engine/foundation/HashedString.h"

class NDataComponent;

class GroupComponent : public NSerialComponent {
    DECLARE_RTTI(GroupComponent, NSerialComponent)
public:
    GroupComponent();
    ~GroupComponent() override;

    // The base's events, then "Name".
    void ReadDef(const NDefFileNode& node) override;
    // "Group"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing: membership is the definition's, values the manager's.
    void Serialize(NDefFileNode& node) override;

    // The member's datum of the key into the group; a member without it
    // stores an empty value there.
    void SetGroupValue(const NHashedString& key);
    // The group's value of the key into the member's datum, when the group
    // has one and the member has that datum.
    void GetGroupValue(const NHashedString& key);

    NHashedString GetGroupName() const { return groupName; }

private:
    NHashedString groupName;
};

class GroupManager : public NEntity {
    DECLARE_RTTI(GroupManager, NEntity)
public:
    static constexpr uint32_t kGUID = 0x80000003u;
    // The composed key's text, without its terminator.
    static constexpr uint32_t kMaxKeyLength = 255;

    // With a data component and its GUID.
    GroupManager();
    // Empties the values first.
    ~GroupManager() override;

    // Adds the datum when missing, then sets it. Nothing for a refused key.
    void SetGroupData(const NHashedString& group, const NHashedString& key, const GenericData& value);
    // The group's value into value; left as it is when the group has none
    // (or the key is refused).
    void GetGroupData(const NHashedString& group, const NHashedString& key, GenericData& value);
    // "GROUP_<group>_<key>"; false (logged) when that text would pass
    // kMaxKeyLength characters.
    static bool MakeGroupKey(const NHashedString& group, const NHashedString& key, NHashedString& out);
    // Forgets every value (a new game).
    void ClearData();

    NDataComponent* GetDataComponent();
};
