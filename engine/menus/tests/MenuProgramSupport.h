#pragma once
// What the menus' end-to-end tests of the engine program share: a run
// started and waited for until its first page (the title page) is up, and
// key taps with time for the fades (the program draws a few frames a second
// under the sanitizers, and pages take no input while they fade).

#include <chrono>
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

}  // namespace menuprogram
