// On the real start-up: the game's fonts and glyph sets as the start-up
// made them, HUD text landing where it was queued in the frame, and the
// anaglyph view merged in "Clean Frame" (eye 1 through the red mask, eye 0
// through the cyan one, a tile of depth -2 apart between them).

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/Matrix.h"
#include "engine/renderer/tests/MaterialTestSupport.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/render/AnaglyphParams.h"
#include "game/render/GameFonts.h"
#include "game/render/GameMaterials.h"
#include "game/render/GameRenderObjects.h"
#include "game/render/PipelineGraph.h"
#include "game/render/tests/RenderTestSupport.h"

namespace {

using materialtest::Ask;
using rendertest::GameStartTest;
using rendertest::Picture;
using rendertest::Pixel;

// Returns a render group's renderables in stored order, or an empty list when no group has that
// name. A missing group therefore fails the comparisons below rather than being dereferenced.
std::vector<NRenderableInterface*> GroupContents(const char* group)
{
    std::vector<NRenderableInterface*> contents;
    const NRenderGroup* found = NRenderer::GetInstance()->FindRenderGroup(NHashedString(group));
    for (uint32_t i = 0; found != nullptr && i < found->renderables.count; ++i)
        contents.push_back(found->renderables[i]);
    return contents;
}

class GameFontsTest : public GameStartTest {
protected:
    void SetUp() override
    {
        GameStartTest::SetUp();
        // The 1280 by 720 window differs from the 256 by 224 frame, so frame-sized answers below
        // cannot come from the window.
        StartGame(1280, 720);
    }
};

TEST_F(GameFontsTest, TheFontsAndGlyphSetsAreMadeInOrderAndHUDTextLandsWhereQueued)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const GameFontObjects& fonts = QuorvaneGameInternal::State(*game).fonts;
    ASSERT_NE(fonts.gameFont, nullptr);
    ASSERT_NE(fonts.menuFont, nullptr);
    ASSERT_NE(fonts.demoHashtagFont, nullptr);
    // The default font getters must hand back the very objects the start-up stored.
    EXPECT_EQ(game->GetDefaultInGameFont(), fonts.gameFont);
    EXPECT_EQ(game->GetDefaultMenuFont(), fonts.menuFont);
    EXPECT_EQ(QuorvaneGameInternal::State(*game).demoHashtagFont, fonts.demoHashtagFont);

    // The three frame glyph sets after the engine's own, in "Glyph Group"
    // in making order and registered under their families.
    NGlyphSetMgr* registry = NGlyphSetMgr::GetInstance();
    // The engine's xbox_menu set only has to exist; the three frame sets must be the exact
    // pointers held in the font state.
    EXPECT_NE(registry->FindGlyphSet(NHashedString("xbox"), NHashedString("xbox_menu")), nullptr);
    EXPECT_EQ(registry->FindGlyphSet(NHashedString("xbox"), NHashedString("xbox_pixel")), fonts.xboxGlyphs);
    EXPECT_EQ(registry->FindGlyphSet(NHashedString("gen"), NHashedString("gen_pixel")), fonts.genGlyphs);
    EXPECT_EQ(registry->FindGlyphSet(NHashedString("stat"), NHashedString("stat_glyphs")), fonts.statusGlyphs);
    const std::vector<NRenderableInterface*> glyphGroup = GroupContents("Glyph Group");
    const std::vector<NRenderableInterface*> frameSets = {fonts.xboxGlyphs, fonts.genGlyphs, fonts.statusGlyphs};
    // Exact vector equality: Glyph Group holds these three sets, in this order, and nothing else.
    EXPECT_EQ(glyphGroup, frameSets);
    const std::vector<NRenderableInterface*> fontGroup = GroupContents("Font Group");
    EXPECT_EQ(fontGroup, std::vector<NRenderableInterface*>{fonts.gameFont});
    const std::vector<NRenderableInterface*> menuGroup = GroupContents(game->GetMenuGroupName().GetString());
    const auto menuFontAt = std::find(menuGroup.begin(), menuGroup.end(), fonts.menuFont);
    const auto hashtagAt = std::find(menuGroup.begin(), menuGroup.end(), fonts.demoHashtagFont);
    ASSERT_NE(menuFontAt, menuGroup.end());
    ASSERT_NE(hashtagAt, menuGroup.end());
    // The menu group may hold other renderables; the only requirement is that the menu font comes
    // before the hashtag font.
    EXPECT_LT(menuFontAt, hashtagAt);

