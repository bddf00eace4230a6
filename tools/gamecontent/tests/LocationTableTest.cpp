// The randomizer's locations from the map sources: the demo campaign's hold
// together with the randomizer's own table; a small campaign of two maps
// (rooms that need items, one that needs either aura-like item, a shop and
// its mirror, an ending) is read into its table, its location files and its
// manifest, and refused for each way its needs or locations can be wrong,
// naming the source; the program writes the files and the manifest of the
// demo campaign, removing a location file no location makes any more.

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/tests/TempFolderSupport.h"
#include "tools/gamecontent/LocationTable.h"
#include "tools/gamecontent/ManifestWriter.h"
#include "tools/gamecontent/RoomNeedsCheck.h"
#include "tools/gamecontent/tests/CampaignFixtureSupport.h"

namespace {

using campaignfixture::MapText;
using campaignfixture::Room;
using gamecontent::SourceProblem;

using campaignfixture::kContent;

using campaignfixture::Report;

// What the small campaign's rooms hold; each case changes some of it.
struct Campaign {
    // Map "One": (0, 0) and (1, 0) are a region on the minimap "OneNorth",
    // (0, 1) and (1, 1) show the map's "OneMap".
    std::vector<std::string> room00 = {
        "<Location Id=\"00000001\" From=\"T_Item\" At=\"24,180\" Text=\"by the gate\"/>",
        "<Location Id=\"00000002\" From=\"T_Item\" At=\"48,180\" Text=\"on the fence\"/>",
        "<Location Id=\"00000005\" From=\"T_Item\" At=\"72,180\" Text=\"in the well\" KeyItem=\"false\"/>",
        "<Entity Id=\"00000020\"/>"};
    // Written as the Needs attribute of room (1, 0). The needs lambda in Write drops the attribute
    // when the text is empty.
    std::string needs10 = "Red Aura";
    std::vector<std::string> room10 = {"<Location Id=\"00000006\" From=\"T_Item\" At=\"24,180\" Text=\"on a roof\"/>"};
    std::vector<std::string> room01 = {"<Location Id=\"00000003\" From=\"T_Item\" At=\"24,180\" Text=\"under water\"/>"};
    // The either-aura alternative. Location 7 in this room takes its bit, 0x4000000, together with
    // its own need for the boots, 0x10, giving 0x4000010.
    std::string needs11 = "Red Aura or Magic Snorkel";
    std::vector<std::string> room11 = {
        "<Location Id=\"00000007\" From=\"T_Item\" At=\"24,180\" Text=\"in the grotto\" Needs=\"Springheel Boots\"/>"};
    // Map "Two", behind the door of One (0, 0).
    std::vector<std::string> two = {
        "<Location Id=\"00000004\" From=\"T_Shop\" At=\"100,180\" Text=\"at the stall\"/>",
        "<Location Id=\"00000008\" From=\"T_Shop\" At=\"200,180\" Text=\"at the other stall\"/>",
        "<Entity Id=\"00000021\" Ending=\"true\" Text=\"on the throne\"/>"};
    // Needs of Two's only room, so the shop 4 and the ending placed there both need the boots,
    // 0x10.
    std::string needsTwo = "Springheel Boots";
};

// Writes the small campaign, then reads it into sources and locations and checks it against a
// table. Both members keep the last read, so tests can inspect the entries after Check.
class LocationTableTest : public campaignfixture::CampaignFolderTest {
protected:
    // The randomizer table of the small campaign: the boots, the red aura
    // and the snorkel at home in 1, 2 and 3, a shop's two offers in 4, three
    // fillers, and the shop 8 that mirrors 4.
    static gamecontent::RoomNeedsTable Table()
    {
        gamecontent::RoomNeedsTable table;
        // File 4 has two rows, one per shop offer; tier1 and tier2 are the Opportunity IDs of
        // T_Shop. The other rows have an empty offer, and 8 is not a row but a mirror.
        table.rows = {{1, ""}, {2, ""}, {3, ""}, {4, "tier1"}, {4, "tier2"}, {5, ""}, {6, ""}, {7, ""}};
        table.mirrors = {8};
        // Pairs of key-item bit and home location: 0x10 in 1, 0x2 in 2, 0x100 in 3. These are the
        // only bits this table gives, which is why the "Tesla Badge" case fails.
        table.keyItems = {{0x10, 1}, {0x2, 2}, {0x100, 3}};
        // Locations 1 and 2 are the only ones that may take a key item and need nothing (5 has
        // KeyItem="false"). So 2 is met exactly, and raising it to 3 fails with "2 locations …
        // fewer than 3".
        table.leastOpen = 2;
        table.leastAuraOrSnorkel = 1;
        return table;
    }

