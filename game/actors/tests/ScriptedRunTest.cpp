// The scripted-run program end to end under Xvfb: a quick start into the
// demo campaign's "Town", a played input script, the trace of every fixed
// step, and the save file the run leaves.

#include <string>

#include <gtest/gtest.h>

#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefFile.h"
#include "game/actors/Player.h"
#include "game/actors/tests/ActorTestSupport.h"
#include "game/actors/tests/ScriptedRunSupport.h"
#include "game/app/tests/AppTestSupport.h"

namespace {

using namespace scriptedrun;
using actortest::SavedDatum;


class ScriptedRunTest : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        if (!ScriptedRun::CanRun())
            GTEST_SKIP() << "needs the built quorvane-scripted, Xvfb and xdotool";
    }

    ScriptedRun scripted;
};

TEST(ScriptParsing, ReadsFourFieldsALineAndRefusesTheRest)
{
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(ParseScript("# walk\n1, Gameplay, MoveRight, 1\n\n 61 Gameplay MoveRight 0 # stop\n", lines, error))
        << error;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].step, 61);
    EXPECT_EQ(lines[1].control, "MoveRight");
    EXPECT_EQ(lines[1].value, 0.0f);
    for (const char* bad : {"1, Gameplay, Jump", "0, Gameplay, Jump, 1", "x, Gameplay, Jump, 1", "1 G J 1 extra"}) {
        lines.clear();
        error.clear();
        EXPECT_FALSE(ParseScript(bad, lines, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST_F(ScriptedRunTest, AQuickStartRunTracesEveryStepAndLeavesThePlayersSave)
{
    const char* script =
        "# step, group, control, value\n"
        "1, Gameplay, MoveRight, 1\n"
        // Stops short of the pool, which drowns a player without the suit.
        "41, Gameplay, MoveRight, 0\n";
    ASSERT_TRUE(scripted.Run(game, script, 90, {"HXB.qdd", "Town", "0", "0"})) << scripted.Explain();
    ASSERT_TRUE(WIFEXITED(scripted.status)) << scripted.Explain();
    EXPECT_EQ(WEXITSTATUS(scripted.status), 0) << scripted.Explain();

    ASSERT_EQ(scripted.trace.size(), 90u) << scripted.Explain();
    for (size_t i = 0; i < scripted.trace.size(); ++i) {
        const TraceRow& row = scripted.trace[i];
        EXPECT_EQ(row.step, int(i) + 1);
        EXPECT_EQ(row.map, "Town") << row.step;
        EXPECT_EQ(row.roomX, 0);
        EXPECT_EQ(row.roomY, 0);
        EXPECT_EQ(row.deaths, 0);
    }
    // The quick start saved its resume point before the first step.
    EXPECT_GE(scripted.trace.front().lastSaveTime, 0.0f);

    const std::string savePath = scripted.run.userFolder + "Saves/autosave.ysd";
    NSerialResource::GetInstance()->Load(savePath.c_str());
    EXPECT_EQ(SavedDatum("Powerup_00020002"), "false");
    EXPECT_EQ(SavedDatum("DeathsCount"), "0");
    EXPECT_EQ(SavedDatum("CheckpointMap_QuickSave"), "Town");
    EXPECT_EQ(SavedDatum("CheckpointRoomX_QuickSave"), "0");
    EXPECT_EQ(SavedDatum("EnteredCode"), "false");
}

TEST_F(ScriptedRunTest, AControlTheGameDoesNotRecordIsRefused)
{
    EXPECT_FALSE(scripted.Run(game, "1, Gameplay, Fly, 1\n", 10, {"HXB.qdd", "Town", "0", "0"}));
    EXPECT_NE(scripted.error.find("Gameplay/Fly"), std::string::npos) << scripted.error;
}

}  // namespace
