// The studio splash's own content, as built into "Engine.ypk": both logo
// effects compile and link on a real GL context (Xvfb) and their settings
// agree with their GLSL; the splash drawn with the packed effects, picture and
// mesh shows the logo picture texel for texel at full fade and the lit 3D
// logo at its peak; the stinger "zlt.wav" reads through the WAV code with the
// mixer's format, its length and a decaying chord that ends in silence.

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/WaveFile.h"
#include "engine/foundation/Color.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/tests/EffectCheckSupport.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/shell/SplashCinematic.h"
#include "engine/shell/tests/GameFlowTestSupport.h"
#include "engine/shell/tests/SplashTestSupport.h"

namespace {

constexpr const char* kEnginePack = QV_BINARY_DIR "/bin/Engine.ypk";

// A 4:3 frame large enough that the picture's bands span several pixels.
constexpr int kFrameWidth = 256;
constexpr int kFrameHeight = 192;

// Mounts the pack; false when the build made none or it lacks the splash.
bool MountEnginePack()
{
    NStreamMgr::GetInstance()->AddPackFile(kEnginePack);
    return NStreamMgr::GetInstance()->Exists("__YOTL_ZLT_GLSL.xml", NStreamMgr::LOOKUP_PACKS);
}

void UnmountEnginePack() { NStreamMgr::GetInstance()->RemovePackFile(kEnginePack); }

// ---- Effects -----------------------------------------------------------------

// Everything that can be wrong with the technique a material chose, as
// readable lines.
std::vector<std::string> CheckTechnique(const char* effect, NShader* shader, NTechnique* technique)
{
    const std::string prefix = std::string(effect) + ": ";
    if (shader == nullptr || shader->effect == nullptr)
        return {prefix + "not loaded (no technique list)"};
    if (technique == nullptr || technique->glTechnique == nullptr || technique->glTechnique->passes.count == 0)
        return {prefix + "the material's technique is missing or has no passes"};
    return effectcheck::CheckTechniquePasses(prefix, *technique);
}

class SplashEffectsTest : public GLTest {
protected:
    void TearDown() override { UnmountEnginePack(); }
};

TEST_F(SplashEffectsTest, BothLogoMaterialsFindTheirEffectsAndTexturesInThePack)
{
    ASSERT_TRUE(MountEnginePack()) << kEnginePack << " is not built or lacks the splash effects";
    {
        NZLTMaterial logo;
        for (const std::string& problem : CheckTechnique("__YOTL_ZLT.fxo", logo.shader, logo.defaultTechnique))
            ADD_FAILURE() << problem;
        ASSERT_NE(logo.texture, nullptr);
        EXPECT_EQ(logo.texture->width, 256);
        EXPECT_EQ(logo.texture->height, 128);

        ZLT_Mesh_Material mesh;
        for (const std::string& problem :
             CheckTechnique("__YOTL_ZLT_Mesh.fxo", mesh.shader, mesh.defaultTechnique))
            ADD_FAILURE() << problem;
        ASSERT_NE(mesh.texture, nullptr);
        EXPECT_EQ(mesh.texture->width, 64);
        EXPECT_EQ(mesh.texture->height, 64);
    }
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

// ---- The splash drawn ------------------------------------------------------------

class SplashContentDrawTest : public SplashGLTest {
protected:
    static void SetUpTestSuite() { NGLTestContext::Open(kFrameWidth, kFrameHeight); }

    void SetUp() override
    {
        SplashGLTest::SetUp();
        ASSERT_TRUE(MountEnginePack()) << kEnginePack << " is not built or lacks the splash effects";

        // The world first (cleared, with depth), then the title screen's
        // group over it, as the engine's passes draw them.
        NRenderPass* world = renderer()->CreateRenderPass(NHashedString("Splash Content World Pass"));
        world->clearColor = true;
        world->alwaysClear = true;
        world->clearColorValue = NColor32(0, 0, 0, 255);
        renderer()->CreateRenderPass(NHashedString("Splash Content Title Pass"));
        renderer()->CreateRenderGroup(game->GetDefaultGroupName());
        renderer()->CreateRenderGroup(game->GetDefaultTitleScreenGroupName());
        renderer()->AddGroupToPass(game->GetDefaultGroupName(), NHashedString("Splash Content World Pass"));
        renderer()->AddGroupToPass(game->GetDefaultTitleScreenGroupName(), NHashedString("Splash Content Title Pass"));
    }

    void TearDown() override
    {
        SplashGLTest::TearDown();
        UnmountEnginePack();
    }

    // Starts the splash and runs it on to the given time in one update.
    NZLTIntroSplashShiny* StartSplashAt(float time)
    {
        NZLTIntroSplashShiny* splash = new NZLTIntroSplashShiny();
        NSubroutineMgr::GetInstance()->Start(splash, NHashedString(), -1);
        NSubroutineMgr::GetInstance()->UpdateGameTimed(time, time);
        return splash;
    }

    // Draws the frame and reads it back (RGBA, bottom row first) before presenting.
    std::vector<uint8_t> DrawFrame()
    {
        DrawFrameForReading();
        return NGLTestContext::ReadPixels(0, 0, kFrameWidth, kFrameHeight);
    }

    static const uint8_t* Pixel(const std::vector<uint8_t>& frame, int x, int y)
    {
        return &frame[(size_t(y) * kFrameWidth + size_t(x)) * 4];
    }
    static bool IsBackground(const uint8_t* pixel) { return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0; }
};

TEST_F(SplashContentDrawTest, AtFullFadeThePictureIsShownTexelForTexel)
{
    // 3 s in: the flat logo fully shown, the 3D logo faded out.
    NZLTIntroSplashShiny* splash = StartSplashAt(3.0f);
    ASSERT_TRUE(NSubroutineMgr::GetInstance()->IsChannelRunning(NHashedString("Intro Splash Cinematic")));
    ASSERT_NE(splash->logoQuad, nullptr);
    ASSERT_NE(splash->logoMesh, nullptr);
    EXPECT_NE(splash->logoMesh->streamSet, nullptr) << "zlt.m3d did not load from the pack";
    EXPECT_NE(NAudioMgr::GetInstance()->FindSound(NHashedString("ZLT Stinger")), nullptr);
    EXPECT_TRUE(splash->stingerPlayed);
    const NVec4 fade = splash->GetModColor();
    ASSERT_EQ(fade.x, 1.0f);
    ASSERT_EQ(splash->GetMeshModColor().x, 0.0f);

    // The picture's texels as GL holds them (row 0 at texture coordinate 0).
    NTexture* picture = static_cast<NZLTMaterial*>(splash->logoQuad->material)->texture;
    ASSERT_NE(picture, nullptr);
    const int texWidth = picture->width;
    const int texHeight = picture->height;
    const uint8_t* locked = static_cast<const uint8_t*>(picture->Lock(0));
    ASSERT_NE(locked, nullptr);
    const std::vector<uint8_t> texels(locked, locked + size_t(texWidth) * size_t(texHeight) * 4);
    picture->Unlock(0);

    const std::vector<uint8_t> frame = DrawFrame();
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));

