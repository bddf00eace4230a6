// Health, allegiance, knockback and shield: which hits count, what a hit
// does to hit points, callbacks and movement, and which way a shield faces.
// Entities are built from definition nodes through the engine's word table.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/collision/HealthComponent.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/entities/AllegianceComponent.h"
#include "engine/entities/tests/WorldTestSupport.h"
#include "engine/shell/EngineComponents.h"

namespace {

using namespace qvtest;

// One fixed step at 60 Hz. Hit windows are counted in these steps: 0.275 s is 16.5 steps, so 16
// steps is inside it and 17 past it; 1 s is 60 steps, so 59 is inside and 61 past.
constexpr float kFixedStep = 1.0f / 60.0f;

// A function-local static, so lambdas with no captures, which can be stored as callbacks, can
// still record into it; SetUp clears it.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

class DamageModelTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        Calls().clear();
    }

    // An entity at the place with health and, for a team of 0 or more, an
    // allegiance to it; more components may follow.
    NEntity* BuildFighter(const NVec3& at, int team, std::initializer_list<const char*> more = {})
    {
        // Health is built from its definition node; the rows below show it starting at 3 hit
        // points.
        NEntity* entity = Build({ComponentNode("Spatial", {}, {VectorNode("Position", at)}), ComponentNode("Health")});
        // A team of -1 leaves the entity without an allegiance.
        if (team >= 0)
            entity->AddComponent<NAllegianceComponent>()->SetTeam(team);
        for (const char* word : more)
            CreateEngineComponentByName(entity, NHashedString(word));
        return entity;
    }

    static NHealthComponent* Health(NEntity* entity) { return entity->GetComponent<NHealthComponent>(); }

    // Each step runs PreTick and then Tick in the fixed group, as a frame would.
    static void RunFixedSteps(NHealthComponent* health, int steps)
    {
        for (int i = 0; i < steps; ++i) {
            health->PreTick(TICKGROUP_GAME_FIXED, kFixedStep);
            health->Tick(TICKGROUP_GAME_FIXED, kFixedStep);
        }
    }
};

TEST_F(DamageModelTest, WhichHitsCount)
{
    enum Source { kEnemy, kNoAllegiance, kNull };
    struct Case {
        const char* name;
        int targetTeam;  // -1: no allegiance
        Source source;
        int sourceTeam;
        int stepsSinceEarlierHit;  // -1: no earlier hit
        bool counted;
    };
    const Case cases[] = {
        {"same team", 2, kEnemy, 2, -1, false},
        {"other team", 2, kEnemy, 3, -1, true},
        {"target with allegiance, source without", 2, kNoAllegiance, 0, -1, false},
        {"target without allegiance, source of a team", -1, kEnemy, 0, -1, true},
        {"target without allegiance, source without", -1, kNoAllegiance, 0, -1, true},
        {"null source", 2, kNull, 0, -1, true},
        {"second hit in the same fixed step", -1, kNoAllegiance, 0, 0, false},
        {"second hit before 0.275 s", 2, kNull, 0, 16, false},
        {"second hit after 0.275 s", 2, kNull, 0, 17, true},
        {"team 1: second hit before 1 s", 1, kNull, 0, 59, false},
        {"team 1: second hit after 1 s", 1, kNull, 0, 61, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        NEntity* target = BuildFighter(NVec3(1, 0, 0), row.targetTeam);
        NEntity* source = BuildFighter(NVec3(0, 0, 0), row.source == kEnemy ? row.sourceTeam : -1);
        // The null case still builds a source but hits with an empty handle.
        const NHandle sourceHandle = row.source == kNull ? NHandle() : source->GetHandle();
        NHealthComponent* health = Health(target);
        int expected = 3;
        if (row.stepsSinceEarlierHit >= 0) {
            health->ApplyDamage(1, sourceHandle);
            ASSERT_EQ(health->hitPoints, 2);
            expected = 2;
            // A hit window is measured in fixed steps; zero steps means both hits land in the same
            // step.
            RunFixedSteps(health, row.stepsSinceEarlierHit);
        }
        health->ApplyDamage(1, sourceHandle);
        EXPECT_EQ(health->hitPoints, row.counted ? expected - 1 : expected);
        // Both entities go, so each row starts from a new pair.
        Destroy(target);
        Destroy(source);
    }
}

TEST_F(DamageModelTest, HitPointsAndCallbacks)
{
    NEntity* target = BuildFighter(NVec3(), -1);
    NHealthComponent* health = Health(target);
    // A lambda with no captures reads hit points at call time, so the record shows the value after
    // the damage.
    health->damageCallback = [](NEntity* owner, NHandle) {
        Calls().push_back("damage " + std::to_string(owner->GetComponent<NHealthComponent>()->hitPoints));
    };
    health->deathCallback = [](NEntity*, NHandle) { Calls().push_back("death"); };

    // 5 on 3: none left, damage then death; then nothing more is taken.
    health->ApplyDamage(5, NHandle());
    EXPECT_EQ(health->hitPoints, 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"damage 0", "death"}));
    // 30 steps is well past the 17-step window, so the silence after the next hit comes from being
    // dead, not from the window.
    RunFixedSteps(health, 30);
    health->ApplyDamage(1, NHandle());
    EXPECT_EQ(Calls().size(), 2u);

    // A damage callback that restores hit points saves the entity.
    NEntity* saved = BuildFighter(NVec3(), -1);
    // The damage callback runs before death is decided, so setting hit points back to 1 keeps the
    // death callback from running.
    Health(saved)->damageCallback = [](NEntity* owner, NHandle) {
        owner->GetComponent<NHealthComponent>()->hitPoints = 1;
    };
    Health(saved)->deathCallback = [](NEntity*, NHandle) { Calls().push_back("saved died"); };
    Health(saved)->ApplyDamage(3, NHandle());
    EXPECT_EQ(Health(saved)->hitPoints, 1);
    EXPECT_EQ(Calls().size(), 2u);

    // A negative amount heals past the maximum; Heal stops at it.
    NEntity* healed = BuildFighter(NVec3(), -1);
    // 3 minus -4 gives 7, above the starting 3; Heal from 1 stops at 3.
    Health(healed)->ApplyDamage(-4, NHandle());
    EXPECT_EQ(Health(healed)->hitPoints, 7);
    Health(healed)->hitPoints = 1;
    Health(healed)->Heal(10);
    EXPECT_EQ(Health(healed)->hitPoints, 3);
    Health(healed)->Heal(10);
    EXPECT_EQ(Health(healed)->hitPoints, 3);
}

