// The camera component with the program's one camera shake, and the light
// component's registration with the game's light manager.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/entities/CameraComponent.h"
#include "engine/entities/tests/SceneTestSupport.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/TickMgr.h"

namespace {

class CameraComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCameraShake();
        game = new SceneTestGame();
    }
    void TearDown() override
    {
        delete game;
        NTickableManager::DestroyInstance();
        ResetCameraShake();
    }

    // One fixed step at game time t, through the tick manager as the run loop does it.
    void FixedStepAt(float t)
    {
        game->SetFixedClock(t);
        NTickableManager::GetInstance()->PreTick(TICKGROUP_GAME_FIXED, 0.05f);
        NTickableManager::GetInstance()->Tick(TICKGROUP_GAME_FIXED, 0.05f);
    }

    SceneTestGame* game = nullptr;
};

TEST_F(CameraComponentTest, TheShakeDecaysWithGameTimeAndStopsBelowHalfAUnit)
{
    NEntity entity;
    entity.AddComponent<NCameraComponent>();
    CameraShake& shake = GetCameraShake();
    struct Case {
        float amount;
        float decay;
        float elapsed;
        float expected;
    };
    const Case cases[] = {
        {10.0f, 3.0f, 0.05f, 8.5f},
        {10.0f, 3.0f, 0.5f, 0.0f},   // 10 x (1 - 1.5 clamped to 1)
        {0.55f, 3.0f, 0.05f, 0.0f},  // 0.4675 falls below 0.5
        {4.0f, 0.0f, 1.0f, 4.0f},
        {4.0f, -2.0f, 1.0f, 4.0f},   // a negative loss counts as none
    };
    float now = 1.0f;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.expected);
        shake.amount = row.amount;
        shake.decayRate = row.decay;
        shake.lastUpdateTime = now;
        now += row.elapsed;
        FixedStepAt(now);
        EXPECT_NEAR(shake.amount, row.expected, 1e-5f);
        EXPECT_EQ(shake.lastUpdateTime, now);
        EXPECT_NEAR(shake.offsetX * shake.offsetX + shake.offsetY * shake.offsetY, 1.0f, 1e-3f)
            << "a unit direction";
        EXPECT_EQ(shake.offsetZ, 0.0f);
    }
}

TEST_F(CameraComponentTest, OneStepAdvancesTheShakeOnceHoweverManyCamerasThereAre)
{
    NEntity first;
    NEntity second;
    first.AddComponent<NCameraComponent>();
    second.AddComponent<NCameraComponent>();
    CameraShake& shake = GetCameraShake();
    shake.amount = 10.0f;
    shake.lastUpdateTime = 2.0f;
    FixedStepAt(2.05f);
    EXPECT_NEAR(shake.amount, 8.5f, 1e-5f);

    // The per-frame game pass does not update it, nor does a step before the interval is over.
    NTickableManager::GetInstance()->Tick(TICKGROUP_GAME_FRAME, 0.05f);
    StartCameraShake(10.0f, 3.0f);
    EXPECT_FLOAT_EQ(shake.interval, 1.0f / 24.0f);
    FixedStepAt(2.08f);
    EXPECT_EQ(shake.amount, 10.0f);
    FixedStepAt(2.10f);
    EXPECT_NEAR(shake.amount, 10.0f * (1.0f - 0.05f * 3.0f), 1e-4f);
}

TEST_F(CameraComponentTest, TheMatrixIsShakenOnlyFromHalfAUnitOn)
{
    NEntity entity;
    NCameraComponent* view = entity.AddComponent<NCameraComponent>();
    EXPECT_EQ(view->GetCamera(), nullptr) << "no definition read yet";
    ExpectSameMatrix(view->GetCameraMatrix(), MatrixIdentity());
    EXPECT_EQ(view->GetCameraPosition().x, 0.0f);

    view->ReadDef(MakeNode("Cam"));
    ASSERT_EQ(view->GetCamera(), &game->camera) << "the game's default camera for components";
    NCamera& camera = game->camera;
    camera.SetPosition(NVec3(1.0f, 2.0f, 3.0f));

    CameraShake& shake = GetCameraShake();
    shake.offsetX = 0.6f;
    shake.offsetY = 0.8f;
    shake.amount = 0.4f;
    ExpectSameMatrix(view->GetCameraMatrix(), camera.GetViewProjectionMatrix());
    EXPECT_EQ(view->GetCameraPosition().x, 1.0f);

    shake.amount = 0.5f;
    const NMatrix shaken = MatrixMultiply(
        MatrixMultiply(camera.GetViewMatrix(), MatrixTranslation(NVec3(-0.3f, 0.4f, 0.0f))),
        camera.GetProjectionMatrix());
    ExpectSameMatrix(view->GetCameraMatrix(), shaken);
    EXPECT_FLOAT_EQ(view->GetCameraPosition().x, 1.3f);
    EXPECT_FLOAT_EQ(view->GetCameraPosition().y, 2.4f);
    EXPECT_FLOAT_EQ(view->GetCameraPosition().z, 3.0f);
}

TEST_F(CameraComponentTest, LightsJoinTheGamesLightManagerWhileBothExist)
{
    // No manager yet: a light registers nowhere, and nothing is filed under the name.
    NEntity lamp;
    lamp.AddComponent<NLightComponent>();
    EXPECT_FALSE(game->GetNamedEntities().exists(NHashedString("Light Manager")));

    NLightMgr* manager = new NLightMgr();
    game->GetNamedEntities().insert(manager, NHashedString("Light Manager"));
    NEntity torch;
    NLightComponent* light = torch.AddComponent<NLightComponent>();
    EXPECT_EQ(light->lightParams[0], 24.0f);
    EXPECT_EQ(light->lightParams[4], 1.0f);
    {
        NEntity candle;
        candle.AddComponent<NLightComponent>();
        ASSERT_EQ(manager->GetLights().count, 2u);
        EXPECT_EQ(manager->GetLights()[0], light);
    }
    ASSERT_EQ(manager->GetLights().count, 1u);

    // The manager goes first: the torch's light must not touch it any more.
    game->GetNamedEntities().clear();
    delete manager;
    torch.DeleteComponents();

    // Something else under the name is no manager.
    NEntity impostor;
    game->GetNamedEntities().insert(&impostor, NHashedString("Light Manager"));
    NEntity lantern;
    lantern.AddComponent<NLightComponent>();
    lantern.DeleteComponents();
    game->GetNamedEntities().clear();
}

}  // namespace
