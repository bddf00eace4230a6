// Gem counting and the gem collections: what counts as a gem and as taken
// (saved and live), and which rooms of which map files feed which
// collection, read from real map files and "Minimaps.ydd" in a data folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/entities/DataComponent.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/tests/LogCapture.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/world/MapFileWriter.h"
#include "game/world/tests/MinimapTestSupport.h"

namespace {

using minimaptest::MinimapGameTest;
using minimaptest::Node;

// Fixture helpers write entity-instance definitions and map files into its own data folder, and
// put saved nodes into the serial resource, so each test can set up what CountGems and
// BuildCollections read; minimap and game come from MinimapGameTest.
class GemCountingTest : public MinimapGameTest {
protected:
    // A gem instance: "MapHelper" with the name and, unless null, "Count".
    void WriteInstance(EntityInstanceID id, const char* helperName, const char* count = nullptr)
    {
        // The helper is the only child of an "Entity" node; leaving the name out gives a helper
        // that the first test expects to count as no gem at all.
        NDefFileNode helper = Node("MapHelper");
        if (helperName != nullptr)
            helper.values[NHashedString("Name")] = NString(helperName);
        if (count != nullptr)
            helper.values[NHashedString("Count")] = NString(count);
        char name[64];
        // The id becomes eight lowercase hex digits, so 0xd001 gives "HXB_EntInst_0000d001.ydd",
        // the same form the test spells out by hand for 0xd008.
        snprintf(name, sizeof(name), "HXB_EntInst_%08x.ydd", id);
        minimaptest::SaveDefinition(folder, name, Node("Entity", {}, {helper}));
    }

    // Puts the saved node for an id into the NSerialResource singleton; the counting reads the
    // taken state from there, apart from the definition files WriteInstance writes.
    void Save(EntityInstanceID id, const NDefFileNode& child)
    {
        NSerialResource::GetInstance()->SetSerialNode(id, Node("Entity", {}, {child}));
    }

    // Builds a saved "Data" node holding one "MapHelperInvalidated" datum of the given type and
    // text; the first test feeds it int, bool and float forms.
    static NDefFileNode SavedDatum(const char* type, const char* value)
    {
        return Node("Data", {},
                    {Node("Datum", {{"Name", "MapHelperInvalidated"}, {"Type", type}, {"Value", value}})});
    }

    // Copies the list in order, keeping duplicates, which the combined count relies on when it
    // lists 0xd004 twice.
    static NUtilVector<EntityInstanceID> Ids(std::initializer_list<EntityInstanceID> ids)
    {
        NUtilVector<EntityInstanceID> list;
        for (EntityInstanceID id : ids)
            list.push(id);
        return list;
    }

    void WriteMap(const char* name, MapFileData& map)
    {
        NString error;
        // ASSERT_TRUE in a void helper returns only from the helper, so a failed save ends this
        // call but not the calling test; the writer's error text is printed with the failure.
        ASSERT_TRUE(MapFileWriter::Save((folder.path + name).c_str(), map, error)) << error.c_str();
    }

    // One entry as BuildCollections takes it: a "Map" node with "Name", an optional "Src" file and
    // an optional Metadata/Minimap name, nullptr leaving that part out.
    static NDefFileNode MapEntry(const char* name, const char* source, const char* minimap)
    {
        NDefFileNode entry = Node("Map", {{"Name", name}});
        if (source != nullptr)
            entry.values[NHashedString("Src")] = NString(source);
        if (minimap != nullptr)
            entry.children.push(Node("Metadata", {}, {Node("Minimap", {{"Name", minimap}})}));
        return entry;
    }

