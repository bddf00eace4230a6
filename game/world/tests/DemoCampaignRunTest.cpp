// The demo campaign's gates played end to end through quorvane-scripted, one
// short run per kind: without the item the trace never passes the gate,
// with it it does. Where the gate is read as the player meets it (a ledge, a
// climb, water, a locked door) one run tries without, is granted the item on
// the console and tries again; where the room is built for what the player
// holds (aura blocks, the mask's bridge) two runs enter it, without and with.
//
// QV_DUMP_TRACE=1 prints every run's trace.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "game/actors/tests/ScriptedRunSupport.h"

namespace {

using namespace scriptedrun;

// Standing on the ground: the Player's box reaches 8 units below its middle.
constexpr float kStand = 8.0f;
constexpr float kGround = 192.0f - kStand;

class DemoCampaignRunTest : public ScriptedRunFixture {
protected:
    void Run(const char* script, int lastStep, const std::vector<std::string>& quickStart,
             const std::vector<std::string>& consoleLines = {})
    {
        Play(script, lastStep, quickStart, consoleLines);
        if (getenv("QV_DUMP_TRACE") == nullptr)
            return;
        for (const TraceRow& r : scripted.trace)
            printf("TRACE %d %s %d %d %.2f %.2f %.1f %.1f %d %d %s\n", r.step, r.map.c_str(), r.roomX, r.roomY, r.x,
                   r.y, r.vx, r.vy, int(r.grounded), r.deaths, r.powerups.c_str());
    }

