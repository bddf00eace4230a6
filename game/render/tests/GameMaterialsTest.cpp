// The game's frame materials on the real start-up and the game pack: what
// each answers, and what its effect draws into a frame-sized target, read
// back.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/Matrix.h"
#include "engine/renderer/tests/MaterialTestSupport.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/render/AnaglyphParams.h"
#include "game/render/GameMaterials.h"
#include "game/render/tests/RenderTestSupport.h"

namespace {

using materialtest::Answer;
using materialtest::Ask;
using materialtest::PixelFromTop;
using materialtest::TargetPixels;
using materialtest::TestMesh;
using rendertest::GameStartTest;
using rendertest::ExpectVector;


// A tile quad over clip x left..right and the whole height, u 0..1 across,
// every vertex at the depth.
void BuildTile(TestMesh& mesh, float left, float right, float depth)
{
    const float positions[4][3] = {{left, 1.0f, 0.0f}, {right, 1.0f, 0.0f}, {left, -1.0f, 0.0f}, {right, -1.0f, 0.0f}};
    const float uvs[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    const float depths[4] = {depth, depth, depth, depth};
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    NVertStr streams[3];
    streams[0] = {positions, 12, STREAM_USAGE_POSITION, false};
    streams[1] = {uvs, 8, STREAM_USAGE_TEXCOORD0, false};
    streams[2] = {depths, 4, STREAM_USAGE_TEXCOORD1, false};
    ASSERT_TRUE(mesh.CreateBuffers(streams, 3, 4, indices, 6));
}

class GameMaterialsTest : public GameStartTest {
protected:
    void SetUp() override
    {
        GameStartTest::SetUp();
        StartGame(640, 480);
    }

    // The atlas key holds a texture of the test's own: the placeholder goes.
    void ReplaceWorldTiles(int width, int height, const std::vector<uint32_t>& pixels)
    {
        const NHashedString& WorldTilesKey = WorldTilesTextureName();
        while (NTexMgr::GetInstance()->GetRefCount(WorldTilesKey) > 0)
            NRenderer::GetInstance()->ReleaseTexture(WorldTilesKey);
        game->GetRenderObjects().worldTilesPlaceholder = true;
        ASSERT_NE(materialtest::MakeTexture(WorldTilesKey.GetString(), width, height, pixels), nullptr);
    }
};

TEST_F(GameMaterialsTest, TheWorldMaterialKeysOutMagentaAndShiftsTilesByTheirDepth)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    WorldMaterial material;
    ASSERT_NE(material.defaultTechnique, nullptr);
    const Answer mask = Ask(material, "MaskColor");
    EXPECT_TRUE(mask.answered);
    ExpectVector(mask.vectorValue, 1.0f, 0.0f, 1.0f, 1.0f);
    const Answer atlas = Ask(material, "DiffuseMap");
    EXPECT_EQ(atlas.setter, "texture");
    EXPECT_EQ(atlas.textureValue, NHashedString("Texture_WorldTiles"));
    EXPECT_FALSE(Ask(material, "wvpMat").answered);

    // Left texel red, right texel magenta: the tile's right half is a hole.
    ReplaceWorldTiles(2, 1, {materialtest::kRed, 0xFF00FFFF});
    if (HasFatalFailure())
        return;
    rendertest::ClipSpaceInformant entity{AnaglyphStyle{0.5f, true, true}};
    TestMesh tile;
    BuildTile(tile, -0.5f, 0.5f, -2.0f);
    tile.material = &material;
    tile.SetParentInformant(&entity);
    NRenderTarget target(NHashedString("World Test Target"), 256, 224, TEXTURE_FORMAT_RGB, false, true);

    struct Case {
        const char* name;
        bool anaglyph;
        float eyeDistance;
        int leftEdge;  // first red pixel of the tile
    };
    // The tile spans pixels 64..191 of the 256; depth -2 at half the eye
    // distance of 1/128 clip units moves it one whole pixel.
    const Case cases[] = {
        {"anaglyph off", false, -1.0f / 128.0f, 64},
        {"eye distance -1/128", true, -1.0f / 128.0f, 65},
        {"eye distance +1/128", true, 1.0f / 128.0f, 63},
    };
    // A neutral filter: the eye sees the tile's own colours.
    QuorvaneGameInternal::State(*game).anaglyphEyeColor = NVec4(1.0f, 1.0f, 1.0f, 1.0f);
    game->GetSettings().anaglyphDesaturation = 0.0f;
    game->GetSettings().anaglyphBrightness = 0.0f;
    // The pipeline's clear passes would set their own eyes before this draw.
    Pass("Clear Pass")->preRenderCallback = nullptr;
    Pass("Clear Pass (3D)")->preRenderCallback = nullptr;
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        game->GetSettings().anaglyph3D = entry.anaglyph;
        QuorvaneGameInternal::State(*game).anaglyphEyeDistance = entry.eyeDistance;
        materialtest::DrawIntoTarget(target, {&tile}, NColor32(0, 0, 255, 255));
        const std::vector<uint32_t> pixels = TargetPixels(target);
        EXPECT_EQ(PixelFromTop(pixels, 256, 224, entry.leftEdge - 1, 112), materialtest::kBlue);
        EXPECT_EQ(PixelFromTop(pixels, 256, 224, entry.leftEdge, 112), materialtest::kRed);
        EXPECT_EQ(PixelFromTop(pixels, 256, 224, entry.leftEdge + 100, 112), materialtest::kBlue) << "the hole";
    }
    game->GetSettings().anaglyph3D = false;
}

}  // namespace
