// The HUD minimap and the full map on the real start-up and the built packs:
// painting "MINIMAP_TEXTURE" (read back, locks counted), the materials'
// placements, windows and marker frames, their fallbacks, the full-map
// prompt, and the frame drawn into "Clean Frame" with its pixels read back.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefinedInput.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/Texture.h"
#include "engine/shell/Subroutine.h"
#include "engine/shell/tests/BaseGameTestAccess.h"
#include "game/app/GameScriptCommands.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/render/PipelineGraph.h"
#include "game/render/tests/RenderTestSupport.h"
#include "game/world/MapMaterials.h"
#include "game/world/RoomTravel.h"
#include "game/world/tests/MinimapTestSupport.h"

namespace {

using materialtest::Ask;
using minimaptest::FillPicture;
using minimaptest::PaintBlock;
using rendertest::Pixel;

constexpr uint32_t kGreen = 0xFF00C200u;  // GetPixel order: R low
constexpr uint32_t kRed = 0xFF06069Bu;
constexpr uint32_t kBrown = 0xFF002A75u;

// The game's clocks, as the run loop advances them.
struct Clocks : QuorvaneGame {
    static void Set(QuorvaneGame& game, float renderSeconds, float fixedSeconds)
    {
        game.*(&Clocks::renderTime) = renderSeconds;
        game.*(&Clocks::fixedClock) = fixedSeconds;
    }
};

// A point through a matrix as the effects apply it: a row vector on the
// left, the translation in elements 12 to 14.
NVec3 Apply(const NMatrix& matrix, const NVec3& point)
{
    const float* m = matrix.m;
    return NVec3(point.x * m[0] + point.y * m[4] + point.z * m[8] + m[12],
                 point.x * m[1] + point.y * m[5] + point.z * m[9] + m[13],
                 point.x * m[2] + point.y * m[6] + point.z * m[10] + m[14]);
}

// A corner of a unit quad placed by "wvpMat", in frame pixels from the
// frame's top-left corner.
struct FramePoint {
    float x, y;
};

FramePoint PlacedCorner(const NMatrix& placement, float u, float v)
{
    const NVec3 clip = Apply(placement, NVec3(u, v, 0.0f));
    return {(clip.x + 1.0f) * 128.0f, 224.0f - (clip.y + 1.0f) * 112.0f};
}

// The texel of "MINIMAP_TEXTURE" at a window's texture coordinate.
FramePoint Texel(const NMatrix& window, float u, float v)
{
    const NVec3 texel = Apply(window, NVec3(u, v, 0.0f));
    return {texel.x * 256.0f, texel.y * 256.0f};
}

class MinimapDrawingTest : public rendertest::GameStartTest {
protected:
    void SetUp() override
    {
        GameStartTest::SetUp();
        StartGame(320, 240);
        if (IsSkipped() || HasFatalFailure())
            return;
        minimap = game->GetPlayer()->GetComponent<MinimapComponent>();
        ASSERT_NE(minimap, nullptr);
        ASSERT_NE(minimap->texture, nullptr);
        // Room (0, 0) is cell (1, 1): green; room (1, 0) red; room (0, 1)
        // brown, never seen.
        NBitmapImage base;
        FillPicture(base, 60, 48, 0xFF000000u);
        PaintBlock(base, 1, 1, kGreen);
        PaintBlock(base, 2, 1, kRed);
        PaintBlock(base, 1, 2, kBrown);
        minimaptest::SavePicture(folder, "TestBase.bmp", base);
        ActivateRegion();
    }

    void ActivateRegion()
    {
        WorldMap& map = game->GetWorldMap();
        map(0, 0);
        map(1, 0);
        map(0, 1);
        game->GetRoomTravel().SetCurrentRoom(RoomCoords{0, 0});
        map.regionMinimum = RoomCoords{0, 0};
        map.regionMaximum = RoomCoords{2, 2};
        map.regionLeft = 0.0f;
        map.regionRight = 512.0f;
        map.regionTop = 0.0f;
        map.regionBottom = 448.0f;
    }

    void TearDown() override
    {
        if (game != nullptr)
            game->GetWorldMap().ClearRooms();
        GameStartTest::TearDown();
    }

    void PlacePlayer(float x, float y)
    {
        game->GetPlayer()->GetComponent<NSpatialComponent>()->GetCurrentState().position = NVec3(x, y, 0.0f);
    }

    void SelectTestMinimap()
    {
        minimap->ClearMinimap();
        minimap->SetMinimap("TestBase.bmp", "TestBase.bmp", -1, -1, -1, -1, -1, -1, NHashedString("Test Map"));
    }

