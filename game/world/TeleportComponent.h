#pragma once
// Teleport targets: named destinations (a map, a room on it, an entity to
// stand on) held by an entity that can send the player somewhere. The
// "teleport" script command reads a target of this component and travels
// there, at once or through the door transition.
//
// Definition ("Teleport", one node per target, all read into the one
// component of the entity):
//   "Name"            the target's name; without it the null name
//   "Map"             map to load; absent keeps the current map
//   "MapX", "MapY"    the room; only read when both are present
//   "Entity"          the entity (by its name) to place the player on
//   "Wipe", "Save"    "true" (any case) sets the flag
// A key that is absent leaves the target's field as it was. Saves nothing.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilMap.h"

struct TeleportTarget {
    NHashedString map;  // the null name keeps the current map
    int32_t roomX = 0;
    int32_t roomY = 0;
    NHashedString entity;  // the null name: the room's default spot
    bool wipe = false;     // through the door transition
    bool save = false;     // a checkpoint at the destination entity
};

class TeleportComponent : public NSerialComponent {
    DECLARE_RTTI(TeleportComponent, NSerialComponent)
public:
    TeleportComponent();
    ~TeleportComponent() override;

    void ReadDef(const NDefFileNode& node) override;
    // "Teleport"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // The target of that name; a name not held yet is stored with the
    // defaults first, so every getter below creates what it asks for.
    TeleportTarget& GetTarget(const NHashedString& name);
    NHashedString GetTargetMap(const NHashedString& name) { return GetTarget(name).map; }
    void GetTargetRoom(const NHashedString& name, int32_t& roomX, int32_t& roomY);
    NHashedString GetTargetEntity(const NHashedString& name) { return GetTarget(name).entity; }
    bool GetWipe(const NHashedString& name) { return GetTarget(name).wipe; }
    bool GetSave(const NHashedString& name) { return GetTarget(name).save; }
    // Sets every field of the target of that name.
    void AddTarget(const NHashedString& name, const NHashedString& map, int32_t roomX, int32_t roomY,
                   const NHashedString& entity, bool wipe, bool save);

    bool HasTarget(const NHashedString& name) const { return targets.exists(name); }
    uint32_t GetTargetCount() const { return targets.count; }

private:
    NUtilMap<TeleportTarget, NHashedString> targets;
};
