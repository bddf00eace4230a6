// Conversation trees from definitions (fixtures/Grammar.xml): flags, string
// files, what the builder drops, query branches, merging a second definition,
// and clones that leave the template as it was.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dialogue/tests/DialogTestSupport.h"

namespace {

class DialogGrammarTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Grammar.xml is parsed once per test into the grammar member. Each test reads its
        // provider definitions by index, 0 to 5, so the count check stops a test early rather than
        // letting it index past the file.
        BuildDefFileNodeFromXML(grammar, "Grammar.xml");
        ASSERT_EQ(grammar.children.count, 6u);
    }

    // The template of the index-th provider definition of Grammar.xml.
    ProviderNode* Template(uint32_t index)
    {
        // ReadDef always goes into the same provider member, so a second call merges into the
        // template it already holds rather than replacing it. EXPECT is used because ASSERT_*
        // cannot return a value; on failure the pointer is still returned as it is.
        provider.ReadDef(grammar.children[index]);
        EXPECT_NE(provider.dialogTemplate, nullptr);
        EXPECT_EQ(provider.dialogTemplate->GetType(), DIALOG_NODE_PROVIDER);
        return static_cast<ProviderNode*>(provider.dialogTemplate);
    }

    // Returns the index-th child of node cast to T. It returns nullptr when the index is out of
    // range or the type differs, so callers can ASSERT_NE on the result. It also checks that the
    // child's parent pointer leads back to node.
    template <typename T>
    static T* Child(BaseNode* node, uint32_t index, int type)
    {
        EXPECT_LT(index, node->children.count);
        if (index >= node->children.count)
            return nullptr;
        BaseNode* child = node->children[index];
        EXPECT_EQ(child->GetType(), type);
        EXPECT_EQ(child->parent, node);
        return child->GetType() == type ? static_cast<T*>(child) : nullptr;
    }

    // Dialog lines give their text. Every other node kind becomes "<kind N>", with N its type
    // number, so a stray node shows up in the vector comparison's failure message instead of being
    // skipped.
    static std::vector<std::string> LineTexts(const NUtilVector<BaseNode*>& nodes)
    {
        std::vector<std::string> texts;
        for (uint32_t i = 0; i < nodes.count; ++i) {
            if (nodes[i]->GetType() == DIALOG_NODE_DIALOG)
                texts.push_back(static_cast<DialogNode*>(nodes[i])->text.c_str());
            else
                texts.push_back("<kind " + std::to_string(nodes[i]->GetType()) + ">");
        }
        return texts;
    }

    NDefFileNode grammar;
    // A component on no entity, shared by Template and the tests. Its template survives between
    // Template calls until DeleteDialogTrees.
    NDialogProviderComponent provider;
};

// Row 0 expects all four line flags on, and rows 1 and 2 all off. The same expected bool is
// checked for every flag, so each fixture line sets or clears them together. Children 3 to 6 then
// check the option default and the action defer flag, one on and one off.
TEST_F(DialogGrammarTest, FlagsAreOnOnlyForTrueInAnyLetterCase)
{
    ProviderNode* root = Template(0);
    ASSERT_EQ(root->children.count, 7u);
    EXPECT_EQ(std::string(root->name.c_str()), "Flags");
    struct LineCase {
        uint32_t index;
        bool flags;
    };
    for (const LineCase& row : {LineCase{0, true}, LineCase{1, false}, LineCase{2, false}}) {
        SCOPED_TRACE(row.index);
        DialogNode* line = Child<DialogNode>(root, row.index, DIALOG_NODE_DIALOG);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->noClose, row.flags);
        EXPECT_EQ(line->noStop, row.flags);
        EXPECT_EQ(line->noBreak, row.flags);
        EXPECT_EQ(line->noLoc, row.flags);
    }
    EXPECT_TRUE(Child<OptionNode>(root, 3, DIALOG_NODE_OPTION)->isDefault);
    EXPECT_FALSE(Child<OptionNode>(root, 4, DIALOG_NODE_OPTION)->isDefault);
    EXPECT_TRUE(Child<ActionNode>(root, 5, DIALOG_NODE_ACTION)->defer);
    EXPECT_FALSE(Child<ActionNode>(root, 6, DIALOG_NODE_ACTION)->defer);
}

