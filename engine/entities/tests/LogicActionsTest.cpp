// Action handlers, the deferred queue, the event runner and the safe point.

#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/DataComponent.h"
#include "engine/entities/DefinedComponent.h"
#include "engine/shell/EngineScriptCommands.h"
#include "engine/entities/Entity.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/tests/EntityTestSupport.h"

namespace {

class LogicActionsTest : public ::testing::Test {
protected:
    // Asserting an empty queue here makes leftovers from an earlier test fail at setup instead of
    // running inside this one.
    void SetUp() override
    {
        PrepareTokenizer();
        RegisterTestActionSlots();
        ASSERT_EQ(GetQueuedLogicActionCount(), 0u);
    }

    void TearDown() override
    {
        // The slots are cleared before the flush loop. Leftover actions then reach no lambda whose
        // captured locals belong to the finished test. The loop repeats because one flush can stop
        // at kMaxLogicActionsPerFlush with work still queued.
        ClearTestActionSlots();
        // Nothing queued may reach the next test.
        while (GetQueuedLogicActionCount() > 0)
            FlushLogicActions();
    }

    // Runs the text at once, with empty self and other handles.
    static void Run(const char* text) { NLogicCore::RunAction(NString(text), NHandle(), NHandle()); }

    // With no defer given, the node has no Defer attribute at all. That differs from an empty
    // Defer string, which the deferral test checks as its own case.
    static NDefFileNode Action(const char* text, const char* defer = nullptr)
    {
        if (defer == nullptr)
            return MakeNode("Action", {{"Text", text}});
        return MakeNode("Action", {{"Text", text}, {"Defer", defer}});
    }
};

TEST_F(LogicActionsTest, TheFirstHandlerThatTakesAWordHasIt)
{
    std::vector<std::string> calls;
    // Slot 0 is asked before slot 1. Returning true claims the action, and the next handler is not
    // asked.
    gTestActionSlots[0] = [&calls](const std::vector<std::string>& words, NHandle, NHandle) {
        calls.push_back("A " + words[0]);
        return words[0] == "both" || words[0] == "first";
    };
    gTestActionSlots[1] = [&calls](const std::vector<std::string>& words, NHandle, NHandle) {
        calls.push_back("B " + words[0]);
        return words[0] == "both" || words[0] == "second";
    };
    // "both" stops at A, "second" passes A and is claimed by B, and "neither" is offered to both
    // and claimed by none. The empty and blank texts reach no handler, so they add nothing to
    // calls.
    Run("both");
    Run("second");
    Run("neither");
    Run("");
    Run("   ");
    EXPECT_EQ(calls, (std::vector<std::string>{"A both", "A second", "B second", "A neither", "B neither"}));

    // The engine's own handler takes its words, even when too short to do
    // anything, and lets every other action pass.
    NUtilVector<NString> words;
    words.push(NString("add"));
    EXPECT_TRUE(RunEngineScriptCommand(NHashedString("add"), words, NHandle(), NHandle()));
    words[0] = NString("unlock");
    // "unlock" is an example of a word the engine handler does not take, so the call answers false
    // and other handlers would get their turn.
    EXPECT_FALSE(RunEngineScriptCommand(NHashedString("unlock"), words, NHandle(), NHandle()));
}

TEST_F(LogicActionsTest, ActionsAreSplitIntoWordsAndCarryBothHandles)
{
    NEntity self;
    NEntity other;
    std::vector<std::string> words;
    uint32_t selfId = 0;
    uint32_t otherId = 0;
    gTestActionSlots[0] = [&](const std::vector<std::string>& received, NHandle s, NHandle o) {
        words = received;
        selfId = s.GetId();
        otherId = o.GetId();
        return true;
    };
    // Quoted text stays a single word with its quote marks kept, so this line splits into four
    // words, not five.
    NLogicCore::RunAction(NString("set Self Greeting \"hello there\""), self.GetHandle(), other.GetHandle());
    EXPECT_EQ(words, (std::vector<std::string>{"set", "Self", "Greeting", "\"hello there\""}));
    EXPECT_EQ(selfId, self.GetHandle().GetId());
    EXPECT_EQ(otherId, other.GetHandle().GetId());
}

TEST_F(LogicActionsTest, DeferredActionsWaitForTheFlush)
{
    std::vector<std::string> ran;
    RecordActionsInSlot0(ran);
    struct Case {
        const char* defer;
        bool deferred;
    };
    // Only "true", in any case, defers; "yes", "1" and an empty value run at once. Either way the
    // flush leaves exactly one entry in ran: a deferred action runs once, and an immediate one is
    // not repeated.
    const Case cases[] = {{"TRUE", true}, {"true", true}, {"yes", false}, {"1", false}, {"", false}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.defer);
        ran.clear();
        NDefinedComponent::RunActionNode(Action("go now", row.defer), NHandle(), NHandle());
        EXPECT_EQ(ran.empty(), row.deferred);
        FlushLogicActions();
        EXPECT_EQ(ran, (std::vector<std::string>{"go now"}));
    }

