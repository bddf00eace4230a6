/*
 * Reads teleport targets from definition nodes into a map keyed by target name and hands them out
 * by name. ReadDef may run once per node, and each call writes only the keys that node carries
 * into the target of its "Name", so several nodes can fill one target or several. GetTarget is the
 * single way into the map: every getter and AddTarget go through it, so asking for an unknown name
 * creates a defaulted target. Serialize writes nothing, so targets come only from definitions or
 * AddTarget.
 */
#include "game/world/TeleportComponent.h"

#include "engine/foundation/DefFile.h"

TeleportComponent::TeleportComponent() {}

TeleportComponent::~TeleportComponent()
{
    targets.clear();
}

NHashedString TeleportComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Teleport");
    return Tag;
}

void TeleportComponent::Serialize(NDefFileNode&) {}

void TeleportComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString NameKey("Name");
    static const NHashedString MapKey("Map");
    static const NHashedString EntityKey("Entity");
    static const NHashedString MapXKey("MapX");
    static const NHashedString MapYKey("MapY");
    static const NHashedString WipeKey("Wipe");
    static const NHashedString SaveKey("Save");

    NSerialComponent::ReadDef(node);
    // A node without "Name" writes into the target under the null name.
    const NHashedString name = node.values.exists(NameKey) ? NHashedString(node.GetKeyValue(NameKey).c_str())
                                                           : NHashedString();
    // A target is made only by a key that writes into it.
    if (node.values.exists(MapKey))
        GetTarget(name).map = NHashedString(node.GetKeyValue(MapKey).c_str());
    if (node.values.exists(EntityKey))
        GetTarget(name).entity = NHashedString(node.GetKeyValue(EntityKey).c_str());
    // MapX without MapY, or MapY without MapX, is ignored, so a room is never half set.
    if (node.values.exists(MapXKey) && node.values.exists(MapYKey)) {
        TeleportTarget& target = GetTarget(name);
        target.roomX = node.GetKeyValue(MapXKey).ToInt();
        target.roomY = node.GetKeyValue(MapYKey).ToInt();
    }
    if (node.values.exists(WipeKey))
        GetTarget(name).wipe = node.GetKeyValueBool(WipeKey);
    if (node.values.exists(SaveKey))
        GetTarget(name).save = node.GetKeyValueBool(SaveKey);
}

TeleportTarget& TeleportComponent::GetTarget(const NHashedString& name)
{
    // Indexing stores a defaulted TeleportTarget for a name not held yet, which is why HasTarget,
    // not a getter, is the way to test for one.
    return targets[name];
}

void TeleportComponent::GetTargetRoom(const NHashedString& name, int32_t& roomX, int32_t& roomY)
{
    const TeleportTarget& target = GetTarget(name);
    roomX = target.roomX;
    roomY = target.roomY;
}

void TeleportComponent::AddTarget(const NHashedString& name, const NHashedString& map, int32_t roomX, int32_t roomY,
                                  const NHashedString& entity, bool wipe, bool save)
{
    TeleportTarget& target = GetTarget(name);
    target.map = map;
    target.roomX = roomX;
    target.roomY = roomY;
    target.entity = entity;
    target.wipe = wipe;
    target.save = save;
}
