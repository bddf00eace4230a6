// The tuner, the TV static, the depth backdrop and the CRT reference: the
// ball's figure and the panel's placement as arithmetic; the static's cycle
// with its clock and random source given; on the real start-up the static
// showing its attract picture, the tuner textures' references, the backdrop
// colour and the "crtref" word.

#include <algorithm>
#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/tests/MaterialTestSupport.h"
#include "engine/renderer/Texture.h"
#include "game/render/GameRenderObjects.h"
#include "game/render/QuorvaneBackdropMaterial.h"
#include "game/render/StaticMaterial.h"
#include "game/render/tests/RenderTestSupport.h"
#include "game/render/TunerMaterial.h"

namespace {

using materialtest::Ask;
using rendertest::ExpectVector;
using rendertest::GameStartTest;

// A unit-quad corner through a row-vector matrix, as the tuner shader
// multiplies it.
NVec3 Place(const NMatrix& matrix, float x, float y)
{
    const float in[4] = {x, y, 0.0f, 1.0f};
    float out[4] = {};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row)
            out[column] += in[row] * matrix.m[4 * row + column];
    }
    return NVec3(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
}

TEST(TunerArithmeticTest, TheBallRunsItsFigureAndThePanelLandsInItsFramePixels)
{
    const NVec3 start = ComputeTunerBallPosition(0.0f);
    EXPECT_NEAR(start.x, 184.0f, 1e-4f);
    EXPECT_NEAR(start.y, 120.0f, 1e-4f);
    // A quarter of the vertical period: 64 table steps up, x a whole turn on.
    const NVec3 quarter = ComputeTunerBallPosition(float(M_PI / 6.0));
    EXPECT_NEAR(quarter.x, 184.0f, 1e-3f);
    EXPECT_NEAR(quarter.y, 166.0f, 1e-3f);

    const NMatrix panel = ComputeTunerMatrix(NVec3(160.0f, 64.0f, 0.0f), NVec3(64.0f, 128.0f, 1.0f));
    const NVec3 topLeft = Place(panel, 0.0f, 0.0f);
    const NVec3 bottomRight = Place(panel, 1.0f, 1.0f);
    EXPECT_NEAR(topLeft.x, 0.25f, 1e-4f);
    EXPECT_NEAR(topLeft.y, -0.4286f, 1e-4f);
    EXPECT_NEAR(bottomRight.x, 0.75f, 1e-4f);
    EXPECT_NEAR(bottomRight.y, 0.7143f, 1e-4f);
}

// The static's clock and random source, set by the tests.
float gClock = 0.0f;
int gRandom = 0;
float FakeClock() { return gClock; }
int FakeRandom() { return gRandom; }

class TunerAndStaticTest : public GameStartTest {
protected:
    void SetUp() override
    {
        GameStartTest::SetUp();
        StartGame(640, 480);
    }
};