    // Holds the definitions, map files and "Minimaps.ydd" the helpers write.
    worldtest::DataFolder folder;
};

TEST_F(GemCountingTest, GemsCountTheirCountTakenAsSavedAndAsTheLiveEntitySays)
{
    WriteInstance(0xd001, nullptr);          // a helper without a name
    WriteInstance(0xd002, "coin", "3");      // not a gem
    WriteInstance(0xd003, "GEM", "3");
    WriteInstance(0xd004, "gem", "3");
    WriteInstance(0xd005, "gem", "3");
    WriteInstance(0xd006, "gem", "3");
    WriteInstance(0xd007, "gem");
    minimaptest::SaveDefinition(folder, "HXB_EntInst_0000d008.ydd", Node("Entity", {}, {Node("GUID")}));
    // Saved as deleted, 0xd003 is expected to count fully taken: 3 of 3.
    Save(0xd003, Node("Delete", {{"Dead", "TRUE"}}));
    // An int datum gives the number taken, 2 of 3 here, while the 5 saved for 0xd005 is expected
    // to come out as 3, its Count.
    Save(0xd004, SavedDatum("int", "2"));
    Save(0xd005, SavedDatum("int", "5"));
    // A bool true for 0xd006 is expected to count 1 taken; 0xd007 has no Count, so a total of 1,
    // and its float datum counts none taken.
    Save(0xd006, SavedDatum("bool", "true"));
    Save(0xd007, SavedDatum("float", "1"));

    struct Case {
        EntityInstanceID id;
        int collected, total;
    };
    // Each row is an id with its expected collected and total; no name, a non-gem name and an
    // entity without a helper all give 0 of 0, while "GEM" in capitals still counts.
    const Case cases[] = {
        {0xd001, 0, 0}, {0xd002, 0, 0}, {0xd003, 3, 3}, {0xd004, 2, 3}, {0xd005, 3, 3},
        {0xd006, 1, 3}, {0xd007, 0, 1}, {0xd008, 0, 0}, {0xd009, 0, 0},  // no file at all
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << entry.id);
        const RoomGemCount counts = minimap->CountGems(Ids({entry.id}));
        EXPECT_EQ(counts.collected, entry.collected);
        EXPECT_EQ(counts.total, entry.total);
    }
    // Counts add over the list and a repeated id counts again: 0xd003 gives 3 of 3, 0xd004 gives 2
    // of 3 twice and 0xd006 gives 1 of 3, so 8 of 12.
    const RoomGemCount all = minimap->CountGems(Ids({0xd003, 0xd004, 0xd006, 0xd004}));
    EXPECT_EQ(all.collected, 3 + 2 + 1 + 2);
    EXPECT_EQ(all.total, 12);

    // A live entity's datum overrides the save, up to its "Count" as the
    // save does; the last one of the list wins. A stall (a helper of no
    // gems) that sold something counts none, so a sale adds no gem found.
    NEntity first;
    // Live entities are matched by their GUID component; 0xd004's bool false is expected to count
    // none taken although its save says 2.
    first.AddComponent<NGUIDComponent>()->SetGUID(0xd004);
    NDataComponent* firstData = first.AddComponent<NDataComponent>();
    firstData->AddDatum(NHashedString("MapHelperInvalidated"));
    firstData->SetDatum(NHashedString("MapHelperInvalidated"), GenericData::MakeBool(false));
    NEntity second;
    second.AddComponent<NGUIDComponent>()->SetGUID(0xd003);
    NDataComponent* secondData = second.AddComponent<NDataComponent>();
    secondData->AddDatum(NHashedString("MapHelperInvalidated"));
    // An int 7 against a Count of 3 is expected to give 3 of 3 for 0xd003.
    secondData->SetDatum(NHashedString("MapHelperInvalidated"), GenericData::MakeInt(7));
    // A gem helper with Count "0": its int 1 and, later, its bool true are both expected to add
    // nothing to collected or total.
    WriteInstance(0xd00a, "gem", "0");
    NEntity stall;
    stall.AddComponent<NGUIDComponent>()->SetGUID(0xd00a);
    NDataComponent* stallData = stall.AddComponent<NDataComponent>();
    stallData->AddDatum(NHashedString("MapHelperInvalidated"));
    stallData->SetDatum(NHashedString("MapHelperInvalidated"), GenericData::MakeInt(1));
    NEntity boolStall;
    boolStall.AddComponent<NGUIDComponent>()->SetGUID(0xd00a);
    NDataComponent* boolStallData = boolStall.AddComponent<NDataComponent>();
    boolStallData->AddDatum(NHashedString("MapHelperInvalidated"));
    boolStallData->SetDatum(NHashedString("MapHelperInvalidated"), GenericData::MakeBool(true));
    game->GetListedEntities().push(&first);
    game->GetListedEntities().push(&second);
    game->GetListedEntities().push(&stall);
    EXPECT_EQ(minimap->CountGems(Ids({0xd004})).collected, 0);
    EXPECT_EQ(minimap->CountGems(Ids({0xd003})).collected, 3);
    EXPECT_EQ(minimap->CountGems(Ids({0xd003})).total, 3);
    const RoomGemCount withStall = minimap->CountGems(Ids({0xd003, 0xd00a}));
    EXPECT_EQ(withStall.collected, 3);
    EXPECT_EQ(withStall.total, 3);
    // boolStall is pushed after stall, so two listed entities share 0xd00a and the later one's
    // bool true is the one in force; still nothing is expected taken.
    game->GetListedEntities().push(&boolStall);
    EXPECT_EQ(minimap->CountGems(Ids({0xd00a})).collected, 0);
    // Empties the list before the stack entities it points at are destroyed at the end of the
    // test.
    game->GetListedEntities().setSize(0);

