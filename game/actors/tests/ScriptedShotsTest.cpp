// The pictures of quorvane-scripted ("--shots") end to end under Xvfb: each
// listed step's pair is written, also where one slow frame runs many steps
// and where the listed step is the run's last, and a picture shows the world
// after its own step however many steps its frame ran; a step past the run's
// end, a folder that is not there and a picture that cannot be written fail
// the run and name what is missing.
//
// A slow machine is played by the engine step, fixed at 1/4 s: every frame
// runs fifteen steps of 1/60 s, whatever the machine's speed.

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/renderer/Image.h"
#include "game/actors/tests/ScriptedRunSupport.h"

namespace {

using namespace scriptedrun;

// The tube-off settings of the scripted runs with the engine step fixed at
// 1/framesPerSecond s: each frame runs 60/framesPerSecond fixed steps.
std::string ConfigAtFrameRate(int framesPerSecond)
{
    std::string text = TubeOffConfig();
    const std::string fixed = "FixedEngineFPS: 30";
    text.replace(text.find(fixed), fixed.size(), "FixedEngineFPS: " + std::to_string(framesPerSecond));
    return text;
}

std::string PicturePath(const std::string& folder, int step, bool crt)
{
    return folder + "/step" + std::to_string(step) + (crt ? "_crt_on.bmp" : "_crt_off.bmp");
}

// A written picture of the small window; not loaded when there is none.
struct Picture {
    NBitmapImage image;
    bool loaded = false;

    explicit Picture(const std::string& path)
    {
        const std::string bytes = programtest::ReadTextFile(path);
        loaded = !bytes.empty() &&
                 image.ParseBMP(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) == IMAGE_OK &&
                 image.width == 640 && image.height == 480;
    }

