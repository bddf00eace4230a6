// The layout checks: the demo campaign's rooms meet with matching borders
// and no two are alike; a small map of two rooms side by side (or one above
// the other) is refused for each pair of unlike cells at the shared edge
// that would build a face, and a room copied with a few cells changed is
// refused as alike, naming the source and line; the program stamps only a
// campaign that passes.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/tests/TempFolderSupport.h"
#include "tools/gamecontent/LayoutCheck.h"
#include "tools/gamecontent/tests/CampaignFixtureSupport.h"

namespace {

using gamecontent::SourceProblem;

using campaignfixture::kContent;

using campaignfixture::Report;

// Rows of a room: a floor, a wall on the left, and a band of four rows of
// platforms whose place the seed (0 to 3) chooses, so that rooms of
// different seeds differ in 224 cells.
std::vector<std::string> Rows(int seed)
{
    std::vector<std::string> rows(28, std::string(32, '.'));
    rows[27] = std::string(32, '#');
    for (int row = 0; row < 27; ++row)
        rows[size_t(row)][0] = '#';
    for (int row = 2 + seed * 6; row < 6 + seed * 6; ++row) {
        for (int column = 2; column < 30; ++column)
            rows[size_t(row)][size_t(column)] = '=';
    }
    return rows;
}

std::string RoomText(int x, int y, const std::vector<std::string>& rows)
{
    std::string text = "  <Room X=\"" + std::to_string(x) + "\" Y=\"" + std::to_string(y) + "\">\n    <Back>\n";
    for (const std::string& row : rows)
        text += "      <Row>" + row + "</Row>\n";
    return text + "    </Back>\n  </Room>\n";
}

class LayoutCheckTest : public campaignfixture::CampaignFolderTest {
protected:
    // Writes campaign "T" of one map holding the rooms; answers its path.
    std::string Write(const std::string& rooms)
    {
        const std::string campaign = folder + "/T.xml";
        qvtest::WriteBytes(campaign, "<?xml version=\"1.0\"?>\n<CampaignFile>\n  <Campaign ID=\"T\">\n"
                                     "    <Maps><Map Name=\"One\" Src=\"One.map\" Palette=\"P\"/></Maps>\n"
                                     "    <Palettes><Palette Name=\"P\" Src=\"P.bmp\"/></Palettes>\n"
                                     "    <Metadata><Entry MapName=\"One\" MapX=\"0\" MapY=\"0\"/></Metadata>\n"
                                     "  </Campaign>\n</CampaignFile>\n");
        // Empty, solid, platform, water, solid that cannot be hugged.
        qvtest::WriteBytes(folder + "/maps/One.xml",
                           "<?xml version=\"1.0\"?>\n<Map Version=\"4.0\" Campaign=\"T\">\n"
                           "  <Legend><Cell Code=\".\"/><Cell Code=\"#\" Tile=\"1,0\"/><Cell Code=\"=\" Tile=\"2,0\"/>"
                           "<Cell Code=\"~\" Tile=\"3,0\"/><Cell Code=\"x\" Tile=\"4,0\"/></Legend>\n" +
                               rooms + "</Map>\n");
        EXPECT_EQ(system(("mkdir -p " + folder + "/tilesets").c_str()), 0);
        qvtest::WriteBytes(folder + "/tilesets/P.xml", "<?xml version=\"1.0\"?>\n<TileSet Image=\"P.pxa\">\n"
                                                       "  <Collision><Row>01347</Row></Collision>\n</TileSet>\n");
        return campaign;
    }

