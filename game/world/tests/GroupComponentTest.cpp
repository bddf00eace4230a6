// Entity groups: members copy data through the group manager with the
// "groupset" and "groupget" commands as a definition runs them; names keep
// groups apart, a nameless group is "NULL", a new game forgets the values,
// a checkpoint saves them under the manager's GUID and a reload brings back
// only what was saved; a key too long for the manager is refused whole.

#include <string>

#include <gtest/gtest.h>

#include "engine/entities/DataComponent.h"
#include "engine/shell/EngineScriptCommands.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/tests/LogCapture.h"
#include "game/actors/Player.h"
#include "game/app/GameScriptCommands.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/world/GroupComponent.h"

namespace {

// Fixture with both script-command handlers registered so "groupset" and "groupget" run through
// NLogicCore, logging on so refusals can be counted, and the game objects built so a group manager
// exists.
class GroupTest : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        RegisterLogicActionHandler(RunEngineScriptCommand);
        RegisterLogicActionHandler(RunGameScriptCommand);
        game->SetDoLogging(true);
        BuildGameObjects();
        // A fatal failure in SetUp skips the test body, which every test needs since each reads
        // the manager's data component.
        ASSERT_NE(game->GetGroupManager(), nullptr);
    }

    // An entity of the group (the null name for nullptr) with an int datum.
    static void MakeMember(NEntity& member, const char* group, const char* key, int32_t value)
    {
        // The group name goes in as the node's "Name" value; with none, the component reads a node
        // without it, which the tests expect to store under "NULL".
        NDefFileNode node;
        if (group != nullptr)
            node.values.insert(NString(group), NHashedString("Name"));
        member.AddComponent<GroupComponent>()->ReadDef(node);
        NDataComponent* data = member.AddComponent<NDataComponent>();
        data->AddDatum(NHashedString(key));
        data->SetDatum(NHashedString(key), GenericData::MakeInt(value));
    }

    static void Run(const char* text, NEntity& self)
    {
        // Runs the text as a logic action with the member's GroupComponent handle as its first
        // handle and an empty second one.
        NLogicCore::RunAction(NString(text), self.GetComponent<GroupComponent>()->GetHandle(), NHandle());
    }

    static std::string Datum(NEntity& entity, const char* key)
    {
        GenericData value;
        if (!entity.GetComponent<NDataComponent>()->GetDatum(NHashedString(key), value))
            return "<none>";
        return value.type == GenericData::TYPE_INT ? std::to_string(value.data.intValue) : "<other>";
    }
};

TEST_F(GroupTest, MembersShareValuesOnlyWithinTheirGroup)
{
    NEntity switchA;
    NEntity gateB;
    NEntity otherC;
    NEntity nameless;
    // Gate has two members, Bridge and the nameless group one each, all holding "Lever" with
    // different values so a copy shows where it came from.
    MakeMember(switchA, "Gate", "Lever", 1);
    MakeMember(gateB, "Gate", "Lever", 0);
    MakeMember(otherC, "Bridge", "Lever", 7);
    MakeMember(nameless, nullptr, "Lever", 5);

    Run("groupget Lever", gateB);
    EXPECT_EQ(Datum(gateB, "Lever"), "0") << "nothing set yet: the value stays";

    Run("groupset Lever", switchA);
    Run("groupget Lever", gateB);
    EXPECT_EQ(Datum(gateB, "Lever"), "1");
    Run("groupget Lever", otherC);
    EXPECT_EQ(Datum(otherC, "Lever"), "7") << "another group";

    // Bridge's set writes its own key, so Gate's copy stays 1.
    Run("groupset Lever", otherC);
    Run("groupget Lever", gateB);
    EXPECT_EQ(Datum(gateB, "Lever"), "1");

    Run("groupset Lever", nameless);
    // Each value is stored under "GROUP_", the group, "_" and the key.
    NDataComponent* store = game->GetGroupManager()->GetDataComponent();
    EXPECT_TRUE(store->HasDatum(NHashedString("GROUP_Gate_Lever")));
    EXPECT_TRUE(store->HasDatum(NHashedString("GROUP_Bridge_Lever")));
    EXPECT_TRUE(store->HasDatum(NHashedString("GROUP_NULL_Lever")));

    // A member without the datum stays without it, and gives an empty value.
    Run("groupget Missing", gateB);
    EXPECT_EQ(Datum(gateB, "Missing"), "<none>");
    // Setting a key the member lacks still creates the stored entry, with a value of type none.
    Run("groupset Missing", gateB);
    GenericData stored;
    ASSERT_TRUE(store->GetDatum(NHashedString("GROUP_Gate_Missing"), stored));
    EXPECT_EQ(stored.type, GenericData::TYPE_NONE);

    // A new game empties the store, so groupget leaves Bridge's own 7 in place.
    game->ResetForNewGame();
    Run("groupget Lever", otherC);
    EXPECT_EQ(Datum(otherC, "Lever"), "7");
    EXPECT_EQ(store->data.count, 0u);
}

