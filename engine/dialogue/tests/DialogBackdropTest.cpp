// The dialogue backdrop with the engine pack's effect and frame: where its
// transform puts the panel on the 256 x 224 screen, the parameters its
// material answers, the effect and texture themselves, how the dialogue box
// sizes, shows and hides it (and draws without it), and the entity's quad in
// its render group.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dialogue/tests/DialogWindowSupport.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/VertexStream.h"
#include "engine/renderer/tests/EffectCheckSupport.h"
#include "engine/renderer/tests/MaterialTestSupport.h"

using materialtest::Answer;
using materialtest::Ask;

namespace {

// A quad corner through the row-vector transform, in screen units (y down).
NVec2 ScreenPoint(const NMatrix& transform, float x, float y)
{
    // The corner as the row vector (x, y, 0, 1) times the matrix, then clip -1..1 mapped to 0..256
    // across and 224..0 down; e.g. clip x -0.875 gives 0.125 * 128 = 16.
    const float clipX = x * transform[0] + y * transform[4] + transform[12];
    const float clipY = x * transform[1] + y * transform[5] + transform[13];
    return NVec2((clipX + 1.0f) * 0.5f * 256.0f, (1.0f - clipY) * 0.5f * 224.0f);
}

class DialogBackdropTest : public DialogWindowTest {
protected:
    // Tests here set these shared values, so they are put back to zero before the next test reads
    // them.
    void TearDown() override
    {
        // The anaglyph answers are the engine's statics.
        game->HACK_GetAnaglyphDistance() = 0.0f;
        game->HACK_GetAnaglyphDistanceOffset() = 0.0f;
        game->HACK_GetAnaglyphColor() = NVec4(0.0f, 0.0f, 0.0f, 0.0f);
        game->HACK_GetAnaglyphDesat() = 0.0f;
        game->HACK_GetAnaglyphGamma() = NVec4(0.0f, 0.0f, 0.0f, 0.0f);
        DialogWindowTest::TearDown();
    }
};

TEST_F(DialogBackdropTest, ThePanelKeepsItsRightEdgeAndSitsSixteenUnitsFromTheTopOrBottom)
{
    struct Case {
        float width, height;
        int placement;
        float left, right, top, bottom;
    };
    // Width 0.875 is 224 units, so left = 240 - 224 = 16; 0.625 is 160 units, left 80. Height 0.5
    // is 112 units: placement 0 gives 16..128, placement 1 ends at 224 - 16 = 208 and starts at
    // 96; height 0.25 (56 units) starts at 152.
    const std::vector<Case> cases = {
        {0.875f, 0.5f, 0, 16, 240, 16, 128},
        {0.625f, 0.5f, 0, 80, 240, 16, 128},
        {0.875f, 0.5f, 1, 16, 240, 96, 208},
        {0.625f, 0.25f, 1, 80, 240, 152, 208},
    };
    DialogBackdropMaterial material;
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.width << " x " << test.height << " at " << test.placement);
        material.widthFraction = test.width;
        material.heightFraction = test.height;
        material.placement = test.placement;
        const Answer answer = Ask(material, "wvpMat");
        ASSERT_EQ(answer.setter, "matrix");
        // The quad's corners are (-1, 1) top left and (1, -1) bottom right.
        const NVec2 topLeft = ScreenPoint(answer.matrixValue, -1.0f, 1.0f);
        const NVec2 bottomRight = ScreenPoint(answer.matrixValue, 1.0f, -1.0f);
        EXPECT_NEAR(topLeft.x, test.left, 1e-3f);
        EXPECT_NEAR(bottomRight.x, test.right, 1e-3f);
        EXPECT_NEAR(topLeft.y, test.top, 1e-3f);
        EXPECT_NEAR(bottomRight.y, test.bottom, 1e-3f);
    }

    // Any other placement: answered, nothing set.
    material.placement = 2;
    const Answer other = Ask(material, "wvpMat");
    EXPECT_TRUE(other.answered);
    EXPECT_EQ(other.setter, "");
}

