// Desktop-sized full screen with stretching: the frame is drawn at the
// back-buffer size and scaled over the whole window on present. A 64 x 48
// window stands for the desktop; the back buffer is 32 x 24. Pixels are read
// back from the window's back buffer after the scaling blit.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/renderer/tests/PixelColors.h"

namespace {

constexpr int kWindowWidth = NGLTestContext::kDefaultWidth;
constexpr int kWindowHeight = NGLTestContext::kDefaultHeight;
constexpr int kBackWidth = 32;
constexpr int kBackHeight = 24;
using pixelcolor::kBlue;
using pixelcolor::kRed;

// The renderer keeps a pointer to the flags: they must outlive each test.
NVideoFlags gStretched = [] {
    NVideoFlags flags;
    flags.fullscreen = true;
    flags.fullscreenWindowed = true;
    flags.fullscreenWindowedStretch = true;
    return flags;
}();
NVideoFlags gNotStretched = [] {
    NVideoFlags flags = gStretched;
    flags.fullscreenWindowedStretch = false;
    return flags;
}();
NVideoFlags gWindowed;

class StretchTest : public GLTest {
protected:
    void TearDown() override {
        Reset(kWindowWidth, kWindowHeight, &gWindowed);
        GLTest::TearDown();
    }

    void Reset(int width, int height, const NVideoFlags* flags) {
        bool exclusive = false;
        renderer()->ResetDevice(NGLTestContext::window, &width, &height, flags, &exclusive);
    }

    // Left half of the back buffer red, right half blue, through the
    // renderer's own back-buffer binding.
    void DrawHalves() {
        renderer()->SetBackBuffer();
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        const int width = viewport[2];
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, width / 2, viewport[3]);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(width / 2, 0, width - width / 2, viewport[3]);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    static uint32_t WindowPixel(int x, int y) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return NGLTestContext::ReadPixel(x, y);
    }

    static GLint DrawBinding() {
        GLint binding = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &binding);
        return binding;
    }
};

TEST_F(StretchTest, TheBackBufferIsScaledOverTheWholeWindow) {
    Reset(kBackWidth, kBackHeight, &gStretched);
    ASSERT_TRUE(renderer()->IsStretching());
    // Clear the window first so that an unscaled copy would leave black.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    DrawHalves();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kBackWidth);
    EXPECT_EQ(viewport[3], kBackHeight);
    EXPECT_EQ(GLuint(DrawBinding()), renderer()->GetBackBufferFramebuffer());

    renderer()->ResolveStretchBuffer();
    // The halves now split the whole window, far corners included.
    EXPECT_EQ(WindowPixel(2, 2), kRed);
    EXPECT_EQ(WindowPixel(28, kWindowHeight - 3), kRed);
    EXPECT_EQ(WindowPixel(36, 2), kBlue);
    EXPECT_EQ(WindowPixel(kWindowWidth - 3, kWindowHeight - 3), kBlue);
    // Drawing goes on into the stretch buffer after the blit.
    EXPECT_EQ(GLuint(DrawBinding()), renderer()->GetBackBufferFramebuffer());
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(StretchTest, OnlyDesktopSizedStretchingWithADifferentSizeUsesTheBuffer) {
    struct Case {
        const NVideoFlags* flags;
        int width;
        int height;
        bool stretching;
    };
    const Case cases[] = {
        {&gStretched, kBackWidth, kBackHeight, true},
        {&gNotStretched, kBackWidth, kBackHeight, false},
        {&gWindowed, kBackWidth, kBackHeight, false},
        {&gStretched, kWindowWidth, kWindowHeight, false},  // already the window's size
        {&gStretched, 40, 30, true},
    };
    for (const Case& entry : cases) {
        Reset(entry.width, entry.height, entry.flags);
        EXPECT_EQ(renderer()->IsStretching(), entry.stretching) << entry.width << " x " << entry.height;
        DrawHalves();
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], entry.width);
        EXPECT_EQ(GLuint(DrawBinding()), renderer()->GetBackBufferFramebuffer());
        if (!entry.stretching) {
            // Straight into the window: its own pixels, unscaled.
            EXPECT_EQ(WindowPixel(entry.width / 2 - 1, 0), kRed);
            EXPECT_EQ(WindowPixel(entry.width / 2, 0), kBlue);
        }
    }
    // Back to the window's size: the buffer is gone and drawing goes to the window.
    Reset(kWindowWidth, kWindowHeight, &gStretched);
    EXPECT_FALSE(renderer()->IsStretching());
    EXPECT_EQ(DrawBinding(), 0);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(StretchTest, RenderTargetsAndAFreshStartKeepTheStretchBufferAsTheBackBuffer) {
    Reset(kBackWidth, kBackHeight, &gStretched);
    ASSERT_TRUE(renderer()->IsStretching());
    {
        // Making a target binds its framebuffer for a moment; the back buffer
        // is bound again afterwards.
        NRenderTarget target(NHashedString("Stretch Test Target"), 16, 16, TEXTURE_FORMAT_RGBA, false, false);
        EXPECT_EQ(GLuint(DrawBinding()), renderer()->GetBackBufferFramebuffer());
    }

    // Start-up with the flags makes the buffer at once.
    renderer()->Shutdown();
    EXPECT_FALSE(renderer()->IsStretching());
    int width = kBackWidth;
    int height = kBackHeight;
    NUtilVector<NHashedString> warnings;
    ASSERT_TRUE(renderer()->Init(NGLTestContext::window, &width, &height, &gStretched, false, warnings));
    EXPECT_TRUE(renderer()->IsStretching());
    DrawHalves();
    renderer()->ResolveStretchBuffer();
    EXPECT_EQ(WindowPixel(kWindowWidth - 1, 0), kBlue);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

}  // namespace
