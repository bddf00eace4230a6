// The test spawner: when it spawns, where and how fast its blobs fly, whom
// they tell when they go, and the limits per spawner and per run. The run's
// count only grows, so the whole story is one test.

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/BasingComponent.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/collision/SpawnComponent.h"
#include "engine/entities/DeleteComponent.h"
#include "engine/entities/tests/DefinitionTestSupport.h"
#include "engine/foundation/TickMgr.h"

namespace {

std::vector<std::pair<NEntity*, NEntity*>> gDeletions;

void NoteDeletion(NEntity* watcher, NEntity* deleted)
{
    gDeletions.push_back({watcher, deleted});
}

class SpawnComponentTest : public EntityDefinitionTest {
protected:
    void SetUp() override
    {
        EntityDefinitionTest::SetUp();
        game = new LogicTestGame();
        WriteDefinition("Blob.ydd",
                        MakeNode("Blob", {},
                                 {MakeNode("Spatial"), MakeNode("Basing"), MakeNode("Physics"), MakeNode("Delete")}));
    }

    void TearDown() override
    {
        spawners.clear();
        game->DestroyListedEntities(false);
        delete game;
        NTickableManager::DestroyInstance();
        EntityDefinitionTest::TearDown();
    }

    // A spawner standing at the position, watching what it spawns.
    NSpawnComponent* AddSpawner(const NVec3& position)
    {
        spawners.push_back(std::make_unique<NEntity>());
        NEntity* entity = spawners.back().get();
        entity->AddComponent<NSpatialComponent>()->SetPosition(position);
        entity->AddComponent<NDeleteComponent>()->SetDeleteNotifyCallback(NoteDeletion);
        return entity->AddComponent<NSpawnComponent>();
    }

    static void FixedStep(float seconds)
    {
        NTickableManager::GetInstance()->PreTick(TICKGROUP_GAME_FIXED, seconds);
        NTickableManager::GetInstance()->Tick(TICKGROUP_GAME_FIXED, seconds);
    }

    uint32_t Listed() const { return game->GetListedEntities().count; }

    LogicTestGame* game = nullptr;
    std::vector<std::unique_ptr<NEntity>> spawners;
};

TEST_F(SpawnComponentTest, ThreeBlobsPerSpawnerSevenInTheRunTwoSecondsApart)
{
    ASSERT_EQ(NSpawnComponent::GetRunSpawnCount(), 0);
    NSpawnComponent* first = AddSpawner(NVec3(5.0f, 6.0f, 7.0f));

    // The per-frame pass does not count down; one long fixed step spawns once.
    NTickableManager::GetInstance()->PreTick(TICKGROUP_GAME_FRAME, 30.0f);
    EXPECT_EQ(Listed(), 0u);
    FixedStep(12.0f);
    ASSERT_EQ(Listed(), 1u);
    EXPECT_EQ(first->GetSpawnedCount(), 1);

    NEntity* blob = game->GetListedEntities()[0];
    NSpatialComponent* spatial = blob->GetComponent<NSpatialComponent>();
    ASSERT_NE(spatial, nullptr);
    const NVec3 place = spatial->GetCurrentState().position;
    EXPECT_EQ(place.x, 5.0f);
    EXPECT_EQ(place.y, 6.0f);
    EXPECT_EQ(place.z, 22.0f);
    EXPECT_EQ(spatial->GetPreviousState().position.z, 22.0f) << "the history is snapped";
    EXPECT_EQ(spatial->GetRenderState().position.z, 22.0f);
    EXPECT_EQ(blob->GetComponent<NBasingComponent>()->GetBase(), nullptr);
    ASSERT_NE(blob->GetComponent<NPhysicsComponent>(), nullptr);
    EXPECT_EQ(blob->GetComponent<NPhysicsComponent>()->GetBounceCount(), 1) << "it bounces once";

    // The next one 2 s later, not before.
    FixedStep(1.5f);
    EXPECT_EQ(Listed(), 1u);
    FixedStep(0.5f);
    EXPECT_EQ(Listed(), 2u);
    FixedStep(2.0f);
    FixedStep(2.0f);
    EXPECT_EQ(first->GetSpawnedCount(), 3) << "three per spawner";
    EXPECT_EQ(Listed(), 3u);

    NSpawnComponent* second = AddSpawner(NVec3());
    FixedStep(10.0f);
    for (int i = 0; i < 4; ++i)
        FixedStep(2.0f);
    EXPECT_EQ(second->GetSpawnedCount(), 3);
    NSpawnComponent* third = AddSpawner(NVec3());
    for (int i = 0; i < 5; ++i)
        FixedStep(10.0f);
    EXPECT_EQ(third->GetSpawnedCount(), 1) << "seven in the run";
    EXPECT_EQ(NSpawnComponent::GetRunSpawnCount(), 7);
    ASSERT_EQ(Listed(), 7u);

    // Each flies off at speed 10, not all the same way.
    float lowestZ = 10.0f;
    float highestZ = -10.0f;
    for (uint32_t i = 0; i < Listed(); ++i) {
        const NVec3 velocity = game->GetListedEntities()[i]->GetComponent<NSpatialComponent>()->GetVelocity();
        EXPECT_NEAR(std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z), 10.0f,
                    1e-3f);
        lowestZ = std::fmin(lowestZ, velocity.z);
        highestZ = std::fmax(highestZ, velocity.z);
    }
    EXPECT_LT(lowestZ, highestZ);

    // A blob that goes tells its spawner.
    blob->GetComponent<NDeleteComponent>()->NotifyDeleted();
    ASSERT_EQ(gDeletions.size(), 1u);
    EXPECT_EQ(gDeletions[0].first, spawners[0].get());
    EXPECT_EQ(gDeletions[0].second, blob);
}

}  // namespace