TEST_F(DialogBackdropTest, TheMaterialAnswersTheNineSliceTheOpacitySettingAndTheAnaglyphValues)
{
    DialogBackdropMaterial material;
    material.widthFraction = 0.625f;
    material.heightFraction = 0.5f;
    game->HACK_GetAnaglyphDistance() = 1.0f / 128.0f;
    game->HACK_GetAnaglyphDistanceOffset() = 0.25f;
    game->HACK_GetAnaglyphColor() = NVec4(1.0f, 0.0f, 0.5f, 1.0f);
    game->HACK_GetAnaglyphDesat() = 0.125f;
    game->HACK_GetAnaglyphGamma() = NVec4(0.5f, 0.5f, 0.5f, 0.5f);

    struct FloatCase {
        const char* name;
        float value;
    };
    // AspectRatio is the panel's 160 units over its 112; CornerScale is 8 over that height 112;
    // TexSize matches the 32 x 32 frame; AnaglyphDistance must come back as -1/256 for the 1/128
    // set above.
    const std::vector<FloatCase> floats = {
        {"AspectRatio", 160.0f / 112.0f}, {"TexSize", 32.0f},       {"TexSplit", 0.25f},
        {"CornerScale", 8.0f / 112.0f},   {"CenterScale", 3.0f},    {"AnaglyphDistance", -1.0f / 256.0f},
        {"AnaglyphDistanceOffset", 0.25f}, {"AnaglyphSilhFix", 0.0f}, {"AnaglyphDesat", 0.125f},
    };
    for (const FloatCase& test : floats) {
        const Answer answer = Ask(material, test.name);
        EXPECT_EQ(answer.setter, "float") << test.name;
        EXPECT_FLOAT_EQ(answer.floatValue, test.value) << test.name;
    }
    struct VectorCase {
        const char* name;
        NVec4 value;
    };
    const std::vector<VectorCase> vectors = {
        {"MaskColor", NVec4(1.0f, 0.0f, 1.0f, 1.0f)},
        {"AnaglyphColor", NVec4(1.0f, 0.0f, 0.5f, 1.0f)},
        {"AnaglyphGamma", NVec4(0.5f, 0.5f, 0.5f, 0.5f)},
    };
    for (const VectorCase& test : vectors) {
        const Answer answer = Ask(material, test.name);
        EXPECT_EQ(answer.setter, "vector") << test.name;
        EXPECT_EQ(answer.vectorValue.x, test.value.x) << test.name;
        EXPECT_EQ(answer.vectorValue.y, test.value.y) << test.name;
        EXPECT_EQ(answer.vectorValue.z, test.value.z) << test.name;
        EXPECT_EQ(answer.vectorValue.w, test.value.w) << test.name;
    }
    const Answer texture = Ask(material, "BackdropTexture");
    EXPECT_EQ(texture.setter, "texture");
    EXPECT_EQ(texture.textureValue, NHashedString("__Default_HUD_Backdrop Texture"));
    EXPECT_FALSE(Ask(material, "NoSuchParameter").answered);

    // "OpaqueDialogBoxes": the shader's translucent panel at 0, opaque at 1.
    game->opaqueDialogBoxes = false;
    EXPECT_EQ(Ask(material, "BackdropOpacity").floatValue, 0.0f);
    game->opaqueDialogBoxes = true;
    EXPECT_EQ(Ask(material, "BackdropOpacity").floatValue, 1.0f);

    // Before the consumer sizes it the panel has no height; no infinity
    // reaches the shader.
    material.heightFraction = 0.0f;
    // With no height both ratios would divide by zero; the material answers 0 for them.
    EXPECT_EQ(Ask(material, "CornerScale").floatValue, 0.0f);
    EXPECT_EQ(Ask(material, "AspectRatio").floatValue, 0.0f);
}

