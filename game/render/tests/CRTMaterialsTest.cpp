// What the pipeline's materials hand their effects, asked of the materials
// the real start-up built: the NTSC phase, the persistence, the frame fits
// and letterbox, the overscan and light, the glow and the pre-HUD effects,
// and the guards against a hand-edited "Config.ini".

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/entities/DefaultEntitiesHost.h"
#include "engine/foundation/InstalledHost.h"
#include "engine/renderer/Mesh.h"
#include "engine/shell/tests/BaseGameTestAccess.h"
#include "engine/shell/tests/ShellTestSupport.h"
#include "game/render/CRTMaterials.h"
#include "game/render/DefaultRenderHost.h"
#include "game/render/PostMaterials.h"
#include "game/render/tests/RenderTestSupport.h"

namespace {

using materialtest::Answer;
using materialtest::Ask;
using rendertest::GameStartTest;
using rendertest::ExpectVector;

// True only when all four components are finite; the zero-input checks at the end of the fit test
// use it on vectors a hand-edited 0 could otherwise turn into inf or NaN.
bool Finite(const NVec4& value)
{
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z) && std::isfinite(value.w);
}

// Each test starts the real game at 640 by 480 and reads parameters from the materials start-up
// attached to the pipeline quads, so the answers come from the actual wiring rather than from
// freshly built materials.
class CRTMaterialsTest : public GameStartTest {
protected:
    void SetUp() override
    {
        GameStartTest::SetUp();
        StartGame(640, 480);
    }

    // Dereferences without a null check, so it relies on start-up having given the asked quad a
    // material.
    NMaterial& Material(PipelineQuadIndex index) { return *game->GetRenderObjects().quads[index].material; }
    // The static_cast is unchecked; it holds only while start-up puts a CompositeMaterial on the
    // composite quad.
    CompositeMaterial& Composite() { return static_cast<CompositeMaterial&>(Material(PIPELINE_QUAD_COMPOSITE)); }
    // The same unchecked cast, for the quad used when the tube simulation is off.
    NMaterial& NoCRT() { return *static_cast<NMaterial*>(game->GetRenderObjects().noCRTQuad->material); }
};

TEST_F(CRTMaterialsTest, TheNTSCPhaseAlternatesOnlyWithVerticalSyncAndNoScreenshot)
{
    // StartGame in SetUp can skip or fail; returning here keeps the test off a game that never
    // started, and each test below opens the same way.
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case {
        const char* name;
        bool vsync;
        bool screenshot;
        float blend;
        float whenFalse;
        float whenTrue;
    };
    // With vertical sync on and no screenshot pending, the two frames get blend / 2 and 1 - blend
    // / 2. For blend 0.35, frameSelect true gives 0.175 and false gives 0.825. Otherwise both
    // frames read 0.5 whatever the blend.
    const Case cases[] = {
        {"no vertical sync", false, false, 0.35f, 0.5f, 0.5f},
        {"screenshot pending", true, true, 0.0f, 0.5f, 0.5f},
        {"blend 0", true, false, 0.0f, 1.0f, 0.0f},
        {"blend 0.35", true, false, 0.35f, 0.825f, 0.175f},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        game->videoFlags.vsync = entry.vsync;
        game->GetSettings().ntscBlend = entry.blend;
        // The request is set or cleared in every case, so a screenshot asked for in one case
        // cannot leak into the next.
        if (entry.screenshot)
            game->RequestScreenshot();
        else
            game->ClearScreenshotRequest();
        Composite().frameSelect = false;
        EXPECT_FLOAT_EQ(Ask(Composite(), "NTSCLerp").floatValue, entry.whenFalse);
        Composite().frameSelect = true;
        EXPECT_FLOAT_EQ(Ask(Composite(), "NTSCLerp").floatValue, entry.whenTrue);
    }
    // Cleared once more so the pending screenshot does not outlast the loop.
    game->ClearScreenshotRequest();

    // The frame that is not written this frame is last frame's.
    Composite().frameSelect = true;
    // With frameSelect true the composite reads frame 1 as the previous frame. The screen quad
    // also reads frame 1 here, because its own frameSelect is still unset.
    EXPECT_EQ(Ask(Composite(), "prevFrameMap").textureValue, NHashedString("Composite Frame 1"));
    EXPECT_EQ(Ask(Material(PIPELINE_QUAD_SCREEN), "compFrameMap").textureValue, NHashedString("Composite Frame 1"));
    // The tube materials keep a frameSelect of their own, apart from the composite's. Each must be
    // set before its frame switches to 2.
    static_cast<CRTBaseMaterial&>(Material(PIPELINE_QUAD_SCREEN)).frameSelect = true;
    static_cast<CRTBaseMaterial&>(Material(PIPELINE_QUAD_MONITOR)).frameSelect = true;
    EXPECT_EQ(Ask(Material(PIPELINE_QUAD_SCREEN), "compFrameMap").textureValue, NHashedString("Composite Frame 2"));
    EXPECT_EQ(Ask(Material(PIPELINE_QUAD_MONITOR), "compFrameMap").textureValue, NHashedString("Composite Frame 2"));
}

