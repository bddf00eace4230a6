// The menus' screen-space materials: the menu-space variants of the HUD
// family beside the HUD ones (names, shared resources, answers, placement
// between the bars read back from a render target), the title and
// calibration pictures (placement table, opacity, a picture that failed to
// load, drawn where their transforms put them), and the menu backdrop's
// material. Real GL under Xvfb; the effects come from content/engine.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Matrix.h"
#include "engine/menus/MenuMaterials.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Backdrop.h"
#include "engine/renderer/DefaultMaterials.h"
#include "engine/renderer/Mesh.h"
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

// Adds nothing to GameSizedMaterialTest; the tests use its game-size setting and the materialtest
// helpers for reference counts, parameter queries and drawing into render targets.
class MenuMaterialsTest : public GameSizedMaterialTest {};

// ---- HUD materials ---------------------------------------------------------------------

struct HUDNames {
    // Owns the material under test; resetting it after the loop is what gives back the shader and
    // texture references counted there.
    std::unique_ptr<NDefaultHUDMaterial> material;
    // Whether the material is expected to derive from NDefaultHUDMaterial_Menu, checked by
    // dynamic_cast rather than by any field.
    bool menu;
    // Expected effect file and the key its shader is shared under; the element fields below pair a
    // texture file with its key the same way.
    const char* shaderFile;
    const char* shaderKey;
    const char* elementFile;
    const char* elementKey;
};

// Each of the eight materials is checked for its names, then loaded once. The counts after the
// loop show how the loads were shared: two font materials on the font shader, five glyph materials
// (Xbox, Gen and UI) on the glyph shader, and all eight on the one mod texture.
TEST_F(MenuMaterialsTest, EveryHUDMaterialNamesItsEffectTechniqueAndTextures) {
    HUDNames cases[] = {
        {std::make_unique<NDefaultFontMaterial>(), false, "__YOTL_Default_HUD.fxo", "__Default_Font Shader",
         "Font_Tahoma_8_256.dds", "__Default_Font_Tahoma_8"},
        {std::make_unique<NDefaultMenuFontMaterial>(), true, "__YOTL_Default_HUD.fxo", "__Default_Font Shader",
         "Font_Tahoma_8_256.dds", "__Default_Font_Tahoma_8"},
        {std::make_unique<NXboxGlyphsMaterial>(), false, "__YOTL_Default_Glyph.fxo", "__Default_Glyph Shader",
         "xbox_dxt5.dds", "XBOX_BUTTONS_GLYPHS"},
        {std::make_unique<NXboxGlyphsMaterial_Menu>(), true, "__YOTL_Default_Glyph.fxo", "__Default_Glyph Shader",
         "xbox_dxt5.dds", "XBOX_BUTTONS_GLYPHS"},
        {std::make_unique<NGenGlyphsMaterial>(), false, "__YOTL_Default_Glyph.fxo", "__Default_Glyph Shader",
         "gen_dxt5.dds", "GEN_BUTTONS_GLYPHS"},
        {std::make_unique<NGenGlyphsMaterial_Menu>(), true, "__YOTL_Default_Glyph.fxo", "__Default_Glyph Shader",
         "gen_dxt5.dds", "GEN_BUTTONS_GLYPHS"},
        {std::make_unique<NUIGlyphsMaterial_Menu>(), true, "__YOTL_Default_Glyph.fxo", "__Default_Glyph Shader",
         "uiglyphs.dds", "UI_GLYPHS"},
        {std::make_unique<NMenuUnderlayMaterial>(), true, "__YOTL_Default_Menu_Underlay.fxo",
         "__Default_Menu_Underlay Shader", "menu_underlay.dds", "MENU_UNDERLAY_TEXTURE"},
    };
    for (HUDNames& entry : cases) {
        NDefaultHUDMaterial& material = *entry.material;
        // Names the case in failure messages, since several cases share a shader key.
        const std::string label = entry.shaderKey + std::string(" / ") + entry.elementKey;
        EXPECT_STREQ(material.shaderFile, entry.shaderFile) << label;
        EXPECT_EQ(material.shaderKey, NHashedString(entry.shaderKey)) << label;
        EXPECT_EQ(material.techniqueName, NHashedString("HUD")) << label;
        EXPECT_STREQ(material.elementTextureFile, entry.elementFile) << label;
        EXPECT_EQ(material.elementTextureKey, NHashedString(entry.elementKey)) << label;
        EXPECT_STREQ(material.modTextureFile, "mod_white.dds") << label;
        EXPECT_EQ(material.modTextureKey, NHashedString("__Default_Mod")) << label;
        // A true menu flag means the object must be an NDefaultHUDMaterial_Menu; a false one means
        // it must not be.
        EXPECT_EQ(dynamic_cast<NDefaultHUDMaterial_Menu*>(&material) != nullptr, entry.menu) << label;
        // Constructed only: nothing loaded, no technique yet.
        EXPECT_EQ(material.defaultTechnique, nullptr) << label;
        // Loading is what sets the technique; it must carry the techniqueName checked above and a
        // GL technique.
        material.LoadResources();
        ASSERT_NE(material.defaultTechnique, nullptr) << label;
        EXPECT_EQ(material.defaultTechnique->name, NHashedString("HUD")) << label;
        EXPECT_NE(material.defaultTechnique->glTechnique, nullptr) << label;
    }
    // Counts are per loaded material: font 2 (font and menu font), glyph 5, mod 8 (every case),
    // Xbox glyphs 2 (its HUD and menu variants).
    EXPECT_EQ(ShaderRefs("__Default_Font Shader"), 2);
    EXPECT_EQ(ShaderRefs("__Default_Glyph Shader"), 5);
    EXPECT_EQ(TextureRefs("__Default_Mod"), 8);
    EXPECT_EQ(TextureRefs("XBOX_BUTTONS_GLYPHS"), 2);
    // Destroying every material gives each reference back; the glyph shader leaves the shader
    // manager once its last holder goes.
    for (HUDNames& entry : cases)
        entry.material.reset();
    EXPECT_FALSE(NShaderMgr::GetInstance()->Exists(NHashedString("__Default_Glyph Shader")));
    EXPECT_EQ(TextureRefs("__Default_Mod"), 0);
}

