// The provider running conversations (fixtures/Baker.xml, Conversations.xml,
// Templates.xml) with the player's consumer on a second entity: options and
// their data, joined lines, keys and conditions with values, the end of a
// conversation, actions now and at the close, templates, and input that
// would never end. One conversation also comes as a ".ydd" file through the
// definition cache.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dialogue/tests/DialogTestSupport.h"
#include "engine/entities/LocProxyComponent.h"
#include "engine/entities/LogicCore.h"

namespace {

// Each test gets the player's consumer on its own entity and the cached Conversations and
// Templates definitions. Test action slot 0 is routed into the members below.
class DialogProviderTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        player = BuildPlayer();
        CacheDefinitions("Conversations.xml");
        CacheDefinitions("Templates.xml");
        // "pay n" adds n to the speaker's coins, "restart" restarts the
        // speaker's conversation, every other action is noted with its
        // handles.
        gTestActionSlots[0] = [this](const std::vector<std::string>& words, NHandle self, NHandle other) {
            if (words[0] == "pay")
                return NLogicCore::AddToDatum(self, NHashedString("Coins"), GenericData::MakeInt(std::stoi(words[1])));
            if (words[0] == "restart") {
                restartAnswer = FindComponent<NDialogProviderComponent>(self)->StartDialog();
                return true;
            }
            std::string line;
            for (const std::string& word : words)
                line += (line.empty() ? "" : " ") + word;
            actions.push_back(line);
            actionSelves.push_back(self);
            actionOthers.push_back(other);
            return true;
        };
    }

    // Builds the entity from the definition and returns its provider, or nullptr with a failure
    // when it has none.
    NDialogProviderComponent* Talker(const char* definition)
    {
        NDialogProviderComponent* provider = Build(definition)->GetComponent<NDialogProviderComponent>();
        EXPECT_NE(provider, nullptr) << definition;
        return provider;
    }

    static std::string Current(const NDialogProviderComponent* provider)
    {
        return provider->currentLine != nullptr ? provider->currentLine->text.c_str() : "<none>";
    }

    // Reads data.intValue after GetDatum, whatever GetDatum returned.
    static int Datum(NDialogProviderComponent* provider, const char* name)
    {
        GenericData value;
        NLogicCore::GetDatum(provider->GetHandle(), NHashedString(name), value);
        return value.data.intValue;
    }

    NDialogConsumerComponent* player = nullptr;
    std::vector<std::string> actions;
    std::vector<NHandle> actionSelves;
    std::vector<NHandle> actionOthers;
    // Starts true, so only a restart that was attempted and refused leaves it false.
    bool restartAnswer = true;
};

// The first line comes with no options. The second brings both options, with option 1 as the
// default.
TEST_F(DialogProviderTest, OptionsComeWithTheNextLineAndTheChosenOnesChildrenFollowTheLine)
{
    NDialogProviderComponent* baker = Talker("Baker.ydd");
    ASSERT_TRUE(Link(baker, player));
    EXPECT_STREQ(baker->text.c_str(), "Fresh bread today.");
    EXPECT_STREQ(baker->name.c_str(), "Baker");
    EXPECT_TRUE(baker->options.count == 0);

    ASSERT_TRUE(baker->AdvanceDialog(-1, false, false));
    EXPECT_STREQ(baker->text.c_str(), "Anything else?");
    EXPECT_EQ(OptionTexts(*baker), (std::vector<std::string>{"Buy a loaf", "Just looking"}));
    EXPECT_EQ(baker->defaultOption, 1);
    DialogNode* lineB = baker->currentLine;

    // Choosing option 1 removes both option nodes from the working tree: the root goes to 2
    // children. The chosen option's two lines become line B's children, and the current line is
    // the first of them.
    ASSERT_TRUE(baker->AdvanceDialog(1, false, false));
    EXPECT_STREQ(baker->text.c_str(), "Take your time.");
    EXPECT_TRUE(baker->options.count == 0);
    EXPECT_EQ(baker->defaultOption, 0);
    // Both options left the tree; the chosen one's lines now follow line B.
    BaseNode* root = baker->workingTree;
    ASSERT_EQ(root->children.count, 2u);
    EXPECT_EQ(root->children[1], lineB);
    ASSERT_EQ(lineB->children.count, 2u);
    EXPECT_EQ(baker->currentLine, lineB->children[0]);
    EXPECT_EQ(lineB->children[1]->parent, lineB);

    ASSERT_TRUE(baker->AdvanceDialog(-1, false, false));
    EXPECT_STREQ(baker->text.c_str(), "The rye is warm.");

    // After the last line nothing more is found; the text stays.
    EXPECT_FALSE(baker->AdvanceDialog(-1, false, false));
    EXPECT_EQ(baker->currentLine, nullptr);
    EXPECT_STREQ(baker->text.c_str(), "The rye is warm.");
}