    // Writes the campaign "T"; answers its path.
    std::string Write(const Campaign& campaign)
    {
        const std::string path = folder + "/T.xml";
        // Both maps carry a Minimap name in their metadata. Rooms outside any region take it, as
        // the rooms at y = 1 take "OneMap".
        qvtest::WriteBytes(path, "<?xml version=\"1.0\"?>\n<CampaignFile>\n  <Campaign ID=\"T\">\n"
                                 "    <Maps>\n"
                                 "      <Map Name=\"One\" Src=\"One.map\"><Metadata><Minimap Name=\"OneMap\"/></Metadata></Map>\n"
                                 "      <Map Name=\"Two\" Src=\"Two.map\"><Metadata><Minimap Name=\"TwoMap\"/></Metadata></Map>\n"
                                 "    </Maps>\n"
                                 "    <Metadata><Entry MapName=\"One\" MapX=\"0\" MapY=\"0\"/></Metadata>\n"
                                 "  </Campaign>\n</CampaignFile>\n");
        // Turns a needs text into a Needs attribute, or into nothing when the text is empty, so
        // Room then writes no Needs.
        auto needs = [](const std::string& text) { return text.empty() ? text : "Needs=\"" + text + "\""; };
        // Room (0, 1) always needs the snorkel. The Region spans x 0 and 1 at y 0 with minimap
        // "OneNorth", so rooms (0, 0) and (1, 0) take that name instead of the map's.
        qvtest::WriteBytes(folder + "/maps/One.xml",
                           MapText(Room(0, 0, campaign.room00) + Room(1, 0, campaign.room10, needs(campaign.needs10)) +
                                   Room(0, 1, campaign.room01, "Needs=\"Magic Snorkel\"") +
                                   Room(1, 1, campaign.room11, needs(campaign.needs11)) +
                                   "  <Region X=\"0\" Y=\"0\" Width=\"2\" Height=\"1\">\n"
                                   "    <Metadata><Minimap Name=\"OneNorth\"/></Metadata>\n  </Region>\n"));
        qvtest::WriteBytes(folder + "/maps/Two.xml", MapText(Room(0, 0, campaign.two, needs(campaign.needsTwo))));
        // Entity 20, placed in room (0, 0), is the door that teleports into Two (0, 0).
        qvtest::WriteBytes(folder + "/definitions/T_EntInst_00000020.xml",
                           "<?xml version=\"1.0\"?>\n<Entity>\n  <Teleport Map=\"Two\" MapX=\"0\" MapY=\"0\"/>\n"
                           "  <Door/>\n</Entity>\n");
        // Entity 21 is the ending placed in Two; its definition has only a Spatial child.
        qvtest::WriteBytes(folder + "/definitions/T_EntInst_00000021.xml",
                           "<?xml version=\"1.0\"?>\n<Entity>\n  <Spatial/>\n</Entity>\n");
        qvtest::WriteBytes(folder + "/definitions/T_Item.xml", campaignfixture::kItemDefinition);
        // The shop definition is Stable and has two global opportunities, so a location From
        // T_Shop reads as stable with two offers.
        qvtest::WriteBytes(folder + "/definitions/T_Shop.xml",
                           "<?xml version=\"1.0\"?>\n<Entity>\n"
                           "  <Randomizer Stable=\"true\">\n"
                           "    <Opportunity ID=\"tier1\" Global=\"true\" GlobalID=\"tier1\">"
                           "<Grant Definition=\"T_Item\" Function=\"Sell1\" Glyph=\"Key\"/></Opportunity>\n"
                           "    <Opportunity ID=\"tier2\" Global=\"true\" GlobalID=\"tier2\">"
                           "<Grant Definition=\"T_Item\" Function=\"Sell2\" Glyph=\"Ticket\"/></Opportunity>\n"
                           "  </Randomizer>\n</Entity>\n");
        return path;
    }

