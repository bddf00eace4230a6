// The scripted-run program end to end through the town street's gate: the
// gate at the foot of the town wall holds the Player back until the switch
// in the pool under the square is struck; then, the street built again as
// the Player comes back up, it lets the Player through into the edge of
// town. The struck switch is in the save the run leaves, and a new start
// from that save finds the gate open.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefFile.h"
#include "game/actors/tests/ScriptedRunSupport.h"
#include "game/world/GroupComponent.h"

namespace {

using namespace scriptedrun;

// In the frame of the square (0, 0), whose region the street shares: the
// gate's west face (the street's x 224) and its east face.
constexpr float kGateWest = 256.0f + 224.0f;
constexpr float kGateEast = kGateWest + 16.0f;
constexpr float kHalfWidth = 5.0f;
// The switch in the pool room (0, 1): its box, 6 units each way of (64, 200).
constexpr float kSwitchEast = 70.0f;
constexpr float kSwitchY = 200.0f;

// The saved value of the group TownGate's "Open", or "(missing)".
std::string SavedGateOpen()
{
    const NDefFileNode& saved = NSerialResource::GetInstance()->GetSerialNode(GroupManager::kGUID);
    for (NDefFileChildIter datum(saved.GetChildByName(NHashedString("Data")), NHashedString("Datum"));
         datum.IsValid(); datum.Next()) {
        if (datum.Get().GetKeyValue(NHashedString("Name")).EqualsNoCase("GROUP_TownGate_Open"))
            return datum.Get().GetKeyValue(NHashedString("Value")).c_str();
    }
    return "(missing)";
}

class ScriptedTownGateRunTest : public ScriptedRunFixture {};

TEST_F(ScriptedTownGateRunTest, TheGateHoldsUntilThePoolsSwitchIsStruckAndStaysOpenInTheSave)
{
    constexpr int kLastStep = 1860;
    const std::string script = std::string(kTownToTheShutGate) + kShutGateThroughTheGate;
    Play(script.c_str(), kLastStep, {"HXB.qdd", "Town", "0", "0"});
    ExpectNoDeath();

    // Jumping and walking right into the shut gate: held at its west face
    // from the air down to the ground.
    for (int step = kAtTheShutGate - 15; step <= kAtTheShutGate; ++step) {
        ASSERT_EQ(Row(step).roomX, 0) << step;
        EXPECT_NEAR(Row(step).x, kGateWest - kHalfWidth, 0.02f) << step;
    }
    EXPECT_TRUE(Row(kAtTheShutGate).grounded);

    // The switch: on the pool room's floor, the Player's box over its box.
    const int struck = FirstStep(kAtTheShutGate, [](const TraceRow& row) {
        return row.roomX == 0 && row.roomY == 1 && row.grounded && row.x - kHalfWidth < kSwitchEast &&
               std::fabs(row.y - kSwitchY) < 0.1f;
    });
    ASSERT_GT(struck, 0) << "never on the switch";
    for (int step = 1; step < struck; ++step) {
        if (Row(step).roomY == 0) {
            ASSERT_LE(Row(step).x, kGateWest - kHalfWidth + 0.02f) << "past the gate before the switch, step " << step;
        }
    }

    // Back up in the square, then along the street and through the gate.
    const int through = FirstStep(struck, [](const TraceRow& row) {
        return row.roomX == 0 && row.roomY == 0 && row.x > kGateWest && row.x < kGateEast;
    });
    ASSERT_GT(through, 0) << "never in the gate's way through";
    EXPECT_TRUE(Row(through).grounded) << "walked through, under the wall";
    const int edge = FirstStep(through, [](const TraceRow& row) { return row.roomX == 2; });
    ASSERT_GT(edge, 0) << "never reached the edge of town";
    EXPECT_GT(Row(edge).lastSaveTime, Row(edge - 1).lastSaveTime) << "the hand-off saves";

    // The save the run leaves holds the struck switch.
    NSerialResource::GetInstance()->Load((scripted.run.userFolder + "Saves/autosave.ysd").c_str());
    EXPECT_EQ(SavedGateOpen(), "1");

    // Started again from that save, the way to the gate goes on through it.
    Play(kTownToTheShutGate, kAtTheShutGate, {"HXB.qdd", "Town", "0", "0"});
    ExpectNoDeath();
    EXPECT_GT(Last().x, kGateWest + kHalfWidth) << "the gate stands open in the saved game";
}

}  // namespace
