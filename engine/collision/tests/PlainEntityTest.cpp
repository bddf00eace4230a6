// Actor and plain entities: the plain entity's components, its renderables'
// names, groups, materials and parent, its ticks, its matrices, and what its
// destruction leaves to the owner of the meshes.

#include <string>

#include <gtest/gtest.h>

#include "engine/collision/ActorEntity.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/tests/SceneTestSupport.h"
#include "engine/foundation/Matrix.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"

using materialtest::Answer;
using materialtest::Ask;

namespace {

// Answers "DiffuseMap" for whoever asks it.
class TextureInformant : public NShaderParamInformant {
public:
    // Answers only a request for "DiffuseMap", by setting a texture reference on the mapping and
    // returning true. Any other name goes to the base class. The second test sets this as the
    // entity's parent, so a mesh asking for "DiffuseMap" is answered through the mesh, then the
    // entity, then this object.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override
    {
        if (mapping->name != NHashedString("DiffuseMap"))
            return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
        // A function-local static, so the texture reference is built on the first answer and
        // reused by later ones; the test compares it by the name "Plain Test Texture".
        static const NTextureRef Texture(NHashedString("Plain Test Texture"));
        mapping->SetTexture(Texture);
        return true;
    }
};

// Builds the name a plain entity gives a renderable from its number, for example 7 gives
// "__PLAIN_7". The first test looks renderables up by these names.
std::string NameOf(int number)
{
    return "__PLAIN_" + std::to_string(number);
}

// Each test gets a fresh SceneTestGame, the renderer singleton and two render groups. TearDown
// destroys the renderer and tick manager singletons, so groups and registered tickables from one
// test do not reach the next.
class PlainEntityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The game is created before any entity; the first test expects a new entity's camera
        // component to hold this game's camera.
        game = new SceneTestGame();
        renderer = NRenderer::GetInstance();
        // Two separate groups, so the tests can tell which group a renderable went to; tests pass
        // a group by its hashed id.
        world = renderer->CreateRenderGroup(NHashedString("Plain World Group"));
        hud = renderer->CreateRenderGroup(NHashedString("Plain HUD Group"));
    }

    void TearDown() override
    {
        NRenderer::DestroyInstance();
        delete game;
        NTickableManager::DestroyInstance();
    }

    // Linear search by pointer identity; an empty group gives false.
    static bool Holds(const NRenderGroup* group, const NRenderableInterface* renderable)
    {
        for (uint32_t i = 0; i < group->renderables.count; ++i) {
            if (group->renderables[i] == renderable)
                return true;
        }
        return false;
    }

    // The fixture deletes the game in TearDown; the renderer and both groups come from the
    // renderer singleton.
    SceneTestGame* game = nullptr;
    NRenderer* renderer = nullptr;
    NRenderGroup* world = nullptr;
    NRenderGroup* hud = nullptr;
};

TEST_F(PlainEntityTest, APlainEntityHoldsItsComponentsAndNamesItsRenderablesInRunOrder)
{
    // The meshes' owner outlives the entities.
    NMaterial own;
    NMaterial given;
    NRenderable mesh;
    NRenderable quad;
    NPlainEntity first;
    NPlainEntity second;
    // Through IsA, a plain entity reports both its actor and entity ancestry, while GetClassName
    // gives its own class.
    EXPECT_TRUE(first.IsA(NActorEntity::StaticGetClassName()));
    EXPECT_TRUE(first.IsA(NEntity::StaticGetClassName()));
    EXPECT_EQ(first.GetClassName(), NHashedString("NPlainEntity"));
    // ASSERT rather than EXPECT, because later lines dereference these components.
    ASSERT_NE(first.GetComponent<NRenderableComponent>(), nullptr);
    ASSERT_NE(first.GetComponent<NSpatialComponent>(), nullptr);
    ASSERT_NE(first.GetComponent<NCameraComponent>(), nullptr);
    EXPECT_EQ(first.GetComponent<NCameraComponent>()->GetCamera(), game->GetCamera());
    // Before any renderable is added, the render group is the empty hashed string.
    EXPECT_EQ(first.GetRenderGroup(), NHashedString());

    mesh.material = &own;
    quad.material = &own;
    // The renderable number is one counter shared by all plain entities. Three AddRenderable calls
    // follow, but the one with a null renderable takes no number, so the counter rises by 2.
    const int number = NPlainEntity::GetNextRenderableNumber();
    // Numbers follow call order across entities: second gets `number`, and first gets `number +
    // 1`.
    second.AddRenderable(&mesh, nullptr, world->id);
    first.AddRenderable(&quad, &given, hud->id);
    first.AddRenderable(nullptr, &given, world->id);
    EXPECT_EQ(NPlainEntity::GetNextRenderableNumber(), number + 2);

    EXPECT_EQ(second.GetComponent<NRenderableComponent>()->GetRenderable(NHashedString(NameOf(number).c_str())),
              &mesh);
    EXPECT_EQ(first.GetComponent<NRenderableComponent>()->GetRenderable(
                  NHashedString(NameOf(number + 1).c_str())),
              &quad);
    EXPECT_EQ(mesh.material, &own) << "a null material keeps the renderable's own";
    EXPECT_EQ(quad.material, &given);
    EXPECT_TRUE(Holds(world, &mesh));
    EXPECT_TRUE(Holds(hud, &quad));
    // The group is the one given with the last real renderable (hud). The null call that named
    // world did not change it.
    EXPECT_EQ(first.GetRenderGroup(), hud->id);
    // Adding a renderable makes the entity its parent informant, so the mesh's shader questions
    // reach the entity.
    EXPECT_EQ(mesh.GetParentInformant(), static_cast<NShaderParamInformant*>(&second));
}

