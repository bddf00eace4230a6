// The demo campaign from the built game pack, under a real GL context:
// entering it loads "Town", and every map of it loads its tile sets, side
// files and map file without a complaint in the log, with an atlas in
// "Texture_WorldTiles" that holds each sheet in the atlas palette's colours
// at the place its tile set records.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/entities/ComponentRegistry.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "game/actors/Player.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/render/tests/RenderTestSupport.h"
#include "game/world/tests/WorldTestSupport.h"

namespace {

constexpr const char* kGamePack = QV_BINARY_DIR "/bin/Quorvane.ypk";

class DemoCampaignTest : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        ASSERT_TRUE(NGLTestContext::Open()) << NGLTestContext::Error();
        ASSERT_TRUE(NStreamMgr::GetInstance()->AddPackFile(kGamePack)) << "no game pack at " << kGamePack;
        static bool registered = false;
        if (!registered)
            RegisterComponentCreator(&CreateEngineComponentByName);
        registered = true;
        game->SetDoLogging(true);
        game->player = new Player();
    }

    void TearDown() override
    {
        worldtest::DestroySpawnedEntities(*game);
        game->worldMap.ClearRooms();
        game->worldMap.Reset();
        NGLTestContext::Close();
        apptest::QuorvaneGameTest::TearDown();
    }

    // Lines that complain about a file: missing, malformed, or a sheet that
    // does not fit or is not 8-bit.
    static int Complaints(LogCapture& log)
    {
        return log.CountLinesWith({"not found"}) + log.CountLinesWith({"malformed"}) +
               log.CountLinesWith({"Dev Error"}) + log.CountLinesWith({"refused"}) +
               log.CountLinesWith({"cannot"}) + log.CountLinesWith({"left out"});
    }

    // Each tile set's sheet, in the atlas palette, is in the atlas texture
    // where its tile set says.
    void ExpectAtlasHoldsSheets(const std::vector<std::string>& sheets)
    {
        const WorldMap& map = game->worldMap;
        ASSERT_EQ(map.tileSets.count, sheets.size());
        NTexture* atlas = NTexMgr::GetInstance()->FindTexture(NHashedString("Texture_WorldTiles"));
        ASSERT_NE(atlas, nullptr);
        const int side = atlas->width;
        ASSERT_EQ(atlas->height, side);
        const uint8_t* pixels = static_cast<const uint8_t*>(atlas->Lock(0));
        ASSERT_NE(pixels, nullptr);
        for (uint32_t index = 0; index < map.tileSets.count; ++index) {
            SCOPED_TRACE(sheets[index]);
            const TileSet& tileSet = map.tileSets[index];
            EXPECT_FLOAT_EQ(tileSet.texelU, 1.0f / float(side));
            NBitmapImage sheet;
            ASSERT_TRUE(sheet.Load(sheets[index].c_str()));
            ASSERT_EQ(sheet.LoadPalette("nes_palette_w_trans.pal"), 0);
            const int left = int(tileSet.u * float(side) + 0.5f);
            const int top = int(tileSet.v * float(side) + 0.5f);
            ASSERT_LE(left + sheet.width, side);
            ASSERT_LE(top + sheet.height, side);
            int mismatches = 0;
            int colours = 0;
            uint32_t firstColour = sheet.GetPixel(0, 0);
            for (int y = 0; y < sheet.height; ++y) {
                for (int x = 0; x < sheet.width; ++x) {
                    const uint32_t colour = sheet.GetPixel(x, y);
                    colours += colour != firstColour ? 1 : 0;
                    const uint8_t* texel = pixels + (size_t(top + y) * size_t(side) + size_t(left + x)) * 4;
                    const uint8_t want[4] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16),
                                             uint8_t(colour >> 24)};
                    mismatches += memcmp(texel, want, 4) != 0 ? 1 : 0;
                }
            }
            EXPECT_EQ(mismatches, 0);
            EXPECT_GT(colours, 0) << "a sheet of one colour proves little";
        }
        atlas->Unlock(0);
    }
};

TEST_F(DemoCampaignTest, EveryMapLoadsWithItsAtlas)
{
    {
        LogCapture log;
        game->LoadCampaign("HXB.qdd", false, true);
        EXPECT_EQ(Complaints(log), 0);
    }
    const WorldMap& map = game->worldMap;
    EXPECT_STREQ(map.mapName.c_str(), "Town");
    EXPECT_STREQ(game->campaignPrefix.c_str(), "HXB_");
    EXPECT_EQ(map.currentRoom.x, 0);
    EXPECT_EQ(map.currentRoom.y, 0);
    EXPECT_GT(map.GetRoomCount(), 0);
    EXPECT_GT(map.GetRoom(0, 0).entityInstances.count, 0u);
    EXPECT_EQ(map.mapClearColour, NColor32(0x47, 0xAC, 0xFF, 255));
    EXPECT_TRUE(game->player->alive);
    ASSERT_EQ(map.tileSets.count, 1u);
    EXPECT_GT(map.tileSets[0].collision.count, 0u);
    EXPECT_GT(map.tileSets[0].customTiles.count, 0u);
    EXPECT_GT(map.tileSets[0].animatedTiles.count, 0u);
    EXPECT_EQ(map.tileSets[0].anaglyphForces.count, 1u);
    ExpectAtlasHoldsSheets({"TownTiles.bmp"});

    const struct {
        const char* map;
        std::vector<std::string> sheets;
    } others[] = {
        {"Cave", {"TownTiles.bmp", "CaveTiles.bmp"}},
        {"Overworld Map", {"TownTiles.bmp"}},
        {"Town", {"TownTiles.bmp"}},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.map);
        LogCapture log;
        game->LoadMap(other.map);
        EXPECT_EQ(Complaints(log), 0);
        EXPECT_STREQ(map.mapName.c_str(), other.map);
        EXPECT_GT(map.GetRoomCount(), 0);
        ExpectAtlasHoldsSheets(other.sheets);
    }
}

}  // namespace

