// From start-up to a deferred action: a game object runs the real
// pre-initialisation (which mounts the per-user "Mods/" folder and registers
// the engine's component creator and action handler), an entity is built
// from a ".ydd" definition found in "Mods/", and its "OnTouch" query over a
// datum defers an action that reaches the game's handler only when the
// fixed step flushes the queue.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/DeleteComponent.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/foundation/DefMgr.h"
#include "engine/shell/tests/StartupTestSupport.h"

namespace {

std::vector<std::vector<std::string>> gGameActions;
std::vector<uint32_t> gGameActionSelves;

// The game's action handler: registered after the engine's, so it sees only
// the words the engine declines.
bool GameActionHandler(const NHashedString& name, const NUtilVector<NString>& words, NHandle self, NHandle)
{
    if (name != NHashedString("unlock"))
        return false;
    gGameActions.push_back(WordsOf(words));
    gGameActionSelves.push_back(self.GetId());
    return true;
}

// Ends its fixed step with the deferred actions, as a game does.
class FlushingGame : public NBaseGame {
public:
    void FixedTick() override
    {
        NBaseGame::FixedTick();
        FlushLogicActions();
    }
};

class EntityEndToEndTest : public StartupFolderTest {
protected:
    void SetUp() override
    {
        StartupFolderTest::SetUp();
        gGameActions.clear();
        gGameActionSelves.clear();
    }

    void TearDown() override
    {
        NDefMgr::DestroyInstance();
        StartupFolderTest::TearDown();
    }
};

TEST_F(EntityEndToEndTest, ATouchDefersTheGamesActionToTheEndOfTheFixedStep)
{
    const NDefFileNode definition = MakeNode("Switch", {}, {
        MakeNode("GUID", {{"GUID", "0x80000010"}}),
        MakeNode("Data", {}, {
            MakeNode("Datum", {{"Name", "Coins"}, {"Type", "Int"}, {"Value", "5"}}),
            MakeNode("Event", {{"Name", "OnTouch"}}, {
                MakeNode("Query", {{"Text", "Coins >= 3"}}, {
                    MakeNode("True", {}, {MakeNode("Action", {{"Text", "unlock Self \"east door\""}, {"Defer", "TRUE"}})}),
                    MakeNode("False", {}, {MakeNode("Action", {{"Text", "unlock Self never"}})}),
                }),
            }),
        }),
        MakeNode("Deletion"),
        // No creator knows this word: it is skipped.
        MakeNode("Collect"),
    });
    ASSERT_TRUE(SaveBinaryDefFile(definition, (userFolder + "Mods/Switch.ydd").c_str()));

    FlushingGame* game = new FlushingGame();
    NCore::SetInstance(game);
    game->preinit();
    RegisterLogicActionHandler(GameActionHandler);

    NEntity entity;
    BuildComponentsFromDef(&entity, NHashedString("Switch.ydd"));
    EXPECT_EQ(entity.GetComponentMap().count, 3u);
    ASSERT_NE(entity.GetComponent<NGUIDComponent>(), nullptr);
    EXPECT_EQ(entity.GetComponent<NGUIDComponent>()->GetGUID(), 0x80000010u);
    EXPECT_NE(entity.GetComponent<NDeleteComponent>(), nullptr);
    NDataComponent* data = entity.GetComponent<NDataComponent>();
    ASSERT_NE(data, nullptr);

    NEntity toucher;
    data->FireEvent(NHashedString("OnTouch"), entity.GetHandle(), toucher.GetHandle());
    EXPECT_TRUE(gGameActions.empty()) << "deferred until the fixed step ends";
    EXPECT_EQ(GetQueuedLogicActionCount(), 1u);

    game->FixedTick();
    ASSERT_EQ(gGameActions.size(), 1u);
    EXPECT_EQ(gGameActions[0], (std::vector<std::string>{"unlock", "Self", "\"east door\""}));
    EXPECT_EQ(gGameActionSelves[0], entity.GetHandle().GetId());
    EXPECT_EQ(GetQueuedLogicActionCount(), 0u);

    // With too few coins the query takes its other branch, at once.
    data->SubtractFromDatum(NHashedString("Coins"), GenericData::MakeInt(3));
    data->FireEvent(NHashedString("OnTouch"), entity.GetHandle(), toucher.GetHandle());
    ASSERT_EQ(gGameActions.size(), 2u);
    EXPECT_EQ(gGameActions[1], (std::vector<std::string>{"unlock", "Self", "never"}));
}

}  // namespace