TEST_F(DamageModelTest, KnockbackThrowsAwayFromTheSourceUntilTheInvulnerabilityEnds)
{
    NEntity* target = BuildFighter(NVec3(1, 0, 0), -1, {"Knockback", "Physics"});
    NEntity* source = BuildFighter(NVec3(0, 0, 0), -1);
    // Set to 2 so the reset to 0 on knockback can be seen.
    target->GetComponent<NPhysicsComponent>()->SetBounceCount(2);
    NKnockbackComponent* knockback = target->GetComponent<NKnockbackComponent>();

    // A hit without a source throws nothing.
    Health(target)->ApplyDamage(1, NHandle());
    ExpectVec3Near(Spatial(target)->GetVelocity(), NVec3(0, 0, 0), 0.0f, "velocity after a sourceless hit");
    EXPECT_FALSE(knockback->knockedBack);
    // Waits out the 17-step window, since the sourceless hit still counted.
    RunFixedSteps(Health(target), 17);

    Health(target)->ApplyDamage(1, source->GetHandle());
    // The source is at the origin and the target at x = 1, so the throw is along +x with an upward
    // part; the lift of 0.1 shows in both the current and the drawn position.
    ExpectVec3Near(Spatial(target)->GetVelocity(), NVec3(3, 0, 1.5f), 1e-6f, "velocity");
    ExpectVec3Near(Spatial(target)->GetPosition(), NVec3(1, 0, 0.1f), 1e-6f, "position");
    ExpectVec3Near(Spatial(target)->GetRenderState().position, NVec3(1, 0, 0.1f), 1e-6f, "drawn position");
    EXPECT_EQ(target->GetComponent<NPhysicsComponent>()->GetBounceCount(), 0);
    EXPECT_TRUE(knockback->knockedBack);
    // Knockback holds through 16 steps and clears on the 17th, the same length as the hit window.
    RunFixedSteps(Health(target), 16);
    EXPECT_TRUE(knockback->knockedBack);
    RunFixedSteps(Health(target), 1);
    EXPECT_FALSE(knockback->knockedBack);

    // Without physics there is nothing to throw.
    NEntity* rooted = BuildFighter(NVec3(-1, 0, 0), -1, {"Knockback"});
    // Damage still counts without physics (3 becomes 2); only the throw is skipped.
    Health(rooted)->ApplyDamage(1, source->GetHandle());
    EXPECT_EQ(Health(rooted)->hitPoints, 2);
    EXPECT_FALSE(rooted->GetComponent<NKnockbackComponent>()->knockedBack);
}

TEST_F(DamageModelTest, ARaisedShieldBlocksWhatComesFromAheadWithinSixtyDegrees)
{
    // With diagonal = sqrt(0.5), (diagonal, diagonal) is a unit vector 45 degrees off +x.
    const float diagonal = sqrtf(0.5f);
    struct Case {
        const char* name;
        bool raised;
        float facing;  // radians about z
        NVec3 towardsAttacker;
        bool blocks;
    };
    const Case cases[] = {
        {"ahead", true, 0.0f, NVec3(1, 0, 0), true},
        {"45 degrees off", true, 0.0f, NVec3(diagonal, diagonal, 0), true},
        {"90 degrees off", true, 0.0f, NVec3(0, 1, 0), false},
        {"behind", true, 0.0f, NVec3(-1, 0, 0), false},
        {"lowered", false, 0.0f, NVec3(1, 0, 0), false},
        {"turned to face +y", true, float(M_PI) / 2.0f, NVec3(0, 1, 0), true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        NEntity* guard = Build({ComponentNode("Spatial"), ComponentNode("Shield")});
        Face(guard, row.facing);
        guard->GetComponent<NShieldComponent>()->SetRaised(row.raised);
        EXPECT_EQ(guard->GetComponent<NShieldComponent>()->BlocksHit(row.towardsAttacker), row.blocks);
        Destroy(guard);
    }
    // No spatial component, no facing: nothing is blocked.
    NEntity* bare = Build({ComponentNode("Shield")});
    bare->GetComponent<NShieldComponent>()->SetRaised(true);
    EXPECT_FALSE(bare->GetComponent<NShieldComponent>()->BlocksHit(NVec3(1, 0, 0)));
}

// Two components that are never set both report team 0, so they count as friends and not enemies.
TEST_F(DamageModelTest, AllegianceStartsAtTeamZero)
{
    NAllegianceComponent first;
    NAllegianceComponent second;
    EXPECT_EQ(first.GetTeam(), 0);
    EXPECT_TRUE(NAllegianceComponent::AreFriends(&first, &second));
    EXPECT_FALSE(NAllegianceComponent::AreEnemies(&first, &second));
}

}  // namespace
