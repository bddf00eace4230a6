#pragma once
// Helpers for the tests of the game window and the engine's render graph: a
// private X server, a game object whose window the test can reach, and the
// log lines a test produced.
//
// Why a private X server: the test suite runs in parallel under one shared
// Xvfb. These tests make shown, desktop-sized and exclusive full-screen
// windows and move the pointer; on the shared display they would take the
// keyboard focus from the tests that type with xdotool. So the first test
// that needs a display starts its own Xvfb (the display number comes back
// through -displayfd), and SDL's video runs on it until the process ends.
// The desktop there is always kDesktopWidth x kDesktopHeight.

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/Entity.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/MessageBox.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/GlyphSet.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/PassMaterials.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/Texture.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/Window.h"
#include "engine/shell/tests/ConsoleTestSupport.h"
#include "engine/shell/tests/ShellTestSupport.h"
#include "engine/shell/tests/XvfbSupport.h"

constexpr int kDesktopWidth = 1280;
constexpr int kDesktopHeight = 1024;

class PrivateXServer {
public:
    // Starts the server once per process and points DISPLAY and SDL's video
    // at it; false with the reason in Error() when that fails.
    static bool Start()
    {
        // A test with an X server of its own brings SDL's video down at its
        // end; the next test here starts it again on this server.
        if (started)
            return SDL_WasInit(SDL_INIT_VIDEO) != 0 || StartVideo();
        if (!error.empty())
            return false;
        const std::string screen = std::to_string(kDesktopWidth) + "x" + std::to_string(kDesktopHeight) + "x24";
        std::string display;
        serverPid = xvfbtest::StartXvfb(screen, display);
        if (serverPid < 0) {
            error = "Xvfb did not start (is the xvfb package installed?)";
            return false;
        }
        serverDisplay = display;
        atexit(Stop);
        started = true;
        return StartVideo();
    }

    static const std::string& Error() { return error; }

private:
    // Kept up until the process ends: closing the display unloads Mesa's
    // driver, whose own globals would then read as leaks.
    static bool StartVideo()
    {
        setenv("DISPLAY", serverDisplay.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (!xvfbtest::StartSDLVideoOnDisplay()) {
            error = std::string("SDL video: ") + SDL_GetError();
            return false;
        }
        return true;
    }

    static void Stop()
    {
        xvfbtest::StopXvfb(serverPid);
        serverPid = -1;
    }

    static inline bool started = false;
    static inline pid_t serverPid = -1;
    static inline std::string serverDisplay;
    static inline std::string error;
};

// The engine's pre-HUD material, remembering the FXAA level it was made for
// and counting the live ones.
class RecordedPreHUDMaterial : public NPreHUDPassMaterial {
public:
    explicit RecordedPreHUDMaterial(int level) : NPreHUDPassMaterial(level), fxaa(level) { ++live; }
    ~RecordedPreHUDMaterial() override { --live; }
    int fxaa;
    static inline int live = 0;
};

// A game object that hands its window to the test and closes it at the end
// (the shutdown sequence would do that in the program).
class WindowTestGame : public NBaseGame {
public:
    ~WindowTestGame() override { CloseWindow(); }

    NWindowSub* GetWindowWrapper() const { return window; }

    // The depth backdrop as a game would choose it.
    bool GameWantsDepthBackdrop() override { return wantsDepthBackdrop; }
    NEntity* GetNewDepthBackdropEntity() override { return makesDepthBackdrop ? new NEntity() : nullptr; }
    bool wantsDepthBackdrop = true;
    bool makesDepthBackdrop = false;

    NMaterial* GetNewPreHUDPassMaterial() override { return new RecordedPreHUDMaterial(videoFlags.fxaa); }

    // The sprite quad and material as a game would give them; none, as in
    // the engine, until a test sets them.
    NMesh* GetSpriteRenderableTemplate() override { return spriteTemplate; }
    NMaterial* GetSpriteRenderableMaterial() override { return spriteMaterial; }
    NMesh* spriteTemplate = nullptr;
    NMaterial* spriteMaterial = nullptr;

    void CloseWindow()
    {
        if (window == nullptr)
            return;
        if (window->window != nullptr)
            SDL_DestroyWindow(window->window);
        delete window;
        window = nullptr;
    }
};

// The lines of the log file from line index `from` on, without their time
// stamps ("%010.4f: " is 12 bytes).
inline std::vector<std::string> ReadLogLines(size_t from = 0)
{
    char folder[kMaxPathBufferSize];
    NCore* core = NCore::GetInstance();
    std::vector<std::string> lines;
    if (core == nullptr ||
        !GetUserFolderPath(folder, sizeof(folder), core->GetLocalAppDataPathName(), core->GetLogsFolderName(), false))
        return lines;
    std::ifstream in(std::string(folder) + "Log.txt", std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        lines.push_back(line.size() >= 12 ? line.substr(12) : line);
        start = end + 2;
    }
    if (from >= lines.size())
        return {};
    return std::vector<std::string>(lines.begin() + long(from), lines.end());
}

inline std::vector<std::string> KeepLinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            kept.push_back(line);
    }
    return kept;
}