    // The families: "stat" only in the game font; none in the hashtag's.
    EXPECT_TRUE(fonts.gameFont->familyMap.exists(NHashedString("stat")));
    EXPECT_EQ(fonts.gameFont->familyMap[NHashedString("stat")], NHashedString("stat_glyphs"));
    EXPECT_EQ(fonts.gameFont->familyMap[NHashedString("xbox")], NHashedString("xbox_pixel"));
    EXPECT_FALSE(fonts.menuFont->familyMap.exists(NHashedString("stat")));
    EXPECT_EQ(fonts.menuFont->familyMap[NHashedString("ui")], NHashedString("ui_menu"));
    // A count of 0 means the hashtag font maps no family at all.
    EXPECT_EQ(fonts.demoHashtagFont->familyMap.count, 0u);

    // Two line heights a line in the game font, one in the menu font.
    for (NFont* font : {fonts.gameFont, fonts.menuFont}) {
        float width = 0.0f;
        float oneLine = 0.0f;
        float twoLines = 0.0f;
        // Measuring one line and two lines and subtracting leaves what one newline adds: two line
        // heights for the game font, one for the menu font.
        font->MeasureString("A", 1, &width, &oneLine, 1.0f, 1.0f, 0.0f, 0.0f);
        font->MeasureString("A\nA", 3, &width, &twoLines, 1.0f, 1.0f, 0.0f, 0.0f);
        const float lines = font == fonts.gameFont ? 2.0f : 1.0f;
        EXPECT_FLOAT_EQ(twoLines - oneLine, lines * float(font->GetLineHeight()));
    }

    const NGlyph* mkey = static_cast<NGlyphSet*>(fonts.statusGlyphs)->FindGlyph(NHashedString("mkey"));
    ASSERT_NE(mkey, nullptr);
    // The mkey glyph spans u and v from 0.5 to 0.75, a quarter of the texture on each axis.
    EXPECT_FLOAT_EQ(mkey->u, 0.5f);
    EXPECT_FLOAT_EQ(mkey->v, 0.5f);
    EXPECT_FLOAT_EQ(mkey->u + mkey->width, 0.75f);
    EXPECT_FLOAT_EQ(mkey->v + mkey->height, 0.75f);

    // The frame binder answers the frame's half size at any window size; the
    // hashtag's material keeps the window's.
    NMaterialInterface* hudMaterial = fonts.gameFont->material;
    // 1/128 and 1/112 are the inverses of half of 256 and 224, the frame's size, not the 1280 by
    // 720 window's.
    EXPECT_FLOAT_EQ(Ask(*hudMaterial, "invHalfScreenWidth").floatValue, 1.0f / 128.0f);
    EXPECT_FLOAT_EQ(Ask(*hudMaterial, "invHalfScreenHeight").floatValue, 1.0f / 112.0f);
    EXPECT_FLOAT_EQ(Ask(*fonts.xboxGlyphs->material, "invHalfScreenWidth").floatValue, 1.0f / 128.0f);
    EXPECT_NE(Ask(*fonts.demoHashtagFont->material, "invHalfScreenWidth").floatValue, 1.0f / 128.0f);
    EXPECT_FLOAT_EQ(Ask(*hudMaterial, "AnaglyphSilhFix").floatValue, 0.0f);

    // Text queued at frame pixel (100, 50) starts there in "Clean Frame".
    game->GetRenderObjects().roomClearColour = NColor32(0, 0, 0, 255);
    fonts.gameFont->QueueString("HH", 2, 0xFFFFFFFF, 0xFFFFFFFF, false, 100.0f, 50.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    DrawFrame();
    const Picture frame = rendertest::ReadTarget(*game->GetRenderObjects().cleanFrame);
    // These start at the frame's size, which no hit inside the window can reach, so a frame
    // without text fails the bounds below.
    int left = 256;
    int top = 224;
    for (int y = 40; y < 70; ++y) {
        for (int x = 90; x < 130; ++x) {
            if (frame.At(x, y).r > 128) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
        }
    }
    // The first lit pixel may sit at 100 or 101 across and at 50 or 51 down.
    EXPECT_GE(left, 100);
    EXPECT_LE(left, 101);
    EXPECT_GE(top, 50);
    EXPECT_LE(top, 51);
}


TEST_F(GameFontsTest, TheAnaglyphViewMergesBothEyesIntoTheCleanFrame)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const NHashedString& WorldTilesKey = WorldTilesTextureName();
    // Every reference to the world tiles texture is released, so the 1 by 1 white texture made
    // next takes that name and the tile samples pure white.
    while (NTexMgr::GetInstance()->GetRefCount(WorldTilesKey) > 0)
        NRenderer::GetInstance()->ReleaseTexture(WorldTilesKey);
    ASSERT_NE(materialtest::MakeTexture(WorldTilesKey.GetString(), 1, 1, {materialtest::kWhite}), nullptr);

