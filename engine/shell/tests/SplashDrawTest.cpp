// The studio splash against the real renderer on a real GL context (Xvfb):
// its logos join their render groups, the flat logo is drawn scaled to the
// picture's proportions and faded by the splash's timeline, and the end of the
// splash takes everything out of the groups again. The logo's effect is a
// stand-in from tests/fixtures/splash; the picture is made here.

#include <GL/glew.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioMgr.h"
#include "engine/foundation/Color.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/shell/SplashCinematic.h"
#include "engine/shell/tests/GameFlowTestSupport.h"
#include "engine/shell/tests/SplashTestSupport.h"

namespace {

const char kEffectFolder[] = QV_TEST_FIXTURES "/splash/";

// A uniform 4 x 2 picture (32-bit: blue, green, red, alpha bytes).
std::string LogoPicture(uint8_t red, uint8_t green, uint8_t blue)
{
    std::string bytes = "DDS ";
    auto u32 = [&](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(char((value >> shift) & 0xFF));
    };
    const uint32_t width = 4;
    const uint32_t height = 2;
    for (uint32_t value : {124u, 0x1007u, height, width, 0u, 0u, 0u})
        u32(value);
    bytes.append(44, '\0');
    for (uint32_t value : {32u, 0x40u, 0u, 32u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u, 0x1000u, 0u, 0u,
                           0u, 0u})
        u32(value);
    for (uint32_t pixel = 0; pixel < width * height; ++pixel) {
        bytes.push_back(char(blue));
        bytes.push_back(char(green));
        bytes.push_back(char(red));
        bytes.push_back(char(0xFF));
    }
    return bytes;
}

class SplashDrawTest : public SplashGLTest {
protected:
    void SetUp() override
    {
        SplashGLTest::SetUp();
        ASSERT_FALSE(content.path.empty());
        ASSERT_TRUE(content.Write("zlt.dds", LogoPicture(0x80, 0xC0, 0x40)));
        NStreamMgr::GetInstance()->AddFolder(kEffectFolder);
        NStreamMgr::GetInstance()->AddFolder(content.path.c_str());

        NRenderPass* pass = renderer()->CreateRenderPass(NHashedString("Splash Test Pass"));
        pass->clearColor = true;
        pass->alwaysClear = true;
        pass->clearColorValue = NColor32(0, 0, 0, 255);
        renderer()->CreateRenderGroup(game->GetDefaultTitleScreenGroupName());
        renderer()->CreateRenderGroup(game->GetDefaultGroupName());
        renderer()->AddGroupToPass(game->GetDefaultTitleScreenGroupName(), NHashedString("Splash Test Pass"));
    }

    void TearDown() override
    {
        SplashGLTest::TearDown();
        NStreamMgr::GetInstance()->RemoveFolder(content.path.c_str());
        NStreamMgr::GetInstance()->RemoveFolder(kEffectFolder);
    }

    // Draws the frame and reads a pixel (as 0xRRGGBBAA) before presenting.
    uint32_t DrawAndRead(int x, int y)
    {
        DrawFrameForReading();
        return NGLTestContext::ReadPixel(x, y);
    }

    uint32_t GroupSize(NHashedString group) { return renderer()->FindRenderGroup(group)->renderables.count; }

    FlowTempFolder content;
};

TEST_F(SplashDrawTest, TheFlatLogoFadesInAndOutAndLeavesItsGroupAtTheEnd)
{
    NZLTIntroSplashShiny* splash = new NZLTIntroSplashShiny();
    NSubroutineMgr* manager = NSubroutineMgr::GetInstance();
    manager->Start(splash, NHashedString(), -1);
    ASSERT_NE(splash->logoQuad, nullptr);
    ASSERT_NE(splash->logoMesh, nullptr);
    EXPECT_NE(splash->logoQuad->streamSet, nullptr);
    // No "zlt.m3d" here: the 3D logo stays empty and draws nothing.
    EXPECT_EQ(splash->logoMesh->streamSet, nullptr);
    EXPECT_EQ(GroupSize(game->GetDefaultTitleScreenGroupName()), 1u);
    EXPECT_EQ(GroupSize(game->GetDefaultGroupName()), 1u);

    // 64 x 48 is 4:3 and the picture 2:1: the logo covers x within +-0.927
    // and y within +-0.618 of the frame's centre.
    struct Sample {
        float time;
        uint8_t level;  // the fade, in bytes of the picture's channels
    };
    const Sample samples[] = {{0.5f, 0}, {1.79375f, 128}, {3.0f, 255}, {4.46f, 0}};
    float time = 0.0f;
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.time);
        manager->UpdateGameTimed(sample.time, sample.time - time);
        time = sample.time;
        ASSERT_TRUE(manager->IsChannelRunning(NHashedString("Intro Splash Cinematic")));
        auto scaled = [&](int channel) { return uint32_t((channel * sample.level + 127) / 255); };
        const uint32_t inside = DrawAndRead(32, 24);
        const uint32_t expectedInside = scaled(0x80) << 24 | scaled(0xC0) << 16 | scaled(0x40) << 8;
        for (int shift : {24, 16, 8}) {
            const int got = int((inside >> shift) & 0xFF);
            const int want = int((expectedInside >> shift) & 0xFF);
            EXPECT_NEAR(got, want, 3) << std::hex << inside;
        }
        // Inside near the left and right ends, outside above and beside.
        EXPECT_EQ(DrawAndRead(3, 24), inside);
        EXPECT_EQ(DrawAndRead(63, 24), 0x000000FFu);
        EXPECT_EQ(DrawAndRead(32, 44), 0x000000FFu);
        EXPECT_EQ(DrawAndRead(32, 3), 0x000000FFu);
    }
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));

    manager->UpdateGameTimed(4.6f, 0.6f);
    EXPECT_FALSE(manager->IsChannelRunning(NHashedString("Intro Splash Cinematic")));
    // The title page the end queued brings its own (hidden) quads to the
    // group; without it the group is empty again.
    NMenuMgr::DestroyInstance();
    EXPECT_EQ(GroupSize(game->GetDefaultTitleScreenGroupName()), 0u);
    EXPECT_EQ(GroupSize(game->GetDefaultGroupName()), 0u);
    EXPECT_EQ(DrawAndRead(32, 24), 0x000000FFu);
}

}  // namespace
