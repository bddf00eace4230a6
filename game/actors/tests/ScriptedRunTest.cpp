// The scripted-run program end to end under Xvfb: a quick start into the
// demo campaign's "Town", a played input script, the trace of every fixed
// step, and the save file the run leaves.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefFile.h"
#include "game/actors/Player.h"
#include "game/actors/tests/ActorTestSupport.h"
#include "game/actors/tests/ScriptedRunSupport.h"

namespace {

using namespace scriptedrun;
using actortest::SavedDatum;

using ScriptedRunTest = ScriptedRunFixture;

TEST(ScriptParsing, ReadsFourFieldsALineAndRefusesTheRest)
{
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(ParseScript("# walk\n1, Gameplay, MoveRight, 1\n\n 61 Gameplay MoveRight 0 # stop\n", lines, error))
        << error;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].step, 61);
    EXPECT_EQ(lines[1].control, "MoveRight");
    EXPECT_EQ(lines[1].value, 0.0f);
    for (const char* bad : {"1, Gameplay, Jump", "0, Gameplay, Jump, 1", "x, Gameplay, Jump, 1", "1 G J 1 extra"}) {
        lines.clear();
        error.clear();
        EXPECT_FALSE(ParseScript(bad, lines, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST_F(ScriptedRunTest, AQuickStartRunTracesEveryStepAndLeavesThePlayersSave)
{
    const char* script =
        "# step, group, control, value\n"
        "1, Gameplay, MoveRight, 1\n"
        // Stops on the west end of the pool's boardwalk.
        "41, Gameplay, MoveRight, 0\n";
    ASSERT_TRUE(scripted.Run(game, script, 90, {"HXB.qdd", "Town", "0", "0"})) << scripted.Explain();
    ASSERT_TRUE(WIFEXITED(scripted.status)) << scripted.Explain();
    EXPECT_EQ(WEXITSTATUS(scripted.status), 0) << scripted.Explain();

    ASSERT_EQ(scripted.trace.size(), 90u) << scripted.Explain();
    for (size_t i = 0; i < scripted.trace.size(); ++i) {
        const TraceRow& row = scripted.trace[i];
        EXPECT_EQ(row.step, int(i) + 1);
        EXPECT_EQ(row.map, "Town") << row.step;
        EXPECT_EQ(row.roomX, 0);
        EXPECT_EQ(row.roomY, 0);
        EXPECT_EQ(row.deaths, 0);
    }
    // The quick start saved its resume point before the first step.
    EXPECT_GE(scripted.trace.front().lastSaveTime, 0.0f);

    const std::string savePath = scripted.run.userFolder + "Saves/autosave.ysd";
    NSerialResource::GetInstance()->Load(savePath.c_str());
    EXPECT_EQ(SavedDatum("Powerup_00020002"), "false");
    EXPECT_EQ(SavedDatum("DeathsCount"), "0");
    EXPECT_EQ(SavedDatum("CheckpointMap_QuickSave"), "Town");
    EXPECT_EQ(SavedDatum("CheckpointRoomX_QuickSave"), "0");
    EXPECT_EQ(SavedDatum("EnteredCode"), "false");

    // The square is safe to resume from: the walk went on past the
    // checkpoint flag (whose touch saved last), and ending the game wrote
    // the resume point where the Player stood.
    const TraceRow& last = scripted.trace.back();
    EXPECT_GT(last.x, 80.0f);
    EXPECT_NEAR(std::strtof(SavedDatum("CheckpointPositionX_QuickSave").c_str(), nullptr), last.x, 0.01f);
    EXPECT_NEAR(std::strtof(SavedDatum("CheckpointPositionY_QuickSave").c_str(), nullptr), last.y, 0.01f);
}

// The highest point of a jump whose button goes down at the trace's step
// jumpStep: how far above the take-off (the step before) and how many steps
// after the press.
struct RunApex {
    float rise = 0.0f;
    int step = 0;
};

RunApex FindApex(const std::vector<TraceRow>& trace, int jumpStep, int within)
{
    RunApex apex;
    const float takeOff = trace[size_t(jumpStep - 2)].y;
    float highest = takeOff;
    for (int step = jumpStep; step < jumpStep + within && step <= int(trace.size()); ++step) {
        if (trace[size_t(step - 1)].y < highest) {
            highest = trace[size_t(step - 1)].y;
            apex.step = step - jumpStep + 1;
        }
    }
    apex.rise = takeOff - highest;
    return apex;
}

// The cave's glow chamber: its floor (top y 192) runs clear under a high
// roof from the mask (x 120) to the east wall (x 240); the town square is
// too short for a second's walk and holds pickups (coffee, boots) that would
// change the numbers. The quick start puts the Player on the floor at tile
// (26, 23). The run jumps twice in place, walks to the wall and from there a
// second to the west, short of the mask.
TEST_F(ScriptedRunTest, TwoHeldJumpsAndASecondsWalkGiveTheMovementNumbers)
{
    constexpr int kFirstJump = 30;
    constexpr int kSecondJump = 100;
    constexpr int kWalkLeft = 210;
    constexpr int kLastStep = kWalkLeft + 59;
    const char* script =
        "# step, group, control, value\n"
        "30, Gameplay, Jump, 1\n"
        "80, Gameplay, Jump, 0\n"
        "100, Gameplay, Jump, 1\n"
        "150, Gameplay, Jump, 0\n"
        "160, Gameplay, MoveRight, 1\n"
        "210, Gameplay, MoveRight, 0\n"
        "210, Gameplay, MoveLeft, 1\n";
    ASSERT_TRUE(scripted.Run(game, script, kLastStep, {"HXB.qdd", "Cave", "1", "0", "26", "23"}))
        << scripted.Explain();
    ASSERT_TRUE(WIFEXITED(scripted.status)) << scripted.Explain();
    EXPECT_EQ(WEXITSTATUS(scripted.status), 0) << scripted.Explain();
    ASSERT_EQ(scripted.trace.size(), size_t(kLastStep)) << scripted.Explain();
    const std::vector<TraceRow>& trace = scripted.trace;
    auto row = [&trace](int step) -> const TraceRow& { return trace[size_t(step - 1)]; };

    // The physics keeps the gravity of a released jump until the Player
    // first lands from the air, so a first jump straight from where it was
    // placed peaks lower (49.74) than one after a landing. Whether this run
    // landed before its first jump is in its own trace.
    bool landedFromAir = false;
    for (int step = 2; step < kFirstJump; ++step)
        landedFromAir = landedFromAir || (!row(step - 1).grounded && row(step).grounded);
    ASSERT_TRUE(row(kFirstJump - 1).grounded);
    const RunApex first = FindApex(trace, kFirstJump, 60);
    if (landedFromAir) {
        EXPECT_NEAR(first.rise, 51.917f, 0.02f);
        EXPECT_EQ(first.step, 23);
    } else {
        EXPECT_NEAR(first.rise, 49.74f, 0.05f);
    }

    // Held after a landing: 51.917 above the take-off, at the 23rd step
    // (0.383 s).
    ASSERT_TRUE(row(kSecondJump - 1).grounded);
    EXPECT_NEAR(row(kSecondJump - 1).y, 184.0f, 0.05f) << "on the floor";
    const RunApex second = FindApex(trace, kSecondJump, 60);
    EXPECT_NEAR(second.rise, 51.917f, 0.02f);
    EXPECT_EQ(second.step, 23);

    // From the wall, 60 steps of 1/60 s at full walking speed.
    ASSERT_TRUE(row(kWalkLeft - 1).grounded);
    EXPECT_NEAR(row(kWalkLeft - 1).x, 235.0f, 0.05f) << "against the wall";
    for (int step = kWalkLeft; step <= kLastStep; ++step)
        EXPECT_NEAR(row(step).vx, -88.32f, 0.005f) << step;
    EXPECT_NEAR(row(kWalkLeft - 1).x - row(kLastStep).x, 88.32f, 0.05f);

    for (const TraceRow& each : trace) {
        EXPECT_EQ(each.map, "Cave") << each.step;
        EXPECT_EQ(each.roomX, 1) << each.step;
        EXPECT_EQ(each.roomY, 0) << each.step;
        EXPECT_EQ(each.deaths, 0) << each.step;
    }

    // Nothing in the cave saves again: the last save is the quick start's,
    // a resume point on the floor at play time 0.
    NSerialResource::GetInstance()->Load((scripted.run.userFolder + "Saves/autosave.ysd").c_str());
    EXPECT_NEAR(std::strtof(SavedDatum("CheckpointPositionY_QuickSave").c_str(), nullptr), 184.0f, 0.1f);
    EXPECT_EQ(SavedDatum("CheckpointMap_QuickSave"), "Cave");
    EXPECT_FLOAT_EQ(std::strtof(SavedDatum("PlayTimeSeconds").c_str(), nullptr), 0.0f);
}

TEST_F(ScriptedRunTest, AControlTheGameDoesNotRecordIsRefused)
{
    EXPECT_FALSE(scripted.Run(game, "1, Gameplay, Fly, 1\n", 10, {"HXB.qdd", "Town", "0", "0"}));
    EXPECT_NE(scripted.error.find("Gameplay/Fly"), std::string::npos) << scripted.error;
}

}  // namespace