    // Two deferred actions run in the order queued; an action deferred while
    // the queue is flushed runs in the same flush, after the earlier ones.
    ran.clear();
    std::unique_ptr<NEntity> entity = std::make_unique<NEntity>();
    NDataComponent* data = entity->AddComponent<NDataComponent>();
    // OnRing holds one deferred action, "echo". When "ring" runs during the flush it fires OnRing,
    // which queues "echo" behind "second", giving ring, second, echo.
    data->ReadDef(MakeNode("Data", {}, {MakeNode("Event", {{"Name", "OnRing"}}, {Action("echo", "true")})}));
    gTestActionSlots[0] = [&](const std::vector<std::string>& words, NHandle, NHandle) {
        ran.push_back(words[0]);
        if (words[0] == "ring")
            data->FireEvent(NHashedString("OnRing"), NHandle(), NHandle());
        return true;
    };
    // Queued actions do not run until FlushLogicActions, as the empty check after these calls
    // confirms.
    QueueLogicAction(NString("ring"), NHandle(), NHandle());
    QueueLogicAction(NString("second"), NHandle(), NHandle());
    EXPECT_TRUE(ran.empty());
    FlushLogicActions();
    EXPECT_EQ(ran, (std::vector<std::string>{"ring", "second", "echo"}));
    EXPECT_EQ(GetQueuedLogicActionCount(), 0u);
}

TEST_F(LogicActionsTest, AFlushEndsEvenWhenActionsKeepQueueingEachOther)
{
    // Two actions that each queue themselves again, alternating for ever.
    uint32_t runs = 0;
    // Each run queues its own word again, so the queue never empties by itself and only the
    // per-flush limit ends the flush.
    gTestActionSlots[0] = [&runs](const std::vector<std::string>& words, NHandle, NHandle) {
        ++runs;
        QueueLogicAction(NString(words[0].c_str()), NHandle(), NHandle());
        return true;
    };
    QueueLogicAction(NString("first"), NHandle(), NHandle());
    QueueLogicAction(NString("second"), NHandle(), NHandle());
    FlushLogicActions();
    // After exactly kMaxLogicActionsPerFlush runs the flush stops. Each run replaced itself, so
    // the two alternating entries are still queued.
    EXPECT_EQ(runs, kMaxLogicActionsPerFlush);
    ASSERT_EQ(GetQueuedLogicActionCount(), 2u);

    // What was left waits, in order, for the next flush.
    std::vector<std::string> order;
    // This handler replaces the one that queued itself again, so the next flush runs the two
    // leftovers once and empties the queue.
    RecordActionsInSlot0(order);
    FlushLogicActions();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(GetQueuedLogicActionCount(), 0u);
}

TEST_F(LogicActionsTest, EventNodesRunActionsAndQueriesInFileOrder)
{
    NEntity self;
    self.AddComponent<NDataComponent>()->ReadDef(
        MakeNode("Data", {}, {MakeNode("Datum", {{"Name", "Coins"}, {"Type", "Int"}, {"Value", "5"}})}));
    std::vector<std::string> ran;
    RecordActionsInSlot0(ran);
    // Coins is 5, so the first query takes every True child in file order and skips False. That
    // gives "rich", then the inner query (5 is not 4) gives "not four", then "rich again". The
    // Comment node's actions are skipped, and the Coins < 3 query has no False branch. The Action
    // without Text runs nothing, and "two" comes last.
    const NDefFileNode script = MakeNode("OnTouch", {}, {
        Action("one"),
        MakeNode("Query", {{"Text", "Coins >= 3"}}, {
            MakeNode("True", {}, {Action("rich"), MakeNode("Query", {{"Text", "Coins == 4"}}, {
                MakeNode("True", {}, {Action("four")}),
                MakeNode("False", {}, {Action("not four")}),
            })}),
            MakeNode("False", {}, {Action("poor")}),
            MakeNode("True", {}, {Action("rich again")}),
        }),
        MakeNode("Comment", {}, {Action("ignored")}),
        MakeNode("Query", {{"Text", "Coins < 3"}}, {MakeNode("True", {}, {Action("never")})}),
        MakeNode("Action"),
        Action("two"),
    });
    NDefinedComponent::RunEventNode(script, self.GetHandle(), NHandle());
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "rich", "not four", "rich again", "two"}));
}

