// The game's sprites and the sprite, wipe and NPC materials on the real
// start-up: sheets loaded once and released once each, the template quad as
// it lands in a frame-sized target, magenta holes, a sheet that does not
// exist, and an NPC's three colours.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/Matrix.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/tests/MaterialTestSupport.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/render/AnaglyphParams.h"
#include "game/render/GameMaterials.h"
#include "game/render/GameSprites.h"
#include "game/render/NPCMaterial.h"
#include "game/render/tests/RenderTestSupport.h"

namespace {

using materialtest::Ask;
using materialtest::PixelFromTop;
using materialtest::TargetPixels;
using rendertest::ExpectVector;
using rendertest::GameStartTest;


int TextureRefs(const char* key) { return NTexMgr::GetInstance()->GetRefCount(NHashedString(key)); }
int ShaderRefs(const char* key) { return NShaderMgr::GetInstance()->GetRefCount(NHashedString(key)); }

constexpr uint32_t kMagenta = 0xFF00FFFF;
const NColor32 kClear(0, 0, 255, 255);

class GameSpritesTest : public GameStartTest {
protected:
    void SetUp() override
    {
        GameStartTest::SetUp();
        StartGame(640, 480);
        if (!IsSkipped() && !HasFatalFailure())
            target = std::make_unique<NRenderTarget>(NHashedString("Sprite Test Target"), 256, 224,
                                                     TEXTURE_FORMAT_RGB, false, true);
    }

    void TearDown() override
    {
        target.reset();
        GameStartTest::TearDown();
    }

    // The sprite bound to the game's template and drawn alone into a
    // 256 x 224 target cleared to blue.
    std::vector<uint32_t> Draw(SheetSprite& sprite)
    {
        sprite.SetTemplate(game->GetRenderObjects().spriteTemplate);
        sprite.SetParentInformant(&owner);
        materialtest::DrawIntoTarget(*target, {&sprite}, kClear);
        return TargetPixels(*target);
    }

    rendertest::ClipSpaceInformant owner{AnaglyphStyle{0.5f, false, true}};
    std::unique_ptr<NRenderTarget> target;
};

TEST_F(GameSpritesTest, SheetsLoadOnceAndAreReleasedOnceEach)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const int defaultsBefore = TextureRefs("Texture_PlayerSprite_Default");
    {
        PlayerSprite sprite;
        EXPECT_EQ(TextureRefs("Texture_PlayerSprite_Default"), defaultsBefore + 1);
        sprite.SetTexture("rozavosheetredux_silh.bmp", NHashedString("Sheet A"));
        sprite.SetTexture("rozavosheetredux_silh.bmp", NHashedString("Sheet A"));
        EXPECT_EQ(TextureRefs("Sheet A"), 1) << "the second call only makes it current";
        NTexture* loaded = NTexMgr::GetInstance()->textures[NHashedString("Sheet A")].texture;
        // An owned key with another file keeps what is loaded under it.
        sprite.SetTexture("rozavosheet_ghost.bmp", NHashedString("Sheet A"));
        EXPECT_EQ(TextureRefs("Sheet A"), 1);
        EXPECT_EQ(NTexMgr::GetInstance()->textures[NHashedString("Sheet A")].texture, loaded);
        sprite.SetTexture("rozavosheet_ghost.bmp", NHashedString("Sheet B"));
        EXPECT_EQ(sprite.currentTexture, NHashedString("Sheet B"));
        EXPECT_EQ(Ask(sprite, "DiffuseMap").textureValue, NHashedString("Sheet B"));
        sprite.SetTexture("x.bmp", NHashedString("Texture_PlayerSprite_Default"));
        EXPECT_EQ(TextureRefs("Texture_PlayerSprite_Default"), defaultsBefore + 1);
        sprite.SetTemplate(game->GetRenderObjects().spriteTemplate);
        sprite.material = game->GetRenderObjects().spriteMaterial;
    }
    // Three sheets shown, three references given back.
    EXPECT_EQ(TextureRefs("Texture_PlayerSprite_Default"), defaultsBefore);
    EXPECT_EQ(TextureRefs("Sheet A"), 0);
    EXPECT_EQ(TextureRefs("Sheet B"), 0);

    {
        // Never given a material or a template: nothing to flush, no crash.
        GhostSprite lone;
        EXPECT_EQ(TextureRefs("Texture_GhostSprite_Default"), 1);
    }
    EXPECT_EQ(TextureRefs("Texture_GhostSprite_Default"), 0);

