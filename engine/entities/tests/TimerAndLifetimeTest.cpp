// Timers stepped through the tick manager's fixed-step pass, and the
// lifetime countdown.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/DeleteComponent.h"
#include "engine/entities/Entity.h"
#include "engine/entities/LifetimeComponent.h"
#include "engine/entities/TimerComponent.h"
#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/foundation/TickMgr.h"

namespace {

// Adds the Name key and an OnElapsed action with the text "elapsed <name>". Each elapse then shows
// up as one recorded string.
NDefFileNode TimerNode(const char* name, KeyValues keys)
{
    NDefFileNode timer = MakeNode("Timer", keys);
    // The value comes first and the key second in this insert.
    timer.values.insert(NString(name), NHashedString("Name"));
    timer.children.push(MakeNode("OnElapsed", {}, {MakeNode("Action", {{"Text", (std::string("elapsed ") + name).c_str()}})}));
    return timer;
}

class TimerComponentTest : public ::testing::Test {
protected:
    // The recorder is hooked into action slot 0 before the timer component exists, so every elapse
    // lands in received.
    void SetUp() override
    {
        PrepareTokenizer();
        RegisterTestActionSlots();
        RecordActionsInSlot0(received);
        timers = entity.AddComponent<NTimerComponent>();
    }

    void TearDown() override
    {
        // Slots replaced by a test are cleared, then the components, then the tick manager
        // singleton, so each test starts from a fresh one.
        ClearTestActionSlots();
        entity.DeleteComponents();
        NTickableManager::DestroyInstance();
    }

    // One fixed game step through the tick manager.
    static void Step(float seconds)
    {
        NTickableManager::GetInstance()->PreTick(TICKGROUP_GAME_FIXED, seconds);
        NTickableManager::GetInstance()->Tick(TICKGROUP_GAME_FIXED, seconds);
    }

    // Both helpers dereference FindTimer's result unchecked, so they are only for names that
    // exist.
    float Remaining(const char* name) const { return timers->FindTimer(NHashedString(name))->remaining; }
    bool Running(const char* name) const { return timers->FindTimer(NHashedString(name))->running; }

