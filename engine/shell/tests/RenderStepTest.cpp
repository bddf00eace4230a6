// The frame's drawing step against the real renderer on a real GL context
// (Xvfb): the order of presentation, the lost-device reset and the quit rule.

#include <GL/glew.h>

#include <gtest/gtest.h>

#include "engine/foundation/Color.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"
#include "engine/shell/Window.h"
#include "engine/shell/tests/ShellTestSupport.h"

namespace {

constexpr int kSize = 64;

class WindowedGame : public NBaseGame {
public:
    void AttachWindow(SDL_Window* sdlWindow) { window = new NWindowSub(sdlWindow); }
    ~WindowedGame() override { delete window; }
};

class RenderStep : public GameObjectTest {
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "no display: " << SDL_GetError();
        videoStarted = true;
        sdlWindow = SDL_CreateWindow("render step", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(sdlWindow, nullptr) << SDL_GetError();
        game = new WindowedGame();
        NCore::SetInstance(game);
        game->AttachWindow(sdlWindow);
        game->windowWidth = kSize;
        game->windowHeight = kSize;
        renderer = NRenderer::GetInstance();
        ASSERT_TRUE(renderer->Init(sdlWindow, kSize, kSize));

        // One pass that clears the back buffer to a known colour.
        NRenderPass* pass = renderer->CreateRenderPass(NHashedString("Clear Pass"));
        pass->clearColor = true;
        pass->alwaysClear = true;
        pass->clearColorValue = NColor32(255, 0, 0, 255);
    }

    void TearDown() override
    {
        NRenderer::DestroyInstance();
        delete game;
        NCore::SetInstance(nullptr);
        if (sdlWindow != nullptr)
            SDL_DestroyWindow(sdlWindow);
        if (videoStarted)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GameObjectTest::TearDown();
    }

    // The centre pixel of the back buffer, 0xRRGGBB.
    static uint32_t BackBufferCentre()
    {
        uint8_t rgba[4] = {};
        glReadBuffer(GL_BACK);
        glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
    }

    bool videoStarted = false;
    SDL_Window* sdlWindow = nullptr;
    WindowedGame* game = nullptr;
    NRenderer* renderer = nullptr;
};

TEST_F(RenderStep, DelayedPresentationShowsThePreviousFrameAndLeavesTheNewOneDrawn)
{
    game->delayPresentation = true;
    game->Render();
    // Drawn and not yet presented: the back buffer holds this frame.
    EXPECT_FALSE(renderer->presented);
    EXPECT_FALSE(renderer->sceneOpen);
    EXPECT_EQ(BackBufferCentre(), 0xFF0000u);

    game->delayPresentation = false;
    game->Render();
    EXPECT_TRUE(renderer->presented) << "presented after drawing";
}

TEST_F(RenderStep, ALostDeviceIsResetInsteadOfDrawing)
{
    game->delayPresentation = true;
    game->RequestScreenshot();
    renderer->SetDeviceLost(true);
    game->Render();
    EXPECT_FALSE(renderer->IsDeviceLost()) << "the device was reset";
    EXPECT_TRUE(renderer->presented) << "nothing was drawn";
    EXPECT_TRUE(game->IsScreenshotRequested()) << "no frame, no screenshot";

    // The next frame draws again and honours the request.
    game->Render();
    EXPECT_FALSE(renderer->presented);
    EXPECT_FALSE(game->IsScreenshotRequested());
}

TEST_F(RenderStep, NothingIsDrawnOnceQuitting)
{
    game->delayPresentation = true;
    NCore::SetQuitting(true);
    game->Render();
    EXPECT_TRUE(renderer->presented);
    EXPECT_FALSE(renderer->sceneOpen);
}

}  // namespace
