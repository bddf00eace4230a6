// The debug services: numbered, upright screenshots of the final target read
// back from a real GL context; the crash report within its buffer; the
// start-up throttle; edit mode; the string-table dump; the inert address
// opener; the debug camera.

#include <GL/glew.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/FileSystem.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/shell/tests/BaseGameTestAccess.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "engine/shell/tests/ShellTestSupport.h"

namespace {

using namespace programtest;

// ---- Screenshots --------------------------------------------------------------

// One pixel of a 24-bit bottom-up bitmap, x and y from the top left, as 0xRRGGBB.
uint32_t BitmapPixel(const std::string& bytes, int width, int height, int x, int y)
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, (15 + 3) & ~3 =
    // 16, while the width of 32 used below gives 96, which needs no padding.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    // 54 is the 14-byte file header plus the 40-byte info header; rows are stored bottom-up, so
    // top-left y = 0 reads the last stored row, and each pixel is stored as blue, green, red.
    const size_t offset = 54 + size_t(height - 1 - y) * stride + size_t(x) * 3;
    // The byte at offset + 2 is red and becomes the top byte of 0xRRGGBB; offset itself is blue.
    return uint32_t(uint8_t(bytes[offset + 2])) << 16 | uint32_t(uint8_t(bytes[offset + 1])) << 8 |
           uint8_t(bytes[offset]);
}

// Reads an unsigned 32-bit little-endian value, as BMP header fields are stored; the test reads
// the width at offset 18 and the height at 22.
uint32_t Little32(const std::string& bytes, size_t offset)
{
    return uint32_t(uint8_t(bytes[offset])) | uint32_t(uint8_t(bytes[offset + 1])) << 8 |
           uint32_t(uint8_t(bytes[offset + 2])) << 16 | uint32_t(uint8_t(bytes[offset + 3])) << 24;
}

