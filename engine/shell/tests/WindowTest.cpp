// The game window end to end on a real X server (a private Xvfb with a
// 1280 x 1024 desktop) with the renderer's OpenGL context on it: windowed,
// desktop full screen and exclusive full screen as the options say, the
// window's size and place, the "SDLDEBUG: " log lines, switching modes, the
// mouse mapping with SDL's real pointer, a zero-sized setting, and sizes no
// window can take.

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/renderer/RenderGraph.h"
#include "engine/shell/tests/WindowTestSupport.h"

namespace {

struct WindowState {
    int x = 0, y = 0;
    int width = 0, height = 0;
    int drawableWidth = 0, drawableHeight = 0;
    uint32_t fullscreenFlags = 0;  // SDL_WINDOW_FULLSCREEN or SDL_WINDOW_FULLSCREEN_DESKTOP, or 0
};

WindowState ReadWindow(SDL_Window* window)
{
    WindowState state;
    SDL_GetWindowPosition(window, &state.x, &state.y);
    SDL_GetWindowSize(window, &state.width, &state.height);
    SDL_GL_GetDrawableSize(window, &state.drawableWidth, &state.drawableHeight);
    state.fullscreenFlags = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    return state;
}

bool HasSize(const WindowState& state, int width, int height)
{
    return state.width == width && state.height == height;
}

bool HasDrawableSize(const WindowState& state, int width, int height)
{
    return HasSize(state, width, height) && state.drawableWidth == width && state.drawableHeight == height;
}

class WindowTest : public WindowedGameTest {
protected:
    // Settles until the game's window passes the check (the test's own
    // expectations then say what differs, should it never).
    bool SettleUntilWindow(const std::function<bool(const WindowState&)>& check)
    {
        return SettleUntil([&] { return check(ReadWindow(game->GetSDLWindow())); });
    }
};

TEST_F(WindowTest, WindowedWindowHasACompatibilityContextAndIsCentred)
{
    Configure(800, 600, kDesktopWidth, kDesktopHeight, false, true, true);
    OpenWindowAndRenderer();
    SettleUntilWindow([](const WindowState& s) {
        return HasSize(s, 800, 600) && s.x == (kDesktopWidth - 800) / 2 && s.y == (kDesktopHeight - 600) / 2;
    });

    SDL_Window* window = game->GetSDLWindow();
    EXPECT_STREQ(SDL_GetWindowTitle(window), game->GetProjectName());
    const uint32_t flags = SDL_GetWindowFlags(window);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);
    const WindowState state = ReadWindow(window);
    EXPECT_EQ(state.fullscreenFlags, 0u);
    EXPECT_EQ(state.width, 800);
    EXPECT_EQ(state.height, 600);
    EXPECT_EQ(state.x, (kDesktopWidth - 800) / 2);
    EXPECT_EQ(state.y, (kDesktopHeight - 600) / 2);

    // Fixed-function drawing needs the compatibility profile.
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE((profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0 || strstr(version, "Compatibility") != nullptr)
        << version;
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24);

    // A new windowed size resizes the window where it stands and resets the
    // renderer to the new drawable size.
    game->SetAllVideoOptions(1024, 768);
    SettleUntilWindow([](const WindowState& s) { return HasDrawableSize(s, 1024, 768); });
    const WindowState resized = ReadWindow(window);
    EXPECT_EQ(resized.width, 1024);
    EXPECT_EQ(resized.height, 768);
    EXPECT_EQ(resized.drawableWidth, 1024);
    EXPECT_EQ(resized.drawableHeight, 768);
    EXPECT_EQ(resized.x, state.x) << "a placed window is not re-centred";
    EXPECT_EQ(NRenderer::GetInstance()->backBufferWidth, 1024);
    EXPECT_EQ(NRenderer::GetInstance()->backBufferHeight, 768);
}

// Each mode as set by one SetAllVideoOptions: the SDL window and the
// "SDLDEBUG: " lines, pre-reset then post-reset.
struct ModeCase {
    const char* what;
    int width, height;
    bool fullscreen, fullscreenWindowed, stretch;
    WindowState window;  // position not checked
    std::vector<std::string> sdlDebugLines;
};

