// Gem collections and counting, MinimapComponent's tables (see
// MinimapComponent.h). Gems are entity instances whose definition has a
// "MapHelper" named "gem"; a collection is every gem of the rooms that show
// on the minimaps "Minimaps.ydd" puts in it.

#include <cstdio>

#include "engine/entities/DataComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/Entity.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "game/world/MinimapComponent.h"
#include "game/world/WorldHost.h"

namespace {

// Entity-instance files are the campaign prefix, "EntInst_", eight hex
// digits and ".ydd"; a data name holds at most 255 bytes.
const char* const kEntityInstanceFormat = "%sEntInst_%08x.ydd";
// The buffer holds 255 bytes plus the terminator; names that would be longer are skipped, not
// truncated.
constexpr int kMaxDataNameLength = 255;

const NHashedString& InvalidatedDatum()
{
    static const NHashedString Name("MapHelperInvalidated");
    return Name;
}

// The name is empty or the null name: the rooms feed no collection.
bool NamesNoMinimap(const NHashedString& name)
{
    static const NHashedString Empty("");
    return name == NHashedString() || name == Empty;
}

// pushUniqueElement keeps each ID once, so a room reached through more than one region adds its
// gems to a collection only once.
void AppendUnique(NUtilVector<EntityInstanceID>& list, const NUtilVector<EntityInstanceID>& ids)
{
    for (uint32_t index = 0; index < ids.count; ++index)
        list.pushUniqueElement(ids[index]);
}

// How many of count gems the saved node says were taken.
int32_t SavedTaken(const NDefFileNode& saved, int32_t count)
{
    // Later entries overwrite earlier ones: a "Dead" delete adds the whole count, but any
    // following invalidation datum replaces the running total.
    static const NHashedString DeleteTag("Delete");
    static const NHashedString DataTag("Data");
    static const NHashedString DatumTag("Datum");
    static const NHashedString DeadKey("Dead");
    static const NHashedString NameKey("Name");
    static const NHashedString TypeKey("Type");
    static const NHashedString ValueKey("Value");

    int32_t taken = 0;
    for (uint32_t index = 0; index < saved.children.count; ++index) {
        const NDefFileNode& child = saved.children[index];
        if (child.name == DeleteTag) {
            // "Dead" is compared without case; a Delete child without it adds nothing.
            if (child.values.exists(DeadKey) && child.GetKeyValue(DeadKey).EqualsNoCase("true"))
                taken += count;
            continue;
        }
        if (child.name != DataTag)
            continue;
        for (NDefFileChildIter datum(child, DatumTag); datum.IsValid(); datum.Next()) {
            const NDefFileNode& entry = datum.Get();
            // The datum name is matched without case; a datum that lacks Type or Value is skipped.
            if (!entry.GetKeyValue(NameKey).EqualsNoCase(InvalidatedDatum().GetString()) ||
                !entry.values.exists(TypeKey) || !entry.values.exists(ValueKey))
                continue;
            const NString& type = entry.GetKeyValue(TypeKey);
            const NString& value = entry.GetKeyValue(ValueKey);
            if (type == "int") {
                const int32_t number = value.ToInt();
                // Capped at count: with 3 gems, a saved 5 gives 3 and a saved 2 gives 2.
                taken = number < count ? number : count;
            } else if (type == "bool" && value.ToBool()) {
                // A true bool counts one gem, or the count when that is below one; a false bool
                // leaves taken as it was.
                taken = count < 1 ? count : 1;
            }
        }
    }
    return taken;
}

}  // namespace

// Fills two lookups from the given node: "Collections"/"Collection" entries map ID to LocKey,
// "Minimaps"/"Minimap" entries map Name to CollID. Entries lacking either key are skipped; a later
// entry with the same ID or Name overwrites the earlier one.
void ReadMinimapCollectionTables(const NDefFileNode& root, NUtilMap<NHashedString, NHashedString>& collectionLabels,
                                 NUtilMap<NHashedString, NHashedString>& minimapCollections)
{
    static const NHashedString CollectionsTag("Collections");
    static const NHashedString CollectionTag("Collection");
    static const NHashedString MinimapsTag("Minimaps");
    static const NHashedString MinimapTag("Minimap");
    static const NHashedString IDKey("ID");
    static const NHashedString LocKeyKey("LocKey");
    static const NHashedString NameKey("Name");
    static const NHashedString CollIDKey("CollID");

    for (NDefFileChildIter it(root.GetChildByName(CollectionsTag), CollectionTag); it.IsValid(); it.Next()) {
        const NDefFileNode& entry = it.Get();
        if (entry.values.exists(IDKey) && entry.values.exists(LocKeyKey))
            collectionLabels[NHashedString(entry.GetKeyValue(IDKey).c_str())] =
                NHashedString(entry.GetKeyValue(LocKeyKey).c_str());
    }
    for (NDefFileChildIter it(root.GetChildByName(MinimapsTag), MinimapTag); it.IsValid(); it.Next()) {
        const NDefFileNode& entry = it.Get();
        if (entry.values.exists(NameKey) && entry.values.exists(CollIDKey))
            minimapCollections[NHashedString(entry.GetKeyValue(NameKey).c_str())] =
                NHashedString(entry.GetKeyValue(CollIDKey).c_str());
    }
}

