// Render targets on a real GL context: registration in the texture cache and
// the renderer, drawing into a target and reading it back, slot binding and
// the back buffer, resolution-following targets across a resolution change
// and device reset, and mip maps rebuilt when a drawn target is sampled.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/renderer/GLObject.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/tests/BaseGameTestAccess.h"
#include "engine/shell/tests/ScopedGameObject.h"

namespace {

// Each test must destroy every target it makes: SetUp records the GL object and cached texture
// counts, and TearDown demands the same counts and an empty target list. Depth test and culling
// are off so the fixed-function triangle is neither culled nor depth-rejected, and both are turned
// back on afterwards.
class RenderTargetTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        objectsBefore = NGLObjMgr::GetObjectCount();
        texturesBefore = NTexMgr::GetInstance()->GetTextureCount();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }
    void TearDown() override {
        // Binding the back buffer first leaves no target framebuffer bound while the checks run.
        renderer()->SetBackBuffer();
        EXPECT_EQ(renderer()->renderTargets.count, 0u);
        EXPECT_EQ(NTexMgr::GetInstance()->GetTextureCount(), texturesBefore);
        EXPECT_EQ(NGLObjMgr::GetObjectCount(), objectsBefore);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    }

    static void ClearTo(float red, float green, float blue, float alpha) {
        glClearColor(red, green, blue, alpha);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    static GLint Integer(GLenum name) {
        // -1 keeps a failed query from matching a real id or size.
        GLint value = -1;
        glGetIntegerv(name, &value);
        return value;
    }

    static std::vector<GLint> Viewport() {
        std::vector<GLint> viewport(4);
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        return viewport;
    }

    // Binds and then unbinds GL_TEXTURE_2D on the active unit; a level that does not exist reports
    // width 0, which the mip checks rely on.
    static GLint LevelWidth(const NGLObjectTexture* texture, int level) {
        GLint width = -1;
        glBindTexture(GL_TEXTURE_2D, texture->id);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glBindTexture(GL_TEXTURE_2D, 0);
        return width;
    }

    // Pixel (x, y) of a target's image, counted from its bottom row.
    static uint32_t TargetPixel(NRenderTarget& target, int x, int y) {
        // Exactly width * height RGBA bytes, bottom row first; one pixel is packed as 0xRRGGBBAA,
        // so opaque red is 0xFF0000FF.
        std::vector<uint8_t> pixels(size_t(target.width) * size_t(target.height) * 4);
        target.ReadPixels(pixels.data(), uint32_t(pixels.size()));
        const uint8_t* p = &pixels[(size_t(y) * size_t(target.width) + size_t(x)) * 4];
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }

    int objectsBefore = 0;
    int texturesBefore = 0;
};

TEST_F(RenderTargetTest, ANamedTargetIsFoundInTheTextureCache) {
    NTexMgr* cache = NTexMgr::GetInstance();
    {
        NRenderTarget named(NHashedString("Named Target"), 32, 16, TEXTURE_FORMAT_RGBA, false, false);
        NRenderTarget unnamed(NHashedString(), 8, 8, TEXTURE_FORMAT_RGB, false, false);
        ASSERT_NE(named.framebuffer, nullptr);
        ASSERT_NE(named.colourTexture, nullptr);
        ASSERT_NE(named.depthStencil, nullptr);
        EXPECT_TRUE(named.secondFlag);
        EXPECT_FALSE(named.drawnInto);
        EXPECT_TRUE(glIsFramebuffer(named.framebuffer->id));
        EXPECT_EQ(LevelWidth(named.colourTexture, 0), 32);

        NTexture* texture = cache->FindTexture(NHashedString("Named Target"));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->glTexture, named.colourTexture);
        EXPECT_EQ(texture->renderTarget, &named);
        // The cache entry leaves width at -1; the size is kept on the target.
        EXPECT_EQ(texture->width, -1);
        // Only the named target enters the cache: one new entry for two targets.
        EXPECT_EQ(cache->GetTextureCount(), texturesBefore + 1);

        // Targets register with the renderer in creation order.
        ASSERT_EQ(renderer()->renderTargets.count, 2u);
        EXPECT_EQ(renderer()->renderTargets[0], &named);
        EXPECT_EQ(renderer()->renderTargets[1], &unnamed);

        // A target that goes away must not stay the default target.
        renderer()->defaultRenderTarget = &unnamed;
    }
    // Destroying the default target cleared the renderer's pointer to it, and its name left the
    // cache.
    EXPECT_EQ(renderer()->defaultRenderTarget, nullptr);
    EXPECT_EQ(cache->FindTexture(NHashedString("Named Target")), nullptr);
}