TEST_F(TunerAndStaticTest, TheStaticCyclesThroughItsPicturesAndShowsOneClear)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    gClock = 100.0f;
    gRandom = 0;
    StaticMaterial material(FakeClock, FakeRandom);
    ASSERT_NE(material.defaultTechnique, nullptr);
    const int first = material.pictureSelector % StaticMaterial::kPictureCount;
    struct Case {
        float seconds;
        float amplitude;
        float vertOffset;
    };
    const Case cases[] = {
        {5.5f, 1.0f, 8.0f}, {6.5f, 0.5f, 2.0f}, {7.5f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f},
        {13.0f, 0.0f, 0.0f}, {14.0f, 0.5f, -2.0f},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.seconds);
        gClock = 100.0f + entry.seconds;
        EXPECT_FLOAT_EQ(Ask(material, "GlobalAmp").floatValue, entry.amplitude);
        EXPECT_FLOAT_EQ(Ask(material, "ImageLerp").floatValue, 1.0f - entry.amplitude);
        EXPECT_FLOAT_EQ(Ask(material, "VertOffset").floatValue, entry.vertOffset);
        EXPECT_FLOAT_EQ(Ask(material, "Roll").floatValue, entry.seconds);
        EXPECT_EQ(Ask(material, "DiffuseMapAttract").textureValue,
                  NHashedString(FormatTempString("Texture_Attract_%d", first + 1)));
    }
    gClock = 115.0f;
    bool secondHalf = true;
    EXPECT_FLOAT_EQ(material.UpdateCycle(secondHalf), 1.0f);
    EXPECT_FALSE(secondHalf);
    EXPECT_EQ(material.pictureIndex, (first + 1) % StaticMaterial::kPictureCount);
    EXPECT_FLOAT_EQ(Ask(material, "AnaglyphDistance").floatValue, 0.0f);

    // rand at its maximum: the selector comes out 7, the picture still one of seven.
    gRandom = INT_MAX;
    material.Reset();
    EXPECT_EQ(material.pictureSelector, 7);
    for (float seconds : {0.0f, 15.0f, 30.0f}) {
        gClock = 115.0f + seconds;
        material.UpdateCycle(secondHalf);
        EXPECT_GE(material.pictureIndex, 0);
        EXPECT_LT(material.pictureIndex, StaticMaterial::kPictureCount);
    }
    // Random offsets: a new draw at every request.
    gRandom = 1 << 30;
    ExpectVector(Ask(material, "TexOffset").vectorValue, 0.5f, 0.5f, 0.0f, 0.0f);
    ExpectVector(Ask(material, "TexOffsetLine").vectorValue, 0.0f, 0.0f, 0.0f, 0.0f);

    // At amplitude 0 the Static quad shows its attract picture as it is.
    gRandom = 0;
    gClock = 210.0f;  // 10 s into a cycle: clear picture
    material.Reset();
    gClock = 220.0f;
    PipelineQuad& quad = game->GetRenderObjects().quads[PIPELINE_QUAD_STATIC];
    ASSERT_NE(quad.mesh, nullptr);
    quad.mesh->visible = true;
    quad.mesh->material = &material;
    DrawFrame();
    const rendertest::Picture frame = rendertest::ReadTarget(*game->GetRenderObjects().cleanFrame);
    quad.mesh->material = quad.material;
    bool cleared = false;
    EXPECT_FLOAT_EQ(material.UpdateCycle(cleared), 0.0f);
    NTexture* picture = NTexMgr::GetInstance()->textures[NHashedString(FormatTempString(
        "Texture_Attract_%d", material.pictureIndex + 1))].texture;
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->width, 256);
    ASSERT_EQ(picture->height, 224);
    const uint8_t* texels = static_cast<const uint8_t*>(picture->Lock(0));
    ASSERT_NE(texels, nullptr);
    int differing = 0;
    for (int y = 0; y < 224; y += 7) {
        for (int x = 0; x < 256; x += 5) {
            const uint8_t* texel = texels + (size_t(y) * 256 + size_t(x)) * 4;
            if (!rendertest::Near(frame.At(x, y), rendertest::Pixel{texel[0], texel[1], texel[2]}, 2))
                ++differing;
        }
    }
    picture->Unlock(0);
    EXPECT_EQ(differing, 0);
}