    // A white tile of depth -2 over clip x -0.5..0.5 (pixels 64..191) on
    // opaque black, neutral filter, untinted masks.
    WorldMaterial material;
    rendertest::ClipSpaceInformant entity{AnaglyphStyle{0.5f, true, true}};
    materialtest::TestMesh tile;
    // The tile is two triangles over clip x -0.5..0.5 and the full height, which covers pixels 64
    // to 191 of the 256-wide frame.
    const float positions[4][3] = {{-0.5f, 1.0f, 0.0f}, {0.5f, 1.0f, 0.0f}, {-0.5f, -1.0f, 0.0f}, {0.5f, -1.0f, 0.0f}};
    const float uvs[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    const float depths[4] = {-2.0f, -2.0f, -2.0f, -2.0f};
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    NVertStr streams[3];
    // Each stride is one vertex's bytes in its stream: three floats, two floats, then one float,
    // with the depth carried as the second texture coordinate.
    streams[0] = {positions, 12, STREAM_USAGE_POSITION, false};
    streams[1] = {uvs, 8, STREAM_USAGE_TEXCOORD0, false};
    streams[2] = {depths, 4, STREAM_USAGE_TEXCOORD1, false};
    ASSERT_TRUE(tile.CreateBuffers(streams, 3, 4, indices, 6));
    tile.material = &material;
    tile.SetParentInformant(&entity);
    NRenderer::GetInstance()->AddToRenderGroup(&tile, NHashedString("World Background Group"));

    game->GetRenderObjects().roomClearColour = NColor32(0, 0, 0, 255);
    // Tints, desaturation, brightness and dimming are all zeroed, so each eye's full white reaches
    // its own channel.
    game->GetSettings().redTint = 0.0f;
    game->GetSettings().blueTint = 0.0f;
    game->GetSettings().anaglyphDesaturation = 0.0f;
    game->GetSettings().anaglyphBrightness = 0.0f;
    game->GetSettings().backgroundDimming = 0.0f;
    game->GetSettings().eyeSwap = false;
    game->GetSettings().anaglyph3D = true;
    // The handler runs after the flag is set and before the frame is drawn.
    OnAnaglyph3DChanged();
    DrawFrame();
    const Picture merged = rendertest::ReadTarget(*game->GetRenderObjects().cleanFrame);
    // Eye 1 (red) sees the tile a pixel right, eye 0 (blue) a pixel left.
    EXPECT_EQ(merged.At(62, 112), (Pixel{0, 0, 0}));
    EXPECT_EQ(merged.At(63, 112), (Pixel{0, 0, 255})) << "eye 0 alone";
    EXPECT_EQ(merged.At(64, 112), (Pixel{0, 0, 255}));
    EXPECT_EQ(merged.At(65, 112), (Pixel{255, 0, 255})) << "both eyes";
    EXPECT_EQ(merged.At(190, 112), (Pixel{255, 0, 255}));
    EXPECT_EQ(merged.At(191, 112), (Pixel{255, 0, 0})) << "eye 1 alone";
    EXPECT_EQ(merged.At(192, 112), (Pixel{255, 0, 0}));
    EXPECT_EQ(merged.At(193, 112), (Pixel{0, 0, 0}));

    game->GetSettings().anaglyph3D = false;
    OnAnaglyph3DChanged();
    DrawFrame();
    const Picture plain = rendertest::ReadTarget(*game->GetRenderObjects().cleanFrame);
    // With the view off, the tile is plain white over exactly 64 to 191, with no shift.
    EXPECT_EQ(plain.At(63, 112), (Pixel{0, 0, 0}));
    EXPECT_EQ(plain.At(64, 112), (Pixel{255, 255, 255}));
    EXPECT_EQ(plain.At(191, 112), (Pixel{255, 255, 255}));
    EXPECT_EQ(plain.At(192, 112), (Pixel{0, 0, 0}));
    // The tile and its material are locals, so the tile is taken out of every group before they go
    // out of scope.
    NRenderer::GetInstance()->RemoveFromAllRenderGroups(&tile);
}

}  // namespace
