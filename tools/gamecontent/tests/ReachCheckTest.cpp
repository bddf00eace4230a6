// The reach solver over a small campaign: a ledge only the boots reach,
// in a room of its own and on a speedrun course whose gate lends the boots.
// On the course the Player moves with what the course lends, not with what
// it holds: the ledge needs nothing there, and nothing at all reaches it
// when the gate lends nothing. A pushable block is stood on where it is
// placed, and only there: the Player pushes nothing. A gate of a group is
// shut until the Player has touched the group's switch, and open only where
// its region is built after that. A pit or a drop with no way out is a trap,
// unless a hazard or a door lies at its bottom. A roof opened over a
// chimney the gloves climb, with no room above it, is a way out of the map.
// On the overworld nobody steps into water, whatever they hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/foundation/tests/TempFolderSupport.h"
#include "tools/gamecontent/LocationTable.h"
#include "tools/gamecontent/ReachCheck.h"
#include "tools/gamecontent/tests/CampaignFixtureSupport.h"
#include "tools/gamecontent/tests/WalledRoomSupport.h"

namespace {

using campaignfixture::MapText;
using gamecontent::SourceProblem;

constexpr uint32_t kLedge = 0x00000001;

using campaignfixture::Report;

// A closed room with a ledge 72 units over the floor at its right (higher
// than one jump, lower than two) and the location on it; inside's lines go
// before the layer.
std::string LedgeRoom(const std::vector<std::string>& inside)
{
    std::string text = "  <Room X=\"0\" Y=\"0\">\n";
    for (const std::string& line : inside)
        text += "    " + line + "\n";
    text += "    <Location Id=\"00000001\" From=\"T_Item\" At=\"208,116\" Text=\"on the ledge\"/>\n    <Back>\n";
    for (int row = 0; row < 28; ++row) {
        std::string cells(32, '.');
        cells[0] = '#';
        cells[31] = '#';
        if (row == 0 || row >= 26)
            cells = std::string(32, '#');
        else if (row >= 17)
            cells.replace(20, 11, std::string(11, '#'));
        text += "      <Row>" + cells + "</Row>\n";
    }
    return text + "    </Back>\n  </Room>\n";
}

class ReachCheckTest : public campaignfixture::CampaignFolderTest {
protected:
    // Solves the campaign whose one room holds inside's lines, on a course
    // when course is set.
    bool Solve(const std::vector<std::string>& inside, bool course, gamecontent::ReachReport& report)
    {
        const std::string region = course ? "  <Region X=\"0\" Y=\"0\" Width=\"1\" Height=\"1\">\n"
                                            "    <Metadata><Speedrun Active=\"True\" Name=\"C\"/></Metadata>\n"
                                            "  </Region>\n"
                                          : "";
        return SolveMap(MapText(LedgeRoom(inside) + region), report);
    }

