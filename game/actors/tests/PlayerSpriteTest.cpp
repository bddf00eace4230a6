// The Player's own sprite drawn into a render target and read back: on the
// real start-up it is wired to the game's template, material and its own
// sprite group and shows the standing frame, then the overworld sheet; in
// the rules' fixture, built before any GL, it loads its sheet once asked
// again with GL running and, after a real landing and a walk to the left,
// shows the landing squash and the left-facing walk. Each time the picture
// is the frame table's cell of the sheet, texel for texel, with the magenta
// keyed out.

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/CameraComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/RenderTarget.h"
#include "game/actors/Player.h"
#include "game/actors/tests/PlayerTestSupport.h"
#include "game/render/GameMaterials.h"
#include "game/render/GameSprites.h"
#include "game/render/tests/RenderTestSupport.h"

namespace {

using rendertest::Picture;
using rendertest::Pixel;

const NColor32 kClear(0, 0, 255, 255);
const Pixel kClearPixel{0, 0, 255};

// The target is the game's 256 x 224 frame, which the 2-D cameras show
// with world (0, 0) at its top-left pixel.
constexpr int kFrameWidth = 256;
constexpr int kFrameHeight = 224;

// The player's sprite alone, drawn by its own wiring (its parent informant
// is the Player) into a frame-sized target cleared to blue.
Picture DrawPlayerSprite(Player& player)
{
    NRenderTarget target(NHashedString("Player Sprite Target"), kFrameWidth, kFrameHeight, TEXTURE_FORMAT_RGB,
                         false, true);
    materialtest::DrawIntoTarget(target, {player.GetSprite()}, kClear);
    return rendertest::ReadTarget(target);
}

// The sheet's cell at (u, v), drawn where the Player stands.
std::string CompareWithCell(const Picture& picture, Player& player, const char* sheetFile, const NVec2& frame,
                            int cellWidth, int cellHeight)
{
    return rendertest::CompareWithSheetCell(picture, kClearPixel, sheetFile, frame, cellWidth, cellHeight,
                                            player.GetComponent<NSpatialComponent>()->GetCurrentState().position);
}

int TextureRefs(const char* key) { return NTexMgr::GetInstance()->GetRefCount(NHashedString(key)); }

// ============================================================================
// After real movement
// ============================================================================

// The rules' fixture builds the Player before its GL context: its sprite
// then has no sheet and nothing to draw with. Here the game's template and
// material are made once the context runs, as the render pipeline makes
// them, and the sheet is asked for again.
class PlayerSpriteMoveTest : public playertest::PlayerTest {
protected:
    void SetUp() override
    {
        playertest::PlayerTest::SetUp();
        if (HasFatalFailure())
            return;
        EXPECT_FALSE(player->GetSprite()->IsSheetLoaded()) << "no GL when the Player was built";
        EXPECT_EQ(TextureRefs("Texture_PlayerSprite_Default"), 0);
        material = std::make_unique<SpriteMaterial>();
        quad = std::make_unique<QuorvaneSprite>();
        player->GetSprite()->SetTemplate(quad.get());
        player->GetSprite()->material = material.get();
        player->GetSprite()->SetTexture(NString("rozavosheetredux.bmp"), NHashedString("Texture_PlayerSprite_Default"));
        ASSERT_TRUE(player->GetSprite()->IsSheetLoaded());
    }

    void TearDown() override
    {
        if (player != nullptr && player->GetSprite() != nullptr) {
            player->GetSprite()->SetTemplate(nullptr);
            player->GetSprite()->material = nullptr;
        }
        quad.reset();
        material.reset();
        playertest::PlayerTest::TearDown();
    }