TEST_F(CRTMaterialsTest, PersistenceFollowsThePersSettingsOrTheStaticsGrey)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Persistence is pers times persColor, component by component: 0.5 × (1, 0.75, 0.5, 0.25)
    // gives (0.5, 0.375, 0.25, 0.125).
    game->GetSettings().pers = 0.5f;
    game->GetSettings().persColor = NVec4(1.0f, 0.75f, 0.5f, 0.25f);
    ExpectVector(Ask(Composite(), "Tuning_Persistence").vectorValue, 0.5f, 0.375f, 0.25f, 0.125f);
    // Compared against the setting itself, so whatever start-up loaded must pass through
    // unchanged.
    EXPECT_FLOAT_EQ(Ask(Material(PIPELINE_QUAD_NTSC), "Tuning_Strength").floatValue, game->GetSettings().ntscLUTBlend);

    // The attract static on screen, no menu: a grey 0.25; on the CRT option
    // page the settings hold again.
    ASSERT_NE(game->GetRenderObjects().quads[PIPELINE_QUAD_STATIC].mesh, nullptr);
    // The real static quad is made visible and then hidden again at the end, where the
    // settings-driven value must come back.
    NMesh& staticQuad = *game->GetRenderObjects().quads[PIPELINE_QUAD_STATIC].mesh;
    staticQuad.visible = true;
    ExpectVector(Ask(Composite(), "Tuning_Persistence").vectorValue, 0.25f, 0.25f, 0.25f, 1.0f);
    // With the CRT option page open, the settings win even while the static shows.
    game->GetRenderObjects().crtMenuOpen = true;
    ExpectVector(Ask(Composite(), "Tuning_Persistence").vectorValue, 0.5f, 0.375f, 0.25f, 0.125f);
    game->GetRenderObjects().crtMenuOpen = false;
    staticQuad.visible = false;
    ExpectVector(Ask(Composite(), "Tuning_Persistence").vectorValue, 0.5f, 0.375f, 0.25f, 0.125f);
}

