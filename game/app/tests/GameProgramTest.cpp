// The game program end to end, on an X server of its own and ended by Alt+F4
// (under the sanitizers a leak or a bad access would change the exit status):
// a first run with an empty per-user folder makes it and writes the whole
// "Config.ini", engine and game sections in registration order; a run with
// logging on lists its data sources in search order, an extra pack from
// "Saves/" last; a first run writes the default bindings, game groups first,
// and the exit's quick save writes nothing while the player has stood on no
// safe spot since its last save (a powerup granted at the title is not kept).

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefFile.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "game/actors/Player.h"
#include "game/app/tests/AppTestSupport.h"

namespace {

using namespace programtest;
using apptest::GameProgram;

class GameProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!EngineProgramRun::CanRun("quorvane"))
            GTEST_SKIP() << "needs the built program, Xvfb and xdotool";
    }

    void EndWithAltF4()
    {
        ASSERT_TRUE(run.FocusWindow()) << "the window never showed\n" << run.Stderr();
        ASSERT_TRUE(run.HoldKeys("alt+F4"));
        const int status = run.WaitForExit();
        ASSERT_NE(status, -1) << "Alt+F4 did not end the program\n" << run.Stderr();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << run.Stderr();
        EXPECT_EQ(WEXITSTATUS(status), 0) << run.Stderr();
    }

    EngineProgramRun run{GameProgram()};
};

TEST_F(GameProgramTest, AFirstRunMakesTheUserFolderAndWritesEveryVariable)
{
    ASSERT_EQ(std::system(("rm -rf '" + run.dataHome + "'").c_str()), 0);
    ASSERT_TRUE(run.Start({{"SDL_AUDIODRIVER", "dummy"}}));
    EndWithAltF4();

    EXPECT_TRUE(PathExists(run.dataHome + "/YOTL/Mighty Leap Quest/"));
    // The window took the X server's whole 1280 x 1024 screen, which the
    // video sizes of the expected file follow.
    const std::string expected = ReadTextFile(std::string(QV_TEST_FIXTURES) + "/FirstRunConfig.ini");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ReadTextFile(run.userFolder + "Config/Config.ini"), expected);
}

TEST_F(GameProgramTest, ALoggedRunListsItsDataSourcesInSearchOrder)
{
    run.SeedConfig(kSmallWindowConfig);
    ASSERT_EQ(std::system(("mkdir -p '" + run.userFolder + "Saves'").c_str()), 0);
    ASSERT_TRUE(WritePack(run.userFolder + "Saves/extra.qpk", {{"extra.txt", "from the extra pack"}}));
    ASSERT_TRUE(run.Start({{"SDL_AUDIODRIVER", "dummy"}}));
    ASSERT_TRUE(run.WaitForLogLine(kFramesRunning)) << run.Stderr() << run.Log();
    EndWithAltF4();

    const std::string log = run.Log();
    std::vector<std::string> sources = {"Data sources, first found first used:",
                                        "  folder \"\"",
                                        "  folder \"" + run.userFolder + "Mods/\"",
                                        "  pack \"Engine.ypk\"",
                                        "  folder \"" + run.userFolder + "Saves/\""};
    // The game's own packs, when the build made them.
    for (const char* pack : {"Quorvane.ypk", "QuorvaneHeavy.ypk", "QuorvaneVersion.ypk"}) {
        if (PathExists(std::string(QV_BINARY_DIR) + "/bin/" + pack))
            sources.push_back(std::string("  pack \"") + pack + "\"");
    }
    sources.push_back("  pack \"" + run.userFolder + "Saves/extra.qpk\"");
    sources.push_back("Loading the save file...");
    sources.push_back("Building the render pipeline...");
    const std::vector<long> positions = FindInOrder(log, sources);
    for (size_t i = 0; i < sources.size(); ++i)
        EXPECT_NE(positions[i], -1) << sources[i] << "\n" << log;
}

TEST_F(GameProgramTest, AFirstRunWritesTheBindingsAndTheExitSavesNoProgressWithoutASafeSpot)
{
    run.SeedConfig(kSmallWindowConfig);
    ASSERT_TRUE(run.Start({{"SDL_AUDIODRIVER", "dummy"}}));
    ASSERT_TRUE(run.WaitForLogLine(kFramesRunning)) << run.Stderr() << run.Log();
    ASSERT_TRUE(run.FocusWindow()) << "the window never showed";
    ASSERT_TRUE(run.EnterConsoleLines({"power 20002", "quit"}));
    const int status = run.WaitForExit();
    const std::string log = run.Log();
    ASSERT_NE(status, -1) << "\"quit\" did not end the program\n"
                          << run.Stderr() << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << run.Stderr();
    EXPECT_EQ(WEXITSTATUS(status), 0) << run.Stderr();

    // A name is written as it was first made: the console word "screenshot"
    // comes before the engine's control of that name.
    const std::string expected = ReadTextFile(std::string(QV_TEST_FIXTURES) + "/ControlBindings.expected.bnd");
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(ReadTextFile(run.userFolder + "Config/ControlBindings.bnd") == expected)
        << "the bindings file differs from the expected one";

    // The store reads the file as the next start would.
    NSerialResource* store = NSerialResource::GetInstance();
    store->Load((run.userFolder + "Saves/autosave.ysd").c_str());
    const NDefFileNode& saved = store->GetSerialNode(Player::kGUID);
    std::string boots;
    const NDefFileNode& data = saved.GetChildByName(NHashedString("Data"));
    for (NDefFileChildIter it(data, NHashedString("Datum")); it.IsValid(); it.Next()) {
        if (it.Get().GetKeyValue(NHashedString("Name")) == "Powerup_00020002")
            boots = it.Get().GetKeyValue(NHashedString("Value")).c_str();
    }
    NSerialResource::DestroyInstance();
    EXPECT_EQ(boots, "") << log;
    EXPECT_FALSE(PathExists(run.userFolder + "Saves/autosave.ysd"));
}

}  // namespace
