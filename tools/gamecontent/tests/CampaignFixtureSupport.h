#pragma once
// Small campaigns written into a temporary folder for the checks of whole
// campaigns (links, locations, needs): rooms with a floor and what a test
// puts in them, maps of such rooms, and the folder with its "maps" and
// "definitions".

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/tests/TempFolderSupport.h"
#include "tools/gamecontent/SourceText.h"

namespace campaignfixture {

// The game's own content sources.
inline const std::string kContent = QV_SOURCE_DIR "/content/game";

// A check's problems, one a line, for a failure's message.
inline std::string Report(const std::vector<gamecontent::SourceProblem>& problems)
{
    std::string report;
    for (const gamecontent::SourceProblem& problem : problems)
        report += problem.Text() + "\n";
    return report;
}

// A room of 28 rows, the last one floor, with inside's lines before the
// layer; attributes go on the <Room> element.
inline std::string Room(int x, int y, const std::vector<std::string>& inside, const std::string& attributes = "")
{
    std::string text = "  <Room X=\"" + std::to_string(x) + "\" Y=\"" + std::to_string(y) + "\"" +
                       (attributes.empty() ? "" : " " + attributes) + ">\n";
    for (const std::string& line : inside)
        text += "    " + line + "\n";
    text += "    <Back>\n";
    for (int row = 0; row < 28; ++row)
        text += "      <Row>" + std::string(32, row == 27 ? '#' : '.') + "</Row>\n";
    return text + "    </Back>\n  </Room>\n";
}

// A map of campaign "T" holding rooms (and regions) as given.
inline std::string MapText(const std::string& rooms)
{
    return "<?xml version=\"1.0\"?>\n<Map Version=\"4.0\" Campaign=\"T\">\n"
           "  <Legend><Cell Code=\".\"/><Cell Code=\"#\" Tile=\"1,0\"/><Cell Code=\"^\" Tile=\"2,0\"/></Legend>\n" +
           rooms + "</Map>\n";
}

// "T_Item": an ordinary item of the randomizer, a gem, that locations are
// made from.
inline const char* const kItemDefinition =
    "<?xml version=\"1.0\"?>\n<Entity Kind=\"item\">\n"
    "  <Randomizer Stable=\"false\">\n"
    "    <Opportunity ID=\"\"><Grant Definition=\"T_Item\" Function=\"Grant\" Glyph=\"Gem\"/></Opportunity>\n"
    "  </Randomizer>\n  <Delete/>\n</Entity>\n";

// A temporary folder with "maps" and "definitions", removed at the end.
class CampaignFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = qvtest::MakeTempFolder("/tmp/qv-campaign-XXXXXX");
        ASSERT_FALSE(folder.empty());
        ASSERT_EQ(system(("mkdir -p " + folder + "/maps " + folder + "/definitions").c_str()), 0);
    }
    void TearDown() override { qvtest::RemoveTree(folder); }

    std::string folder;
};

}  // namespace campaignfixture