void MinimapComponent::BuildCollections(const NUtilVector<NDefFileNode>& mapEntries)
{
    static const NHashedString FileName("Minimaps.ydd");
    static const NHashedString MinimapTag("Minimap");
    static const NHashedString MetadataTag("Metadata");
    static const NHashedString NameKey("Name");
    static const NHashedString SrcKey("Src");

    // All five tables are cleared first, so a rebuild starts from nothing.
    roomEntityIds.clear();
    collectionEntityIds.clear();
    minimapCollections.clear();
    collectionLabels.clear();
    touchPositions.clear();

    ReadMinimapCollectionTables(NDefMgr::GetInstance()->GetDefFile(FileName), collectionLabels, minimapCollections);

    for (uint32_t index = 0; index < mapEntries.count; ++index) {
        const NDefFileNode& entry = mapEntries[index];
        // Map entries without "Src" add nothing.
        if (!entry.values.exists(SrcKey))
            continue;
        // The map's own Minimap name is the default for regions that carry no Minimap node and for
        // rooms outside every region.
        const NDefFileNode& minimap = entry.GetChildByName(MetadataTag).GetChildByName(MinimapTag);
        AddMapToCollections(entry.GetKeyValue(SrcKey), minimap.GetKeyValue(NameKey));
    }

    // Fills the definition cache with every gem while the campaign loads.
    for (NUtilMapIter<NUtilVector<EntityInstanceID>, NHashedString> it(collectionEntityIds); it.isValid(); it.next())
        CountGems(it.current->value);
}

void MinimapComponent::AddMapToCollections(const NString& source, const NString& defaultName)
{
    static const NHashedString MinimapTag("Minimap");
    static const NHashedString NameKey("Name");

    MapOutline outline;
    // An unreadable outline adds neither rooms nor gems for that map.
    if (!WorldMap::ReadMapOutline(source, outline))
        return;
    auto& rooms = roomEntityIds[NHashedString(source.c_str())];
    for (uint32_t index = 0; index < outline.rooms.count; ++index) {
        const MapOutlineRoom& room = outline.rooms[index];
        rooms[room.x][room.y] = room.entityInstances;
    }

    const NHashedString defaultMinimap(defaultName.c_str());
    for (uint32_t index = 0; index < outline.regions.count; ++index) {
        const MapRegion& region = outline.regions[index];
        const NDefFileNode& minimap = region.metadata.GetChildByName(MinimapTag);
        // A region that has a Minimap node but no usable Name yields an empty name and is skipped
        // below, even when a default exists.
        const NHashedString name =
            minimap.dummy ? defaultMinimap : NHashedString(minimap.GetKeyValue(NameKey).c_str());
        if (NamesNoMinimap(name))
            continue;
        NUtilVector<EntityInstanceID>& collection = collectionEntityIds[minimapCollections[name]];
        // Region bounds are half-open: x0 = 2 and x1 = 4 cover columns 2 and 3.
        for (int32_t y = region.y0; y < region.y1; ++y) {
            for (int32_t x = region.x0; x < region.x1; ++x)
                AppendUnique(collection, rooms[x][y]);
        }
    }

    if (NamesNoMinimap(defaultMinimap))
        return;
    // Rooms inside any region are left to that region's loop, so a room in a region with no
    // minimap name joins no collection at all.
    NUtilVector<EntityInstanceID>& collection = collectionEntityIds[minimapCollections[defaultMinimap]];
    for (uint32_t index = 0; index < outline.rooms.count; ++index) {
        const MapOutlineRoom& room = outline.rooms[index];
        bool inRegion = false;
        // The search stops at the first region containing the room.
        for (uint32_t regionIndex = 0; regionIndex < outline.regions.count && !inRegion; ++regionIndex)
            inRegion = outline.regions[regionIndex].Contains(room.x, room.y);
        if (!inRegion)
            AppendUnique(collection, rooms[room.x][room.y]);
    }
}

