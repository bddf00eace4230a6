#pragma once
// Membership of an entity group: entities that share named values across
// rooms through the scripts' "groupset" and "groupget". For now it holds the
// group's name ("Name" of its "Group" node); the shared store, the group
// manager, and copying values in and out come with the entity groups.
// Saves nothing.

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/HashedString.h"

class GroupComponent : public NSerialComponent {
    DECLARE_RTTI(GroupComponent, NSerialComponent)
public:
    GroupComponent();
    ~GroupComponent() override;

    void ReadDef(const NDefFileNode& node) override;
    // "Group"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // The member's datum of the key into the group; nothing yet.
    void SetGroupValue(const NHashedString& key);
    // The group's value of the key into the member's datum; nothing yet.
    void GetGroupValue(const NHashedString& key);

    NHashedString GetGroupName() const { return groupName; }

private:
    NHashedString groupName;
};