    // The texture's texel as GetPixel's colour.
    uint32_t TextureTexel(int x, int y)
    {
        const uint32_t* texels = static_cast<const uint32_t*>(minimap->texture->Lock(0));
        const uint32_t colour = texels[y * MinimapComponent::kTextureSize + x];
        minimap->texture->Unlock(0);
        return colour;
    }

    NMaterial& Material(PipelineQuadIndex index) { return *game->GetRenderObjects().quads[index].material; }

    worldtest::DataFolder folder;
    MinimapComponent* minimap = nullptr;
};

TEST_F(MinimapDrawingTest, PaintingLocksOncePerTouchedRoomAndOncePerRepaint)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const int start = minimap->textureLocks;
    SelectTestMinimap();
    EXPECT_EQ(minimap->textureLocks, start + 1) << "cleared to black";
    EXPECT_EQ(TextureTexel(15, 15), 0xFF000000u);

    PlacePlayer(100.0f, 100.0f);
    minimap->Tick(TICKGROUP_GAME_FIXED, 0.016f);
    EXPECT_EQ(minimap->textureLocks, start + 2);
    minimap->Tick(TICKGROUP_GAME_FIXED, 0.016f);
    EXPECT_EQ(minimap->textureLocks, start + 2) << "a seen room costs no lock";
    PlacePlayer(300.0f, 100.0f);
    minimap->Tick(TICKGROUP_GAME_FIXED, 0.016f);
    minimap->pendingTouch = true;
    minimap->Tick(TICKGROUP_GAME_FIXED, 0.016f);
    EXPECT_EQ(minimap->textureLocks, start + 4) << "a new room and a forced touch";
    EXPECT_EQ(TextureTexel(15, 15), kGreen);
    EXPECT_EQ(TextureTexel(21, 15), kRed);
    EXPECT_EQ(TextureTexel(15, 21), 0xFF000000u) << "not seen";

    // The console's "reveal".
    NUtilVector<char*> words;
    char reveal[] = "reveal";
    words.push(reveal);
    game->DispatchConsoleCommand(words);
    EXPECT_EQ(minimap->textureLocks, start + 5);
    EXPECT_EQ(TextureTexel(15, 21), kBrown);

    // The next selection (every activation's) shows only the rooms seen,
    // in one lock for the whole repaint.
    SelectTestMinimap();
    EXPECT_EQ(minimap->textureLocks, start + 6);
    EXPECT_EQ(TextureTexel(15, 21), 0xFF000000u);
    EXPECT_EQ(TextureTexel(15, 15), kGreen);
    EXPECT_EQ(TextureTexel(21, 15), kRed);

    // A Base that cannot be read paints transparent black blocks.
    minimap->ClearMinimap();
    minimap->SetMinimap("Nothing.bmp", "Nothing.bmp", -1, -1, -1, -1, -1, -1, NHashedString("Test Map"));
    EXPECT_EQ(TextureTexel(15, 15), 0u);
    EXPECT_EQ(TextureTexel(30, 30), 0xFF000000u);
}