// BuildHUDMaterial hands back a material that has already loaded, so each build adds one reference
// to the shader and to both textures; the test owns the raw pointers and deletes them itself.
TEST_F(MenuMaterialsTest, HUDMaterialsShareByKeyAndReleaseExactlyWhatTheyLoaded) {
    NDefaultFontMaterial* font = NHUDMaterialFactory::BuildHUDMaterial<NDefaultFontMaterial>();
    NDefaultMenuFontMaterial* menuFont = NHUDMaterialFactory::BuildHUDMaterial<NDefaultMenuFontMaterial>();
    EXPECT_EQ(ShaderRefs("__Default_Font Shader"), 2);
    EXPECT_EQ(TextureRefs("__Default_Font_Tahoma_8"), 2);
    EXPECT_EQ(TextureRefs("__Default_Mod"), 2);
    // One shader for both: the same technique object.
    EXPECT_EQ(font->defaultTechnique, menuFont->defaultTechnique);

    // A second load takes no second set of references.
    font->LoadResources();
    // Still 2 after the reload: a material holds at most one reference per resource.
    EXPECT_EQ(ShaderRefs("__Default_Font Shader"), 2);
    // A material that never loaded gives nothing back.
    delete new NDefaultFontMaterial();
    // Counts unchanged: destruction gives back only what that material's own LoadResources took.
    EXPECT_EQ(ShaderRefs("__Default_Font Shader"), 2);
    EXPECT_EQ(TextureRefs("__Default_Mod"), 2);

    // Deleting one sharer drops each count by one and leaves the other's technique, the same
    // object, usable.
    delete font;
    EXPECT_EQ(ShaderRefs("__Default_Font Shader"), 1);
    EXPECT_EQ(TextureRefs("__Default_Font_Tahoma_8"), 1);
    ASSERT_NE(menuFont->defaultTechnique, nullptr);
    EXPECT_NE(menuFont->defaultTechnique->glTechnique, nullptr);
    delete menuFont;
    // The last delete takes every count to zero.
    EXPECT_EQ(ShaderRefs("__Default_Font Shader"), 0);
    EXPECT_EQ(TextureRefs("__Default_Font_Tahoma_8"), 0);
    EXPECT_EQ(TextureRefs("__Default_Mod"), 0);
}