TEST_F(CRTMaterialsTest, TheFrameFitsTheTubeAndTheLetterboxTheWindow)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // With a pixel aspect of 1.1428572, each tube keeps full width and scales the height to
    // 0.97959191. The offset (1 - 0.97959191) / 2 = 0.010204 centres the picture.
    game->GetSettings().pixelAspectRatio = 1.1428572f;
    for (PipelineQuadIndex tube : {PIPELINE_QUAD_SCREEN, PIPELINE_QUAD_MONITOR}) {
        ExpectVector(Ask(Material(tube), "UVScalar").vectorValue, 1.0f, 0.97959191f, 0.0f, 0.0f);
        ExpectVector(Ask(Material(tube), "UVOffset").vectorValue, 0.0f, 0.010204047f, 0.0f, 0.0f);
    }

    struct Case {
        const char* name;
        float aspect;
        float scalarX, scalarY, offsetX, offsetY;
    };
    // On the stretched axis the offset is always (1 - scalar) / 2. At 16:9, x widens to 1.3611109
    // and shifts by -0.18055546. At 5:4, y stretches to 1.044898 and shifts by -0.022449.
    const Case cases[] = {
        {"16:9", 16.0f / 9.0f, 1.3611109f, 1.0f, -0.18055546f, 0.0f},
        {"5:4", 5.0f / 4.0f, 1.0f, 1.044898f, 0.0f, -0.022449017f},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        NVec4 scalar;
        NVec4 offset;
        ComputeNoCRTLetterbox(entry.aspect, game->GetSettings().pixelAspectRatio, scalar, offset);
        ExpectVector(scalar, entry.scalarX, entry.scalarY, 0.0f, 0.0f);
        ExpectVector(offset, entry.offsetX, entry.offsetY, 0.0f, 0.0f);
    }
    // Here the two vectors only need to be answered; their values are traced in the next test.
    EXPECT_EQ(Ask(NoCRT(), "compFrameMap").textureValue, NHashedString("Clean Frame"));
    EXPECT_TRUE(Ask(NoCRT(), "PixelToFrame").answered);
    EXPECT_TRUE(Ask(NoCRT(), "PictureQuad").answered);

    // Tuning_Overscan is the reciprocal of the setting, so 2 becomes 0.5.
    game->GetSettings().overscan = 2.0f;
    EXPECT_FLOAT_EQ(Ask(Material(PIPELINE_QUAD_SCREEN), "Tuning_Overscan").floatValue, 0.5f);
    game->GetSettings().lightPosX = 5.0f;
    game->GetSettings().lightPosY = -10.0f;
    // The light position is rearranged, not copied: lightPosX 5 and lightPosY -10 come out as
    // (-10, -5, 10, 0).
    ExpectVector(Ask(Material(PIPELINE_QUAD_SCREEN), "Tuning_LightPos").vectorValue, -10.0f, -5.0f, 10.0f, 0.0f);
    game->GetSettings().borderBrightness = 0.06f;
    // The border brightness fills the first three channels and leaves the fourth at 0.
    ExpectVector(Ask(Material(PIPELINE_QUAD_MONITOR), "MonitorColor").vectorValue, 0.06f, 0.06f, 0.06f, 0.0f);
    // Only the camera's x is passed on; the other three components read 0.
    ExpectVector(Ask(Material(PIPELINE_QUAD_SCREEN), "camPos").vectorValue, game->GetCamera()->position.x, 0.0f,
                 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(Ask(Material(PIPELINE_QUAD_SCREEN), "invNearFarPlaneDepth").floatValue, 1.0f / 4999.0f);

    // A hand-edited 0 never reaches a shader as inf or NaN.
    game->GetSettings().overscan = 0.0f;
    // Both divisors are zeroed together, so one pass covers the overscan reciprocal and the tube
    // fit.
    game->GetSettings().pixelAspectRatio = 0.0f;
    EXPECT_TRUE(std::isfinite(Ask(Material(PIPELINE_QUAD_SCREEN), "Tuning_Overscan").floatValue));
    for (const char* name : {"UVScalar", "UVOffset"})
        EXPECT_TRUE(Finite(Ask(Material(PIPELINE_QUAD_SCREEN), name).vectorValue)) << name;
    // The window aspect feeds the no-CRT placement; zeroing it puts that path under the same
    // guard.
    game->aspect = 0.0f;
    for (const char* name : {"PixelToFrame", "PictureQuad"})
        EXPECT_TRUE(Finite(Ask(NoCRT(), name).vectorValue)) << name;
}