TEST_F(MinimapDrawingTest, TheQuadsSitWhereTheirMaterialsPlaceThem)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Both effects compile and link from the built pack.
    for (int index = PIPELINE_QUAD_MINIMAP_BACK; index <= PIPELINE_QUAD_FULL_MAP_INDICATOR; ++index)
        EXPECT_NE(Material(PipelineQuadIndex(index)).defaultTechnique, nullptr) << index;
    NTickableManager::GetInstance()->PreTick(TICKGROUP_ENGINE, 0.016f);
    struct Case {
        PipelineQuadIndex quad;
        float left, top, right, bottom;
    };
    const Case cases[] = {
        {PIPELINE_QUAD_MINIMAP_BACK, 200, 16, 240, 48},
        {PIPELINE_QUAD_MINIMAP_CONTENT, 204, 20, 236, 44},
        {PIPELINE_QUAD_MINIMAP_INDICATOR, 218, 30, 226, 38},
        {PIPELINE_QUAD_FULL_MAP_CONTENT, 62, 80, 194, 188},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(int(entry.quad));
        const NMatrix placement = Ask(Material(entry.quad), "wvpMat").matrixValue;
        const FramePoint topLeft = PlacedCorner(placement, 0.0f, 1.0f);
        const FramePoint bottomRight = PlacedCorner(placement, 1.0f, 0.0f);
        EXPECT_NEAR(topLeft.x, entry.left, 1e-3f);
        EXPECT_NEAR(topLeft.y, entry.top, 1e-3f);
        EXPECT_NEAR(bottomRight.x, entry.right, 1e-3f);
        EXPECT_NEAR(bottomRight.y, entry.bottom, 1e-3f);
    }
    // Every map material answers the mask colour and neutral anaglyph values
    // with the mode off.
    for (PipelineQuadIndex quad : {PIPELINE_QUAD_MINIMAP_BACK, PIPELINE_QUAD_FULL_MAP_INDICATOR}) {
        EXPECT_FLOAT_EQ(Ask(Material(quad), "MaskColor").vectorValue.y, 0.0f);
        EXPECT_FLOAT_EQ(Ask(Material(quad), "MaskColor").vectorValue.z, 1.0f);
        EXPECT_FLOAT_EQ(Ask(Material(quad), "AnaglyphDistance").floatValue, 0.0f);
        EXPECT_FLOAT_EQ(Ask(Material(quad), "AnaglyphDesat").floatValue, 1.0f);
        EXPECT_FLOAT_EQ(Ask(Material(quad), "AnaglyphColor").vectorValue.x, 1.0f);
    }
    EXPECT_EQ(Ask(Material(PIPELINE_QUAD_MINIMAP_CONTENT), "DiffuseMap").textureValue,
              NHashedString("MINIMAP_TEXTURE"));
    EXPECT_EQ(Ask(Material(PIPELINE_QUAD_FULL_MAP_INDICATOR), "DiffuseMap").textureValue,
              NHashedString("FullMap Texture (Indicator)"));
    // The full map's quads are made hidden.
    EXPECT_FALSE(game->GetRenderObjects().quads[PIPELINE_QUAD_FULL_MAP_CONTENT].mesh->visible);
    EXPECT_EQ(QuorvaneGameInternal::State(*game).fullMapContentQuad,
              game->GetRenderObjects().quads[PIPELINE_QUAD_FULL_MAP_CONTENT].mesh);
}

TEST_F(MinimapDrawingTest, TheWindowFollowsThePlayersRoomAndTheMarkerItsGems)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    minimap->ClearMinimap();
    minimap->SetMinimap("TestBase.bmp", "TestBase.bmp", 0, 0, -1, -1, -1, -1, NHashedString("Test Map"));
    struct Case {
        float x, y;
        float texelX, texelY;
    };
    // Room (0, 0) is cell (0, 0) with this origin: top-left texel (-7, -3).
    for (const Case& entry : {Case{100, 100, -7, -3}, Case{300, 300, -1, 3}, Case{600, 600, -1, 3}}) {
        PlacePlayer(entry.x, entry.y);
        const NMatrix window = Ask(Material(PIPELINE_QUAD_MINIMAP_CONTENT), "uvMat").matrixValue;
        const FramePoint first = Texel(window, 0.0f, 0.0f);
        const FramePoint last = Texel(window, 1.0f, 1.0f);
        EXPECT_NEAR(first.x, entry.texelX, 1e-3f);
        EXPECT_NEAR(first.y, entry.texelY, 1e-3f);
        EXPECT_NEAR(last.x - first.x, 32.0f, 1e-3f);
        EXPECT_NEAR(last.y - first.y, 24.0f, 1e-3f);
    }

    struct Frame {
        float seconds;
        bool gems;
        float u, v;
    };
    const Frame frames[] = {{0.5f, false, 0.75f, 0.0f}, {1.0f, false, 0.5f, 0.0f}, {0.1f, true, 0.0f, 0.5f},
                            {0.2f, true, 0.25f, 0.5f}};
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.seconds);
        Clocks::Set(*game, frame.seconds, frame.seconds);
        minimap->currentRoomGems.collected = 0;
        minimap->currentRoomGems.total = frame.gems ? 1 : 0;
        for (PipelineQuadIndex quad : {PIPELINE_QUAD_MINIMAP_INDICATOR, PIPELINE_QUAD_FULL_MAP_INDICATOR}) {
            const NMatrix marker = Ask(Material(quad), "uvMat").matrixValue;
            const NVec3 corner = Apply(marker, NVec3(0.0f, 0.0f, 0.0f));
            const NVec3 far = Apply(marker, NVec3(1.0f, 1.0f, 0.0f));
            EXPECT_FLOAT_EQ(corner.x, frame.u);
            EXPECT_FLOAT_EQ(corner.y, frame.v);
            EXPECT_FLOAT_EQ(far.x - corner.x, 0.25f);
            EXPECT_FLOAT_EQ(far.y - corner.y, 0.5f);
        }
    }
    // The minimap's marker runs on the frame time, the full map's on the
    // fixed-step clock.
    Clocks::Set(*game, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(Apply(Ask(Material(PIPELINE_QUAD_MINIMAP_INDICATOR), "uvMat").matrixValue, NVec3()).x,
                    0.75f);
    EXPECT_FLOAT_EQ(Apply(Ask(Material(PIPELINE_QUAD_FULL_MAP_INDICATOR), "uvMat").matrixValue, NVec3()).x,
                    0.5f);
}