TEST_F(DialogProviderTest, AChosenOptionBringsBackTheDataAsItWasWhereTheOptionStands)
{
    NDialogProviderComponent* grocer = Talker("Grocer.ydd");
    struct Case {
        int option;
        const char* text;
        int coins;
    };
    // "pay 1" stands between the two options.
    for (const Case& row : {Case{0, "Coins: 5", 5}, Case{1, "Coins: 6", 6}}) {
        SCOPED_TRACE(row.option);
        NLogicCore::SetDatum(grocer->GetHandle(), NHashedString("Coins"), GenericData::MakeInt(5));
        ASSERT_TRUE(Link(grocer, player));
        EXPECT_STREQ(grocer->text.c_str(), "Hello");
        ASSERT_TRUE(grocer->AdvanceDialog(-1, false, false));
        EXPECT_STREQ(grocer->text.c_str(), "Choose");
        EXPECT_EQ(Datum(grocer, "Coins"), 6) << "the action ran on the way";
        ASSERT_TRUE(grocer->AdvanceDialog(row.option, false, false));
        EXPECT_STREQ(grocer->text.c_str(), row.text);
        EXPECT_EQ(Datum(grocer, "Coins"), row.coins);
    }
}

TEST_F(DialogProviderTest, NoStopJoinsLinesWithALineBreakAndNoBreakWithout)
{
    NDialogProviderComponent* joiner = Talker("Joiner.ydd");
    ASSERT_TRUE(Link(joiner, player));
    // Two NoStop lines show as one text joined by "\n". The current line is the last one joined.
    EXPECT_STREQ(joiner->text.c_str(), "One.\nTwo.");
    EXPECT_EQ(Current(joiner), "Two.");
    ASSERT_TRUE(joiner->AdvanceDialog(-1, false, false));
    EXPECT_STREQ(joiner->text.c_str(), "Thirty-three.");
    // A joined line with nothing after it still shows, and then ends.
    ASSERT_TRUE(joiner->AdvanceDialog(-1, false, false));
    EXPECT_STREQ(joiner->text.c_str(), "Last.");
    EXPECT_EQ(Current(joiner), "Last.");
    EXPECT_FALSE(joiner->AdvanceDialog(-1, false, false));

    // A chain never joins a line twice: past a query at the end of the root
    // the search comes back round to the first line, and the chain ends.
    for (int n : {1, 3}) {
        SCOPED_TRACE(n);
        NDialogProviderComponent* roster = Talker("Roster.ydd");
        NLogicCore::SetDatum(roster->GetHandle(), NHashedString("n"), GenericData::MakeInt(n));
        ASSERT_TRUE(Link(roster, player));
        EXPECT_STREQ(roster->text.c_str(), n == 3 ? "Title\nGems\nBoots" : "Title\nGems");
        EXPECT_EQ(Current(roster), n == 3 ? "Boots" : "Gems");
    }
}