    // An entity-instance name past 255 bytes is not looked up.
    QuorvaneGameInternal::State(*game).campaignPrefix = NString(std::string(250, 'x').c_str());
    EXPECT_EQ(minimap->CountGems(Ids({0xd003})).total, 0);
}

TEST_F(GemCountingTest, RoomsFeedTheCollectionsOfTheirRegionsAndMaps)
{
    // Each id the maps below use gets a gem helper without a Count, which the first test shows
    // totals 1 apiece.
    for (EntityInstanceID id : {1u, 2u, 3u, 4u, 5u, 7u, 8u})
        WriteInstance(id, "gem");
    // Two collections are listed, only one with a LocKey; "Mini A" feeds "Town Gems" and "Mini B"
    // feeds "Cave Gems", which has no Collection entry of its own.
    minimaptest::SaveDefinition(
        folder, "Minimaps.ydd",
        Node("Minimaps", {},
             {Node("Collections", {},
                   {Node("Collection", {{"ID", "Town Gems"}, {"LocKey", "TownTitle"}}),
                    Node("Collection", {{"ID", "No Key"}})}),
              Node("Minimaps", {},
                   {Node("Minimap", {{"Name", "Mini A"}, {"CollID", "Town Gems"}}),
                    Node("Minimap", {{"Name", "Mini B"}, {"CollID", "Cave Gems"}})})}));

    // Map A (minimap "Mini A"): region 1 names "Mini B" over (0, 0)-(1, 0);
    // region 2 names nothing over (1, 0); (5, 5) and (6, 6) lie outside.
    MapFileData mapA;
    mapA.AddRoom(0, 0)->entityIds.push(1);
    // rooms[0] is the room just added at (0, 0), so it holds ids 1 and 2.
    mapA.rooms[0]->entityIds.push(2);
    mapA.AddRoom(1, 0)->entityIds.push(3);
    mapA.AddRoom(5, 5)->entityIds.push(4);
    // Id 4 sits in two rooms, both outside every region.
    mapA.AddRoom(6, 6)->entityIds.push(4);
    MapFileRegion region1;
    // Width 2 and height 1 give region 1 the rooms (0, 0) and (1, 0); its metadata names the
    // minimap whose collection those rooms feed.
    region1.width = 2;
    region1.height = 1;
    region1.metadata = "<Minimap Name=\"Mini B\"/>";
    MapFileRegion region2;
    // Region 2 overlaps region 1 at (1, 0) and names no minimap, so that room also feeds map A's
    // own minimap.
    region2.x = 1;
    region2.width = 1;
    region2.height = 1;
    mapA.regions.push(region1);
    mapA.regions.push(region2);
    WriteMap("A.map", mapA);
    // Map B (no minimap): its region names one "Minimaps.ydd" does not list;
    // its room outside feeds nothing.
    MapFileData mapB;
    mapB.AddRoom(0, 0)->entityIds.push(7);
    mapB.AddRoom(3, 3)->entityIds.push(8);
    MapFileRegion unlisted;
    unlisted.width = 1;
    unlisted.height = 1;
    unlisted.metadata = "<Minimap Name=\"Unlisted\"/>";
    mapB.regions.push(unlisted);
    WriteMap("B.map", mapB);
    // Four bytes, far short of a map header.
    folder.Write("Broken.map", {4, 0, 0, 0});

    NUtilVector<NDefFileNode> entries;
    entries.push(MapEntry("A", "A.map", "Mini A"));
    entries.push(MapEntry("B", "B.map", nullptr));
    // An entry with no "Src" has no file to read and adds nothing to any collection.
    entries.push(MapEntry("No source", nullptr, "Mini A"));
    entries.push(MapEntry("Broken", "Broken.map", "Mini A"));
    game->SetDoLogging(true);
    LogCapture log;
    minimap->SetTouchPosition(5, NVec2(1.0f, 1.0f));
    minimap->BuildCollections(entries);
    EXPECT_EQ(log.CountLinesWith({"Broken.map", "malformed"}), 1) << "a malformed file adds nothing, logged once";
    NVec2 kept;
    EXPECT_FALSE(minimap->GetTouchPosition(5, kept)) << "kept places are forgotten";

    // The lookups use lower case while the file writes mixed case, so the keys are expected to
    // match either way; "No Key" has no LocKey and gets no label.
    EXPECT_EQ(minimap->collectionLabels[NHashedString("town gems")], NHashedString("TownTitle"));
    EXPECT_FALSE(minimap->collectionLabels.exists(NHashedString("No Key")));
    EXPECT_EQ(minimap->minimapCollections[NHashedString("mini b")], NHashedString("Cave Gems"));

    struct Case {
        const char* collection;
        std::vector<EntityInstanceID> ids;
    };
    // Cave Gems gets region 1's rooms in room order; Town Gems gets (1, 0) through region 2 and id
    // 4 once from the rooms outside; "NULL" gets map B's room under the unlisted region.
    const Case cases[] = {
        // Region 1, then the rooms outside every region; (1, 0) joins both.
        {"Cave Gems", {1, 2, 3}},
        {"Town Gems", {3, 4}},
        {"NULL", {7}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.collection);
        const NUtilVector<EntityInstanceID>& ids = minimap->collectionEntityIds[NHashedString(entry.collection)];
        // The count is asserted first so the loop never indexes past either list.
        ASSERT_EQ(ids.count, entry.ids.size());
        for (uint32_t index = 0; index < ids.count; ++index)
            EXPECT_EQ(ids[index], entry.ids[index]);
        // Every id is a gem without a Count, so the collection total equals the number of ids
        // listed.
        EXPECT_EQ(minimap->CountCollectionGems(NHashedString(entry.collection)).total, int(entry.ids.size()));
    }
    // The id in two rooms counts once for the collection and once in each room.
    auto& roomsA = minimap->roomEntityIds[NHashedString("A.map")];
    EXPECT_EQ(minimap->CountGems(roomsA[5][5]).total, 1);
    EXPECT_EQ(minimap->CountGems(roomsA[6][6]).total, 1);
    EXPECT_EQ(minimap->roomEntityIds[NHashedString("B.map")][3][3].count, 1u);
    // A file that failed to read leaves no per-room entry at all.
    EXPECT_FALSE(minimap->roomEntityIds.exists(NHashedString("Broken.map")));
}

TEST_F(GemCountingTest, ARoomsGemsCountOnlyInTheActiveRegionOnAMinimap)
{
    // Count 2 makes a room holding this id total 2 once it counts.
    WriteInstance(0xe001, "gem", "2");
    ActivateRegion(0, 0, 1, 1, 0, 0);
    // The same id goes into one room inside the active region and one outside it.
    game->GetWorldMap()(0, 0).entityInstances.push(0xe001);
    game->GetWorldMap()(3, 0).entityInstances.push(0xe001);
    EXPECT_EQ(minimap->CountRoomGems(0, 0).total, 0) << "no minimap";
    minimap->SetMinimap("", "", 0, 0, 1, 1, 1, 1, NHashedString("Test"));
    // Only once a minimap is set does the room inside the active region count its gems.
    EXPECT_EQ(minimap->CountRoomGems(0, 0).total, 2);
    EXPECT_EQ(minimap->CountRoomGems(3, 0).total, 0) << "outside the active region";
    // (0, -1) holds no id and counts 0.
    EXPECT_EQ(minimap->CountRoomGems(0, -1).total, 0);
}

}  // namespace