    NEntity entity;
    NTimerComponent* timers = nullptr;
    std::vector<std::string> received;
};

TEST_F(TimerComponentTest, ALoopingTimerElapsesEachPeriodAndCarriesTheSurplus)
{
    // Padded and upper-case values still parse. A 5 s step before any start changes nothing.
    timers->ReadDef(MakeNode("Timer", {}, {TimerNode("Blink", {{"Duration", " 1.0 "}, {"Looping", "TRUE"}})}));
    Step(5.0f);
    EXPECT_TRUE(received.empty()) << "timers start stopped";
    EXPECT_FLOAT_EQ(Remaining("Blink"), 1.0f);

    // The lower-case name finds "Blink".
    timers->StartTimer(NHashedString("blink"), false);
    std::vector<int> elapsedOn;
    // Quarter-second steps take 1 to 0.75, 0.5, 0.25 and then 0 on step 4, which elapses and
    // refills; the same happens on step 8.
    for (int step = 1; step <= 8; ++step) {
        const size_t before = received.size();
        Step(0.25f);
        if (received.size() > before)
            elapsedOn.push_back(step);
    }
    EXPECT_EQ(elapsedOn, (std::vector<int>{4, 8}));
    EXPECT_FLOAT_EQ(Remaining("Blink"), 1.0f) << "run out at exactly 0, topped up to a full period";

    // A step over several periods elapses once and keeps the surplus.
    received.clear();
    // 3.5 s against a 1 s period: one elapse, and 0.5 s of the current period is left.
    Step(3.5f);
    EXPECT_EQ(received, (std::vector<std::string>{"elapsed Blink"}));
    EXPECT_FLOAT_EQ(Remaining("Blink"), 0.5f);
    EXPECT_TRUE(Running("Blink"));

    // Stepping with the frame pass's mask does nothing.
    NTickableManager::GetInstance()->PreTick(TICKGROUP_GAME_FRAME, 10.0f);
    EXPECT_FLOAT_EQ(Remaining("Blink"), 0.5f);
}

TEST_F(TimerComponentTest, StartStopResetAndPause)
{
    timers->ReadDef(MakeNode("Timer", {}, {TimerNode("Door", {{"Duration", "1"}})}));
    const NHashedString door("Door");

    // Not looping: elapses once and stops, its surplus left for a start.
    timers->StartTimer(door, false);
    // 1.5 s into a 1 s timer that does not loop: it elapses, stops, and holds 0.5.
    Step(1.5f);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_FALSE(Running("Door"));
    EXPECT_FLOAT_EQ(Remaining("Door"), 0.5f);
    // A stopped timer ignores steps, so there is no second elapse.
    Step(5.0f);
    EXPECT_EQ(received.size(), 1u);
    timers->StartTimer(door, false);
    EXPECT_FLOAT_EQ(Remaining("Door"), 0.5f) << "start continues";
    timers->StartTimer(door, true);
    EXPECT_FLOAT_EQ(Remaining("Door"), 1.0f) << "restart runs a full period";

    // Two pauses resume; a pause of a stopped timer starts it.
    Step(0.25f);
    timers->PauseTimer(door);
    Step(0.25f);
    EXPECT_FLOAT_EQ(Remaining("Door"), 0.75f);
    timers->PauseTimer(door);
    Step(0.25f);
    EXPECT_FLOAT_EQ(Remaining("Door"), 0.5f);

    // Reset fills it up and keeps it running; stop fills it up and stops it.
    timers->ResetTimer(door);
    EXPECT_FLOAT_EQ(Remaining("Door"), 1.0f);
    EXPECT_TRUE(Running("Door"));
    timers->StopTimer(door);
    EXPECT_FALSE(Running("Door"));
    // A stopped timer holds its full period; a pause then starts it, so the next step takes off
    // 0.25.
    Step(0.25f);
    EXPECT_FLOAT_EQ(Remaining("Door"), 1.0f);
    timers->PauseTimer(door);
    Step(0.25f);
    EXPECT_FLOAT_EQ(Remaining("Door"), 0.75f);
}

TEST_F(TimerComponentTest, ANewDurationKeepsTheTimeAlreadyElapsed)
{
    timers->ReadDef(MakeNode("Timer", {}, {TimerNode("Fuse", {{"Duration", "10"}})}));
    timers->StartTimer(NHashedString("Fuse"), false);
    // 6 of 10 s have run, leaving 4.
    Step(6.0f);
    EXPECT_FLOAT_EQ(Remaining("Fuse"), 4.0f);
    // A second definition of the name changes the same timer.
    timers->ReadDef(MakeNode("Timer", {}, {MakeNode("Timer", {{"Name", "FUSE"}, {"Duration", "8"}})}));
    // The elapsed 6 s are kept against the new 8 s duration, leaving 2.
    EXPECT_FLOAT_EQ(Remaining("Fuse"), 2.0f);
    EXPECT_FLOAT_EQ(timers->FindTimer(NHashedString("Fuse"))->duration, 8.0f);

    // A timer node with only a name, or without one, creates nothing.
    timers->ReadDef(MakeNode("Timer", {}, {MakeNode("Timer", {{"Name", "Bare"}}), MakeNode("Timer", {{"Duration", "1"}})}));
    EXPECT_EQ(timers->FindTimer(NHashedString("Bare")), nullptr);
}

TEST_F(TimerComponentTest, DurationsOfZeroOrLessOrNoneNeverElapse)
{
    // Each row gives the remaining time the timer should keep. A missing duration reads as -1, and
    // none of these moves however long the steps are.
    const struct {
        const char* name;
        KeyValues keys;
        float remaining;
    } cases[] = {
        {"Zero", {{"Duration", "0"}, {"Looping", "true"}}, 0.0f},
        {"Negative", {{"Duration", "-2"}}, -2.0f},
        {"Missing", {{"Looping", "true"}}, -1.0f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        received.clear();
        // The same component is reused for every row; each row adds a new name.
        timers->ReadDef(MakeNode("Timer", {}, {TimerNode(row.name, row.keys)}));
        timers->StartTimer(NHashedString(row.name), false);
        Step(1.0f);
        Step(100.0f);
        EXPECT_TRUE(received.empty());
        EXPECT_FLOAT_EQ(Remaining(row.name), row.remaining);
    }

    // A tiny duration elapses once per step without holding the step up.
    timers->ReadDef(MakeNode("Timer", {}, {TimerNode("Tiny", {{"Duration", "1e-30"}, {"Looping", "true"}})}));
    timers->StartTimer(NHashedString("Tiny"), false);
    received.clear();
    Step(1000.0f);
    EXPECT_EQ(received, (std::vector<std::string>{"elapsed Tiny"}));
    EXPECT_GT(Remaining("Tiny"), 0.0f);
    EXPECT_LE(Remaining("Tiny"), 1e-30f);
}

TEST_F(TimerComponentTest, TimersOfOneStepRunInNameIdOrderAndMayAddTimers)
{
    // The names are listed out of order, so the expected elapse order has to come from their
    // hashed ids.
    const std::vector<std::string> names = {"Zeta", "Alpha", "Mid"};
    NDefFileNode definition = MakeNode("Timer");
    for (const std::string& name : names)
        definition.children.push(TimerNode(name.c_str(), {{"Duration", "1"}}));
    timers->ReadDef(definition);
    for (const std::string& name : names)
        timers->StartTimer(NHashedString(name.c_str()), false);

    // Every elapse adds a batch of timers, which rebuilds the map while the
    // step walks it; those are not part of the walk.
    int added = 0;
    // This replaces the recorder: it keeps only the timer's name, which is the second word of the
    // action text. Each elapse then adds 20 timers of 0.5 s, and none of them may elapse within
    // this 1 s step.
    gTestActionSlots[0] = [&](const std::vector<std::string>& words, NHandle self, NHandle) {
        received.push_back(words[1]);
        EXPECT_EQ(self, entity.GetHandle());
        for (int i = 0; i < 20; ++i) {
            const NHashedString name(("Added " + std::to_string(added++)).c_str());
            timers->SetTimerDuration(name, 0.5f);
            timers->StartTimer(name, false);
        }
        return true;
    };
    Step(1.0f);

    std::vector<std::string> expected = names;
    // The expected order is ascending by hashed id.
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return NHashedString(a.c_str()).GetId() < NHashedString(b.c_str()).GetId();
    });
    EXPECT_EQ(received, expected);
    // Three elapses, twenty timers each.
    EXPECT_EQ(added, 60);
}