    // Solves the campaign whose one map, with the minimap, is mapText.
    bool SolveMap(const std::string& mapText, gamecontent::ReachReport& report)
    {
        const std::string campaign = folder + "/T.xml";
        qvtest::WriteBytes(campaign, "<?xml version=\"1.0\"?>\n<CampaignFile>\n  <Campaign ID=\"T\">\n"
                                     "    <Maps><Map Name=\"One\" Src=\"One.map\" Palette=\"P\">\n"
                                     "      <Metadata><Minimap Name=\"OneMap\"/></Metadata></Map></Maps>\n"
                                     "    <Palettes><Palette Name=\"P\" Src=\"P.bmp\"/></Palettes>\n"
                                     "    <Metadata><Entry MapName=\"One\" MapX=\"0\" MapY=\"0\"/></Metadata>\n"
                                     "  </Campaign>\n</CampaignFile>\n");
        qvtest::WriteBytes(folder + "/maps/One.xml", mapText);
        EXPECT_EQ(system(("mkdir -p " + folder + "/tilesets").c_str()), 0);
        qvtest::WriteBytes(folder + "/tilesets/P.xml",
                           "<?xml version=\"1.0\"?>\n<TileSet Image=\"P.pxa\">\n"
                           "  <Collision><Row>012</Row></Collision>\n</TileSet>\n");
        // The gate every run walks through from the entry: it lends the boots.
        qvtest::WriteBytes(folder + "/definitions/T_EntInst_00000020.xml",
                           "<?xml version=\"1.0\"?>\n<Entity>\n"
                           "  <Spatial><Position><Vector X=\"96\" Y=\"176\" Z=\"0\"/></Position></Spatial>\n"
                           "  <Collision><Event Name=\"OnTouch\"><Action Text=\"speedrun clear\"/>"
                           "<Action Text=\"speedrun grant 00020002\"/></Event></Collision>\n</Entity>\n");
        // A pushable block 32 units tall, placed where each test says.
        qvtest::WriteBytes(folder + "/definitions/T_EntInst_00000030.xml",
                           "<?xml version=\"1.0\"?>\n<Entity>\n"
                           "  <Spatial><Position><Vector X=\"" + std::to_string(blockX) + "\" Y=\"" +
                               std::to_string(blockY) + "\" Z=\"0\"/></Position></Spatial>\n"
                           "  <Collision Blocker=\"True\">\n"
                           "    <Primitive Type=\"Box\" Filter=\"1\"><Extents><Vector X=\"8\" Y=\"16\" Z=\"1\"/>"
                           "</Extents></Primitive>\n  </Collision>\n"
                           "  <Pusher CanBePushed=\"true\"/>\n  <Physics/>\n</Entity>\n");
        qvtest::WriteBytes(folder + "/definitions/T_Item.xml", campaignfixture::kItemDefinition);
        // The boots and the gloves as key items: the powerup each definition
        // grants.
        qvtest::WriteBytes(folder + "/definitions/T_Item_Boots.xml",
                           "<?xml version=\"1.0\"?>\n<Entity>\n"
                           "  <Grant Definition=\"T_Item_Boots\" Function=\"GrantItem\" Glyph=\"Springheel Boots\"/>\n"
                           "  <Action Text=\"set Player Powerup_00020002 True\"/>\n</Entity>\n");
        qvtest::WriteBytes(folder + "/definitions/T_Item_Gloves.xml",
                           "<?xml version=\"1.0\"?>\n<Entity>\n"
                           "  <Grant Definition=\"T_Item_Gloves\" Function=\"GrantItem\" Glyph=\"Spider Gloves\"/>\n"
                           "  <Action Text=\"set Player Powerup_00030001 True\"/>\n</Entity>\n");
        std::vector<SourceProblem> problems;
        gamecontent::CampaignSources sources;
        gamecontent::LocationTable table;
        const bool solved = sources.Load(campaign, folder + "/maps", folder + "/definitions", problems) &&
                            table.Read(sources, folder + "/definitions", problems) &&
                            gamecontent::CheckReach(sources, table, folder + "/definitions", folder + "/tilesets",
                                                    report, problems);
        EXPECT_TRUE(problems.empty()) << Report(problems);
        return solved;
    }

    // Room x (0 or 1) of two closed rooms side by side, each open to the
    // other, with inside's lines; with wallBottom >= 0 a wall two cells wide
    // from the ceiling down to that row stands in its middle.
    static std::string PairedRoom(int x, const std::string& inside, int wallBottom = -1)
    {
        std::string text = "  <Room X=\"" + std::to_string(x) + "\" Y=\"0\">\n" + inside;
        text += x == 0 ? "    <Edge Side=\"Right\" Kind=\"1\" Room=\"1,0\"/>\n"
                       : "    <Edge Side=\"Left\" Kind=\"1\" Room=\"0,0\"/>\n";
        text += "    <Back>\n";
        for (int row = 0; row < 28; ++row) {
            std::string cells(32, '.');
            if (row == 0 || row >= 26)
                cells = std::string(32, '#');
            cells[x == 0 ? 0 : 31] = '#';
            if (row <= wallBottom)
                std::fill_n(cells.begin() + 16, 2, '#');
            text.append("      <Row>").append(cells).append("</Row>\n");
        }
        return text + "    </Back>\n  </Room>\n";
    }

    int blockX = 0;
    int blockY = 0;

