// The campaign link check: the demo campaign's sources hold together, and a
// small campaign of two maps (a door to the other map, edges, a pad) is
// refused for each way a link can lead nowhere, naming the source and line
// of the link; the program reports every broken link and writes its stamp
// only when there is none.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/tests/TempFolderSupport.h"
#include "tools/gamecontent/LinkCheck.h"
#include "tools/gamecontent/tests/CampaignFixtureSupport.h"

namespace {

using campaignfixture::kContent;

// What the small campaign's links say; each case breaks one of them.
struct Links {
    // The campaign's entry.
    std::string entry = "MapName=\"One\" MapX=\"0\" MapY=\"0\"";
    // Room (0, 0) of "One": its right edge, and a second edge.
    std::string rightEdge = "Side=\"Right\" Kind=\"1\" Room=\"1,0\"";
    // Empty by default, in which case Write puts only the right edge into room (0, 0); a case sets
    // it to give that room a second edge.
    std::string topEdge;
    // The door of room (1, 0) of "One", into "Two Map".
    std::string doorTeleport = "Map=\"Two Map\" MapX=\"0\" MapY=\"0\" Entity=\"Arrival\" Wipe=\"true\"";
    // A second target of the door, by name.
    std::string namedTeleport;
};

using campaignfixture::MapText;
using campaignfixture::Room;

// Builds the small campaign from a Links in the fixture's folder, checks it either in process or
// through the built program, and keeps what the program wrote to standard error.
class LinkCheckTest : public campaignfixture::CampaignFolderTest {
protected:
    // Writes the campaign "T" with the links; answers its path.
    std::string Write(const Links& links) {
        const std::string campaign = folder + "/T.xml";
        // Every call rewrites all of the campaign's files, so the cases of one test can run one
        // after another in the same folder without any cleanup between them.
        qvtest::WriteBytes(campaign, "<?xml version=\"1.0\"?>\n<CampaignFile>\n  <Campaign ID=\"T\">\n"
                                     "    <Maps>\n      <Map Name=\"One\" Src=\"One.map\"/>\n"
                                     "      <Map Name=\"Two Map\" Src=\"Two.map\"/>\n    </Maps>\n"
                                     "    <Metadata><Entry " +
                                         links.entry + "/></Metadata>\n  </Campaign>\n</CampaignFile>\n");
        std::vector<std::string> firstRoom = {"<Edge " + links.rightEdge + "/>"};
        if (!links.topEdge.empty())
            firstRoom.push_back("<Edge " + links.topEdge + "/>");
        // Map "One" has rooms (0, 0), (1, 0) and (0, -1), with the door entity 00000001 in (1, 0).
        // Room (0, -1) exists too, so in the Top-point case the only problem expected is the point
        // outside the room.
        qvtest::WriteBytes(folder + "/maps/One.xml",
                           MapText(Room(0, 0, firstRoom) + Room(1, 0, {"<Entity Id=\"00000001\"/>"}) +
                                   Room(0, -1, {})));
        // Map "Two Map" is read from Two.xml and holds only room (0, 0), with entity 00000002,
        // which the next definition names "Arrival".
        qvtest::WriteBytes(folder + "/maps/Two.xml", MapText(Room(0, 0, {"<Entity Id=\"00000002\"/>"})));
        // The door's definition holds its first teleport, an optional second one, then the Door
        // child. Its file name joins the campaign ID "T" with the entity ID.
        std::string door = "<?xml version=\"1.0\"?>\n<Entity>\n  <Spatial/>\n  <Teleport " + links.doorTeleport +
                           "/>\n";
        if (!links.namedTeleport.empty())
            door += "  <Teleport " + links.namedTeleport + "/>\n";
        qvtest::WriteBytes(folder + "/definitions/T_EntInst_00000001.xml", door + "  <Door/>\n</Entity>\n");
        // Entity 00000002 carries the name "Arrival", which the default door teleport targets, so
        // the unbroken campaign passes.
        qvtest::WriteBytes(folder + "/definitions/T_EntInst_00000002.xml",
                           "<?xml version=\"1.0\"?>\n<Entity>\n  <Spatial/>\n  <Name Name=\"Arrival\"/>\n</Entity>\n");
        return campaign;
    }