// The scissor box limits glClear to the rectangle; it is disabled again so later clears are not
// clipped to it.
void ClearRect(int x, int y, int width, int height, float red, float green, float blue)
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    glClearColor(red, green, blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

class ScreenshotTest : public GLTest {
protected:
    // Deletes the target the test made and clears the pointer, then deletes and clears the core
    // instance so the next test starts without one.
    void TearDown() override
    {
        if (game != nullptr) {
            delete game->finalTarget;
            game->finalTarget = nullptr;
        }
        delete NCore::PeekInstance();
        NCore::SetInstance(nullptr);
    }

    NBaseGame* game = nullptr;
};

TEST_F(ScreenshotTest, TheNextFreeNumberGetsTheFinalTargetUpright)
{
    game = NBaseGame::GetInstance();
    ASSERT_NE(game, nullptr);
    // The final target follows the game resolution.
    const int width = 32;
    const int height = 16;
    // These window sizes, and the back-buffer size set next, must be in place before the target is
    // built, because its size is read from them at construction.
    game->windowWidth = width;
    game->windowHeight = height;
    // Resolution-following targets take the back-buffer size.
    NBaseGameTestAccess::SetBackBufferWidth(*game, width);
    game->backBufferHeight = height;
    game->finalTarget = new NResSensTarget(NHashedString("Screenshot Test Target"), TEXTURE_FORMAT_RGBA, false, false);
    // Confirms the target took the 32-pixel width before any pixels are drawn into it.
    ASSERT_EQ(game->finalTarget->width, width);

    // GL rows count from the bottom: the upper half green, the lower red, a
    // blue square in the lower left corner.
    game->finalTarget->Bind(0);
    // The whole target is cleared red first; the later clears overwrite parts of it.
    ClearRect(0, 0, width, height, 1.0f, 0.0f, 0.0f);
    // GL row height / 2 = 8 and upward is the top half in image terms, so rows 8 to 15 become
    // green.
    ClearRect(0, height / 2, width, height / 2, 0.0f, 1.0f, 0.0f);
    // A 4x4 blue square at GL origin, which is the bottom-left corner of the image.
    ClearRect(0, 0, 4, 4, 0.0f, 0.0f, 1.0f);
    // With the back buffer bound again, the screenshot has to take its pixels from the final
    // target, not from whatever target is current.
    renderer()->SetBackBuffer();

    char folder[kMaxPathBufferSize];
    ASSERT_TRUE(GetUserFolderPath(folder, sizeof(folder), game->GetLocalAppDataPathName(),
                                  game->GetScreenshotFolderName(), true));
    const std::string screenshots = folder;
    // Files 0000 and 0002 exist beforehand, leaving 0001 as the lowest free number.
    for (const char* taken : {"screen_0000.bmp", "screen_0002.bmp"})
        std::ofstream(screenshots + taken) << "taken";

    game->TakeScreenshot();
    const std::string bitmap = ReadTextFile(screenshots + "screen_0001.bmp");
    // 54 + 32 * 16 * 3 = 1590 bytes, since 96-byte rows need no padding; any other size means a
    // wrong file or format.
    ASSERT_EQ(bitmap.size(), 54u + size_t(width) * height * 3) << "the gap is filled first";
    EXPECT_EQ(bitmap.substr(0, 2), "BM");
    EXPECT_EQ(Little32(bitmap, 18), uint32_t(width));
    EXPECT_EQ(Little32(bitmap, 22), uint32_t(height));
    // Image row 0 must be green, the GL top half, which shows the rows were flipped when written.
    EXPECT_EQ(BitmapPixel(bitmap, width, height, 0, 0), 0x00FF00u) << "top left";
    EXPECT_EQ(BitmapPixel(bitmap, width, height, width - 1, 0), 0x00FF00u) << "top right";
    EXPECT_EQ(BitmapPixel(bitmap, width, height, 0, height - 1), 0x0000FFu) << "bottom left";
    // x = 5 is past the 4-pixel blue square, so the bottom row is red there.
    EXPECT_EQ(BitmapPixel(bitmap, width, height, 5, height - 1), 0xFF0000u);
    EXPECT_EQ(BitmapPixel(bitmap, width, height, width - 1, height - 1), 0xFF0000u) << "bottom right";
    EXPECT_EQ(ReadTextFile(screenshots + "screen_0000.bmp"), "taken") << "an existing screenshot stays";

    // 0000 to 0002 are now all taken, so the second shot must go to 0003.
    game->TakeScreenshot();
    EXPECT_EQ(ReadTextFile(screenshots + "screen_0003.bmp").size(), bitmap.size());
    EXPECT_EQ(ReadTextFile(screenshots + "screen_0002.bmp"), "taken");
}

// ---- Crash report, throttle, edit mode, camera -----------------------------------

using DebugServices = GameObjectTest;

TEST_F(DebugServices, TheCrashReportStaysInsideItsBuffer)
{
    NBaseGame* game = MakeGame();
    char empty[32];
    // With nothing pushed, the report is only the prefix.
    ASSERT_TRUE(game->PopulateUnhandledExceptionString(empty, sizeof(empty)));
    EXPECT_STREQ(empty, "Checked stack:");

    for (const char* name : {"A", "B", "C"})
        game->PushCheckedStack(NHashedString(name));
    struct Case {
        size_t size;
        const char* expected;
    };
    // Each size keeps size - 1 characters plus the terminator: 1 leaves just the terminator, 10
    // keeps 9 characters ("Checked s"), 18 keeps 17 characters, cutting after "A ".
    const Case cases[] = {
        {1, ""},
        {10, "Checked s"},
        {18, "Checked stack: A "},
        {sizeof("Checked stack: A / B / C"), "Checked stack: A / B / C"},
        {200, "Checked stack: A / B / C"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.size);
        // Guard bytes after the buffer the report gets.
        std::vector<char> buffer(entry.size + 8, '#');
        EXPECT_TRUE(game->PopulateUnhandledExceptionString(buffer.data(), (unsigned long)entry.size));
        // A name is written as the table stores it: in the case of the first
        // spelling the process interned, which may be another test's.
        EXPECT_STRCASEEQ(buffer.data(), entry.expected);
        // Every guard byte must still be '#'.
        for (size_t i = entry.size; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], '#') << "written past the buffer at " << i;
    }
    char untouched[4] = {'x', 'y', 'z', '\0'};
    // A size of 0 must write nothing, not even a terminator, so the old "xyz" remains.
    EXPECT_TRUE(game->PopulateUnhandledExceptionString(untouched, 0));
    EXPECT_STREQ(untouched, "xyz");

    // Four pops for three pushes; the last pop runs on an empty stack.
    game->PopCheckedStack();
    game->PopCheckedStack();
    game->PopCheckedStack();
    game->PopCheckedStack();
    EXPECT_EQ(game->GetCheckedStack().count, 0u) << "popping an empty stack does nothing";
}