    static bool Unreached(const gamecontent::ReachReport& report)
    {
        for (const gamecontent::ReachFinding& finding : report.findings) {
            if (finding.fault.find("cannot be reached") != std::string::npos)
                return true;
        }
        return false;
    }
};

TEST_F(ReachCheckTest, ACourseIsRunWithWhatItLendsNotWithWhatThePlayerHolds)
{
    gamecontent::ReachReport plain;
    ASSERT_TRUE(Solve({}, false, plain));
    ASSERT_EQ(plain.locationNeeds.count(kLedge), 1u);
    uint32_t boots = 0;
    std::string unknown;
    ASSERT_TRUE(gamecontent::ParseNeeds("Springheel Boots", boots, unknown));
    EXPECT_EQ(plain.locationNeeds[kLedge], boots) << "off the course the ledge needs the boots";

    gamecontent::ReachReport lent;
    ASSERT_TRUE(Solve({"<Entity Id=\"00000020\"/>"}, true, lent));
    ASSERT_EQ(lent.locationNeeds.count(kLedge), 1u);
    EXPECT_EQ(lent.locationNeeds[kLedge], 0u) << "the course's gate lends the boots";
    EXPECT_FALSE(Unreached(lent));

    gamecontent::ReachReport bare;
    ASSERT_TRUE(Solve({}, true, bare));
    EXPECT_EQ(bare.locationNeeds.count(kLedge), 0u);
    EXPECT_TRUE(Unreached(bare)) << "on a course that lends nothing the player's own boots do not count";
}

struct BlockCase {
    const char* what;
    int x, y;           // the block's centre
    bool needsBoots;    // to reach the ledge
};

TEST_F(ReachCheckTest, APushableBlockIsStoodOnWhereItIsPlaced)
{
    uint32_t boots = 0;
    std::string unknown;
    ASSERT_TRUE(gamecontent::ParseNeeds("Springheel Boots", boots, unknown));
    // The ledge's wall rises from x 160; the floor is at y 208, the ledge's
    // top at 136. From the block's top (176) one jump reaches the ledge.
    const BlockCase cases[] = {
        {"on the floor against the ledge's wall", 152, 192, false},
        {"on the floor at the far side: it cannot be pushed to the ledge", 40, 192, true},
    };
    for (const BlockCase& test : cases) {
        blockX = test.x;
        blockY = test.y;
        gamecontent::ReachReport report;
        ASSERT_TRUE(Solve({"<Entity Id=\"00000030\"/>"}, false, report)) << test.what;
        ASSERT_EQ(report.locationNeeds.count(kLedge), 1u) << test.what;
        EXPECT_EQ(report.locationNeeds[kLedge], test.needsBoots ? boots : 0u) << test.what;
    }
}

// Two rooms side by side in one region with the minimap: the camera scrolls
// over both, so a gem high in the east room passes under the minimap while
// the Player walks the floor of the region's west side, far from the gem.
// Hung lower, it never does.
TEST_F(ReachCheckTest, AThingHighInARegionIsUnderTheMinimapWhileThePlayerStandsElsewhere)
{
    auto room = [](int x, const std::string& inside) { return PairedRoom(x, "    " + inside + "\n"); };
    const std::string region = "  <Region X=\"0\" Y=\"0\" Width=\"2\" Height=\"1\"/>\n";
    const struct {
        const char* at;
        bool under;
    } cases[] = {{"104,36", true}, {"104,72", false}};
    for (const auto& row : cases) {
        const std::string gem =
            std::string("<Location Id=\"00000002\" From=\"T_Item\" At=\"") + row.at + "\" Text=\"up high\"/>";
        const std::string map = campaignfixture::MapText(room(0, "") + room(1, gem) + region);
        gamecontent::ReachReport report;
        ASSERT_TRUE(SolveMap(map, report));
        bool under = false;
        for (const gamecontent::ReachFinding& finding : report.findings)
            under = under || finding.fault.find("under the HUD minimap while the Player stands") != std::string::npos;
        EXPECT_EQ(under, row.under) << row.at;
    }
}

// Two closed rooms side by side; in the east one a wall from the ceiling
// to 32 units over the floor, the gate of the group G under it and the
// location beyond. The switch of G, if any, is placed where each case says.
TEST_F(ReachCheckTest, AGateOpensOnceItsSwitchIsTouchedAndItsRegionIsBuiltAgain)
{
    auto room = [](int x, const std::string& inside) { return PairedRoom(x, inside, x == 1 ? 21 : -1); };
    qvtest::WriteBytes(folder + "/definitions/T_EntInst_00000040.xml",
                       "<?xml version=\"1.0\"?>\n<Entity>\n"
                       "  <Spatial><Position><Vector X=\"136\" Y=\"192\" Z=\"0\"/></Position></Spatial>\n"
                       "  <Collision Blocker=\"True\">\n"
                       "    <Primitive Type=\"Box\" Filter=\"1\"><Extents><Vector X=\"8\" Y=\"16\" Z=\"1\"/>"
                       "</Extents></Primitive>\n  </Collision>\n"
                       "  <Group Name=\"G\"/>\n</Entity>\n");
    const std::string gate = "    <Entity Id=\"00000040\"/>\n";
    const std::string beyond = "    <Location Id=\"00000003\" From=\"T_Item\" At=\"208,200\" Text=\"past the gate\"/>\n";
    const std::string lever = "    <Entity Id=\"00000041\"/>\n";
    const struct {
        const char* where;
        int switchRoom;  // -1: no switch
        int switchX;
        bool oneRegion;  // both rooms one region
        bool reached;
    } cases[] = {
        {"no switch", -1, 0, false, false},
        {"in the room before", 0, 64, false, true},
        {"before the gate: out of its region and back in", 1, 64, false, true},
        {"behind the gate", 1, 200, false, false},
        {"in the gate's region, never built again", 0, 64, true, false},
    };
    for (const auto& test : cases) {
        qvtest::WriteBytes(folder + "/definitions/T_EntInst_00000041.xml",
                           "<?xml version=\"1.0\"?>\n<Entity>\n"
                           "  <Spatial><Position><Vector X=\"" + std::to_string(test.switchX) +
                               "\" Y=\"200\" Z=\"0\"/></Position></Spatial>\n"
                               "  <Collision>\n"
                               "    <Primitive Type=\"Box\" Filter=\"1000\"><Extents><Vector X=\"6\" Y=\"6\" Z=\"1\"/>"
                               "</Extents></Primitive>\n"
                               "    <Event Name=\"OnTouch\"><Action Text=\"set Self Open 1\"/>"
                               "<Action Text=\"groupset Open\"/></Event>\n  </Collision>\n"
                               "  <Group Name=\"G\"/>\n</Entity>\n");
        const std::string region =
            test.oneRegion ? "  <Region X=\"0\" Y=\"0\" Width=\"2\" Height=\"1\"/>\n" : "";
        const std::string map = campaignfixture::MapText(room(0, test.switchRoom == 0 ? lever : "") +
                                                         room(1, gate + beyond + (test.switchRoom == 1 ? lever : "")) +
                                                         region);
        gamecontent::ReachReport report;
        ASSERT_TRUE(SolveMap(map, report)) << test.where;
        EXPECT_EQ(report.locationNeeds.count(0x00000003), test.reached ? 1u : 0u) << test.where;
        EXPECT_EQ(Unreached(report), !test.reached) << test.where;
    }
}

// The ledge's wall is climbed with the gloves as it is jumped with the
// boots: either will do, and the needs say so; taking one item away at a
// time would find that it needs nothing. Written needs that differ from
// those found are reported, on the room or on the location, in either
// direction.
TEST_F(ReachCheckTest, APlaceReachedWithEitherOfTwoItemsNeedsOneOfThemAndWrittenNeedsMustSaySo)
{
    gamecontent::NeedsWays either;
    std::string unknown;
    ASSERT_TRUE(gamecontent::ParseNeeds("Springheel Boots or Spider Gloves", either, unknown));
    ASSERT_EQ(either.size(), 2u);
    const std::string found = "the solver finds \"Springheel Boots or Spider Gloves\" (location)";
    const struct {
        const char* what;
        const char* roomNeeds;      // null: none written
        const char* locationNeeds;  // null: none written
        std::vector<std::string> findings;
    } cases[] = {
        {"written as found", nullptr, "Springheel Boots or Spider Gloves", {}},
        {"nothing written", nullptr, nullptr, {"written needs \"nothing\", " + found}},
        {"one of the two written", nullptr, "Spider Gloves", {"written needs \"Spider Gloves\", " + found}},
        // The location needs its room's needs too.
        {"a room that needs what it does not", "Springheel Boots", "Springheel Boots or Spider Gloves",
         {"written needs \"Springheel Boots\", the solver finds \"nothing\" (room)",
          "written needs \"Springheel Boots\", " + found}},
    };
    for (const auto& test : cases) {
        std::string map = MapText(LedgeRoom({}));
        if (test.locationNeeds != nullptr)
            map.replace(map.find("Text=\"on the ledge\""), 0, std::string("Needs=\"") + test.locationNeeds + "\" ");
        if (test.roomNeeds != nullptr) {
            const std::string room = "<Room X=\"0\" Y=\"0\"";
            map.replace(map.find(room) + room.size(), 0, std::string(" Needs=\"") + test.roomNeeds + "\"");
        }
        gamecontent::ReachReport report;
        ASSERT_TRUE(SolveMap(map, report)) << test.what;
        ASSERT_EQ(report.locationWays.count(kLedge), 1u) << test.what;
        EXPECT_EQ(report.locationWays[kLedge], either) << test.what;
        EXPECT_EQ(report.locationNeeds[kLedge], either.front()) << test.what << ": one way that suffices";
        std::vector<std::string> written;
        for (const gamecontent::ReachFinding& finding : report.findings) {
            if (finding.fault.find("written needs") != std::string::npos)
                written.push_back(finding.fault + (finding.what.empty() ? " (room)" : " (location)"));
        }
        EXPECT_EQ(written, test.findings) << test.what << "\n" << gamecontent::ReachReportText(report);
    }
}

// A room drawn as 28 rows of 32 cells ('#' solid, '^' hazard, '.' empty),
// with inside's lines before the layer.
std::string DrawnRoom(int x, int y, const std::vector<std::string>& rows, const std::string& inside = "")
{
    std::string text = "  <Room X=\"" + std::to_string(x) + "\" Y=\"" + std::to_string(y) + "\">\n";
    if (!inside.empty())
        text += "    " + inside + "\n";
    text += "    <Back>\n";
    for (const std::string& row : rows)
        text += "      <Row>" + row + "</Row>\n";
    return text + "    </Back>\n  </Room>\n";
}

using walledroom::Carve;
using walledroom::Walled;

TEST_F(ReachCheckTest, ARoofOpenedOverAClimbableChimneyIsAWayOutUnlessARoomLiesAbove)
{
    // A chimney four cells wide whose walls the gloves climb, from the
    // ceiling down to row 18; the entry falls to the floor below it.
    const std::vector<Carve> chimney = {{13, 13, 1, 18, '#'}, {18, 18, 1, 18, '#'}};
    std::vector<Carve> opened = chimney;
    opened.push_back({14, 17, 0, 0, '.'});
    // Above: a room whose floor has the same hole, to drop back through.
    const std::string above = DrawnRoom(0, -1, Walled({{14, 17, 26, 27, '.'}}));
    const struct {
        const char* what;
        std::vector<Carve> room;
        std::string more;
        bool escapes;
    } cases[] = {
        {"the roof closed", chimney, "", false},
        {"the roof open, nothing above", opened, "", true},
        {"the roof open under a room", opened, above, false},
    };
    for (const auto& test : cases) {
        gamecontent::ReachReport report;
        ASSERT_TRUE(SolveMap(MapText(DrawnRoom(0, 0, Walled(test.room)) + test.more), report)) << test.what;
        std::vector<std::string> escapes;
        for (const gamecontent::ReachFinding& finding : report.findings) {
            if (finding.fault.find("can rise out of the picture") != std::string::npos ||
                finding.fault.find("can leave by") != std::string::npos)
                escapes.push_back(std::to_string(finding.room.second) + ": " + finding.fault);
        }
        const std::vector<std::string> expected =
            test.escapes ? std::vector<std::string>{"0: the Player can rise out of the picture through the Top "
                                                    "side (at x 120), which has no room above it"}
                         : std::vector<std::string>{};
        EXPECT_EQ(escapes, expected) << test.what << "\n" << gamecontent::ReachReportText(report);
    }
}

TEST_F(ReachCheckTest, APlaceWithNoWayOutIsATrapUnlessAHazardOrADoorLiesThere)
{
    // A door back to the entry's room, at the bottom of a room below it.
    qvtest::WriteBytes(folder + "/definitions/T_EntInst_00000040.xml",
                       "<?xml version=\"1.0\"?>\n<Entity>\n"
                       "  <Spatial><Position><Vector X=\"200\" Y=\"200\" Z=\"0\"/></Position></Spatial>\n"
                       "  <Collision><Primitive Type=\"Box\" Filter=\"80000\"><Extents><Vector X=\"8\" Y=\"8\" Z=\"1\"/>"
                       "</Extents></Primitive></Collision>\n"
                       "  <Teleport Map=\"One\" MapX=\"0\" MapY=\"0\"/>\n</Entity>\n");
    const std::string door = "<Entity Id=\"00000040\"/>";

    // The entry's room, open on the right onto a room whose floor is a
    // step higher (y 96), with a pit 112 units deep in it: deeper than a
    // double jump rises, with walls nothing climbs without the gloves.
    const std::vector<std::string> entry = Walled({{1, 31, 1, 15, '.'}, {0, 31, 16, 25, '#'}});
    const std::vector<std::string> pit = Walled({{0, 30, 1, 11, '.'}, {0, 30, 12, 25, '#'}, {10, 13, 12, 25, '.'}});
    std::vector<std::string> spikedPit = pit;
    spikedPit[25].replace(10, 4, "^^^^");
    // The entry's room with a hole in its floor, down into a room below
    // whose floor lies 208 units under the hole; that one's floor may have
    // a hole of its own into a third room.
    const std::vector<std::string> holed = Walled({{4, 7, 26, 27, '.'}});
    const std::vector<std::string> shaft = Walled({{4, 7, 0, 1, '.'}});
    const std::vector<std::string> shaftHoled = Walled({{4, 7, 0, 1, '.'}, {20, 23, 26, 27, '.'}});
    const std::vector<std::string> shaftLower = Walled({{20, 23, 0, 1, '.'}});

    enum Found { kNone, kTrap, kDeadEnd };
    const struct {
        const char* what;
        std::string rooms;
        Found right, below, further;  // in rooms 1,0; 0,1; 0,2
    } cases[] = {
        {"a pit with no way out", DrawnRoom(0, 0, entry) + DrawnRoom(1, 0, pit), kTrap, kNone, kNone},
        {"the same pit with spikes at its bottom", DrawnRoom(0, 0, entry) + DrawnRoom(1, 0, spikedPit), kNone, kNone,
         kNone},
        {"a drop into a room with no way out", DrawnRoom(0, 0, holed) + DrawnRoom(0, 1, shaft), kNone, kTrap, kNone},
        {"a drop into a room with a door", DrawnRoom(0, 0, holed) + DrawnRoom(0, 1, shaft, door), kNone, kNone, kNone},
        {"a drop into a room that drops into one with no way out",
         DrawnRoom(0, 0, holed) + DrawnRoom(0, 1, shaftHoled) + DrawnRoom(0, 2, shaftLower), kNone, kDeadEnd, kTrap},
        {"two drops to a door", DrawnRoom(0, 0, holed) + DrawnRoom(0, 1, shaftHoled) + DrawnRoom(0, 2, shaftLower, door),
         kNone, kNone, kNone},
    };
    for (const auto& test : cases) {
        gamecontent::ReachReport report;
        ASSERT_TRUE(SolveMap(MapText(test.rooms), report)) << test.what;
        std::map<gamecontent::RoomKey, Found> found;
        for (const gamecontent::ReachFinding& finding : report.findings) {
            if (finding.fault.find("no way on, hazard or pit") != std::string::npos)
                found[finding.room] = kTrap;
            else if (finding.fault.find("cannot get back from") != std::string::npos)
                found[finding.room] = kDeadEnd;
        }
        const std::pair<gamecontent::RoomKey, Found> expected[] = {
            {{0, 0}, kNone}, {{1, 0}, test.right}, {{0, 1}, test.below}, {{0, 2}, test.further}};
        for (const auto& [room, kind] : expected)
            EXPECT_EQ(found.count(room) != 0 ? found[room] : kNone, kind)
                << test.what << ", room " << room.first << "," << room.second << "\n"
                << gamecontent::ReachReportText(report);
    }
}

// Two rooms: the entry's room, with a gem on its floor, spikes in its west
// corner and the ledge of LedgeRoom, above which its east wall opens into a
// room whose floor is the ledge's top, with a gem of its own. That room and
// its gem are reached with the boots or the gloves; the entry's gem with
// nothing. Written needs that say less than that (nothing on the room, only
// the gloves on its gem) are each reported at their own source line, and
// written needs that agree are not.
TEST_F(ReachCheckTest, WrittenNeedsThatDifferFromWhatIsFoundAreReportedWhereTheyAreWritten)
{
    const std::string floorGem = "<Location Id=\"00000002\" From=\"T_Item\" At=\"64,200\" Text=\"on the floor\"/>";
    // With nothing held the spikes are the entry room's way on: no trap.
    const std::vector<std::string> entryRows =
        Walled({{20, 30, 17, 25, '#'}, {31, 31, 1, 16, '.'}, {1, 2, 25, 25, '^'}});
    const std::vector<std::string> upperRows = Walled({{1, 30, 17, 25, '#'}, {0, 0, 1, 16, '.'}});
    const std::string found = "the solver finds \"Springheel Boots or Spider Gloves\"";
    const struct {
        const char* what;
        const char* roomNeeds;  // on the upper room
        const char* gemNeeds;   // on its gem, beside the room's
        std::vector<std::string> findings;  // "ROOM" and "GEM" stand for their source lines
    } cases[] = {
        {"written as found", "Springheel Boots or Spider Gloves", "", {}},
        {"written short of what is found", "", "Spider Gloves",
         {"ROOM: One (1, 0): written needs \"nothing\", " + found,
          "GEM: One (1, 0), location 00000003 (up there, at 128,116): written needs \"Spider Gloves\", " + found}},
    };
    for (const auto& test : cases) {
        const std::string upperGem = std::string("<Location Id=\"00000003\" From=\"T_Item\" At=\"128,116\"") +
                                     (*test.gemNeeds != '\0' ? std::string(" Needs=\"") + test.gemNeeds + "\"" : "") +
                                     " Text=\"up there\"/>";
        std::string map = MapText(DrawnRoom(0, 0, entryRows, floorGem) + DrawnRoom(1, 0, upperRows, upperGem));
        if (*test.roomNeeds != '\0') {
            const std::string room = "<Room X=\"1\" Y=\"0\"";
            map.replace(map.find(room) + room.size(), 0, std::string(" Needs=\"") + test.roomNeeds + "\"");
        }
        // The source lines the findings must name (1-based).
        auto lineOf = [&map](const std::string& text) {
            const std::string before = map.substr(0, map.find(text));
            return std::to_string(std::count(before.begin(), before.end(), '\n') + 1);
        };
        const std::string path = folder + "/maps/One.xml";
        const std::pair<std::string, std::string> sourceLines[] = {
            {"ROOM", path + ":" + lineOf("<Room X=\"1\"")}, {"GEM", path + ":" + lineOf("Id=\"00000003\"")}};

        gamecontent::ReachReport report;
        ASSERT_TRUE(SolveMap(map, report)) << test.what;
        std::vector<std::string> expected;
        for (std::string finding : test.findings) {
            for (const auto& [name, source] : sourceLines) {
                if (finding.compare(0, name.size(), name) == 0)
                    finding.replace(0, name.size(), source);
            }
            expected.push_back(finding);
        }
        std::vector<std::string> reported;
        for (const gamecontent::ReachFinding& finding : report.findings)
            reported.push_back(finding.Text());
        EXPECT_EQ(reported, expected) << test.what;
        EXPECT_EQ(report.locationNeeds.count(0x00000002), 1u) << test.what;
        EXPECT_EQ(report.locationNeeds[0x00000002], 0u) << test.what << ": the entry's gem needs nothing";
    }
}

// The overworld is stepped through as the game steps it there. A pad in
// the entry's room leads onto an overworld room whose east part, with a gem
// and the way out to a last room (a gem in it too), lies behind a hedge:
// through a gap in the hedge both gems are reached; with the gap closed, or
// flooded for a player with no suit, neither is, nor the room behind the
// way out.
TEST_F(ReachCheckTest, TheOverworldIsSteppedThroughAndWhatItsWallsOrWaterShutOffIsUnreached)
{
    const std::string definitions = folder + "/definitions/";
    qvtest::WriteBytes(definitions + "T_EntInst_00000050.xml",
                       "<?xml version=\"1.0\"?>\n<Entity>\n"
                       "  <Spatial><Position><Vector X=\"128\" Y=\"200\" Z=\"0\"/></Position></Spatial>\n"
                       "  <Collision><Primitive Type=\"Box\" Filter=\"1000\"><Extents><Vector X=\"8\" Y=\"8\" Z=\"1\"/>"
                       "</Extents></Primitive></Collision>\n"
                       "  <Teleport Map=\"World\" MapX=\"0\" MapY=\"0\" Entity=\"Arrive\"/>\n</Entity>\n");
    for (const auto& [id, name, x, y] : {std::make_tuple("51", "Arrive", 40, 200), std::make_tuple("52", "Back", 40, 200)})
        qvtest::WriteBytes(definitions + "T_EntInst_000000" + id + ".xml",
                           std::string("<?xml version=\"1.0\"?>\n<Entity>\n  <Spatial><Position><Vector X=\"") +
                               std::to_string(x) + "\" Y=\"" + std::to_string(y) +
                               "\" Z=\"0\"/></Position></Spatial>\n  <Name Name=\"" + name + "\"/>\n</Entity>\n");
    qvtest::WriteBytes(definitions + "T_Item.xml", campaignfixture::kItemDefinition);
    // Every run of the search holds the snorkel: it swims the platform maps'
    // water, never the overworld's.
    qvtest::WriteBytes(definitions + "T_Item_Snorkel.xml",
                       "<?xml version=\"1.0\"?>\n<Entity>\n"
                       "  <Grant Definition=\"T_Item_Snorkel\" Function=\"GrantItem\" Glyph=\"Magic Snorkel\"/>\n"
                       "  <Action Text=\"set Player Powerup_00060001 True\"/>\n</Entity>\n");
    qvtest::WriteBytes(folder + "/T.xml",
                       "<?xml version=\"1.0\"?>\n<CampaignFile>\n  <Campaign ID=\"T\">\n"
                       "    <Maps><Map Name=\"One\" Src=\"One.map\" Palette=\"P\">"
                       "<Metadata><Minimap Name=\"OneMap\"/></Metadata></Map>\n"
                       "      <Map Name=\"World\" Src=\"World.map\" Palette=\"P\">"
                       "<Metadata><Overworld/><Minimap Name=\"WorldMap\"/></Metadata></Map></Maps>\n"
                       "    <Palettes><Palette Name=\"P\" Src=\"P.bmp\"/></Palettes>\n"
                       "    <Metadata><Entry MapName=\"One\" MapX=\"0\" MapY=\"0\"/></Metadata>\n"
                       "  </Campaign>\n</CampaignFile>\n");
    ASSERT_EQ(system(("mkdir -p " + folder + "/tilesets").c_str()), 0);
    qvtest::WriteBytes(folder + "/tilesets/P.xml", "<?xml version=\"1.0\"?>\n<TileSet Image=\"P.pxa\">\n"
                                                   "  <Collision><Row>0124</Row></Collision>\n</TileSet>\n");
    const std::string legend = "  <Legend><Cell Code=\".\"/><Cell Code=\"#\" Tile=\"1,0\"/><Cell Code=\"^\" Tile=\"2,0\"/>"
                               "<Cell Code=\"~\" Tile=\"3,0\"/></Legend>\n";
    qvtest::WriteBytes(folder + "/maps/One.xml",
                       "<?xml version=\"1.0\"?>\n<Map Version=\"4.0\" Campaign=\"T\">\n" + legend +
                           DrawnRoom(0, 0, Walled({}), "<Entity Id=\"00000050\"/>") +
                           DrawnRoom(5, 0, Walled({}),
                                     "<Entity Id=\"00000052\"/>\n    <Location Id=\"00000002\" From=\"T_Item\" "
                                     "At=\"128,200\" Text=\"past the way out\"/>") +
                           "</Map>\n");

    const struct {
        const char* what;
        char gap;  // the cells of the gap in the hedge
        bool reached;
    } cases[] = {
        {"a gap in the hedge", '.', true},
        {"the hedge closed", '#', false},
        {"the gap flooded", '~', false},
    };
    for (const auto& test : cases) {
        // Walled all round but for the way out east (y 96 to 128); the hedge
        // two cells wide at x 152, its gap at y 160 to 192.
        std::vector<std::string> rows(28, "#..................##..........#");
        rows[0] = rows[27] = std::string(32, '#');
        for (int row = 12; row <= 15; ++row)
            rows[size_t(row)][31] = '.';
        for (int row = 20; row <= 23; ++row)
            rows[size_t(row)].replace(19, 2, 2, test.gap);
        qvtest::WriteBytes(folder + "/maps/World.xml",
                           "<?xml version=\"1.0\"?>\n<Map Version=\"4.0\" Campaign=\"T\">\n" + legend +
                               DrawnRoom(0, 0, rows,
                                         "<Entity Id=\"00000051\"/>\n"
                                         "    <Location Id=\"00000001\" From=\"T_Item\" At=\"200,56\" Text=\"in the field\"/>\n"
                                         "    <Edge Side=\"Right\" Kind=\"0\" Room=\"5,0\" Map=\"One\" Entity=\"Back\" "
                                         "Door=\"true\"/>") +
                               "</Map>\n");
        std::vector<SourceProblem> problems;
        gamecontent::CampaignSources sources;
        gamecontent::LocationTable table;
        gamecontent::ReachReport report;
        ASSERT_TRUE(sources.Load(folder + "/T.xml", folder + "/maps", folder + "/definitions", problems) &&
                    table.Read(sources, folder + "/definitions", problems) &&
                    gamecontent::CheckReach(sources, table, folder + "/definitions", folder + "/tilesets", report,
                                            problems))
            << test.what << "\n" << Report(problems);
        std::vector<std::string> unreached;
        std::vector<std::string> water;
        for (const gamecontent::ReachFinding& finding : report.findings) {
            if (finding.fault.find("cannot be reached") != std::string::npos)
                unreached.push_back(finding.map + " " + std::to_string(finding.room.first));
            if (finding.fault.find("no step into its water") != std::string::npos)
                water.push_back(finding.map + " " + std::to_string(finding.room.first) + ": " + finding.fault);
        }
        std::sort(unreached.begin(), unreached.end());
        const std::vector<std::string> expected =
            test.reached ? std::vector<std::string>{} : std::vector<std::string>{"One 5", "World 0"};
        EXPECT_EQ(unreached, expected) << test.what << "\n" << gamecontent::ReachReportText(report);
        EXPECT_EQ(report.locationWays.count(0x00000001), test.reached ? 1u : 0u) << test.what;
        // The flooded gap is named by its map and rows.
        const std::vector<std::string> expectedWater =
            test.gap == '~' ? std::vector<std::string>{"World 0: no step into its water is taken (rows 20-22), "
                                                       "whatever the Player holds: the way on may lie past it"}
                            : std::vector<std::string>{};
        EXPECT_EQ(water, expectedWater) << test.what;
    }
}

}  // namespace