// At 1280 x 720 the HUD material maps pixels over the full screen, while the menu variants map the
// 1024 x 768 menu space into the centred 4:3 area.
TEST_F(MenuMaterialsTest, HUDMaterialsAnswerTheirNamesInHUDAndMenuSpace) {
    SetGameSize(1280, 720);
    const NUIMapping& ui = NBaseGame::GetInstance()->uiMapping;
    std::unique_ptr<NDefaultFontMaterial> hud(NHUDMaterialFactory::BuildHUDMaterial<NDefaultFontMaterial>());
    std::unique_ptr<NUIGlyphsMaterial_Menu> menu(NHUDMaterialFactory::BuildHUDMaterial<NUIGlyphsMaterial_Menu>());
    std::unique_ptr<NMenuUnderlayMaterial> underlay(
        NHUDMaterialFactory::BuildHUDMaterial<NMenuUnderlayMaterial>());

    // Pairs a material, a parameter name and the float it must answer.
    struct FloatCase {
        NShaderParamInformant* material;
        const char* name;
        float expected;
    };
    // HUD: 2/1280 and 2/720, no offset. Menu: 1024 units span 960 pixels, so one unit is 0.75/512
    // of clip space, or 1/682.67; 768 units span the full height, 1/384; the 160-pixel bar is
    // 160/640 = 0.25 of the half-width. The HUD row asks in upper case and must still be answered.
    const FloatCase floats[] = {
        {hud.get(), "invHalfScreenWidth", 2.0f / 1280.0f},
        {hud.get(), "INVHALFSCREENHEIGHT", 2.0f / 720.0f},
        {hud.get(), "xOffset", 0.0f},
        {hud.get(), "yOffset", 0.0f},
        // 16:9: the 4:3 menu space is 960 pixels wide, with 160-pixel bars.
        {menu.get(), "invHalfScreenWidth", 1.0f / (1280.0f / 720.0f * 0.75f * 512.0f)},
        {menu.get(), "invHalfScreenHeight", 1.0f / 384.0f},
        {menu.get(), "xOffset", 0.25f},
        {menu.get(), "yOffset", 0.0f},
        {underlay.get(), "xOffset", 0.25f},
        {underlay.get(), "TexSize", 64.0f},
        {underlay.get(), "TexSplit", 0.25f},
        {underlay.get(), "CenterScale", 3.0f},
    };
    // Every listed name must be answered through the float setter, within 1e-6 of its value.
    for (const FloatCase& entry : floats) {
        const Answer answer = Ask(*entry.material, entry.name);
        EXPECT_TRUE(answer.answered) << entry.name;
        EXPECT_EQ(answer.setter, "float") << entry.name;
        EXPECT_NEAR(answer.floatValue, entry.expected, 1e-6f) << entry.name;
    }
    // The menu scale equals the scaleX the game's UI mapping holds at this size.
    EXPECT_FLOAT_EQ(Ask(*menu, "invHalfScreenWidth").floatValue, ui.scaleX);

    // Both spaces tint with the mod texture and a colour whose four components sum to 4, as opaque
    // white's do; neither answers wvpMat.
    for (NShaderParamInformant* material : {static_cast<NShaderParamInformant*>(hud.get()),
                                            static_cast<NShaderParamInformant*>(menu.get())}) {
        const Answer colour = Ask(*material, "modColor");
        EXPECT_EQ(colour.setter, "vector");
        EXPECT_FLOAT_EQ(colour.vectorValue.x + colour.vectorValue.y + colour.vectorValue.z + colour.vectorValue.w,
                        4.0f);
        EXPECT_EQ(Ask(*material, "modTex").textureValue, NHashedString("__Default_Mod"));
        EXPECT_FALSE(Ask(*material, "wvpMat").answered);
    }
    // Only the element texture tells the two apart: the font texture against the UI glyphs.
    EXPECT_EQ(Ask(*hud, "elemTex").textureValue, NHashedString("__Default_Font_Tahoma_8"));
    EXPECT_EQ(Ask(*menu, "elemTex").textureValue, NHashedString("UI_GLYPHS"));
    // The underlay fades with the menus: at rest, the transition colour is white.
    const Answer opacity = Ask(*underlay, "OpacityColor");
    EXPECT_EQ(opacity.setter, "vector");
    EXPECT_FLOAT_EQ(opacity.vectorValue.w, 1.0f);
    // The glyph material leaves OpacityColor unanswered; among these three, only the underlay
    // answers it.
    EXPECT_FALSE(Ask(*menu, "OpacityColor").answered);

    // Names nobody answers go to the parent chain.
    class Parent : public NShaderParamInformant {
    public:
        // Answers whatever name it is asked with 7.
        bool InformShaderParam(NShaderParamMapping* mapping, NHashedString, NShaderParamInformant*) override {
            mapping->SetFloat(7.0f);
            return true;
        }
    } parent;
    // With a parent set, a name the material does not know falls through to it, while xOffset is
    // still answered by the material itself with 0.
    hud->SetParentInformant(&parent);
    EXPECT_FLOAT_EQ(Ask(*hud, "SomethingElse").floatValue, 7.0f);
    EXPECT_FLOAT_EQ(Ask(*hud, "xOffset").floatValue, 0.0f);
}