TEST_F(PlainEntityTest, TheEntityAnswersItsRenderablesMatricesAndPassesTheRestUp)
{
    NRenderable mesh;
    NPlainEntity entity;
    NSpatialComponent* spatial = entity.GetComponent<NSpatialComponent>();
    // Without renderables it answers all the same.
    spatial->SetPosition(NVec3(3.0f, -4.0f, 5.0f));
    spatial->SetScale(NVec3(2.0f, 2.0f, 1.0f));
    spatial->SnapSpatialHistory();
    const NMatrix world = spatial->GetWorldMatrix();
    // Element 12 holds the x translation, so the translation sits in elements 12 to 14.
    EXPECT_EQ(world[12], 3.0f);

    // The camera moves after the world matrix is read; "wvpMat" is the world matrix times the
    // camera's view-projection, with world on the left.
    game->camera.SetPosition(NVec3(-10.0f, 1.0f, 2.0f));
    ExpectSameMatrix(Ask(entity, "wvpMat").matrixValue,
                     MatrixMultiply(world, game->camera.GetViewProjectionMatrix()));
    ExpectSameMatrix(Ask(entity, "WORLDMAT").matrixValue, world);

    // The pass decides the camera.
    entity.AddRenderable(&mesh, nullptr, this->world->id);
    materialtest::CaptureMapping mapping("wvpMat");
    // The mesh asks as its own requester. The pass id "Scene Test Other Pass" makes the entity use
    // the game's other camera instead of the main one.
    EXPECT_TRUE(mesh.InformShaderParam(&mapping, NHashedString("Scene Test Other Pass"), &mesh));
    ExpectSameMatrix(mapping.matrixValue, MatrixMultiply(world, game->otherCamera.GetViewProjectionMatrix()));

    // Other names go to the entity's own parent.
    EXPECT_FALSE(Ask(mesh, "DiffuseMap").answered);
    TextureInformant parent;
    entity.SetParentInformant(&parent);
    const Answer texture = Ask(mesh, "DiffuseMap");
    EXPECT_TRUE(texture.answered);
    EXPECT_EQ(texture.textureValue, NHashedString("Plain Test Texture"));
}

TEST_F(PlainEntityTest, TheFixedStepMovesAndTheFramePassBlends)
{
    NPlainEntity entity;
    NSpatialComponent* spatial = entity.GetComponent<NSpatialComponent>();
    spatial->SetVelocity(NVec3(10.0f, 0.0f, 0.0f));
    game->SetBlendFactor(0.25f);

    // Passes without bit 2 or 4 change nothing.
    for (uint8_t mask : {uint8_t(0), uint8_t(1), uint8_t(8)}) {
        entity.Tick(mask, 1.0f);
        entity.PreTick(mask, 1.0f);
    }
    EXPECT_EQ(spatial->GetCurrentState().position.x, 0.0f);
    EXPECT_EQ(spatial->GetRenderState().position.x, 0.0f);

    // Through the tick manager, as the run loop drives it.
    NTickableManager::GetInstance()->Tick(TICKGROUP_GAME_FIXED, 0.5f);
    EXPECT_FLOAT_EQ(spatial->GetCurrentState().position.x, 5.0f);
    EXPECT_EQ(spatial->GetRenderState().position.x, 0.0f);
    // The frame pass blends the render state a quarter of the way from 0 to 5: 0.25 × 5 = 1.25.
    NTickableManager::GetInstance()->Tick(TICKGROUP_GAME_FRAME, 0.5f);
    EXPECT_FLOAT_EQ(spatial->GetRenderState().position.x, 1.25f);

    // A suppressed actor is not ticked.
    entity.SetSuppressTick(true);
    NTickableManager::GetInstance()->Tick(TICKGROUP_GAME_FIXED, 0.5f);
    EXPECT_FLOAT_EQ(spatial->GetCurrentState().position.x, 5.0f);
}

TEST_F(PlainEntityTest, DestroyingTheEntityLeavesItsMeshesAliveInNoGroup)
{
    NRenderable mesh;
    NRenderable quad;
    {
        NPlainEntity entity;
        entity.AddRenderable(&mesh, nullptr, world->id);
        entity.AddRenderable(&quad, nullptr, hud->id);
        // Added to world directly through the renderer, not through the entity, yet the entity's
        // destruction below still takes it out.
        renderer->AddToRenderGroup(&quad, world->id);
    }
    EXPECT_FALSE(Holds(world, &mesh));
    EXPECT_FALSE(Holds(world, &quad));
    EXPECT_FALSE(Holds(hud, &quad));
    // Still there, and no longer asking the entity that is gone.
    EXPECT_EQ(mesh.GetParentInformant(), nullptr);
    EXPECT_EQ(quad.GetParentInformant(), nullptr);
    // With no parent left, "wvpMat" goes unanswered.
    EXPECT_FALSE(Ask(mesh, "wvpMat").answered);
    // A fixed tick after the entity is gone; the test relies on the entity having left the tick
    // manager.
    NTickableManager::GetInstance()->Tick(TICKGROUP_GAME_FIXED, 0.5f);
}

}  // namespace