    SpriteMaterial sprites;
    ExpectVector(Ask(sprites, "MaskColor").vectorValue, 1.0f, 0.0f, 1.0f, 1.0f);
    WipeMaterial wipe;
    const materialtest::Answer offset = Ask(wipe, "Offset");
    EXPECT_TRUE(offset.answered);
    ExpectVector(offset.vectorValue, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NE(wipe.defaultTechnique, nullptr);
    EXPECT_EQ(game->GetSpriteRenderableTemplate(), game->GetRenderObjects().spriteTemplate);
    EXPECT_EQ(game->GetSpriteRenderableMaterial(), game->GetRenderObjects().spriteMaterial);
}

TEST_F(GameSpritesTest, TheTemplateQuadCoversTheMiddleWithItsTopRowBelowAndHolesWhereMagentaIs)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Row v = 0: red, red; row v = 1: magenta, green.
    ASSERT_NE(materialtest::MakeTexture("Test Sheet", 2, 2, {materialtest::kRed, materialtest::kRed, kMagenta,
                                                             materialtest::kGreen}),
              nullptr);
    PlayerSprite sprite;
    sprite.material = game->GetRenderObjects().spriteMaterial;
    sprite.SetTexture("unused.bmp", NHashedString("Test Sheet"));
    const std::vector<uint32_t> pixels = Draw(sprite);
    // Clip -0.5..0.5 is pixels 64..191 across and rows 56..167 down;
    // y = -0.5 (v = 0) is the bottom edge.
    struct Probe {
        int x;
        int y;
        uint32_t colour;
    };
    const Probe probes[] = {
        {63, 150, materialtest::kBlue},  {64, 150, materialtest::kRed},  {191, 150, materialtest::kRed},
        {192, 150, materialtest::kBlue}, {100, 167, materialtest::kRed}, {100, 168, materialtest::kBlue},
        {100, 80, materialtest::kBlue},  {160, 80, materialtest::kGreen}, {160, 56, materialtest::kGreen},
        {160, 55, materialtest::kBlue},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(PixelFromTop(pixels, 256, 224, probe.x, probe.y), probe.colour) << probe.x << ", " << probe.y;
    sprite.SetTemplate(nullptr);
    NRenderer::GetInstance()->ReleaseTexture(NHashedString("Test Sheet"));

    // A sheet file that does not exist draws nothing.
    PlayerSprite missing;
    missing.material = game->GetRenderObjects().spriteMaterial;
    missing.SetTexture("no_such_sheet.bmp", NHashedString("Missing Sheet"));
    const std::vector<uint32_t> nothing = Draw(missing);
    EXPECT_EQ(PixelFromTop(nothing, 256, 224, 128, 112), materialtest::kBlue);
    missing.SetTemplate(nullptr);
}

TEST_F(GameSpritesTest, AnNPCInstanceRecoloursItsSheetAndTheTemplateOwnsBothShaders)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const int spritesBefore = ShaderRefs("Sprites Shader");
    // The started game holds the NPC effect for itself as well.
    const int npcBefore = ShaderRefs("NPC Shader");
    NPCMaterial* shared = new NPCMaterial();
    EXPECT_EQ(ShaderRefs("NPC Shader"), npcBefore + 1);
    EXPECT_EQ(ShaderRefs("Sprites Shader"), spritesBefore + 1);
    ASSERT_NE(shared->defaultTechnique, nullptr);

    NPCMaterialInst instance;
    for (const char* name : {"RedColor", "GreenColor", "BlueColor"})
        ExpectVector(Ask(instance, name).vectorValue, 0.0f, 0.0f, 0.0f, 1.0f);
    instance.SetTemplate(shared);
    // The mask colour is the template's, at the template's level.
    EXPECT_FALSE(Ask(instance, "MaskColor").answered);
    ExpectVector(Ask(*shared, "MaskColor").vectorValue, 1.0f, 0.0f, 1.0f, 1.0f);
    game->GetSettings().anaglyph3D = true;
    QuorvaneGameInternal::State(*game).anaglyphEyeDistance = 1.0f / 64.0f;
    EXPECT_FLOAT_EQ(Ask(instance, "AnaglyphDistance").floatValue, 1.0f / 128.0f);
    game->GetSettings().anaglyph3D = false;

    // Pure red, green and blue take the three colours; other texels stay.
    ASSERT_NE(materialtest::MakeTexture("NPC Sheet", 4, 1,
                                        {materialtest::kRed, materialtest::kGreen, materialtest::kBlue, kMagenta}),
              nullptr);
    instance.redColor = NVec4(1.0f, 1.0f, 0.0f, 1.0f);
    instance.greenColor = NVec4(1.0f, 1.0f, 1.0f, 1.0f);
    instance.blueColor = NVec4(0.0f, 1.0f, 1.0f, 1.0f);
    PlayerSprite npc;
    npc.material = &instance;
    npc.SetTexture("unused.bmp", NHashedString("NPC Sheet"));
    const std::vector<uint32_t> pixels = Draw(npc);
    // Four texels over pixels 64..191: 32 pixels each.
    EXPECT_EQ(PixelFromTop(pixels, 256, 224, 80, 112), 0xFFFF00FFu);
    EXPECT_EQ(PixelFromTop(pixels, 256, 224, 112, 112), materialtest::kWhite);
    EXPECT_EQ(PixelFromTop(pixels, 256, 224, 144, 112), 0x00FFFFFFu);
    EXPECT_EQ(PixelFromTop(pixels, 256, 224, 176, 112), materialtest::kBlue) << "the hole";
    npc.SetTemplate(nullptr);
    npc.material = nullptr;
    instance.SetTemplate(nullptr);
    NRenderer::GetInstance()->ReleaseTexture(NHashedString("NPC Sheet"));

    delete shared;
    EXPECT_EQ(ShaderRefs("NPC Shader"), npcBefore);
    EXPECT_EQ(ShaderRefs("Sprites Shader"), spritesBefore);
}

}  // namespace