TEST_F(MinimapDrawingTest, TheFullMapCentresItsAreaAndItsMarkerSitsOnThePlayersBlock)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case {
        int w, h, px, py;
        float firstX, firstY;
    };
    const Case cases[] = {
        {10, 8, 1, 1, 6.0f - 36.0f, 6.0f - 30.0f},
        {22, 18, 1, 1, 6.0f, 6.0f},
        {10, 8, 3, 2, 18.0f - 36.0f, 12.0f - 30.0f},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(testing::Message() << "W " << entry.w << " PX " << entry.px << " PY " << entry.py);
        minimap->ClearMinimap();
        minimap->SetMinimap("TestBase.bmp", "TestBase.bmp", -1, -1, entry.w, entry.h, entry.px, entry.py,
                            NHashedString("Test Map"));
        const NMatrix window = Ask(Material(PIPELINE_QUAD_FULL_MAP_CONTENT), "uvMat").matrixValue;
        const FramePoint first = Texel(window, 0.0f, 0.0f);
        EXPECT_NEAR(first.x, entry.firstX, 1e-3f);
        EXPECT_NEAR(first.y, entry.firstY, 1e-3f);
        EXPECT_NEAR(Texel(window, 1.0f, 1.0f).x - first.x, 132.0f, 1e-3f);
        EXPECT_NEAR(Texel(window, 1.0f, 1.0f).y - first.y, 108.0f, 1e-3f);

        // The marker's top-left corner: one pixel right of and below the
        // top-left corner of the room's block as the window shows it.
        for (const FramePoint& place : {FramePoint{100, 100}, FramePoint{300, 300}}) {
            PlacePlayer(place.x, place.y);
            const RoomCoords room = MinimapRoomAtPosition(game->GetWorldMap(), NVec2(place.x, place.y));
            const float blockLeft = 62.0f + float(6 * (room.x + 1) + 6) - first.x;
            const float blockTop = 80.0f + float(6 * (room.y + 1) + 6) - first.y;
            const NMatrix placement = Ask(Material(PIPELINE_QUAD_FULL_MAP_INDICATOR), "wvpMat").matrixValue;
            const FramePoint marker = PlacedCorner(placement, 0.0f, 1.0f);
            EXPECT_NEAR(marker.x, blockLeft + 1.0f, 1e-3f);
            EXPECT_NEAR(marker.y, blockTop + 1.0f, 1e-3f);
        }
    }
}

TEST_F(MinimapDrawingTest, WithoutAPlayerOrItsComponentsEveryFallbackHolds)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    minimap->currentRoomGems.total = 3;
    Player* player = game->GetPlayer();
    struct Case {
        const char* name;
        bool keepPlayer;
        bool dropMinimap;
        bool dropSpatial;
    };
    const Case cases[] = {{"no player", false, false, false},
                          {"no minimap", true, true, false},
                          {"no spatial component", true, false, true}};
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        Player stripped;
        // Its sprite is owned through its renderables, which go first.
        stripped.GetComponent<NRenderableComponent>()->DestroyRenderables();
        stripped.DeleteComponents();
        if (!entry.dropMinimap)
            stripped.AddComponent<MinimapComponent>();
        if (!entry.dropSpatial)
            stripped.AddComponent<NSpatialComponent>();
        QuorvaneGameInternal::State(*game).player = entry.keepPlayer ? &stripped : nullptr;
        const NMatrix window = Ask(Material(PIPELINE_QUAD_MINIMAP_CONTENT), "uvMat").matrixValue;
        EXPECT_FLOAT_EQ(Texel(window, 0.0f, 0.0f).x, 0.0f);
        EXPECT_FLOAT_EQ(Texel(window, 0.0f, 0.0f).y, 0.0f);
        const NMatrix full = Ask(Material(PIPELINE_QUAD_FULL_MAP_CONTENT), "uvMat").matrixValue;
        EXPECT_FLOAT_EQ(Texel(full, 0.0f, 0.0f).x, 0.0f);
        EXPECT_FLOAT_EQ(Texel(full, 1.0f, 1.0f).x, 132.0f);
        const NMatrix marker = Ask(Material(PIPELINE_QUAD_FULL_MAP_INDICATOR), "wvpMat").matrixValue;
        for (int element = 0; element < 16; ++element)
            EXPECT_FLOAT_EQ(marker.m[element], MatrixIdentity().m[element]);
        const NMatrix frame = Ask(Material(PIPELINE_QUAD_MINIMAP_INDICATOR), "uvMat").matrixValue;
        if (!entry.dropMinimap && entry.keepPlayer)
            continue;  // the stripped player's own minimap has no gems either
        EXPECT_FLOAT_EQ(Apply(frame, NVec3()).y, 0.0f) << "first row";
    }
    QuorvaneGameInternal::State(*game).player = player;
}