    // Every row before step until matches none of the rows after.
    int Deaths(int from, int until) const
    {
        return Row(until).deaths - (from > 1 ? Row(from - 1).deaths : 0);
    }
};

// ============================================================================
// Read as the player meets them: one run, the item granted half way
// ============================================================================

// The crag's metal cliff, 72 units high (nothing holds on to metal): a
// jump falls short; with the boots a double jump lands on the ledges.
TEST_F(DemoCampaignRunTest, TheMetalCliffTakesTheBootsDoubleJump)
{
    const char* script =
        "1, Gameplay, MoveRight, 1\n"
        "20, Gameplay, Jump, 1\n"
        "44, Gameplay, Jump, 0\n"
        "80, Console, power 20002\n"
        "90, Gameplay, Jump, 1\n"
        "113, Gameplay, Jump, 0\n"
        "114, Gameplay, Jump, 1\n"
        "136, Gameplay, Jump, 0\n";
    constexpr int kLastStep = 190;
    ASSERT_NO_FATAL_FAILURE(Run(script, kLastStep, {"HXB.qdd", "Crag", "0", "0", "22", "23"}));
    ExpectNoDeath();
    // The cliff's face is at x 208, its top at y 120.
    for (int step = 1; step < 80; ++step) {
        EXPECT_LT(Row(step).x, 208.0f) << step;
        EXPECT_FALSE(Row(step).Holds(0x20002)) << step;
    }
    EXPECT_GT(Row(40).y, 120.0f) << "a single jump stays below the top";
    const int up = FirstStep(80, [](const TraceRow& row) {
        return row.grounded && row.x > 208.0f && std::fabs(row.y - (120.0f - kStand)) < 0.05f;
    });
    ASSERT_NE(up, 0) << "the double jump did not land on the ledges";
    EXPECT_TRUE(Row(up).Holds(0x20002));
}

// The crag's chimney, 16 units wide and far higher than any jump: without
// the gloves a jump falls back; with them wall jumps from side to side climb
// it to the chimney's top in the room above.
TEST_F(DemoCampaignRunTest, TheChimneyIsClimbedWithTheGloves)
{
    std::string script =
        "1, Gameplay, MoveLeft, 1\n"
        "10, Gameplay, Jump, 1\n"
        "34, Gameplay, Jump, 0\n"
        "60, Console, power 30001\n";
    for (int step = 70; step < 186; step += 6)
        script += std::to_string(step) + ", Gameplay, Jump, 1\n" + std::to_string(step + 3) + ", Gameplay, Jump, 0\n";
    script += "176, Gameplay, MoveLeft, 0\n176, Gameplay, MoveRight, 1\n";
    constexpr int kLastStep = 230;
    ASSERT_NO_FATAL_FAILURE(Run(script.c_str(), kLastStep, {"HXB.qdd", "Crag", "0", "0", "5", "23"}));
    ExpectNoDeath();
    for (int step = 1; step < 60; ++step)
        EXPECT_GT(Row(step).y, 130.0f) << step;
    // The chimney's top is the room above's floor at y 112, -112 from here.
    const int top = FirstStep(60, [](const TraceRow& row) {
        return row.grounded && row.x > 48.0f && std::fabs(row.y - (-112.0f - kStand)) < 0.05f;
    });
    ASSERT_NE(top, 0) << "the gloves did not climb the chimney";
    EXPECT_LT(top, 220);
}

// Liquids: into the lake from its bridge, and past the west shore's
// checkpoint into its toxic pool with the snorkel. Without the item the
// liquid kills and the player is back where it started or at the
// checkpoint; granted it, the player sinks into the room below, all under
// water: the lake bed, or the toxic depths.
TEST_F(DemoCampaignRunTest, TheLiquidsAreEnteredWithTheirSuits)
{
    const struct {
        const char* what;
        const char* script;
        std::vector<std::string> quickStart;
        std::vector<std::string> consoleLines;
        int grantStep;  // the script grants the item before this step
        float backX, backY;
        int roomX;  // of the room above and the room below
    } cases[] = {
        {"the lake and the snorkel",
         "10, Gameplay, JumpDown, 1\n"
         "16, Gameplay, JumpDown, 0\n"
         "100, Console, power 60001\n"
         "110, Gameplay, JumpDown, 1\n"
         "116, Gameplay, JumpDown, 0\n",
         {"HXB.qdd", "Lake", "0", "0", "16", "18"}, {}, 100, 128.0f, 152.0f - kStand, 0},
        {"the toxic pool and the catalyst",
         "1, Gameplay, MoveLeft, 1\n"
         "80, Gameplay, MoveLeft, 0\n"
         "130, Console, power 60002\n"
         "135, Gameplay, MoveLeft, 1\n",
         {"HXB.qdd", "Lake", "-1", "0", "28", "23"}, {"power 60001"}, 130, 200.0f, kGround, -1},
    };
    constexpr int kLastStep = 240;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Run(c.script, kLastStep, c.quickStart, c.consoleLines));
        const TraceRow& before = Row(c.grantStep - 1);
        EXPECT_EQ(before.deaths, 1) << "the liquid killed";
        EXPECT_NEAR(before.x, c.backX, 0.01f);
        EXPECT_NEAR(before.y, c.backY, 0.05f);
        for (int step = 1; step < c.grantStep; ++step) {
            EXPECT_EQ(Row(step).roomX, c.roomX) << step;
            EXPECT_EQ(Row(step).roomY, 0) << step;
        }
        EXPECT_NE(FirstStep(c.grantStep, [](const TraceRow& row) { return row.roomY == 1; }), 0)
            << "the suit did not take the player down";
        EXPECT_EQ(Last().deaths, 1);
        EXPECT_EQ(Last().roomX, c.roomX);
        EXPECT_EQ(Last().roomY, 1);
    }
}

// The badge wing's door in the great hall.
// Locked, it says so and leads nowhere; with the badge it opens.
TEST_F(DemoCampaignRunTest, TheBadgeDoorOpensForTheBadge)
{
    const char* script =
        "5, Gameplay, Enter, 1\n"
        "8, Gameplay, Enter, 0\n"
        "# the locked door's line, closed\n"
        "60, Gameplay, Jump, 1\n"
        "63, Gameplay, Jump, 0\n"
        "90, Gameplay, Jump, 1\n"
        "93, Gameplay, Jump, 0\n"
        "150, Console, power 50001\n"
        "160, Gameplay, Enter, 1\n"
        "163, Gameplay, Enter, 0\n";
    constexpr int kLastStep = 230;
    ASSERT_NO_FATAL_FAILURE(Run(script, kLastStep, {"HXB.qdd", "Keep", "0", "0", "8", "23"}));
    ExpectNoDeath();
    EXPECT_TRUE(Row(4).facingDoor);
    for (int step = 1; step < 150; ++step)
        EXPECT_EQ(Row(step).roomX, 0) << step;
    const int wing = FirstStep(150, [](const TraceRow& row) { return row.roomX == 1; });
    ASSERT_NE(wing, 0) << "the badge did not open the door";
    EXPECT_NEAR(Row(wing).x, 48.0f, 0.01f) << "at the wing's arrival";
}

