#pragma once
// Helpers shared by the entity tests: definition nodes written inline, a game
// object that answers the logic core's questions about the player and the
// game state, and a recorder of the actions that reach a handler.

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/entities/DefinedComponent.h"
#include "engine/entities/LogicActions.h"
#include "engine/foundation/Core.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/Tokenizer.h"
#include "engine/shell/BaseGame.h"

using KeyValues = std::initializer_list<std::pair<const char*, const char*>>;

// A node named tag with the keys and children given, in that order.
inline NDefFileNode MakeNode(const char* tag, KeyValues keys = {}, std::initializer_list<NDefFileNode> children = {})
{
    NDefFileNode node;
    node.name = NHashedString(tag);
    for (const auto& key : keys)
        node.values.insert(NString(key.second), NHashedString(key.first));
    for (const NDefFileNode& child : children)
        node.children.push(child);
    return node;
}

inline std::string KeyText(const NDefFileNode& node, const char* key)
{
    return node.GetKeyValue(NHashedString(key)).c_str();
}

// Saves what the test asks and remembers every node its reader got.
class TestNoteComponent : public NSerialComponent {
    DECLARE_RTTI(TestNoteComponent, NSerialComponent)
public:
    NHashedString GetSerialDataTag() const override { return NHashedString("Note"); }
    void Serialize(NDefFileNode& node) override
    {
        if (!text.empty())
            node.values.insert(NString(text.c_str()), NHashedString("Text"));
        if (emptyChild)
            node.children.push(MakeNode("Empty"));
    }
    void ReadDef(const NDefFileNode& node) override
    {
        NSerialComponent::ReadDef(node);
        read.push_back(node.dummy ? "<dummy>" : KeyText(node, "Text"));
    }
    void OnPostBuild() override { ++postBuilds; }
    std::string text;
    bool emptyChild = false;
    std::vector<std::string> read;
    int postBuilds = 0;
};

// A game object whose player and game-state answers the test chooses; it
// takes the core slot for its lifetime, in place of the bare core that the
// log may have made.
class LogicTestGame : public NBaseGame {
public:
    LogicTestGame()
    {
        delete NCore::PeekInstance();
        NCore::SetInstance(this);
    }

    NHandle GetPlayerHandle() override { return player; }
    bool HACK_IsSpeedrunBest() override { return speedrunBest; }
    bool HACK_IsRandomizerMode() override { return randomizer; }
    void OnCheckpointActivated(NHandle checkpoint, NHandle activator) override
    {
        checkpoints.push_back({checkpoint.GetId(), activator.GetId()});
    }
    // The engine's answer unless the test allows half-dead entities.
    bool HACK_AllowHalfDeadEntityCreation(const NDefFileNode& node) override
    {
        ++halfDeadQuestions;
        return allowHalfDead || NBaseGame::HACK_AllowHalfDeadEntityCreation(node);
    }
    void OnEntityRebuilt(NEntity* entity) override { rebuilt.push_back(entity); }
    uint32_t HACK_GetSessionGUID() override { return sessionGUID; }

    NHandle player;
    bool speedrunBest = false;
    bool randomizer = false;
    std::vector<std::pair<uint32_t, uint32_t>> checkpoints;
    bool allowHalfDead = false;
    int halfDeadQuestions = 0;
    std::vector<NEntity*> rebuilt;
    uint32_t sessionGUID = 0;
};

// Actions are split by the expression tokenizer, whose operator table
// start-up fills.
inline void PrepareTokenizer()
{
    BuildOperatorTable();
}

inline std::vector<std::string> WordsOf(const NUtilVector<NString>& words)
{
    std::vector<std::string> list;
    for (uint32_t i = 0; i < words.count; ++i)
        list.push_back(words[i].c_str());
    return list;
}

// Action handlers for tests: two forwarding handlers, slot 0 before slot 1,
// registered by each test's set-up, and each test says what its slots do; an
// empty slot declines every action.
using TestActionFunction = std::function<bool(const std::vector<std::string>& words, NHandle self, NHandle other)>;

inline TestActionFunction gTestActionSlots[2];

template <int Slot>
bool ForwardToTestSlot(const NHashedString&, const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    const TestActionFunction& slot = gTestActionSlots[Slot];
    return slot ? slot(WordsOf(words), self, other) : false;
}

inline void RegisterTestActionSlots()
{
    RegisterLogicActionHandler(ForwardToTestSlot<0>);
    RegisterLogicActionHandler(ForwardToTestSlot<1>);
}

// Empties the slots and the handler registry (with what waits in its queues),
// as the test found it.
inline void ClearTestActionSlots()
{
    gTestActionSlots[0] = nullptr;
    gTestActionSlots[1] = nullptr;
    ClearLogicActions();
}

// Slot 0 takes every action and keeps its words as one line.
inline void RecordActionsInSlot0(std::vector<std::string>& lines)
{
    gTestActionSlots[0] = [&lines](const std::vector<std::string>& words, NHandle, NHandle) {
        std::string line;
        for (const std::string& word : words)
            line += (line.empty() ? "" : " ") + word;
        lines.push_back(line);
        return true;
    };
}
