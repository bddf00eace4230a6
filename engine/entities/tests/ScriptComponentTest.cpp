// The script component: "OnLoad" on every read, named functions, and
// functions that run each other.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/LogicCore.h"
#include "engine/entities/ScriptComponent.h"
#include "engine/entities/tests/DefinitionTestSupport.h"

namespace {

// Builds a node with the given tag and keys, plus one Action child per text, in the given order.
NDefFileNode Script(const char* tag, KeyValues keys, std::initializer_list<const char*> actions)
{
    NDefFileNode node = MakeNode(tag, keys);
    for (const char* action : actions)
        node.children.push(MakeNode("Action", {{"Text", action}}));
    return node;
}

using ScriptComponentTest = EntityDefinitionTest;

// Both Script children merge into one component. Reading the second runs the merged OnLoads again,
// giving "first load" twice and then "second load". OnFullyLoaded runs only when asked for.
TEST_F(ScriptComponentTest, ASecondScriptChildRunsTheFirstsOnLoadAgain)
{
    WriteDefinition("Lamp.ydd", MakeNode("Lamp", {}, {
        MakeNode("Script", {{"Colour", "red"}}, {Script("OnLoad", {}, {"first load"})}),
        MakeNode("Script", {{"Colour", "blue"}}, {
            Script("OnLoad", {}, {"second load"}),
            Script("OnFullyLoaded", {}, {"fully loaded"}),
        }),
    }));

    NEntity entity;
    BuildComponentsFromDef(&entity, NHashedString("Lamp.ydd"));
    ASSERT_EQ(entity.GetComponentMap().count, 1u);
    NScriptComponent* scripts = entity.GetComponent<NScriptComponent>();
    ASSERT_NE(scripts, nullptr);
    EXPECT_EQ(received, (std::vector<std::string>{"first load", "first load", "second load"}));
    EXPECT_EQ(KeyText(scripts->GetScriptNode(), "Colour"), "blue") << "a later key replaces an earlier one";
    // The merged node keeps both OnLoads and the OnFullyLoaded, three children in all.
    EXPECT_EQ(scripts->GetScriptNode().children.count, 3u);

    received.clear();
    scripts->RunOnFullyLoaded(entity.GetHandle(), NHandle());
    EXPECT_EQ(received, (std::vector<std::string>{"fully loaded"}));
}

TEST_F(ScriptComponentTest, OnLoadRunsForTheComponentAndItsSelfIsTheOwner)
{
    NEntity entity;
    NScriptComponent* scripts = entity.AddComponent<NScriptComponent>();
    std::vector<NEntity*> selves;
    std::vector<uint32_t> others;
    // The probe resolves the "Self" token from the handles it is given. A default other handle has
    // id 0.
    gTestActionSlots[0] = [&](const std::vector<std::string>& words, NHandle self, NHandle other) {
        selves.push_back(NLogicCore::ResolveEntityToken(NHashedString(words[1].c_str()), self, other));
        others.push_back(other.GetId());
        return true;
    };
    scripts->ReadDef(MakeNode("Script", {}, {Script("OnLoad", {}, {"probe Self"})}));
    EXPECT_EQ(selves, (std::vector<NEntity*>{&entity}));
    EXPECT_EQ(others, (std::vector<uint32_t>{0u}));

    // The dummy node (a restore without a saved child) adds nothing and runs
    // the scripts again.
    scripts->ReadDef(NDefFileNode::GetDummyNode());
    EXPECT_EQ(selves.size(), 2u);
    EXPECT_EQ(scripts->GetScriptNode().children.count, 1u);
}

TEST_F(ScriptComponentTest, FunctionsOfOneNameRunInFileOrderIgnoringCase)
{
    NEntity entity;
    NScriptComponent* scripts = entity.AddComponent<NScriptComponent>();
    scripts->ReadDef(MakeNode("Script", {}, {
        Script("Function", {{"Name", "open"}}, {"lower"}),
        Script("Function", {{"Name", "close"}}, {"shut"}),
        Script("Function", {{"Name", "Open"}}, {"capital"}),
        Script("Function", {}, {"nameless"}),
    }));
    // "OPEN" matches "open" and "Open" in file order. The nameless function never matches.
    scripts->RunFunction(NString("OPEN"), entity.GetHandle(), NHandle());
    EXPECT_EQ(received, (std::vector<std::string>{"lower", "capital"}));

    received.clear();
    // A missing name runs nothing; RunNode runs the actions of whatever node it is given.
    scripts->RunFunction(NString("missing"), entity.GetHandle(), NHandle());
    scripts->RunNode(Script("Any", {}, {"given node"}), entity.GetHandle(), NHandle());
    EXPECT_EQ(received, (std::vector<std::string>{"given node"}));
}

// The handler is a plain function with no capture, so it reaches the test's list through this
// pointer.
std::vector<std::string>* gCallLines = nullptr;

std::string LineOf(const NUtilVector<NString>& words)
{
    std::string line;
    for (uint32_t i = 0; i < words.count; ++i) {
        if (!line.empty())
            line += ' ';
        line += words[i].c_str();
    }
    return line;
}

// "call NAME": runs the function of self's script component, then reads its
// own word list again, which the nested run must have left as it was.
bool CallHandler(const NHashedString& name, const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    // Any other command, or "call" without a name, is declined so later handlers can take it.
    if (name != NHashedString("call") || words.count < 2)
        return false;
    // The expected lines show the quoted word coming back with its quotes.
    gCallLines->push_back(LineOf(words));
    FindComponent<NScriptComponent>(self)->RunFunction(words[1], self, other);
    gCallLines->push_back("back in " + LineOf(words));
    return true;
}

TEST_F(ScriptComponentTest, AFunctionRunsAnotherInsideItsOwnCallAndKeepsItsWords)
{
    RegisterLogicActionHandler(CallHandler);
    gCallLines = &received;
    // Slot 0 records every other action and leaves "call" to the handler.
    gTestActionSlots[0] = [&](const std::vector<std::string>& words, NHandle, NHandle) {
        if (words[0] == "call")
            return false;
        received.push_back(words[0] + " " + words[1]);
        return true;
    };

    NEntity entity;
    NScriptComponent* scripts = entity.AddComponent<NScriptComponent>();
    scripts->ReadDef(MakeNode("Script", {}, {
        Script("Function", {{"Name", "outer"}}, {"call inner \"with words\"", "outer done"}),
        Script("Function", {{"Name", "inner"}}, {"inner one", "inner two"}),
    }));
    scripts->RunFunction(NString("outer"), entity.GetHandle(), NHandle());
    // The nested function finishes before "back in", and the outer word list reads the same after
    // it.
    EXPECT_EQ(received, (std::vector<std::string>{"call inner \"with words\"", "inner one", "inner two",
                                                  "back in call inner \"with words\"", "outer done"}));
}

}  // namespace
