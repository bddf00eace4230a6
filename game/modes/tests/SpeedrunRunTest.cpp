// The speedrun course end to end with quorvane-scripted under Xvfb: a quick
// start in the speedrun hall, a pad onto OldArcadia, its own equipment (a
// wall only its double jump clears), the timer over its regions, the ghost
// file of the finish, a slower second run and the restart pad.

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefFile.h"
#include "game/actors/tests/ScriptedRunSupport.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/modes/GhostFile.h"

namespace {

using namespace scriptedrun;

class SpeedrunRunTest : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        if (!ScriptedRun::CanRun())
            GTEST_SKIP() << "needs the built quorvane-scripted, Xvfb and xdotool";
    }

    // The script from a quick start in the speedrun hall, to its last step.
    void RunFromTheHall(const std::string& script, int lastStep)
    {
        ASSERT_TRUE(scripted.Run(game, script, lastStep, {"HXB.qdd", "\"Town Interiors\"", "13", "0"}))
            << scripted.Explain();
        ASSERT_TRUE(WIFEXITED(scripted.status)) << scripted.Explain();
        EXPECT_EQ(WEXITSTATUS(scripted.status), 0) << scripted.Explain();
        DumpTrace();
        ASSERT_EQ(scripted.trace.size(), size_t(lastStep)) << scripted.Explain();
    }

    void DumpTrace()
    {
        if (getenv("QV_DUMP_TRACE") == nullptr)
            return;
        for (const TraceRow& r : scripted.trace)
            printf("TRACE %d %s %d %d %.3f %.3f %d %d %.4f ghost %d %d %d %.3f %.3f %d\n", r.step, r.map.c_str(),
                   r.roomX, r.roomY, r.x, r.y, int(r.onCourse), int(r.timerActive), r.elapsed, int(r.ghost),
                   r.ghostRoomX, r.ghostRoomY, r.ghostX, r.ghostY, int(r.ghostVisible));
    }

    ScriptedRun scripted;
};

// Right all the way; a jump onto the plinth of the hall's pad; at the wall
// of (1, 0) a jump and, at its top, the course's second jump; the same at the
// block of (2, 0), over its spikes. Past the finish a jump clears the
// podium; the player stops at the plinth of the restart pad, and a jump onto
// it sends the player back to the start, still walking: the second run waits
// two seconds longer at the wall. After the second restart the player stops
// at the start. The scrolls run
// on the engine clock: a loaded machine takes other steps for them, so the
// script waits at each obstacle and the tests look for the rooms rather
// than for fixed steps.
const std::string kFirstRun =
    "# step, group, control, value\n"
    "1, Gameplay, MoveRight, 1\n"
    "160, Gameplay, Jump, 1\n"
    "175, Gameplay, Jump, 0\n"
    "620, Gameplay, Jump, 1\n"
    "643, Gameplay, Jump, 0\n"
    "645, Gameplay, Jump, 1\n"
    "665, Gameplay, Jump, 0\n"
    "960, Gameplay, Jump, 1\n"
    "983, Gameplay, Jump, 0\n"
    "985, Gameplay, Jump, 1\n"
    "1005, Gameplay, Jump, 0\n"
    "1360, Gameplay, Jump, 1\n"
    "1375, Gameplay, Jump, 0\n"
    "1500, Gameplay, Jump, 1\n"
    "1515, Gameplay, Jump, 0\n";

const std::string kScript = kFirstRun +
    "# the second run\n"
    "2105, Gameplay, Jump, 1\n"
    "2128, Gameplay, Jump, 0\n"
    "2130, Gameplay, Jump, 1\n"
    "2150, Gameplay, Jump, 0\n"
    "2445, Gameplay, Jump, 1\n"
    "2468, Gameplay, Jump, 0\n"
    "2470, Gameplay, Jump, 1\n"
    "2490, Gameplay, Jump, 0\n"
    "2845, Gameplay, Jump, 1\n"
    "2860, Gameplay, Jump, 0\n"
    "2985, Gameplay, Jump, 1\n"
    "3000, Gameplay, Jump, 0\n"
    "3012, Gameplay, MoveRight, 0\n";