// The full-map prompt shows left of the minimap, away from doors and
// dialogues; while a dialogue box is open (it spans the HUD's width) the
// minimap itself steps aside too, and comes back when the box closes.
TEST_F(MinimapDrawingTest, ThePromptShowsBesideTheMinimapAndBothStepAsideForADialogue)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    NFont* font = game->GetDefaultInGameFont();
    ASSERT_NE(font, nullptr);
    float promptWidth = 0.0f;
    font->MeasureString("M", 1, &promptWidth, nullptr, 1.0f, 1.0f, 0.0f, 0.0f, 1);
    ASSERT_GT(promptWidth, 0.0f);
    NDialogConsumerComponent* dialogue = game->GetPlayer()->AddComponent<NDialogConsumerComponent>();
    struct Case {
        const char* name;
        bool hasMinimap, show, dialogue, door;
        bool prompt, minimapShown;
    };
    const Case cases[] = {
        {"shown", true, true, false, false, true, true},
        {"no minimap on the map", false, true, false, false, false, false},
        {"ShowMinimap off", true, false, false, false, false, false},
        {"a dialogue open", true, true, true, false, false, false},
        {"a door transition", true, true, false, true, false, true},
        {"the dialogue closed again", true, true, false, false, true, true},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        QuorvaneGameInternal::State(*game).currentMapHasMinimap = entry.hasMinimap;
        game->GetSettings().showMinimap = entry.show;
        OnShowMinimapChanged();
        dialogue->text = entry.dialogue ? "Hello" : "";
        NSubroutineMgr* subroutines = NSubroutineMgr::GetInstance();
        subroutines->StopChannel(NHashedString("Door Transition"));
        if (entry.door) {
            NTimedSubroutine* door = new NTimedSubroutine();
            door->duration = 10.0f;
            subroutines->Start(door, NHashedString("Door Transition"), 0);
        }
        font->queue.setSize(0);
        font->bufferFill = 0;
        minimap->Tick(TICKGROUP_GAME_FRAME, 0.016f);
        for (PipelineQuadIndex index :
             {PIPELINE_QUAD_MINIMAP_BACK, PIPELINE_QUAD_MINIMAP_CONTENT, PIPELINE_QUAD_MINIMAP_INDICATOR})
            EXPECT_EQ(game->GetRenderObjects().quads[index].mesh->visible, entry.minimapShown) << index;
        ASSERT_EQ(font->queue.count, entry.prompt ? 2u : 0u);
        if (entry.prompt) {
            // The shadow first, one pixel down and right, then the text,
            // which ends two pixels left of the frame and stands level with
            // its top.
            EXPECT_FLOAT_EQ(font->queue[1].x, std::floor(198.0f - promptWidth));
            EXPECT_FLOAT_EQ(font->queue[1].y, 16.0f);
            EXPECT_FLOAT_EQ(font->queue[0].x, font->queue[1].x + 1.0f);
            EXPECT_FLOAT_EQ(font->queue[0].y, 17.0f);
            EXPECT_EQ(font->queue[1].topColor, 0xFFFFFFFFu);
            EXPECT_STREQ(font->queue[1].text, "M");
        }
    }
    NSubroutineMgr::GetInstance()->StopChannel(NHashedString("Door Transition"));
    dialogue->text = "";
    minimap->Tick(TICKGROUP_GAME_FRAME, 0.016f);
    font->queue.setSize(0);
    font->bufferFill = 0;
}