TEST_F(GroupTest, ACheckpointKeepsTheValuesOfItsTimeAcrossAReload)
{
    NEntity member;
    MakeMember(member, "Gate", "Lever", 1);
    Run("groupset Lever", member);
    // The checkpoint is taken while Lever is 1 and is expected to leave a serial node under the
    // manager's GUID.
    game->GetPlayer()->SaveCheckpoint(game->GetPlayer()->GetHandle(), false);
    EXPECT_TRUE(NSerialResource::GetInstance()->HasSerialNode(GroupManager::kGUID));

    // After the checkpoint, Lever is changed to 2 and a new key "Later" is set to 3 on the same
    // member.
    member.GetComponent<NDataComponent>()->SetDatum(NHashedString("Lever"), GenericData::MakeInt(2));
    Run("groupset Lever", member);
    MakeMember(member, "Gate", "Later", 3);
    Run("groupset Later", member);

    // The reload is expected to bring the store back to the checkpoint, so the reader gets 1 for
    // Lever and keeps its own 0 for Later.
    game->ReloadWorld(false);
    NEntity reader;
    MakeMember(reader, "Gate", "Lever", 0);
    reader.GetComponent<NDataComponent>()->AddDatum(NHashedString("Later"));
    reader.GetComponent<NDataComponent>()->SetDatum(NHashedString("Later"), GenericData::MakeInt(0));
    Run("groupget Lever", reader);
    Run("groupget Later", reader);
    EXPECT_EQ(Datum(reader, "Lever"), "1") << "the saved value";
    EXPECT_EQ(Datum(reader, "Later"), "0") << "set after the save: lost";
}

TEST_F(GroupTest, AKeyTooLongIsRefusedWhole)
{
    // "GROUP_" + 124 + "_" + 124 = 255 characters fit; one more does not.
    const std::string group(124, 'g');
    const std::string key(124, 'k');
    NEntity fits;
    NEntity tooLong;
    NEntity neighbour;
    MakeMember(fits, group.c_str(), key.c_str(), 4);
    // fits and neighbour share the 124-byte key; tooLong's key is one byte longer, so its stored
    // key would come to 256 characters.
    MakeMember(tooLong, group.c_str(), (key + "x").c_str(), 9);
    MakeMember(neighbour, group.c_str(), key.c_str(), 0);

    Run(("groupset " + key).c_str(), fits);
    LogCapture log;
    // The refused set logs one line and stores nothing, leaving only fits' entry in the store.
    Run(("groupset " + key + "x").c_str(), tooLong);
    EXPECT_EQ(log.CountLinesWith({"Group value refused"}), 1);
    Run(("groupget " + key).c_str(), neighbour);
    EXPECT_EQ(Datum(neighbour, key.c_str()), "4") << "the longer key did not overwrite the one it would be cut to";
    // A get of the refused key finds nothing stored and leaves tooLong's own 9.
    Run(("groupget " + key + "x").c_str(), tooLong);
    EXPECT_EQ(Datum(tooLong, (key + "x").c_str()), "9");
    EXPECT_EQ(game->GetGroupManager()->GetDataComponent()->data.count, 1u);
}

}  // namespace