// Without the tube the frame's place in the target: a pixel's place turned
// into frame pixels, and the quad shaded (the frame's area and a pixel more
// each side, within the target).
TEST_F(CRTMaterialsTest, TheLetterboxedFramesPlaceAndQuadInTheTarget)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Each case gives where the frame's top-left and bottom-right corners should land in target
    // pixels, and the clip-space quad expected around them.
    struct Case {
        const char* name;
        int width, height;
        float overscan;  // the factor: 1 / the setting
        float frameLeft, frameTop;      // target pixels from the bottom-left corner
        float frameRight, frameBottom;  // where the frame's corners lie
        NVec4 quad;
    };
    // At 16:9 the frame is 720 × 1.1428572² ≈ 940.4 target pixels wide, which leaves a side bar of
    // about 169.8 pixels.
    const float left16x9 = (1280.0f - 720.0f * 1.1428572f * 1.1428572f) / 2.0f;
    // At 5:4 the frame is 1000 / 1.1428572² = 765.625 pixels tall, which leaves about 17.19 pixels
    // above and below.
    const float top5x4 = (800.0f - 1000.0f / (1.1428572f * 1.1428572f)) / 2.0f;
    const Case cases[] = {
        {"16:9", 1280, 720, 1.0f, left16x9, 720.0f, 1280.0f - left16x9, 0.0f,
         NVec4(left16x9 / 640.0f - 1.0f - 1.0f / 640.0f, -1.0f, 1.0f - left16x9 / 640.0f + 1.0f / 640.0f, 1.0f)},
        {"5:4", 1000, 800, 1.0f, 0.0f, 800.0f - top5x4, 1000.0f, top5x4,
         NVec4(-1.0f, top5x4 / 400.0f - 1.0f - 1.0f / 400.0f, 1.0f, 1.0f - top5x4 / 400.0f + 1.0f / 400.0f)},
        // Twice the overscan setting: the frame's middle half fills the height.
        {"16:9, overscan 2", 1280, 720, 0.5f, 640.0f - (640.0f - left16x9) * 2.0f, 1080.0f,
         640.0f + (640.0f - left16x9) * 2.0f, -360.0f, NVec4(-1.0f, -1.0f, 1.0f, 1.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NVec4 pixelToFrame;
        NVec4 quad;
        // A target pixel x maps to frame pixel x × pixelToFrame.x + pixelToFrame.z, and y maps the
        // same way through y and w. The frame's top sits at the target's larger y, so frame rows
        // run downward.
        PlaceNoCRTPicture(c.width, c.height, float(c.width) / float(c.height), 1.1428572f, c.overscan, pixelToFrame,
                          quad);
        auto frameAt = [&](float x, float y) {
            return NVec4(x * pixelToFrame.x + pixelToFrame.z, y * pixelToFrame.y + pixelToFrame.w, 0.0f, 0.0f);
        };
        const NVec4 topLeft = frameAt(c.frameLeft, c.frameTop);
        const NVec4 bottomRight = frameAt(c.frameRight, c.frameBottom);
        const NVec4 middle = frameAt(float(c.width) / 2.0f, float(c.height) / 2.0f);
        // Whatever the target size, the corners must land on frame pixels (0, 0) and (256, 224)
        // and the middle on (128, 112).
        EXPECT_NEAR(topLeft.x, 0.0f, 1e-3f);
        EXPECT_NEAR(topLeft.y, 0.0f, 1e-3f);
        EXPECT_NEAR(bottomRight.x, 256.0f, 1e-3f);
        EXPECT_NEAR(bottomRight.y, 224.0f, 1e-3f);
        EXPECT_NEAR(middle.x, 128.0f, 1e-3f);
        EXPECT_NEAR(middle.y, 112.0f, 1e-3f);
        // The quad is the frame's span in clip space, widened by one target pixel each side (1/640
        // at width 1280). For 16:9 the left edge is 169.8 / 640 - 1 - 1/640 ≈ -0.736. With
        // overscan 2 the frame overruns the target, and the quad stays at -1..1.
        EXPECT_NEAR(quad.x, c.quad.x, 1e-5f);
        EXPECT_NEAR(quad.y, c.quad.y, 1e-5f);
        EXPECT_NEAR(quad.z, c.quad.z, 1e-5f);
        EXPECT_NEAR(quad.w, c.quad.w, 1e-5f);
    }
}

TEST_F(CRTMaterialsTest, TheGlowAndThePreHUDPassAnswerFromTheSettings)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The back-buffer size drives both the bloom aspect and rcpFrame below.
    NBaseGameTestAccess::SetBackBufferWidth(*game, 1024);
    game->backBufferHeight = 768;
    game->GetSettings().bloomDown = 0.025f;
    game->GetSettings().bloomUp = 0.05f;
    DownsampleMaterial down;
    UpsampleMaterial up;
    // The x scale is the setting times height over width: 0.025 × 768 / 1024 = 0.01875, and 0.05
    // gives 0.0375. The y scale keeps the setting.
    ExpectVector(Ask(down, "BloomScale").vectorValue, 0.01875f, 0.025f, 0.0f, 0.0f);
    ExpectVector(Ask(up, "BloomScale").vectorValue, 0.0375f, 0.05f, 0.0f, 0.0f);
    EXPECT_EQ(Ask(down, "PreHUDBuffer").textureValue, NHashedString("__YOTL_PreHUD_Pass_Texture"));
    EXPECT_EQ(Ask(up, "DownsampleBuffer").textureValue, NHashedString("Downsampled Buffer"));
    // Each claims the other's buffer and leaves it unset.
    const Answer other = Ask(down, "DownsampleBuffer");
    EXPECT_TRUE(other.answered);
    EXPECT_TRUE(other.setter.empty());
    EXPECT_TRUE(Ask(up, "PreHUDBuffer").setter.empty());

    struct Quality {
        int quality;
        const char* effect;
    };
    // Quality is clamped at both ends: -1 picks the same effect as 0, and 7 the same as 4.
    const Quality qualities[] = {{-1, "Quorvane_FXAA_None.fxo"},  {0, "Quorvane_FXAA_None.fxo"},
                                 {1, "Quorvane_FXAA_Low.fxo"},    {2, "Quorvane_FXAA_Medium.fxo"},
                                 {3, "Quorvane_FXAA_High.fxo"},   {4, "Quorvane_FXAA_Ultra.fxo"},
                                 {7, "Quorvane_FXAA_Ultra.fxo"}};
    for (const Quality& entry : qualities)
        EXPECT_STREQ(QuorvanePreHUDPassMaterial::GetEffectName(entry.quality), entry.effect) << entry.quality;

    QuorvanePreHUDPassMaterial preHUD(-1);
    EXPECT_EQ(preHUD.shaderKey, NHashedString("Quorvane PreHUD_Pass Shader (FXAA: None)"));
    // The flag reads true even at quality -1, so it does not follow the chosen quality.
    EXPECT_TRUE(Ask(preHUD, "bUseFXAA").boolValue);
    ExpectVector(Ask(preHUD, "rcpFrame").vectorValue, 1.0f / 1024.0f, 1.0f / 768.0f, 0.0f, 0.0f);
    EXPECT_EQ(Ask(preHUD, "UpsampledBuffer").textureValue, NHashedString("Upsampled Buffer"));
    game->GetSettings().bloom = 0.25f;
    game->GetSettings().crtSim = true;
    // Bloom reaches this pass only while crtSim is on; with it off the scalar is 0.
    EXPECT_FLOAT_EQ(Ask(preHUD, "BloomScalar").floatValue, 0.25f);
    game->GetSettings().crtSim = false;
    EXPECT_FLOAT_EQ(Ask(preHUD, "BloomScalar").floatValue, 0.0f);
    game->GetSettings().crtSim = true;
    // The title fade reaches both the pre-HUD pass and the no-CRT material while crtSim is on.
    game->SetTitleFade(0.25f);
    EXPECT_FLOAT_EQ(Ask(preHUD, "FadeOut").floatValue, 0.25f);
    EXPECT_FLOAT_EQ(Ask(NoCRT(), "FadeOut").floatValue, 0.25f);
    // Without the tube the letterboxed picture finishes itself; the pre-HUD
    // pass leaves it as it comes.
    game->GetSettings().crtSim = false;
    // With crtSim off, the pre-HUD fade is pinned at 1 and the pause opacity at 0, while the
    // no-CRT material still carries the 0.25 fade.
    EXPECT_FLOAT_EQ(Ask(preHUD, "FadeOut").floatValue, 1.0f);
    EXPECT_FLOAT_EQ(Ask(preHUD, "PauseOpacity").floatValue, 0.0f);
    EXPECT_FLOAT_EQ(Ask(NoCRT(), "FadeOut").floatValue, 0.25f);
    EXPECT_TRUE(Ask(NoCRT(), "PauseOpacity").answered);
    game->GetSettings().crtSim = true;
    // The lens values come from the engine's pass material.
    EXPECT_FLOAT_EQ(Ask(preHUD, "Rift_Scale").floatValue, 1.0f);
}

