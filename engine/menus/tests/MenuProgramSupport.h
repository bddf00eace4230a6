#pragma once
// What the menus' end-to-end tests of the engine program share: a run
// started and waited for until its first page (the title page) is up, and
// key taps with time for the fades (the program draws a few frames a second
// under the sanitizers, and pages take no input while they fade).

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/shell/tests/ProgramTestSupport.h"

namespace menuprogram {

inline void Pause(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Starts the program on its own display and waits until the title page has
// opened (which pauses the game), has the keyboard focus and is past its fade.
inline void StartAtTitle(programtest::EngineProgramRun& run)
{
    run.SeedConfig(programtest::kSmallWindowConfig);
    ASSERT_TRUE(run.Start({{"SDL_AUDIODRIVER", "dummy"}}));
    ASSERT_TRUE(run.WaitForLogLine(programtest::kFramesRunning, programtest::kStartTimeout))
        << run.Stderr() << run.Log();
    ASSERT_TRUE(run.WaitForLogLine("Pausing", programtest::kStartTimeout)) << run.Stderr() << run.Log();
    ASSERT_TRUE(run.FocusWindow()) << "the window never showed";
    Pause(3.0);
}

// A tap, then settle seconds: a key held longer than the repeat delay would
// step twice.
inline void Tap(programtest::EngineProgramRun& run, const std::string& key, double settle)
{
    EXPECT_TRUE(run.server.Xdotool("key --delay 0 " + key)) << key;
    Pause(settle);
}

// The program's screenshots ("Print") of its 640 x 480 window, in order. One
// is taken in a frame: once its file is complete, every key tapped before it
// has been read. A busy machine draws a frame every few seconds, and two taps
// of one key within a frame count once; steps wait for the frame instead.
class Frames {
public:
    explicit Frames(programtest::EngineProgramRun& program) : run(program) {}

    // The bitmap's bytes; empty when it did not come.
    std::string Screenshot()
    {
        Tap(run, "Print", 0.0);
        char name[32];
        std::snprintf(name, sizeof(name), "screen_%04d.bmp", shots++);
        const std::string path = run.userFolder + "Screenshots/" + name;
        const auto complete = [&] { return programtest::ReadTextFile(path).size() == kBytes; };
        EXPECT_TRUE(run.WaitFor(complete, 60.0)) << path;
        return complete() ? programtest::ReadTextFile(path) : std::string();
    }

    // A key read by a page, then time for the fades.
    void Step(const std::string& key)
    {
        Tap(run, key, 0.0);
        Screenshot();
        Pause(1.5);
    }

    static constexpr size_t kBytes = 54 + 640 * 480 * 3;

private:
    programtest::EngineProgramRun& run;
    int shots = 0;
};

}  // namespace menuprogram