TEST_F(DialogBackdropTest, TheEffectCompilesAgainstItsSettingsAndTheFrameKeepsItsColours)
{
    DialogBackdropMaterial material;
    NShader* shader = NShaderMgr::GetInstance()->FindShader(DialogBackdropMaterial::ShaderKey());
    ASSERT_NE(shader, nullptr);
    NTechnique* technique = shader->FindTechnique(NHashedString("BackdropTech"));
    ASSERT_NE(technique, nullptr);
    EXPECT_EQ(material.defaultTechnique, technique);
    // Each problem string the check returns, prefixed with the file name, becomes a separate
    // failure.
    for (const std::string& problem : effectcheck::CheckTechniquePasses("anag_backdrop.fxo: ", *technique, {}))
        ADD_FAILURE() << problem;

    NTexture* frame = NTexMgr::GetInstance()->FindTexture(DialogBackdropMaterial::TextureKey());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 32);
    EXPECT_EQ(frame->height, 32);
    const uint8_t* texels = static_cast<const uint8_t*>(frame->Lock(0));
    ASSERT_NE(texels, nullptr);
    auto texel = [&](int x, int y) {
        // Level 0 is read as 4 bytes a texel, row by row 32 wide, and packed as 0xRRGGBBAA; the
        // lock is released after the checks.
        const uint8_t* p = texels + (size_t(y) * 32 + size_t(x)) * 4;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    // RGBA: the keyed-out corner, the light line, the translucent fill.
    EXPECT_EQ(texel(0, 0), 0xFF00FFFFu);
    EXPECT_EQ(texel(2, 1), 0xF0F0F8FFu);
    EXPECT_EQ(texel(16, 16), 0x101838C0u);
    frame->Unlock(0);
}

TEST_F(DialogBackdropTest, TheBoxSizesThePanelShowsItWhileTextShowsAndDrawsBareWithoutIt)
{
    CreateRenderGraph(*game);
    game->LoadEngineAssets();
    const NHashedString groupName("Dialog Test Group");
    const NHashedString backdropName("Dialog Backdrop");
    NRenderer::GetInstance()->CreateRenderGroup(groupName);
    // The engine's font: lh 16.
    NFont* font = game->GetDefaultInGameFont();
    ASSERT_EQ(font->GetLineHeight(), 16);
    // With line spacing 2 each line after the first adds 32, so two lines take 16 + 32 = 48.
    font->lineSpacing = 2.0f;

    NEntity* chooser = Build("Chooser.ydd");
    NDialogConsumerComponent* listener = Build("Listener.ydd")->GetComponent<NDialogConsumerComponent>();
    NLogicCore::RunAction(NString("initdialog"), chooser->GetHandle(), listener->GetOwner()->GetHandle());
    NDialogProviderComponent* speaker = chooser->GetComponent<NDialogProviderComponent>();
    ASSERT_STREQ(listener->text.c_str(), "hello");

    // Without its panel the box still draws; a panel filed later is found.
    font->ClearQueue();
    // Revealing every character lets the box draw its whole text this frame.
    listener->shown = listener->text.CharCount();
    listener->DrawDialogBox(1);
    EXPECT_GT(font->queue.count, 0u);
    // Filed under "Dialog Backdrop" after the box has already drawn once, so the box must look the
    // panel up again rather than keep a first miss.
    NDialogBackdrop* backdrop = new NDialogBackdrop(groupName);
    game->GetNamedEntities().insert(backdrop, backdropName);
    NRenderableInterface* panel = backdrop->GetComponent<NRenderableComponent>()->GetRenderable(NHashedString());
    const DialogBackdropMaterial* material = dynamic_cast<DialogBackdropMaterial*>(panel->GetMaterial());
    ASSERT_NE(material, nullptr);
    // Hidden first, so a visible panel after the draw shows the box turned it on.
    panel->visible = false;

    // One line of 16: 4 lh and the line.
    listener->DrawDialogBox(1);
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(material->widthFraction, 0.875f);
    // Four line heights (64) around one line of 16, over the 224-unit screen; placement 1 comes
    // from the draw's argument.
    EXPECT_FLOAT_EQ(material->heightFraction, (64.0f + 16.0f) / 224.0f);
    EXPECT_EQ(material->placement, 1);
    speaker->columns = 18;
    listener->DrawDialogBox(0);
    EXPECT_EQ(material->widthFraction, 0.625f);
    EXPECT_EQ(material->placement, 0);
    // Back to no columns, so the remaining draws use the default width.
    speaker->columns = -1;

    // Two lines (16 + 32) with two options, and without them: 4 lh apart.
    listener->shown = listener->GetPageLength();
    ASSERT_TRUE(listener->ContinueDialog());
    ASSERT_EQ(speaker->options.count, 2u);
    listener->DrawDialogBox(0);
    // Two text lines (48), 4 lh (64), and 64 more for the two options; without options only the 64
    // + 48 remain.
    EXPECT_FLOAT_EQ(material->heightFraction, (64.0f + 64.0f + 48.0f) / 224.0f);
    speaker->options.setSize(0);
    listener->DrawDialogBox(0);
    EXPECT_FLOAT_EQ(material->heightFraction, (64.0f + 48.0f) / 224.0f);

    // A panel that goes is let go of (the sanitizer build reads no freed
    // memory), and its successor is found.
    game->GetNamedEntities().remove(backdropName);
    delete backdrop;
    font->ClearQueue();
    listener->shown = listener->text.CharCount();
    listener->DrawDialogBox(0);
    EXPECT_GT(font->queue.count, 0u);
    backdrop = new NDialogBackdrop(groupName);
    game->GetNamedEntities().insert(backdrop, backdropName);
    panel = backdrop->GetComponent<NRenderableComponent>()->GetRenderable(NHashedString());
    panel->visible = false;
    listener->DrawDialogBox(0);
    EXPECT_TRUE(panel->visible);

    // Once closed, the next draw hides the panel and gameplay's time scale is back at 1.
    listener->CloseDialog();
    listener->DrawDialogBox(0);
    EXPECT_FALSE(panel->visible);
    EXPECT_EQ(game->GetTimeScale1(), 1.0f);
}