RoomGemCount MinimapComponent::CountGems(const NUtilVector<EntityInstanceID>& ids) const
{
    static const NHashedString MapHelperTag("MapHelper");
    static const NHashedString NameKey("Name");
    static const NHashedString CountKey("Count");

    RoomGemCount result;
    const char* prefix = WorldHost::Get().GetCampaignPrefix().c_str();
    NEntitiesHost& entities = NEntitiesHost::Get();
    for (uint32_t index = 0; index < ids.count; ++index) {
        const EntityInstanceID id = ids[index];
        char fileName[kMaxDataNameLength + 1];
        // snprintf returns the length it would have written, so a result above 255 means
        // truncation. Eight digits, "EntInst_" and ".ydd" take 20 bytes, which leaves 235 for the
        // prefix.
        const int length = snprintf(fileName, sizeof(fileName), kEntityInstanceFormat, prefix, id);
        if (length < 0 || length > kMaxDataNameLength)
            continue;
        const NDefFileNode& helper = NDefMgr::GetInstance()->GetDefFile(NHashedString(fileName)).GetChildByName(
            MapHelperTag);
        // Only helpers named "gem", in any case, count; a file without a MapHelper node is
        // skipped.
        if (helper.dummy || !helper.values.exists(NameKey) || !helper.GetKeyValue(NameKey).EqualsNoCase("gem"))
            continue;
        // A gem helper without "Count" stands for one gem.
        const int32_t count = helper.values.exists(CountKey) ? helper.GetKeyValue(CountKey).ToInt() : 1;
        int32_t taken = SavedTaken(NSerialResource::GetInstance()->GetSerialNode(id), count);

        // A live entity knows better than its save; a later one wins. It
        // counts no more than its gems, as the save does: a stall sells
        // through the same datum and holds none.
        const NUtilVector<NEntity*>& live = entities.GetListedEntities();
        // Every listed entity is checked for each ID, so the cost is the number of IDs times the
        // number of live entities.
        for (uint32_t entityIndex = 0; entityIndex < live.count; ++entityIndex) {
            NEntity* entity = live[entityIndex];
            NGUIDComponent* guid = entity != nullptr ? entity->GetComponent<NGUIDComponent>() : nullptr;
            NDataComponent* data = guid != nullptr ? entity->GetComponent<NDataComponent>() : nullptr;
            GenericData value;
            if (data == nullptr || guid->GetGUID() != id || !data->GetDatum(InvalidatedDatum(), value))
                continue;
            // A live true counts one gem only when count is positive; a datum of another type
            // leaves the saved answer.
            if (value.type == GenericData::TYPE_BOOL)
                taken = value.data.boolValue != 0 && count > 0 ? 1 : 0;
            else if (value.type == GenericData::TYPE_INT)
                taken = value.data.intValue < count ? value.data.intValue : count;
        }
        // Gems count toward the total whether or not any were taken.
        result.total += count;
        result.collected += taken;
    }
    return result;
}

RoomGemCount MinimapComponent::CountCollectionGems(const NHashedString& collection)
{
    return CountGems(collectionEntityIds[collection]);
}

RoomGemCount MinimapComponent::CountRoomGems(int32_t roomX, int32_t roomY) const
{
    // Without a current minimap, or for a room outside the region's half-open bounds or missing
    // from the map, the count is empty.
    if (currentMinimap == NHashedString())
        return RoomGemCount();
    const WorldMap& map = WorldHost::Get().GetWorldMap();
    if (roomX < map.regionMinimum.x || roomX >= map.regionMaximum.x || roomY < map.regionMinimum.y ||
        roomY >= map.regionMaximum.y || !map.RoomExists(roomX, roomY))
        return RoomGemCount();
    // Counts the room's own instances, not its collection.
    return CountGems(map.GetRoom(roomX, roomY).entityInstances);
}

bool MinimapComponent::GetCurrentCollection(NHashedString& locKey, int32_t& collected, int32_t& total)
{
    if (currentMinimap == NHashedString())
        return false;
    // A minimap with no collection gives the null ID and a collection with no label gives a null
    // locKey; the answer is still true, with the counts of that null collection.
    const NUtilMapNode<NHashedString, NHashedString>* collection = minimapCollections.findDeleteNode(currentMinimap);
    const NHashedString collectionId = collection != nullptr ? collection->value : NHashedString();
    const NUtilMapNode<NHashedString, NHashedString>* label = collectionLabels.findDeleteNode(collectionId);
    locKey = label != nullptr ? label->value : NHashedString();
    const RoomGemCount count = CountCollectionGems(collectionId);
    collected = count.collected;
    total = count.total;
    return true;
}