TEST_F(DebugServices, DerefNullIntEndsTheProgramAfterTheReport)
{
    NBaseGame* game = MakeGame();
    game->PushCheckedStack(NHashedString("FakeCrash"));
    // EXPECT_DEATH runs the call in a child process; its output must hold the pushed name followed
    // by an entry for DerefNullInt.
    EXPECT_DEATH(game->DerefNullInt(), "Checked stack: FakeCrash / DerefNullInt");
}

class ThrottleGame : public NBaseGame {
public:
    // Replaces the frame-time history with GetNumFrameTimes() copies of averageFPS and sets the
    // sum to match, so the average the throttle sees is exactly averageFPS.
    void Set(float delta, float elapsed, float averageFPS)
    {
        measuredDelta = delta;
        timerElapsed = elapsed;
        delete[] frameTimes;
        frameTimes = new float[GetNumFrameTimes()];
        for (int i = 0; i < GetNumFrameTimes(); ++i)
            frameTimes[i] = averageFPS;
        frameTimeSum = averageFPS * float(GetNumFrameTimes());
    }
    // Counts the calls, so the test can check that the throttle is reported reached exactly once.
    void OnStartupThrottleReached() override { ++reachedCalls; }
    int reachedCalls = 0;
};

TEST_F(DebugServices, TheThrottleHoldsTimeUntilFramesSettle)
{
    struct Case {
        const char* name;
        float delta;
        float elapsed;
        float averageFPS;
        bool met;
    };
    // Steady frames need a short delta and a high average; after 5.5 seconds of elapsed time the
    // throttle is met whatever the frames are. An unmet throttle sets the step to 0, which holds
    // time still.
    const Case cases[] = {
        {"steady frames", 0.05f, 1.0f, 60.0f, true},
        {"a slow average", 0.05f, 1.0f, 9.0f, false},
        {"a long frame", 0.2f, 1.0f, 60.0f, false},
        {"a slow average after five seconds", 0.05f, 5.5f, 9.0f, true},
        {"a long frame after five seconds", 0.5f, 5.5f, 2.0f, true},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // A new game for each case, installed as the core instance, so state from one case cannot
        // carry into the next.
        ThrottleGame* game = new ThrottleGame();
        NCore::SetInstance(game);
        game->Set(entry.delta, entry.elapsed, entry.averageFPS);
        float step = 0.25f;
        game->ThrottleStartup(step);
        EXPECT_EQ(step, entry.met ? 0.25f : 0.0f);
        EXPECT_EQ(game->reachedCalls, entry.met ? 1 : 0);

        // Once reached, never again, whatever the frames do.
        game->Set(0.5f, 1.0f, 1.0f);
        step = 0.25f;
        game->ThrottleStartup(step);
        EXPECT_EQ(step, entry.met ? 0.25f : 0.0f);
        EXPECT_EQ(game->reachedCalls, entry.met ? 1 : 0);
        delete game;
    }
}

TEST_F(DebugServices, EditModeLeavesFullScreenPausesAndComesBackWindowed)
{
    NBaseGame* game = MakeGame();
    game->widthWindowed = 640;
    game->heightWindowed = 480;
    game->widthFullscreen = 1280;
    game->heightFullscreen = 1024;
    game->videoFlags.fullscreen = true;
    // Opening the console adds one pause request, so the count is 1 before edit mode starts.
    game->console.Toggle();
    ASSERT_EQ(game->GetPauseCount(), 1);

    game->ToggleEditMode();
    EXPECT_TRUE(game->IsEditMode());
    EXPECT_FALSE(game->console.IsOpen()) << "entering edit mode closes the console";
    EXPECT_FALSE(game->videoFlags.fullscreen);
    // Closing the console drops its request and edit mode adds its own, so the count stays at 1.
    EXPECT_EQ(game->GetPauseCount(), 1) << "the console's request went, edit mode's came";
    EXPECT_TRUE(game->IsPaused());

    game->ToggleEditMode();
    EXPECT_FALSE(game->IsEditMode());
    EXPECT_FALSE(game->IsPaused());
    // Leaving edit mode drops its request, so nothing pauses the game any more.
    EXPECT_EQ(game->GetPauseCount(), 0);
    EXPECT_FALSE(game->videoFlags.fullscreen) << "leaving does not return to full screen";
}

