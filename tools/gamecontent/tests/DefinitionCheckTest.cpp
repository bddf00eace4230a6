// The definition check: a script that deletes its own entity needs a
// "Delete" node, a "render" or "collision" switch needs "enable" or
// "disable", and gamecontent refuses a folder holding a definition that
// breaks either, naming the file and the line, and writes no stamp.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/tests/TempFolderSupport.h"
#include "tools/gamecontent/DefinitionCheck.h"

namespace {

// Each test gets a fresh temporary folder for the definition files it writes.
class DefinitionCheckTest : public testing::Test {
protected:
    void SetUp() override {
        folder = qvtest::MakeTempFolder("/tmp/qv-defcheck-XXXXXX");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { qvtest::RemoveTree(folder); }

    std::string folder;
};

TEST_F(DefinitionCheckTest, ASelfDeletingScriptNeedsADeleteNode) {
    // Every case in the test below puts its own action text in place of the ACTION marker in this
    // nested timer.
    const std::string timer =
        "  <Timer><Timer Name=\"Expire\" Duration=\"3\">\n"
        "    <OnElapsed><Action Text=\"ACTION\"/></OnElapsed>\n"
        "  </Timer></Timer>\n";
    struct Case {
        const char* what;
        std::string action;
        std::string deleteNode;  // a line before the timer, or ""
        int refusedLine;         // 0: accepted
    };
    const Case cases[] = {
        {"delete Self without a node", "delete Self", "", 5},
        {"any letter case, with a mode", "DELETE self perm", "", 5},
        {"the Context token", "delete Context", "", 5},
        {"with <Delete/>", "delete Self", "  <Delete/>\n", 0},
        {"with <Deletion> in its own case", "delete Self", "  <deletion Dead=\"false\"/>\n", 0},
        {"deleting another entity", "delete Other", "", 0},
        {"another command", "timer Self start Expire", "", 0},
        {"a bare delete", "delete", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "<?xml version=\"1.0\"?>\n<Entity>\n  <Spatial/>\n" + c.deleteNode + timer + "</Entity>\n";
        // The marker is six letters long, so it is replaced by the case's action text in full.
        text.replace(text.find("ACTION"), 6, c.action);
        const std::string path = folder + "/Thing.xml";
        qvtest::WriteBytes(path, text);
        gamecontent::SourceProblem problem;
        const bool accepted = gamecontent::CheckDefinitionSource(path, problem);
        EXPECT_EQ(accepted, c.refusedLine == 0) << problem.Text();
        if (!accepted) {
            EXPECT_EQ(problem.file, path);
            EXPECT_EQ(problem.line, c.refusedLine);
            // The refusal quotes the action as written, in its own letter case, e.g. "DELETE self
            // perm".
            EXPECT_NE(problem.message.find(c.action), std::string::npos) << problem.message;
        }
    }
}

TEST_F(DefinitionCheckTest, ARenderOrCollisionSwitchNeedsEnableOrDisable) {
    struct Case {
        const char* action;
        bool refused;
    };
    // Only a third word of "enable" or "disable" is accepted, in any case. "render Self", with no
    // third word, is refused. "rendered" is a different command, so it is accepted.
    const Case cases[] = {
        {"render Self false", true},       {"collision Self off", true}, {"render Self", true},
        {"render Self disable", false},    {"COLLISION other ENABLE", false},
        {"rendered Self false", false},    {"timer Self start Expire", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const std::string path = folder + "/Thing.xml";
        qvtest::WriteBytes(path, "<Entity>\n  <Collision>\n    <Event Name=\"OnTouch\">\n      <Action Text=\"" +
                                     std::string(c.action) + "\"/>\n    </Event>\n  </Collision>\n</Entity>\n");
        gamecontent::SourceProblem problem;
        const bool accepted = gamecontent::CheckDefinitionSource(path, problem);
        EXPECT_EQ(accepted, !c.refused) << problem.Text();
        if (!accepted) {
            EXPECT_EQ(problem.line, 4);
            EXPECT_NE(problem.message.find(std::string("\"") + c.action + "\" switches nothing"), std::string::npos)
                << problem.message;
        }
    }
}

TEST_F(DefinitionCheckTest, TheProgramRefusesTheFolderWithFileAndLineAndWritesNoStamp) {
    const std::string definitions = folder + "/definitions";
    ASSERT_EQ(system(("mkdir -p " + definitions).c_str()), 0);
    qvtest::WriteBytes(definitions + "/Good.xml", "<Entity>\n  <Delete/>\n  <Action Text=\"delete Self\"/>\n</Entity>\n");
    qvtest::WriteBytes(definitions + "/Shot.xml",
                       "<Entity>\n  <Collision>\n    <Event Name=\"OnTouch\"><Action Text=\"delete Self\"/></Event>\n"
                       "  </Collision>\n</Entity>\n");
    const std::string stamp = folder + "/checked.txt";
    const std::string errors = folder + "/stderr.txt";
    auto run = [&] {
        const int status = system((std::string(QV_GAMECONTENT_PATH " definitions ") + definitions + " " + stamp +
                                   " 2> " + errors)
                                      .c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(), 1);
    const std::string stderrText = qvtest::ReadBytes(errors);
    EXPECT_EQ(stderrText.rfind(definitions + "/Shot.xml:3: ", 0), 0u) << stderrText;
    // Neither the stamp nor its temporary file may be left with content after the refusal.
    EXPECT_TRUE(qvtest::ReadBytes(stamp).empty());
    EXPECT_TRUE(qvtest::ReadBytes(stamp + ".tmp").empty());

    // Mended, the folder passes and the stamp lists both files.
    qvtest::WriteBytes(definitions + "/Shot.xml",
                       "<Entity>\n  <Deletion/>\n  <Event Name=\"OnTouch\"><Action Text=\"delete Self\"/></Event>\n"
                       "</Entity>\n");
    EXPECT_EQ(run(), 0) << qvtest::ReadBytes(errors);
    // The stamp holds each checked file name on its own line, here Good.xml and then Shot.xml.
    EXPECT_EQ(qvtest::ReadBytes(stamp), "Good.xml\nShot.xml\n");
}

}  // namespace