    // Reads the campaign into sources and table and checks it with the
    // small table.
    bool Check(const Campaign& campaign, std::vector<SourceProblem>& problems,
               const gamecontent::RoomNeedsTable& table = Table())
    {
        // The steps run in order and stop at the first that fails: locations are read only from
        // loaded sources, and needs are checked only after a successful read.
        return sources.Load(Write(campaign), folder + "/maps", folder + "/definitions", problems) &&
               locations.Read(sources, folder + "/definitions", problems) &&
               gamecontent::CheckRoomNeeds(sources, locations, table, problems);
    }

    // Searches the last read entries by ID, one by one, and answers null when none has it, so
    // callers assert before use.
    const gamecontent::LocationEntry* Entry(uint32_t id) const
    {
        for (const gamecontent::LocationEntry& entry : locations.entries) {
            if (entry.id == id)
                return &entry;
        }
        return nullptr;
    }

    // These members are kept across checks; the case loop replaces both with fresh objects before
    // each Check.
    gamecontent::CampaignSources sources;
    gamecontent::LocationTable locations;
};

TEST_F(LocationTableTest, TheDemoCampaignHoldsTogetherWithTheRandomizersTable)
{
    std::vector<SourceProblem> problems;
    gamecontent::CampaignSources demo;
    gamecontent::LocationTable table;
    ASSERT_TRUE(demo.Load(kContent + "/campaigns/HXB.xml", kContent + "/maps", kContent + "/definitions", problems))
        << Report(problems);
    ASSERT_TRUE(table.Read(demo, kContent + "/definitions", problems)) << Report(problems);
    EXPECT_TRUE(gamecontent::CheckRoomNeeds(demo, table, gamecontent::RandomizerRoomNeedsTable(), problems))
        << Report(problems);
    // 162 location entries and one ending in the demo; the program test expects the same 162
    // location files.
    EXPECT_EQ(table.entries.size(), 162u);
    EXPECT_EQ(table.endings.size(), 1u);
}

TEST_F(LocationTableTest, LocationsTakeTheirRoomsNeedsMinimapAndFileFromTheSources)
{
    std::vector<SourceProblem> problems;
    ASSERT_TRUE(Check(Campaign(), problems)) << Report(problems);
    // Eight entries: the seven distinct table files 1 to 7, plus the mirror 8.
    ASSERT_EQ(locations.entries.size(), 8u);

    // Worked needs: 6 takes room (1, 0)'s Red Aura, 0x2; 3 takes room (0, 1)'s snorkel, 0x100; 7
    // joins room (1, 1)'s either-aura bit 0x4000000 with its own boots, 0x10. Entry 5 keeps
    // KeyItem false from its attribute.
    const struct {
        uint32_t id;
        const char* map;
        int roomX, roomY;
        const char* minimap;
        uint32_t needs;
        bool keyItem;
        bool stable;
    } expected[] = {
        {1, "One", 0, 0, "OneNorth", 0, true, false},           {5, "One", 0, 0, "OneNorth", 0, false, false},
        {6, "One", 1, 0, "OneNorth", 0x2, true, false},         {3, "One", 0, 1, "OneMap", 0x100, true, false},
        {7, "One", 1, 1, "OneMap", 0x4000010, true, false},     {4, "Two", 0, 0, "TwoMap", 0x10, true, true},
    };
    for (const auto& want : expected) {
        SCOPED_TRACE(want.id);
        const gamecontent::LocationEntry* entry = Entry(want.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->map, want.map);
        EXPECT_EQ(entry->room, gamecontent::RoomKey(want.roomX, want.roomY));
        EXPECT_EQ(entry->minimap, want.minimap);
        EXPECT_EQ(entry->needs, want.needs);
        EXPECT_EQ(entry->keyItemAllowed, want.keyItem);
        EXPECT_EQ(entry->stable, want.stable);
        // A stable shop keeps both offers in one entry; every other location checked has exactly
        // one.
        EXPECT_EQ(entry->offers.size(), want.stable ? 2u : 1u);
    }
    EXPECT_EQ(Entry(4)->offers[1].id, "tier2");
    EXPECT_EQ(Entry(4)->offers[1].function, "Sell2");
    EXPECT_EQ(Entry(4)->offers[1].glyph, "Ticket");

    // The file: the definition's root and children, the location's GUID
    // and Space in front.
    const NDefFileNode& file = Entry(6)->definition;
    // Four children in all: GUID and Space come first, then Randomizer and Delete, which come from
    // the definition.
    EXPECT_EQ(file.name, NHashedString("Entity"));
    EXPECT_STREQ(file.GetKeyValue(NHashedString("Kind")).c_str(), "item");
    ASSERT_EQ(file.children.count, 4u);
    EXPECT_EQ(file.children[0].name, NHashedString("GUID"));
    EXPECT_STREQ(file.children[0].GetKeyValue(NHashedString("GUID")).c_str(), "00000006");
    const NDefFileNode& vector =
        file.children[1].GetChildByName(NHashedString("Position")).GetChildByName(NHashedString("Vector"));
    EXPECT_EQ(file.children[1].name, NHashedString("Space"));
    // X and Y come from location 6's At="24,180".
    EXPECT_STREQ(vector.GetKeyValue(NHashedString("X")).c_str(), "24");
    EXPECT_STREQ(vector.GetKeyValue(NHashedString("Y")).c_str(), "180");
    EXPECT_EQ(file.children[2].name, NHashedString("Randomizer"));
    EXPECT_EQ(file.children[3].name, NHashedString("Delete"));

    ASSERT_EQ(locations.endings.size(), 1u);
    // The ending is entity 0x21, and it takes the needs of Two's room, the boots 0x10.
    EXPECT_EQ(locations.endings[0].id, 0x21u);
    EXPECT_EQ(locations.endings[0].needs, 0x10u);
}

TEST_F(LocationTableTest, TheManifestHasASectionPerFileAndOneForTheEnding)
{
    std::vector<SourceProblem> problems;
    ASSERT_TRUE(Check(Campaign(), problems)) << Report(problems);
    const std::string text = gamecontent::ManifestWriter::Text(locations);
    // In these sections, location 1 needs nothing yet reads Reqs=10000000, while 5 (KeyItem false)
    // reads 00000000. Location 7 reads 14000010, its needs 0x4000010 with the same 0x10000000
    // added, and the ending reads 00000010 without it.
    for (const char* section : {
             "\n[00000001]\nReqs=10000000\nLocation=by the gate {One 0, 0}\nMinimapName=OneNorth\nbStable=false\n"
             "NumOps=1\nOpsStr=\n",
             "\n[00000005]\nReqs=00000000\nLocation=in the well {One 0, 0}\n",
             "\n[00000007]\nReqs=14000010\nLocation=in the grotto {One 1, 1}\nMinimapName=OneMap\n",
             "\n[00000004]\nReqs=10000010\nLocation=at the stall {Two 0, 0}\nMinimapName=TwoMap\nbStable=true\n"
             "NumOps=2\nOpsStr=tier1,tier2\n",
             "\n[00000021]\nEnding=true\nReqs=00000010\nLocation=on the throne {Two 0, 0}\nMinimapName=TwoMap\n",
         })
        EXPECT_NE(text.find(section), std::string::npos) << section << "\nin\n" << text;
    size_t sections = 0;
    // Counts each "\n[" that opens a section; each search resumes one character past the last hit.
    for (size_t at = text.find("\n["); at != std::string::npos; at = text.find("\n[", at + 1))
        ++sections;
    EXPECT_EQ(sections, 9u) << "eight files, the shop's two offers in one section, and the ending";
    // The manifest's file name is the campaign ID followed by "_RndMnfst.txt".
    EXPECT_EQ(gamecontent::ManifestWriter::FileName("HXB"), "HXB_RndMnfst.txt");
}

TEST_F(LocationTableTest, EachWayTheNeedsOrTheLocationsGoWrongIsNamed)
{
    // In the first case, room (1, 0) is changed to need the boots, which leaves room (1, 1) out of
    // reach while holding Red Aura. The message names that room and what is held.
    struct Case {
        const char* what;
        std::function<void(Campaign&, gamecontent::RoomNeedsTable&)> change;
        const char* file;     // the source named
        const char* message;  // part of the message
    };
    // Each case changes the campaign, the table or both, starting from the defaults, and must
    // yield exactly one problem in the named source.
    const Case cases[] = {
        {"a room that only the boots reach, needing less",
         [](Campaign& c, gamecontent::RoomNeedsTable&) { c.needs10 = "Springheel Boots"; }, "One.xml",
         "room (1, 1) of \"One\" cannot be reached from the entry through rooms whose needs it covers (holding Red Aura)"},
        {"a file of the table no map places",
         [](Campaign& c, gamecontent::RoomNeedsTable&) { c.room10.clear(); }, "T.xml",
         "no map places the location file 00000006"},
        {"a file placed twice",
         [](Campaign& c, gamecontent::RoomNeedsTable&) {
             // Location 5 already stands in room (0, 0); the copy in (0, 1) is reported in
             // One.xml.
             c.room01.emplace_back("<Location Id=\"00000005\" From=\"T_Item\" At=\"9,9\" Text=\"again\"/>");
         },
         "One.xml", "location 00000005 is placed twice"},
        {"a location the table does not have",
         [](Campaign& c, gamecontent::RoomNeedsTable&) {
             // 99 is neither a row nor a mirror of Table(), so the location is refused.
             c.room01.emplace_back("<Location Id=\"00000099\" From=\"T_Item\" At=\"9,9\" Text=\"stray\"/>");
         },
         "One.xml", "location 00000099 is no file of the randomizer's table"},
        {"a mirror that is no shop",
         [](Campaign& c, gamecontent::RoomNeedsTable&) {
             // The mirror 8, made From T_Item, no longer has the stable shop definition.
             c.two[1] = "<Location Id=\"00000008\" From=\"T_Item\" At=\"200,180\" Text=\"at the other stall\"/>";
         },
         "Two.xml", "location 00000008 must be a stable shop"},
        {"a need no item of the campaign gives",
         [](Campaign& c, gamecontent::RoomNeedsTable&) {
             // "Tesla Badge" is a known need name. Its bit, 0x2000, is not one of the keyItems
             // bits 0x10, 0x2 and 0x100.
             c.room10[0] = "<Location Id=\"00000006\" From=\"T_Item\" At=\"24,180\" Text=\"x\" Needs=\"Tesla Badge\"/>";
         },
         "One.xml", "location 00000006 needs bits 00002000 that no item of the campaign gives"},
        {"too few open places for key items",
         [](Campaign&, gamecontent::RoomNeedsTable& t) { t.leastOpen = 3; }, "T.xml",
         "2 locations that may take a key item need nothing, fewer than 3"},
        {"too few places that need the boots and the gloves",
         [](Campaign&, gamecontent::RoomNeedsTable& t) { t.leastBootsAndGloves = 1; }, "T.xml",
         "0 locations that may take a key item need exactly the boots and the gloves, fewer than 1"},
        {"no ending", [](Campaign& c, gamecontent::RoomNeedsTable&) { c.two.pop_back(); }, "T.xml",
         "the campaign has 0 endings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Campaign campaign;
        gamecontent::RoomNeedsTable table = Table();
        c.change(campaign, table);
        std::vector<SourceProblem> problems;
        // The fixture members are replaced, so each case reads into empty objects rather than on
        // top of the previous case.
        sources = gamecontent::CampaignSources();
        locations = gamecontent::LocationTable();
        EXPECT_FALSE(Check(campaign, problems, table));
        ASSERT_EQ(problems.size(), 1u) << Report(problems);
        const std::string& file = problems[0].file;
        // The problem holds the whole path, so only its tail is compared with the expected name.
        EXPECT_EQ(file.substr(file.size() - std::string(c.file).size()), c.file);
        EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].message;
    }
}

// Needs are clauses between commas, each met by any of its items ("or");
// they read as the least sets of items that meet them all, and are written
// back the same way. The manifest holds one set: the either-aura bit where
// the alternative is Red Aura or Magic Snorkel, else the way of fewest items.
TEST_F(LocationTableTest, NeedsAreKeyItemNamesWithAlternativesAndTheManifestHoldsOneWayThatSuffices)
{
    // Each case gives the text, whether all its names are known, the ways (least item sets, one
    // mask per way), the single mask the manifest keeps, and the text written back. For example,
    // "Red Aura or Magic Snorkel, Blue Aura" gives the ways 0x3 and 0x101. As one mask, the
    // alternative becomes the either-aura bit, giving 0x4000001.
    const struct {
        const char* text;
        bool known;
        gamecontent::NeedsWays ways;
        uint32_t bits;
        const char* written;
    } cases[] = {
        {"", true, {0}, 0, "nothing"},
        {"Springheel Boots, Spider Gloves", true, {0x30}, 0x30, "Springheel Boots, Spider Gloves"},
        {" arcadians' seal ,", true, {0x10000}, 0x10000, "Arcadians' Seal"},
        {"Hearts", true, {0xCCC}, 0xCCC, "Hearts"},
        {"Red Aura or Magic Snorkel, Blue Aura", true, {0x3, 0x101}, 0x4000001, "Blue Aura, Red Aura or Magic Snorkel"},
        {"Springheel Boots OR Spider Gloves", true, {0x10, 0x20}, 0x10, "Springheel Boots or Spider Gloves"},
        // Boots and gloves together, or the snorkel alone.
        {"Springheel Boots or Magic Snorkel, Spider Gloves or Magic Snorkel", true, {0x30, 0x100}, 0x100,
         "Springheel Boots or Magic Snorkel, Spider Gloves or Magic Snorkel"},
        {"Springheel Boots or Hearts", true, {0x10, 0xCCC}, 0x10, "Springheel Boots or Hearts"},
        {"Springheel Boots, Wings", false, {}, 0, ""},
    };
    // The single mask takes the way of fewest items. "Springheel Boots or Hearts" keeps 0x10 over
    // 0xCCC, and the boots-or-snorkel case keeps the snorkel alone, 0x100, over 0x30.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        gamecontent::NeedsWays ways;
        uint32_t bits = 0;
        std::string unknown;
        // Both overloads of ParseNeeds, into ways and into one mask, must agree on whether all
        // names are known. For an unknown name, unknown receives it, here "Wings".
        EXPECT_EQ(gamecontent::ParseNeeds(c.text, ways, unknown), c.known);
        EXPECT_EQ(gamecontent::ParseNeeds(c.text, bits, unknown), c.known);
        if (!c.known) {
            EXPECT_EQ(unknown, "Wings");
            continue;
        }
        EXPECT_EQ(ways, c.ways);
        EXPECT_EQ(bits, c.bits);
        // Writing normalises the text: " arcadians' seal ," becomes "Arcadians' Seal", and Blue
        // Aura is written before the Red Aura alternative.
        EXPECT_EQ(gamecontent::NeedsText(ways), c.written);
        // Read back as written (no words for nothing).
        gamecontent::NeedsWays again;
        // Ways {0} are written "nothing", which is not a need name, so the empty text is read back
        // instead.
        ASSERT_TRUE(gamecontent::ParseNeeds(ways == gamecontent::NeedsWays{0} ? "" : c.written, again, unknown));
        EXPECT_EQ(again, ways);
    }
    // 0x4000012 is Red Aura 0x2, the boots 0x10 and the either-aura bit 0x4000000, written in that
    // order.
    EXPECT_EQ(gamecontent::NeedsText(0x4000012), "Red Aura, Springheel Boots, Red Aura or Magic Snorkel");
    EXPECT_EQ(gamecontent::NeedsText(0), "nothing");
    // An empty set of ways means nothing meets the needs, so it is written "never". BothNeeds then
    // joins every pair: 0x30, 0x110, 0x20 and 0x120. It keeps only the least sets; 0x30 and 0x120
    // contain 0x20, so {0x20, 0x110} remains.
    EXPECT_EQ(gamecontent::NeedsText(gamecontent::NeedsWays{}), "never");
    // A room's and a location's needs together.
    EXPECT_EQ(gamecontent::BothNeeds({0x10, 0x20}, {0x20, 0x100}), (gamecontent::NeedsWays{0x20, 0x110}));
}