TEST_F(RenderTargetTest, DrawingIntoATargetReadsBack) {
    NRenderTarget target(NHashedString("Drawn"), 16, 8, TEXTURE_FORMAT_RGBA, false, false);
    // Binding slot 0 marks the target drawn, binds its framebuffer and sets the renderer's target
    // size and viewport to 16 x 8.
    target.Bind(0);
    EXPECT_TRUE(target.drawnInto);
    EXPECT_EQ(GLuint(Integer(GL_DRAW_FRAMEBUFFER_BINDING)), target.framebuffer->id);
    EXPECT_EQ(renderer()->targetWidth, 16);
    EXPECT_EQ(renderer()->targetHeight, 8);
    EXPECT_EQ(Viewport(), std::vector<GLint>({0, 0, 16, 8}));

    ClearTo(0, 0, 1, 1);
    // A fixed-function triangle over the left half.
    glUseProgram(0);
    // Identity matrices make the vertices clip coordinates: the triangle covers pixel (0, 0) in
    // the bottom-left corner but not (15, 7) in the top-right, which keeps the blue clear.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_TRIANGLES);
    glColor4f(1, 0, 0, 1);
    glVertex2f(-1, -1);
    glVertex2f(0, -1);
    glVertex2f(-1, 3);
    glEnd();
    // Resets the current colour so later fixed-function drawing is not tinted red.
    glColor4f(1, 1, 1, 1);

    EXPECT_EQ(TargetPixel(target, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(TargetPixel(target, 15, 7), 0x0000FFFFu);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));

    // Never more than the image is copied.
    std::vector<uint8_t> roomy(16 * 8 * 4 + 16, 0xAB);
    // 512 bytes of image and 16 spare, all 0xAB: only the first 512 may change.
    target.ReadPixels(roomy.data(), uint32_t(roomy.size()));
    EXPECT_EQ(roomy[0], 0xFF);
    for (size_t i = 16 * 8 * 4; i < roomy.size(); ++i)
        EXPECT_EQ(roomy[i], 0xAB) << i;
    uint8_t few[6] = {0, 0, 0, 0, 0, 0x5A};
    // A 5-byte limit copies pixel 0 and the first byte of pixel 1, cutting mid-pixel; byte 5 keeps
    // its 0x5A.
    target.ReadPixels(few, 5);
    EXPECT_EQ(few[0], 0xFF);
    EXPECT_EQ(few[4], 0xFF);
    EXPECT_EQ(few[5], 0x5A);
}

TEST_F(RenderTargetTest, SlotsBindTheLastTargetWithTheFirstTargetsSize) {
    NRenderTarget first(NHashedString(), 20, 10, TEXTURE_FORMAT_RGBA, false, false);
    NRenderTarget second(NHashedString(), 8, 4, TEXTURE_FORMAT_RGBA, false, false);
    first.Bind(0);
    // The draw framebuffer follows the last slot bound, while size and viewport stay with slot 0's
    // 20 x 10.
    second.Bind(1);
    EXPECT_EQ(GLuint(Integer(GL_DRAW_FRAMEBUFFER_BINDING)), second.framebuffer->id);
    EXPECT_EQ(renderer()->targetWidth, 20);
    EXPECT_EQ(renderer()->targetHeight, 10);
    EXPECT_EQ(Viewport(), std::vector<GLint>({0, 0, 20, 10}));
    EXPECT_TRUE(second.drawnInto);

    // The back buffer is framebuffer 0 at the window's size.
    renderer()->SetBackBuffer();
    EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(renderer()->targetWidth, NGLTestContext::kDefaultWidth);
    EXPECT_EQ(Viewport(), std::vector<GLint>({0, 0, NGLTestContext::kDefaultWidth, NGLTestContext::kDefaultHeight}));
}