// The shown text is the resolved string, while the current line's text is still the key "Hint3".
// After n is set to 1 and StartDialog restarts, both the line and the condition follow the new
// value.
TEST_F(DialogProviderTest, BracketedKeysReachLineKeysAndConditions)
{
    NDialogProviderComponent* hinter = Talker("Hinter.ydd");
    ASSERT_TRUE(Link(hinter, player));
    EXPECT_STREQ(hinter->text.c_str(), "Look behind the oven, Ada.");
    EXPECT_EQ(Current(hinter), "Hint3");
    ASSERT_TRUE(hinter->AdvanceDialog(-1, false, false));
    EXPECT_STREQ(hinter->text.c_str(), "n is three");

    NLogicCore::SetDatum(hinter->GetHandle(), NHashedString("n"), GenericData::MakeInt(1));
    ASSERT_TRUE(hinter->StartDialog());
    EXPECT_STREQ(hinter->text.c_str(), "Look up.");
    ASSERT_TRUE(hinter->AdvanceDialog(-1, false, false));
    EXPECT_STREQ(hinter->text.c_str(), "n is not three");
}

// CanClose is true at the first line and false at "Second". Advancing from "Second" wraps back to
// "First", running "note looped" once on the way. After the second "Second" there is nothing more,
// and closing is allowed again.
TEST_F(DialogProviderTest, AnActionAtTheEndOfTheRootSendsTheSearchBackToTheFirstLine)
{
    NDialogProviderComponent* looper = Talker("Looper.ydd");
    ASSERT_TRUE(Link(looper, player));
    EXPECT_TRUE(looper->CanClose());
    ASSERT_TRUE(looper->AdvanceDialog(-1, false, false));
    EXPECT_EQ(Current(looper), "Second");
    EXPECT_FALSE(looper->CanClose()) << "NoClose";
    ASSERT_TRUE(looper->AdvanceDialog(-1, false, false));
    EXPECT_EQ(Current(looper), "First");
    EXPECT_EQ(actions, (std::vector<std::string>{"note looped"}));
    ASSERT_TRUE(looper->AdvanceDialog(-1, false, false));
    EXPECT_EQ(Current(looper), "Second");
    EXPECT_FALSE(looper->AdvanceDialog(-1, false, false));
    EXPECT_TRUE(looper->CanClose());
}

// Link runs "note first" at once, with the clerk as self and the player as other. "note later" is
// queued by its text on the player's deferredActions.
TEST_F(DialogProviderTest, ActionsRunAsTheProviderWithTheConsumerAsContextOrWaitForTheClose)
{
    NDialogProviderComponent* clerk = Talker("Clerk.ydd");
    ASSERT_TRUE(Link(clerk, player));
    EXPECT_EQ(actions, (std::vector<std::string>{"note first"}));
    ASSERT_EQ(actionSelves.size(), 1u);
    EXPECT_EQ(actionSelves[0], clerk->GetHandle());
    EXPECT_EQ(actionOthers[0], player->GetHandle());
    ASSERT_EQ(player->deferredActions.count, 1u);
    EXPECT_STREQ(player->deferredActions[0].c_str(), "note later");

    // AdvanceDialog returns false here, yet it still runs "note second 3" and queues "note at
    // close".
    EXPECT_FALSE(clerk->AdvanceDialog(-1, false, false));
    EXPECT_EQ(actions, (std::vector<std::string>{"note first", "note second 3"}));
    ASSERT_EQ(player->deferredActions.count, 2u);
    EXPECT_STREQ(player->deferredActions[1].c_str(), "note at close");

    // Without a consumer a deferred action has nowhere to wait.
    player->deferredActions.setSize(0);
    actions.clear();
    clerk->consumer = NHandle();
    LogCapture log;
    ASSERT_TRUE(clerk->StartDialog());
    EXPECT_EQ(log.CountLinesWith({"Clerk", "note later"}), 1);
    EXPECT_EQ(player->deferredActions.count, 0u);
    EXPECT_EQ(actions, (std::vector<std::string>{"note first"}));
    EXPECT_EQ(actionOthers.back(), NHandle());
}

