// The console end to end in the built program: its key opens it, a typed
// "set" line changes an engine variable, "quit" ends the run with status 0,
// and the shutdown saves both the changed variable and the typed lines.

#include <sys/wait.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/shell/tests/ProgramTestSupport.h"

namespace {

using namespace programtest;

TEST(ConsoleEndToEnd, TypedSetLineIsSavedAndQuitEndsTheRun)
{
    if (!EngineProgramRun::CanRun())
        GTEST_SKIP() << "needs the built program, Xvfb and xdotool";
    EngineProgramRun run;
    run.SeedConfig(kSmallWindowConfig);
    ASSERT_TRUE(run.Start({{"SDL_AUDIODRIVER", "dummy"}}));
    ASSERT_TRUE(run.WaitForLogLine(kFramesRunning)) << run.Stderr() << run.Log();
    ASSERT_TRUE(run.FocusWindow()) << "the window never showed";

    ASSERT_TRUE(run.EnterConsoleLines({"set ShowInitWarnings false", "quit"}));

    const int status = run.WaitForExit();
    ASSERT_NE(status, -1) << "\"quit\" did not end the program\n" << run.Stderr() << run.Log().substr(run.Log().size() > 3000 ? run.Log().size() - 3000 : 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << run.Stderr();
    EXPECT_EQ(WEXITSTATUS(status), 0) << run.Stderr();

    const std::string config = ReadTextFile(run.userFolder + "Config/Config.ini");
    EXPECT_NE(config.find("ShowInitWarnings: false"), std::string::npos) << config;
    EXPECT_EQ(config.find("ShowInitWarnings: true"), std::string::npos) << config;

    const std::string memory = ReadTextFile(run.userFolder + "Config/ConsoleMemory.txt");
    EXPECT_NE(memory.find("MemoryLine00: set ShowInitWarnings false\r\n"), std::string::npos) << memory;
    EXPECT_NE(memory.find("MemoryLine01: quit\r\n"), std::string::npos) << memory;
    EXPECT_EQ(memory.find("MemoryLine02"), std::string::npos) << memory;
}

}  // namespace