TEST_F(WindowTest, EachModeMakesItsWindowAndLogsItsSteps)
{
    const std::string maybe = "SDLDEBUG: Setting fullscreen mode to windowed, maybe?";
    const std::string size = "SDLDEBUG: Setting window size.";
    const std::string stretched = "SDLDEBUG: Setting window size AND we're fullscreen windowed.";
    const std::string desktopWindowed = "SDLDEBUG: Nope, fullscreen windowed!";
    const std::string exclusive = "SDLDEBUG: Nope, exclusive fullscreen!";
    const std::string sizeDesktop = "SDLDEBUG: Setting window size to 1280x1024.";
    const std::string size1024 = "SDLDEBUG: Setting window size to 1024x768.";
    const std::string size640 = "SDLDEBUG: Setting window size to 640x480.";

    const ModeCase cases[] = {
        {"windowed",
         1024, 768, false, true, true,
         {0, 0, 1024, 768, 1024, 768, 0},
         {maybe, size, size1024,                      // pre-reset
          size, size1024, maybe, size, size1024}},    // post-reset: the placed window is only resized
        {"desktop full screen, stretched",
         640, 480, true, true, true,
         {0, 0, kDesktopWidth, kDesktopHeight, kDesktopWidth, kDesktopHeight, SDL_WINDOW_FULLSCREEN_DESKTOP},
         {maybe, desktopWindowed, size, stretched, sizeDesktop,
          size, stretched, sizeDesktop, maybe, desktopWindowed, size, stretched, sizeDesktop}},
        // The window is asked for 640 x 480, then desktop full screen; a
        // desktop's window manager makes it cover the screen, the bare X
        // server here keeps the size asked for, so the size is not checked.
        {"desktop full screen, not stretched",
         640, 480, true, true, false,
         {0, 0, 0, 0, 0, 0, SDL_WINDOW_FULLSCREEN_DESKTOP},
         {maybe, desktopWindowed, size, size640,
          size, size640, maybe, desktopWindowed, size, size640}},
        {"exclusive full screen",
         kDesktopWidth, kDesktopHeight, true, false, true,
         {0, 0, kDesktopWidth, kDesktopHeight, kDesktopWidth, kDesktopHeight, SDL_WINDOW_FULLSCREEN},
         {maybe, exclusive, size, sizeDesktop,
          maybe, exclusive, size, sizeDesktop}},
    };

    Configure(800, 600, kDesktopWidth, kDesktopHeight, false, true, true);
    OpenWindowAndRenderer();
    Settle();
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same windowed, placed window.
        game->SetAllVideoOptions(800, 600, false, false, true, true, 0, 0);
        SettleUntilWindow([](const WindowState& s) { return s.fullscreenFlags == 0 && HasDrawableSize(s, 800, 600); });

        const size_t before = LogLineCount();
        game->SetAllVideoOptions(c.width, c.height, false, c.fullscreen, c.fullscreenWindowed, c.stretch, 0, 0);
        SettleUntilWindow([&](const WindowState& s) {
            return s.fullscreenFlags == c.window.fullscreenFlags &&
                   (c.window.width == 0 || HasDrawableSize(s, c.window.width, c.window.height));
        });
        EXPECT_EQ(KeepLinesStartingWith(ReadLogLines(before), "SDLDEBUG: "), c.sdlDebugLines);

        const WindowState state = ReadWindow(game->GetSDLWindow());
        EXPECT_EQ(state.fullscreenFlags, c.window.fullscreenFlags);
        if (c.window.width > 0) {
            EXPECT_EQ(state.width, c.window.width);
            EXPECT_EQ(state.height, c.window.height);
            EXPECT_EQ(state.drawableWidth, c.window.drawableWidth);
            EXPECT_EQ(state.drawableHeight, c.window.drawableHeight);
        }
        EXPECT_EQ(game->GetBackBufferWidth(), c.width);
        EXPECT_EQ(game->backBufferHeight, c.height);
    }
}

TEST_F(WindowTest, DesktopSizedStartOpensAtTheDesktopSize)
{
    Configure(800, 600, 640, 480, true, true, true);
    OpenWindowAndRenderer();
    SettleUntilWindow(
        [](const WindowState& s) { return HasSize(s, kDesktopWidth, kDesktopHeight) && s.x == 0 && s.y == 0; });
    const WindowState state = ReadWindow(game->GetSDLWindow());
    EXPECT_EQ(state.width, kDesktopWidth);
    EXPECT_EQ(state.height, kDesktopHeight);
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.y, 0);
    // The game still renders at the full-screen size it was given.
    EXPECT_EQ(game->windowWidth, 640);
    EXPECT_EQ(game->windowHeight, 480);
    EXPECT_EQ(game->GetBackBufferWidth(), 640);
    EXPECT_EQ(game->backBufferHeight, 480);
    EXPECT_TRUE(game->IsDesktopSized());
}