// ============================================================================
// Built for what the player holds: two runs each
// ============================================================================

// Through the meadow's door into the great hall, then east over the patch
// of blue aura blocks in its floor: without the blue aura they hold; with
// it the player falls through into the blue vault.
TEST_F(DemoCampaignRunTest, TheBlueAuraBlocksHoldWithoutTheAuraAndLetThroughWithIt)
{
    const char* script =
        "5, Gameplay, Enter, 1\n"
        "8, Gameplay, Enter, 0\n"
        "70, Gameplay, MoveRight, 1\n"
        "150, Gameplay, MoveRight, 0\n";
    constexpr int kLastStep = 190;
    for (const bool aura : {false, true}) {
        SCOPED_TRACE(aura ? "with the blue aura" : "without");
        ASSERT_NO_FATAL_FAILURE(Run(script, kLastStep, {"HXB.qdd", "Meadow", "2", "0", "26", "23"},
                                    aura ? std::vector<std::string>{"power 10002"} : std::vector<std::string>{}));
        ExpectNoDeath();
        const int hall = FirstStep(1, [](const TraceRow& row) { return row.map == "Keep"; });
        ASSERT_NE(hall, 0) << "never entered the keep";
        // The blocks span x 104 to 136.
        const int over = FirstStep(hall, [](const TraceRow& row) { return row.x > 120.0f; });
        ASSERT_NE(over, 0);
        if (aura) {
            EXPECT_NE(FirstStep(hall, [](const TraceRow& row) { return row.roomY == 1; }), 0)
                << "did not fall into the vault";
        } else {
            EXPECT_EQ(Last().roomY, 0);
            EXPECT_GT(Last().x, 140.0f) << "walked over the blocks";
            EXPECT_NEAR(Row(over).y, kGround, 0.05f) << "on the blocks";
        }
    }
}

// Through the great hall's balcony door into the mask gallery, then a jump
// east over its floor of spikes: without the mask there is no bridge and the
// spikes kill; with it the bridge carries the player to the far side.
TEST_F(DemoCampaignRunTest, TheMaskBuildsTheGallerysBridge)
{
    const char* script =
        "5, Gameplay, Enter, 1\n"
        "8, Gameplay, Enter, 0\n"
        "70, Gameplay, MoveRight, 1\n"
        "72, Gameplay, Jump, 1\n"
        "90, Gameplay, Jump, 0\n"
        "200, Gameplay, MoveRight, 0\n";
    constexpr int kLastStep = 230;
    for (const bool mask : {false, true}) {
        SCOPED_TRACE(mask ? "with the mask" : "without");
        ASSERT_NO_FATAL_FAILURE(Run(script, kLastStep, {"HXB.qdd", "Keep", "0", "0", "9", "13"},
                                    mask ? std::vector<std::string>{"power 40001"} : std::vector<std::string>{}));
        const int gallery = FirstStep(1, [](const TraceRow& row) { return row.roomX == 5; });
        ASSERT_NE(gallery, 0) << "never entered the gallery";
        // The spikes span x 64 to 208.
        const int across = FirstStep(gallery, [](const TraceRow& row) {
            return row.roomX == 5 && row.grounded && row.x > 212.0f && std::fabs(row.y - kGround) < 0.05f;
        });
        if (mask) {
            ExpectNoDeath();
            EXPECT_NE(across, 0) << "the bridge did not carry the player across";
        } else {
            EXPECT_EQ(across, 0);
            EXPECT_EQ(Last().deaths, 1) << "the spikes killed";
        }
    }
}

// ============================================================================
// The speedrun courses
// ============================================================================

struct CourseRun {
    const char* course;
    std::vector<std::string> quickStart;
    std::string script;
    int startX, startY;  // the start room; the timed rooms and the finish follow east
    int rooms;           // from the start to the finish
    uint32_t equipment;
    int lastStep;
};

