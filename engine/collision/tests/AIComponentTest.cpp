// The wandering brain against real collision geometry: its first turn, the
// length of a move by the clear way ahead (walls of triangle meshes), the
// sight check with its view cone and line of sight, the chase and the
// attack test. rand() is seeded by the fixture.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/AIComponent.h"
#include "engine/collision/HealthComponent.h"
#include "engine/entities/tests/WorldTestSupport.h"

namespace {

using namespace qvtest;

class AIComponentTest : public WorldTest {
protected:
    // A creature at the place, facing +x, with a round body of radius 1.
    NEntity* BuildCreature(const NVec3& at = NVec3())
    {
        NEntity* creature = BuildBody(at, 1.0f, {ComponentNode("AI")});
        return creature;
    }

    static NAIComponent* AI(NEntity* entity) { return entity->GetComponent<NAIComponent>(); }

    // A wall across the way from the place, its face the distance ahead
    // along the unit direction, facing back at the place. Taller above than
    // below, so the way ahead does not meet it on the diagonal the two
    // triangles share.
    NEntity* BuildWallAhead(const NVec3& from, const NVec3& direction, float distance)
    {
        const NVec3 centre(from.x + direction.x * distance, from.y + direction.y * distance, from.z);
        const NVec3 side(-direction.y * 10.0f, direction.x * 10.0f, 0.0f);
        const NVec3 a(centre.x - side.x, centre.y - side.y, centre.z - 10.0f);
        const NVec3 b(centre.x + side.x, centre.y + side.y, centre.z - 10.0f);
        const NVec3 c(centre.x + side.x, centre.y + side.y, centre.z + 14.0f);
        const NVec3 d(centre.x - side.x, centre.y - side.y, centre.z + 14.0f);
        return BuildMesh({a, c, b, a, d, c});
    }
};

TEST_F(AIComponentTest, TheFirstUpdateTurns)
{
    NEntity* creature = BuildCreature();
    NAIComponent* ai = AI(creature);
    EXPECT_EQ(ai->GetState(), NAIComponent::STATE_REST);
    EXPECT_TRUE(ai->IsDecisionDue());
    ai->Update(0.01f);
    EXPECT_EQ(ai->GetState(), NAIComponent::STATE_TURN);
    EXPECT_EQ(ai->GetPreviousState(), NAIComponent::STATE_REST);
    const NVec3 wander = ai->GetWanderDirection();
    EXPECT_NEAR(wander.x * wander.x + wander.y * wander.y, 1.0f, 1e-5f);
    // One second per radian of turn.
    EXPECT_NEAR(ai->GetStateTimer(), acosf(wander.x), 1e-4f);
    EXPECT_NEAR(ai->GetTurnRate(), wander.y > 0 ? 1.0f : -1.0f, 1e-5f);
    ExpectVec3Near(ai->GetMoveDirection(), NVec3(), 0.0f, "no move while turning");
}

TEST_F(AIComponentTest, AfterATurnAndARestTheClearWayDecidesTheMove)
{
    struct Case {
        const char* name;
        float wall;  // distance ahead; 0: none
        int32_t state;
        float timer;
    };
    const Case cases[] = {
        {"clear", 0.0f, NAIComponent::STATE_MOVE, 19.0f},
        {"wall 5 ahead", 5.0f, NAIComponent::STATE_MOVE, 4.0f},
        {"wall 2.5 ahead", 2.5f, NAIComponent::STATE_TURN, -1.0f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const NVec3 home(10, 20, 0);
        NEntity* creature = BuildCreature(home);
        NAIComponent* ai = AI(creature);
        ai->Update(0.01f);
        ASSERT_EQ(ai->GetState(), NAIComponent::STATE_TURN);
        const NVec3 wander = ai->GetWanderDirection();
        ai->Update(ai->GetStateTimer());
        ASSERT_EQ(ai->GetState(), NAIComponent::STATE_REST);
        EXPECT_GE(ai->GetStateTimer(), 0.5f);
        EXPECT_LE(ai->GetStateTimer(), 1.0f);
        NEntity* wall = row.wall > 0.0f ? BuildWallAhead(home, wander, row.wall) : nullptr;

        ai->Update(1.0f);
        EXPECT_EQ(ai->GetState(), row.state);
        EXPECT_EQ(ai->GetPreviousState(), NAIComponent::STATE_REST);
        if (row.state == NAIComponent::STATE_MOVE) {
            // The hit lies a skin width short of the wall.
            EXPECT_NEAR(ai->GetStateTimer(), row.timer, 0.02f);
            ExpectVec3Near(ai->GetMoveDirection(), wander, 0.0f, "moving along the wander direction");
            ExpectVec3Near(ai->GetMoveGoal(), NVec3(home.x + 20 * wander.x, home.y + 20 * wander.y, 0), 1e-4f,
                           "goal");
            // The move runs out into a rest.
            ai->Update(row.timer + 0.1f);
            EXPECT_EQ(ai->GetState(), NAIComponent::STATE_REST);
        }
        Destroy(creature);
        if (wall != nullptr)
            Destroy(wall);
    }
}

TEST_F(AIComponentTest, ASightCheckSeesTheCandidateNearOrAheadWithAClearLine)
{
    struct Case {
        const char* name;
        NVec3 candidateAt;
        float wall;  // across +x at this distance; 0: none
        bool named;
        bool candidateHasBox;
        bool seen;
    };
    const Case cases[] = {
        {"near, behind", NVec3(-4, 0, 0), 0.0f, true, false, true},
        {"10 ahead", NVec3(10, 0, 0), 0.0f, true, false, true},
        {"10 ahead, its own box in the way", NVec3(10, 0, 0), 0.0f, true, true, true},
        {"10 ahead, 55 degrees off", NVec3(10 * cosf(0.96f), 10 * sinf(0.96f), 0), 0.0f, true, false, true},
        {"10 ahead, 65 degrees off", NVec3(10 * cosf(1.13f), 10 * sinf(1.13f), 0), 0.0f, true, false, false},
        {"10 behind", NVec3(-10, 0, 0), 0.0f, true, false, false},
        {"15 ahead", NVec3(15, 0, 0), 0.0f, true, false, false},
        {"behind a wall", NVec3(10, 0, 0), 5.0f, true, false, false},
        {"not named", NVec3(3, 0, 0), 0.0f, false, false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        NEntity* creature = BuildCreature();
        NEntity* candidate = row.candidateHasBox ? BuildBox(row.candidateAt, NVec3(1, 1, 1))
                                                 : Build({ComponentNode("Spatial", {}, {VectorNode("Position", row.candidateAt)})});
        NEntity* wall = row.wall > 0.0f ? BuildWallAhead(NVec3(), NVec3(1, 0, 0), row.wall) : nullptr;
        NAIComponent* ai = AI(creature);
        if (row.named)
            ai->SetCandidate(candidate->GetHandle());
        // One check however long the step; the timer stays within an interval.
        ai->Update(1.0f);
        EXPECT_GT(ai->GetSightTimer(), 0.0f);
        EXPECT_LE(ai->GetSightTimer(), NAIComponent::kSightInterval);
        EXPECT_EQ(ai->GetState() == NAIComponent::STATE_CHASE, row.seen);
        EXPECT_EQ(ai->GetTarget() == candidate->GetHandle(), row.seen);
        Destroy(creature);
        Destroy(candidate);
        if (wall != nullptr)
            Destroy(wall);
    }

    // Without a collision component nothing is seen.
    NEntity* blind = Build({ComponentNode("Spatial"), ComponentNode("AI")});
    NEntity* near = Build({ComponentNode("Spatial", {}, {VectorNode("Position", NVec3(2, 0, 0))})});
    AI(blind)->SetCandidate(near->GetHandle());
    AI(blind)->Update(1.0f);
    EXPECT_NE(AI(blind)->GetState(), NAIComponent::STATE_CHASE);
}

TEST_F(AIComponentTest, TheChaseWalksUpToTheTargetAndAttacksItFromClose)
{
    NEntity* creature = BuildCreature();
    creature->AddComponent<NKnockbackComponent>();
    NEntity* prey = Build({ComponentNode("Spatial", {}, {VectorNode("Position", NVec3(10, 3, 0))})});
    NAIComponent* ai = AI(creature);
    ai->SetCandidate(prey->GetHandle());
    ai->Update(1.0f);
    ASSERT_EQ(ai->GetState(), NAIComponent::STATE_CHASE);
    EXPECT_FALSE(ai->IsDecisionDue());

    // Far and ahead: walk to it, turning left towards it.
    const NVec3 toward = ai->GetMoveDirection();
    EXPECT_NEAR(toward.x, 10.0f / sqrtf(109.0f), 1e-5f);
    EXPECT_NEAR(toward.y, 3.0f / sqrtf(109.0f), 1e-5f);
    EXPECT_NEAR(ai->GetTurnRate(), 1.0f, 1e-5f);
    EXPECT_FALSE(ai->WantsToAttack());

    // Close and straight ahead: stop, count the attack timer down, strike.
    Place(prey, NVec3(3, 0, 0));
    ExpectVec3Near(ai->GetMoveDirection(), NVec3(), 0.0f, "close");
    ai->Update(1.0f);
    EXPECT_LE(ai->GetAttackTimer(), 0.0f);
    EXPECT_TRUE(ai->WantsToAttack());
    ai->ResetAttackTimer();
    EXPECT_FALSE(ai->WantsToAttack());
    ai->Update(1.0f);
    EXPECT_TRUE(ai->WantsToAttack());
    // Not while knocked back, and not outside 15 degrees.
    creature->GetComponent<NKnockbackComponent>()->knockedBack = true;
    EXPECT_FALSE(ai->WantsToAttack());
    creature->GetComponent<NKnockbackComponent>()->knockedBack = false;
    Place(prey, NVec3(3, 1, 0));
    EXPECT_FALSE(ai->WantsToAttack());
    // The chase never ends on its own.
    ai->Update(30.0f);
    EXPECT_EQ(ai->GetState(), NAIComponent::STATE_CHASE);
}

}  // namespace
