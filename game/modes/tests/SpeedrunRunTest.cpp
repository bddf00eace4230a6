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

    void DumpTrace()
    {
        if (getenv("QV_DUMP_TRACE") == nullptr)
            return;
        for (const TraceRow& r : scripted.trace)
            printf("TRACE %d %s %d %d %.3f %.3f %d %d %.4f\n", r.step, r.map.c_str(), r.roomX, r.roomY, r.x, r.y,
                   int(r.onCourse), int(r.timerActive), r.elapsed);
    }

    ScriptedRun scripted;
};

// Right all the way; at the wall of (1, 0) a jump and, at its top, the
// course's second jump. The restart pad of the finish sends the player back
// to the start, still walking: the second run waits two seconds longer at the
// wall. After the second restart the player stops at the start. The
// scrolls run on the engine clock: a loaded machine takes other steps for
// them, so the tests look for the rooms rather than for fixed steps.
const char* const kScript =
    "# step, group, control, value\n"
    "1, Gameplay, MoveRight, 1\n"
    "470, Gameplay, Jump, 1\n"
    "493, Gameplay, Jump, 0\n"
    "495, Gameplay, Jump, 1\n"
    "515, Gameplay, Jump, 0\n"
    "# the second run\n"
    "1526, Gameplay, Jump, 1\n"
    "1549, Gameplay, Jump, 0\n"
    "1551, Gameplay, Jump, 1\n"
    "1571, Gameplay, Jump, 0\n"
    "2070, Gameplay, MoveRight, 0\n";

constexpr int kLastStep = 2100;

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
    ASSERT_TRUE(scripted.Run(game, kScript, kLastStep, {"HXB.qdd", "\"Town Interiors\"", "13", "0"}))
        << scripted.Explain();
    ASSERT_TRUE(WIFEXITED(scripted.status)) << scripted.Explain();
    EXPECT_EQ(WEXITSTATUS(scripted.status), 0) << scripted.Explain();
    DumpTrace();
    const std::vector<TraceRow>& trace = scripted.trace;
    ASSERT_EQ(trace.size(), size_t(kLastStep)) << scripted.Explain();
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

}  // namespace