TEST_F(LocationTableTest, TheProgramWritesTheDemosFilesAndManifestOrNamesWhatIsWrong)
{
    const std::string out = folder + "/out";
    // out is created first so that a stale location file can be planted in it.
    ASSERT_EQ(system(("mkdir -p " + out).c_str()), 0);
    // A file with the location-file prefix that no demo location makes; the run must remove it.
    qvtest::WriteBytes(out + "/HXB_EntInst_0000ffff.ydd", "stale");
    const std::string errors = folder + "/stderr.txt";
    // Runs the locations command with stderr in the errors file. It answers the exit code, or -1
    // if the program did not exit normally.
    auto run = [&](const std::string& campaign, const std::string& maps, const std::string& definitions) {
        const std::string command = std::string(QV_GAMECONTENT_PATH) + " locations " + campaign + " " + maps + " " +
                                    definitions + " " + out + " 2> " + errors;
        const int status = system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(run(kContent + "/campaigns/HXB.xml", kContent + "/maps", kContent + "/definitions"), 0)
        << qvtest::ReadBytes(errors);
    int files = 0;
    if (DIR* dir = opendir(out.c_str())) {
        while (const dirent* entry = readdir(dir))
            files += std::string(entry->d_name).rfind("HXB_EntInst_", 0) == 0 ? 1 : 0;
        closedir(dir);
    }
    EXPECT_EQ(files, 162);
    EXPECT_TRUE(qvtest::ReadBytes(out + "/HXB_EntInst_0000ffff.ydd").empty()) << "the stale file is gone";
    const std::string manifest = qvtest::ReadBytes(out + "/HXB_RndMnfst.txt");
    // One sample section of the demo's manifest, whole from the header through its Location line.
    EXPECT_NE(manifest.find("\n[286b357a]\nReqs=10000000\nLocation=on the crystal ledge {Cave 0, 0}\n"),
              std::string::npos);

    // The small campaign is no main campaign: every table file it lacks is
    // named, and nothing is written.
    Campaign campaign;
    const std::string campaignPath = Write(campaign);
    // The first run left a manifest behind. Removing it lets the last check show that the failing
    // run wrote none.
    std::remove((out + "/HXB_RndMnfst.txt").c_str());
    // The small campaign lacks the demo table's files, so the program exits with 1 and names each
    // missing file against T.xml.
    EXPECT_EQ(run(campaignPath, folder + "/maps", folder + "/definitions"), 1);
    const std::string report = qvtest::ReadBytes(errors);
    EXPECT_NE(report.find("T.xml: no map places the location file 286b357a"), std::string::npos) << report;
    EXPECT_TRUE(qvtest::ReadBytes(out + "/HXB_RndMnfst.txt").empty());
}

}  // namespace