namespace {

// The program's own start on the built packs: entering the demo campaign
// puts the atlas in place of the pipeline's placeholder texture, with the one
// reference the pipeline gives back at shutdown, and the clear passes take
// the map's colour each frame.
class DemoCampaignStartTest : public rendertest::GameStartTest {};

TEST_F(DemoCampaignStartTest, TheAtlasReplacesThePlaceholderAndTheFrameClearsToTheMapColour)
{
    StartGame(320, 240);
    if (IsSkipped())
        return;
    const NHashedString atlasName("Texture_WorldTiles");
    NTexMgr* textures = NTexMgr::GetInstance();
    ASSERT_EQ(textures->GetRefCount(atlasName), 1) << "the placeholder";
    const int placeholderWidth = textures->FindTexture(atlasName)->width;

    game->LoadCampaign("HXB.qdd", false, true);
    EXPECT_STREQ(game->worldMap.mapName.c_str(), "Town");
    EXPECT_EQ(textures->GetRefCount(atlasName), 1);
    NTexture* atlas = textures->FindTexture(atlasName);
    ASSERT_NE(atlas, nullptr);
    EXPECT_NE(atlas->width, placeholderWidth);
    EXPECT_EQ(atlas->width, int(1.0f / game->worldMap.tileSets[0].texelU + 0.5f));

    DrawFrame();
    EXPECT_EQ(Pass("Clear Pass")->clearColorValue, NColor32(0x47, 0xAC, 0xFF, 255));
    EXPECT_EQ(Pass("Clear Pass (3D)")->clearColorValue, NColor32(0x47, 0xAC, 0xFF, 255));

    game->LoadMap("Cave");
    EXPECT_EQ(textures->GetRefCount(atlasName), 1) << "one atlas at a time";
    DrawFrame();
    EXPECT_EQ(Pass("Clear Pass")->clearColorValue, NColor32(0, 0, 0, 255));
    worldtest::DestroySpawnedEntities(*game);
    game->ReleaseRenderPipeline();
    EXPECT_EQ(textures->GetRefCount(atlasName), 0) << "given back with the pipeline";
}

}  // namespace

namespace {

// Entering the demo campaign draws the square, Town (0, 0), into "Clean
// Frame": each drawn cell shows its tile's atlas colours at its pixels (the
// mask colour keyed out), the back layer and the fore layer alike.
TEST_F(DemoCampaignStartTest, TheSquareIsDrawnFromTheAtlas)
{
    StartGame(320, 240);
    if (IsSkipped())
        return;
    game->LoadCampaign("HXB.qdd", false, true);
    HidePlayerSprite();
    DrawFrame();
    const rendertest::Picture frame = rendertest::ReadTarget(*game->render.cleanFrame);
    ASSERT_EQ(frame.width, 256);

    NTexture* atlas = NTexMgr::GetInstance()->FindTexture(NHashedString("Texture_WorldTiles"));
    ASSERT_NE(atlas, nullptr);
    const int side = atlas->width;
    const uint8_t* texels = static_cast<const uint8_t*>(atlas->Lock(0));
    ASSERT_NE(texels, nullptr);
    const TileSet& tileSet = game->worldMap.tileSets[0];
    const int left = int(tileSet.u * float(side) + 0.5f);
    const int top = int(tileSet.v * float(side) + 0.5f);
    // Brick wall, dirt and a cloud of the fore layer.
    const struct {
        int column, row, tileColumn, tileRow;
    } cells[] = {{0, 10, 3, 0}, {3, 25, 2, 0}, {3, 4, 3, 1}};
    for (const auto& cell : cells) {
        SCOPED_TRACE(testing::Message() << "cell (" << cell.column << ", " << cell.row << ")");
        int compared = 0;
        int mismatched = 0;
        for (int dy = 0; dy < 8; ++dy) {
            for (int dx = 0; dx < 8; ++dx) {
                const uint8_t* texel =
                    texels + (size_t(top + cell.tileRow * 8 + dy) * size_t(side) + size_t(left + cell.tileColumn * 8 + dx)) * 4;
                if (texel[0] == 255 && texel[1] == 0 && texel[2] == 255)
                    continue;  // the mask colour shows what lies behind
                ++compared;
                const rendertest::Pixel want = {texel[0], texel[1], texel[2]};
                mismatched += rendertest::Near(frame.At(cell.column * 8 + dx, cell.row * 8 + dy), want, 2) ? 0 : 1;
            }
        }
        EXPECT_GT(compared, 8);
        EXPECT_EQ(mismatched, 0);
    }
    atlas->Unlock(0);
    worldtest::DestroySpawnedEntities(*game);
}

}  // namespace