// The HUD never hides the player: while the player's figure (16 x 24 round
// its position) overlaps the frame on screen (x 200-240, y 16-48), the
// minimap and its prompt step aside. The screen follows the camera.
TEST_F(MinimapDrawingTest, TheMinimapAndItsPromptStepAsideWhileThePlayerIsUnderIt)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    NFont* font = game->GetDefaultInGameFont();
    ASSERT_NE(font, nullptr);
    NCamera* camera = game->GetPlayer()->GetComponent<NCameraComponent>()->GetCamera();
    ASSERT_NE(camera, nullptr);
    QuorvaneGameInternal::State(*game).currentMapHasMinimap = true;
    game->GetSettings().showMinimap = true;
    OnShowMinimapChanged();
    struct Case {
        const char* name;
        float x, y, cameraX;
        bool aside;
    };
    const Case cases[] = {
        {"in the open", 100.0f, 150.0f, 128.0f, false},
        {"under the frame", 220.0f, 32.0f, 128.0f, true},
        {"the head just under its bottom edge", 220.0f, 59.0f, 128.0f, true},
        {"just below it", 220.0f, 60.5f, 128.0f, false},
        {"just left of it", 191.5f, 32.0f, 128.0f, false},
        {"the same place with the camera further right", 220.0f, 32.0f, 300.0f, false},
        {"back in the open", 100.0f, 150.0f, 128.0f, false},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        NSpatialComponent* spatial = game->GetPlayer()->GetComponent<NSpatialComponent>();
        spatial->GetCurrentState().position = NVec3(entry.x, entry.y, 0.0f);
        spatial->SnapSpatialHistory();
        camera->SetPosition(NVec3(entry.cameraX, 112.0f, camera->position.z));
        font->ClearQueue();
        minimap->Tick(TICKGROUP_GAME_FRAME, 0.016f);
        for (PipelineQuadIndex index :
             {PIPELINE_QUAD_MINIMAP_BACK, PIPELINE_QUAD_MINIMAP_CONTENT, PIPELINE_QUAD_MINIMAP_INDICATOR})
            EXPECT_EQ(game->GetRenderObjects().quads[index].mesh->visible, !entry.aside) << index;
        EXPECT_EQ(font->queue.count, entry.aside ? 0u : 2u) << "the prompt and its shadow";
    }
    font->ClearQueue();
}

TEST_F(MinimapDrawingTest, FullMapHackShowsTheFullMapOnlyOnAMapWithAMinimap)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    NUtilVector<NString> words;
    words.push(NString("fullmaphack"));
    for (bool hasMinimap : {false, true}) {
        SCOPED_TRACE(hasMinimap);
        QuorvaneGameInternal::State(*game).currentMapHasMinimap = hasMinimap;
        EXPECT_TRUE(RunGameScriptCommand(NHashedString("fullmaphack"), words, NHandle(), NHandle()));
        EXPECT_EQ(game->GetRenderObjects().quads[PIPELINE_QUAD_FULL_MAP_CONTENT].mesh->visible, hasMinimap);
        EXPECT_EQ(game->GetRenderObjects().quads[PIPELINE_QUAD_FULL_MAP_INDICATOR].mesh->visible, hasMinimap);
    }
}

TEST_F(MinimapDrawingTest, TheCleanFrameShowsTheSeenRoomsAndTheMarker)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    SelectTestMinimap();
    QuorvaneGameInternal::State(*game).currentMapHasMinimap = true;
    game->GetSettings().showMinimap = true;
    OnShowMinimapChanged();
    PlacePlayer(300.0f, 100.0f);
    minimap->Tick(TICKGROUP_GAME_FIXED, 0.016f);
    PlacePlayer(100.0f, 100.0f);
    minimap->Tick(TICKGROUP_GAME_FIXED, 0.016f);
    NTickableManager::GetInstance()->PreTick(TICKGROUP_ENGINE, 0.016f);
    Clocks::Set(*game, 0.0f, 0.0f);
    DrawFrame();
    const rendertest::Picture frame = rendertest::ReadTarget(*game->GetRenderObjects().cleanFrame);
    // The window's top-left texel is (-1, 3): cell (1, 1) (green) shows at
    // x 217-223, y 29-35; cell (2, 1) (red) from x 223; cell (1, 2) was never
    // seen and stays black.
    EXPECT_TRUE(rendertest::Near(frame.At(221, 33), Pixel{0, 0xC2, 0}, 2)) << frame.At(221, 33);
    EXPECT_TRUE(rendertest::Near(frame.At(228, 33), Pixel{0x9B, 6, 6}, 2)) << frame.At(228, 33);
    EXPECT_EQ(frame.At(220, 40), (Pixel{0, 0, 0}));
    // The marker's frame 0: a white outline from (218, 30), its middle left
    // out over the room's block.
    EXPECT_TRUE(rendertest::Near(frame.At(218, 30), Pixel{255, 255, 255}, 2)) << frame.At(218, 30);
    EXPECT_TRUE(rendertest::Near(frame.At(223, 35), Pixel{255, 255, 255}, 2)) << frame.At(223, 35);
    // The frame picture around the window: one frame, white along its
    // whole outer edge, corners included.
    for (int x = 200; x < 240; ++x) {
        EXPECT_TRUE(rendertest::Near(frame.At(x, 16), Pixel{255, 255, 255}, 2)) << x << ": " << frame.At(x, 16);
        EXPECT_TRUE(rendertest::Near(frame.At(x, 47), Pixel{255, 255, 255}, 2)) << x << ": " << frame.At(x, 47);
    }
    for (int y = 16; y < 48; ++y) {
        EXPECT_TRUE(rendertest::Near(frame.At(200, y), Pixel{255, 255, 255}, 2)) << y << ": " << frame.At(200, y);
        EXPECT_TRUE(rendertest::Near(frame.At(239, y), Pixel{255, 255, 255}, 2)) << y << ": " << frame.At(239, y);
    }
    // Nothing of the full map while its quads are hidden.
    EXPECT_EQ(frame.At(100, 120), (Pixel{0, 0, 0}));

    // The panel is opaque: over a blue room nothing inside the frame shows
    // the room, neither unseen cells nor a band round the window.
    const NColor32 roomColour = game->GetRenderObjects().roomClearColour;
    game->GetRenderObjects().roomClearColour = NColor32(0, 0, 255, 255);
    DrawFrame();
    const rendertest::Picture overBlue = rendertest::ReadTarget(*game->GetRenderObjects().cleanFrame);
    game->GetRenderObjects().roomClearColour = roomColour;
    ASSERT_EQ(overBlue.At(100, 120), (Pixel{0, 0, 255})) << "the room clears to blue";
    int seeThrough = 0;
    for (int y = 16; y < 48; ++y) {
        for (int x = 200; x < 240; ++x)
            seeThrough += overBlue.At(x, y) == Pixel{0, 0, 255} ? 1 : 0;
    }
    EXPECT_EQ(seeThrough, 0);

    // Hidden with ShowMinimap off.
    game->GetSettings().showMinimap = false;
    OnShowMinimapChanged();
    DrawFrame();
    const rendertest::Picture hidden = rendertest::ReadTarget(*game->GetRenderObjects().cleanFrame);
    EXPECT_EQ(hidden.At(221, 33), (Pixel{0, 0, 0}));
    EXPECT_EQ(hidden.At(239, 16), (Pixel{0, 0, 0}));
}