    // Checks in process against the maps and definitions subfolders of the fixture's folder. The
    // caller clears problems between checks, as the case loop does.
    bool Check(const std::string& campaign, std::vector<gamecontent::SourceProblem>& problems) {
        return gamecontent::CheckCampaignLinks(campaign, folder + "/maps", folder + "/definitions", problems);
    }

    static bool FileExists(const std::string& path) {
        FILE* file = fopen(path.c_str(), "rb");
        if (file != nullptr)
            fclose(file);
        return file != nullptr;
    }

    // Runs the built program's links command with stderr sent to a file. It keeps that file's text
    // in stderrText and answers the exit code, or -1 when the program did not exit normally.
    int RunProgram(const std::string& campaign, const std::string& stamp) {
        const std::string errors = folder + "/stderr.txt";
        const std::string command = std::string(QV_GAMECONTENT_PATH " links ") + campaign + " " + folder +
                                    "/maps " + folder + "/definitions " + stamp + " 2> " + errors;
        const int status = system(command.c_str());
        stderrText = qvtest::ReadBytes(errors);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string stderrText;
};

TEST_F(LinkCheckTest, TheDemoCampaignsLinksLeadSomewhere) {
    std::vector<gamecontent::SourceProblem> problems;
    const bool linked = gamecontent::CheckCampaignLinks(kContent + "/campaigns/HXB.xml", kContent + "/maps",
                                                        kContent + "/definitions", problems);
    std::string report;
    for (const gamecontent::SourceProblem& problem : problems)
        report += problem.Text() + "\n";
    // On failure every problem's text is printed, one per line, so a broken demo shows all its bad
    // links at once.
    EXPECT_TRUE(linked) << report;
}

TEST_F(LinkCheckTest, EachLinkThatLeadsNowhereIsNamedWithItsSourceAndLine) {
    std::vector<gamecontent::SourceProblem> problems;
    // The unchanged campaign must pass first; otherwise a case could fail because of the base
    // rather than because of its one change.
    ASSERT_TRUE(Check(Write(Links()), problems)) << (problems.empty() ? "" : problems[0].Text());

    struct Case {
        const char* what;
        Links links;
        const char* file;     // the source named
        const char* message;  // part of the message
    };
    // Starts each case from the default Links and applies one change, so each case breaks exactly
    // one link.
    auto with = [](auto change) {
        Links links;
        change(links);
        return links;
    };
    // In the second case the lowercase "one" still finds map "One": the expected message names it
    // with its capital.
    const Case cases[] = {
        {"entry to a map the campaign lacks", with([](Links& l) { l.entry = "MapName=\"Three\""; }), "T.xml",
         "the entry leads to map \"Three\""},
        {"entry to a room the map lacks", with([](Links& l) { l.entry = "MapName=\"one\" MapX=\"5\" MapY=\"0\""; }),
         "T.xml", "room (5, 0), which map \"One\" does not have"},
        {"edge to a room the map lacks", with([](Links& l) { l.rightEdge = "Side=\"Right\" Kind=\"1\" Room=\"2,0\""; }),
         "One.xml", "the Right edge of room (0, 0) leads to room (2, 0)"},
        {"edge to a map the campaign lacks",
         with([](Links& l) { l.rightEdge = "Side=\"Right\" Kind=\"0\" Room=\"0,0\" Map=\"Elsewhere\""; }), "One.xml",
         "leads to map \"Elsewhere\""},
        {"door edge to an entity not in its room",
         with([](Links& l) {
             // Map, room and edge kind are valid here, so the only problem left is the entity
             // "Nobody", which no entity of room (0, 0) of "Two Map" carries.
             l.rightEdge = "Side=\"Right\" Kind=\"0\" Room=\"0,0\" Map=\"Two Map\" Entity=\"Nobody\" Door=\"true\"";
         }),
         "One.xml", "leads to entity \"Nobody\""},
        {"edge with a point into no room", with([](Links& l) { l.topEdge = "Side=\"Left\" Kind=\"1\" Point=\"0,100\""; }),
         "One.xml", "the Left edge of room (0, 0) leads to room (-1, 0)"},
        {"edge with a point outside the room",
         with([](Links& l) { l.topEdge = "Side=\"Top\" Kind=\"1\" Point=\"300,0\""; }), "One.xml",
         "names the point (300, 0), outside the room"},
        {"door teleport to a map the campaign lacks",
         with([](Links& l) { l.doorTeleport = "Map=\"Two\" MapX=\"0\" MapY=\"0\" Wipe=\"true\""; }),
         "T_EntInst_00000001.xml", "the teleport of the entity in room (1, 0) of \"One\" leads to map \"Two\""},
        {"door teleport to a room the map lacks",
         with([](Links& l) { l.doorTeleport = "Map=\"Two Map\" MapX=\"0\" MapY=\"3\""; }), "T_EntInst_00000001.xml",
         "leads to room (0, 3), which map \"Two Map\" does not have"},
        {"door teleport to an entity not in its room",
         with([](Links& l) { l.doorTeleport = "Map=\"Two Map\" MapX=\"0\" MapY=\"0\" Entity=\"Departure\""; }),
         "T_EntInst_00000001.xml", "leads to entity \"Departure\""},
        {"a named target on its own map, room (0, 0) without MapX and MapY, to an entity not there",
         with([](Links& l) { l.namedTeleport = "Name=\"Back\" Entity=\"Arrival\""; }), "T_EntInst_00000001.xml",
         "the teleport \"Back\" of the entity in room (1, 0) of \"One\" leads to entity \"Arrival\", which no entity "
         "placed in room (0, 0) of \"One\""},
    };
    // Each case must give exactly one problem: its file ends with the expected name, its line is
    // positive, and its message contains the expected fragment.
    for (const Case& c : cases) {
        problems.clear();
        EXPECT_FALSE(Check(Write(c.links), problems)) << c.what;
        ASSERT_EQ(problems.size(), 1u) << c.what;
        const std::string& file = problems[0].file;
        // The problem holds the whole path, so only its tail is compared, e.g. a path ending
        // "/T.xml" against "T.xml".
        EXPECT_EQ(file.substr(file.size() - std::string(c.file).size()), c.file) << c.what;
        EXPECT_GT(problems[0].line, 0) << c.what;
        EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << c.what << ": " << problems[0].message;
    }
}

TEST_F(LinkCheckTest, TheProgramReportsEveryBrokenLinkAndStampsOnlyAGoodCampaign) {
    const std::string stamp = folder + "/links.checked";
    Links broken;
    broken.rightEdge = "Side=\"Right\" Kind=\"1\" Room=\"7,7\"";
    // Two broken links in two different files. The program must name both rather than stop at the
    // first.
    broken.doorTeleport = "Map=\"Nowhere\"";
    // Exit code 1 means broken links, and each report line starts with the source file and a
    // colon.
    EXPECT_EQ(RunProgram(Write(broken), stamp), 1);
    EXPECT_NE(stderrText.find("One.xml:"), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("room (7, 7)"), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("T_EntInst_00000001.xml:"), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("\"Nowhere\""), std::string::npos) << stderrText;
    // After a failed run neither the stamp nor its .tmp file may remain.
    EXPECT_FALSE(FileExists(stamp));
    EXPECT_FALSE(FileExists(stamp + ".tmp"));

    // The same stamp path with the intact campaign: exit 0, and the stamp now exists.
    EXPECT_EQ(RunProgram(Write(Links()), stamp), 0) << stderrText;
    EXPECT_TRUE(FileExists(stamp));
}

}  // namespace
