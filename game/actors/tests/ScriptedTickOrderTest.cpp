// Two runs of the scripted-run program on the same recording in the demo
// town tick the same objects in the same order every fixed step and leave the
// same trace: equal priorities tick in the order their objects were made,
// whatever the random-number generator (seeded from the clock at start-up)
// says.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/shell/tests/ProgramTestSupport.h"
#include "game/actors/tests/ScriptedRunSupport.h"
#include "game/app/tests/AppTestSupport.h"

namespace {

using namespace scriptedrun;

}  // namespace

class ScriptedTickOrderTest : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        if (!ScriptedRun::CanRun())
            GTEST_SKIP() << "needs the built quorvane-scripted, Xvfb and xdotool";
    }
};

namespace {

// The lines of a file: one "step,count,hash" per fixed step.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        lines.push_back(text.substr(from, end - from));
        from = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

}  // namespace

TEST_F(ScriptedTickOrderTest, TwoRunsOfOneRecordingTickAlikeAndTraceAlike)
{
    // A walk to the plank and a jump while the cannon next door fires.
    const char* script =
        "10, Gameplay, MoveRight, 1\n"
        "40, Gameplay, Jump, 1\n"
        "55, Gameplay, Jump, 0\n"
        "90, Gameplay, MoveRight, 0\n"
        "120, Gameplay, MoveLeft, 1\n"
        "150, Gameplay, MoveLeft, 0\n";
    constexpr int kLastStep = 240;
    std::vector<TraceRow> traces[2];
    std::vector<std::string> orders[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ScriptedRun scripted;
        const std::string orderPath = scripted.run.folder.path + "/tickorder.csv";
        scripted.extraEnvironment = {{"QV_TICK_ORDER_FILE", orderPath}};
        ASSERT_TRUE(scripted.Run(game, script, kLastStep, {"HXB.qdd", "Town", "0", "0"})) << scripted.Explain();
        ASSERT_TRUE(WIFEXITED(scripted.status)) << scripted.Explain();
        ASSERT_EQ(WEXITSTATUS(scripted.status), 0) << scripted.Explain();
        ASSERT_EQ(scripted.trace.size(), size_t(kLastStep)) << scripted.Explain();
        traces[run] = scripted.trace;
        orders[run] = Lines(programtest::ReadTextFile(orderPath));
        ASSERT_EQ(orders[run].size(), size_t(kLastStep));
    }

    for (int step = 0; step < kLastStep; ++step) {
        SCOPED_TRACE(step + 1);
        ASSERT_EQ(orders[0][size_t(step)], orders[1][size_t(step)]);
        const TraceRow& first = traces[0][size_t(step)];
        const TraceRow& second = traces[1][size_t(step)];
        EXPECT_EQ(first.x, second.x);
        EXPECT_EQ(first.y, second.y);
        EXPECT_EQ(first.vx, second.vx);
        EXPECT_EQ(first.vy, second.vy);
        EXPECT_EQ(first.grounded, second.grounded);
    }
    // The town is busy: many tickables, and the player moved.
    const std::string& last = orders[0].back();
    const int count = std::atoi(last.substr(last.find(',') + 1).c_str());
    EXPECT_GT(count, 30) << last;
    EXPECT_GT(traces[0][100].x, traces[0][0].x + 20.0f);
}
