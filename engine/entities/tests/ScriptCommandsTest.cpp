// The engine's script commands run as event scripts do, through the logic
// core: the engine's handler first (test slot 0), the game's after it (slot
// 1, which records what reaches it). Entities are real, built through the
// engine's word table in a real collision world; "spawn" builds its coins
// from a definition file in a temporary data folder.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/FrobComponent.h"
#include "engine/collision/HealthComponent.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/ShadowComponent.h"
#include "engine/entities/AnimComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/DeleteComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/SerialResource.h"
#include "engine/entities/TimerComponent.h"
#include "engine/entities/tests/WorldTestSupport.h"
#include "engine/foundation/DefMgr.h"
#include "engine/shell/EngineComponents.h"
#include "engine/shell/EngineScriptCommands.h"

namespace {

using namespace qvtest;

class CommandTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The factory builds "Coin.ydd" through the creator list.
        RegisterComponentCreator(CreateEngineComponentByName);
        // Slot 0 hands every line to the engine, with the first word hashed as the command name
        // and the whole word list, including that first word, as arguments; its bool answer
        // becomes the slot's answer. The tests expect only lines the engine does not know to reach
        // slot 1.
        gTestActionSlots[0] = [](const std::vector<std::string>& words, NHandle self, NHandle other) {
            NUtilVector<NString> list;
            for (const std::string& word : words)
                list.push(NString(word.c_str()));
            return RunEngineScriptCommand(NHashedString(words[0].c_str()), list, self, other);
        };
        // Slot 1 joins the words with single spaces, so {"cheer", "loudly"} is recorded as "cheer
        // loudly", and it always reports the line as handled.
        gTestActionSlots[1] = [this](const std::vector<std::string>& words, NHandle, NHandle) {
            std::string line;
            for (const std::string& word : words)
                line += (line.empty() ? "" : " ") + word;
            gameHandled.push_back(line);
            return true;
        };
    }

    // The spawned coins sit on the game's list rather than the fixture's, so they are destroyed
    // here. The two singletons go after the world, so the next test reads its definitions afresh.
    void TearDown() override
    {
        game.DestroyListedEntities(false);
        ClearComponentCreators();
        WorldTest::TearDown();
        NSerialResource::DestroyInstance();
        NDefMgr::DestroyInstance();
    }

    // A null entity becomes a default handle, which the tests use for "no self" or "no other".
    static void Run(const char* text, NEntity* self, NEntity* other = nullptr)
    {
        NLogicCore::RunAction(NString(text), self != nullptr ? self->GetHandle() : NHandle(),
                              other != nullptr ? other->GetHandle() : NHandle());
    }

    static NDefFileNode Datum(const char* name, const char* type, const char* value)
    {
        return MakeNode("Datum", {{"Name", name}, {"Type", type}, {"Value", value}});
    }

    // The file goes into the fixture's temporary folder. ASSERT_TRUE here only leaves this helper,
    // not the calling test.
    void WriteDefinition(const char* name, const NDefFileNode& root)
    {
        ASSERT_TRUE(SaveBinaryDefFile(root, folder.Full(name).c_str()));
    }

    std::vector<std::string> gameHandled;
};

// The value of a datum as "<type>:<text>", or "none".
std::string DatumText(NEntity* entity, const char* name)
{
    // A missing datum gives "none". std::to_string writes floats with six decimals, so 2.5 reads
    // "float:2.500000"; any other type shows its number.
    GenericData value;
    if (!NLogicCore::GetDatum(entity->GetHandle(), NHashedString(name), value))
        return "none";
    switch (value.type) {
    case GenericData::TYPE_INT:
        return "int:" + std::to_string(value.data.intValue);
    case GenericData::TYPE_FLOAT:
        return "float:" + std::to_string(value.data.floatValue);
    case GenericData::TYPE_STRING:
        return std::string("string:") + value.data.stringValue.c_str();
    default:
        return "type " + std::to_string(int(value.type));
    }
}