TEST_F(LogicActionsTest, ASafePointWordWaitsForTheFlushWhileAScriptRunnerIsOpen)
{
    // Registering the same word in two cases is accepted. Lookups ignore case, and only the whole
    // word matches, so "swap" is not a safe-point word.
    RegisterSafePointWord(NHashedString("swaproom"));
    RegisterSafePointWord(NHashedString("SwapRoom"));
    EXPECT_TRUE(IsSafePointWord(NHashedString("SWAPROOM")));
    EXPECT_FALSE(IsSafePointWord(NHashedString("swap")));

    NEntity self;
    NEntity other;
    std::vector<std::string> ran;
    std::vector<std::pair<uint32_t, uint32_t>> handles;
    gTestActionSlots[0] = [&](const std::vector<std::string>& words, NHandle s, NHandle o) {
        std::string line;
        for (const std::string& word : words)
            line += (line.empty() ? "" : " ") + word;
        ran.push_back(line);
        handles.emplace_back(s.GetId(), o.GetId());
        return true;
    };
    struct Case {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> atOnce;
        std::vector<std::string> atFlush;
    };
    // Outside any runner a safe-point word runs at once. Inside an event script it is queued while
    // its neighbours run at once, and a query nested in that script still counts as inside. A
    // scope held by code defers it too, even in lower case, while the plain word "swap" runs
    // immediately.
    const Case cases[] = {
        {"no runner", [&] { NLogicCore::RunAction(NString("SwapRoom 2 1"), self.GetHandle(), other.GetHandle()); },
         {"SwapRoom 2 1"}, {}},
        {"an event script",
         [&] {
             NDefinedComponent::RunEventNode(MakeNode("OnTouch", {}, {Action("before"), Action("SwapRoom 2 1"),
                                                                     Action("after")}),
                                             self.GetHandle(), other.GetHandle());
         },
         {"before", "after"}, {"SwapRoom 2 1"}},
        {"a nested query",
         [&] {
             NDefinedComponent::RunEventNode(
                 MakeNode("OnTouch", {}, {MakeNode("Query", {{"Text", "1 == 1"}},
                                                   {MakeNode("True", {}, {Action("SwapRoom 2 1")})})}),
                 self.GetHandle(), other.GetHandle());
         },
         {}, {"SwapRoom 2 1"}},
        {"a scope held by code",
         [&] {
             NScriptRunnerScope running;
             NLogicCore::RunAction(NString("swaproom 2 1"), self.GetHandle(), other.GetHandle());
             NLogicCore::RunAction(NString("swap 2 1"), self.GetHandle(), other.GetHandle());
         },
         {"swap 2 1"}, {"swaproom 2 1"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ran.clear();
        row.run();
        // Each case ends with no runner open: RunEventNode and the held scope close again once
        // they finish, so the flush below runs outside any runner.
        EXPECT_FALSE(NScriptRunnerScope::IsOpen());
        EXPECT_EQ(ran, row.atOnce);
        ran.clear();
        handles.clear();
        FlushLogicActions();
        EXPECT_EQ(ran, row.atFlush);
        // The queued action keeps both handles.
        for (const auto& pair : handles)
            EXPECT_EQ(pair, std::make_pair(self.GetHandle().GetId(), other.GetHandle().GetId()));
    }
}

TEST_F(LogicActionsTest, AScriptMayRebuildTheEntityThatFiredIt)
{
    // The handler deletes every component of the entity while the event
    // that called it is still running; the sanitizer reports any use of the
    // freed node.
    std::unique_ptr<NEntity> entity = std::make_unique<NEntity>();
    // The event's three actions are all plain, so each one reaches slot 0 in order while the event
    // is still walking its list.
    NDataComponent* data = entity->AddComponent<NDataComponent>();
    data->ReadDef(MakeNode("Data", {}, {MakeNode("Event", {{"Name", "OnTouch"}},
                                                 {Action("rebuild"), Action("after"), Action("last")})}));
    std::vector<std::string> ran;
    NEntity* target = entity.get();
    gTestActionSlots[0] = [&](const std::vector<std::string>& words, NHandle, NHandle) {
        ran.push_back(words[0]);
        if (words[0] == "rebuild")
            target->DeleteComponents();
        return true;
    };
    // "after" and "last" still run after "rebuild" has deleted the data component that owns the
    // event, so the event finishes its list with its component gone.
    data->FireEvent(NHashedString("OnTouch"), entity->GetHandle(), NHandle());
    EXPECT_EQ(ran, (std::vector<std::string>{"rebuild", "after", "last"}));
    // The handler removes components and adds none back, so the map ends empty.
    EXPECT_EQ(entity->GetComponentMap().count, 0u);
}

}  // namespace
