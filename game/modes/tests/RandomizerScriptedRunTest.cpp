// The randomizer end to end: quorvane-scripted under Xvfb, quick-started
// with and without a seed word, the fixture manifest, minimaps and strings
// in the user's "Mods/"; the location map and log the program leaves beside
// its trace compared with the same generation in this process, and the seed
// in the save file it leaves.

#include <sys/stat.h>
#include <sys/wait.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/entities/SerialResource.h"
#include "engine/foundation/tests/TempFolderSupport.h"
#include "game/actors/tests/ScriptedRunSupport.h"
#include "game/modes/RandomizerGeneration.h"
#include "game/modes/tests/RandomizerTestSupport.h"

namespace {

using randomizertest::RandomizerTest;

}  // namespace

class RandomizerScriptedRunTest : public RandomizerTest {
protected:
    void SetUp() override
    {
        RandomizerTest::SetUp();
        if (!scriptedrun::ScriptedRun::CanRun())
            GTEST_SKIP() << "needs the built quorvane-scripted, Xvfb and xdotool";
    }

    // A short run with the fixture's data in "Mods/"; the map and log it
    // wrote, in map and log.
    void RunQuickStart(const std::vector<std::string>& quickStart)
    {
        const std::string mods = scripted.run.userFolder + "Mods/";
        ASSERT_EQ(mkdir(mods.c_str(), 0700), 0);
        randomizertest::CopyRandomizerData(mods);
        ASSERT_TRUE(scripted.Run(game, "1, Gameplay, MoveRight, 0\n", 3, quickStart)) << scripted.Explain();
        ASSERT_TRUE(WIFEXITED(scripted.status)) << scripted.Explain();
        ASSERT_EQ(WEXITSTATUS(scripted.status), 0) << scripted.Explain();
        ASSERT_EQ(scripted.trace.size(), 3u) << scripted.Explain();
        const std::string folder = scripted.tracePath.substr(0, scripted.tracePath.rfind('/') + 1);
        ASSERT_TRUE(programtest::PathExists(folder + "RandomizerMap.txt")) << scripted.Explain();
        map = qvtest::ReadBytes(folder + "RandomizerMap.txt");
        log = qvtest::ReadBytes(folder + "RandomizerCriticalPath.txt");
    }

    // The "Randomizer" node of the player's entry in the save file the run
    // left.
    NDefFileNode SavedRandomizer()
    {
        NSerialResource::GetInstance()->Load((scripted.run.userFolder + "Saves/autosave.ysd").c_str());
        const NDefFileNode& saved = NSerialResource::GetInstance()->GetSerialNode(kPlayerGUID);
        EXPECT_FALSE(saved.dummy) << "the player is saved";
        return saved.GetChildByName(NHashedString("Randomizer"));
    }

    // The world of the seed hash from the fixture, in this process.
    std::string ExpectedMap(uint32_t seedHash)
    {
        UseFixture();
        GenerateRandomizedWorld(game->GetLocationMap(), seedHash);
        EXPECT_EQ(game->GetLocationMap().count, 166u);
        return DescribeLocationMap(game->GetLocationMap()).c_str();
    }

    static constexpr uint32_t kPlayerGUID = 0x80000001;

    scriptedrun::ScriptedRun scripted;
    std::string map;
    std::string log;
};

TEST_F(RandomizerScriptedRunTest, AQuickStartSeedWordGivesTheSameWorldAsInProcess)
{
    RunQuickStart({"HXB.qdd", "Town", "0", "0", "16", "14", "ABCDEFGH"});

    EXPECT_EQ(map, ExpectedMap(0x06789EE8));
    EXPECT_EQ(log, std::string(RandomizerCriticalPath.c_str()));
}

TEST_F(RandomizerScriptedRunTest, AQuotedSeedWithASpaceIsSavedAsTyped)
{
    // The program joins its arguments into one command line and quotes a
    // word with blanks, so the seed stays one word.
    RunQuickStart({"HXB.qdd", "Town", "0", "0", "16", "14", "abcd efgh"});

    EXPECT_EQ(map, ExpectedMap(0x06789EE8));
    const NDefFileNode node = SavedRandomizer();
    ASSERT_FALSE(node.dummy);
    EXPECT_STREQ(node.GetKeyValue(NHashedString("RandomSeedString")).c_str(), "abcd efgh");
    EXPECT_STREQ(node.GetKeyValue(NHashedString("AlgorithmVersion")).c_str(), "15");
}

TEST_F(RandomizerScriptedRunTest, WithoutASeedWordTheMapIsEmptyAndNothingIsSaved)
{
    RunQuickStart({"HXB.qdd", "Town", "0", "0", "16", "14"});
    EXPECT_EQ(map, "");
    EXPECT_EQ(log, "");
    EXPECT_TRUE(SavedRandomizer().dummy);
}