// The full-map prompt, a key's name or (on a demo station) a pad's glyph,
// draws with its shadow left of the minimap's frame: nothing it changes lies
// on the frame or right of it. With the world hidden it draws nothing.
TEST_F(MinimapDrawingTest, ThePromptDrawsLeftOfTheFrameNotOnIt)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    SelectTestMinimap();
    QuorvaneGameInternal::State(*game).currentMapHasMinimap = true;
    game->GetSettings().showMinimap = true;
    OnShowMinimapChanged();
    PlacePlayer(100.0f, 100.0f);
    minimap->Tick(TICKGROUP_GAME_FIXED, 0.016f);
    const auto draw = [&](bool prompt) {
        NTickableManager::GetInstance()->PreTick(TICKGROUP_ENGINE, 0.016f);
        Clocks::Set(*game, 0.0f, 0.0f);
        game->GetDefaultInGameFont()->ClearQueue();
        if (prompt)
            minimap->Tick(TICKGROUP_GAME_FRAME, 0.016f);
        DrawFrame();
        return rendertest::ReadTarget(*game->GetRenderObjects().cleanFrame);
    };
    struct Case {
        const char* name;
        bool padGlyph;
        bool worldShown;
    };
    for (const Case& entry : {Case{"the key's name", false, true}, Case{"the pad's glyph", true, true},
                              Case{"the world hidden, as under the loading screen", false, false}}) {
        SCOPED_TRACE(entry.name);
        NBaseGameTestAccess::SetDemoMode(*game, entry.padGlyph);
        game->demoModeHLD = InputCategory_Controller;
        minimap->fullMapPrompt.OnLanguageChanged();
        game->SetWorldVisible(entry.worldShown);
        const rendertest::Picture without = draw(false);
        const rendertest::Picture with = draw(true);
        int changed = 0;
        for (int y = 0; y < 224; ++y) {
            for (int x = 0; x < 256; ++x) {
                if (with.At(x, y) == without.At(x, y))
                    continue;
                ++changed;
                EXPECT_LT(x, 200) << "on or right of the frame at " << x << ", " << y;
            }
        }
        if (entry.worldShown) {
            EXPECT_GT(changed, 10) << "the prompt is drawn";
        } else {
            EXPECT_EQ(changed, 0) << "the prompt is drawn with the world hidden";
        }
    }
    game->SetWorldVisible(true);
    NBaseGameTestAccess::SetDemoMode(*game, false);
}

}  // namespace

