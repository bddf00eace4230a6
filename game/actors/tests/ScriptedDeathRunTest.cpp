// The scripted-run program end to end under Xvfb: a quick start into the
// demo campaign's "Town", a run right over the pool and the spikes onto the
// checkpoint's ground, along the street to its gate, down into the pool to
// the gate's switch and back, through the gate and out of the region into
// the edge room (2, 0), down onto its deadly pit floor; then the death, the
// frozen steps, the respawn at the checkpoint and the save file the run
// leaves. A drop through the pool's boardwalk before the checkpoint drowns
// and comes back at the start (Right held alone crosses it dry), and a death
// in the cave at the checkpoint, on the cave door's side of the spikes; and
// Right held from there into the street's toxic pool, again and again.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefFile.h"
#include "game/actors/tests/ActorTestSupport.h"
#include "game/actors/tests/ScriptedRunSupport.h"

namespace {

using namespace scriptedrun;
using actortest::SavedDatum;

// The checkpoint flag of Town (0, 0) stands at (237, 184), east of the
// spikes; its touch covers the ground from a player's width past them to
// the cave door.
constexpr float kCheckpointX = 237.0f;
constexpr float kCheckpointY = 184.0f;
// Before any checkpoint, the town's QuickStart place: its debug start, saved
// as the entity stands (176), the Player put on the ground (184).
constexpr float kStartX = 40.0f;
constexpr float kStartY = 176.0f;
constexpr float kGroundY = 184.0f;

class ScriptedDeathRunTest : public ScriptedRunFixture {
protected:
    // From row from on: one death in room (deathRoomX, 0), the steps frozen
    // while it lasts, then Town (0, 0) on the ground at the checkpoint (x,
    // savedY as saved), saved; the save file after exit holds the death and
    // the checkpoint.
    void ExpectOneDeathThenTheCheckpoint(size_t from, const char* deathMap, int deathRoomX, float x, float savedY)
    {
        const std::vector<TraceRow>& trace = scripted.trace;
        for (size_t i = 0; i < from; ++i)
            ASSERT_EQ(trace[i].deaths, 0) << "step " << trace[i].step;
        size_t death = from;
        while (death < trace.size() && trace[death].deaths == 0)
            ++death;
        ASSERT_LT(death, trace.size()) << "never died";
        EXPECT_EQ(trace[death].map, deathMap);
        EXPECT_EQ(trace[death].roomX, deathRoomX);
        EXPECT_GT(trace[death].deathTimer, 0.0f);
        size_t frozen = 0;
        while (death + frozen < trace.size() && trace[death + frozen].deathTimer > 0.0f) {
            EXPECT_EQ(trace[death + frozen].x, trace[death].x);
            EXPECT_EQ(trace[death + frozen].y, trace[death].y);
            ++frozen;
        }
        EXPECT_TRUE(frozen == 36 || frozen == 37) << frozen;

        const size_t respawn = death + frozen;
        ASSERT_LT(respawn, trace.size());
        const TraceRow& back = trace[respawn];
        EXPECT_EQ(back.map, "Town");
        EXPECT_EQ(back.roomX, 0);
        EXPECT_EQ(back.roomY, 0);
        EXPECT_NEAR(back.x, x, 0.01f);
        EXPECT_NEAR(back.y, kGroundY, 0.05f) << "on the ground";
        EXPECT_GT(back.lastSaveTime, trace[respawn - 1].lastSaveTime) << "saved";
        EXPECT_EQ(trace.back().deaths, 1);
        EXPECT_EQ(trace.back().roomX, 0);

        const std::string savePath = scripted.run.userFolder + "Saves/autosave.ysd";
        NSerialResource::GetInstance()->Load(savePath.c_str());
        EXPECT_EQ(SavedDatum("DeathsCount"), "1");
        EXPECT_EQ(SavedDatum("CheckpointMap"), "Town");
        EXPECT_EQ(SavedDatum("CheckpointRoomX"), "0");
        EXPECT_EQ(SavedDatum("CheckpointRoomY"), "0");
        EXPECT_NEAR(atof(SavedDatum("CheckpointPositionX").c_str()), x, 0.01);
        EXPECT_NEAR(atof(SavedDatum("CheckpointPositionY").c_str()), savedY, 0.01);
    }
};

// Through the gate into the edge room, Right held on off its ledge onto
// the spikes.
constexpr int kDeathRunLastStep = 2040;

TEST_F(ScriptedDeathRunTest, ARunIntoTheEdgeRoomDiesOnItsPitAndRespawnsAtTheCheckpoint)
{
    const std::string script = std::string(kTownToTheShutGate) + kShutGateThroughTheGate;
    ASSERT_TRUE(scripted.Run(game, script, kDeathRunLastStep, {"HXB.qdd", "Town", "0", "0"})) << scripted.Explain();
    ASSERT_TRUE(WIFEXITED(scripted.status)) << scripted.Explain();
    EXPECT_EQ(WEXITSTATUS(scripted.status), 0) << scripted.Explain();
    const std::vector<TraceRow>& trace = scripted.trace;
    ASSERT_EQ(trace.size(), size_t(kDeathRunLastStep)) << scripted.Explain();
    if (getenv("QV_DUMP_TRACE") != nullptr) {
        for (const TraceRow& r : trace)
            printf("TRACE %d %s %d %d %.3f %.3f %.3f %.3f %d %.3f %d %.3f\n", r.step, r.map.c_str(), r.roomX, r.roomY,
                   r.x, r.y, r.vx, r.vy, int(r.grounded), r.deathTimer, r.deaths, r.lastSaveTime);
    }

    // Walking on land, then the first jump, held: airborne from the step it
    // is pressed, highest at its 23rd step, as the physics tests pin it.
    EXPECT_NEAR(trace[20].vx, 88.32f, 0.01f);
    EXPECT_TRUE(trace[40].grounded);
    const float ground = trace[40].y;
    EXPECT_FALSE(trace[41].grounded) << "the jump pressed at step 42";
    EXPECT_LT(trace[41].vy, -240.0f);
    size_t peak = 41;
    for (size_t i = 41; i < 80; ++i)
        peak = trace[i].y < trace[peak].y ? i : peak;
    EXPECT_EQ(trace[peak].step, 42 + 22);
    EXPECT_NEAR(ground - trace[peak].y, 49.74f, 0.01f);

    // The crossing into (2, 0): the step that leaves the region arrives at
    // x 0 of the edge room, and the hand-off saves.
    size_t crossing = 0;
    while (crossing < trace.size() && trace[crossing].roomX != 2)
        ++crossing;
    ASSERT_LT(crossing, trace.size()) << "never reached the edge room";
    ASSERT_GT(crossing, 0u);
    EXPECT_EQ(trace[crossing].roomY, 0);
    EXPECT_EQ(trace[crossing].map, "Town");
    EXPECT_NEAR(trace[crossing].x, 0.0f, 0.01f);
    EXPECT_GT(trace[crossing - 1].x, 500.0f) << "the step before, in (0, 0)'s frame";
    EXPECT_GT(trace[crossing].lastSaveTime, trace[crossing - 1].lastSaveTime) << "saved";

    // The spikes jumped, the landing lies in the flag's touch: the checkpoint.
    ExpectOneDeathThenTheCheckpoint(crossing, "Town", 2, kCheckpointX, kCheckpointY);
}

// A new player's first steps: Right held from the start, for as long as a
// player might hold it, walks along the square and over the pool's
// boardwalk, on the ground all the way, and stops against the stone kerb
// before the spikes: only a jump reaches them.
TEST_F(ScriptedDeathRunTest, RightHeldFromTheStartCrossesThePoolDryAndStopsAtTheKerb)
{
    constexpr int kSteps = 400;
    const char* script = "1, Gameplay, MoveRight, 1\n";
    ASSERT_TRUE(scripted.Run(game, script, kSteps, {"HXB.qdd", "Town", "0", "0"})) << scripted.Explain();
    ASSERT_EQ(scripted.trace.size(), size_t(kSteps)) << scripted.Explain();
    for (const TraceRow& row : scripted.trace) {
        ASSERT_EQ(row.deaths, 0) << "step " << row.step;
        EXPECT_EQ(row.roomX, 0) << "step " << row.step;
        if (row.step > 1) {
            EXPECT_TRUE(row.grounded) << "step " << row.step;
            EXPECT_NEAR(row.y, kGroundY, 0.05f) << "step " << row.step;
        }
    }
    // The pool spans x 96 to 160; the kerb's west face stands at 184, the
    // spikes east of it.
    const TraceRow& last = scripted.trace.back();
    EXPECT_GT(last.x, 160.0f) << "past the pool";
    EXPECT_LT(last.x, 184.0f) << "held at the kerb";
    EXPECT_NEAR(last.x, scripted.trace[kSteps / 2].x, 0.01f) << "standing there, Right still held";
}

// West of the spikes, before the flag: Down and Jump on the boardwalk drop
// through it into the pool, which drowns a player without the suit; back
// where the QuickStart put the Player.
TEST_F(ScriptedDeathRunTest, DroppingThroughTheBoardwalkWithoutTheSuitDrownsAndRespawnsAtTheStart)
{
    const char* script =
        "1, Gameplay, MoveRight, 1\n"
        "# on the boardwalk from step 43\n"
        "50, Gameplay, MoveRight, 0\n"
        "56, Gameplay, JumpDown, 1\n"
        "60, Gameplay, JumpDown, 0\n";
    ASSERT_TRUE(scripted.Run(game, script, 130, {"HXB.qdd", "Town", "0", "0"})) << scripted.Explain();
    ASSERT_TRUE(WIFEXITED(scripted.status)) << scripted.Explain();
    EXPECT_EQ(WEXITSTATUS(scripted.status), 0) << scripted.Explain();
    ASSERT_EQ(scripted.trace.size(), 130u) << scripted.Explain();
    ExpectOneDeathThenTheCheckpoint(56, "Town", 0, kStartX, kStartY);
}

// Over the pool and the spikes to the cave door, in, and right from the
// cave's arrival into its toxic sump: back at the flag, the cave door a step
// east and no spikes between.
TEST_F(ScriptedDeathRunTest, ADeathInTheCaveComesBackAtTheFlagBesideTheCaveDoor)
{
    const std::string script = std::string(kTownToTheCaveDoor) +
                               "# into the toxic sump east of the arrival\n"
                               "200, Gameplay, MoveRight, 1\n"
                               "230, Gameplay, MoveRight, 0\n";
    ASSERT_TRUE(scripted.Run(game, script, 300, {"HXB.qdd", "Town", "0", "0"})) << scripted.Explain();
    ASSERT_TRUE(WIFEXITED(scripted.status)) << scripted.Explain();
    EXPECT_EQ(WEXITSTATUS(scripted.status), 0) << scripted.Explain();
    ASSERT_EQ(scripted.trace.size(), 300u) << scripted.Explain();
    size_t cave = 0;
    while (cave < scripted.trace.size() && scripted.trace[cave].map != "Cave")
        ++cave;
    ASSERT_LT(cave, size_t(199)) << "in the cave before the walk";
    ExpectOneDeathThenTheCheckpoint(cave, "Cave", 0, kCheckpointX, kCheckpointY);
}

// Over the pool and a hop onto the square's spikes, and the window closed
// while the Player lies dying there: the game saves where it last stood
// safely, the grass it hopped from, not the spikes, nor the air over them
// where the flag's touch once reached and saved.
TEST_F(ScriptedDeathRunTest, ClosingTheWindowWhileDyingOnTheSquaresSpikesSavesTheGroundBeforeThem)
{
    const char* script =
        "1, Gameplay, MoveRight, 1\n"
        "42, Gameplay, Jump, 1\n"
        "66, Gameplay, Jump, 0\n"
        "# down past the pool by step 86, then a hop onto the spikes\n"
        "89, Gameplay, Jump, 1\n"
        "91, Gameplay, Jump, 0\n";
    constexpr int kClosed = 120;
    Play(script, kClosed, {"HXB.qdd", "Town", "0", "0"});
    if (HasFatalFailure())
        return;
    const int death = FirstStep(1, [](const TraceRow& row) { return row.deaths > 0; });
    ASSERT_GT(death, 0) << "never died";
    EXPECT_GT(Last().deathTimer, 0.0f) << "closed while dying";
    // The spikes hold the dying Player up: the hop is before the fall onto them.
    int hop = death - 1;
    while (hop > 1 && !Row(hop).grounded)
        --hop;
    ASSERT_GT(hop, 86) << "the last step on the grass";
    EXPECT_LT(Row(hop).x, 187.0f) << "west of the spikes (x 192 to 216)";
    EXPECT_EQ(Row(death).lastSaveTime, Row(hop).lastSaveTime) << "nothing saved over the spikes";

    NSerialResource::GetInstance()->Load((scripted.run.userFolder + "Saves/autosave.ysd").c_str());
    EXPECT_EQ(SavedDatum("DeathsCount"), "1");
    EXPECT_EQ(SavedDatum("CheckpointMap_QuickSave"), "Town");
    EXPECT_EQ(SavedDatum("CheckpointRoomX_QuickSave"), "0");
    EXPECT_EQ(SavedDatum("CheckpointRoomY_QuickSave"), "0");
    EXPECT_NEAR(atof(SavedDatum("CheckpointPositionX_QuickSave").c_str()), Row(hop).x, 0.01);
    EXPECT_NEAR(atof(SavedDatum("CheckpointPositionY_QuickSave").c_str()), kGroundY, 0.05);
}

// Right held from the cave door east along the street: over its ice into
// the toxic pool, back at the flag, and, the key still held, straight in
// again. Each visit is one death, counted on the step it begins.
TEST_F(ScriptedDeathRunTest, RightHeldFromTheFlagCountsEachVisitToTheStreetsPoolOnce)
{
    const std::string script = std::string(kTownToBesideTheCaveDoor) +
                               "# then Right held for six seconds\n"
                               "160, Gameplay, MoveRight, 1\n"
                               "520, Gameplay, MoveRight, 0\n";
    constexpr int kSteps = 600;
    Play(script.c_str(), kSteps, {"HXB.qdd", "Town", "0", "0"});
    if (HasFatalFailure())
        return;
    int visits = 0;
    for (int step = 2; step <= kSteps; ++step) {
        const TraceRow& before = Row(step - 1);
        const TraceRow& row = Row(step);
        const bool dies = row.deathTimer > 0.0f && before.deathTimer == 0.0f;
        visits += dies ? 1 : 0;
        ASSERT_EQ(row.deaths, visits) << "step " << step;
        if (!dies)
            continue;
        EXPECT_GT(row.x, 256.0f) << "east of the flag's room, step " << step;
        const int back = FirstStep(step, [](const TraceRow& r) { return r.deathTimer == 0.0f; });
        ASSERT_GT(back, 0) << "still dying at the end";
        EXPECT_NEAR(Row(back).x, kCheckpointX, 0.01f) << "step " << back;
        EXPECT_NEAR(Row(back).y, kGroundY, 0.05f) << "step " << back;
    }
    // About 1.6 s from the flag to the pool and 0.6 s dying: three visits.
    EXPECT_EQ(visits, 3);
    EXPECT_EQ(Last().deaths, 3);
}

}  // namespace