// SDL reports the desktop's size for a desktop full-screen window, when it is
// shown and when it resizes. Stretched, the game keeps drawing at the
// full-screen size the player chose (and keeps that setting); unstretched,
// the window's size is what it draws at.
TEST_F(WindowTest, ADesktopSizedWindowsResizeEventKeepsAStretchedFullScreenSize)
{
    struct Case {
        bool stretch;
        int drawnWidth, drawnHeight;
    };
    const Case cases[] = {{true, 640, 480}, {false, kDesktopWidth, kDesktopHeight}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stretch ? "stretched" : "not stretched");
        Configure(800, 600, 640, 480, true, true, c.stretch);
        if (game->GetSDLWindow() == nullptr)
            OpenWindowAndRenderer();
        else
            game->ReapplyVideoOptions();
        SettleUntilWindow([](const WindowState& s) { return HasSize(s, kDesktopWidth, kDesktopHeight); });

        SDL_Event resized;
        SDL_zero(resized);
        resized.type = SDL_WINDOWEVENT;
        resized.window.event = SDL_WINDOWEVENT_RESIZED;
        resized.window.windowID = SDL_GetWindowID(game->GetSDLWindow());
        resized.window.data1 = kDesktopWidth;
        resized.window.data2 = kDesktopHeight;
        ASSERT_EQ(SDL_PushEvent(&resized), 1) << SDL_GetError();
        EXPECT_TRUE(game->PumpEvents());

        EXPECT_EQ(game->widthFullscreen, c.drawnWidth);
        EXPECT_EQ(game->heightFullscreen, c.drawnHeight);
        EXPECT_EQ(game->GetBackBufferWidth(), c.drawnWidth);
        EXPECT_EQ(game->backBufferHeight, c.drawnHeight);
        EXPECT_EQ(NRenderer::GetInstance()->backBufferWidth, c.drawnWidth);
        EXPECT_EQ(NRenderer::GetInstance()->IsStretching(), c.stretch);
        const WindowState state = ReadWindow(game->GetSDLWindow());
        EXPECT_EQ(state.drawableWidth, kDesktopWidth);
        EXPECT_EQ(state.drawableHeight, kDesktopHeight);
    }
}

TEST_F(WindowTest, ToggleFullscreenGoesToTheDesktopAndBack)
{
    Configure(800, 600, kDesktopWidth, kDesktopHeight, false, true, false);
    OpenWindowAndRenderer();
    Settle();

    game->ToggleFullscreen();
    SettleUntilWindow([](const WindowState& s) {
        return s.fullscreenFlags == SDL_WINDOW_FULLSCREEN_DESKTOP && HasSize(s, kDesktopWidth, kDesktopHeight);
    });
    WindowState state = ReadWindow(game->GetSDLWindow());
    EXPECT_EQ(state.fullscreenFlags, uint32_t(SDL_WINDOW_FULLSCREEN_DESKTOP));
    EXPECT_EQ(state.width, kDesktopWidth);
    EXPECT_EQ(state.height, kDesktopHeight);
    EXPECT_EQ(NRenderer::GetInstance()->backBufferWidth, kDesktopWidth);

    game->ToggleFullscreen();
    SettleUntilWindow([](const WindowState& s) { return s.fullscreenFlags == 0 && HasSize(s, 800, 600); });
    state = ReadWindow(game->GetSDLWindow());
    EXPECT_EQ(state.fullscreenFlags, 0u);
    EXPECT_EQ(state.width, 800);
    EXPECT_EQ(state.height, 600);
    EXPECT_EQ(NRenderer::GetInstance()->backBufferWidth, 800);
}

TEST_F(WindowTest, MousePositionComesBackInBackBufferPixels)
{
    Configure(800, 600, kDesktopWidth, kDesktopHeight, false, true, true);
    game->pixelSize = 2.0f;
    OpenWindowAndRenderer();
    game->SetAllVideoOptions(800, 600);
    Settle();
    ASSERT_EQ(game->GetBackBufferWidth(), 400);
    ASSERT_EQ(game->backBufferHeight, 300);

    struct Case {
        int windowX, windowY;
        float pixelX, pixelY, normalisedX, normalisedY;
    };
    const Case cases[] = {
        {400, 300, 200.0f, 150.0f, 0.0f, 0.0f},
        {0, 0, 0.0f, 0.0f, -1.0f, 1.0f},
        {600, 450, 300.0f, 225.0f, 0.5f, -0.5f},
    };
    for (const Case& c : cases) {
        SDL_WarpMouseInWindow(game->GetSDLWindow(), c.windowX, c.windowY);
        SettleUntil([&] {
            int x = -1;
            int y = -1;
            SDL_GetMouseState(&x, &y);
            return x == c.windowX && y == c.windowY;
        });
        const NVec2 pixel = game->GetMousePosition(false);
        EXPECT_NEAR(pixel.x, c.pixelX, 1e-3f) << c.windowX << "," << c.windowY;
        EXPECT_NEAR(pixel.y, c.pixelY, 1e-3f) << c.windowX << "," << c.windowY;
        const NVec2 normalised = game->GetMousePosition(true);
        EXPECT_NEAR(normalised.x, c.normalisedX, 1e-5f);
        EXPECT_NEAR(normalised.y, c.normalisedY, 1e-5f);
    }
}