constexpr int kLastStep = 3100;

// The first row at or after from that satisfies the test, or the trace's
// size.
template <typename Test>
size_t FindRow(const std::vector<TraceRow>& trace, size_t from, Test test)
{
    while (from < trace.size() && !test(trace[from]))
        ++from;
    return from;
}

// The rows from first on whose time stands still while the timer runs: a
// room hand-off's scroll.
size_t FrozenRows(const std::vector<TraceRow>& trace, size_t first)
{
    size_t count = 0;
    while (first + count < trace.size() && trace[first + count].timerActive &&
           trace[first + count].elapsed == trace[first].elapsed)
        ++count;
    return count;
}

TEST_F(SpeedrunRunTest, OldArcadiaFromTheHallToTheFinishAndBack)
{
    RunFromTheHall(kScript, kLastStep);
    if (HasFatalFailure())
        return;
    const std::vector<TraceRow>& trace = scripted.trace;
    constexpr float kStep = 1.0f / 60.0f;

    // The hall is no course; the pad leads to the start, not timed.
    EXPECT_EQ(trace[0].map, "Town Interiors");
    EXPECT_EQ(trace[0].roomX, 13);
    const size_t start = FindRow(trace, 0, [](const TraceRow& row) { return row.map == "Speedrun Maps"; });
    ASSERT_LT(start, trace.size()) << "never reached the course";
    for (size_t i = 0; i < start; ++i)
        ASSERT_FALSE(trace[i].onCourse) << trace[i].step;
    EXPECT_EQ(trace[start].roomX, 0);
    EXPECT_NEAR(trace[start].x, 40.0f, 0.01f) << "at SpeedrunIntro";
    EXPECT_TRUE(trace[start].onCourse);

    // The timed region starts the timer as its scroll begins; the time
    // stands still until the scroll ends, then counts the steps.
    const size_t timed = FindRow(trace, start, [](const TraceRow& row) { return row.roomX == 1; });
    ASSERT_LT(timed, trace.size());
    for (size_t i = start; i < timed; ++i) {
        ASSERT_FALSE(trace[i].timerActive) << trace[i].step;
        ASSERT_EQ(trace[i].elapsed, 0.0f) << trace[i].step;
    }
    EXPECT_TRUE(trace[timed].timerActive);
    const size_t firstScroll = FrozenRows(trace, timed);
    EXPECT_GT(firstScroll, 30u) << "a whole room's scroll";
    EXPECT_EQ(trace[timed].elapsed, 0.0f);
    EXPECT_NEAR(trace[timed + firstScroll + 1].elapsed - trace[timed + firstScroll].elapsed, kStep, 0.0001f);

    // Only the course's double jump clears the wall: higher than one jump.
    float highest = trace[timed].y;
    for (size_t i = timed; i < trace.size() && trace[i].roomX == 1; ++i)
        highest = std::min(highest, trace[i].y);
    EXPECT_LT(highest, 184.0f - 60.0f) << "the fresh player owns no boots";

    // The next timed region scrolls in with the timer waiting.
    const size_t second = FindRow(trace, timed, [](const TraceRow& row) { return row.roomX == 2; });
    ASSERT_LT(second, trace.size());
    EXPECT_GT(trace[second].elapsed, 3.0f);
    EXPECT_GT(FrozenRows(trace, second), 30u);

    // The finish stops the timer.
    const size_t finish = FindRow(trace, second, [](const TraceRow& row) { return row.roomX == 3; });
    ASSERT_LT(finish, trace.size());
    EXPECT_FALSE(trace[finish].timerActive);
    const float firstTime = trace[finish].elapsed;
    EXPECT_EQ(trace[finish - 1].elapsed, firstTime);

    // The restart pad: back at the start with the timer at 0.
    const size_t restart = FindRow(trace, finish, [](const TraceRow& row) { return row.roomX == 0; });
    ASSERT_LT(restart, trace.size());
    for (size_t i = finish; i < restart; ++i)
        ASSERT_EQ(trace[i].elapsed, firstTime) << trace[i].step;
    EXPECT_EQ(trace[restart].map, "Speedrun Maps");
    EXPECT_NEAR(trace[restart].x, 40.0f, 0.01f);
    EXPECT_TRUE(trace[restart].onCourse);
    EXPECT_FALSE(trace[restart].timerActive);
    EXPECT_EQ(trace[restart].elapsed, 0.0f);

    // A second run, slower by its wait at the wall, then the pad again.
    const size_t finishAgain = FindRow(trace, restart, [](const TraceRow& row) { return row.roomX == 3; });
    ASSERT_LT(finishAgain, trace.size());
    const float secondTime = trace[finishAgain].elapsed;
    EXPECT_GT(secondTime, firstTime + 1.0f);
    const size_t restartAgain = FindRow(trace, finishAgain, [](const TraceRow& row) { return row.roomX == 0; });
    ASSERT_LT(restartAgain, trace.size());
    for (size_t i = restartAgain; i < trace.size(); ++i) {
        ASSERT_EQ(trace[i].roomX, 0) << trace[i].step;
        ASSERT_EQ(trace[i].elapsed, 0.0f) << trace[i].step;
    }

    // The course's ghost file is the first run's: its time and the samples
    // from the timer's start to its stop.
    const std::string bytes = programtest::ReadTextFile(scripted.run.userFolder + "Ghosts/OldArcadia.qgd");
    GhostFileHeader header;
    ASSERT_TRUE(ReadGhostFileHeader(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                                    "OldArcadia", header));
    ASSERT_TRUE(header.hasTime);
    EXPECT_NEAR(header.timeMs, floor(double(firstTime) * 1000.0), 1.0);
    EXPECT_EQ(header.deaths, 0);
    ASSERT_GE(header.count, 10u);
    EXPECT_EQ(bytes.size(), 20u + 12u * header.count);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const GhostSample first = ReadGhostFileSample(data, header, 0);
    EXPECT_EQ(first.time, 0.0f);
    EXPECT_EQ(first.roomX, 1);
    float previous = 0.0f;
    for (uint32_t i = 0; i < header.count; ++i) {
        const GhostSample sample = ReadGhostFileSample(data, header, i);
        EXPECT_GE(sample.time, previous) << i;
        EXPECT_GE(sample.roomX, 1) << i;
        EXPECT_LE(sample.roomX, 3) << i;
        previous = sample.time;
    }
    const GhostSample last = ReadGhostFileSample(data, header, header.count - 1);
    EXPECT_NEAR(last.time, firstTime, 0.0001f) << "the stop, not the slower run's";
    EXPECT_EQ(last.roomX, 3);

    // The best kept in the save of the last restart is the first run's.
    NSerialResource::GetInstance()->Load((scripted.run.userFolder + "Saves/autosave.ysd").c_str());
    const NDefFileNode& saved =
        NSerialResource::GetInstance()->GetSerialNode(0x80000001u).GetChildByName(NHashedString("Speedrun"));
    const NDefFileNode& result = saved.GetChildByName(NHashedString("Result"));
    EXPECT_STREQ(result.GetKeyValue(NHashedString("CourseID")).c_str(), "OldArcadia");
    EXPECT_NEAR(result.GetKeyValue(NHashedString("Elapsed")).ToFloat(), firstTime, 0.001f) << "as the file keeps it";
    EXPECT_STREQ(saved.GetKeyValue(NHashedString("OnCourse")).c_str(), "true");
}