// A logging game object on the private display, with the desktop size that
// pre-initialisation would have cached. The window itself is up to the test.
class WindowedGameTest : public GameObjectTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PrivateXServer::Start()) << PrivateXServer::Error();
        GameObjectTest::SetUp();
        NLogger::DestroyInstance();
        NSetHeadless(true);
        game = NewGame();
        NCore::SetInstance(game);
        game->doLogging = true;
        game->desktopWidth = kDesktopWidth;
        game->desktopHeight = kDesktopHeight;
        game->pixelSize = 1.0f;
    }

    void TearDown() override
    {
        if (game != nullptr) {
            game->ReleaseEngineAssets();
            game->DestroyMappedEntities(false);
        }
        NGlyphSetMgr::DestroyInstance();
        NShaderMgr::DestroyInstance();
        NRenderer::DestroyInstance();
        NTexMgr::DestroyInstance();
        if (game != nullptr)
            game->CloseWindow();
        GameObjectTest::TearDown();
        NLogger::DestroyInstance();
    }

    // Stores the settings as "Config.ini" would, without applying them.
    void Configure(int windowedWidth, int windowedHeight, int fullscreenWidth, int fullscreenHeight, bool fullscreen,
                   bool fullscreenWindowed, bool stretch)
    {
        game->widthWindowed = windowedWidth;
        game->heightWindowed = windowedHeight;
        game->widthFullscreen = fullscreenWidth;
        game->heightFullscreen = fullscreenHeight;
        game->videoFlags.fullscreen = fullscreen;
        game->videoFlags.fullscreenWindowed = fullscreenWindowed;
        game->videoFlags.fullscreenWindowedStretch = stretch;
        game->videoFlags.vsync = false;
    }

    // What init does for the window: the resolution, the window, the renderer.
    void OpenWindowAndRenderer()
    {
        game->SetCurrentScreenRes();
        game->setupWindowClass();
        game->setupWindow();
        ASSERT_NE(game->GetSDLWindow(), nullptr) << SDL_GetError();
        NUtilVector<NHashedString> warnings;
        ASSERT_TRUE(NRenderer::GetInstance()->Init(game->GetSDLWindow(), &game->windowWidth, &game->windowHeight,
                                                   &game->videoFlags, false, warnings));
    }

    // Hands SDL everything the X server did for the requests made so far.
    // On X11, SDL reads the usable bounds from a root window property: the
    // reply comes only after the server has handled every earlier request,
    // and the events those caused are queued by then; one pump delivers
    // them. No window manager runs here, so nothing else moves a window.
    static void Settle()
    {
        SDL_Rect usable;
        SDL_GetDisplayUsableBounds(0, &usable);
        SDL_PumpEvents();
    }

    // Settles until the condition on the window's own state holds; false
    // only if it never does (the deadline guards against a hang).
    static bool SettleUntil(const std::function<bool()>& condition)
    {
        const Uint64 deadline = SDL_GetTicks64() + kHangGuardMilliseconds;
        for (;;) {
            Settle();
            if (condition())
                return true;
            if (SDL_GetTicks64() > deadline)
                return false;
            SDL_Delay(1);
        }
    }

    static constexpr Uint64 kHangGuardMilliseconds = 300 * 1000;

    size_t LogLineCount() const { return ReadLogLines().size(); }

    // The game object of the test; a test that needs the game's own
    // start-up steps (its controls, say) makes a subclass.
    virtual WindowTestGame* NewGame() { return new WindowTestGame(); }

    TempUserFolder folder;
    WindowTestGame* game = nullptr;
};

// The engine's render graph as start-up builds it, without the assets.
inline void CreateRenderGraph(NBaseGame& game)
{
    game.SetPreHUDDefaultRenderTarget();
    game.CreateRenderPasses();
    game.SetFinalDefaultRenderTarget();
    game.CreateHUDRenderPasses();
    game.SetActualDefaultRenderTarget();
    game.CreateFinalRenderPass();
    game.CreateRenderGroups();
    game.AssignGroupsToPasses();
}

// A 320 x 240 window (full-screen windowed, stretched) and its renderer, with
// the engine's own effects, textures and font mounted as the build packs them.
class EngineContentWindowTest : public WindowedGameTest {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    static constexpr const char* kEnginePack = QV_BINARY_DIR "/bin/Engine.ypk";