// The rows check several things. "init" writes only a datum that is absent: Coins stays 5 and
// Fresh becomes 99. A value word that names a datum copies self's datum: "set Other Copy Coins"
// gives 5, not other's 2. A quoted value stays one string. An unknown token ("Nobody") or a
// missing value leaves the datum untouched. "cs" stores a float.
TEST_F(CommandTest, DataWordsActOnTheEntityOfTheirToken)
{
    struct Case {
        const char* text;
        const char* who;  // "self", "other" or "player"
        const char* datum;
        const char* expected;
    };
    // Self holds Coins 5 and Name "Box"; other Coins 2; the player Coins 1.
    const Case cases[] = {
        {"add Self Coins 2", "self", "Coins", "int:7"},
        {"inc Player Coins 3", "player", "Coins", "int:4"},
        {"inc Player Coins 3", "self", "Coins", "int:5"},
        {"sub Other Coins 1", "other", "Coins", "int:1"},
        {"dec Self Coins 5", "self", "Coins", "int:0"},
        {"set Other Coins 9", "other", "Coins", "int:9"},
        {"set Other Fresh 4", "other", "Fresh", "int:4"},
        {"cs Player Fresh 2.5", "player", "Fresh", "float:2.500000"},
        {"init Self Coins 99", "self", "Coins", "int:5"},
        {"init Self Fresh 99", "self", "Fresh", "int:99"},
        {"set Self Coins \"two words here\"", "self", "Coins", "string:two words here"},
        {"set Player Copy Name", "player", "Copy", "string:Box"},
        {"set Other Copy Coins", "other", "Copy", "int:5"},
        {"clear Player", "player", "Coins", "none"},
        {"set Nobody Coins 3", "self", "Coins", "int:5"},
        {"add Self Coins", "self", "Coins", "int:5"},
    };
    // Each row builds fresh entities, so one row's change never shows in another: the second "inc
    // Player" row checks that self's 5 is left alone.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        NEntity* self = Build({ComponentNode("Data", {}, {Datum("Coins", "Int", "5"), Datum("Name", "String", "Box")})});
        NEntity* other = Build({ComponentNode("Data", {}, {Datum("Coins", "Int", "2")})});
        NEntity* player = Build({ComponentNode("Data", {}, {Datum("Coins", "Int", "1")})});
        // The "Player" token resolves through the game's player handle, which this sets.
        game.player = player->GetHandle();
        Run(row.text, self, other);
        NEntity* who = std::string(row.who) == "self" ? self : (std::string(row.who) == "other" ? other : player);
        EXPECT_EQ(DatumText(who, row.datum), row.expected);
        Destroy(self);
        Destroy(other);
        Destroy(player);
    }
    // Every row's first word is an engine command, so the game's slot must see nothing.
    EXPECT_TRUE(gameHandled.empty()) << "every word above is the engine's";
}

TEST_F(CommandTest, DamageAndDeleteReadTheirOptionalWords)
{
    struct DamageCase {
        const char* text;
        int32_t hitPoints;
    };
    // Starting from 5 hit points, a bare "damage" takes 1, and "2" takes 2. "2.0" takes nothing at
    // all, and "damage Other" with no other does nothing.
    const DamageCase damages[] = {
        {"damage Self", 4}, {"damage Self 2", 3}, {"damage Self 2.0", 5}, {"damage Other", 5},
    };
    for (const DamageCase& row : damages) {
        SCOPED_TRACE(row.text);
        NEntity* self = Build({ComponentNode("Health")});
        self->GetComponent<NHealthComponent>()->hitPoints = 5;
        self->GetComponent<NHealthComponent>()->maximum = 5;
        Run(row.text, self);
        EXPECT_EQ(self->GetComponent<NHealthComponent>()->hitPoints, row.hitPoints);
        Destroy(self);
    }

    struct DeleteCase {
        const char* text;
        int32_t state;
    };
    // Each option word is taken when it begins with the keyword, ignoring case. "PERMANENT" counts
    // as "perm" and "SemiPermX" as "semiperm". Words shorter than the keyword ("per", "semi") or
    // different from it fall back to state 1.
    const DeleteCase deletes[] = {
        {"delete Self", 1},           {"delete Self perm", 3},      {"delete Self PERMANENT", 3},
        {"delete Self semiperm", 2},  {"delete Self SemiPermX", 2}, {"delete Self other", 1},
        {"delete Self per", 1},       {"delete Self semi", 1},
    };
    // The GUID is expected back as eight lower-case hex digits with leading zeros, 0xAB12 giving
    // "0000ab12".
    game.sessionGUID = 0xAB12;
    for (const DeleteCase& row : deletes) {
        SCOPED_TRACE(row.text);
        NEntity* self = Build({ComponentNode("Delete")});
        Run(row.text, self);
        NDeleteComponent* deletion = self->GetComponent<NDeleteComponent>();
        EXPECT_EQ(deletion->GetDeleteState(), row.state);
        // Only state 2 writes "HalfDead" and a SessionGUID child. For the other states, looking
        // the child up yields the dummy node.
        NDefFileNode saved;
        deletion->Serialize(saved);
        const NDefFileNode& session = saved.GetChildByName(NHashedString("SessionGUID"));
        if (row.state == 2) {
            EXPECT_EQ(KeyText(saved, "HalfDead"), "true");
            EXPECT_EQ(KeyText(session, "SessionGUID"), "0000ab12");
        } else {
            EXPECT_TRUE(session.dummy);
        }
        Destroy(self);
    }
}