// Straight from the hall's pad onto OldArcadia, no checkpoint touched on the
// way (the last one is the town's): one jump from the foot of the block of
// (2, 0) lands on the spikes behind it. Right stays held.
const std::string kDeathScript =
    "# step, group, control, value\n"
    "1, Gameplay, MoveRight, 1\n"
    "160, Gameplay, Jump, 1\n"
    "175, Gameplay, Jump, 0\n"
    "620, Gameplay, Jump, 1\n"
    "643, Gameplay, Jump, 0\n"
    "645, Gameplay, Jump, 1\n"
    "665, Gameplay, Jump, 0\n"
    "960, Gameplay, Jump, 1\n"
    "983, Gameplay, Jump, 0\n";

constexpr int kDeathLastStep = 1500;

// A death on the course at row died: it counts once, and the player comes
// back at the course's start (not at a checkpoint off the course) with the
// run started again: the timer at 0 until the timed rooms, then counting
// from 0, with a ghost run of its own. Returns the row of the way back.
size_t ExpectTheRunStartsAgain(const std::vector<TraceRow>& trace, size_t died)
{
    const int deathsBefore = trace[died - 1].deaths;
    EXPECT_EQ(trace[died].deaths, deathsBefore + 1);
    const size_t back = FindRow(trace, died, [](const TraceRow& row) { return row.deathTimer <= 0.0f; });
    EXPECT_LT(back, trace.size()) << "never respawned";
    if (back >= trace.size())
        return back;
    EXPECT_EQ(trace[back].map, "Speedrun Maps") << "step " << trace[back].step;
    EXPECT_EQ(trace[back].roomX, 0);
    EXPECT_EQ(trace[back].roomY, 0);
    EXPECT_NEAR(trace[back].x, 40.0f, 12.0f) << "at SpeedrunIntro";
    for (size_t i = died; i < trace.size(); ++i)
        EXPECT_EQ(trace[i].deaths, deathsBefore + 1) << "one death counted again at step " << trace[i].step;
    const size_t timedAgain = FindRow(trace, back, [](const TraceRow& row) { return row.roomX == 1; });
    EXPECT_LT(timedAgain, trace.size()) << "never back in the timed rooms";
    if (timedAgain >= trace.size())
        return back;
    for (size_t i = back; i < timedAgain; ++i) {
        EXPECT_TRUE(trace[i].onCourse) << trace[i].step;
        EXPECT_FALSE(trace[i].timerActive) << trace[i].step;
        EXPECT_EQ(trace[i].elapsed, 0.0f) << "the failed run's time stayed, step " << trace[i].step;
        EXPECT_TRUE(trace[i].ghost) << trace[i].step;
    }
    EXPECT_TRUE(trace[timedAgain].timerActive);
    EXPECT_EQ(trace[timedAgain].elapsed, 0.0f);
    EXPECT_GT(trace.back().elapsed, 0.0f) << "the fresh run's timer never ran";
    return back;
}

