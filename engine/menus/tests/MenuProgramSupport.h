#pragma once
// What the menus' end-to-end tests of the engine program share: a run
// started and waited for until its first page (the title page) is up, and
// key taps with time for the fades (the program draws a few frames a second
// under the sanitizers, and pages take no input while they fade).

#include <chrono>
#include <cstdint>
#include <cstdlib>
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

// The selected state colour, and the unselected one, (128, 128, 128), with
// the font's own edges.
inline bool IsWhite(int red, int green, int blue) { return red >= 230 && green >= 230 && blue >= 230; }
inline bool IsTextGrey(int red, int green, int blue)
{
    return red >= 110 && red <= 150 && std::abs(red - green) <= 8 && std::abs(green - blue) <= 8;
}

// One of those screenshots, a 24-bit bottom-up BMP of 640 x 480, read by
// pixel; the 1024 x 768 menu space maps 0.625 pixels to a unit onto it.
class Screenshot {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    static constexpr size_t kHeader = 54;
    static constexpr float kPixelsPerUnit = 0.625f;

    explicit Screenshot(const std::string& bytes) : data(bytes) {}

    bool IsComplete() const { return data.size() == kHeader + size_t(kWidth) * kHeight * 3; }
    const std::string& Bytes() const { return data; }

    // Red, green and blue of the pixel, (0, 0) at the top left.
    void Get(int x, int y, int& red, int& green, int& blue) const
    {
        const size_t at = kHeader + (size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 3;
        blue = uint8_t(data[at]);
        green = uint8_t(data[at + 1]);
        red = uint8_t(data[at + 2]);
    }

    // Pixels of the rectangle (pixels, right and bottom excluded) whose
    // colour passes the test.
    template <class Test>
    int Count(int left, int top, int right, int bottom, Test test) const
    {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                int red = 0, green = 0, blue = 0;
                Get(x, y, red, green, blue);
                count += test(red, green, blue) ? 1 : 0;
            }
        }
        return count;
    }

private:
    std::string data;
};

// Pixels of the band around a menu row of the centre column (x 371 to 653
// in menu units) whose colour passes the test.
template <class Test>
int CountInCentreRow(const Screenshot& shot, float menuY, Test test)
{
    const int centre = int(menuY * Screenshot::kPixelsPerUnit);
    return shot.Count(232, centre - 12, 408, centre + 13, test);
}

}  // namespace menuprogram
