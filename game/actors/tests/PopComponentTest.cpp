// The hidden block in a real collision world, struck by a mover the
// player's way at 1/60 s steps: from below it pops, shows, fires "OnPop" and
// stops the jump; from above and from the side it is passed through; its
// popped state comes back with the saved data when the block is rebuilt.

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/collision/tests/PhysicsTestSupport.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/Renderer.h"
#include "game/actors/PopComponent.h"

namespace {

using namespace qvtest;

constexpr float kBlockX = 128.0f;
const NVec3 kBlockExtents(8, 8, 1);

class PopComponentTest : public PhysicsTest {
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        NSerialResource::GetInstance()->Clear();
    }

    void TearDown() override
    {
        PhysicsTest::TearDown();
        NSerialResource::GetInstance()->Clear();
        NRenderer::DestroyInstance();
    }

    // A solid box as a room's hidden block is defined: GUID, renderable,
    // data (unless told otherwise) and the pop component whose "OnPop" is
    // recorded; then the post-build pass with whatever the store saved.
    NEntity* BuildPopBlock(const NVec3& at, bool withData = true)
    {
        NEntity* block = BuildBox(at, kBlockExtents, {{"Blocker", "True"}}, {},
                                  {ComponentNode("GUID", {{"GUID", "0000b0b0"}}), ComponentNode("Render")});
        if (withData)
            block->AddComponent<NDataComponent>();
        // The block's: its teardown destroys it.
        block->GetComponent<NRenderableComponent>()->SetRenderable(new NRenderable(), NHashedString());
        block->AddComponent<PopComponent>()->ReadDef(ComponentNode("Pop", {}, EventNodes({"OnPop"})));
        NEntityFactory::PostBuildEntity(block, NHashedString(), NHandle());
        return block;
    }

    static bool Shown(NEntity* block)
    {
        return block->GetComponent<NRenderableComponent>()->GetRenderable(NHashedString())->visible;
    }
    static bool Popped(NEntity* block) { return block->GetComponent<PopComponent>()->IsPopped(); }

    float BlockTop(float blockY) const { return blockY - kBlockExtents.y; }
    float BlockBottom(float blockY) const { return blockY + kBlockExtents.y; }

    // A mover jumps from the floor under x, holding jump for the whole rise.
    void JumpFromFloor(float x, int steps)
    {
        BuildMover(NVec3(x, RestingY(), 0));
        Owner(owners.size() - 1).pressed = true;
        Owner(owners.size() - 1).held = true;
        RunSteps(1);
        Owner(owners.size() - 1).pressed = false;
        RunSteps(steps - 1);
    }

    int PopEvents() const
    {
        int count = 0;
        for (const EventRecord& record : events)
            count += record.event == "OnPop" ? 1 : 0;
        return count;
    }

};

TEST_F(PopComponentTest, StruckFromBelowItPopsShowsFiresOnPopAndStopsTheJump)
{
    BuildFloor();
    // The block's bottom 28 units above the mover's top: well inside a jump.
    const float blockY = RestingY() - 4.0f - 28.0f - kBlockExtents.y;
    NEntity* block = BuildPopBlock(NVec3(kBlockX, blockY, 0));
    EXPECT_FALSE(Shown(block));
    EXPECT_FALSE(Popped(block));

    JumpFromFloor(kBlockX, 40);
    float highest = 1e9f;
    for (const NVec3& at : Owner().positions)
        highest = std::min(highest, at.y);
    EXPECT_GE(highest, BlockBottom(blockY) + kMoverExtents.y) << "the jump stopped under the block";
    EXPECT_LT(highest, BlockBottom(blockY) + kMoverExtents.y + 0.5f);
    EXPECT_TRUE(Popped(block));
    EXPECT_TRUE(Shown(block));
    ASSERT_EQ(PopEvents(), 1);
    EXPECT_EQ(events[0].self, block->GetComponent<PopComponent>()->GetHandle().GetId());
    EXPECT_EQ(events[0].other, 0u);
}

TEST_F(PopComponentTest, FromAboveAndFromTheSideItIsPassedThrough)
{
    BuildFloor();
    // Standing on the floor, so walking meets its side.
    const float blockY = 200.0f - kBlockExtents.y;
    NEntity* block = BuildPopBlock(NVec3(kBlockX, blockY, 0));

    NEntity* walker = BuildMover(NVec3(kBlockX - 40.0f, RestingY(), 0));
    Owner().move = NVec3(88.32f, 0, 0);
    RunSteps(60);
    EXPECT_GT(Spatial(walker)->GetPosition().x, kBlockX + 20.0f) << "walked through its side";

    ClearScene();
    events.clear();
    BuildFloor();
    block = BuildPopBlock(NVec3(kBlockX, blockY - 60.0f, 0));
    NEntity* faller = BuildMover(NVec3(kBlockX, BlockTop(blockY - 60.0f) - 20.0f, 0));
    RunSteps(90);
    EXPECT_NEAR(Spatial(faller)->GetPosition().y, RestingY(), 0.01f) << "fell through onto the floor";
    EXPECT_FALSE(Popped(block));
    EXPECT_FALSE(Shown(block));
    EXPECT_EQ(PopEvents(), 0);
}

