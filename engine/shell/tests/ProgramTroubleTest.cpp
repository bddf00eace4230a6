// The engine program end to end when something is wrong around it: no GL on
// the display, a damaged or missing engine pack, window sizes no display can
// take, and settings that cannot be saved. Each is reported where a user or
// a developer looks (standard error, the log), and nothing of the user's is
// lost or made unusable for the next start.

#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/shell/tests/ProgramTestSupport.h"

namespace {

using namespace programtest;

class ProgramTrouble : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!EngineProgramRun::CanRun())
            GTEST_SKIP() << "needs the built program, Xvfb and xdotool";
    }

    // Waits for the end of the run; its exit status, or a failure.
    void ExpectExit(int expectedStatus)
    {
        const int status = run.WaitForExit();
        ASSERT_NE(status, -1) << "the program did not end\n" << run.Stderr();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << run.Stderr();
        EXPECT_EQ(WEXITSTATUS(status), expectedStatus) << run.Stderr();
    }

    void StartAndWaitForFrames(const std::vector<std::pair<std::string, std::string>>& environment)
    {
        ASSERT_TRUE(run.Start(environment));
        ASSERT_TRUE(run.WaitForLogLine(kFramesRunning)) << run.Stderr() << run.Log();
        ASSERT_TRUE(run.FocusWindow()) << "the window never showed";
    }

    EngineProgramRun run;
};

TEST_F(ProgramTrouble, WithoutGLOnTheDisplayItSaysSoAndEndsWithoutTouchingTheUsersFiles)
{
    run.SeedConfig(kSmallWindowConfig);
    run.serverArguments = {"-extension", "GLX"};
    ASSERT_TRUE(run.Start({{"SDL_AUDIODRIVER", "dummy"}}));
    ExpectExit(1);

    const std::string errors = run.Stderr();
    EXPECT_NE(errors.find("The game cannot start"), std::string::npos) << errors;
    EXPECT_NE(errors.find("No window could be made"), std::string::npos) << errors;
    EXPECT_NE(run.Log().find("The game cannot start"), std::string::npos) << run.Log();
    EXPECT_EQ(ReadTextFile(run.userFolder + "Config/Config.ini"), kSmallWindowConfig);
    EXPECT_FALSE(PathExists(run.userFolder + "Config/ControlBindings.bnd"));
    EXPECT_FALSE(PathExists(run.userFolder + "Config/ConsoleMemory.txt"));
}

// ---- The engine pack ----------------------------------------------------------------

struct PackCase {
    const char* name;
    // The bytes of "Engine.ypk" from those of the built pack; null: no pack.
    std::string (*damage)(const std::string& pack);
    const char* reason;
};

// Test names and failure messages name the case.
void PrintTo(const PackCase& test, std::ostream* out) { *out << test.name; }

class DamagedEnginePack : public ProgramTrouble, public ::testing::WithParamInterface<PackCase> {};

TEST_P(DamagedEnginePack, IsNamedWithTheReasonAndTheProgramStillRuns)
{
    const PackCase& test = GetParam();
    run.SeedConfig(kSmallWindowConfig);
    const std::string resources = run.folder.path + "/resources";
    ASSERT_EQ(mkdir(resources.c_str(), 0755), 0);
    if (test.damage != nullptr) {
        const std::string pack = ReadTextFile(std::string(QV_BINARY_DIR) + "/bin/Engine.ypk");
        ASSERT_GT(pack.size(), 1000u);
        std::ofstream(resources + "/Engine.ypk", std::ios::binary) << test.damage(pack);
    }
    StartAndWaitForFrames({{"SDL_AUDIODRIVER", "dummy"}, {"QV_RESOURCE_DIR", resources}});
    ASSERT_TRUE(run.HoldKeys("alt+F4"));
    ExpectExit(0);

    const std::string line = "The engine pack \"Engine.ypk\" in \"" + resources + "\" cannot be used: ";
    for (const std::string& where : {run.Stderr(), run.Log()}) {
        const size_t found = where.find(line);
        ASSERT_NE(found, std::string::npos) << where;
        EXPECT_NE(where.find(test.reason, found), std::string::npos) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Packs, DamagedEnginePack,
    ::testing::Values(
        PackCase{"Truncated", [](const std::string& pack) { return pack.substr(0, pack.size() / 2); },
                 "runs past its end"},
        PackCase{"Garbage", [](const std::string& pack) { return std::string(pack.size(), '\x5A'); },
                 "runs past its end"},
        PackCase{"Missing", nullptr, "No such file or directory"}),
    [](const ::testing::TestParamInfo<PackCase>& info) { return std::string(info.param.name); });

// ---- Window sizes --------------------------------------------------------------------

TEST_F(ProgramTrouble, ASavedWindowSizeNoDisplayCanShowIsLimitedAndSavedLimited)
{
    // A width no display of this server can show, as an earlier "set" saved
    // it (the console's own "set" is limited the same way: EngineConfigTest).
    std::string config = kSmallWindowConfig;
    config.replace(config.find("WidthWindowed: 640"), 18, "WidthWindowed: 20000");
    run.SeedConfig(config);
    StartAndWaitForFrames({{"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_TRUE(run.HoldKeys("alt+F4"));
    ExpectExit(0);

    const std::string log = run.Log();
    EXPECT_NE(log.find("Video: WidthWindowed 20000 is more than the display and the renderer allow; 1280 is used"),
              std::string::npos)
        << log;
    const std::string saved = ReadTextFile(run.userFolder + "Config/Config.ini");
    EXPECT_NE(saved.find("WidthWindowed: 1280\r\n"), std::string::npos) << saved;
}

// ---- Settings that cannot be saved -----------------------------------------------------

TEST_F(ProgramTrouble, SettingsThatCannotBeSavedAreReportedWithTheirPath)
{
    run.SeedConfig(kSmallWindowConfig);
    // A folder where the save's temporary file must go: even root cannot
    // write the settings, as in a read-only or full folder.
    const std::string blocked = run.userFolder + "Config/Config.ini.tmp";
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    std::ofstream(blocked + "/keep", std::ios::binary) << "x";
    StartAndWaitForFrames({{"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_TRUE(run.HoldKeys("alt+F4"));
    ExpectExit(0);

    const std::string line = "Cannot save \"" + run.userFolder + "Config/Config.ini\"";
    EXPECT_NE(run.Stderr().find(line), std::string::npos) << run.Stderr();
    EXPECT_NE(run.Log().find(line), std::string::npos) << run.Log();
    EXPECT_EQ(ReadTextFile(run.userFolder + "Config/Config.ini"), kSmallWindowConfig) << "the old settings stay";
}

}  // namespace
