// From XML sources to riding: definitions compiled by the build (defcompile)
// and found in the per-user "Mods/" folder mounted by the real
// pre-initialisation; the entity factory builds a falling box and a parent
// platform; the run loop's frames, timed by an injected clock, run the fixed
// ticks in which each entity takes its movement step. The box falls onto the
// platform, stops on it, rides it when the platform moves, and the
// platform's "OnBased" action reaches the game. Respawned, the box is built
// anew without leaving its old collision box behind. A box whose definition
// gives it platformer physics falls under the physics' gravity, stops dead
// on the platform and rides it.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/BasingComponent.h"
#include "engine/collision/CollisionComponent.h"
#include "engine/collision/GameOctree.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/foundation/DefMgr.h"
#include "engine/foundation/TickMgr.h"
#include "engine/renderer/Camera.h"
#include "engine/shell/tests/StartupTestSupport.h"

namespace {

struct GameAction {
    std::vector<std::string> words;
    uint32_t self;
    uint32_t other;
};
std::vector<GameAction> gGameActions;

bool RecordGameAction(const NHashedString&, const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    gGameActions.push_back({WordsOf(words), self.GetId(), other.GetId()});
    return true;
}

// A game stepping at 60 Hz that ends each fixed step with the deferred
// actions, as a game does.
class MovementGame : public NBaseGame {
public:
    float GetDefaultFixedGameFPS() override { return 60.0f; }
    void FixedTick() override
    {
        NBaseGame::FixedTick();
        FlushLogicActions();
    }
};

// The entities' own fixed-step tick, as an actor's is: one movement step each.
class MovementStepper : public NTickableGameFixed {
public:
    void PreTick(uint8_t, float) override {}
    void Tick(uint8_t, float timeStep) override
    {
        for (NEntity* entity : entities)
            entity->GetComponent<NSpatialComponent>()->UpdateSpatial(timeStep);
    }
    std::vector<NEntity*> entities;
};

// A generic actor's own fixed step with platformer physics: pre-tick
// UpdateJumpHold (false), UpdateResponseType, TryJump (false); tick
// UpdateWallJumpPush, Move, ApplyGravity, UpdateTimers.
class ActorStepper : public NTickableGameFixed {
public:
    void PreTick(uint8_t, float) override
    {
        for (NEntity* entity : entities) {
            NPhysicsComponent* physics = entity->GetComponent<NPhysicsComponent>();
            physics->UpdateJumpHold(false);
            physics->UpdateResponseType();
            physics->TryJump(false);
        }
    }
    void Tick(uint8_t, float timeStep) override
    {
        for (NEntity* entity : entities) {
            NPhysicsComponent* physics = entity->GetComponent<NPhysicsComponent>();
            physics->UpdateWallJumpPush(timeStep);
            physics->Move(timeStep);
            physics->ApplyGravity();
            physics->UpdateTimers(timeStep);
        }
    }
    std::vector<NEntity*> entities;
};

class MovementEndToEndTest : public StartupFolderTest {
protected:
    void SetUp() override
    {
        StartupFolderTest::SetUp();
        gGameActions.clear();
        savedUp = GlobalUpVector;
        // Play: y grows downward on screen, so up is -y.
        GlobalUpVector = NVec3(0.0f, -1.0f, 0.0f);
    }

    void TearDown() override
    {
        GlobalUpVector = savedUp;
        NDefMgr::DestroyInstance();
        StartupFolderTest::TearDown();
    }

    // The compiled definitions, into the per-user "Mods/" folder.
    void CopyDefinitions(std::initializer_list<const char*> files)
    {
        for (const char* file : files) {
            const std::string copy =
                std::string("cp '" QV_COLLISION_TEST_DEFINITIONS "/") + file + "' '" + userFolder + "Mods/'";
            ASSERT_EQ(std::system(copy.c_str()), 0) << file;
        }
    }

    // A game stepping at 60 Hz, pre-initialised (so "Mods/" is mounted),
    // timed by the test's clock, telling its actions to the record.
    MovementGame* StartGame()
    {
        MovementGame* game = new MovementGame();
        NCore::SetInstance(game);
        game->preinit();
        game->SetFrameClock(&clock);
        game->SetStartupThrottleReached(true);
        RegisterLogicActionHandler(RecordGameAction);
        return game;
    }

    // Frames of 1/60 s as the run loop takes them: the frame's time steps,
    // then its fixed ticks.
    void RunFrames(NBaseGame* game, int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            clock.nextDelta = 1.0f / 60.0f;
            game->BeginFrame();
            for (int32_t tick = 0; tick < game->GetStepCount(); ++tick)
                game->FixedTick();
        }
    }

    NVec3 savedUp;
};

