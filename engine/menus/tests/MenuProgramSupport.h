#pragma once
// What the menus' end-to-end tests of the engine program share: a run
// started and waited for until its first page (the title page) is up, and
// key taps that follow the program's frames: a tap waits until no page
// fades (pages take no input while they fade), holds the key until the
// program has read it and waits for the fades it started.

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "engine/shell/tests/ProgramTestSupport.h"

namespace menuprogram {

// Waits until no page fades.
inline bool WaitForSettledMenus(programtest::EngineProgramRun& run)
{
    return run.WaitFor([&] { return run.Report().MenusSettled(); });
}

// Waits until the started program has opened its first page (which pauses
// the game), the page is past its fade and the window has the keyboard focus.
inline void WaitForFirstPage(programtest::EngineProgramRun& run)
{
    ASSERT_TRUE(run.WaitForLogLine(programtest::kFramesRunning)) << run.waitFailure << run.Stderr() << run.Log();
    ASSERT_TRUE(run.WaitFor([&] {
        const programtest::ProgramReport report = run.Report();
        return report.paused && report.menus > 0 && report.fade == 0;
    })) << run.waitFailure << run.Stderr() << run.Log();
    ASSERT_TRUE(run.FocusWindow()) << "the window never showed";
}

// Starts the program on its own display and waits until the title page has
// opened, has the keyboard focus and is past its fade.
inline void StartAtTitle(programtest::EngineProgramRun& run)
{
    run.SeedConfig(programtest::kSmallWindowConfig);
    ASSERT_TRUE(run.Start({{"SDL_AUDIODRIVER", "dummy"}}));
    WaitForFirstPage(run);
}

// Waits for the program to end after the step named by what: by itself,
// not by a signal, with status 0 (under the sanitizers a leak or a bad
// access would change that).
inline void ExpectEndsWell(programtest::EngineProgramRun& run, const std::string& what)
{
    const int status = run.WaitForExit();
    ASSERT_NE(status, -1) << what << " did not end the program\n" << run.waitFailure << run.Stderr();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << run.Stderr();
    EXPECT_EQ(WEXITSTATUS(status), 0) << run.Stderr();
}

// A tap of a key read by a page: once no page fades, the key held until the
// program has read it (too briefly to repeat), then the fades it started.
// A tap that ends the program is over when it ends.
inline void Tap(programtest::EngineProgramRun& run, const std::string& key)
{
    EXPECT_TRUE(WaitForSettledMenus(run)) << key << ": " << run.waitFailure;
    EXPECT_TRUE(run.HoldKeys(key, 1)) << key << ": " << run.waitFailure;
    if (run.IsRunning()) {
        EXPECT_TRUE(WaitForSettledMenus(run) || !run.IsRunning()) << key << ": " << run.waitFailure;
    }
}

// One of the program's screenshots, a 24-bit bottom-up BMP of the window,
// read by pixel; its size comes from the header. The 1024 x 768 menu space
// maps onto it as the engine maps it: scaled to fit, centred.
class Screenshot {
public:
    static constexpr size_t kHeader = 54;

    explicit Screenshot(const std::string& bytes) : data(bytes)
    {
        if (data.size() >= kHeader) {
            width = ReadInt(18);
            height = ReadInt(22);
        }
    }

    int Width() const { return width; }
    int Height() const { return height; }
    bool IsComplete() const
    {
        return width > 0 && height > 0 && data.size() == kHeader + RowBytes() * size_t(height);
    }
    const std::string& Bytes() const { return data; }

    // Pixels per menu unit, and a menu position's pixel column and row.
    float PixelsPerUnit() const
    {
        const float byWidth = float(width) / 1024.0f;
        const float byHeight = float(height) / 768.0f;
        return byWidth < byHeight ? byWidth : byHeight;
    }
    int MenuX(float x) const { return int((float(width) - 1024.0f * PixelsPerUnit()) * 0.5f + x * PixelsPerUnit()); }
    int MenuY(float y) const { return int((float(height) - 768.0f * PixelsPerUnit()) * 0.5f + y * PixelsPerUnit()); }

    // Red, green and blue of the pixel, (0, 0) at the top left.
    void Get(int x, int y, int& red, int& green, int& blue) const
    {
        const size_t at = kHeader + size_t(height - 1 - y) * RowBytes() + size_t(x) * 3;
        blue = uint8_t(data[at]);
        green = uint8_t(data[at + 1]);
        red = uint8_t(data[at + 2]);
    }

    // Pixels of the rectangle (pixels, right and bottom excluded, clipped to
    // the picture) whose colour passes the test.
    template <class Test>
    int Count(int left, int top, int right, int bottom, Test test) const
    {
        int count = 0;
        for (int y = top < 0 ? 0 : top; y < bottom && y < height; ++y) {
            for (int x = left < 0 ? 0 : left; x < right && x < width; ++x) {
                int red = 0, green = 0, blue = 0;
                Get(x, y, red, green, blue);
                count += test(red, green, blue) ? 1 : 0;
            }
        }
        return count;
    }

private:
    // Rows are padded to whole 32-bit words.
    size_t RowBytes() const { return (size_t(width) * 3 + 3) & ~size_t(3); }
    int ReadInt(size_t at) const
    {
        return int(uint32_t(uint8_t(data[at])) | uint32_t(uint8_t(data[at + 1])) << 8 |
                   uint32_t(uint8_t(data[at + 2])) << 16 | uint32_t(uint8_t(data[at + 3])) << 24);
    }

    std::string data;
    int width = 0;
    int height = 0;
};

// The program's screenshots ("Print"), in order, and the taps between them.
class Frames {
public:
    explicit Frames(programtest::EngineProgramRun& program) : run(program) {}

    // The bitmap's bytes; empty when it did not come.
    std::string Screenshot()
    {
        EXPECT_TRUE(run.HoldKeys("Print", 1)) << run.waitFailure;
        char name[32];
        std::snprintf(name, sizeof(name), "screen_%04d.bmp", shots++);
        const std::string path = run.userFolder + "Screenshots/" + name;
        const auto complete = [&] { return menuprogram::Screenshot(programtest::ReadTextFile(path)).IsComplete(); };
        EXPECT_TRUE(run.WaitFor(complete)) << path << ": " << run.waitFailure;
        return complete() ? programtest::ReadTextFile(path) : std::string();
    }

    // A key read by a page, and the fades it started.
    void Step(const std::string& key) { Tap(run, key); }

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

// Pixels of the band around a menu row of the centre column (x 371 to 653
// in menu units, 20 units above and below the row) whose colour passes the
// test.
template <class Test>
int CountInCentreRow(const Screenshot& shot, float menuY, Test test)
{
    return shot.Count(shot.MenuX(371.2f), shot.MenuY(menuY - 19.2f), shot.MenuX(652.8f), shot.MenuY(menuY + 20.8f),
                      test);
}

}  // namespace menuprogram