TEST_F(PopComponentTest, OnlyAContactFacingMoreThan45DegreesDownPops)
{
    struct Case {
        NVec3 normal;
        bool blocks;
    };
    // Up is (0, -1, 0): d = -normal.y.
    const Case cases[] = {
        {NVec3(0.0f, 1.0f, 0.0f), true},
        {NVec3(0.6f, 0.8f, 0.0f), true},
        {NVec3(0.7071068f, 0.7071068f, 0.0f), false},  // d = -0.7071068, exactly 45 degrees
        {NVec3(1.0f, 0.0f, 0.0f), false},
        {NVec3(0.0f, -1.0f, 0.0f), false},
    };
    for (const Case& entry : cases) {
        ClearScene();
        events.clear();
        NSerialResource::GetInstance()->Clear();
        NEntity* block = BuildPopBlock(NVec3(kBlockX, 100, 0));
        NCollisionResult hit;
        hit.normal = entry.normal;
        EXPECT_EQ(PopBlocksResultCallback(MainPrimitive(block), nullptr, hit), entry.blocks) << entry.normal.x;
        EXPECT_EQ(Popped(block), entry.blocks) << entry.normal.x;
        EXPECT_EQ(PopEvents(), entry.blocks ? 1 : 0) << entry.normal.x;
        // Once popped every hit blocks, and it does not pop again.
        hit.normal = NVec3(0.0f, -1.0f, 0.0f);
        EXPECT_EQ(PopBlocksResultCallback(MainPrimitive(block), nullptr, hit), entry.blocks) << entry.normal.x;
        EXPECT_EQ(PopEvents(), entry.blocks ? 1 : 0) << entry.normal.x;
    }
}

TEST_F(PopComponentTest, RebuiltAfterPoppingItShowsAtOnceAndIsSolidFromEverySide)
{
    BuildFloor();
    const float blockY = RestingY() - 4.0f - 28.0f - kBlockExtents.y;
    NEntity* block = BuildPopBlock(NVec3(kBlockX, blockY, 0));
    JumpFromFloor(kBlockX, 40);
    ASSERT_TRUE(Popped(block));

    // Leaving the room saves the block and deletes it; coming back builds it
    // anew (here standing on the floor, so it has a side to walk into).
    NEntityFactory::SaveEntity(block);
    ClearScene();
    events.clear();
    BuildFloor();
    const float standingY = 200.0f - kBlockExtents.y;
    block = BuildPopBlock(NVec3(kBlockX, standingY, 0));
    EXPECT_TRUE(Shown(block));
    EXPECT_TRUE(Popped(block));

    NEntity* faller = BuildMover(NVec3(kBlockX, BlockTop(standingY) - 30.0f, 0));
    NEntity* walker = BuildMover(NVec3(kBlockX - 40.0f, RestingY(), 0));
    Owner(1).move = NVec3(88.32f, 0, 0);
    RunSteps(60);
    EXPECT_NEAR(Spatial(faller)->GetPosition().y, BlockTop(standingY) - kMoverExtents.y - NGameOctree::kSkinWidth,
                0.01f)
        << "landed on it";
    EXPECT_NEAR(Spatial(walker)->GetPosition().x, kBlockX - kBlockExtents.x - kMoverExtents.x, 0.05f)
        << "stopped at its side";
    EXPECT_EQ(PopEvents(), 0);
}

TEST_F(PopComponentTest, WithoutDataItPopsButIsHiddenAgainWhenRebuilt)
{
    BuildFloor();
    const float blockY = RestingY() - 4.0f - 28.0f - kBlockExtents.y;
    NEntity* block = BuildPopBlock(NVec3(kBlockX, blockY, 0), false);
    JumpFromFloor(kBlockX, 40);
    // Nothing holds the state, so every contact from below pops it again.
    EXPECT_GE(PopEvents(), 1);
    EXPECT_TRUE(Shown(block));
    EXPECT_FALSE(Popped(block));

    NEntityFactory::SaveEntity(block);
    ClearScene();
    block = BuildPopBlock(NVec3(kBlockX, blockY, 0), false);
    EXPECT_FALSE(Shown(block));
}

}  // namespace