    std::unique_ptr<SpriteMaterial> material;
    std::unique_ptr<QuorvaneSprite> quad;
};

TEST_F(PlayerSpriteMoveTest, ShowsTheLandingSquashAndTheLeftFacingWalk)
{
    AddFloor(140.0f);
    Steps(2);
    for (int i = 0; i < 60 && !Grounded(); ++i)
        Step();
    ASSERT_TRUE(Grounded());

    struct Case {
        const char* name;
        int steps;
        bool left;
        NVec2 frame;
    };
    const Case cases[] = {
        {"landing", 0, false, NVec2(0.375f, 0.28125f)},
        // Once the squash is over, 13 steps to the left: walk phase 1.95,
        // the second walking cell of the left-facing half.
        {"walking left", 13, true, NVec2(0.125f, 0.6875f)},
    };
    for (const Case& step : cases) {
        for (int i = 0; i < step.steps; ++i)
            Step(step.left ? std::initializer_list<int>{playertest::kLeft} : std::initializer_list<int>{});
        ASSERT_EQ(player->GetAnimationFrame(), step.frame) << step.name;
        // The camera follows the Player; the comparison reads the picture as
        // the frame of a camera at the first screen's middle.
        NCamera* view = player->GetComponent<NCameraComponent>()->GetCamera();
        ASSERT_NE(view, nullptr);
        view->SetPosition(NVec3(128.0f, 112.0f, view->position.z));
        const Picture picture = DrawPlayerSprite(*player);
        EXPECT_EQ(CompareWithCell(picture, *player, "rozavosheetredux.bmp", step.frame, 16, 24), "") << step.name;
    }
}

// ============================================================================
// On the real start-up
// ============================================================================

class PlayerSpriteStartTest : public rendertest::GameStartTest {
protected:
    // The shutdown leaves the handle table's teardown flag set, and with it
    // every handle unresolved: a rules test after this one in the same
    // program would see no collision partner.
    void TearDown() override
    {
        rendertest::GameStartTest::TearDown();
        NHandleTable::SetTeardown(false);
    }
};

TEST_F(PlayerSpriteStartTest, IsTheGamesSpriteAndShowsTheFrameOfEachSheet)
{
    StartGame(640, 480);
    if (IsSkipped() || HasFatalFailure())
        return;
    Player* player = game->GetPlayer();
    ASSERT_NE(player, nullptr);
    PlayerSprite* sprite = player->GetSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetTemplate(), game->GetRenderObjects().spriteTemplate);
    EXPECT_EQ(sprite->material, game->GetRenderObjects().spriteMaterial);
    EXPECT_EQ(sprite->GetParentInformant(), static_cast<NShaderParamInformant*>(player));
    EXPECT_EQ(player->GetComponent<NRenderableComponent>()->GetRenderable(NHashedString()), sprite);
    NRenderGroup* playerSprite = Group("Player Sprite Group");
    ASSERT_NE(playerSprite, nullptr);
    bool grouped = false;
    for (uint32_t i = 0; i < playerSprite->renderables.count; ++i)
        grouped = grouped || playerSprite->renderables[i] == sprite;
    EXPECT_TRUE(grouped);
    EXPECT_EQ(sprite->currentTexture, NHashedString("Texture_PlayerSprite_Default"));
    EXPECT_TRUE(sprite->IsSheetLoaded());

    // Placed and not yet stepped, the Player stands: the first cell.
    ASSERT_EQ(player->GetAnimationFrame(), NVec2(0.0f, 0.0f));
    const Picture standing = DrawPlayerSprite(*player);
    EXPECT_EQ(CompareWithCell(standing, *player, "rozavosheetredux.bmp", NVec2(0.0f, 0.0f), 16, 24), "");

    // The overworld sheet: 16 x 16 cells, facing south on the lower row.
    player->SetOverworldMode(true);
    EXPECT_EQ(sprite->currentTexture, NHashedString("Texture_PlayerSprite_Overworld"));
    EXPECT_TRUE(sprite->IsSheetLoaded());
    ASSERT_EQ(player->GetAnimationFrame(), NVec2(0.0f, 0.5f));
    const Picture overworld = DrawPlayerSprite(*player);
    EXPECT_EQ(CompareWithCell(overworld, *player, "rozavomapsheet.bmp", NVec2(0.0f, 0.5f), 16, 16), "");

    // Back on the platform sheet; both stay loaded once each.
    player->SetOverworldMode(false);
    EXPECT_EQ(sprite->currentTexture, NHashedString("Texture_PlayerSprite_Default"));
    EXPECT_EQ(TextureRefs("Texture_PlayerSprite_Default"), 1);
    EXPECT_EQ(TextureRefs("Texture_PlayerSprite_Overworld"), 1);
}

}  // namespace