// The two textures are made under the keys the menu font material loads by before it is built, so
// the quad draws plain white.
TEST_F(MenuMaterialsTest, TheMenuVariantPutsTheMenuSpaceBetweenItsBars) {
    MakeTexture("__Default_Font_Tahoma_8", 1, 1, {kWhite});
    MakeTexture("__Default_Mod", 1, 1, {kWhite});
    std::unique_ptr<NDefaultMenuFontMaterial> material(
        NHUDMaterialFactory::BuildHUDMaterial<NDefaultMenuFontMaterial>());
    TestMesh quad;
    // The quad covers the whole 1024 x 768 menu space in white.
    BuildHUDQuad(quad, 0.0f, 0.0f, 1024.0f, 768.0f, 0xFFFFFFFF);
    quad.material = material.get();

    struct Case {
        int width;
        int height;
        int firstColumn, lastColumn;  // covered, inclusive
        int firstRow, lastRow;        // from the top
    };
    // 16:9 pillarbox: 48 of 64 columns; 1:1 letterbox: 48 of 64 rows.
    const Case cases[] = {{64, 36, 8, 55, 0, 35}, {64, 64, 0, 63, 8, 55}};
    // 64 x 36: the 4:3 area is 36 x 4/3 = 48 columns, leaving 8 on each side, so columns 8..55 and
    // every row. 64 x 64: it is 64 x 3/4 = 48 rows, 8 above and below, so rows 8..55 and every
    // column.
    for (const Case& entry : cases) {
        // The game size is set before each draw, since the menu material's answers follow it.
        SetGameSize(entry.width, entry.height);
        NRenderTarget target(NHashedString("Menu Test Target"), entry.width, entry.height, TEXTURE_FORMAT_RGBA,
                             false, false);
        // Cleared to opaque black, so every pixel the quad misses must stay kBlack.
        DrawIntoTarget(target, {&quad}, NColor32(0, 0, 0, 255));
        const std::vector<uint32_t> pixels = TargetPixels(target);
        for (int y = 0; y < entry.height; ++y) {
            for (int x = 0; x < entry.width; ++x) {
                const bool inside =
                    x >= entry.firstColumn && x <= entry.lastColumn && y >= entry.firstRow && y <= entry.lastRow;
                // ASSERT stops at the first wrong pixel instead of reporting the whole frame.
                ASSERT_EQ(PixelFromTop(pixels, entry.width, entry.height, x, y), inside ? kWhite : kBlack)
                    << entry.width << "x" << entry.height << " at " << x << "," << y;
            }
        }
    }
    // The material goes first, then the references MakeTexture took are given back.
    material.reset();
    NRenderer::GetInstance()->ReleaseTexture(NHashedString("__Default_Font_Tahoma_8"));
    NRenderer::GetInstance()->ReleaseTexture(NHashedString("__Default_Mod"));
}

// ---- Title and calibration ---------------------------------------------------------------

