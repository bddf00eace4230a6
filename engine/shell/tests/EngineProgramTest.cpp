// The engine program end to end: start-up in order, the studio splash
// running, a screenshot from the hot key's control, Alt+F4 ending the run
// with status 0 (under the sanitizers, a leak or a bad access would change
// it), and the user's files saved by the shutdown. A run in stretched desktop
// full screen draws at and keeps its chosen size. A run without an audio
// driver still gets its window, input and frames.

#include <sys/wait.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/shell/tests/ProgramTestSupport.h"

namespace {

using namespace programtest;

uint32_t ReadLittle32(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | uint8_t(bytes[offset + size_t(i)]);
    return value;
}

class EngineProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!EngineProgramRun::CanRun())
            GTEST_SKIP() << "needs the built program, Xvfb and xdotool";
        run.SeedConfig(kSmallWindowConfig);
    }

    void EndWithAltF4()
    {
        ASSERT_TRUE(run.FocusWindow()) << "the window never showed";
        ASSERT_TRUE(run.HoldKeys("alt+F4"));
        const int status = run.WaitForExit();
        ASSERT_NE(status, -1) << "Alt+F4 did not end the program\n" << run.Stderr();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << run.Stderr();
        EXPECT_EQ(WEXITSTATUS(status), 0) << run.Stderr();
    }

    EngineProgramRun run;
};

TEST_F(EngineProgram, StartsInOrderTakesAScreenshotAndSavesOnAltF4)
{
    ASSERT_TRUE(run.Start({{"SDL_AUDIODRIVER", "dummy"}}));
    ASSERT_TRUE(run.WaitForLogLine(kFramesRunning)) << run.Stderr() << run.Log();

    // The screenshot control of the "Utility" group (Print Screen).
    ASSERT_TRUE(run.FocusWindow());
    ASSERT_TRUE(run.HoldKeys("Print"));
    const std::string shot = run.userFolder + "Screenshots/screen_0000.bmp";
    EXPECT_TRUE(run.WaitFor([&] { return ReadTextFile(shot).size() == 54 + 640 * 480 * 3; })) << run.waitFailure;

    EndWithAltF4();

    // The start-up steps, in the order each relies on. Logging is on from
    // the configuration's registration; the lines before it are not written.
    const std::vector<std::string> steps = {
        "#### Load version info.",
        "Loading config vars from file...",
        "Initializing localization... (CRITICAL)",
        "AddLocLanguages",
        "AddLocStringFiles",
        "Registering console command callbacks...",
        "Running command line arguments (first pass)...",
        "Get and parse screen modes...",
        "Initializing localization... (NON-CRITICAL)",
        "init\r\n",
        "Set current screen res...",
        "Setting up windows...",
        "setupWindow",
        "initSubSystems",
        " -- Init input",
        " -- Init renderer",
        "Presenting a blank scene",
        " -- Init audio",
        "Initialize console...",
        "Load console memory...",
        "CreateRenderPasses",
        "CreateControls",
        "LoadEngineAssets",
        "postinit",
        "#### Initialization took",
        "Running command line arguments (second pass)...",
        kFramesRunning,
        "Taking screenshot (legacy path)",
        "Exiting",
    };
    const std::string log = run.Log();
    const std::vector<long> positions = FindInOrder(log, steps);
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_NE(positions[i], -1) << "missing or out of order: \"" << steps[i] << "\"";
    EXPECT_EQ(log.find("reported problems while starting"), std::string::npos)
        << "no start-up warning with a working renderer and audio";

    // The shutdown saved the user's files.
    const std::string config = ReadTextFile(run.userFolder + "Config/Config.ini");
    EXPECT_NE(config.find("WidthWindowed: 640"), std::string::npos) << config;
    EXPECT_NE(config.find("ShowInitialSetup: false"), std::string::npos) << "offered on the first run only";
    EXPECT_TRUE(PathExists(run.userFolder + "Config/ControlBindings.bnd"));
    EXPECT_TRUE(PathExists(run.userFolder + "Config/ConsoleMemory.txt"));

    // The screenshot is a 24-bit bitmap of the back buffer's size.
    const std::string bitmap = ReadTextFile(shot);
    ASSERT_GE(bitmap.size(), 54u);
    EXPECT_EQ(bitmap.substr(0, 2), "BM");
    EXPECT_EQ(ReadLittle32(bitmap, 18), 640u);
    EXPECT_EQ(ReadLittle32(bitmap, 22), 480u);
    EXPECT_EQ(uint8_t(bitmap[28]), 24u);
}

// Desktop full screen, stretched, at a size below the desktop's: SDL reports
// the desktop's size for the window, and the frame is still drawn at the
// size chosen (the screenshot is of the frame), which the shutdown saves.
TEST_F(EngineProgram, StretchedFullScreenDrawsAtAndKeepsItsChosenSize)
{
    run.SeedConfig("DoLogging: true\r\n"
                   "FixedEngineFPS: 30\r\n"
                   "\r\n"
                   "[Video]\r\n"
                   "WidthFullscreen: 640\r\n"
                   "HeightFullscreen: 480\r\n"
                   "Fullscreen: true\r\n"
                   "FullscreenWindowed: true\r\n"
                   "FullscreenWindowedStretch: true\r\n"
                   "VSync: false\r\n");
    ASSERT_TRUE(run.Start({{"SDL_AUDIODRIVER", "dummy"}}));
    ASSERT_TRUE(run.WaitForLogLine(kFramesRunning)) << run.Stderr() << run.Log();
    ASSERT_TRUE(run.FocusWindow());
    ASSERT_TRUE(run.HoldKeys("Print"));
    const std::string shot = run.userFolder + "Screenshots/screen_0000.bmp";
    EXPECT_TRUE(run.WaitFor([&] { return ReadTextFile(shot).size() >= 54; })) << run.waitFailure;
    EndWithAltF4();

    const std::string bitmap = ReadTextFile(shot);
    ASSERT_GE(bitmap.size(), 54u);
    EXPECT_EQ(ReadLittle32(bitmap, 18), 640u);
    EXPECT_EQ(ReadLittle32(bitmap, 22), 480u);
    const std::string log = run.Log();
    EXPECT_NE(log.find("NRenderer: drawing at 640 x 480, stretched to 1280 x 1024"), std::string::npos) << log;
    const std::string config = ReadTextFile(run.userFolder + "Config/Config.ini");
    EXPECT_NE(config.find("WidthFullscreen: 640\r\n"), std::string::npos) << config;
    EXPECT_NE(config.find("HeightFullscreen: 480\r\n"), std::string::npos) << config;
}

TEST_F(EngineProgram, WithoutAnAudioDriverStillGetsAWindowInputAndAWarningInTheLog)
{
    // A driver name SDL does not know: its audio start fails, nothing else.
    ASSERT_TRUE(run.Start({{"SDL_AUDIODRIVER", "no-such-driver"}}));
    ASSERT_TRUE(run.WaitForLogLine(kFramesRunning)) << run.Stderr() << run.Log();
    EndWithAltF4();

    // SDL's audio failure is reported before logging is on: on standard error.
    EXPECT_NE(run.Stderr().find("SDL audio start-up failed"), std::string::npos) << run.Stderr();
    const std::string log = run.Log();
    const std::vector<long> positions =
        FindInOrder(log, {" -- Init renderer", "Presenting a blank scene", " -- Init audio",
                          "The sound system reported problems while starting:",
                          "No audio output device could be opened.", "The game will run without sound.", "postinit",
                          kFramesRunning, "Exiting"});
    for (long position : positions)
        EXPECT_NE(position, -1) << log;
}

}  // namespace
