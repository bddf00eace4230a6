// The stock materials: the HUD font drawn into a render target, and the two
// full-screen pass materials (pre-HUD qualities with their anti-aliasing read
// back, the final pass turning a picture and applying the brightness). The
// menus' variants and pictures are tested with the menus. Real GL under Xvfb;
// the effects come from content/engine.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Matrix.h"
#include "engine/renderer/DefaultMaterials.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/PassMaterials.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/renderer/tests/GameSizeTestSupport.h"
#include "engine/renderer/tests/MaterialTestSupport.h"
#include "engine/shell/BaseGame.h"

using namespace materialtest;

namespace {

// Adds nothing to GameSizedMaterialTest; it only gives the tests here their own fixture name, with
// setup and teardown left to that base.
class DefaultMaterialTest : public GameSizedMaterialTest {};

// ---- HUD materials ---------------------------------------------------------------------

TEST_F(DefaultMaterialTest, TheFontMaterialDrawsTheSheetInTheTextColourAtItsPixels) {
    // Sheet: a red texel and a white one; the mod texture white.
    MakeTexture("__Default_Font_Tahoma_8", 2, 1, {kRed, kWhite});
    // A white mod texture leaves the sheet's texels as they are, so the expected colours below
    // depend only on the sheet and the vertex colour.
    MakeTexture("__Default_Mod", 1, 1, {kWhite});
    // The unique_ptr owns the built material; it is reset below before the two textures it samples
    // are released.
    std::unique_ptr<NDefaultFontMaterial> material(NHUDMaterialFactory::BuildHUDMaterial<NDefaultFontMaterial>());
    ASSERT_NE(material->defaultTechnique, nullptr);

    TestMesh opaque;
    // Spans x and y from 8 to 24, so it covers pixels 8..23, 16 pixels for the sheet's two texels;
    // the white vertex colour leaves the texels unchanged.
    BuildHUDQuad(opaque, 8.0f, 8.0f, 24.0f, 24.0f, 0xFFFFFFFF);
    opaque.material = material.get();
    // Half-transparent orange (0xAARRGGBB): checks the byte order of COLOR.
    TestMesh blended;
    // Alpha 0x80 is 128 of 255, about half, which gives the halfway blends checked below.
    BuildHUDQuad(blended, 32.0f, 30.0f, 48.0f, 46.0f, 0x80FF8000);
    blended.material = material.get();

    NRenderTarget target(NHashedString("HUD Test Target"), 64, 48, TEXTURE_FORMAT_RGBA, false, false);
    // The grey clear (64, 64, 64) reads back as 0x404040FF, the same packing as kRed and kWhite.
    DrawIntoTarget(target, {&opaque, &blended}, NColor32(64, 64, 64, 255));
    const std::vector<uint32_t> pixels = TargetPixels(target);
    // Pixels are addressed by a row counted from the top of the 64 by 48 target.
    auto at = [&](int x, int y) { return PixelFromTop(pixels, 64, 48, x, y); };

    // The opaque quad covers pixels 8..23 exactly: red texel on the left half,
    // white on the right (nearest texel, no blur at the seam).
    EXPECT_EQ(at(8, 8), kRed);
    // Column 15 is the last of the left eight pixels (8..15), the ones showing texel 0.
    EXPECT_EQ(at(15, 23), kRed);
    // Column 16 is the first pixel showing texel 1, so the seam falls exactly between 15 and 16.
    EXPECT_EQ(at(16, 8), kWhite);
    EXPECT_EQ(at(23, 23), kWhite);
    // One pixel past each edge of the quad must still be the clear colour, so the quad draws
    // nothing outside its rectangle.
    for (const auto& outside : {std::pair<int, int>{7, 12}, {24, 12}, {12, 7}, {12, 24}})
        EXPECT_EQ(at(outside.first, outside.second), 0x404040FFu) << outside.first << "," << outside.second;

    // Blended quad: red x orange = (255, 0, 0) at half over grey; white x
    // orange = (255, 128, 0) at half over grey.
    const uint32_t left = at(34, 38);
    // Left half, red texel times orange: red 255 * 0.5 + 64 * 0.5 ≈ 160, while green and blue are
    // 0 * 0.5 + 64 * 0.5 = 32.
    EXPECT_NEAR(Red(left), 160, 2);
    EXPECT_NEAR(Green(left), 32, 2);
    EXPECT_NEAR(Blue(left), 32, 2);
    // Right half, white texel times orange: green 128 * 0.5 + 32 ≈ 96; red and blue match the left
    // half.
    const uint32_t right = at(46, 38);
    EXPECT_NEAR(Red(right), 160, 2);
    EXPECT_NEAR(Green(right), 96, 2);
    EXPECT_NEAR(Blue(right), 32, 2);

    // The material goes before the textures it samples are released by name.
    material.reset();
    NRenderer::GetInstance()->ReleaseTexture(NHashedString("__Default_Font_Tahoma_8"));
    NRenderer::GetInstance()->ReleaseTexture(NHashedString("__Default_Mod"));
    // Fails if any GL call in the test left an error behind.
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

// ---- Pass materials ----------------------------------------------------------------------

TEST_F(DefaultMaterialTest, ThePreHUDQualityPicksItsEffect) {
    struct Case {
        int quality;
        const char* effect;
        const char* key;
    };
    // Qualities below 0 give the None effect and qualities above 4 give Ultra, so -1 and 7 test
    // the clamping at each end.
    const Case cases[] = {
        {-1, "__YOTL_FXAA_None.fxo", "__PreHUD_Pass Shader (FXAA: None)"},
        {0, "__YOTL_FXAA_None.fxo", "__PreHUD_Pass Shader (FXAA: None)"},
        {1, "__YOTL_FXAA_Low.fxo", "__PreHUD_Pass Shader (FXAA: Low)"},
        {2, "__YOTL_FXAA_Medium.fxo", "__PreHUD_Pass Shader (FXAA: Medium)"},
        {3, "__YOTL_FXAA_High.fxo", "__PreHUD_Pass Shader (FXAA: High)"},
        {4, "__YOTL_FXAA_Ultra.fxo", "__PreHUD_Pass Shader (FXAA: Ultra)"},
        {7, "__YOTL_FXAA_Ultra.fxo", "__PreHUD_Pass Shader (FXAA: Ultra)"},
    };
    for (const Case& entry : cases) {
        NPreHUDPassMaterial material(entry.quality);
        // The static name lookup clamps the same way as the constructor.
        EXPECT_STREQ(NPreHUDPassMaterial::GetEffectName(entry.quality), entry.effect);
        EXPECT_EQ(material.shaderKey, NHashedString(entry.key)) << entry.quality;
        // Checked as text as well as by hash, so the key keeps its readable name.
        EXPECT_STREQ(material.shaderKey.GetString(), entry.key);
        ASSERT_NE(material.defaultTechnique, nullptr) << entry.quality;
        EXPECT_EQ(material.defaultTechnique->name, NHashedString("PreHUDPassTechnique"));
        // Each material lives for one pass only; expecting 1 even for the repeated None and Ultra
        // keys shows that the previous pass's material gave its reference back when it went out of
        // scope.
        EXPECT_EQ(ShaderRefs(entry.key), 1);
    }

    // Same quality, same shader; destroying one keeps it for the other.
    auto first = std::make_unique<NPreHUDPassMaterial>(2);
    auto second = std::make_unique<NPreHUDPassMaterial>(2);
    // Two materials of one quality share a single technique and shader, and each holds its own
    // reference to it.
    EXPECT_EQ(first->defaultTechnique, second->defaultTechnique);
    EXPECT_EQ(ShaderRefs("__PreHUD_Pass Shader (FXAA: Medium)"), 2);
    first.reset();
    EXPECT_EQ(ShaderRefs("__PreHUD_Pass Shader (FXAA: Medium)"), 1);
    second.reset();
    EXPECT_EQ(ShaderRefs("__PreHUD_Pass Shader (FXAA: Medium)"), 0);
}

TEST_F(DefaultMaterialTest, PassMaterialsAnswerTheirParametersAndNeutralLensValues) {
    // A 320 by 240 game gives rcpFrame (1/320, 1/240) = (0.003125, about 0.00417).
    SetGameSize(320, 240);
    NBaseGame* game = NBaseGame::GetInstance();
    // Only the final pass reads these: tate 3 selects tateMatrices[3], and the factor comes back
    // as Brightness.
    game->tate = 3;
    game->brightnessFactor = 0.5f;
    NPreHUDPassMaterial preHUD(0);
    NFinalPassMaterial final;

    const Answer backbuffer = Ask(preHUD, "PreHUDPassBackbuffer");
    EXPECT_EQ(backbuffer.setter, "texture");
    EXPECT_EQ(backbuffer.textureValue, NHashedString("__YOTL_PreHUD_Pass_Texture"));
    const Answer rcpFrame = Ask(preHUD, "rcpFrame");
    EXPECT_FLOAT_EQ(rcpFrame.vectorValue.x, 1.0f / 320.0f);
    EXPECT_FLOAT_EQ(rcpFrame.vectorValue.y, 1.0f / 240.0f);
    EXPECT_EQ(Ask(preHUD, "bUseFXAA").setter, "bool");
    // This is answered true even at quality 0, where the effect is the None one.
    EXPECT_TRUE(Ask(preHUD, "bUseFXAA").boolValue);
    // Before any title fade has been set, FadeOut is 1, the picture at full strength.
    EXPECT_FLOAT_EQ(Ask(preHUD, "FadeOut").floatValue, 1.0f);
    // The title page's fade of the game's picture.
    game->SetTitleFade(0.25f);
    EXPECT_FLOAT_EQ(Ask(preHUD, "FadeOut").floatValue, 0.25f);
    // Each pass answers only its own parameters: the pre-HUD pass has no tateMat, and the final
    // pass has no rcpFrame.
    EXPECT_FALSE(Ask(preHUD, "tateMat").answered);

    EXPECT_EQ(Ask(final, "FinalPassBackbuffer").textureValue, NHashedString("__YOTL_Final_Pass_Texture"));
    ExpectMatrixNear(Ask(final, "tateMat").matrixValue, final.tateMatrices[3], "tateMat");
    EXPECT_FLOAT_EQ(Ask(final, "Brightness").floatValue, 0.5f);
    EXPECT_FALSE(Ask(final, "rcpFrame").answered);

    struct LensCase {
        const char* name;
        float value;
    };
    // These are neutral values: centre and offset 0, every scale 1, so the picture goes through
    // without lens distortion.
    const LensCase lens[] = {{"LensCenter", 0.0f}, {"Rift_Scale", 1.0f}, {"Rift_Offset", 0.0f},
                             {"VertScale", 1.0f},  {"FOVScale", 1.0f}};
    // Both materials are asked through the shared base pointer, so the lens answers come from
    // NRiftAwarePassMaterial.
    for (NRiftAwarePassMaterial* material : {static_cast<NRiftAwarePassMaterial*>(&preHUD),
                                             static_cast<NRiftAwarePassMaterial*>(&final)}) {
        for (const LensCase& entry : lens) {
            const Answer answer = Ask(*material, entry.name);
            EXPECT_EQ(answer.setter, "float") << entry.name;
            EXPECT_FLOAT_EQ(answer.floatValue, entry.value) << entry.name;
        }
        const Answer warp = Ask(*material, "HmdWarpParam");
        EXPECT_EQ(warp.setter, "vector");
        EXPECT_FLOAT_EQ(warp.vectorValue.x, 1.0f);
        // Only the sum of y, z and w is checked against 0.
        EXPECT_FLOAT_EQ(warp.vectorValue.y + warp.vectorValue.z + warp.vectorValue.w, 0.0f);
        EXPECT_FALSE(Ask(*material, "Unknown").answered);
    }
}

TEST_F(DefaultMaterialTest, TheTateMatricesAreQuarterTurns) {
    NFinalPassMaterial material;
    ASSERT_NE(material.defaultTechnique, nullptr);
    EXPECT_EQ(material.defaultTechnique->name, NHashedString("FinalPassTechnique"));
    // Each row holds matrix entries 0, 1, 4 and 5, the top-left 2x2 of a 4x4 matrix. Tate 0 is the
    // identity, 1 and 3 swap the axes with one sign flipped, and 2 negates both axes, a half turn.
    const float blocks[4][4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
    for (int tate = 0; tate < 4; ++tate) {
        // The matrix starts as the identity, so every entry outside the 2x2 block must stay as in
        // an identity matrix.
        NMatrix expected = MatrixIdentity();
        expected[0] = blocks[tate][0];
        expected[1] = blocks[tate][1];
        expected[4] = blocks[tate][2];
        expected[5] = blocks[tate][3];
        ExpectMatrixNear(material.tateMatrices[tate], expected, "tate " + std::to_string(tate));
    }
    // Outside 0..3 nothing past the table is read: the unturned picture.
    ExpectMatrixNear(material.GetTateMatrix(4), MatrixIdentity(), "tate 4");
    // A negative tate falls back to the identity as well.
    ExpectMatrixNear(material.GetTateMatrix(-1), MatrixIdentity(), "tate -1");
}

TEST_F(DefaultMaterialTest, TheFinalPassTurnsThePictureAndAppliesTheBrightness) {
    // The picture, bottom row first: blue, grey / red, green.
    const uint32_t grey = 0x404040FF;
    // Given bottom row first, so the top row of the picture is red then green, and the bottom row
    // is blue then grey.
    MakeTexture("__YOTL_Final_Pass_Texture", 2, 2, {kBlue, grey, kRed, kGreen});
    NFinalPassMaterial material;
    TestMesh quad;
    // The quad covers the whole 16 by 16 target, so each texel fills one 8 by 8 quadrant.
    ASSERT_TRUE(BuildQuadMesh(&quad, 16, 16, false));
    quad.material = &material;
    NRenderTarget target(NHashedString("Final Pass Target"), 16, 16, TEXTURE_FORMAT_RGBA, false, false);

    struct Case {
        int tate;
        uint32_t topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {0, kRed, kGreen, kBlue, grey},
        {1, kBlue, kRed, grey, kGreen},  // a quarter turn clockwise
        {2, grey, kBlue, kGreen, kRed},
        {3, kGreen, grey, kRed, kBlue},  // a quarter turn counter-clockwise
        {9, kRed, kGreen, kBlue, grey},  // out of range: not turned
    };
    NBaseGame* game = NBaseGame::GetInstance();
    // A factor of 1 leaves colours unchanged, so every corner must match a texel exactly.
    game->brightnessFactor = 1.0f;
    for (const Case& entry : cases) {
        game->tate = entry.tate;
        DrawIntoTarget(target, {&quad}, NColor32(0, 0, 0, 255));
        const std::vector<uint32_t> pixels = TargetPixels(target);
        const std::string label = "tate " + std::to_string(entry.tate);
        // The samples sit one pixel in from each corner, well inside each quadrant and away from
        // the seams.
        EXPECT_EQ(PixelFromTop(pixels, 16, 16, 1, 1), entry.topLeft) << label;
        EXPECT_EQ(PixelFromTop(pixels, 16, 16, 14, 1), entry.topRight) << label;
        EXPECT_EQ(PixelFromTop(pixels, 16, 16, 1, 14), entry.bottomLeft) << label;
        EXPECT_EQ(PixelFromTop(pixels, 16, 16, 14, 14), entry.bottomRight) << label;
    }

    // Brightness 1 gives the exponent 0.5: 64 / 255 becomes about 128 / 255;
    // full and empty channels stay.
    game->tate = 0;
    game->brightnessFactor = 0.5f;
    DrawIntoTarget(target, {&quad}, NColor32(0, 0, 0, 255));
    const std::vector<uint32_t> pixels = TargetPixels(target);
    // At tate 0 the bottom-right pixel is grey: (64 / 255)^0.5 ≈ 0.501, which reads back as about
    // 128.
    const uint32_t brightened = PixelFromTop(pixels, 16, 16, 14, 14);
    EXPECT_NEAR(Red(brightened), 128, 2);
    EXPECT_NEAR(Blue(brightened), 128, 2);
    // Red has only full and empty channels, and 1^e = 1 and 0^e = 0, so it stays exactly kRed.
    EXPECT_EQ(PixelFromTop(pixels, 16, 16, 1, 1), kRed);

    // The mesh's buffers are released here, then the texture by its name.
    quad.ReleaseBuffers();
    NRenderer::GetInstance()->ReleaseTexture(NHashedString("__YOTL_Final_Pass_Texture"));
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(DefaultMaterialTest, ThePreHUDPassSmoothsEdgesOnlyAboveNone) {
    // A shallow black-to-white staircase: white above the line y = x / 3 + 8.
    constexpr int kSize = 32;
    // Example: at x = 0 white starts at y = 9 (27 > 24); at x = 30 it starts at y = 19 (57 > 54).
    auto isWhite = [](int x, int y) { return 3 * y > x + 24; };
    std::vector<uint32_t> picture(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            picture[size_t(y) * kSize + size_t(x)] = isWhite(x, y) ? kWhite : kBlack;
    MakeTexture("__YOTL_PreHUD_Pass_Texture", kSize, kSize, picture);
    // The game size matches the picture, so rcpFrame steps exactly one texel.
    SetGameSize(kSize, kSize);
    TestMesh quad;
    ASSERT_TRUE(BuildQuadMesh(&quad, kSize, kSize, false));
    NRenderTarget target(NHashedString("Pre-HUD Target"), kSize, kSize, TEXTURE_FORMAT_RGBA, false, false);

    for (int quality = 0; quality <= 4; ++quality) {
        NPreHUDPassMaterial material(quality);
        quad.material = &material;
        // The clear is red: any pixel the pass failed to draw would break the grey check below.
        DrawIntoTarget(target, {&quad}, NColor32(255, 0, 0, 255));
        const std::vector<uint32_t> pixels = TargetPixels(target);
        int changed = 0;
        int blended = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const uint32_t pixel = pixels[size_t(y) * kSize + size_t(x)];
                const uint32_t source = picture[size_t(y) * kSize + size_t(x)];
                // Neighbourhoods of one colour are left exactly as they were.
                bool uniform = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Neighbours are clamped into 0..31, so edge pixels compare against
                        // themselves rather than reading outside the picture.
                        const int nx = x + dx < 0 ? 0 : (x + dx >= kSize ? kSize - 1 : x + dx);
                        const int ny = y + dy < 0 ? 0 : (y + dy >= kSize ? kSize - 1 : y + dy);
                        uniform = uniform && isWhite(nx, ny) == isWhite(x, y);
                    }
                if (uniform) {
                    // ASSERT stops the test at the first bad pixel instead of reporting up to 1024
                    // of them.
                    ASSERT_EQ(pixel, source) << "quality " << quality << " at " << x << "," << y;
                }
                // Still a grey: the pass mixes the picture's own colours.
                ASSERT_EQ(Red(pixel), Green(pixel)) << "quality " << quality;
                ASSERT_EQ(Red(pixel), Blue(pixel)) << "quality " << quality;
                // changed counts any difference from the source; blended counts only true mid
                // greys, with red from 17 to 238.
                changed += pixel != source ? 1 : 0;
                blended += Red(pixel) > 16 && Red(pixel) < 239 ? 1 : 0;
            }
        }
        if (quality == 0) {
            // Quality 0, the None effect, must leave every pixel exactly as it was.
            EXPECT_EQ(changed, 0);
        } else {
            EXPECT_GT(blended, 4) << "quality " << quality;
        }
    }
    // The loop's material is already destroyed, so the pointer is cleared before the mesh is
    // released.
    quad.material = nullptr;
    quad.ReleaseBuffers();
    NRenderer::GetInstance()->ReleaseTexture(NHashedString("__YOTL_PreHUD_Pass_Texture"));
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

}  // namespace
