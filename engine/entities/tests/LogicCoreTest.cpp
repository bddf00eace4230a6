// The logic core: literals, comparisons, entity tokens, where datums are
// found, query trees, and collecting.

#include <climits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/entities/AllegianceComponent.h"
#include "engine/entities/CollectComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/DeleteComponent.h"
#include "engine/entities/Entity.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/tests/EntityTestSupport.h"

namespace {

class LogicCoreTest : public ::testing::Test {
protected:
    // Every test here parses condition or action text, so the tokenizer is prepared before each
    // one.
    void SetUp() override { PrepareTokenizer(); }

    // A datum declared as a definition would.
    static void Declare(NEntity& entity, const char* name, const char* type, const char* value)
    {
        // TryAddComponent reuses an existing data component, so repeated Declare calls add datums
        // side by side. The Conditions test relies on this for four datums on self.
        entity.TryAddComponent<NDataComponent>()->ReadDef(
            MakeNode("Data", {}, {MakeNode("Datum", {{"Name", name}, {"Type", type}, {"Value", value}})}));
    }

    bool Holds(const char* condition) const
    {
        // Conditions are always evaluated with the fixture's own self and other entities.
        return NLogicCore::EvaluateCondition(NString(condition), self.GetHandle(), other.GetHandle());
    }