    bool Check(const std::string& campaign, std::vector<SourceProblem>& problems)
    {
        gamecontent::CampaignSources sources;
        gamecontent::CampaignCells cells;
        if (!sources.Load(campaign, folder + "/maps", folder + "/definitions", problems) ||
            !cells.Load(sources, folder + "/tilesets", problems))
            return false;
        gamecontent::CheckRoomBorders(sources, cells, problems);
        gamecontent::CheckRoomLikeness(sources, cells, problems);
        return problems.empty();
    }
};

TEST_F(LayoutCheckTest, TheDemoCampaignsRoomsMeetAndDiffer)
{
    std::vector<SourceProblem> problems;
    gamecontent::CampaignSources sources;
    gamecontent::CampaignCells cells;
    ASSERT_TRUE(sources.Load(kContent + "/campaigns/HXB.xml", kContent + "/maps", kContent + "/definitions", problems) &&
                cells.Load(sources, kContent + "/tilesets", problems))
        << Report(problems);
    gamecontent::CheckRoomBorders(sources, cells, problems);
    gamecontent::CheckRoomLikeness(sources, cells, problems);
    EXPECT_TRUE(problems.empty()) << Report(problems);
}

TEST_F(LayoutCheckTest, UnlikeCellsAtASharedEdgeAreRefusedUnlessTheyBuildNoFace)
{
    struct Case {
        const char* what;
        char left;   // cells 10..12 of the left room's right column (or the upper room's bottom row)
        char right;  // ... and of its neighbour's left column (or top row)
        bool below;  // the neighbour lies below, not to the right
        bool refused;
    };
    const Case cases[] = {
        {"the same cells", '#', '#', false, false},
        {"solid beside empty", '#', '.', false, true},
        {"empty beside solid", '.', '#', false, true},
        {"two solids of different types", '#', 'x', false, false},
        {"a platform beside empty", '=', '.', false, false},
        {"water beside empty", '~', '.', false, true},
        {"a platform beside solid", '=', '#', false, true},
        {"solid over empty", '#', '.', true, true},
        {"a platform over empty", '=', '.', true, false},
        {"empty over water", '.', '~', true, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> first = Rows(0);
        std::vector<std::string> second = Rows(2);
        for (int along = 10; along <= 12; ++along) {
            if (c.below) {
                first[27][size_t(along)] = c.left;
                second[0][size_t(along)] = c.right;
            } else {
                first[size_t(along)][31] = c.left;
                second[size_t(along)][0] = c.right;
            }
        }
        // Elsewhere along the edge the cells match: the neighbour's wall
        // gives way to the first room's open side, or its top row carries
        // on the upper room's floor.
        if (!c.below) {
            for (int row = 0; row < 27; ++row)
                second[size_t(row)][0] = row >= 10 && row <= 12 ? c.right : '.';
        } else {
            for (int column = 0; column < 32; ++column) {
                if (column < 10 || column > 12)
                    second[0][size_t(column)] = first[27][size_t(column)];
            }
        }
        const std::string rooms = RoomText(0, 0, first) + RoomText(c.below ? 0 : 1, c.below ? 1 : 0, second);
        std::vector<SourceProblem> problems;
        EXPECT_EQ(Check(Write(rooms), problems), !c.refused) << c.what << "\n" << Report(problems);
        if (!c.refused || problems.empty())
            continue;
        ASSERT_EQ(problems.size(), 1u) << c.what << "\n" << Report(problems);
        EXPECT_EQ(problems[0].line, 4) << c.what << ": the line of the room left of or above the edge";
        const std::string expected = c.below ? "the bottom edge of room (0, 0) of \"One\" and the top edge of room (0, 1)"
                                             : "the right edge of room (0, 0) of \"One\" and the left edge of room (1, 0)";
        EXPECT_NE(problems[0].message.find(expected), std::string::npos) << c.what << ": " << problems[0].message;
        EXPECT_NE(problems[0].message.find("differ in 3 cells (the first at " +
                                           std::string(c.below ? "column" : "row") + " 10)"),
                  std::string::npos)
            << c.what << ": " << problems[0].message;
    }
}

TEST_F(LayoutCheckTest, ARoomCopiedWithAFewCellsChangedIsAlike)
{
    // Far apart, so that no border is shared; the copy differs in a block of
    // changed cells, just under and just at the limit.
    for (const int changed : {gamecontent::kLikeCells - 1, gamecontent::kLikeCells}) {
        std::vector<std::string> copy = Rows(1);
        int left = changed;
        for (int row = 1; row < 27 && left > 0; ++row) {
            for (int column = 5; column < 25 && left > 0; ++column, --left)
                copy[size_t(row)][size_t(column)] = copy[size_t(row)][size_t(column)] == '.' ? '#' : '.';
        }
        std::vector<SourceProblem> problems;
        const bool passed = Check(Write(RoomText(0, 0, Rows(1)) + RoomText(5, 5, copy)), problems);
        if (changed >= gamecontent::kLikeCells) {
            EXPECT_TRUE(passed) << Report(problems);
            continue;
        }
        EXPECT_FALSE(passed);
        ASSERT_EQ(problems.size(), 1u) << Report(problems);
        EXPECT_NE(problems[0].message.find("room (5, 5) of \"One\" has the collision layout of room (0, 0) of \"One\" "
                                           "but for " +
                                           std::to_string(changed) + " of 896 cells"),
                  std::string::npos)
            << problems[0].message;
        EXPECT_GT(problems[0].line, 4);
    }
}

TEST_F(LayoutCheckTest, TheProgramStampsOnlyACampaignWhoseRoomsMeetAndDiffer)
{
    std::vector<std::string> unlike = Rows(2);
    unlike[5][0] = '.';
    const std::string stamp = folder + "/layouts.checked";
    const std::string errors = folder + "/stderr.txt";
    auto run = [&](const std::string& campaign) {
        const std::string command = std::string(QV_GAMECONTENT_PATH " layouts ") + campaign + " " + folder +
                                    "/maps " + folder + "/definitions " + folder + "/tilesets " + stamp + " 2> " +
                                    errors;
        const int status = system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(Write(RoomText(0, 0, Rows(0)) + RoomText(1, 0, unlike))), 1);
    EXPECT_NE(qvtest::ReadBytes(errors).find("One.xml:4: the right edge of room (0, 0)"), std::string::npos)
        << qvtest::ReadBytes(errors);
    EXPECT_TRUE(qvtest::ReadBytes(stamp).empty());

    std::vector<std::string> matching = Rows(2);
    for (int row = 0; row < 27; ++row)
        matching[size_t(row)][0] = '.';
    std::vector<std::string> first = Rows(0);
    EXPECT_EQ(run(Write(RoomText(0, 0, first) + RoomText(1, 0, matching))), 0) << qvtest::ReadBytes(errors);
    EXPECT_EQ(qvtest::ReadBytes(stamp), "layouts checked\n");
}

}  // namespace