// The game never enters edit mode (it does not allow it); a game-state host
// that reports it stands in to show that editing drops the glow too.
class EditingEntitiesHost : public NInstalledHost<NDefaultEntitiesHost> {
public:
    // Reports whatever the test last set, false until then.
    bool IsEditMode() override { return editing; }
    bool editing = false;
};

class EditModeTest : public GameObjectTest {};

TEST_F(EditModeTest, EditingDropsTheGlow)
{
    // The material reads its settings from this render host and the edit state from the entities
    // host, both installed for this test's scope.
    NInstalledHost<DefaultRenderHost> picture;
    EditingEntitiesHost state;
    picture.GetSettings().crtSim = true;
    picture.GetSettings().bloom = 0.25f;
    {
        QuorvanePreHUDPassMaterial material(0);
        EXPECT_FLOAT_EQ(Ask(material, "BloomScalar").floatValue, 0.25f) << "not editing";
        // Only the edit flag changes between the two asks, so the drop to 0 comes from edit mode
        // alone.
        state.editing = true;
        EXPECT_FLOAT_EQ(Ask(material, "BloomScalar").floatValue, 0.0f);
    }
    // The material's block closes first, so the material is gone before the renderer instance is
    // destroyed.
    NRenderer::DestroyInstance();
}

}  // namespace
