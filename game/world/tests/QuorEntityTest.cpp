// The generic actor in a real collision world, ticked by the run loop's
// fixed steps: it moves like an actor driven the physics' way and never
// jumps; without physics its spatial component moves it; its destruction
// takes its renderables out of their groups and its box out of the world.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/tests/PhysicsTestSupport.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/Renderer.h"
#include "engine/shell/EngineComponents.h"
#include "game/world/QuorEntity.h"

namespace {

using namespace qvtest;

int gRenderablesDeleted = 0;

class CountedRenderable : public NRenderable {
public:
    ~CountedRenderable() override { ++gRenderablesDeleted; }
};

class QuorEntityTest : public PhysicsTest {
protected:
    void TearDown() override
    {
        PhysicsTest::TearDown();
        NRenderer::DestroyInstance();
    }

    // A QuorEntity with the components of the nodes, the fixture's to delete.
    QuorEntity* BuildActor(std::initializer_list<NDefFileNode> components)
    {
        QuorEntity* actor = new QuorEntity();
        entities.push_back(actor);
        for (const NDefFileNode& node : components) {
            NDefinedComponent* component = CreateEngineComponentByName(actor, node.name);
            EXPECT_NE(component, nullptr) << node.name.GetString();
            if (component != nullptr)
                component->ReadDef(node);
        }
        return actor;
    }

    QuorEntity* BuildPhysicsActor(const NVec3& at)
    {
        QuorEntity* actor = BuildActor({ComponentNode("Spatial", {}, {VectorNode("Position", at)}),
                                        ComponentNode("Collision", {{"Blocker", "True"}}, {BoxNode(kMoverExtents)}),
                                        ComponentNode("Basing", {{"Role", "child"}}), ComponentNode("Physics")});
        SetLandTable(Physics(actor));
        RecordEveryPhysicsCallback(Physics(actor));
        return actor;
    }
};

TEST_F(QuorEntityTest, AnActorFallsLandsAndWalksOffLikeTheActorDriveAndNeverJumps)
{
    BuildFloor();
    // The same mover twice, far apart on one floor: one driven by the
    // physics' actor order, the other the generic actor on its own.
    NEntity* driven = BuildMover(NVec3(40, 150, 0), PhysicsOwner::kActor);
    QuorEntity* actor = BuildPhysicsActor(NVec3(200, 150, 0));
    // Falls, lands, and stands through 90 steps with jump buffered nowhere.
    RunSteps(90);
    const NVec3 drivenAt = driven->GetComponent<NSpatialComponent>()->GetPosition();
    const NVec3 actorAt = actor->GetComponent<NSpatialComponent>()->GetPosition();
    EXPECT_FLOAT_EQ(actorAt.y, drivenAt.y);
    EXPECT_NEAR(actorAt.y, RestingY(), 0.01f);
    EXPECT_TRUE(Physics(actor)->IsGrounded());
    // Landing restores the jumps an actor could have; it takes none.
    EXPECT_TRUE(PhysicsCallsOf("Jump").empty());
    EXPECT_EQ(Physics(actor)->GetJumpsLeft(), Physics(actor)->GetJumpCount());
}

TEST_F(QuorEntityTest, WithoutPhysicsTheSpatialComponentMovesIt)
{
    NDefFileNode velocity = VectorNode("Velocity", NVec3(30, 0, 0));
    QuorEntity* drifting = BuildActor({ComponentNode("Spatial", {}, {VectorNode("Position", NVec3(10, 10, 0)), velocity})});
    QuorEntity* empty = BuildActor({});
    RunSteps(60);
    EXPECT_NEAR(drifting->GetComponent<NSpatialComponent>()->GetPosition().x, 40.0f, 0.01f);
    EXPECT_EQ(empty->GetComponent<NSpatialComponent>(), nullptr);

    // A component added after the steps began is stepped from the next one.
    const NDefFileNode late = ComponentNode("Spatial", {}, {VectorNode("Position", NVec3(10, 10, 0)), velocity});
    NDefinedComponent* spatial = CreateEngineComponentByName(empty, late.name);
    ASSERT_NE(spatial, nullptr);
    spatial->ReadDef(late);
    RunSteps(60);
    EXPECT_NEAR(empty->GetComponent<NSpatialComponent>()->GetPosition().x, 40.0f, 0.01f);
}

TEST_F(QuorEntityTest, DestructionTakesRenderablesAndPrimitivesOutFirst)
{
    gRenderablesDeleted = 0;
    NRenderer* renderer = NRenderer::GetInstance();
    NRenderGroup* group = renderer->CreateRenderGroup(NHashedString("Actor Test Group"));
    BuildFloor();
    // A block the mover stands on once it lands.
    QuorEntity* block = BuildActor({ComponentNode("Spatial", {}, {VectorNode("Position", NVec3(40, 150, 0))}),
                                    ComponentNode("Collision", {{"Blocker", "True"}}, {BoxNode(NVec3(16, 8, 1))}),
                                    ComponentNode("Renderable")});
    CountedRenderable* sprite = new CountedRenderable();
    renderer->AddToRenderGroup(sprite, group->id);
    block->GetComponent<NRenderableComponent>()->SetRenderable(sprite, NHashedString());
    NEntity* mover = BuildMover(NVec3(40, 100, 0), PhysicsOwner::kActor);
    RunSteps(60);
    const float onBlock = mover->GetComponent<NSpatialComponent>()->GetPosition().y;
    EXPECT_NEAR(onBlock, 142.0f - kMoverExtents.y, 0.1f);

    Destroy(block);
    EXPECT_EQ(group->renderables.count, 0u);
    EXPECT_EQ(gRenderablesDeleted, 1);
    RunSteps(60);
    EXPECT_NEAR(mover->GetComponent<NSpatialComponent>()->GetPosition().y, RestingY(), 0.01f)
        << "the block left the collision world";
}

TEST(SampleComponent, IsEmptyAndSavesNothing)
{
    _SampleComponent sample;
    EXPECT_EQ(sample.GetSerialDataTag(), NHashedString("_Sample"));
    EXPECT_EQ(sample.GetClassName(), NHashedString("_SampleComponent"));
    NDefFileNode node;
    sample.Serialize(node);
    EXPECT_TRUE(node.values.count == 0 && node.children.count == 0);
}

}  // namespace