// Definition 1 mixes options and lines that name no file with ones that name "Extra". The unnamed
// ones come out as "TestDialog".
TEST_F(DialogGrammarTest, LinesAndOptionsWithoutAFileUseTheGamesDialogueFile)
{
    ProviderNode* root = Template(1);
    ASSERT_EQ(root->children.count, 4u);
    EXPECT_EQ(std::string(Child<OptionNode>(root, 0, DIALOG_NODE_OPTION)->file.c_str()), "TestDialog");
    EXPECT_EQ(std::string(Child<OptionNode>(root, 1, DIALOG_NODE_OPTION)->file.c_str()), "Extra");
    EXPECT_EQ(std::string(Child<DialogNode>(root, 2, DIALOG_NODE_DIALOG)->file.c_str()), "TestDialog");
    EXPECT_EQ(std::string(Child<DialogNode>(root, 3, DIALOG_NODE_DIALOG)->file.c_str()), "Extra");

    // The texts that reach the player come from those files.
    NDialogConsumerComponent* player = BuildPlayer();
    ASSERT_TRUE(Link(&provider, player));
    EXPECT_STREQ(provider.text.c_str(), "From the dialogue file");
    EXPECT_EQ(OptionTexts(provider), (std::vector<std::string>{"From the dialogue file", "From the extra file"}));
    // Advancing with -1 picks no option and moves on to the line from the Extra file.
    ASSERT_TRUE(provider.AdvanceDialog(-1, false, false));
    EXPECT_STREQ(provider.text.c_str(), "From the extra file");
}

// Definition 2 keeps only two root children: a line whose action has lost its own children, and a
// temporary destination left empty. The root's event is not built as a node.
TEST_F(DialogGrammarTest, ActionChildrenEventsAndUnknownTagsAreDropped)
{
    ProviderNode* root = Template(2);
    ASSERT_EQ(root->children.count, 2u) << "the root's event belongs to the component";
    DialogNode* kept = Child<DialogNode>(root, 0, DIALOG_NODE_DIALOG);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->children.count, 1u);
    ActionNode* action = Child<ActionNode>(kept, 0, DIALOG_NODE_ACTION);
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->text.c_str(), "run");
    EXPECT_EQ(action->children.count, 0u);
    TempDestNode* destination = Child<TempDestNode>(root, 1, DIALOG_NODE_TEMPDEST);
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(destination->children.count, 0u);
}

TEST_F(DialogGrammarTest, AQueryBuildsOnlyWhatItsTrueAndFalseChildrenHold)
{
    ProviderNode* root = Template(3);
    ASSERT_EQ(root->children.count, 2u);
    // A query keeps its lines in trueBranch and falseBranch, not in children. Each branch node's
    // parent is the query itself.
    QueryNode* query = Child<QueryNode>(root, 0, DIALOG_NODE_QUERY);
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->children.count, 0u);
    EXPECT_EQ(LineTexts(query->trueBranch), (std::vector<std::string>{"rich", "also rich"}));
    EXPECT_EQ(LineTexts(query->falseBranch), (std::vector<std::string>{"poor"}));
    for (uint32_t i = 0; i < query->trueBranch.count; ++i)
        EXPECT_EQ(query->trueBranch[i]->parent, query);
    // The condition is the whole definition node, as the logic core reads it.
    EXPECT_EQ(KeyText(query->condition, "Text"), "Coins > 3");
    EXPECT_EQ(query->condition.children.count, 4u);

    // An empty true branch still builds the query, with only its false branch filled.
    QueryNode* emptyTrue = Child<QueryNode>(root, 1, DIALOG_NODE_QUERY);
    ASSERT_NE(emptyTrue, nullptr);
    EXPECT_EQ(emptyTrue->trueBranch.count, 0u);
    EXPECT_EQ(LineTexts(emptyTrue->falseBranch), (std::vector<std::string>{"only false"}));
}