TEST_F(TimerComponentTest, AScriptThatDestroysTheTimersEntityEndsTheWalk)
{
    // The action frees the entity at once, as code may (scripts' room swaps
    // wait for the flush); the other two timers of the step go with it.
    NEntity* doomed = new NEntity();
    NTimerComponent* doomedTimers = doomed->AddComponent<NTimerComponent>();
    NDefFileNode definition = MakeNode("Timer");
    for (const char* name : {"Zeta", "Alpha", "Mid"})
        definition.children.push(TimerNode(name, {{"Duration", "1"}}));
    doomedTimers->ReadDef(definition);
    for (const char* name : {"Zeta", "Alpha", "Mid"})
        doomedTimers->StartTimer(NHashedString(name), false);
    gTestActionSlots[0] = [&](const std::vector<std::string>& words, NHandle self, NHandle) {
        received.push_back(words[1]);
        delete Cast<NEntity>(self.Get());
        return true;
    };
    const NHandle doomedHandle = doomed->GetHandle();
    Step(1.0f);
    // Only the first elapse ran, and the handle no longer reaches the deleted entity.
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(doomedHandle.Get(), nullptr);
}

// ============================================================================
// Lifetime
// ============================================================================

TEST(LifetimeComponentTest, TheTenthSecondRequestsDeletion)
{
    NEntity entity;
    NLifetimeComponent* lifetime = entity.AddComponent<NLifetimeComponent>();
    NDeleteComponent* deletion = entity.AddComponent<NDeleteComponent>();
    // Nine one-second updates leave the ten-second countdown short of zero, so no deletion is
    // requested yet.
    for (int second = 1; second <= 9; ++second)
        lifetime->Update(1.0f);
    EXPECT_EQ(deletion->GetDeleteState(), NDeleteComponent::DELETE_NONE);
    lifetime->Update(1.0f);
    EXPECT_FLOAT_EQ(lifetime->remaining, 0.0f);
    EXPECT_EQ(deletion->GetDeleteState(), NDeleteComponent::DELETE_DELETE);

    // Without a delete component it only counts.
    NEntity immortal;
    NLifetimeComponent* counting = immortal.AddComponent<NLifetimeComponent>();
    for (int second = 1; second <= 12; ++second)
        counting->Update(1.0f);
    // Without a delete component the countdown goes on past zero, to -2 after 12 s, and no
    // component is added to the entity.
    EXPECT_FLOAT_EQ(counting->remaining, -2.0f);
    EXPECT_EQ(immortal.GetComponentMap().count, 1u);
}

}  // namespace