TEST_F(TunerAndStaticTest, EveryCaptionIsWhiteOnABlackBandThatTheSnowCannotGrey)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Frame rows between the title logo and the scene below the caption.
    constexpr int kCaptionTop = 100;
    constexpr int kCaptionBottom = 134;
    gRandom = 0;
    gClock = 300.0f;
    StaticMaterial material(FakeClock, FakeRandom);
    PipelineQuad& quad = game->GetRenderObjects().quads[PIPELINE_QUAD_STATIC];
    ASSERT_NE(quad.mesh, nullptr);
    quad.mesh->visible = true;
    quad.mesh->material = &material;
    // The pipeline's own material goes back however the test ends.
    struct Restore {
        PipelineQuad& quad;
        ~Restore() { quad.mesh->material = quad.material; }
    } restore{quad};
    for (int picture = 0; picture < StaticMaterial::kPictureCount; ++picture) {
        SCOPED_TRACE(picture);
        gClock = 310.0f + 15.0f * float(picture);  // each cycle's clear picture
        DrawFrame();
        const rendertest::Picture frame = rendertest::ReadTarget(*game->GetRenderObjects().cleanFrame);
        ASSERT_EQ(frame.width, 256);
        // The letters: the white pixels of the caption rows.
        int left = frame.width;
        int right = -1;
        int top = frame.height;
        int bottom = -1;
        const rendertest::Pixel white{255, 255, 255};
        for (int y = kCaptionTop; y < kCaptionBottom; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                if (rendertest::Near(frame.At(x, y), white, 8)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GE(right, left) << "no caption";
        EXPECT_GT(bottom - top + 1, 8) << "capitals taller than the 8-pixel font draws them";
        // Round the letters, a band no lighter than the darkest grey.
        int light = 0;
        for (int y = top - 2; y <= bottom + 2; ++y) {
            for (int x = left - 2; x <= right + 2; ++x) {
                const rendertest::Pixel pixel = frame.At(x, y);
                if (!rendertest::Near(pixel, white, 8) && pixel.r + pixel.g + pixel.b > 3 * 32)
                    ++light;
            }
        }
        EXPECT_EQ(light, 0);
    }
}

TEST_F(TunerAndStaticTest, TheTunerBackdropAndReferenceKeepTheirResourcesAndColours)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    NTexMgr* textures = NTexMgr::GetInstance();
    const NHashedString back("Tuner Texture (Back)");
    const NHashedString ball("Tuner Texture (Ball)");
    const int backBefore = textures->GetRefCount(back);
    const int ballBefore = textures->GetRefCount(ball);
    {
        TunerBackMaterial panel;
        EXPECT_EQ(textures->GetRefCount(back), backBefore + 1);
        EXPECT_EQ(textures->GetRefCount(ball), ballBefore + 1);
        EXPECT_EQ(Ask(panel, "DiffuseMap").textureValue, back);
        EXPECT_EQ(Ask(panel, "wvpMat").setter, "matrix");
    }
    EXPECT_EQ(textures->GetRefCount(back), backBefore);
    EXPECT_EQ(textures->GetRefCount(ball), ballBefore);

    // The pipeline's ball follows the engine clock; both tuner quads start hidden.
    TunerBallMaterial* ballMaterial =
        static_cast<TunerBallMaterial*>(game->GetRenderObjects().quads[PIPELINE_QUAD_TUNER_BALL].material);
    ASSERT_NE(ballMaterial, nullptr);
    ballMaterial->PreTick(1, 0.0f);
    const NVec3 expected = ComputeTunerBallPosition(game->GetEngineClock());
    EXPECT_FLOAT_EQ(ballMaterial->position.x, expected.x);
    EXPECT_FLOAT_EQ(ballMaterial->position.y, expected.y);
    EXPECT_FALSE(game->GetRenderObjects().quads[PIPELINE_QUAD_TUNER_BACK].mesh->visible);
    EXPECT_FALSE(game->GetRenderObjects().quads[PIPELINE_QUAD_TUNER_BALL].mesh->visible);

    // The engine's depth backdrop took the game's material.
    QuorvaneBackdropMaterial fresh;
    ExpectVector(Ask(fresh, "BackdropColor").vectorValue, 0.0f, 0.0f, 0.0f, 1.0f);
    NUtilMap<NEntity*, NHashedString>& named = game->GetNamedEntities();
    ASSERT_TRUE(named.exists(NHashedString("Depth Backdrop")));
    NRenderableInterface* backdrop =
        named[NHashedString("Depth Backdrop")]->GetComponent<NRenderableComponent>()->GetRenderable(NHashedString());
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(game->GetDepthBackdropQuad(), backdrop);
    QuorvaneBackdropMaterial* backdropMaterial = dynamic_cast<QuorvaneBackdropMaterial*>(backdrop->GetMaterial());
    ASSERT_NE(backdropMaterial, nullptr);
    ExpectVector(Ask(*backdropMaterial, "BackdropColor").vectorValue, 0.0f, 0.0f, 0.0f, 1.0f);
    game->UpdateScreenGroups();
    ExpectVector(Ask(*backdropMaterial, "BackdropColor").vectorValue, 0.0625f, 0.0625f, 0.0625f, 1.0f);

    // "crtref" shows the reference, then hides it; the entity stays.
    ASSERT_TRUE(named.exists(NHashedString("Debug Background Entity")));
    NEntity* reference = named[NHashedString("Debug Background Entity")];
    NRenderableInterface* quad = reference->GetComponent<NRenderableComponent>()->GetRenderable(NHashedString());
    ASSERT_NE(quad, nullptr);
    EXPECT_FALSE(quad->visible);
    char word[] = "crtref";
    NUtilVector<char*> words;
    words.push(word);
    game->DispatchConsoleCommand(words);
    EXPECT_TRUE(quad->visible);
    game->DispatchConsoleCommand(words);
    EXPECT_FALSE(quad->visible);
    EXPECT_EQ(named[NHashedString("Debug Background Entity")], reference);
    EXPECT_TRUE(reference->IsA(NHashedString("CRTRef")));

    // Play hides the static, the wipe and the tuner; a new game shows the
    // static again, its cycle started anew.
    NMesh* attractStatic = game->GetRenderObjects().quads[PIPELINE_QUAD_STATIC].mesh;
    for (PipelineQuadIndex index : {PIPELINE_QUAD_STATIC, PIPELINE_QUAD_WIPE, PIPELINE_QUAD_TUNER_BACK})
        game->GetRenderObjects().quads[index].mesh->visible = true;
    game->RevealWorld();
    for (PipelineQuadIndex index : {PIPELINE_QUAD_STATIC, PIPELINE_QUAD_WIPE, PIPELINE_QUAD_TUNER_BACK})
        EXPECT_FALSE(game->GetRenderObjects().quads[index].mesh->visible) << index;
    // The game font goes with the world (the loading screen relies on it).
    ASSERT_NE(game->GetDefaultInGameFont(), nullptr);
    EXPECT_TRUE(game->GetDefaultInGameFont()->visible);
    StaticMaterial* staticMaterial =
        static_cast<StaticMaterial*>(game->GetRenderObjects().quads[PIPELINE_QUAD_STATIC].material);
    staticMaterial->startTime = -100.0f;
    game->ResetForNewGame();
    EXPECT_TRUE(attractStatic->visible);
    EXPECT_FLOAT_EQ(staticMaterial->startTime, game->GetEngineClock());
    EXPECT_FALSE(game->GetDefaultInGameFont()->visible);
}

}  // namespace