// Both options are offered once each, with 0 as the default. Choosing 1 leads to "Said no".
TEST_F(DialogProviderTest, OptionsMetTwiceInOneSearchAreOfferedOnce)
{
    NDialogProviderComponent* asker = Talker("Asker.ydd");
    ASSERT_TRUE(Link(asker, player));
    EXPECT_STREQ(asker->text.c_str(), "Question");
    ASSERT_TRUE(asker->AdvanceDialog(-1, false, false));
    EXPECT_STREQ(asker->text.c_str(), "Answer");
    ASSERT_EQ(asker->options.count, 2u);
    EXPECT_EQ(asker->defaultOption, 0);
    ASSERT_TRUE(asker->AdvanceDialog(1, false, false));
    EXPECT_STREQ(asker->text.c_str(), "Said no");
}

// The nested node's action runs with the outer entity's handle as self and reads its data (9).
TEST_F(DialogProviderTest, ANestedProviderNodeAsksItsParentForTheProvider)
{
    NDialogProviderComponent* nester = Talker("Nester.ydd");
    ASSERT_TRUE(Link(nester, player));
    EXPECT_STREQ(nester->text.c_str(), "Inner has 9");
    EXPECT_EQ(actions, (std::vector<std::string>{"note inner 9"}));
    ASSERT_EQ(actionSelves.size(), 1u);
    EXPECT_EQ(actionSelves[0], nester->GetHandle());
}

TEST_F(DialogProviderTest, GlyphsKeepTheRestOfTheLine)
{
    NDialogProviderComponent* signer = Talker("Signer.ydd");
    ASSERT_TRUE(Link(signer, player));
    // A glyph placed in the text leaves the words after it, including the line break.
    EXPECT_EQ(Bytes(signer->text), "Press " + GlyphBytes("ui", "s_b") + "\nthen Return.");
}

// The "restart" action runs during Link. StartDialog refuses it, so restartAnswer is false. One
// log line names the speaker, and the conversation goes on to "Still here".
TEST_F(DialogProviderTest, AnActionCannotRestartTheConversationItRunsIn)
{
    NDialogProviderComponent* restarter = Talker("Restarter.ydd");
    LogCapture log;
    ASSERT_TRUE(Link(restarter, player));
    EXPECT_FALSE(restartAnswer);
    EXPECT_EQ(log.CountLinesWith({"Restarter"}), 1);
    EXPECT_STREQ(restarter->text.c_str(), "Still here");
}

// Where a template is named, its lines are inserted and played. After the run, the template source
// node in dialogTemplate still holds its one child.
TEST_F(DialogProviderTest, TemplatesAreCopiedWhereTheyAreNamed)
{
    NDialogProviderComponent* greeter = Talker("Greeter.ydd");
    ASSERT_TRUE(Link(greeter, player));
    EXPECT_STREQ(greeter->text.c_str(), "*waves*");
    ASSERT_TRUE(greeter->AdvanceDialog(-1, false, false));
    EXPECT_STREQ(greeter->text.c_str(), "Hello") << "a name without a template inserts nothing";
    ASSERT_TRUE(greeter->AdvanceDialog(-1, false, false));
    EXPECT_STREQ(greeter->text.c_str(), "*waves*");
    EXPECT_FALSE(greeter->AdvanceDialog(-1, false, false));
    // The template's body is still whole for the next conversation.
    const BaseNode* source = greeter->dialogTemplate->children[0];
    ASSERT_EQ(source->GetType(), DIALOG_NODE_TEMPSRC);
    EXPECT_EQ(source->children.count, 1u);
}