TEST_F(DebugServices, WithoutEditModeAllowedNothingChanges)
{
    class NoEditGame : public NBaseGame {
    public:
        bool AllowEditMode() override { return false; }
    };
    // The subclass refusing edit mode is installed as the core instance first; the checks then
    // expect ToggleEditMode to change neither the mode, the full-screen flag nor the pause count.
    NCore::SetInstance(new NoEditGame());
    NBaseGame* game = MakeGame();
    game->videoFlags.fullscreen = true;
    game->ToggleEditMode();
    EXPECT_FALSE(game->IsEditMode());
    EXPECT_TRUE(game->videoFlags.fullscreen);
    EXPECT_EQ(game->GetPauseCount(), 0);
}

class CameraGame : public NBaseGame {
public:
    // Sets the fixed step and the frame step to the same value, so the expected distance does not
    // depend on which of them the camera uses.
    void SetSteps(float fixedStep, float frameStep)
    {
        stepLength = fixedStep;
        engineStep = frameStep;
    }
};

TEST_F(DebugServices, TheDebugCameraFliesWithTheHeldKeys)
{
    struct Case {
        const char* name;
        int scancode;
        NVec3 direction;  // of the move, in units of 3h
    };
    // The camera looks along +x, so W moves along +x and S along -x, while Space and left Ctrl
    // move along +z and -z. The distance is 3 * 0.5 = 1.5 units.
    const Case cases[] = {
        {"W", SDL_SCANCODE_W, NVec3(1, 0, 0)},
        {"S", SDL_SCANCODE_S, NVec3(-1, 0, 0)},
        {"Space", SDL_SCANCODE_SPACE, NVec3(0, 0, 1)},
        {"left Ctrl", SDL_SCANCODE_LCTRL, NVec3(0, 0, -1)},
    };
    const float step = 0.5f;
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        CameraGame* game = new CameraGame();
        NCore::SetInstance(game);
        game->mainCamera = new NCamera(75.0f, 4.0f / 3.0f, 0.1f, 100.0f);
        game->mainCamera->SetPosition(NVec3(0, 0, 0));
        game->mainCamera->SetLookDirection(NVec3(1, 0, 0));
        game->SetSteps(step, step);
        CompleteInputState keys;
        keys.keys[entry.scancode] = 1;
        // Feeds one held key into the input handler for a step of 0.5 before the camera update
        // reads the input.
        NInputHandler::GetInstance()->UpdateFromState(keys, step);
        game->UpdateDebugCamera();
        const NVec3 moved = game->mainCamera->position;
        EXPECT_NEAR(moved.x, entry.direction.x * 3.0f * step, 1e-4f);
        EXPECT_NEAR(moved.y, entry.direction.y * 3.0f * step, 1e-4f);
        EXPECT_NEAR(moved.z, entry.direction.z * 3.0f * step, 1e-4f);

        // Paused (here by the console), the camera stays.
        game->console.Toggle();
        game->UpdateDebugCamera();
        EXPECT_NEAR(game->mainCamera->position.x, moved.x, 1e-6f);
        EXPECT_NEAR(game->mainCamera->position.z, moved.z, 1e-6f);
        game->console.Toggle();

        delete game->mainCamera;
        game->mainCamera = nullptr;
        delete game;
        // The input handler is destroyed for each case, so the next case starts from its own
        // single held key.
        NInputHandler::DestroyInstance();
    }
}

// ---- Files -------------------------------------------------------------------------

class DebugFiles : public GameObjectTest {
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        // Both home and the data folder point into the temporary folder, so the dump lands under
        // temp/data and nothing leaves the test.
        setenv("HOME", temp.path.c_str(), 1);
        setenv("XDG_DATA_HOME", (temp.path + "/data").c_str(), 1);
    }
    void TearDown() override
    {
        NLocMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
        GameObjectTest::TearDown();
    }
    TempFolder temp;
};