TEST_F(CommandTest, SpawnBurstsExactlyThreeCoinsOutOfSelf)
{
    WriteDefinition("Coin.ydd", MakeNode("Coin", {}, {MakeNode("Spatial"), MakeNode("Basing"), MakeNode("Physics")}));
    NEntity* self = Build({ComponentNode("Spatial", {}, {VectorNode("Position", NVec3(10.0f, 20.0f, 30.0f))})});
    // Self moves at (1, 0, 3). Each coin's velocity is checked as this plus a burst: between 5 and
    // 10 upward, and at most 10 sideways.
    Spatial(self)->SetVelocity(NVec3(1.0f, 0.0f, 3.0f));
    Run("spawn", self);
    NUtilVector<NEntity*>& coins = game.GetListedEntities();
    ASSERT_EQ(coins.count, 3u);
    std::vector<float> headings;
    for (uint32_t i = 0; i < coins.count; ++i) {
        SCOPED_TRACE(i);
        NSpatialComponent* spatial = Spatial(coins[i]);
        ASSERT_NE(spatial, nullptr);
        const NVec3 velocity = spatial->GetVelocity();
        EXPECT_GE(velocity.z, 3.0f + 5.0f);
        EXPECT_LE(velocity.z, 3.0f + 10.0f);
        EXPECT_LE(hypotf(velocity.x - 1.0f, velocity.y), 10.0f + 1e-4f);
        headings.push_back(atan2f(velocity.y, velocity.x - 1.0f));
        // Each coin starts 2 above self (30 + 2 = 32). Its previous state already holds self's x
        // of 10, so nothing blends in from the origin.
        EXPECT_EQ(spatial->GetCurrentState().position.z, 32.0f);
        EXPECT_EQ(spatial->GetPreviousState().position.x, 10.0f) << "snapped: no blend from the origin";
        EXPECT_EQ(coins[i]->GetComponent<NPhysicsComponent>()->GetBounceCount(), 1);
    }
    // Only neighbouring headings are compared, so the check holds for any three bursts that do not
    // repeat back to back.
    EXPECT_NE(headings[0], headings[1]);
    EXPECT_NE(headings[1], headings[2]);

    // Without the definition nothing is built: a spawn builds empty coins,
    // which still go on the list.
    game.DestroyListedEntities(false);
    // The definition manager is dropped before the file is removed, so the cached Coin definition
    // cannot be reused.
    NDefMgr::DestroyInstance();
    unlink(folder.Full("Coin.ydd").c_str());
    Run("spawn", self);
    EXPECT_EQ(game.GetListedEntities().count, 3u);
}