    void SetUp() override
    {
        WindowedGameTest::SetUp();
        if (HasFatalFailure())
            return;
        NStreamMgr::GetInstance()->AddPackFile(kEnginePack);
        ASSERT_TRUE(NStreamMgr::GetInstance()->Exists("Font_Tahoma_8_256.uv", NStreamMgr::LOOKUP_PACKS))
            << "no engine pack at " << kEnginePack;
        Configure(kWidth, kHeight, kDesktopWidth, kDesktopHeight, false, true, true);
        OpenWindowAndRenderer();
    }

    void TearDown() override
    {
        WindowedGameTest::TearDown();
        NStreamMgr::GetInstance()->RemovePackFile(kEnginePack);
    }

    // Every pass draws once; the back buffer comes back before any swap as
    // RGBA bytes, top row first.
    static std::vector<uint8_t> RenderAndReadBack()
    {
        NRenderer* renderer = NRenderer::GetInstance();
        renderer->BeginScene();
        renderer->RenderStage(NHashedString());
        renderer->EndScene();
        std::vector<uint8_t> bottomUp(size_t(kWidth) * kHeight * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<uint8_t> topDown(bottomUp.size());
        const size_t row = size_t(kWidth) * 4;
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(bottomUp.begin() + ptrdiff_t(size_t(kHeight - 1 - y) * row), row,
                        topDown.begin() + ptrdiff_t(size_t(y) * row));
        return topDown;
    }

    // The RGBA bytes of one pixel of a read-back, (0, 0) at the top left.
    static const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        return &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
    }
};

// The engine's render graph and assets at the size of a room (256 x 224
// back-buffer pixels, one room unit a pixel), stepped as the run loop steps
// from the test's clock, one fixed tick a frame, with the engine's controls
// reading the test's key state. Base is EngineContentWindowTest or a fixture
// built on it.
template <class Base>
class RoomWindowTestOf : public Base {
protected:
    static constexpr int kRoomWidth = 256;
    static constexpr int kRoomHeight = 224;
    typedef std::vector<uint8_t> Pixels;

    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure())
            return;
        NBaseGame* game = this->game;
        CreateRenderGraph(*game);
        game->LoadEngineAssets();
        game->SetAllVideoOptions(kRoomWidth, kRoomHeight);
        ASSERT_EQ(game->GetBackBufferWidth(), kRoomWidth);
        ASSERT_EQ(game->backBufferHeight, kRoomHeight);
        game->SetFrameClock(&this->clock);
        game->SetStartupThrottleReached(true);
        game->fixedEngineFPS = 0.0f;
        // One fixed tick a frame, so every press reaches the input tick.
        game->fixedGameFPS = 0.0f;
        game->minGameFPS = 0.0f;
        game->UpdateFrameRateSteps();
        game->CreateControls();
        game->SetUpDefaultControlBindings();
        NInputHandler::GetInstance()->SetStateSource(&keys);
    }

    void TearDown() override
    {
        if (NInputHandler* input = NInputHandler::PeekInstance())
            input->SetStateSource(nullptr);
        Base::TearDown();
    }

    // One iteration of the run loop up to drawing, 1/60 s long, with these
    // keys held.
    void Frame(std::initializer_list<int> held = {})
    {
        keys = CompleteInputState();
        for (int scancode : held)
            keys.keys[scancode] = 1;
        this->clock.nextDelta = 1.0f / 60.0f;
        NBaseGame* game = this->game;
        game->BeginFrame();
        for (int32_t tick = 0; tick < game->GetStepCount(); ++tick)
            game->FixedTick();
        game->FrameUpdate();
        game->TickGameTimeGroup();
    }

    // Frames until the condition holds; how many it took, or -1.
    int FramesUntil(const std::function<bool()>& condition, int most = 120)
    {
        for (int frame = 1; frame <= most; ++frame) {
            Frame();
            if (condition())
                return frame;
        }
        return -1;
    }

    // Every pass draws; the back buffer before any swap, bottom row first.
    static Pixels Draw()
    {
        NRenderer* renderer = NRenderer::GetInstance();
        renderer->BeginScene();
        renderer->RenderStage(NHashedString());
        renderer->EndScene();
        Pixels pixels(size_t(kRoomWidth) * kRoomHeight * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kRoomWidth, kRoomHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // RGB of a room point, (0, 0) at the top left.
    static std::vector<int> At(const Pixels& pixels, int x, int y)
    {
        const uint8_t* p = &pixels[(size_t(kRoomHeight - 1 - y) * kRoomWidth + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    static void ExpectNear(const std::vector<int>& rgb, const std::vector<int>& expected, int tolerance)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[size_t(i)], expected[size_t(i)], tolerance) << "channel " << i;
    }

    CompleteInputState keys;
};

using RoomWindowTest = RoomWindowTestOf<EngineContentWindowTest>;