TEST_F(WindowTest, ZeroSizedSettingsStillGiveAWindow)
{
    Configure(0, -4, kDesktopWidth, kDesktopHeight, false, true, true);
    OpenWindowAndRenderer();
    Settle();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(game->GetSDLWindow(), &width, &height);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(game->windowWidth, 1);
    EXPECT_EQ(game->backBufferHeight, 1);
    const std::vector<std::string> lines = KeepLinesStartingWith(ReadLogLines(), "SDLDEBUG: Setting window size to");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "SDLDEBUG: Setting window size to 1x1.");
}

TEST_F(WindowTest, AWindowThatCannotBeMadeAtItsSavedSizeFallsBackToTheDefault)
{
    // The desktop is unknown here, so nothing limits the saved size before
    // SDL refuses it; the registered defaults are the smallest window.
    game->desktopWidth = -1;
    game->desktopHeight = -1;
    NConfigFile::Clear();
    game->registerConfigVars();
    Configure(20000, 600, 640, 480, false, true, true);
    OpenWindowAndRenderer();
    Settle();

    int width = 0;
    int height = 0;
    SDL_GetWindowSize(game->GetSDLWindow(), &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_EQ(game->widthWindowed, 320);
    const std::vector<std::string> lines = ReadLogLines();
    EXPECT_EQ(KeepLinesStartingWith(lines, "setupWindow: SDL_CreateWindow failed: ").size(), 1u);
    EXPECT_EQ(KeepLinesStartingWith(lines, "setupWindow: falling back to the default sizes, 320 x 240 windowed").size(),
              1u);
    NConfigFile::Clear();
}

TEST_F(WindowTest, OnceTheRendererRunsNoSizeIsLargerThanItCanDraw)
{
    Configure(800, 600, kDesktopWidth, kDesktopHeight, false, true, true);
    OpenWindowAndRenderer();
    const int maxSize = NRenderer::GetInstance()->GetMaxRenderSize();
    ASSERT_GE(maxSize, 2048) << "a GL 2.1 driver draws at least this";
    ASSERT_LT(maxSize, 2000000000);

    // Stretched full screen renders at the full-screen size: only GL limits it.
    game->widthFullscreen = 2000000000;
    game->heightFullscreen = maxSize / 2;
    game->widthWindowed = 2000000000;
    game->LimitVideoSizes();
    EXPECT_EQ(game->widthFullscreen, maxSize);
    EXPECT_EQ(game->heightFullscreen, maxSize / 2);
    EXPECT_EQ(game->widthWindowed, std::min(maxSize, kDesktopWidth));

    // "applyvideooptions" after a huge windowed width: the window and the
    // targets are made at the limited size.
    game->widthWindowed = 2000000000;
    game->ReapplyVideoOptions();
    SettleUntilWindow([](const WindowState& s) { return HasSize(s, kDesktopWidth, 600); });
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(game->GetSDLWindow(), &width, &height);
    EXPECT_EQ(width, kDesktopWidth);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(game->GetBackBufferWidth(), kDesktopWidth);
}

TEST_F(WindowTest, WindowOperationsWithoutAWindowDoNothing)
{
    Configure(800, 600, kDesktopWidth, kDesktopHeight, false, true, true);
    game->SetCurrentScreenRes();
    EXPECT_FALSE(game->HasWindow());
    game->ApplyWindowMode(false);
    game->ResizeWindow();
    game->CenterWindow();
    game->ReleaseWindowGrab();
    game->ActivateWindow(false);
    EXPECT_FALSE(game->HasWindow());
    EXPECT_EQ(game->GetSDLWindow(), nullptr);
    EXPECT_TRUE(KeepLinesStartingWith(ReadLogLines(), "SDLDEBUG: Setting fullscreen").empty())
        << "ApplyWindowMode does nothing without a window";
}

}  // namespace