TEST_F(MenuMaterialsTest, MenuPicturesArePlacedByScreenAndImageAspect) {
    struct Case {
        const char* label;
        float screenAspect, imageAspect, scale, x, y;
        // fit turns on the shrink seen in the 4:3 fitted row; false leaves the scales as computed.
        bool fit;
        float scaleX, scaleY, moveX, moveY;
    };
    // 4:3 fitted: x = 1.5 x 0.5 = 0.75 and y = 0.5 before fitting; dividing both by 1.111 gives
    // 0.675 and 0.45. Narrow: aspect 1 gives r = 0.75, x 0.375 and no shrink. Unfitted keeps 0.75
    // and 0.5.
    const Case cases[] = {
        // 4:3: r = 2 / (4/3) = 1.5; 2 x 0.5 / 0.9 = 1.11 > 1 shrinks x and y.
        {"4:3 fitted", 4.0f / 3.0f, 2.0f, 0.5f, 0.0f, 0.35f, true, 1.5f / 1.1111111f * 0.5f, 0.45f, 0.0f, 0.35f},
        {"4:3 narrow", 4.0f / 3.0f, 1.0f, 0.5f, 0.0f, 0.35f, true, 0.375f, 0.5f, 0.0f, 0.35f},
        {"4:3 unfitted", 4.0f / 3.0f, 2.0f, 0.5f, 0.0f, 0.35f, false, 0.75f, 0.5f, 0.0f, 0.35f},
        // 16:9: the slide narrows by 0.75.
        {"16:9", 16.0f / 9.0f, 2.0f, 0.5f, 0.4f, 0.35f, true, 1.125f / 1.1111111f * 0.5f, 0.45f, 0.3f, 0.35f},
        // 5:4: u = 0.9375: x scale image aspect x 0.75, y 0.9375, y offset x 0.9375.
        {"5:4", 1.25f, 1.0f, 0.45f, 0.2f, 0.3f, false, 0.75f * 0.45f, 0.9375f * 0.45f, 0.2f, 0.28125f},
        // Nothing to size by: collapsed where it stands.
        {"no image", 4.0f / 3.0f, 0.0f, 0.5f, 0.1f, 0.35f, true, 0.0f, 0.0f, 0.1f, 0.35f},
        {"no screen", 0.0f, 2.0f, 0.5f, 0.1f, 0.35f, true, 0.0f, 0.0f, 0.1f, 0.35f},
        {"NaN image", 4.0f / 3.0f, NAN, 0.5f, 0.1f, 0.35f, true, 0.0f, 0.0f, 0.1f, 0.35f},
    };
    // 16:9: r = 2 / (16/9) = 1.125 and the x offset 0.4 narrows to 0.3. A zero, NaN or missing
    // aspect collapses the picture to zero scale but keeps its offsets.
    for (const Case& entry : cases) {
        const NMatrix m = ComputeMenuImageTransform(entry.screenAspect, entry.imageAspect, entry.scale, entry.x,
                                                    entry.y, entry.fit);
        // The expected matrix is the identity with the scales on the diagonal (0, 5, 10) and the
        // offsets in elements 12 and 13; z takes the scale, or 0 when the picture collapsed.
        NMatrix expected = MatrixIdentity();
        expected[0] = entry.scaleX;
        expected[5] = entry.scaleY;
        expected[10] = entry.scaleX == 0.0f ? 0.0f : entry.scale;
        expected[12] = entry.moveX;
        expected[13] = entry.moveY;
        ExpectMatrixNear(m, expected, entry.label);
    }
}

TEST_F(MenuMaterialsTest, TheTitleOpacityRisesOnTheGoldenSection) {
    struct Case {
        float alpha;
        float brightness;
        float opacity;
    };
    const Case cases[] = {{0.0f, 0.0f, 0.0f}, {0.3f, 0.0f, 0.4854102f}, {0.5f, 0.190983f, 0.809017f},
                          {0.618034f, 0.381966f, 1.0f}, {1.0f, 1.0f, 1.0f}};
    for (const Case& entry : cases) {
        const NVec4 colour = ComputeTitleOpacityColor(entry.alpha);
        EXPECT_NEAR(colour.x, entry.brightness, 1e-5f) << entry.alpha;
        // The colour stays grey: green and blue equal red.
        EXPECT_FLOAT_EQ(colour.y, colour.x);
        EXPECT_FLOAT_EQ(colour.z, colour.x);
        EXPECT_NEAR(colour.w, entry.opacity, 1e-5f) << entry.alpha;
    }
}