TEST_F(CommandTest, RestFreezesTheShadowUnlessAnUnmarkedPrimitiveTouched)
{
    struct Case {
        const char* what;
        uint64_t filter;  // of the touching primitive; 0: the toucher is an entity
        bool frozen;
    };
    const Case cases[] = {
        {"an unmarked primitive", 0x01, false},
        {"a marked primitive", 0x81, true},
        {"an entity", 0, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        NEntity* self = Build({ComponentNode("Spatial"), ComponentNode("Shadow")});
        NEntity* toucher = BuildBody(NVec3(5.0f, 0.0f, 0.0f), 1.0f);
        NHandle other = toucher->GetHandle();
        // For an entity toucher, other stays the entity's handle. For the primitive rows, the main
        // primitive gets the row's filter and its own handle is passed instead.
        if (row.filter != 0) {
            MainPrimitive(toucher)->SetCollisionFilterType(row.filter);
            other = MainPrimitive(toucher)->GetHandle();
        }
        // RunAction is called directly because other may be a primitive's handle, which Run cannot
        // take.
        NLogicCore::RunAction(NString("rest"), self->GetHandle(), other);
        EXPECT_EQ(self->GetComponent<NShadowComponent>()->IsFrozen(), row.frozen);
        Destroy(self);
        Destroy(toucher);
    }
}

TEST_F(CommandTest, TimerAnimRunAndUnknownWordsTakeTheirSubCommands)
{
    NEntity* self = Build({
        ComponentNode("Timer", {}, {MakeNode("Timer", {{"Name", "Blink"}, {"Duration", "1.0"}})}),
        ComponentNode("Anim", {}, {MakeNode("Sequence", {{"Name", "Walk"}, {"Duration", "0.5"}})}),
        ComponentNode("Script", {}, {
            MakeNode("Function", {{"Name", "go"}}, {MakeNode("Action", {{"Text", "first"}})}),
            MakeNode("Function", {{"Name", "GO"}}, {MakeNode("Action", {{"Text", "second"}})}),
        }),
    });
    NEntity* plain = Build({ComponentNode("Data")});
    const NHashedString blink("Blink");
    NTimerComponent* timer = self->GetComponent<NTimerComponent>();

    // "pause" toggles, so a second pause resumes. The unknown "halt" and the nameless "stop" must
    // leave the timer running until "stop Blink".
    Run("timer Self start Blink", self);
    ASSERT_TRUE(timer->FindTimer(blink)->running);
    Run("timer Self PAUSE Blink", self);
    EXPECT_FALSE(timer->FindTimer(blink)->running);
    Run("timer Self pause Blink", self);
    EXPECT_TRUE(timer->FindTimer(blink)->running) << "a second pause resumes";
    Run("timer Self halt Blink", self);
    Run("timer Self stop", self);
    EXPECT_TRUE(timer->FindTimer(blink)->running) << "unknown or short forms do nothing";
    Run("timer Self stop Blink", self);
    EXPECT_FALSE(timer->FindTimer(blink)->running);

    NAnimComponent* anim = self->GetComponent<NAnimComponent>();
    // "start" is not an anim sub-command, while "Play", in any case, starts the sequence.
    Run("anim Self start Walk", self);
    EXPECT_NE(anim->GetCurrent(), NHashedString("Walk"));
    Run("anim Self Play Walk", self);
    EXPECT_EQ(anim->GetCurrent(), NHashedString("Walk"));

    // The single "run Self go" runs both "go" and "GO" in file order. Their action words are
    // unknown to the engine, so slot 1 records them. The other two lines run nothing: plain has no
    // script and "nothing" is no function.
    Run("run Self go", self);
    Run("runfunction Other go", self, plain);
    Run("runscript Self nothing", self);
    EXPECT_EQ(gameHandled, (std::vector<std::string>{"first", "second"})) << "every function of the name";

    gameHandled.clear();
    // "initdialog" is an engine word and stops there; only "cheer loudly" reaches the game.
    Run("cheer loudly", self);
    Run("initdialog", self, plain);
    EXPECT_EQ(gameHandled, (std::vector<std::string>{"cheer loudly"})) << "only words the engine lacks go on";
}

TEST_F(CommandTest, RenderCollisionPhysicsCheckpointAndPickupReachTheirComponents)
{
    NEntity* self = Build({ComponentNode("Spatial"), ComponentNode("Collision"), ComponentNode("Physics"),
                           ComponentNode("Checkpoint"), ComponentNode("Basing")});
    NEntity* item = BuildBody(NVec3(3.0f, 0.0f, 0.0f), 1.0f, {ComponentNode("Basing"), ComponentNode("Pickup")});
    NCollisionInstance* primitive = MainPrimitive(item);

    // The primitive is tested against a full mask. "switch" after "disable" must leave it
    // disabled, and "ENABLE" works in upper case.
    Run("collision Other disable", self, item);
    EXPECT_FALSE(primitive->PassesFilter(0, ~0ull));
    Run("collision Other switch", self, item);
    EXPECT_FALSE(primitive->PassesFilter(0, ~0ull));
    Run("collision Other ENABLE", self, item);
    EXPECT_TRUE(primitive->PassesFilter(0, ~0ull));

    // With no jump data given, the table holds one jump of height 32. Its launch speed is 2 × 32 /
    // 0.3 ≈ 213.33, and the release gravity equals the gravity.
    Run("initphysics Self", self);
    NPhysicsComponent* physics = self->GetComponent<NPhysicsComponent>();
    EXPECT_EQ(physics->GetJumpTableSize(), 1);
    EXPECT_EQ(physics->GetFirstHeight(), 32.0f);
    EXPECT_NEAR(physics->GetFirstLaunchSpeed(), 2.0f * 32.0f / 0.3f, 1e-3f);
    EXPECT_NEAR(physics->GetReleaseGravity(), physics->GetGravity(), 1e-3f);

    // Even with an other passed, the recorded checkpoint's id is self's.
    Run("checkpoint Self", self, item);
    ASSERT_EQ(game.checkpoints.size(), 1u);
    EXPECT_EQ(game.checkpoints[0].second, self->GetHandle().GetId()) << "self activates";

    // "pickup": self is the item, other the carrier.
    Run("pickup", item, self);
    EXPECT_EQ(Basing(item)->GetBase(), self);
    EXPECT_TRUE(Basing(item)->IsAttached());
}

// ---- Respawning from running code ------------------------------------------

// A definition whose timer and whose frob event each ask for a respawn of
// their own entity, which would delete the very component that runs.
class RespawnTest : public CommandTest {
protected:
    // The definition holds a Respawn component, Lives 3, a 0.1-second timer "Again" whose
    // OnElapsed runs "respawn Self", and an OnFrobbed event running the same line.
    void SetUp() override
    {
        CommandTest::SetUp();
        const NDefFileNode respawnAction = MakeNode("Action", {{"Text", "respawn Self"}});
        WriteDefinition("Respawner.ydd",
                        MakeNode("Respawner", {}, {
                            MakeNode("Respawn"),
                            MakeNode("Data", {}, {Datum("Lives", "Int", "3")}),
                            MakeNode("Timer", {}, {MakeNode("Timer", {{"Name", "Again"}, {"Duration", "0.1"}},
                                                            {MakeNode("OnElapsed", {}, {respawnAction})})}),
                            MakeNode("Frob", {}, {MakeNode("Event", {{"Name", "OnFrobbed"}}, {respawnAction})}),
                        }));
    }

    NEntity* BuildRespawner()
    {
        // Built from the definition with a default handle, then kept in the fixture's entity list.
        NEntity* entity = NEntityFactory::BuildEntity<NEntity>(NHashedString("Respawner.ydd"), NHandle());
        entities.push_back(entity);
        return entity;
    }
};

TEST_F(RespawnTest, ARespawnFromATimerOrAnEventWaitsForTheFlushAndRebuildsOnce)
{
    NEntity* entity = BuildRespawner();
    ASSERT_NE(entity, nullptr);
    const NHandle handle = entity->GetHandle();
    NTimerComponent* timer = entity->GetComponent<NTimerComponent>();
    timer->StartTimer(NHashedString("Again"), false);
    // Lives is overwritten first, so getting 3 back after the flush proves the rebuild.
    NLogicCore::SetDatum(handle, NHashedString("Lives"), GenericData());

    // The timer's walk runs the command; the component survives it.
    timer->PreTick(TICKGROUP_GAME_FIXED, 0.2f);
    EXPECT_EQ(entity->GetComponent<NTimerComponent>(), timer);
    EXPECT_EQ(GetQueuedRespawnCount(), 1u);
    // An event in the same step asks again.
    entity->GetComponent<NFrobComponent>()->OnFrobbed(NHandle());
    EXPECT_EQ(GetQueuedRespawnCount(), 1u) << "one request per entity";
    EXPECT_TRUE(game.rebuilt.empty());

    // The flush rebuilds the entity once, under its old handle, and empties the queue.
    FlushLogicActions();
    EXPECT_EQ(game.rebuilt, std::vector<NEntity*>{entity});
    EXPECT_EQ(entity->GetHandle(), handle);
    EXPECT_EQ(DatumText(entity, "Lives"), "int:3") << "rebuilt from its definition";
    EXPECT_EQ(GetQueuedRespawnCount(), 0u);

    // An entity gone before the flush is skipped.
    entity->GetComponent<NFrobComponent>()->OnFrobbed(NHandle());
    EXPECT_EQ(GetQueuedRespawnCount(), 1u);
    Destroy(entity);
    FlushLogicActions();
    EXPECT_EQ(game.rebuilt.size(), 1u);
    EXPECT_EQ(GetQueuedRespawnCount(), 0u);
}

}  // namespace