TEST_F(DialogBackdropTest, TheEntityHoldsOneQuadInItsGroupUntilItGoes)
{
    const NHashedString groupName("Dialog Test Group");
    NRenderer* renderer = NRenderer::GetInstance();
    NRenderGroup* group = renderer->CreateRenderGroup(groupName);
    ASSERT_NE(group, nullptr);

    NDialogBackdrop* backdrop = new NDialogBackdrop(groupName);
    EXPECT_TRUE(backdrop->IsA(NHashedString("NDialogBackdrop")));
    NRenderableComponent* renderables = backdrop->GetComponent<NRenderableComponent>();
    ASSERT_NE(renderables, nullptr);
    NRenderableInterface* quad = renderables->GetRenderable(NHashedString());
    ASSERT_NE(quad, nullptr);
    // The quad is the only renderable the entity adds to the group.
    ASSERT_EQ(group->renderables.count, 1u);
    EXPECT_EQ(group->renderables[0], quad);
    EXPECT_NE(dynamic_cast<DialogBackdropMaterial*>(quad->GetMaterial()), nullptr);
    const DialogBackdropQuad* mesh = dynamic_cast<DialogBackdropQuad*>(quad);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->streamSet, nullptr);
    // Four corners with a position and a first texture coordinate each.
    EXPECT_EQ(mesh->streamSet->vertexCount, 4);
    EXPECT_EQ(mesh->streamSet->streamCount, 2);
    EXPECT_EQ(mesh->streamSet->usages[0], STREAM_USAGE_POSITION);
    EXPECT_EQ(mesh->streamSet->usages[1], STREAM_USAGE_TEXCOORD0);

    // Deleting the entity takes its quad out of the group, and afterwards the manager no longer
    // has the backdrop's shader.
    delete backdrop;
    EXPECT_EQ(group->renderables.count, 0u);
    EXPECT_FALSE(NShaderMgr::GetInstance()->Exists(DialogBackdropMaterial::ShaderKey()));
    renderer->DestroyRenderGroup(groupName);
}

}  // namespace