TEST_F(MovementEndToEndTest, ABoxFallsOntoAPlatformStopsAndRidesIt)
{
    CopyDefinitions({"Platform.ydd", "FallingBox.ydd"});
    MovementGame* game = StartGame();

    NEntity* platform = NEntityFactory::BuildEntity<NEntity>(NHashedString("Platform.ydd"), NHandle());
    NEntity* box = NEntityFactory::BuildEntity<NEntity>(NHashedString("FallingBox.ydd"), NHandle());
    ASSERT_NE(platform, nullptr);
    ASSERT_NE(box, nullptr);
    NSpatialComponent* platformSpatial = platform->GetComponent<NSpatialComponent>();
    NSpatialComponent* boxSpatial = box->GetComponent<NSpatialComponent>();
    ASSERT_NE(platformSpatial, nullptr);
    ASSERT_NE(boxSpatial, nullptr) << "the definitions come from Mods/";
    EXPECT_EQ(boxSpatial->GetPosition().y, 80.0f);
    MovementStepper stepper;
    stepper.entities = {platform, box};

    // About a third of a second to fall the 32 units to the platform's top.
    RunFrames(game, 40);
    const float restingY = 120.0f - 4.0f - 4.0f - NGameOctree::kSkinWidth;
    EXPECT_NEAR(boxSpatial->GetPosition().y, restingY, 1e-3f);
    EXPECT_NEAR(boxSpatial->GetVelocity().y, 0.0f, 1e-4f) << "stopped on it";
    EXPECT_EQ(boxSpatial->GetPosition().x, 100.0f);
    EXPECT_EQ(box->GetComponent<NBasingComponent>()->GetBase(), platform);
    ASSERT_EQ(gGameActions.size(), 1u) << "the platform's \"OnBased\" ran once";
    EXPECT_EQ(gGameActions[0].words, (std::vector<std::string>{"arrived", "Self", "Other"}));
    EXPECT_EQ(gGameActions[0].self, platform->GetComponent<NBasingComponent>()->GetHandle().GetId());
    EXPECT_EQ(gGameActions[0].other, box->GetHandle().GetId());

    // The platform rises and moves right at 30 units/s for half a second: the
    // box goes along, still standing on it.
    platformSpatial->SetVelocity(NVec3(30, -30, 0));
    RunFrames(game, 30);
    EXPECT_NEAR(platformSpatial->GetPosition().x, 115.0f, 1e-3f);
    EXPECT_NEAR(platformSpatial->GetPosition().y, 105.0f, 1e-3f);
    EXPECT_NEAR(boxSpatial->GetPosition().x, 115.0f, 1e-3f);
    EXPECT_NEAR(boxSpatial->GetPosition().y, restingY - 15.0f, 2e-3f);
    EXPECT_EQ(box->GetComponent<NBasingComponent>()->GetBase(), platform);
    EXPECT_EQ(gGameActions.size(), 1u);

    // Drawn between the last two fixed states.
    boxSpatial->InterpolateSpatial(game->GetBlendFactor());
    EXPECT_NEAR(boxSpatial->GetRenderState().position.x, 115.0f, 0.5f);

    // Rebuilt from its definition: back at the start, its old box out of the
    // world, no longer riding.
    const NHandle oldBox = box->GetComponent<NCollisionComponent>()->GetPrimitive(NHashedString())->GetHandle();
    box->GetComponent<NRespawnComponent>()->Respawn();
    EXPECT_EQ(oldBox.Get(), nullptr);
    EXPECT_EQ(NGameOctree::GetInstance()->GetPrimitives().count, 2u);
    EXPECT_EQ(box->GetComponent<NSpatialComponent>()->GetPosition().y, 80.0f);
    EXPECT_EQ(box->GetComponent<NBasingComponent>()->GetBase(), nullptr);
    EXPECT_EQ(platform->GetComponent<NBasingComponent>()->GetChildren().count, 0u);

    delete box;
    delete platform;
    EXPECT_EQ(NGameOctree::GetInstance()->GetPrimitives().count, 0u);
}

TEST_F(MovementEndToEndTest, ADefinedPhysicsBoxFallsUnderItsGravityAndStopsOnThePlatform)
{
    CopyDefinitions({"Platform.ydd", "Hopper.ydd"});
    MovementGame* game = StartGame();
    NEntity* platform = NEntityFactory::BuildEntity<NEntity>(NHashedString("Platform.ydd"), NHandle());
    NEntity* hopper = NEntityFactory::BuildEntity<NEntity>(NHashedString("Hopper.ydd"), NHandle());
    ASSERT_NE(platform, nullptr);
    ASSERT_NE(hopper, nullptr);
    NPhysicsComponent* physics = hopper->GetComponent<NPhysicsComponent>();
    ASSERT_NE(physics, nullptr) << "made for \"Gravity\"";
    // One jump of 32 reached in 0.3 s: a gravity of 711.1 units/s/s.
    const float heights[] = {32.0f};
    physics->SetJumpTable(heights, 1, 0.0f, 0.3f, 1.0f, 0.0f);
    ActorStepper stepper;
    stepper.entities = {hopper};

    RunFrames(game, 1);
    EXPECT_NEAR(hopper->GetComponent<NSpatialComponent>()->GetAcceleration().y, 711.1111f, 1e-3f);
    // About 0.4 s to fall the 52 units to the platform's top.
    RunFrames(game, 40);
    NSpatialComponent* spatial = hopper->GetComponent<NSpatialComponent>();
    EXPECT_NEAR(spatial->GetPosition().y, 116.0f - 4.0f - NGameOctree::kSkinWidth, 1e-3f);
    EXPECT_EQ(spatial->GetVelocity().y, 0.0f) << "stopped dead on walkable ground";
    EXPECT_TRUE(physics->IsGrounded());
    EXPECT_EQ(hopper->GetComponent<NCollisionComponent>()->GetPrimitive(NHashedString())->GetCollisionResponseType(),
              RESPONSE_STOP);
    EXPECT_EQ(hopper->GetComponent<NBasingComponent>()->GetBase(), platform);
    ASSERT_EQ(gGameActions.size(), 1u) << "the platform's \"OnBased\" ran once";

    delete hopper;
    delete platform;
}

}  // namespace