    // The 2:1 picture on a 4:3 frame: x within +-0.927 and y within +-0.618,
    // the top of the quad at texture row 0.
    const float halfWidth = 2.0f / (4.0f / 3.0f) * 0.618f;
    const float halfHeight = 0.618f;
    int compared = 0;
    int shown = 0;
    int mismatches = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const uint8_t* pixel = Pixel(frame, x, y);
            const float clipX = (float(x) + 0.5f) / kFrameWidth * 2.0f - 1.0f;
            const float clipY = (float(y) + 0.5f) / kFrameHeight * 2.0f - 1.0f;
            const float u = (clipX / halfWidth + 1.0f) * 0.5f;
            const float v = (1.0f - clipY / halfHeight) * 0.5f;
            if (u < -0.01f || u > 1.01f || v < -0.01f || v > 1.01f) {
                if (!IsBackground(pixel) && ++mismatches <= 5)
                    ADD_FAILURE() << "drawn outside the logo at " << x << "," << y;
                continue;
            }
            shown += IsBackground(pixel) ? 0 : 1;
            // Only where the filter reads one colour: every texel around the
            // sample point alike.
            const int texelX = int(std::floor(u * texWidth - 0.5f));
            const int texelY = int(std::floor(v * texHeight - 0.5f));
            if (texelX < 1 || texelY < 1 || texelX + 2 >= texWidth || texelY + 2 >= texHeight)
                continue;
            const uint8_t* centre = &texels[(size_t(texelY) * texWidth + size_t(texelX)) * 4];
            bool uniform = true;
            for (int dy = -1; dy <= 2 && uniform; ++dy)
                for (int dx = -1; dx <= 2 && uniform; ++dx)
                    uniform = std::equal(centre, centre + 4,
                                         &texels[(size_t(texelY + dy) * texWidth + size_t(texelX + dx)) * 4]);
            if (!uniform)
                continue;
            ++compared;
            // Premultiplied by its cover over the black frame.
            for (int channel = 0; channel < 3; ++channel) {
                const int want = (centre[channel] * centre[3] + 127) / 255;
                if (std::abs(int(pixel[channel]) - want) > 3 && ++mismatches <= 5)
                    ADD_FAILURE() << "at " << x << "," << y << " channel " << channel << ": " << int(pixel[channel])
                                  << ", the picture gives " << want;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(compared, kFrameWidth * kFrameHeight / 8) << "too few even stretches to compare";
    // The emblem fills most of its rectangle.
    EXPECT_GT(shown, int(halfWidth * halfHeight * kFrameWidth * kFrameHeight / 4 * 0.6f));

    NSubroutineMgr::GetInstance()->UpdateGameTimed(4.6f, 1.6f);
    EXPECT_FALSE(NSubroutineMgr::GetInstance()->IsChannelRunning(NHashedString("Intro Splash Cinematic")));
    EXPECT_EQ(NAudioMgr::GetInstance()->FindSound(NHashedString("ZLT Stinger")), nullptr);
}

TEST_F(SplashContentDrawTest, AtItsPeakThe3DLogoShowsItsLitFrontInTheMiddleOfTheFrame)
{
    // 1.475 s in: the 3D logo fully shown; the camera nearly in front of it.
    // Only the world pass draws, so the faint flat logo stays out of it.
    NZLTIntroSplashShiny* splash = StartSplashAt(1.475f);
    ASSERT_NE(splash->logoMesh, nullptr);
    ASSERT_NE(splash->logoMesh->streamSet, nullptr) << "zlt.m3d did not load from the pack";
    ASSERT_NEAR(splash->GetMeshModColor().x, 1.0f, 1e-4f);
    renderer()->FindRenderGroup(game->GetDefaultTitleScreenGroupName())->enabled = false;

    const std::vector<uint8_t> frame = DrawFrame();
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));

    int drawn = 0;
    std::vector<int> brightness;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const uint8_t* pixel = Pixel(frame, x, y);
            if (IsBackground(pixel))
                continue;
            ++drawn;
            brightness.push_back(pixel[0] + pixel[1] + pixel[2]);
        }
    }
    for (int x = 0; x < kFrameWidth; ++x) {
        EXPECT_TRUE(IsBackground(Pixel(frame, x, 0))) << x;
        EXPECT_TRUE(IsBackground(Pixel(frame, x, kFrameHeight - 1))) << x;
    }
    EXPECT_GT(drawn, kFrameWidth * kFrameHeight / 10);
    EXPECT_LT(drawn, kFrameWidth * kFrameHeight * 3 / 4);
    ASSERT_FALSE(brightness.empty());
    // Front faces take the key light and the highlight (a median of about
    // 300 here); with the wrong faces culled, the far faces seen from inside
    // take only the dim fill (about 60).
    std::nth_element(brightness.begin(), brightness.begin() + brightness.size() / 2, brightness.end());
    EXPECT_GT(brightness[brightness.size() / 2], 180);
}