TEST_F(SpeedrunRunTest, ADeathOnTheCourseStartsTheRunAgainAtItsStartNotInTown)
{
    RunFromTheHall(kDeathScript, kDeathLastStep);
    if (HasFatalFailure())
        return;
    const std::vector<TraceRow>& trace = scripted.trace;
    const size_t died = FindRow(trace, 0, [](const TraceRow& row) { return row.deaths > 0; });
    ASSERT_LT(died, trace.size()) << "no death on the spikes";
    EXPECT_EQ(trace[died].map, "Speedrun Maps");
    EXPECT_EQ(trace[died].roomX, 2);
    EXPECT_GT(trace[died].elapsed, 3.0f);
    ExpectTheRunStartsAgain(trace, died);
    EXPECT_NE(scripted.run.Log().find("Speedrun: a death on 'OldArcadia'; the run starts again"), std::string::npos);
}

// The first run of OldArcadia as above; the restart pad, then back along
// the start and onto the plinth of the hall's pad, along the hall to the
// kiosk of the course, its leaderboard page: the row, Yes to the race; then
// the race, run as the first but waiting longer at the wall, so the first
// run stays the best.
const std::string kRaceScript = kFirstRun +
    "# back at the start after the restart pad: to the hall\n"
    "1539, Gameplay, MoveRight, 0\n"
    "1544, Gameplay, MoveLeft, 1\n"
    "1554, Gameplay, Jump, 1\n"
    "1569, Gameplay, Jump, 0\n"
    "1624, Gameplay, MoveLeft, 0\n"
    "# to the kiosk, and its page\n"
    "1634, Gameplay, MoveRight, 1\n"
    "1766, Gameplay, MoveRight, 0\n"
    "1804, Gameplay, Interact, 1\n"
    "1809, Gameplay, Interact, 0\n"
    "1864, MenuEvent, Accept, 0\n"
    "1924, MenuEvent, Left, 0\n"
    "1964, MenuEvent, Accept, 0\n"
    "# the race\n"
    "2024, Gameplay, MoveRight, 1\n"
    "2514, Gameplay, Jump, 1\n"
    "2537, Gameplay, Jump, 0\n"
    "2539, Gameplay, Jump, 1\n"
    "2559, Gameplay, Jump, 0\n"
    "2854, Gameplay, Jump, 1\n"
    "2877, Gameplay, Jump, 0\n"
    "2879, Gameplay, Jump, 1\n"
    "2899, Gameplay, Jump, 0\n";

