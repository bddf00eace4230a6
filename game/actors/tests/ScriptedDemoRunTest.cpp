// The demo campaign played end to end through quorvane-scripted, one run per
// way through it: the cave door and the pad back, the west gate to the
// overworld and its edge back into town, the pool room climbed out of with
// the suit, the cave's red aura opening the glow chamber's wall and the mask
// found there showing (and making) the steps to the high ledge, and the
// toxic suit from that ledge in the cave's toxic sump. Each run is checked
// in its trace of every fixed step and in the save it leaves.
//
// Where a run starts beyond the first powerups (the pool, the sump), a
// console line grants what the way there would have given.

#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/entities/SerialResource.h"
#include "game/actors/tests/ActorTestSupport.h"
#include "game/actors/tests/ScriptedRunSupport.h"

namespace {

using namespace scriptedrun;
using actortest::SavedDatum;

// Standing on the ground: the Player's box reaches 8 units below its middle.
constexpr float kStand = 8.0f;
constexpr float kTownGround = 192.0f - kStand;
// The cave door and TownEntrance, both east of the spikes of Town (0, 0)
// (x 192 to 216), a step apart, and the checkpoint flag between them, whose
// touch covers both.
constexpr float kTownCaveDoorX = 248.0f;
constexpr float kTownEntranceX = 232.0f;
constexpr float kTownFlagX = 237.0f;

class ScriptedDemoRunTest : public ScriptedRunFixture {
protected:
    void LoadSave() const
    {
        NSerialResource::GetInstance()->Load((scripted.run.userFolder + "Saves/autosave.ysd").c_str());
    }
};

// ============================================================================
// Doors
// ============================================================================

// Right over the pool and the spikes to the cave door, Up (the key gives
// both "Enter" and "Jump"), the wipe into the cave; left onto the teleport
// pad by the west wall, back at the door, standing on the grass.
TEST_F(ScriptedDemoRunTest, TheCaveDoorLeadsInAndThePadBackToTheDoor)
{
    const std::string script = std::string(kTownToTheCaveDoor) +
                               "# from the cave's arrival onto the pad\n"
                               "210, Gameplay, MoveLeft, 1\n"
                               "228, Gameplay, MoveLeft, 0\n";
    constexpr int kLastStep = 290;
    constexpr int kUp = kUpAtTheCaveDoor;
    ASSERT_NO_FATAL_FAILURE(Play(script.c_str(), kLastStep, {"HXB.qdd", "Town", "0", "0"}));
    ExpectNoDeath();

    // At the door its prompt shows; before it, over the pool, it does not.
    EXPECT_FALSE(Row(52).facingDoor);
    const TraceRow& atDoor = Row(kUp - 1);
    EXPECT_EQ(atDoor.map, "Town");
    EXPECT_TRUE(atDoor.facingDoor);
    EXPECT_TRUE(atDoor.grounded);
    EXPECT_NEAR(atDoor.x, kTownCaveDoorX, 8.0f);

    // Up enters: no jump while the wipe covers the swap.
    const int cave = FirstStep(kUp, [](const TraceRow& row) { return row.map == "Cave"; });
    ASSERT_NE(cave, 0) << "never reached the cave";
    EXPECT_LT(cave, kUp + 40) << "the wipe swaps within 0.6 s";
    for (int step = kUp; step < cave; ++step) {
        EXPECT_NEAR(Row(step).y, atDoor.y, 0.01f) << step;
        EXPECT_LE(Row(step).vy, 0.01f) << step;
        EXPECT_GE(Row(step).vy, -0.01f) << step;
    }
    // At CaveArrival, on the floor.
    EXPECT_NEAR(Row(cave).x, 56.0f, 0.01f);
    EXPECT_NEAR(Row(cave).y, kTownGround, 0.05f);

    // The pad (at x 24) fires once the Player stands over its middle, within
    // 7 units: the step that touches it starts closer than 33.
    const int back = FirstStep(cave, [](const TraceRow& row) { return row.map == "Town"; });
    ASSERT_NE(back, 0) << "the pad did not take the Player back";
    EXPECT_LT(Row(back - 1).x, 33.0f);
    // At the cave door, east of the spikes.
    EXPECT_NEAR(Row(back).x, kTownCaveDoorX, 0.01f);
    EXPECT_NEAR(Row(back).y, kTownGround, 0.05f);
    for (int step = back; step <= kLastStep; ++step) {
        EXPECT_EQ(Row(step).map, "Town") << step;
        EXPECT_EQ(Row(step).deathTimer, 0.0f) << step;
    }
    EXPECT_TRUE(Last().grounded);
    EXPECT_NEAR(Last().y, kTownGround, 0.05f);
    EXPECT_TRUE(Last().facingDoor) << "standing at the door again";
}

// Left to the west gate, Up, the overworld's end of the road; east step by
// step off the map's right edge, whose door link leads into the square; a
// few steps east from there to the cave door, no spikes on the way. The
// arrival stands in the checkpoint flag's touch: the save's respawn point is
// the flag.
TEST_F(ScriptedDemoRunTest, TheWestGateLeadsOntoTheOverworldWhoseEdgeLeadsBack)
{
    const char* script =
        "1, Gameplay, MoveLeft, 1\n"
        "12, Gameplay, MoveLeft, 0\n"
        "22, Gameplay, Enter, 1\n"
        "22, Gameplay, Jump, 1\n"
        "27, Gameplay, Enter, 0\n"
        "27, Gameplay, Jump, 0\n"
        "82, Overworld, MoveEast, 1\n"
        "152, Overworld, MoveEast, 0\n"
        "200, Gameplay, MoveRight, 1\n"
        "208, Gameplay, MoveRight, 0\n";
    constexpr int kLastStep = 230;
    ASSERT_NO_FATAL_FAILURE(Play(script, kLastStep, {"HXB.qdd", "Town", "0", "0"}));
    ExpectNoDeath();

    EXPECT_TRUE(Row(21).facingDoor) << "the gate's prompt";
    const int overworld = FirstStep(22, [](const TraceRow& row) { return row.map == "Overworld Map"; });
    ASSERT_NE(overworld, 0) << "never reached the overworld";
    // On TownRoad, a cell centre, the box not sunk into anything.
    EXPECT_NEAR(Row(overworld).x, 216.0f, 0.01f);
    EXPECT_NEAR(Row(overworld).y, 104.0f, 0.01f);
    // Stepping east: whole cells of 16 units, the height kept.
    const int stepped = FirstStep(overworld, [](const TraceRow& row) { return row.x >= 248.0f; });
    ASSERT_NE(stepped, 0) << "did not step east";
    EXPECT_NEAR(Row(stepped).y, 104.0f, 0.01f);

    const int town = FirstStep(overworld, [](const TraceRow& row) { return row.map == "Town"; });
    ASSERT_NE(town, 0) << "the overworld's edge did not lead back";
    // At TownEntrance, east of the spikes, on the grass.
    EXPECT_NEAR(Row(town).x, kTownEntranceX, 0.01f);
    EXPECT_NEAR(Row(town).y, kTownGround, 0.05f);
    EXPECT_EQ(Row(town).roomX, 0);
    EXPECT_EQ(Row(town).roomY, 0);
    EXPECT_NEAR(Row(199).x, kTownEntranceX, 0.01f);
    EXPECT_FALSE(Row(199).facingDoor);
    EXPECT_TRUE(Last().grounded);
    EXPECT_TRUE(Last().facingDoor) << "at the cave door";
    EXPECT_NEAR(Last().x, kTownCaveDoorX, 8.0f);

    LoadSave();
    EXPECT_EQ(SavedDatum("CheckpointMap"), "Town");
    EXPECT_EQ(SavedDatum("CheckpointRoomX"), "0");
    EXPECT_NEAR(atof(SavedDatum("CheckpointPositionX").c_str()), kTownFlagX, 0.01) << "the flag, by the arrival";
}

// ============================================================================
// The pool room
// ============================================================================

// With the suit: through the square's boardwalk into the pool, through the
// plank under the shaft to the pool room's floor, then back up the planks
// (west, middle, shaft) and out of the square's pool onto its west bank.
TEST_F(ScriptedDemoRunTest, WithTheSuitThePoolRoomIsClimbedOutOfByItsPlanks)
{
    const char* script =
        "1, Gameplay, MoveRight, 1\n"
        "48, Gameplay, MoveRight, 0\n"
        "# through the boardwalk into the pool, down onto the shaft's plank\n"
        "50, Gameplay, JumpDown, 1\n"
        "54, Gameplay, JumpDown, 0\n"
        "# on the shaft's plank: drop through it, drifting east, to the floor\n"
        "142, Gameplay, JumpDown, 1\n"
        "142, Gameplay, MoveRight, 1\n"
        "148, Gameplay, JumpDown, 0\n"
        "192, Gameplay, MoveRight, 0\n"
        "# west under the first plank and up onto it\n"
        "272, Gameplay, MoveLeft, 1\n"
        "374, Gameplay, MoveLeft, 0\n"
        "378, Gameplay, Jump, 1\n"
        "438, Gameplay, Jump, 0\n"
        "# up onto the middle plank\n"
        "512, Gameplay, Jump, 1\n"
        "572, Gameplay, Jump, 0\n"
        "# east under the shaft, a short jump onto its plank\n"
        "652, Gameplay, MoveRight, 1\n"
        "704, Gameplay, MoveRight, 0\n"
        "708, Gameplay, Jump, 1\n"
        "728, Gameplay, Jump, 0\n"
        "# up the shaft against its west side, out onto the bank\n"
        "792, Gameplay, MoveLeft, 1\n"
        "794, Gameplay, Jump, 1\n"
        "884, Gameplay, Jump, 0\n"
        "907, Gameplay, MoveLeft, 0\n";
    constexpr int kLastStep = 960;
    ASSERT_NO_FATAL_FAILURE(Play(script, kLastStep, {"HXB.qdd", "Town", "0", "0"}, {"power 60001"}));
    ExpectNoDeath();

    // Down on the pool room's floor (its top at y 208).
    const int floor = FirstStep(1, [](const TraceRow& row) {
        return row.roomY == 1 && row.grounded && std::fabs(row.y - (208.0f - kStand)) < 0.05f;
    });
    ASSERT_NE(floor, 0) << "never stood on the pool room's floor";
    // Each plank stood on in turn: rows 18, 10 and 3 of the room.
    int from = floor;
    for (const float plankTop : {144.0f, 80.0f, 24.0f}) {
        const int on = FirstStep(from, [plankTop](const TraceRow& row) {
            return row.roomY == 1 && row.grounded && std::fabs(row.y - (plankTop - kStand)) < 0.05f;
        });
        ASSERT_NE(on, 0) << "never stood on the plank at y " << plankTop;
        from = on;
    }
    // Out: back in the square, standing on the grass west of the pool.
    const int out = FirstStep(from, [](const TraceRow& row) {
        return row.roomY == 0 && row.grounded && row.x < 96.0f && std::fabs(row.y - kTownGround) < 0.05f;
    });
    ASSERT_NE(out, 0) << "did not come out of the pool";
    EXPECT_EQ(Last().roomY, 0);
    EXPECT_TRUE(Last().grounded);
}

// ============================================================================
// The cave's powerups
// ============================================================================

// Over the sump onto the crystal ledge (the red aura), east along the floor
// (the hidden step stops a walk off the crystal), through the kind-0 tunnel
// into the glow chamber and through its red aura wall to the mask; back west
// through the wall, and the cave now shows its hidden step and has the
// second: up both onto the high ledge and its toxic suit.
TEST_F(ScriptedDemoRunTest, TheRedAuraOpensTheWallAndTheMaskBringsTheStepsToTheLedge)
{
    const char* script =
        "1, Gameplay, MoveRight, 1\n"
        "7, Gameplay, Jump, 1\n"
        "27, Gameplay, Jump, 0\n"
        "272, Gameplay, MoveRight, 0\n"
        "274, Gameplay, MoveLeft, 1\n"
        "436, Gameplay, MoveLeft, 0\n"
        "# onto the hidden step: up, then over it\n"
        "442, Gameplay, Jump, 1\n"
        "450, Gameplay, MoveLeft, 1\n"
        "467, Gameplay, Jump, 0\n"
        "473, Gameplay, MoveLeft, 0\n"
        "# onto the second step, up and west\n"
        "512, Gameplay, Jump, 1\n"
        "520, Gameplay, MoveLeft, 1\n"
        "537, Gameplay, Jump, 0\n"
        "540, Gameplay, MoveLeft, 0\n"
        "# onto the ledge, east to the suit\n"
        "572, Gameplay, Jump, 1\n"
        "572, Gameplay, MoveRight, 1\n"
        "597, Gameplay, Jump, 0\n"
        "632, Gameplay, MoveRight, 0\n";
    constexpr int kLastStep = 680;
    // The red aura wall spans x 56 to 72 of the glow chamber.
    constexpr float kWallWest = 56.0f;
    constexpr float kWallEast = 72.0f;
    ASSERT_NO_FATAL_FAILURE(Play(script, kLastStep, {"HXB.qdd", "Cave", "0", "0", "7", "22"}));
    ExpectNoDeath();

    // Through the wall eastward, and back west.
    const int chamber = FirstStep(1, [](const TraceRow& row) { return row.roomX == 1; });
    ASSERT_NE(chamber, 0) << "never reached the glow chamber";
    EXPECT_NEAR(Row(chamber).y, kTownGround, 0.05f) << "through the tunnel";
    const int beyond = FirstStep(chamber, [](const TraceRow& row) { return row.roomX == 1 && row.x > kWallEast; });
    ASSERT_NE(beyond, 0) << "the red aura wall stopped the Player";
    const int backWest = FirstStep(beyond, [](const TraceRow& row) { return row.roomX == 1 && row.x < kWallWest; });
    ASSERT_NE(backWest, 0) << "the wall stopped the way back";

    // No hidden thing is drawn before the mask; both steps after it.
    const int cave = FirstStep(backWest, [](const TraceRow& row) { return row.roomX == 0; });
    ASSERT_NE(cave, 0);
    for (int step = 1; step < chamber; ++step)
        EXPECT_EQ(Row(step).hiddenShown, 0) << step;
    for (int step = cave; step <= kLastStep; ++step)
        EXPECT_EQ(Row(step).hiddenShown, 2) << step;

    // Standing on the hidden step (top 150), on the step only the mask makes
    // (top 106), then on the ledge (top 64).
    int from = cave;
    for (const float top : {150.0f, 106.0f, 64.0f}) {
        const int on = FirstStep(from, [top](const TraceRow& row) {
            return row.roomX == 0 && row.grounded && std::fabs(row.y - (top - kStand)) < 0.05f;
        });
        ASSERT_NE(on, 0) << "never stood at y " << top - kStand;
        from = on;
    }
    EXPECT_GT(Last().x, 176.0f) << "on the ledge";

    // The aura and the mask were saved by the hand-offs since; the toxic suit
    // is held (the cave saves only at its doors and edges).
    LoadSave();
    EXPECT_EQ(SavedDatum("Powerup_00010001"), "true") << "the red aura";
    EXPECT_EQ(SavedDatum("Powerup_00040001"), "true") << "the mask";
    EXPECT_TRUE(Last().Holds(0x60002)) << "the toxic suit";
}

// Without the red aura the same wall stands.
TEST_F(ScriptedDemoRunTest, WithoutTheRedAuraTheChambersWallStands)
{
    ASSERT_NO_FATAL_FAILURE(Play("1, Gameplay, MoveRight, 1\n", 90, {"HXB.qdd", "Cave", "1", "0", "2", "23"}));
    ExpectNoDeath();
    EXPECT_EQ(Last().roomX, 1);
    EXPECT_NEAR(Last().x, 56.0f - 5.0f, 0.05f) << "against the wall's west face";
}

// With the swimming suit, from the high ledge: the toxic suit, down over
// the crystal into the toxic sump, a while at its bottom, and out again.
TEST_F(ScriptedDemoRunTest, TheToxicSuitKeepsThePlayerAliveInTheToxicSump)
{
    const char* script =
        "1, Gameplay, MoveRight, 1\n"
        "14, Gameplay, MoveRight, 0\n"
        "19, Gameplay, MoveLeft, 1\n"
        "101, Gameplay, MoveLeft, 0\n"
        "194, Gameplay, Jump, 1\n"
        "194, Gameplay, MoveRight, 1\n"
        "254, Gameplay, Jump, 0\n"
        "264, Gameplay, MoveRight, 0\n";
    constexpr int kLastStep = 300;
    ASSERT_NO_FATAL_FAILURE(Play(script, kLastStep, {"HXB.qdd", "Cave", "0", "0", "25", "7"}, {"power 60001"}));
    ExpectNoDeath();

    // The sump spans x 72 to 104, its floor at y 216.
    const int bottom = FirstStep(1, [](const TraceRow& row) {
        return row.grounded && row.x > 72.0f && row.x < 104.0f && std::fabs(row.y - (216.0f - kStand)) < 0.05f;
    });
    ASSERT_NE(bottom, 0) << "never stood at the sump's bottom";
    EXPECT_LT(bottom, 160) << "a while in the toxic water before climbing out";
    EXPECT_NEAR(Row(193).y, 216.0f - kStand, 0.05f);
    EXPECT_TRUE(Last().grounded);
    EXPECT_GT(Last().x, 104.0f) << "out, east of the sump";
    EXPECT_NEAR(Last().y, kTownGround, 0.05f);

    EXPECT_TRUE(Last().Holds(0x60002));
}

}  // namespace