    // The pixels around a place in the flat frame (the trace's x and y),
    // row by row: the frame fills the window's height at 8:7 pixels,
    // centred. The box holds the Player standing there, and none of the
    // town's things that move with the frame's clock rather than with the
    // steps (the pool's water, the gem).
    std::vector<uint32_t> Around(float frameX, float frameY) const
    {
        const float scaleY = 480.0f / 224.0f;
        const float scaleX = scaleY * 8.0f / 7.0f;
        const float left = (640.0f - 256.0f * scaleX) * 0.5f;
        std::vector<uint32_t> pixels;
        for (int y = int((frameY - 24.0f) * scaleY); y < int((frameY + 16.0f) * scaleY); ++y) {
            for (int x = int(left + (frameX - 16.0f) * scaleX); x < int(left + (frameX + 24.0f) * scaleX); ++x)
                pixels.push_back(image.GetPixel(x, y));
        }
        return pixels;
    }
};

// The Player walks right from the town's start: the picture moves with it
// every step.
const char* const kWalk = "1, Gameplay, MoveRight, 1\n";
const std::vector<std::string> kTown = {"HXB.qdd", "Town", "0", "0"};

using ScriptedShotsTest = ScriptedRunFixture;

TEST_F(ScriptedShotsTest, EveryListedStepIsShotAfterItsOwnStepAtAnyFrameRate)
{
    // Steps 20 and 21 run in one slow frame, 44 and 45 in the last.
    constexpr int kLastStep = 45;
    const int listed[] = {20, 21, 44, kLastStep};
    // One step a frame, then fifteen.
    const int frameRates[] = {60, 4};
    std::vector<TraceRow> traces[2];
    std::string folders[2];
    std::vector<ScriptedRun> runs(2);
    for (int rate = 0; rate < 2; ++rate) {
        SCOPED_TRACE(std::to_string(frameRates[rate]) + " frames a second");
        ScriptedRun& run = runs[size_t(rate)];
        run.config = ConfigAtFrameRate(frameRates[rate]);
        folders[rate] = run.run.folder.path + "/shots";
        ASSERT_EQ(mkdir(folders[rate].c_str(), 0700), 0);
        ASSERT_TRUE(run.Run(game, kWalk, kLastStep, kTown, {}, {"--shots", folders[rate], "20,21,44,45"}))
            << run.Explain();
        ASSERT_TRUE(WIFEXITED(run.status)) << run.Explain();
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.Explain();
        ASSERT_EQ(run.trace.size(), size_t(kLastStep)) << run.Explain();
        for (const int step : listed) {
            for (const bool crt : {false, true})
                EXPECT_TRUE(Picture(PicturePath(folders[rate], step, crt)).loaded)
                    << "no picture " << PicturePath(folders[rate], step, crt);
        }
        traces[rate] = run.trace;
    }
    if (HasFailure())
        return;

    // The Player where the step left it, whatever frame the picture came in
    // (the tube's picture, which blends in the frames before, aside); one
    // step of the walk later it has moved on.
    for (const int step : listed) {
        SCOPED_TRACE("step " + std::to_string(step));
        const TraceRow& at = traces[0][size_t(step - 1)];
        ASSERT_EQ(at.x, traces[1][size_t(step - 1)].x) << "the runs walked alike";
        const Picture one(PicturePath(folders[0], step, false));
        const Picture fifteen(PicturePath(folders[1], step, false));
        EXPECT_TRUE(one.Around(at.x, at.y) == fifteen.Around(at.x, at.y)) << "the pictures differ";
    }
    const TraceRow& twenty = traces[0][19];
    EXPECT_FALSE(Picture(PicturePath(folders[0], 20, false)).Around(twenty.x, twenty.y) ==
                 Picture(PicturePath(folders[0], 21, false)).Around(twenty.x, twenty.y))
        << "a step of the walk changes nothing around the Player";
}

TEST_F(ScriptedShotsTest, WhatTheRunCannotDoIsRefusedBeforeItStarts)
{
    const struct {
        const char* what;
        std::vector<std::string> options;  // "<folder>" stands for an existing folder
        const char* said;
    } cases[] = {
        {"a picture past the end", {"--shots", "<folder>", "20,80"}, "--shots step 80 lies past the last step, 50"},
        {"a setting past the end", {"--set", "51", "ShowFPS", "true"}, "--set step 51 lies past the last step, 50"},
        {"no folder", {"--shots", "<folder>/none", "20"}, "no folder "},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.what);
        ScriptedRun run;
        std::vector<std::string> options = refused.options;
        for (std::string& option : options) {
            if (option.compare(0, 8, "<folder>") == 0)
                option.replace(0, 8, run.run.folder.path);
        }
        ASSERT_TRUE(run.Run(game, kWalk, 50, kTown, {}, options)) << run.Explain();
        ASSERT_TRUE(WIFEXITED(run.status)) << run.Explain();
        EXPECT_EQ(WEXITSTATUS(run.status), 2) << run.Explain();
        EXPECT_NE(run.run.Stderr().find(refused.said), std::string::npos) << run.Explain();
        EXPECT_TRUE(run.trace.empty()) << "the run started";
    }
}

TEST_F(ScriptedShotsTest, APictureThatCannotBeWrittenFailsTheRunAndIsNamed)
{
    const std::string folder = scripted.run.folder.path + "/shots";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // A folder where the flat picture would go: no file can be made there,
    // not even by root.
    ASSERT_EQ(mkdir(PicturePath(folder, 20, false).c_str(), 0700), 0);
    ASSERT_TRUE(scripted.Run(game, kWalk, 30, kTown, {}, {"--shots", folder, "20"})) << scripted.Explain();
    ASSERT_TRUE(WIFEXITED(scripted.status)) << scripted.Explain();
    EXPECT_EQ(WEXITSTATUS(scripted.status), 3) << scripted.Explain();
    EXPECT_NE(scripted.run.Stderr().find("cannot write " + PicturePath(folder, 20, false)), std::string::npos)
        << scripted.Explain();
    EXPECT_TRUE(Picture(PicturePath(folder, 20, true)).loaded) << "the other picture is written";
    EXPECT_EQ(scripted.trace.size(), 30u) << "the run goes on to its end";
}

}  // namespace