constexpr int kRaceLastStep = 3160;

// A place in whole-map units: the room's corner plus the place in it.
float MapX(int roomX, float x) { return float(roomX) * 256.0f + x; }
float MapY(int roomY, float y) { return float(roomY) * 224.0f + y; }

TEST_F(SpeedrunRunTest, TheKioskRacesTheFirstRunsGhost)
{
    RunFromTheHall(kRaceScript, kRaceLastStep);
    if (HasFatalFailure())
        return;
    const std::vector<TraceRow>& trace = scripted.trace;

    // The first run, without a ghost to show.
    const size_t finish = FindRow(trace, 0, [](const TraceRow& row) { return row.roomX == 3; });
    ASSERT_LT(finish, trace.size());
    const float firstTime = trace[finish].elapsed;
    for (size_t i = 0; i < finish; ++i)
        ASSERT_FALSE(trace[i].ghostVisible) << trace[i].step;

    // Back in the hall, then the race sends the player to the start.
    const size_t hall = FindRow(trace, finish, [](const TraceRow& row) { return row.map == "Town Interiors"; });
    ASSERT_LT(hall, trace.size()) << "never back in the hall";
    const size_t race = FindRow(trace, hall, [](const TraceRow& row) { return row.map == "Speedrun Maps"; });
    ASSERT_LT(race, trace.size()) << "the race never began";
    EXPECT_GT(trace[race].step, 1954) << "not before the page's Yes";
    EXPECT_EQ(trace[race].roomX, 0);
    EXPECT_NEAR(trace[race].x, 40.0f, 0.01f) << "at SpeedrunIntro";
    EXPECT_EQ(trace[race].elapsed, 0.0f);
    const size_t timed = FindRow(trace, race, [](const TraceRow& row) { return row.roomX == 1; });
    ASSERT_LT(timed, trace.size());
    for (size_t i = race; i < timed; ++i) {
        ASSERT_TRUE(trace[i].ghost) << trace[i].step;
        ASSERT_FALSE(trace[i].ghostVisible) << "hidden in the start region, step " << trace[i].step;
    }

    // The race copy is the course's file, which the slower race kept.
    const std::string course = programtest::ReadTextFile(scripted.run.userFolder + "Ghosts/OldArcadia.qgd");
    const std::string copy = programtest::ReadTextFile(scripted.run.userFolder + "Ghosts/Leaderboard_Ghost.qgd");
    EXPECT_EQ(copy, course);
    GhostFileHeader header;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(copy.data());
    ASSERT_TRUE(ReadGhostFileHeader(data, uint32_t(copy.size()), "Leaderboard Ghost", header));
    EXPECT_NEAR(header.timeMs, floor(double(firstTime) * 1000.0), 1.0);
    ASSERT_GE(header.count, 10u);

    // At every time the first run took a sample, the ghost stands where the
    // first run's player stood then. (The step of a room hand-off may show
    // the ghost where the step before placed it: the entities the hand-off
    // removes skip its tick. The time stands still over the scroll, so the
    // last row of a time is the one to look at.)
    const size_t raceFinish = FindRow(trace, timed, [](const TraceRow& row) { return row.roomX == 3; });
    ASSERT_LT(raceFinish, trace.size());
    EXPECT_GT(trace[raceFinish].elapsed, firstTime) << "the race is the slower run";
    uint32_t compared = 0;
    for (uint32_t i = 0; i < header.count; ++i) {
        // Samples of one time were taken in one step (a jump's before and
        // after its move): the ghost stands at the last of them.
        const GhostSample sample = ReadGhostFileSample(data, header, i);
        if (i + 1 < header.count && ReadGhostFileSample(data, header, i + 1).time == sample.time) {
            ++compared;
            continue;
        }
        size_t at = trace.size();
        for (size_t row = timed; row < raceFinish; ++row) {
            if (std::fabs(trace[row].elapsed - sample.time) < 0.00001f)
                at = row;
        }
        ASSERT_LT(at, trace.size()) << "no step of the race at " << sample.time << " s";
        const TraceRow& row = trace[at];
        ASSERT_TRUE(row.ghost) << row.step;
        EXPECT_NEAR(MapX(row.ghostRoomX, row.ghostX), MapX(sample.roomX, sample.x), 1.0f)
            << "sample " << i << " at " << sample.time << " s, step " << row.step;
        EXPECT_NEAR(MapY(row.ghostRoomY, row.ghostY), MapY(sample.roomY, sample.y), 1.0f) << "sample " << i;
        ++compared;
    }
    EXPECT_EQ(compared, header.count);

    // Shown in the regions the race shares with it; gone after the finish.
    bool shownIn[4] = {false, false, false, false};
    for (size_t row = timed; row < raceFinish; ++row) {
        const TraceRow& r = trace[row];
        if (r.ghostVisible && r.roomX >= 0 && r.roomX < 4)
            shownIn[r.roomX] = true;
    }
    EXPECT_TRUE(shownIn[1]);
    EXPECT_TRUE(shownIn[2]);
    for (size_t row = raceFinish; row < trace.size(); ++row)
        ASSERT_FALSE(trace[row].ghost) << trace[row].step;
}

