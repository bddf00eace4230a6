// The player in front of whatever it walks past: in the demo town, the
// player stands on a townsperson, a gate, a sign and the checkpoint flag in
// turn, and the frame is read back four times (everything; the player alone;
// the other alone; neither). Wherever both the player and the other cover
// a pixel, the full frame must show the player's pixel.

#include <gtest/gtest.h>

#include "engine/collision/SpatialComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/SpriteComponent.h"
#include "engine/renderer/Sprite.h"
#include "game/actors/Player.h"
#include "game/render/tests/RenderTestSupport.h"

namespace {

using rendertest::Picture;

struct Overlap {
    const char* what;
    uint32_t guid;
};

// In the square, Town (0, 0), where the campaign starts; each draws with
// another shader, material or sheet than the player's.
const Overlap kOverlaps[] = {
    {"the lamplighter", 0x0000a009u},
    {"the checkpoint flag", 0x0000a002u},
    {"the west gate", 0x0000a00bu},
    {"the sign over the west gate", 0x0000f102u},
};

class SpriteDrawOrderTest : public rendertest::GameStartTest {
protected:
    Picture Draw(NRenderableInterface* playerSprite, bool playerShown, NRenderableInterface* other, bool otherShown)
    {
        playerSprite->visible = playerShown;
        other->visible = otherShown;
        DrawFrame();
        return rendertest::ReadTarget(*game->GetRenderObjects().cleanFrame);
    }
};

TEST_F(SpriteDrawOrderTest, ThePlayerIsDrawnOverTownsfolkGatesSignsAndFlags)
{
    StartInDemoCampaign();
    if (IsSkipped() || HasFatalFailure())
        return;
    Player* player = game->GetPlayer();
    ASSERT_NE(player, nullptr);
    NRenderableInterface* playerSprite =
        player->GetComponent<NRenderableComponent>()->GetRenderable(NHashedString());
    NSpatialComponent* playerPlace = player->GetComponent<NSpatialComponent>();
    ASSERT_NE(playerSprite, nullptr);
    ASSERT_NE(playerPlace, nullptr);

    for (const Overlap& overlap : kOverlaps) {
        SCOPED_TRACE(overlap.what);
        NEntity* other = WithGUID(overlap.guid);
        ASSERT_NE(other, nullptr) << "not in the starting room";
        NSpriteComponent* otherSprite = other->GetComponent<NSpriteComponent>();
        ASSERT_NE(otherSprite, nullptr);
        ASSERT_NE(otherSprite->GetSprite(), nullptr);
        const NVec3 at = other->GetComponent<NSpatialComponent>()->GetRenderState().position;
        playerPlace->SetPosition(NVec3(at.x, at.y, 0.0f));
        playerPlace->SnapSpatialHistory();
        player->SnapCamera();

        NRenderableInterface* sprite = otherSprite->GetSprite();
        const Picture both = Draw(playerSprite, true, sprite, true);
        const Picture playerAlone = Draw(playerSprite, true, sprite, false);
        const Picture otherAlone = Draw(playerSprite, false, sprite, true);
        const Picture neither = Draw(playerSprite, false, sprite, false);
        playerSprite->visible = true;
        sprite->visible = true;

        int shared = 0;
        int covered = 0;
        for (int y = 0; y < both.height; ++y) {
            for (int x = 0; x < both.width; ++x) {
                if (playerAlone.At(x, y) == neither.At(x, y) || otherAlone.At(x, y) == neither.At(x, y))
                    continue;
                ++shared;
                if (!(both.At(x, y) == playerAlone.At(x, y))) {
                    if (++covered <= 4)
                        ADD_FAILURE() << "at (" << x << ", " << y << ") the frame shows " << both.At(x, y)
                                      << ", the player alone " << playerAlone.At(x, y);
                }
            }
        }
        EXPECT_GE(shared, 20) << "the two overlap on screen";
        EXPECT_EQ(covered, 0) << "pixels of the player covered, of " << shared << " shared";
    }
}

}  // namespace