TEST_F(DialogGrammarTest, ASecondDefinitionMergesIntoTheTemplate)
{
    ProviderNode* root = Template(0);
    const BaseNode* firstTemplate = root;
    // Merging definition 4 keeps the same template object and takes its name. Definition 5 has no
    // name, so the name stays. The 7 original children grow to 9, with the merged lines appended
    // at the end.
    provider.ReadDef(grammar.children[4]);
    EXPECT_EQ(provider.dialogTemplate, firstTemplate);
    EXPECT_STREQ(root->name.c_str(), "Renamed");
    provider.ReadDef(grammar.children[5]);
    EXPECT_STREQ(root->name.c_str(), "Renamed") << "a definition without a name keeps the name";
    ASSERT_EQ(root->children.count, 9u);
    EXPECT_STREQ(Child<DialogNode>(root, 7, DIALOG_NODE_DIALOG)->text.c_str(), "appended");
    EXPECT_STREQ(Child<DialogNode>(root, 8, DIALOG_NODE_DIALOG)->text.c_str(), "appended without a name");

    // Other tags, and the dummy node of a save without this component, leave
    // the template alone; DeleteDialogTrees lets the next definition start over.
    provider.ReadDef(MakeNode("Dialog", {{"Text", "not a provider"}}));
    provider.ReadDef(NDefFileNode::GetDummyNode());
    EXPECT_EQ(root->children.count, 9u);
    // After DeleteDialogTrees the template is null. Template(4) then builds a fresh tree holding
    // only definition 4's single child.
    provider.DeleteDialogTrees();
    EXPECT_EQ(provider.dialogTemplate, nullptr);
    Template(4);
    EXPECT_EQ(provider.dialogTemplate->children.count, 1u);
}

// The template has 4 root children. After Link and one step, option 0 of the working tree carries
// a one-entry snapshot of the baker's coins.
TEST_F(DialogGrammarTest, ClonesCarryEmptySnapshotsAndTheTemplateNeverChanges)
{
    NDialogConsumerComponent* player = BuildPlayer();
    NEntity* baker = Build("Baker.ydd");
    NDialogProviderComponent* bakerProvider = baker->GetComponent<NDialogProviderComponent>();
    ASSERT_NE(bakerProvider, nullptr);
    const BaseNode* original = bakerProvider->dialogTemplate;
    ASSERT_EQ(original->children.count, 4u);

    ASSERT_TRUE(Link(bakerProvider, player));
    ASSERT_TRUE(bakerProvider->AdvanceDialog(-1, false, false));
    ASSERT_EQ(bakerProvider->options.count, 2u);
    OptionNode* reached = static_cast<OptionNode*>(bakerProvider->options[0].node);
    EXPECT_EQ(reached->snapshot.count, 1u) << "the baker's coins";

    // A clone of the running tree: the reached option's copy starts empty.
    BaseNode* copy = bakerProvider->workingTree->Clone(nullptr);
    ASSERT_EQ(copy->children.count, 4u);
    ASSERT_EQ(copy->children[1]->GetType(), DIALOG_NODE_OPTION);
    EXPECT_EQ(static_cast<OptionNode*>(copy->children[1])->snapshot.count, 0u);
    EXPECT_EQ(static_cast<ProviderNode*>(copy)->provider, nullptr);
    EXPECT_EQ(copy->children[1]->children.count, 1u);
    delete copy;

    // Choosing prunes the working tree only; a second start begins as the first.
    ASSERT_TRUE(bakerProvider->AdvanceDialog(1, false, false));
    EXPECT_STREQ(bakerProvider->text.c_str(), "Take your time.");
    EXPECT_EQ(bakerProvider->dialogTemplate, original);
    ASSERT_EQ(original->children.count, 4u);
    EXPECT_EQ(original->children[2]->children.count, 2u);
    ASSERT_TRUE(bakerProvider->StartDialog());
    EXPECT_STREQ(bakerProvider->text.c_str(), "Fresh bread today.");
    ASSERT_TRUE(bakerProvider->AdvanceDialog(-1, false, false));
    EXPECT_EQ(OptionTexts(*bakerProvider), (std::vector<std::string>{"Buy a loaf", "Just looking"}));
}

}  // namespace