TEST_F(DialogProviderTest, SelfInsertingTemplatesEndWithAFiniteText)
{
    {
        NDialogProviderComponent* echo = Talker("Echo.ydd");
        LogCapture log;
        ASSERT_TRUE(Link(echo, player));
        std::string expected;
        // The loop runs from 0 to kMaxNoStopChain inclusive, so "again" appears kMaxNoStopChain +
        // 1 times. The log holds one line naming Echo and NoStop.
        for (uint32_t i = 0; i <= NDialogProviderComponent::kMaxNoStopChain; ++i)
            expected += "again";
        EXPECT_EQ(Bytes(echo->text), expected);
        EXPECT_EQ(log.CountLinesWith({"Echo", "NoStop"}), 1);
        // The next step goes on the same way, no further.
        ASSERT_TRUE(echo->AdvanceDialog(-1, false, false));
        EXPECT_EQ(Bytes(echo->text), expected);
    }
    {
        NDialogProviderComponent* pingPong = Talker("PingPong.ydd");
        LogCapture log;
        ASSERT_TRUE(Link(pingPong, player));
        EXPECT_STREQ(pingPong->text.c_str(), "After the cycle");
        // One log line names either 'Ping' or 'Pong', never both. The text goes on to "After the
        // cycle", and the next step ends the conversation.
        EXPECT_EQ(log.CountLinesWith({"PingPong", "'Ping'"}) + log.CountLinesWith({"PingPong", "'Pong'"}), 1);
        EXPECT_FALSE(pingPong->AdvanceDialog(-1, false, false));
    }
}

// A provider with no template finds nothing: AdvanceDialog and Link fail, workingTree stays null,
// and CanClose is true.
TEST_F(DialogProviderTest, ProvidersWithoutATemplateOrAWorkingTreeFindNothing)
{
    NEntity silent;
    NDialogProviderComponent* provider = silent.AddComponent<NDialogProviderComponent>();
    EXPECT_FALSE(provider->AdvanceDialog(-1, false, false));
    EXPECT_FALSE(Link(provider, player));
    EXPECT_EQ(provider->workingTree, nullptr);
    EXPECT_TRUE(provider->CanClose());
    EXPECT_EQ(provider->GetSerialDataTag(), NHashedString("DialogProvider"));
    EXPECT_EQ(player->GetSerialDataTag(), NHashedString("DialogConsumer"));
    // Never saved, whatever runs.
    NDialogProviderComponent* baker = Talker("Baker.ydd");
    ASSERT_TRUE(Link(baker, player));
    // Saving a running provider and the consumer adds no children to the node.
    NDefFileNode saved;
    baker->SaveSerialData(saved);
    player->SaveSerialData(saved);
    EXPECT_EQ(saved.children.count, 0u);
}

// The baker once more, from a ".ydd" file read through the definition cache
// and the engine's component words.
TEST_F(DialogProviderTest, AConversationFromABinaryDefinitionFile)
{
    // The Baker child of the XML is written as a binary file under root. The definition cache is
    // cleared, so Build reads that new file and gives an entity with 3 components.
    NDefFileNode file;
    BuildDefFileNodeFromXML(file, "Baker.xml");
    ASSERT_TRUE(SaveBinaryDefFile(file.GetChildByName(NHashedString("Baker")), (root + "Baker.ydd").c_str()));
    NDefMgr::GetInstance()->Clear();

    NEntity* baker = Build("Baker.ydd");
    EXPECT_EQ(baker->GetComponentMap().count, 3u);
    NDialogProviderComponent* provider = baker->GetComponent<NDialogProviderComponent>();
    NLocProxyComponent* proxy = baker->GetComponent<NLocProxyComponent>();
    ASSERT_NE(provider, nullptr);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetSection(NHashedString("greeting")), NHashedString("NPC (Baker)"));

    ASSERT_TRUE(Link(provider, player));
    EXPECT_STREQ(provider->text.c_str(), "Fresh bread today.");
    ASSERT_TRUE(provider->AdvanceDialog(-1, false, false));
    ASSERT_TRUE(provider->AdvanceDialog(0, false, false));
    EXPECT_STREQ(provider->text.c_str(), "That is 5 coins.");
    // The definition's event is the provider's.
    provider->FireEvent(NHashedString("OnClosed"), provider->GetHandle(), player->GetHandle());
    EXPECT_EQ(actions, (std::vector<std::string>{"record closed"}));
}

}  // namespace