// The race of the kiosk as above, but its first jump at the block of (2, 0)
// lands on the spikes: the race starts again at the course's start, the
// raced ghost with it.
const std::string kRaceDeathScript = kRaceScript.substr(0, kRaceScript.find("2879, Gameplay, Jump, 1")) +
    "# no second jump: onto the spikes\n";

constexpr int kRaceDeathLastStep = 3360;

TEST_F(SpeedrunRunTest, ADeathInAGhostRaceStartsTheRaceAgain)
{
    RunFromTheHall(kRaceDeathScript, kRaceDeathLastStep);
    if (HasFatalFailure())
        return;
    const std::vector<TraceRow>& trace = scripted.trace;
    const size_t hall =
        FindRow(trace, 0, [](const TraceRow& row) { return row.map == "Town Interiors" && row.step > 1400; });
    const size_t race = FindRow(trace, hall, [](const TraceRow& row) { return row.map == "Speedrun Maps"; });
    ASSERT_LT(race, trace.size()) << "the race never began";
    const size_t died = FindRow(trace, race, [](const TraceRow& row) { return row.deathTimer > 0.0f; });
    ASSERT_LT(died, trace.size()) << "no death on the spikes";
    EXPECT_EQ(trace[died].roomX, 2);
    const size_t back = ExpectTheRunStartsAgain(trace, died);
    ASSERT_LT(back, trace.size());

    // The raced ghost starts again with the run: a second into the fresh
    // race it stands where it stood a second into the failed one.
    const size_t again = FindRow(trace, back, [](const TraceRow& row) { return row.elapsed >= 1.0f; });
    ASSERT_LT(again, trace.size());
    const float at = trace[again].elapsed;
    const size_t before = FindRow(trace, race, [at](const TraceRow& row) { return row.elapsed == at; });
    ASSERT_LT(before, died) << "no step of the failed race at " << at << " s";
    ASSERT_TRUE(trace[again].ghost);
    const TraceRow& now = trace[again];
    const TraceRow& then = trace[before];
    EXPECT_NEAR(MapX(now.ghostRoomX, now.ghostX), MapX(then.ghostRoomX, then.ghostX), 1.0f) << "step " << now.step;
    EXPECT_NEAR(MapY(now.ghostRoomY, now.ghostY), MapY(then.ghostRoomY, then.ghostY), 1.0f) << "step " << now.step;
}

}  // namespace