    NEntity self;
    NEntity other;
};

TEST_F(LogicCoreTest, Literals)
{
    struct Case {
        const char* word;
        uint32_t type;
        int32_t intValue;
        float floatValue;
        const char* text;
    };
    // An integer stops at its first non-digit ("7abc" gives 7) and is clamped to the int32 range.
    // A point after a digit makes a float; a trailing f is accepted, and overflow gives infinity.
    // Either kind of quote makes a string without the quotes, and a lone quote gives an empty
    // string. True and false make bools in any case.
    const Case cases[] = {
        {"42", GenericData::TYPE_INT, 42, 0.0f, ""},
        {"-5", GenericData::TYPE_INT, -5, 0.0f, ""},
        {"7abc", GenericData::TYPE_INT, 7, 0.0f, ""},
        {"99999999999", GenericData::TYPE_INT, INT32_MAX, 0.0f, ""},
        {"-99999999999", GenericData::TYPE_INT, INT32_MIN, 0.0f, ""},
        {"3.0", GenericData::TYPE_FLOAT, 0, 3.0f, ""},
        {"-0.25f", GenericData::TYPE_FLOAT, 0, -0.25f, ""},
        {"1e999.", GenericData::TYPE_FLOAT, 0, INFINITY, ""},
        {"\"two words\"", GenericData::TYPE_STRING, 0, 0.0f, "two words"},
        {"'single'", GenericData::TYPE_STRING, 0, 0.0f, "single"},
        {"\"", GenericData::TYPE_STRING, 0, 0.0f, ""},
        {"TRUE", GenericData::TYPE_BOOL, 1, 0.0f, ""},
        {"false", GenericData::TYPE_BOOL, 0, 0.0f, ""},
        // Not a number without a digit before the point: a datum name,
        // found nowhere.
        {".5", GenericData::TYPE_NONE, 0, 0.0f, ""},
        {"Nowhere", GenericData::TYPE_NONE, 0, 0.0f, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.word);
        GenericData value;
        NLogicCore::ParseLiteral(self.GetHandle(), other.GetHandle(), NString(row.word), value);
        EXPECT_EQ(value.type, row.type);
        // A bool row is checked through boolValue and every other row through intValue. floatValue
        // and stringValue are checked on every row, so each literal must leave the fields of the
        // other types at zero or empty.
        if (row.type == GenericData::TYPE_BOOL) {
            EXPECT_EQ(value.data.boolValue, row.intValue);
        } else {
            EXPECT_EQ(value.data.intValue, row.intValue);
        }
        EXPECT_EQ(value.data.floatValue, row.floatValue);
        EXPECT_STREQ(value.data.stringValue.c_str(), row.text);
    }
}

TEST_F(LogicCoreTest, Conditions)
{
    // LogicTestGame supplies the game flags used by the one-word conditions below. Before the
    // flags are set, those words do not hold.
    LogicTestGame game;
    Declare(self, "Coins", "Int", "5");
    Declare(self, "Low", "Int", "1");
    Declare(self, "Speed", "Float", "0.5");
    Declare(self, "Name", "String", "Bob");
    struct Case {
        const char* condition;
        bool expected;
    };
    // The escapes "&gt;" and "&lt;" stand for > and <, and datum names ignore case ("coins"). An
    // unknown operator, extra words, empty text and unknown words all fail. A name found nowhere,
    // such as Missing or ".5", makes every comparison false, even against itself.
    const Case cases[] = {
        {"Coins >= 3", true},
        {"Coins<3", false},
        {"Coins &gt;= 3", true},
        {"Coins &lt; 3", false},
        {"coins == 5", true},
        {"Coins != 5", false},
        {"Coins <= 5", true},
        {"Coins > 4", true},
        // The literal's int field is 0, whatever the datum.
        {"Low > 3.0", true},
        {"Speed > 2", true},
        {"3 == 3.0", false},
        {"True == true", true},
        {"-5 < 0", true},
        {".5 == .5", false},
        {"Name == \"Bob\"", false},
        {"Name != \"Bob\"", false},
        {"Missing != 3", false},
        {"Missing == Missing", false},
        {"Coins is 5", false},
        {"Coins >= 3 extra", false},
        {"", false},
        {"hassteam", false},
        {"speedrunbest", false},
        {"israndomizermode", false},
        {"nonsense words here and there", false},
    };
    for (const Case& row : cases)
        EXPECT_EQ(Holds(row.condition), row.expected) << row.condition;

    game.speedrunBest = true;
    game.randomizer = true;
    // A single flag word holds once its flag is set, in any case, and further words after it are
    // ignored, as the four-word randomizer line shows. Three words, however, are read as a
    // comparison, so the line below looks for a datum named speedrunbest.
    EXPECT_TRUE(Holds("SpeedrunBest"));
    EXPECT_TRUE(Holds("israndomizermode is on today"));
    EXPECT_FALSE(Holds("speedrunbest == True")) << "three words compare a datum of that name";
}

TEST_F(LogicCoreTest, DatumsAreFoundOnSelfThenOtherThenThePlayer)
{
    LogicTestGame game;
    NEntity player;
    game.player = player.GetHandle();
    Declare(self, "A", "Int", "1");
    Declare(other, "A", "Int", "2");
    Declare(other, "B", "Int", "2");
    Declare(player, "A", "Int", "3");
    Declare(player, "B", "Int", "3");
    Declare(player, "C", "Int", "3");
    // Self may be any component of its entity.
    const NHandle selfComponent = self.GetComponent<NDataComponent>()->GetHandle();
    struct Case {
        const char* condition;
        NHandle self;
        NHandle other;
        bool expected;
    };
    // A is on all three entities, and self's 1 wins; B is missing on self, so other's 2 is used; C
    // exists only on the player. "Player" is no datum, so that case fails. With self empty, A
    // comes from other (2), and with both empty it comes from the player (3).
    const Case cases[] = {
        {"A == 1", self.GetHandle(), other.GetHandle(), true},
        {"A == 1", selfComponent, other.GetHandle(), true},
        {"B == 2", self.GetHandle(), other.GetHandle(), true},
        {"C == 3", self.GetHandle(), other.GetHandle(), true},
        {"Player == 0", self.GetHandle(), other.GetHandle(), false},
        {"A == 2", NHandle(), other.GetHandle(), true},
        {"A == 3", NHandle(), NHandle(), true},
    };
    for (const Case& row : cases)
        EXPECT_EQ(NLogicCore::EvaluateCondition(NString(row.condition), row.self, row.other), row.expected)
            << row.condition;
}

TEST_F(LogicCoreTest, EntityTokens)
{
    LogicTestGame game;
    NEntity player;
    game.player = player.GetHandle();
    const NHandle selfHandle = self.GetHandle();
    const NHandle otherHandle = other.GetHandle();
    const struct {
        const char* token;
        NEntity* expected;
    } plain[] = {
        {"Self", &self}, {"SELF", &self}, {"self", &self}, {"Context", &self},  {"Other", &other},
        {"Player", &player}, {"World", nullptr}, {"Nobody", nullptr},
    };
    // Self, in any case, and Context both name self, Other names other and Player names the game's
    // player. World and any unknown token give null.
    for (const auto& row : plain)
        EXPECT_EQ(NLogicCore::ResolveEntityToken(NHashedString(row.token), selfHandle, otherHandle), row.expected)
            << row.token;
    // With an empty self handle, "Self" resolves to nothing.
    EXPECT_EQ(NLogicCore::ResolveEntityToken(NHashedString("Self"), NHandle(), otherHandle), nullptr);

    // Allegiance filters the other party; one side without any names it.
    const int none = -1;
    const struct {
        int selfTeam;
        int otherTeam;
        const char* token;
        bool namesOther;
    } sides[] = {
        {none, none, "Enemy", true}, {1, none, "Enemy", true},      {1, 1, "Enemy", false},
        {1, 2, "Enemy", true},       {1, 1, "Friend", true},        {1, 2, "Friend", false},
        {1, 2, "Friendly", false},   {none, 2, "Friendly", true},
    };
    // Each row builds fresh entities and adds an allegiance component only for a set team. Enemy
    // names the other entity when either side lacks a team or the teams differ; Friend names it
    // only when the teams match.
    for (const auto& row : sides) {
        SCOPED_TRACE(std::string(row.token) + " " + std::to_string(row.selfTeam) + "/" + std::to_string(row.otherTeam));
        NEntity me;
        NEntity them;
        if (row.selfTeam != none)
            me.AddComponent<NAllegianceComponent>()->SetTeam(row.selfTeam);
        if (row.otherTeam != none)
            them.AddComponent<NAllegianceComponent>()->SetTeam(row.otherTeam);
        EXPECT_EQ(NLogicCore::ResolveEntityToken(NHashedString(row.token), me.GetHandle(), them.GetHandle()),
                  row.namesOther ? &them : nullptr);
    }

    Declare(other, "Coins", "Int", "1");
    // ResolveFromToken picks the entity by token and returns its component of the asked type. Self
    // has no data component in this test, so "self" gives null.
    EXPECT_EQ(NLogicCore::ResolveFromToken<NDataComponent>(NString("other"), selfHandle, otherHandle),
              other.GetComponent<NDataComponent>());
    EXPECT_EQ(NLogicCore::ResolveFromToken<NDataComponent>(NString("self"), selfHandle, otherHandle), nullptr);
}

TEST_F(LogicCoreTest, QueryTrees)
{
    Declare(self, "Coins", "Int", "5");
    auto expression = [](const char* text) { return MakeNode("Expression", {{"Text", text}}); };
    auto combination = [](const char* logic, std::initializer_list<NDefFileNode> parts) {
        // Without a logic value the Combination node has no Logic attribute at all. The helper
        // wraps the combination in a Condition node, as a query expects.
        NDefFileNode node = logic != nullptr ? MakeNode("Combination", {{"Logic", logic}}) : MakeNode("Combination");
        for (const NDefFileNode& part : parts)
            node.children.push(part);
        return MakeNode("Condition", {}, {node});
    };
    // A combination inside another: an expression holding a condition tree.
    auto nested = [&combination](const char* logic, std::initializer_list<NDefFileNode> parts) {
        return MakeNode("Expression", {}, {combination(logic, parts)});
    };
    struct Case {
        const char* name;
        NDefFileNode query;
        bool expected;
    };
    // Text on the query decides alone, even when a Condition child would hold. An Expression
    // without Text fails. An empty AND holds and an empty OR fails; Logic ignores case. Unknown or
    // absent logic fails, and so does a query with neither Text nor Condition.
    const Case cases[] = {
        {"text", MakeNode("Query", {{"Text", "Coins == 5"}}), true},
        {"text before condition",
         MakeNode("Query", {{"Text", "Coins == 4"}}, {MakeNode("Condition", {}, {expression("Coins == 5")})}), false},
        {"one expression", MakeNode("Query", {}, {MakeNode("Condition", {}, {expression("Coins == 5")})}), true},
        {"an expression without text", MakeNode("Query", {}, {MakeNode("Condition", {}, {MakeNode("Expression")})}),
         false},
        {"AND of nothing", MakeNode("Query", {}, {combination("AND", {})}), true},
        {"OR of nothing", MakeNode("Query", {}, {combination("or", {})}), false},
        {"AND", MakeNode("Query", {}, {combination("and", {expression("Coins > 1"), expression("Coins < 9")})}),
         true},
        {"AND with a false", MakeNode("Query", {}, {combination("AND", {expression("Coins > 1"), expression("Coins > 9")})}),
         false},
        {"OR with a true", MakeNode("Query", {}, {combination("OR", {expression("Coins > 9"), expression("Coins > 1")})}),
         true},
        {"unknown logic", MakeNode("Query", {}, {combination("XOR", {expression("Coins > 1")})}), false},
        {"no logic", MakeNode("Query", {}, {combination(nullptr, {expression("Coins > 1")})}), false},
        {"nested true",
         MakeNode("Query", {}, {combination("AND", {expression("Coins >= 3"),
                                                    nested("OR", {expression("Coins < 3"), expression("Coins == 5")})})}),
         true},
        {"nested false",
         MakeNode("Query", {}, {combination("AND", {expression("Coins >= 3"),
                                                    nested("OR", {expression("Coins < 3"), expression("Coins == 4")})})}),
         false},
        {"neither", MakeNode("Query"), false},
    };
    for (const Case& row : cases)
        EXPECT_EQ(NLogicCore::EvaluateQuery(row.query, self.GetHandle(), NHandle()), row.expected) << row.name;
}

TEST_F(LogicCoreTest, DataThroughAHandle)
{
    Declare(self, "Coins", "Int", "5");
    const NHandle handle = self.GetComponent<NDataComponent>()->GetHandle();
    const NHashedString coins("Coins");
    const NHashedString keys("Keys");
    GenericData value;
    // Adding through the component handle and subtracting through the entity handle reach the same
    // datum: 5 + 2 - 1 = 6.
    EXPECT_TRUE(NLogicCore::AddToDatum(handle, coins, GenericData::MakeInt(2)));
    EXPECT_TRUE(NLogicCore::SubtractFromDatum(self.GetHandle(), coins, GenericData::MakeInt(1)));
    ASSERT_TRUE(NLogicCore::GetDatum(self.GetHandle(), coins, value));
    EXPECT_EQ(value.data.intValue, 6);

    EXPECT_FALSE(NLogicCore::SetDatum(handle, keys, GenericData::MakeInt(1))) << "set never creates";
    // InitDatum answers true both times but writes only when the datum is missing, while
    // CreateAndSetDatum replaces both value and type, turning the int Keys into a string.
    EXPECT_TRUE(NLogicCore::InitDatum(handle, keys, GenericData::MakeInt(1)));
    EXPECT_TRUE(NLogicCore::InitDatum(handle, keys, GenericData::MakeInt(2)));
    ASSERT_TRUE(NLogicCore::GetDatum(handle, keys, value));
    EXPECT_EQ(value.data.intValue, 1) << "init leaves an existing datum alone";
    EXPECT_TRUE(NLogicCore::CreateAndSetDatum(handle, keys, GenericData(NString("text"))));
    ASSERT_TRUE(NLogicCore::GetDatum(handle, keys, value));
    EXPECT_EQ(value.type, GenericData::TYPE_STRING);

    // ClearData removes every datum, so Coins is no longer found afterwards.
    EXPECT_TRUE(NLogicCore::ClearData(handle));
    EXPECT_FALSE(NLogicCore::GetDatum(handle, coins, value));
    // No data component, or no entity: every operation answers false.
    EXPECT_FALSE(NLogicCore::CreateAndSetDatum(other.GetHandle(), coins, GenericData::MakeInt(1)));
    EXPECT_FALSE(NLogicCore::InitDatum(NHandle(), coins, GenericData::MakeInt(1)));
    EXPECT_FALSE(NLogicCore::ClearData(other.GetHandle()));
}

// The first flag marks what can be collected, the second what collects.
TEST(TryCollectTest, TheCollectedSideIsDeletedOnlyWhenBothFlagsAgree)
{
    // collect means the entity has a collect component, first and second are its two flags, and
    // deletable means it has a delete component.
    struct Side {
        bool collect;
        bool first;
        bool second;
        bool deletable;
    };
    struct Case {
        const char* name;
        Side a;
        Side b;
        bool aDeleted;
        bool bDeleted;  // by TryCollectMutual only
    };
    const Side coin{true, true, false, true};
    const Side collector{true, false, true, true};
    // The first side is deleted only when it has the first flag and a delete component, and the
    // second side has a collect component with the second flag set. TryCollect tests only that
    // direction, while TryCollectMutual also tests it the other way round.
    const Case cases[] = {
        {"a coin and its collector", coin, collector, true, false},
        {"the other way round", collector, coin, false, true},
        {"both flags on both", {true, true, true, true}, {true, true, true, true}, true, true},
        {"a coin without a delete component", {true, true, false, false}, collector, false, false},
        {"no collect component on the collector", coin, {false, false, false, true}, false, false},
        {"a collector that does not collect", coin, {true, true, false, true}, false, false},
        {"two coins", coin, coin, false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        for (bool mutual : {false, true}) {
            NEntity entities[2];
            const Side* sides[2] = {&row.a, &row.b};
            for (int i = 0; i < 2; ++i) {
                if (sides[i]->collect) {
                    NCollectComponent* collect = entities[i].AddComponent<NCollectComponent>();
                    collect->SetFlag(sides[i]->first);
                    collect->SetSecondFlag(sides[i]->second);
                }
                if (sides[i]->deletable)
                    entities[i].AddComponent<NDeleteComponent>();
            }
            if (mutual)
                NLogicCore::TryCollectMutual(&entities[0], &entities[1]);
            else
                NLogicCore::TryCollect(&entities[0], &entities[1]);
            // One-way collection never deletes the second side, whatever the row says.
            const bool expected[2] = {row.aDeleted, mutual && row.bDeleted};
            for (int i = 0; i < 2; ++i) {
                NDeleteComponent* deletion = entities[i].GetComponent<NDeleteComponent>();
                // A side without a delete component counts as DELETE_NONE, so it cannot show as
                // deleted.
                const int32_t state = deletion != nullptr ? deletion->GetDeleteState() : NDeleteComponent::DELETE_NONE;
                EXPECT_EQ(state, expected[i] ? NDeleteComponent::DELETE_DELETE : NDeleteComponent::DELETE_NONE)
                    << (mutual ? "mutual, " : "one way, ") << "side " << i;
            }
        }
    }
    // With both entities null the call is expected to return without touching anything.
    NLogicCore::TryCollect(nullptr, nullptr);
}

}  // namespace
