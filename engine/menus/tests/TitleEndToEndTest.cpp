// The engine program end to end: after the studio splash it shows the stock
// title page; a Print Screen screenshot taken once the page's fade is over
// shows its three buttons in their rows (New Game selected, in white, the
// others grey); and keys on the real X display, each tapped and given time
// for the fades, answer the exit question: Down, Down, Enter (the question,
// on No), Left (Yes), Enter. The program then ends with status 0 (under the
// sanitizers a leak or bad access would change that) and has saved
// "Config.ini".

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/menus/tests/MenuProgramSupport.h"
#include "engine/shell/tests/ProgramTestSupport.h"

namespace {

using namespace programtest;

constexpr int kShotWidth = 640;
constexpr int kShotHeight = 480;
constexpr size_t kBmpHeader = 54;

// A 24-bit bottom-up BMP of the screenshot size, read by pixel.
class Screenshot {
public:
    explicit Screenshot(const std::string& bytes) : data(bytes) {}

    bool IsComplete() const { return data.size() == kBmpHeader + size_t(kShotWidth) * kShotHeight * 3; }

    // Red, green and blue of the pixel, (0, 0) at the top left.
    void Get(int x, int y, int& red, int& green, int& blue) const
    {
        const size_t at = kBmpHeader + (size_t(kShotHeight - 1 - y) * kShotWidth + size_t(x)) * 3;
        blue = uint8_t(data[at]);
        green = uint8_t(data[at + 1]);
        red = uint8_t(data[at + 2]);
    }

    // Pixels of the band around a menu row whose colour passes the test:
    // rows of the 1024 x 768 menu space map 0.625 pixels to a unit here.
    template <class Test>
    int CountInRow(float menuY, Test test) const
    {
        const int centre = int(menuY * 0.625f);
        int count = 0;
        for (int y = centre - 12; y <= centre + 12; ++y) {
            for (int x = 232; x < 408; ++x) {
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

bool IsWhite(int red, int green, int blue) { return red >= 230 && green >= 230 && blue >= 230; }

// The unselected state colour, (128, 128, 128), with the font's own edges.
bool IsTextGrey(int red, int green, int blue)
{
    return red >= 110 && red <= 150 && std::abs(red - green) <= 8 && std::abs(green - blue) <= 8;
}

TEST(TitleEndToEnd, TheTitleShowsItsButtonsAndItsExitQuestionEndsTheRun)
{
    if (!EngineProgramRun::CanRun())
        GTEST_SKIP() << "needs the built program, Xvfb and xdotool";
    EngineProgramRun run;
    menuprogram::StartAtTitle(run);
    if (HasFatalFailure())
        return;
    menuprogram::Frames frames(run);
    const Screenshot shot(frames.Screenshot());
    ASSERT_TRUE(shot.IsComplete()) << run.Log();
    // New Game (selected) in white; Options and Exit in grey, with no white.
    EXPECT_GT(shot.CountInRow(520.0f, IsWhite), 200);
    for (float row : {576.0f, 632.0f}) {
        SCOPED_TRACE(row);
        EXPECT_GT(shot.CountInRow(row, IsTextGrey), 150);
        EXPECT_EQ(shot.CountInRow(row, IsWhite), 0);
    }
    // Nothing of them between and below the rows.
    EXPECT_EQ(shot.CountInRow(680.0f, IsWhite) + shot.CountInRow(680.0f, IsTextGrey), 0);

    // Down twice to Exit; Enter asks (fades out the title page, fades the
    // question in, on No); Left to Yes; Enter closes it and the program ends
    // once the title page is on top again.
    frames.Step("Down");
    frames.Step("Down");
    frames.Step("Return");
    frames.Step("Left");
    EXPECT_EQ(run.Log().find("Exiting"), std::string::npos) << "not before Yes";
    menuprogram::Tap(run, "Return", 0.0);

    const int status = run.WaitForExit(kExitTimeout);
    ASSERT_NE(status, -1) << "the exit question did not end the program\n" << run.Stderr();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << run.Stderr();
    EXPECT_EQ(WEXITSTATUS(status), 0) << run.Stderr();
    EXPECT_NE(run.Log().find("Exiting"), std::string::npos);
    const std::string config = ReadTextFile(run.userFolder + "Config/Config.ini");
    EXPECT_NE(config.find("WidthWindowed: 640"), std::string::npos) << config;
    EXPECT_NE(config.find("[Audio]"), std::string::npos) << config;
}

}  // namespace