// Materials built with no picture to load still get a technique and report aspect 0.
TEST_F(MenuMaterialsTest, APictureThatDidNotLoadHasAspectZeroAndDrawsNothing) {
    // No "default_title.dds" or "default_calibration.dds" in any source.
    NDefaultTitleScreenMaterial title;
    NDefaultCalibrationMaterial calibration;
    ASSERT_NE(title.defaultTechnique, nullptr);
    ASSERT_NE(calibration.defaultTechnique, nullptr);
    EXPECT_EQ(calibration.GetImageAspectRatio(), 0.0f);
    EXPECT_EQ(GetTextureAspectRatio(title.imageTexture), 0.0f);

    for (NShaderParamInformant* material :
         {static_cast<NShaderParamInformant*>(&title), static_cast<NShaderParamInformant*>(&calibration)}) {
        // The wvpMat answer must be finite with zero x and y scales, so the quads cover no pixels.
        const Answer answer = Ask(*material, "wvpMat");
        ASSERT_EQ(answer.setter, "matrix");
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(answer.matrixValue[i])) << i;
        EXPECT_EQ(answer.matrixValue[0], 0.0f);
        EXPECT_EQ(answer.matrixValue[5], 0.0f);
    }

    TestMesh titleQuad;
    BuildPictureQuad(titleQuad);
    titleQuad.material = &title;
    TestMesh calibrationQuad;
    BuildPictureQuad(calibrationQuad);
    calibrationQuad.material = &calibration;
    // A blue clear that survives both draws shows nothing was drawn, and the GL error check shows
    // the draws raised no error.
    NRenderTarget target(NHashedString("Missing Picture Target"), 32, 24, TEXTURE_FORMAT_RGBA, false, false);
    DrawIntoTarget(target, {&titleQuad, &calibrationQuad}, NColor32(0, 0, 255, 255));
    for (uint32_t pixel : TargetPixels(target))
        ASSERT_EQ(pixel, kBlue);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

// Zooms the title like a title page does.
class TitlePage : public NShaderParamInformant {
public:
    // Answers only ExtraScaleMat, with a uniform scale of 0.5; every other name goes on through
    // the base class.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override {
        if (mapping->name == NHashedString("ExtraScaleMat")) {
            mapping->SetMatrix(MatrixScaleUniform(0.5f));
            return true;
        }
        return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
    }
};