TEST_F(RenderTargetTest, AResolutionFollowingTargetTakesItsNewSizeAtTheReset) {
    const ScopedGameObject gameObject;
    NBaseGame* game = gameObject.get();
    ASSERT_NE(game, nullptr);
    // Width goes through the test access and height directly; both are put back to 0 at the end so
    // later tests do not inherit them.
    NBaseGameTestAccess::SetBackBufferWidth(*game, 1280);
    game->backBufferHeight = 720;
    {
        NResSensTarget half(NHashedString("Half Target"), TEXTURE_FORMAT_RGBA, false, false, 0.5f, 0.5f);
        NResSensTarget whole(NHashedString("Whole Target"), TEXTURE_FORMAT_RGB, true, false);
        // Factors of 0.5 give 1280 * 0.5 = 640 by 720 * 0.5 = 360; without factors both are 1.0.
        EXPECT_EQ(half.width, 640);
        EXPECT_EQ(half.height, 360);
        EXPECT_EQ(whole.width, 1280);
        EXPECT_EQ(whole.widthFactor, 1.0f);
        EXPECT_EQ(LevelWidth(half.colourTexture, 0), 640);
        ASSERT_EQ(game->resolutionSensitiveObjects.count, 2u);
        // Listed in creation order.
        EXPECT_EQ(game->resolutionSensitiveObjects[0], static_cast<NResolutionSensitive*>(&half));

        // The shell tells every listed object, then resets the renderer.
        for (uint32_t i = 0; i < game->resolutionSensitiveObjects.count; ++i)
            game->resolutionSensitiveObjects[i]->OnResolutionChanged(1919, 1081);
        // The new size is computed at once and truncated: 1919 * 0.5 = 959.5 gives 959 and 1081 *
        // 0.5 = 540.5 gives 540, while the texture keeps 640 until the reset.
        EXPECT_EQ(half.width, 959);
        EXPECT_EQ(half.height, 540);
        EXPECT_EQ(LevelWidth(half.colourTexture, 0), 640);  // not before the reset
        // The reset rebuilds each following target's texture at its stored size, and the cache
        // entry follows the target's texture.
        renderer()->ResetDevice(NGLTestContext::window, NGLTestContext::kDefaultWidth,
                                NGLTestContext::kDefaultHeight);
        EXPECT_EQ(LevelWidth(half.colourTexture, 0), 959);
        EXPECT_EQ(LevelWidth(whole.colourTexture, 0), 1919);
        NTexture* texture = NTexMgr::GetInstance()->FindTexture(NHashedString("Half Target"));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->glTexture, half.colourTexture);

        // The new image draws and reads back at its new size.
        half.Bind(0);
        ClearTo(0, 1, 0, 1);
        // (958, 539) is the top-right pixel of the 959 x 540 image.
        EXPECT_EQ(TargetPixel(half, 958, 539), 0x00FF00FFu);
        renderer()->SetBackBuffer();
    }
    // Destroyed targets leave the game's list.
    EXPECT_EQ(game->resolutionSensitiveObjects.count, 0u);
    NBaseGameTestAccess::SetBackBufferWidth(*game, 0);
    game->backBufferHeight = 0;
}

TEST_F(RenderTargetTest, AResetKeepsTheReferencesOthersHoldOnATargetTexture) {
    NTexMgr* cache = NTexMgr::GetInstance();
    const NHashedString name("Sampled Target");
    {
        NRenderTarget target(name, 8, 8, TEXTURE_FORMAT_RGBA, false, false);
        // A material takes a reference on the target's key.
        NTexture* held = renderer()->LoadTexture("not-loaded.dds", name);
        EXPECT_EQ(held->renderTarget, &target);
        EXPECT_EQ(cache->GetRefCount(name), 2);

        renderer()->ResetDevice(NGLTestContext::window, NGLTestContext::kDefaultWidth,
                                NGLTestContext::kDefaultHeight);
        // The reset keeps both references.
        EXPECT_EQ(cache->GetRefCount(name), 2);
        // Releasing one leaves the entry alive on the target's own reference; the target's
        // destruction drops the last one and removes it.
        renderer()->ReleaseTexture(name);
        NTexture* still = cache->FindTexture(name);
        ASSERT_NE(still, nullptr);
        EXPECT_EQ(still->glTexture, target.colourTexture);
        EXPECT_EQ(cache->GetRefCount(name), 1);
    }
    EXPECT_EQ(cache->FindTexture(name), nullptr);
}

TEST_F(RenderTargetTest, AMipMappedTargetRebuildsItsMipsWhenSampledAfterDrawing) {
    NRenderTarget target(NHashedString("Mipped Target"), 8, 8, TEXTURE_FORMAT_RGBA, true, false);
    NRenderTarget plain(NHashedString("Plain Target"), 8, 8, TEXTURE_FORMAT_RGBA, false, false);
    plain.Bind(0);
    ClearTo(1, 0, 0, 1);
    target.Bind(0);
    ClearTo(1, 0, 0, 1);
    renderer()->SetBackBuffer();
    // Drawing alone builds no mips: level 1 does not exist yet.
    EXPECT_EQ(LevelWidth(target.colourTexture, 1), 0);  // only level 0 so far

    // Texture parameters are set while a technique pass's program is current.
    SamplerParamProgram sampling("tex", 1);
    ASSERT_NE(sampling.program, 0u) << NGLTestContext::Error();
    // Sampling a target without mip maps builds none and leaves drawnInto set.
    renderer()->SetShaderParamTexture(&sampling.handle, NTextureRef(NHashedString("Plain Target")));
    EXPECT_EQ(LevelWidth(plain.colourTexture, 1), 0);
    EXPECT_TRUE(plain.drawnInto);

    renderer()->SetShaderParamTexture(&sampling.handle, NTextureRef(NHashedString("Mipped Target")));
    // Sampling the mip-mapped target after drawing builds its chain, 8 halving to 4 at level 1,
    // and clears drawnInto.
    EXPECT_EQ(LevelWidth(target.colourTexture, 1), 4);
    EXPECT_FALSE(target.drawnInto);
    std::vector<uint8_t> level(4 * 4 * 4);
    glBindTexture(GL_TEXTURE_2D, target.colourTexture->id);
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Leaves unit 0 active for later tests.
    glActiveTexture(GL_TEXTURE0);
    // Level 1 comes from the red clear, so its first pixel starts 255 then 0.
    EXPECT_EQ(level[0], 255);
    EXPECT_EQ(level[1], 0);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

}  // namespace
