// From a compiled definition to pixels: an entity built by the factory from
// "SpriteActor.ydd" (compiled from its XML source at build time) gets its
// sprite on the game object's sprite quad and material, textured from the
// 64 x 64 sheet fixture; its animation cuts four frames from the sheet. The
// run loop's clocks step game time, the engine's render graph draws the room
// into the window's 256 x 224 back buffer, and the frames show in turn, in
// front of the engine's depth backdrop, which covers the rest of the room in
// half mid grey over the black clear. The coins of the "spawn" command are
// plain entities of the game's list: destroyed at once, as a room change
// destroys them, their sprites leave the group and the next frame shows the
// backdrop where they were.

#include <GL/glew.h>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/SpatialComponent.h"
#include "engine/entities/AnimComponent.h"
#include "engine/shell/EngineComponents.h"
#include "engine/shell/EngineScriptCommands.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/SpriteComponent.h"
#include "engine/entities/tests/SceneTestSupport.h"
#include "engine/foundation/DefMgr.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/Sprite.h"
#include "engine/shell/tests/WindowTestSupport.h"

namespace {

class SpriteEndToEndTest : public RoomWindowTest {
protected:
    void SetUp() override
    {
        RoomWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        NStreamMgr::GetInstance()->AddFolder(kDefinitions);
        NStreamMgr::GetInstance()->AddFolder(SpriteFixtureFolder().c_str());
        // As start-up registers it; the fixture's teardown clears it.
        RegisterComponentCreator(CreateEngineComponentByName);

        NRenderer* renderer = NRenderer::GetInstance();
        NRenderPass* world = renderer->FindRenderPass(game->GetDefaultPassName());
        ASSERT_NE(world, nullptr);
        world->clearColor = true;
        world->clearColorValue = NColor32(0, 0, 0, 255);

        // The engine's own depth backdrop, filed as the shell files it.
        game->GetNamedEntities().insert(game->NBaseGame::GetNewDepthBackdropEntity(),
                                        NHashedString("Depth Backdrop"));

        // The main camera looks at the room as a 2-D game's does: one unit a
        // pixel, y down the screen, the room's centre in the middle.
        NCamera* camera = game->GetCamera();
        ASSERT_NE(camera, nullptr);
        camera->SetOrthographic(true, float(kRoomHeight));
        camera->SetAspectRatio(float(kRoomWidth) / float(kRoomHeight));
        camera->usesGlobalUp = false;
        camera->SetUp(NVec3(0.0f, -1.0f, 0.0f));
        camera->SetLookDirection(NVec3(0.0f, 0.0f, 1.0f));
        camera->SetPosition(NVec3(128.0f, 112.0f, -10.0f));

        // The game's sprite quad and material.
        spriteQuad = std::make_unique<materialtest::TestMesh>();
        ASSERT_TRUE(BuildQuadMesh(spriteQuad.get(), 1, 1, false));
        spriteMaterial = std::make_unique<NMaterial>();
        ASSERT_NE(spriteMaterial->SetTechnique(renderer->LoadShader("TestSprite.fxo", kSpriteShaderKey),
                                               NHashedString("SpriteTech")),
                  nullptr);
        game->spriteTemplate = spriteQuad.get();
        game->spriteMaterial = spriteMaterial.get();
    }

    void TearDown() override
    {
        if (actor != nullptr) {
            actor->GetComponent<NRenderableComponent>()->DestroyRenderables();
            actor.reset();
        }
        if (game != nullptr) {
            game->spriteTemplate = nullptr;
            game->spriteMaterial = nullptr;
        }
        spriteQuad.reset();
        if (spriteMaterial != nullptr) {
            spriteMaterial.reset();
            NRenderer::GetInstance()->ReleaseShader(kSpriteShaderKey);
        }
        NDefMgr::DestroyInstance();
        NStreamMgr::GetInstance()->RemoveFolder(SpriteFixtureFolder().c_str());
        NStreamMgr::GetInstance()->RemoveFolder(kDefinitions);
        RoomWindowTest::TearDown();
    }

    static constexpr const char* kDefinitions = QV_ENTITY_TEST_DEFINITIONS "/";
    inline static const NHashedString kSpriteShaderKey{"Sprite End To End Shader"};

    std::unique_ptr<materialtest::TestMesh> spriteQuad;
    std::unique_ptr<NMaterial> spriteMaterial;
    std::unique_ptr<NEntity> actor;
};

TEST_F(SpriteEndToEndTest, SteppingGameTimeShowsTheSheetsFramesInTurnInFrontOfTheBackdrop)
{
    const std::vector<int> backdrop = {64, 64, 64};
    const std::vector<std::vector<int>> frameColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

    actor.reset(NEntityFactory::BuildEntity<NEntity>(NHashedString("SpriteActor.ydd"), NHandle()));
    ASSERT_NE(actor, nullptr);
    NSpriteComponent* sprite = actor->GetComponent<NSpriteComponent>();
    NAnimComponent* anim = actor->GetComponent<NAnimComponent>();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(sprite->GetSprite(), nullptr);
    EXPECT_EQ(sprite->GetSprite()->GetTemplate(), spriteQuad.get());
    EXPECT_EQ(sprite->GetSheetSize().x, 64.0f);
    ASSERT_EQ(anim->GetFrameCount(), 4);
    ASSERT_TRUE(anim->IsPlaying());

    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        if (frame > 0) {
            ASSERT_GT(FramesUntil([&] { return anim->GetFrameIndex() == frame; }), 0);
        } else {
            Frame();
        }
        const Pixels pixels = Draw();
        // The sprite: 16 x 16 units around the room's centre.
        ExpectNear(At(pixels, 128, 112), frameColours[size_t(frame)], 1);
        ExpectNear(At(pixels, 121, 105), frameColours[size_t(frame)], 1);
        ExpectNear(At(pixels, 134, 118), frameColours[size_t(frame)], 1);
        // Around it the backdrop over black.
        ExpectNear(At(pixels, 128, 100), backdrop, 1);
        ExpectNear(At(pixels, 140, 112), backdrop, 1);
        ExpectNear(At(pixels, 4, 4), backdrop, 1);
        ExpectNear(At(pixels, 250, 218), backdrop, 1);
    }
    // A quarter of a second a frame, at 60 frames a second.
    EXPECT_NEAR(anim->GetTime(), 0.5f, 1.0f / 60.0f + 1e-4f);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(SpriteEndToEndTest, SpawnedCoinsDestroyedAtOnceLeaveNothingToDraw)
{
    const std::vector<int> backdrop = {64, 64, 64};
    const std::vector<int> red = {255, 0, 0};
    NEntity spot;
    spot.AddComponent<NSpatialComponent>()->SetPosition(NVec3(128.0f, 112.0f, 0.0f));
    NUtilVector<NString> words;
    words.push(NString("spawn"));
    ASSERT_TRUE(RunEngineScriptCommand(NHashedString("spawn"), words, spot.GetHandle(), NHandle()));
    ASSERT_EQ(game->GetListedEntities().count, 3u);
    NRenderGroup* sprites = NRenderer::GetInstance()->FindRenderGroup(game->GetSpriteRenderableGroupName());
    ASSERT_NE(sprites, nullptr);
    EXPECT_EQ(sprites->renderables.count, 3u);

    Frame();
    ExpectNear(At(Draw(), 128, 112), red, 1);

    game->DestroyListedEntities(false);
    EXPECT_EQ(game->GetListedEntities().count, 0u);
    EXPECT_EQ(sprites->renderables.count, 0u);
    Frame();
    ExpectNear(At(Draw(), 128, 112), backdrop, 1);
}

}  // namespace