TEST_F(MenuMaterialsTest, TheTitleAndCalibrationPicturesDrawWhereTheirTransformsPutThem) {
    // 64 x 48 is 4:3. Title picture 8 x 4 (aspect 2), scale 0.5, raised 0.35:
    // x -0.675..0.675, y -0.1..0.8 in clip units.
    const uint32_t orange = 0xFF8000FF;
    // Made before the materials are built, so they take these 8 x 4 and 4 x 4 pictures: aspects 2
    // and 1.
    MakeTexture("__Default_Title Texture", 8, 4, std::vector<uint32_t>(32, orange));
    MakeTexture("__Default_Calibration Texture", 4, 4, std::vector<uint32_t>(16, kGreen));
    NDefaultTitleScreenMaterial title;
    NDefaultCalibrationMaterial calibration;
    EXPECT_FLOAT_EQ(GetTextureAspectRatio(title.imageTexture), 2.0f);
    EXPECT_FLOAT_EQ(calibration.GetImageAspectRatio(), 1.0f);
    EXPECT_EQ(Ask(title, "TitleTex").textureValue, NHashedString("__Default_Title Texture"));
    EXPECT_EQ(Ask(calibration, "CalibrationTex").textureValue, NHashedString("__Default_Calibration Texture"));
    EXPECT_FLOAT_EQ(Ask(title, "OpacityColor").vectorValue.w, 1.0f);
    EXPECT_FLOAT_EQ(Ask(calibration, "OpacityColor").vectorValue.x, 1.0f);
    // The title material itself leaves ExtraScaleMat unanswered, so it comes from its parent or
    // not at all.
    EXPECT_FALSE(Ask(title, "ExtraScaleMat").answered);

    TestMesh quad;
    BuildPictureQuad(quad);
    NRenderTarget target(NHashedString("Picture Target"), 64, 48, TEXTURE_FORMAT_RGBA, false, false);
    struct Probe {
        int x, y;  // from the top
        bool inside;
    };
    // Reads the target after the latest draw and checks each probe against the colour or the black
    // clear.
    auto expectProbes = [&](const char* label, uint32_t colour, std::initializer_list<Probe> probes) {
        const std::vector<uint32_t> pixels = TargetPixels(target);
        for (const Probe& probe : probes)
            EXPECT_EQ(PixelFromTop(pixels, 64, 48, probe.x, probe.y), probe.inside ? colour : kBlack)
                << label << " at " << probe.x << "," << probe.y;
    };

    quad.material = &title;
    DrawIntoTarget(target, {&quad}, NColor32(0, 0, 0, 255));
    // Clip x -0.675..0.675 is columns 10.4..53.6 and y 0.8..-0.1 is rows 4.8..26.4 from the top,
    // so columns 12 and 51 and rows 6 and 24 are inside, columns 8 and 56 and rows 2 and 30
    // outside.
    expectProbes("title", orange, {{12, 15, true}, {51, 20, true}, {8, 15, false}, {56, 15, false},
                                   {32, 2, false}, {32, 30, false}, {32, 6, true}, {32, 24, true}});

    // The title page's zoom halves it about its centre.
    TitlePage page;
    title.SetParentInformant(&page);
    DrawIntoTarget(target, {&quad}, NColor32(0, 0, 0, 255));
    // Halved, x -0.3375..0.3375 is columns 21.2..42.8, so column 32 is inside and 16 and 46
    // outside; row 6 now falls outside the shorter picture.
    expectProbes("zoomed title", orange, {{32, 15, true}, {16, 15, false}, {46, 15, false}, {32, 6, false}});

    // Calibration, aspect 1, scale 0.45, raised 0.3: x -0.3375..0.3375,
    // y -0.15..0.75.
    quad.material = &calibration;
    DrawIntoTarget(target, {&quad}, NColor32(0, 0, 0, 255));
    // Columns 21.2..42.8 and rows 6..27.6: columns 23 and 32 and row 7 inside, columns 20 and 44
    // and rows 4 and 28 outside.
    expectProbes("calibration", kGreen, {{32, 15, true}, {23, 15, true}, {20, 15, false}, {44, 15, false},
                                         {32, 4, false}, {32, 7, true}, {32, 28, false}});

    // page is declared after title and destroyed before it, so title's link to it is cleared
    // first; then the test's own texture references go.
    title.SetParentInformant(nullptr);
    NRenderer::GetInstance()->ReleaseTexture(NHashedString("__Default_Title Texture"));
    NRenderer::GetInstance()->ReleaseTexture(NHashedString("__Default_Calibration Texture"));
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

// ---- Backdrop ----------------------------------------------------------------------------

TEST_F(MenuMaterialsTest, TheMenuBackdropMaterialSharesTheConsoleEffectAndAnswersTheMenusOpacity) {
    // Both backdrop materials load one shader under one key: one technique object, two references.
    NConsoleBackdropMaterial console;
    NMenuBackdropMaterial menu;
    ASSERT_NE(menu.defaultTechnique, nullptr);
    EXPECT_EQ(console.defaultTechnique, menu.defaultTechnique);
    EXPECT_EQ(ShaderRefs("__Console_Backdrop Shader"), 2);
    // The menu manager's backdrop opacity: no manager, no page open, nothing shown.
    EXPECT_FLOAT_EQ(Ask(menu, "BackdropOpacity").floatValue, 0.0f);
}

// OpenMenu hands the page to the manager, which deletes it in DestroyInstance at the end; with no
// fade-in, one Update takes the backdrop opacity straight to 1.
TEST_F(MenuMaterialsTest, TheMenuBackdropDarkensTheScreenWhileAPageIsOpen) {
    // The menu backdrop over the whole screen while a page is open: half
    // black at the top, a quarter of the white left at the bottom.
    NGameMenu* page = new NGameMenu();
    page->fadeInTime = 0.0f;  // shown at once
    NMenuMgr::GetInstance()->OpenMenu(page, MenuNavigation_Forward);
    NMenuMgr::GetInstance()->Update(0.0f);
    ASSERT_FLOAT_EQ(NMenuMgr::GetInstance()->GetBackdropOpacity(), 1.0f);
    NMenuBackdropMaterial menuMaterial;
    NMenuBackdrop menu;
    menu.material = &menuMaterial;
    menu.SetHeight(48.0f);
    NRenderTarget target(NHashedString("Backdrop Target"), 64, 48, TEXTURE_FORMAT_RGBA, false, false);
    // Cleared to white so the darkening shows: red 127 at the top row, 64 at the bottom, and blue
    // 96 midway between them.
    DrawIntoTarget(target, {&menu}, NColor32(255, 255, 255, 255));
    const std::vector<uint32_t> pixels = TargetPixels(target);
    auto at = [&](int x, int y) { return PixelFromTop(pixels, 64, 48, x, y); };
    EXPECT_NEAR(Red(at(10, 0)), 127, 3);
    EXPECT_NEAR(Red(at(10, 47)), 64, 3);
    EXPECT_NEAR(Blue(at(50, 24)), 96, 4);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
    // Destroying the manager deletes the open page.
    NMenuMgr::DestroyInstance();
}

}  // namespace