TEST_F(DebugFiles, StringTablesAreDumpedIntoLocalizationEnglish)
{
    NBaseGame* game = MakeGame();
    const std::string sources = temp.path + "/sources/";
    mkdir(sources.c_str(), 0700);
    // CRLF line ends, a comment line and a section; the dump must keep these bytes exactly, so the
    // table is written in binary mode with no newline translation.
    const std::string table = "; general\r\nFPS=FPS\r\n[Section]\r\nKey=Text\r\n";
    std::ofstream(sources + "General.txt", std::ios::binary) << table;
    NStreamMgr::GetInstance()->AddFolder(sources.c_str());
    NLocMgr* loc = NLocMgr::GetInstance();
    loc->AddStringFile("General.txt");
    // Registered, but no source folder holds it.
    loc->AddStringFile("Absent.txt");

    game->DumpStringTables();
    const std::string english = temp.path + "/data/YOTL/YOTL Base Game/Localization/English/";
    EXPECT_EQ(ReadTextFile(english + "General.txt"), table);
    EXPECT_FALSE(PathExists(english + "Absent.txt")) << "a file no source holds is skipped";

    bool reported = false;
    // Scans every console line: there must be one report for General and none that mentions
    // Absent.
    for (int line = 0; line < NGameConsole::kOutputLineCount; ++line) {
        const std::string text = game->console.GetOutputLine(line);
        if (text.find("String table \"General\" dumped to " + english + "General.txt") != std::string::npos)
            reported = true;
        EXPECT_EQ(text.find("Absent"), std::string::npos);
    }
    EXPECT_TRUE(reported);
}

TEST_F(DebugFiles, OpenURLOnlyLogsAndNeverRunsTheAddress)
{
    NBaseGame* game = MakeGame();
    game->widthWindowed = 640;
    game->heightWindowed = 480;
    game->videoFlags.fullscreen = true;
    const std::string marker = temp.path + "/opened";
    // Both addresses hold shell syntax that would create the marker file if it were run by a
    // shell.
    game->OpenURL(NString(("https://example.invalid/\"; touch " + marker + "; \"").c_str()));
    game->OpenURL(NString(("$(touch " + marker + ")").c_str()));
    // No marker means neither address was run as a command.
    EXPECT_FALSE(PathExists(marker));
    EXPECT_FALSE(game->videoFlags.fullscreen) << "full screen is left so the desktop would show";
}

TEST_F(DebugFiles, TheDebugNameHashFallsBackToTheHostName)
{
    class NamedGame : public NBaseGame {
    public:
        void SetNames(const char* host, const char* debugName)
        {
            hostName = NString(host);
            debugPCName = NString(debugName);
        }
    };
    NamedGame* game = new NamedGame();
    NCore::SetInstance(game);
    // An empty debug name makes the hash come from the host name, formatted as 0x followed by 8
    // hex digits.
    game->SetNames("build-host", "");
    const NString hostHash = game->GetDebugNameHash();
    EXPECT_STREQ(hostHash.c_str(), FormatTempString("0x%08x", HashStringPJW("build-host")));
    game->SetNames("build-host", "tester");
    EXPECT_STREQ(game->GetDebugNameHash().c_str(), FormatTempString("0x%08x", HashStringPJW("tester")));
    // Once a debug name is set, it replaces the host name, so the hash changes.
    EXPECT_STRNE(game->GetDebugNameHash().c_str(), hostHash.c_str());
}

TEST_F(DebugFiles, TheLibraryConfigurationListsTheFiveBanners)
{
    NBaseGame* game = MakeGame();
    // Five banners, one per library, each with the same three flags and ending in CRLF.
    EXPECT_STREQ(game->GetLibConfig().c_str(),
                 "YOTL Math:  _NQEL _FINALRELEASE _PLAT_MAC\r\n"
                 "YOTL Util:  _NQEL _FINALRELEASE _PLAT_MAC\r\n"
                 "YOTL Renderer:  _NQEL _FINALRELEASE _PLAT_MAC\r\n"
                 "YOTL Audio:  _NQEL _FINALRELEASE _PLAT_MAC\r\n"
                 "YOTL Game:  _NQEL _FINALRELEASE _PLAT_MAC\r\n");
}

}  // namespace