// Wall jumps up a chimney, against its east side.
std::string ClimbTaps()
{
    std::string taps;
    for (int step = 340; step < 430; step += 6)
        taps += std::to_string(step) + ", Gameplay, Jump, 1\n" + std::to_string(step + 3) + ", Gameplay, Jump, 0\n";
    return taps;
}

const CourseRun kCourseRuns[] = {
    {"OldArcadia", {"HXB.qdd", "Town Interiors", "13", "0"},
     "1, Gameplay, MoveRight, 1\n"
     "# onto the plinth of the pad\n"
     "160, Gameplay, Jump, 1\n"
     "175, Gameplay, Jump, 0\n"
     "620, Gameplay, Jump, 1\n"
     "643, Gameplay, Jump, 0\n"
     "645, Gameplay, Jump, 1\n"
     "665, Gameplay, Jump, 0\n"
     "# over the block of (2, 0) and its spikes\n"
     "960, Gameplay, Jump, 1\n"
     "983, Gameplay, Jump, 0\n"
     "985, Gameplay, Jump, 1\n"
     "1005, Gameplay, Jump, 0\n",
     0, 0, 4, 0x20002, 1400},
    {"Bonehoard", {"HXB.qdd", "Speedrun Maps", "-1", "6", "5", "23"},
     "1, Gameplay, MoveRight, 1\n" + ClimbTaps() + "700, Gameplay, MoveRight, 0\n", -1, 6, 3, 0x30001, 760},
    {"Dreamscape", {"HXB.qdd", "Speedrun Maps", "7", "-6", "5", "23"},
     "1, Gameplay, MoveRight, 1\n"
     "# over the hill past the gate\n"
     "100, Gameplay, Jump, 1\n"
     "115, Gameplay, Jump, 0\n"
     "700, Gameplay, MoveRight, 0\n",
     7, -6, 3, 0x10001, 760},
    {"LegacyCaves", {"HXB.qdd", "Speedrun Maps", "12", "6", "5", "23"},
     "1, Gameplay, MoveRight, 1\n"
     "# a long stroke up over the rock\n"
     "360, Gameplay, Jump, 1\n"
     "460, Gameplay, Jump, 0\n"
     "800, Gameplay, MoveRight, 0\n",
     12, 6, 3, 0x60001, 860},
    {"Gallery", {"HXB.qdd", "Speedrun Maps", "14", "3", "5", "23"},
     "1, Gameplay, MoveRight, 1\n"
     "# onto the dais under the balcony\n"
     "100, Gameplay, Jump, 1\n"
     "115, Gameplay, Jump, 0\n"
     "330, Gameplay, Jump, 1\n"
     "345, Gameplay, Jump, 0\n"
     "700, Gameplay, MoveRight, 0\n",
     14, 3, 3, 0x40001, 760},
};

void PrintTo(const CourseRun& run, std::ostream* out) { *out << run.course; }

class DemoCampaignCourseTest : public DemoCampaignRunTest, public testing::WithParamInterface<CourseRun> {};

INSTANTIATE_TEST_SUITE_P(EveryCourse, DemoCampaignCourseTest, testing::ValuesIn(kCourseRuns),
                         [](const testing::TestParamInfo<CourseRun>& info) { return std::string(info.param.course); });