// ---- The stinger -------------------------------------------------------------------

class SplashStingerTest : public ::testing::Test {
protected:
    void TearDown() override { UnmountEnginePack(); }
};

TEST_F(SplashStingerTest, TheStingerIsAShortDecayingChordInTheMixersFormat)
{
    ASSERT_TRUE(MountEnginePack()) << kEnginePack << " is not built or lacks the splash effects";
    NWaveFile stinger;
    ASSERT_TRUE(stinger.Open("zlt.wav"));
    const NWaveHeader& header = stinger.GetHeader();
    EXPECT_EQ(header.formatTag, NWaveHeader::kFormatPCM);
    EXPECT_EQ(header.channels, 2u);
    EXPECT_EQ(header.sampleRate, 44100u);
    EXPECT_EQ(header.bitsPerSample, 16u);
    EXPECT_EQ(header.blockAlign, 4u);
    EXPECT_EQ(header.byteRate, 44100u * 4u);
    // 1.6 s of frames, all of them in the file.
    constexpr uint32_t kFrames = 70560;
    EXPECT_EQ(header.dataChunkSize, kFrames * 4);
    ASSERT_EQ(stinger.GetDataLength(), kFrames * 4);

    stinger.Prepare(false);
    ASSERT_EQ(stinger.GetPreparedBufferSize(), kFrames * 4);
    std::vector<int16_t> samples(kFrames * 2, 12345);
    stinger.FillInitial(reinterpret_cast<uint8_t*>(samples.data()), kFrames * 4);

    // Loudness in tenths of a second, and the peak.
    auto rms = [&](uint32_t firstFrame, uint32_t frameCount) {
        double sum = 0.0;
        for (uint32_t i = firstFrame * 2; i < (firstFrame + frameCount) * 2; ++i)
            sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / (frameCount * 2));
    };
    int peak = 0;
    for (int16_t sample : samples)
        peak = std::max(peak, std::abs(int(sample)));
    EXPECT_GT(peak, 32767 / 2) << "loud enough to hear over the music";
    EXPECT_LT(peak, 32767) << "not clipped";

    // Starts from silence, sounds at once, fades steadily, ends in silence.
    EXPECT_EQ(samples[0], 0);
    EXPECT_EQ(samples[1], 0);
    const uint32_t tenth = 4410;
    double previous = rms(0, tenth);
    EXPECT_GT(previous, 32767 * 0.1);
    for (uint32_t step = 1; step < 15; ++step) {
        const double level = rms(step * tenth, tenth);
        EXPECT_LT(level, previous) << "at " << step / 10.0 << " s";
        previous = level;
    }
    EXPECT_LT(rms(14 * tenth, tenth), rms(0, tenth) / 4);
    for (uint32_t i = (kFrames - 44) * 2; i < kFrames * 2; ++i)
        EXPECT_LE(std::abs(int(samples[i])), 16) << "frame " << i / 2;

    // Both channels carry the chord, not the same signal: the notes are spread.
    double difference = 0.0;
    for (uint32_t frame = 0; frame < tenth * 3; ++frame)
        difference += std::abs(int(samples[frame * 2]) - int(samples[frame * 2 + 1]));
    EXPECT_GT(difference / (tenth * 3), 100.0);
}

}  // namespace
