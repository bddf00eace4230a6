// A townsperson of the demo campaign drawn on the real start-up, under Xvfb:
// built from its definition (its load script builds the look), its sprite
// drawn alone into a frame-sized target and read back. Where its sheet has
// pure red, green and blue the picture shows its palette row's colours, and
// the frame comes from its character row, right half (it faces right).

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/SpriteComponent.h"
#include "engine/foundation/Matrix.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Sprite.h"
#include "engine/renderer/tests/MaterialTestSupport.h"
#include "game/actors/NPCComponent.h"
#include "game/render/NPCMaterial.h"
#include "game/render/tests/RenderTestSupport.h"
#include "game/world/QuorEntity.h"

namespace {

using materialtest::PixelFromTop;

const NColor32 kClear(16, 32, 48, 255);
constexpr int kTargetWidth = 256;
constexpr int kTargetHeight = 224;
// The sprite quad in clip units spans the middle half of the target.
constexpr int kQuadLeft = 64;
constexpr int kQuadTop = 56;
constexpr int kQuadWidth = 128;
constexpr int kQuadHeight = 112;
constexpr int kNPCFrameWidth = 16;
constexpr int kNPCFrameHeight = 24;

// Places the sprite in clip units, y growing downward as the game's cameras
// have it; everything else (the animation frame's UV matrix, the anaglyph
// answers) is the sprite component's.
class ClipSpacePlacement : public NShaderParamInformant {
public:
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override
    {
        static const NHashedString WvpMatName("wvpMat");
        if (mapping->name == WvpMatName) {
            mapping->SetMatrix(MatrixScale(NVec3(1.0f, -1.0f, 1.0f)));
            return true;
        }
        return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
    }
};

// 0xRRGGBBAA of an image pixel (red in GetPixel's low byte).
uint32_t Rgba(uint32_t pixel)
{
    return (pixel & 0xFF) << 24 | ((pixel >> 8) & 0xFF) << 16 | ((pixel >> 16) & 0xFF) << 8 | 0xFF;
}

bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 8; shift < 32; shift += 8) {
        const int difference = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (difference < -2 || difference > 2)
            return false;
    }
    return true;
}

class NPCDrawingTest : public rendertest::GameStartTest {
protected:
    void SetUp() override
    {
        GameStartTest::SetUp();
        StartGame(640, 480);
        if (!IsSkipped() && !HasFatalFailure())
            target = std::make_unique<NRenderTarget>(NHashedString("NPC Test Target"), kTargetWidth, kTargetHeight,
                                                     TEXTURE_FORMAT_RGB, false, true);
    }

    void TearDown() override
    {
        delete npc;
        target.reset();
        GameStartTest::TearDown();
    }

    NEntity* npc = nullptr;
    std::unique_ptr<NRenderTarget> target;
};

TEST_F(NPCDrawingTest, TheLamplighterShowsHisPaletteRowsColoursInHisCharacterRow)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    npc = SpawnDefEntity(NHashedString("HXB_EntInst_0000a009.ydd"), NHandle());
    ASSERT_NE(npc, nullptr);
    const NPCComponent* look = npc->GetComponent<NPCComponent>();
    ASSERT_NE(look, nullptr);
    const int row = look->characterRow;
    const int palette = look->paletteRow;
    ASSERT_GE(row, 0) << "the load script builds the look";
    ASSERT_GE(palette, 0);
    EXPECT_NE(row, 0) << "row 0 would not tell the modifier's shift from none";
    EXPECT_EQ(look->GetFacing().x, 1.0f);

    NSpriteComponent* spriteComponent = npc->GetComponent<NSpriteComponent>();
    ASSERT_NE(spriteComponent, nullptr);
    NSprite* sprite = spriteComponent->GetSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetMaterial(), look->GetMaterialInstance());

    ClipSpacePlacement placement;
    placement.SetParentInformant(spriteComponent);
    sprite->SetParentInformant(&placement);
    materialtest::DrawIntoTarget(*target, {sprite}, kClear);
    sprite->SetParentInformant(spriteComponent);
    const std::vector<uint32_t> pixels = materialtest::TargetPixels(*target);

    NBitmapImage sheet;
    NBitmapImage palettes;
    ASSERT_TRUE(sheet.Load("townsfolk.bmp"));
    ASSERT_TRUE(palettes.Load(NPCComponent::kPaletteFile));
    ASSERT_EQ(sheet.height, 256);
    // The standing frame, moved down to the character row and across to
    // the right-facing half.
    const int frameLeft = sheet.width / 2;
    const int frameTop = row * 24;
    const uint32_t keys[3] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu};
    int keyed[3] = {0, 0, 0};
    int mismatched = 0;
    for (int ty = 0; ty < kNPCFrameHeight; ++ty) {
        for (int tx = 0; tx < kNPCFrameWidth; ++tx) {
            const uint32_t texel = Rgba(sheet.GetPixel(frameLeft + tx, frameTop + ty));
            uint32_t want = texel;
            if (texel == 0xFF00FFFFu)
                want = uint32_t(kClear.r) << 24 | uint32_t(kClear.g) << 16 | uint32_t(kClear.b) << 8 | 0xFF;
            for (int key = 0; key < 3; ++key) {
                if (texel == keys[key]) {
                    want = Rgba(palettes.GetPixel(key, palette));
                    ++keyed[key];
                }
            }
            const int x = kQuadLeft + (2 * tx + 1) * kQuadWidth / (2 * kNPCFrameWidth);
            const int y = kQuadTop + (2 * ty + 1) * kQuadHeight / (2 * kNPCFrameHeight);
            const uint32_t got = PixelFromTop(pixels, kTargetWidth, kTargetHeight, x, y) | 0xFF;
            if (!Near(got, want)) {
                ++mismatched;
                if (mismatched <= 8)
                    ADD_FAILURE() << "texel (" << tx << ", " << ty << "): got " << std::hex << got << ", want " << want;
            }
        }
    }
    EXPECT_EQ(mismatched, 0);
    for (int key = 0; key < 3; ++key)
        EXPECT_GT(keyed[key], 0) << "the frame holds key colour " << key;
}

}  // namespace
