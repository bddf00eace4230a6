// The scripted-run program end to end under Xvfb in the demo campaign's
// "Lake": a swimmer who dives from a shore down to the floor of the water
// below climbs back out again. A swimmer's jump rises about 104 units, well
// short of the way from the lake bed (or the toxic depths) up through its
// shaft to the surface, so only the planks under each shaft, each a jump
// above the last, bring it back; without them it stays on the bottom for
// good, with nothing there to drown it.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/actors/tests/ScriptedRunSupport.h"

namespace {

using namespace scriptedrun;

// Standing Players' centres: on a shore's grass, and on the floor of a room
// under water.
constexpr float kShoreY = 184.0f;
constexpr float kFloorY = 208.0f;

struct Climb {
    const char* name;
    const char* roomX;  // the shore's room; the water's floor is the room under it
    const char* tileX;
    std::vector<std::string> console;
    int lastStep;
    // The dive off the shore, a walk off the top plank down to the floor
    // and on to a place under the planks, then three jumps, each held to
    // its top, straight up from plank to plank, and the last out of the
    // surface and west onto the bank.
    const char* script;
};

const Climb kClimbs[] = {
    {"the lake bed, with the snorkel", "0", "4", {"power 60001"}, 1300,
     "1, Gameplay, MoveRight, 1\n60, Gameplay, MoveRight, 0\n"
     "90, Gameplay, MoveRight, 1\n190, Gameplay, MoveRight, 0\n"
     "190, Gameplay, MoveLeft, 1\n500, Gameplay, MoveLeft, 0\n"
     "501, Gameplay, MoveRight, 1\n614, Gameplay, MoveRight, 0\n"
     "620, Gameplay, Jump, 1\n720, Gameplay, Jump, 0\n"
     "790, Gameplay, Jump, 1\n890, Gameplay, Jump, 0\n"
     "960, Gameplay, Jump, 1\n1060, Gameplay, Jump, 0\n"
     "1130, Gameplay, Jump, 1\n1140, Gameplay, MoveLeft, 1\n"
     "1230, Gameplay, Jump, 0\n1260, Gameplay, MoveLeft, 0\n"},
    {"the toxic depths, with the snorkel and the catalyst", "-1", "5", {"power 60001", "power 60002"}, 1180,
     "1, Gameplay, MoveRight, 1\n40, Gameplay, MoveRight, 0\n"
     "90, Gameplay, MoveRight, 1\n130, Gameplay, MoveRight, 0\n"
     "400, Gameplay, MoveLeft, 1\n476, Gameplay, MoveLeft, 0\n"
     "480, Gameplay, Jump, 1\n580, Gameplay, Jump, 0\n"
     "650, Gameplay, Jump, 1\n750, Gameplay, Jump, 0\n"
     "810, Gameplay, MoveRight, 1\n837, Gameplay, MoveRight, 0\n"
     "845, Gameplay, Jump, 1\n945, Gameplay, Jump, 0\n"
     "1010, Gameplay, Jump, 1\n1020, Gameplay, MoveLeft, 1\n"
     "1110, Gameplay, Jump, 0\n1140, Gameplay, MoveLeft, 0\n"},
};

class ScriptedLakeRunTest : public ScriptedRunFixture {};

TEST_F(ScriptedLakeRunTest, ASwimmerOnTheFloorUnderTheShoreClimbsBackOut)
{
    for (const Climb& climb : kClimbs) {
        SCOPED_TRACE(climb.name);
        Play(climb.script, climb.lastStep, {"HXB.qdd", "Lake", climb.roomX, "0", climb.tileX, "22"}, climb.console);
        ExpectNoDeath();

        const int floor = FirstStep(1, [](const TraceRow& row) {
            return row.roomY == 1 && row.grounded && std::fabs(row.y - kFloorY) < 0.1f;
        });
        ASSERT_GT(floor, 0) << "never on the floor under the shore";
        const int out = FirstStep(floor, [](const TraceRow& row) {
            return row.roomY == 0 && row.grounded && std::fabs(row.y - kShoreY) < 0.1f;
        });
        ASSERT_GT(out, 0) << "still under water at step " << Last().step << ", y " << Last().y;
        EXPECT_EQ(Last().map, "Lake");
        EXPECT_EQ(Last().roomY, 0);
        EXPECT_TRUE(Last().grounded);
    }
}

}  // namespace
