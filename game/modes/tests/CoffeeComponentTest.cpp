// The coffee boost through the tick manager's fixed step, as the game ticks
// it: how the strength rises and falls, what walking means to it, the reset
// a new speedrun makes, and a second cup.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/entities/Entity.h"
#include "engine/foundation/TickMgr.h"
#include "engine/foundation/Vector.h"
#include "game/modes/CoffeeComponent.h"
#include "game/modes/SpeedrunComponent.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kWalk = 88.32f;

class CoffeeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        delete owner;
        NTickableManager::DestroyInstance();
    }

    // One fixed step: the boost's pass, then the player's input tick.
    NVec3 Step(const NVec3& input, float step = kStep)
    {
        NTickableManager::GetInstance()->PreTick(TICKGROUP_GAME_FIXED, step);
        NTickableManager::GetInstance()->Tick(TICKGROUP_GAME_FIXED, step);
        NVec3 velocity = input;
        coffee->ApplyBoost(velocity);
        return velocity;
    }

    NEntity* owner = new NEntity();
    CoffeeComponent* coffee = owner->AddComponent<CoffeeComponent>();
};

TEST_F(CoffeeTest, WalkingBoostedEasesTowardDoubleSpeed)
{
    coffee->Caffeinate();
    EXPECT_FLOAT_EQ(Step(NVec3(kWalk, 0, 0)).x, kWalk) << "the aim is set by the first walk";
    // The first rising step closes 1/120 of the gap.
    const NVec3 second = Step(NVec3(kWalk, 0, 0));
    EXPECT_FLOAT_EQ(coffee->currentBoost, 1.0f / 120.0f);
    EXPECT_FLOAT_EQ(second.x, kWalk * (1.0f + 1.0f / 120.0f));

    float speed = second.x;
    for (int i = 0; i < 600; ++i) {
        const float next = Step(NVec3(kWalk, 0, 0)).x;
        ASSERT_GE(next, speed);
        speed = next;
    }
    // Ten seconds at half the gap a second.
    EXPECT_NEAR(speed, 2.0f * kWalk - kWalk * std::exp(-0.5f * 10.0f), 0.2f);
    EXPECT_LT(speed, 2.0f * kWalk);
}

TEST_F(CoffeeTest, TheAimFollowsWalkingAndTheTimer)
{
    struct Case {
        const char* name;
        bool caffeinated;
        NVec3 velocity;
        float aim;
    };
    const Case cases[] = {
        {"walking, boosted", true, NVec3(kWalk, 0, 0), 1.0f},
        {"walking on the overworld, boosted", true, NVec3(0, -2.0f, 0), 1.0f},
        {"standing, boosted", true, NVec3(0, 0, 0), 0.0f},
        {"a velocity of length 1", true, NVec3(0.6f, 0.8f, 0), 0.0f},
        {"walking, no coffee", false, NVec3(kWalk, 0, 0), 0.0f},
    };
    for (const Case& test : cases) {
        coffee->Reset();
        if (test.caffeinated)
            coffee->Caffeinate();
        Step(test.velocity);
        EXPECT_EQ(coffee->targetBoost, test.aim) << test.name;
    }
}

TEST_F(CoffeeTest, AfterTwelveSecondsTheBoostFallsAtTheFasterRate)
{
    coffee->Caffeinate();
    for (int i = 0; i < 719; ++i)
        Step(NVec3(kWalk, 0, 0));
    EXPECT_EQ(coffee->targetBoost, 1.0f) << "still within the 12 s";
    Step(NVec3(kWalk, 0, 0));
    Step(NVec3(kWalk, 0, 0));
    EXPECT_EQ(coffee->targetBoost, 0.0f);
    const float before = coffee->currentBoost;
    Step(NVec3(kWalk, 0, 0));
    EXPECT_FLOAT_EQ(coffee->currentBoost, before * (1.0f - 1.5f * kStep));

    // A step of 2/3 s or more lands a falling boost on its aim.
    Step(NVec3(kWalk, 0, 0), 2.0f / 3.0f);
    EXPECT_EQ(coffee->currentBoost, 0.0f);
}

TEST_F(CoffeeTest, ASecondCupRestartsTheTimerAndKeepsTheStrength)
{
    coffee->Caffeinate();
    for (int i = 0; i < 300; ++i)
        Step(NVec3(kWalk, 0, 0));
    const float strength = coffee->currentBoost;
    coffee->Caffeinate();
    EXPECT_EQ(coffee->boostTimer, 12.0f);
    EXPECT_EQ(coffee->currentBoost, strength);
}

TEST_F(CoffeeTest, ASpeedrunResetEndsTheBoost)
{
    SpeedrunComponent* speedrun = owner->AddComponent<SpeedrunComponent>();
    coffee->Caffeinate();
    for (int i = 0; i < 30; ++i)
        Step(NVec3(kWalk, 0, 0));
    speedrun->ResetRun();
    EXPECT_EQ(coffee->boostTimer, 0.0f);
    EXPECT_EQ(coffee->targetBoost, 0.0f);
    EXPECT_EQ(coffee->currentBoost, 0.0f);
    EXPECT_FLOAT_EQ(Step(NVec3(kWalk, 0, 0)).x, kWalk);
}

}  // namespace
