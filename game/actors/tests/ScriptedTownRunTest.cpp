// The scripted-run program end to end in the demo "Town" square: a jump to
// the boots on the plank and a second jump in the air, the coffee on the
// plank, a jump into the hidden block by the wall, and the lamplighter's
// conversation, played from an input script and checked in the trace of
// every fixed step and in the save the run leaves.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefFile.h"
#include "game/actors/tests/ActorTestSupport.h"
#include "game/actors/tests/ScriptedRunSupport.h"

namespace {

using namespace scriptedrun;
using actortest::SavedDatum;

constexpr uint32_t kHiddenBlockGUID = 0xa008;
constexpr float kWalkSpeed = 88.32f;

// The value text of an entity's saved datum, or "(missing)".
std::string SavedEntityDatum(uint32_t guid, const char* name)
{
    const NDefFileNode& saved = NSerialResource::GetInstance()->GetSerialNode(guid);
    for (NDefFileChildIter datum(saved.GetChildByName(NHashedString("Data")), NHashedString("Datum"));
         datum.IsValid(); datum.Next()) {
        if (datum.Get().GetKeyValue(NHashedString("Name")).EqualsNoCase(name))
            return datum.Get().GetKeyValue(NHashedString("Value")).c_str();
    }
    return "(missing)";
}

class ScriptedTownRunTest : public ScriptedRunFixture {
protected:
    // The row of a step (steps count from 1).
    const TraceRow& At(int step) const { return scripted.trace[size_t(step - 1)]; }
};

TEST_F(ScriptedTownRunTest, BootsCoffeeAHiddenBlockAndTheLamplightersTalk)
{
    const char* script =
        "# To the end of the plank, then up: the boots are touched on the way,\n"
        "# and a second press in the air jumps again onto the plank.\n"
        "16, Gameplay, MoveRight, 1\n"
        "38, Gameplay, MoveRight, 0\n"
        "45, Gameplay, Jump, 1\n"
        "55, Gameplay, Jump, 0\n"
        "60, Gameplay, Jump, 1\n"
        "70, Gameplay, Jump, 0\n"
        "# Left along the plank through the coffee, off it, to the wall.\n"
        "100, Gameplay, MoveLeft, 1\n"
        "# Up into the hidden block over the wall's foot.\n"
        "180, Gameplay, Jump, 1\n"
        "200, Gameplay, Jump, 0\n"
        "# Back right to the lamplighter, talk, and keep Right held.\n"
        "240, Gameplay, MoveLeft, 0\n"
        "240, Gameplay, MoveRight, 1\n"
        "260, Gameplay, Interact, 1\n"
        "265, Gameplay, Interact, 0\n"
        "# Two short pages: a press on each once it is typed. Two spare presses\n"
        "# in case a page was still typing (they jump once it is closed).\n"
        "320, Gameplay, Jump, 1\n"
        "325, Gameplay, Jump, 0\n"
        "380, Gameplay, Jump, 1\n"
        "381, Gameplay, MoveRight, 0\n"
        "385, Gameplay, Jump, 0\n"
        "440, Gameplay, Jump, 1\n"
        "445, Gameplay, Jump, 0\n"
        "460, Gameplay, Jump, 1\n"
        "465, Gameplay, Jump, 0\n"
        "# The game walks again.\n"
        "500, Gameplay, MoveRight, 1\n"
        "505, Gameplay, MoveRight, 0\n";
    constexpr int kLastStep = 540;
    ASSERT_TRUE(scripted.Run(game, script, kLastStep, {"HXB.qdd", "Town", "0", "0"})) << scripted.Explain();
    ASSERT_TRUE(WIFEXITED(scripted.status)) << scripted.Explain();
    EXPECT_EQ(WEXITSTATUS(scripted.status), 0) << scripted.Explain();
    ASSERT_EQ(scripted.trace.size(), size_t(kLastStep)) << scripted.Explain();
    for (const TraceRow& row : scripted.trace) {
        ASSERT_EQ(row.map, "Town") << row.step;
        ASSERT_EQ(row.roomX, 0) << row.step;
        ASSERT_EQ(row.roomY, 0) << row.step;
        ASSERT_EQ(row.deaths, 0) << row.step;
    }

    // ---- The boots: held from the moment they are touched, in the air; the
    // next press in the air rises again, higher than one jump could.
    int touched = 0;
    for (int step = 45; step < 60 && touched == 0; ++step) {
        if (At(step).Holds(0x20002) && !At(step - 1).Holds(0x20002))
            touched = step;
    }
    ASSERT_NE(touched, 0) << "the boots were not taken while jumping to them";
    EXPECT_FALSE(At(touched).grounded);
    EXPECT_LT(At(touched).vy, 0.0f) << "still rising";
    int again = 0;
    for (int step = 57; step < 68 && again == 0; ++step) {
        if (At(step).vy < At(step - 1).vy - 100.0f)
            again = step;
    }
    ASSERT_NE(again, 0) << "the second press did not push up again";
    EXPECT_LT(At(again - 1).vy, 0.0f) << "pressed while still in the air";
    // The boots give back the one air jump they add (a second jump of about
    // 33 units on top of the first).
    float highest = 1e9f;
    for (int step = 45; step <= 85; ++step) {
        EXPECT_FALSE(At(step).grounded) << step;
        highest = std::min(highest, At(step).y);
    }
    EXPECT_LT(highest, 120.0f) << "one jump from the ground tops out near 138";
    EXPECT_NEAR(At(99).y, 136.0f, 0.1f) << "landed on the plank";

    // ---- The coffee: from the step it is drunk the walking speed rises toward
    // twice the walk, about 144 two seconds later.
    int drunk = 0;
    for (int step = 100; step < 140 && drunk == 0; ++step) {
        if (std::fabs(At(step).vx) > kWalkSpeed + 0.5f)
            drunk = step;
    }
    ASSERT_NE(drunk, 0) << "the coffee did not reach the walking speed";
    EXPECT_LT(std::fabs(At(drunk).vx), kWalkSpeed + 2.0f) << "a boost builds up slowly";
    int walking = 0;  // the first step walking freely two seconds after
    for (int step = drunk + 120; step < 260 && walking == 0; ++step) {
        if (At(step).vx > 0.0f && At(step).x > At(step - 1).x)
            walking = step;
    }
    ASSERT_NE(walking, 0);
    const float boost = 1.0f - std::pow(1.0f - 1.0f / 120.0f, float(walking - drunk));
    EXPECT_NEAR(At(walking).vx, kWalkSpeed * (1.0f + boost), 3.0f);
    EXPECT_NEAR(At(walking).vx, 144.0f, 12.0f);
    for (const TraceRow& row : scripted.trace)
        ASSERT_LT(std::fabs(row.vx), 2.0f * kWalkSpeed) << row.step;

    // ---- The hidden block: the jump stops under it (its bottom at 144, the
    // player half 8 tall); a jump in the open reaches 138.
    float jumpTop = 1e9f;
    for (int step = 180; step <= 206; ++step)
        jumpTop = std::min(jumpTop, At(step).y);
    EXPECT_NEAR(jumpTop, 152.0f, 0.5f);

    // ---- The lamplighter: while his conversation is open game time stands
    // still, though Right is held; the last page closes it and the game walks
    // again.
    // Input is played by frames, which may each hold several fixed steps on a
    // loaded machine: the stop is looked for rather than taken at a fixed step.
    int stopped = 0;
    for (int step = 262; step < 300 && stopped == 0; ++step) {
        if (At(step).x == At(step - 1).x)
            stopped = step;
    }
    ASSERT_NE(stopped, 0) << "the conversation did not stop the game";
    const float talkingAt = At(stopped).x;
    EXPECT_GT(talkingAt, 50.0f);
    EXPECT_LT(talkingAt, 86.0f);
    for (int step = stopped; step < 378; ++step) {
        ASSERT_EQ(At(step).x, talkingAt) << step;
        ASSERT_GT(At(step).vx, 0.0f) << step;
    }
    EXPECT_GT(At(kLastStep).x, At(499).x + 5.0f) << "the conversation ended";

    // ---- The save after exit.
    const std::string savePath = scripted.run.userFolder + "Saves/autosave.ysd";
    NSerialResource::GetInstance()->Load(savePath.c_str());
    EXPECT_EQ(SavedDatum("Powerup_00020002"), "true");
    EXPECT_EQ(SavedDatum("smcubes"), "1") << "the block's gem, in the purse";
    EXPECT_EQ(SavedEntityDatum(kHiddenBlockGUID, "POPCOMPVIS"), "true");
}

}  // namespace