// Each course from its start to its finish, without a death and through its
// rooms in order: the gate at the start lends its equipment, the timed rooms
// need it, the finish stops the timer. OldArcadia is entered from the hall
// (a quick start on "Town Interiors", one quoted word), by a jump onto its
// pad's plinth; the others from their start. Where a room's scroll takes its
// time (the engine clock's), the script waits at an obstacle before the move
// that passes it; past the finish, OldArcadia's run stops at the plinth of
// its restart pad.
TEST_P(DemoCampaignCourseTest, IsRunToItsFinish)
{
    const CourseRun& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Run(c.script.c_str(), c.lastStep, c.quickStart));
    ExpectNoDeath();
    // The rooms in order, each entered once.
    int from = FirstStep(1, [&c](const TraceRow& row) {
        return row.map == "Speedrun Maps" && row.roomX == c.startX && row.roomY == c.startY;
    });
    ASSERT_NE(from, 0) << "never at the start";
    EXPECT_TRUE(Row(from).onCourse);
    EXPECT_FALSE(Row(from).timerActive);
    for (int room = 1; room < c.rooms; ++room) {
        const int next = FirstStep(from, [&c, room](const TraceRow& row) { return row.roomX == c.startX + room; });
        ASSERT_NE(next, 0) << "never in room " << room << " of the course";
        for (int step = from; step < next; ++step)
            ASSERT_EQ(Row(step).roomX, c.startX + room - 1) << step;
        EXPECT_EQ(Row(next).timerActive, room < c.rooms - 1) << "timed until the finish";
        EXPECT_TRUE(Row(next).Holds(c.equipment)) << "the course's equipment";
        from = next;
    }
    EXPECT_GT(Row(from).elapsed, 1.0f) << "the finish keeps the time";
    EXPECT_TRUE(Row(from).onCourse);
    // The finish line commits the first run, however the finish room is
    // entered (Bonehoard's from its cliff, above the floor).
    EXPECT_TRUE(std::filesystem::exists(scripted.run.userFolder + "Ghosts/" + c.course + ".qgd"))
        << "the finish never committed the run";
}

// The pads that start or restart a course stand on plinths off the floor,
// in the hall and in the finish rooms with a flat floor: the player walks
// the floor from its west end past the room's door to the east wall, where
// the pad's plinth stops the walk, and back a way (a finish room's west edge
// leads on into the course), without the pad taking the player anywhere.
TEST_F(DemoCampaignRunTest, AWalkAlongTheFloorNeverTouchesACoursePad)
{
    const struct {
        const char* room;
        std::vector<std::string> quickStart;
        float doorX;
        float padX;
    } rooms[] = {
        {"the hall", {"HXB.qdd", "Town Interiors", "13", "0", "2", "22"}, 16.0f, 236.0f},
        {"Bonehoard's finish", {"HXB.qdd", "Speedrun Maps", "1", "6", "5", "21"}, 104.0f, 236.0f},
        {"Dreamscape's finish", {"HXB.qdd", "Speedrun Maps", "9", "-6", "5", "21"}, 152.0f, 228.0f},
        {"LegacyCaves's finish", {"HXB.qdd", "Speedrun Maps", "14", "6", "5", "21"}, 120.0f, 240.0f},
        {"Gallery's finish", {"HXB.qdd", "Speedrun Maps", "16", "3", "5", "21"}, 72.0f, 224.0f},
    };
    const char* script =
        "1, Gameplay, MoveRight, 1\n"
        "260, Gameplay, MoveRight, 0\n"
        "270, Gameplay, MoveLeft, 1\n"
        "400, Gameplay, MoveLeft, 0\n";
    constexpr int kLastStep = 430;
    for (const auto& r : rooms) {
        SCOPED_TRACE(r.room);
        ASSERT_NO_FATAL_FAILURE(Run(script, kLastStep, r.quickStart));
        ExpectNoDeath();
        const TraceRow& first = Row(1);
        float east = first.x;
        float west = first.x;
        bool passedDoor = false;
        for (const TraceRow& row : scripted.trace) {
            ASSERT_EQ(row.map, r.quickStart[1]) << "taken away at step " << row.step;
            ASSERT_EQ(row.roomX, std::stoi(r.quickStart[2])) << "taken away at step " << row.step;
            ASSERT_EQ(row.roomY, std::stoi(r.quickStart[3])) << "taken away at step " << row.step;
            ASSERT_EQ(row.onCourse, first.onCourse) << row.step;
            ASSERT_EQ(row.timerActive, first.timerActive) << row.step;
            EXPECT_EQ(row.elapsed, first.elapsed) << "the run restarted at step " << row.step;
            east = std::max(east, row.x);
            west = std::min(west, row.x);
            passedDoor = passedDoor || std::fabs(row.x - r.doorX) < 12.0f;
        }
        EXPECT_TRUE(passedDoor) << "the walk never reached the door";
        EXPECT_GT(east, r.padX - 32.0f) << "the walk stopped short of the pad's plinth";
        EXPECT_LT(west, first.x + 1.0f);
    }
}

}  // namespace