namespace {

// The demo campaign from the built packs: entering "Town" gathers its gems
// into the collection "TownGems", activating the town square selects the
// minimap "DemoMap" of "Minimaps.ydd", and "Clean Frame" shows the rooms
// touched, their gem marks and the marker, until the gem is taken and the
// square entered again.
class DemoMinimapTest : public rendertest::GameStartTest {
protected:
    void StandAt(float x, float y)
    {
        game->GetPlayer()->GetComponent<NSpatialComponent>()->GetCurrentState().position = NVec3(x, y, 0.0f);
        minimap->Tick(TICKGROUP_GAME_FIXED, 0.016f);
    }

    rendertest::Picture Draw()
    {
        NTickableManager::GetInstance()->PreTick(TICKGROUP_ENGINE, 0.016f);
        Clocks::Set(*game, 0.0f, 0.0f);
        DrawFrame();
        return rendertest::ReadTarget(*game->GetRenderObjects().cleanFrame);
    }

    NEntity* FindSpawned(uint32_t guid)
    {
        NUtilVector<NEntity*>& spawned = game->GetListedEntities();
        for (uint32_t index = 0; index < spawned.count; ++index) {
            NGUIDComponent* id = spawned[index]->GetComponent<NGUIDComponent>();
            if (id != nullptr && id->GetGUID() == guid)
                return spawned[index];
        }
        return nullptr;
    }

    MinimapComponent* minimap = nullptr;
};

TEST_F(DemoMinimapTest, TouchedRoomsShowWithTheirGemsUntilTheGemIsTaken)
{
    StartGame(320, 240);
    if (IsSkipped() || HasFatalFailure())
        return;
    minimap = game->GetPlayer()->GetComponent<MinimapComponent>();
    ASSERT_NE(minimap, nullptr);
    StartPlay({.campaign = "HXB.qdd"});
    ASSERT_STREQ(game->GetWorldMap().mapName.c_str(), "Town");
    const NHashedString townGems("TownGems");
    EXPECT_EQ(minimap->minimapCollections[NHashedString("DemoMap")], townGems);
    EXPECT_EQ(minimap->collectionLabels[townGems], NHashedString("TownGems"));
    const RoomGemCount collection = minimap->CountCollectionGems(townGems);
    EXPECT_EQ(collection.collected, 0);
    EXPECT_EQ(collection.total, 6) << "one in the square, two in the street, one in the pool, one worth two at the edge of town";

    // The square's activation chose the region's minimap and asked for a
    // touch.
    EXPECT_EQ(minimap->currentMinimap, NHashedString("DemoMap"));
    EXPECT_TRUE(game->CurrentMapHasMinimap());
    EXPECT_TRUE(game->GetRenderObjects().quads[PIPELINE_QUAD_MINIMAP_CONTENT].mesh->visible);
    EXPECT_TRUE(minimap->pendingTouch);
    StandAt(300.0f, 100.0f);
    StandAt(100.0f, 100.0f);
    EXPECT_EQ(minimap->currentRoomGems.total, 1);

    // Room (0, 0) is cell (1, 1); the window's top-left texel is (-1, 3), so
    // texel (x, y) shows at (x + 205, y + 17).
    const Pixel green{0x00, 0xC2, 0x00};
    const Pixel flash{0xFF, 0xA2, 0x00};
    const Pixel white{0xFF, 0xFF, 0xFF};
    rendertest::Picture frame = Draw();
    EXPECT_EQ(frame.At(221, 33), green) << "the square's block";
    EXPECT_EQ(frame.At(220, 32), flash) << "its gem mark";
    EXPECT_EQ(frame.At(226, 32), flash) << "the street's gem mark";
    EXPECT_EQ(frame.At(228, 34), green) << "the street's block";
    EXPECT_EQ(frame.At(220, 40), (Pixel{0, 0, 0})) << "the pool, not seen";
    EXPECT_EQ(frame.At(218, 30), flash) << "the marker's gem row";

    // The gem is taken for good; entering the square again clears its mark
    // and the marker takes its first row.
    NEntity* gem = FindSpawned(0xa003);
    ASSERT_NE(gem, nullptr);
    NLogicCore::RunAction("delete Self perm", gem->GetHandle(), game->GetPlayer()->GetHandle());
    game->GetRoomTravel().ActivateRoom();
    game->SpawnEntityInstances(false);
    EXPECT_EQ(FindSpawned(0xa003), nullptr);
    StandAt(100.0f, 100.0f);
    EXPECT_EQ(minimap->currentRoomGems.collected, 1);
    frame = Draw();
    EXPECT_EQ(frame.At(220, 32), green);
    EXPECT_EQ(frame.At(226, 32), flash) << "the street still holds its gems";
    EXPECT_EQ(frame.At(218, 30), white);
    EXPECT_EQ(minimap->CountCollectionGems(townGems).collected, 1);
}

}  // namespace
