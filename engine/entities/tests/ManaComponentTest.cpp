// The mana pool: spending with its cooldown on the fixed step, refilling,
// and the two callbacks.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/Entity.h"
#include "engine/entities/ManaComponent.h"
#include "engine/foundation/TickMgr.h"

namespace {

// Each callback appends one entry here, "change N" or "empty N" with N the source handle's id, in
// call order; SetUp clears it so each test sees only its own calls.
std::vector<std::string> gCalls;

// Installed as the component's change callback in SetUp; only the source handle's id is recorded.
void OnChange(NEntity*, NHandle source)
{
    gCalls.push_back("change " + std::to_string(source.GetId()));
}

void OnEmpty(NEntity*, NHandle source)
{
    gCalls.push_back("empty " + std::to_string(source.GetId()));
}

class ManaComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCalls.clear();
        // A new component for each test; the first test shows a fresh pool holds 3.
        mana = entity.AddComponent<NManaComponent>();
        mana->changeCallback = OnChange;
        mana->emptyCallback = OnEmpty;
    }

    void TearDown() override
    {
        entity.DeleteComponents();
        // Components are deleted first, then the tick manager singleton is dropped, so no test's
        // ticking state reaches the next.
        NTickableManager::DestroyInstance();
    }

    // One pass of the tick manager over the given group.
    static void Step(uint8_t group, float seconds)
    {
        // PreTick then Tick, with the same group and time, makes one full pass.
        NTickableManager::GetInstance()->PreTick(group, seconds);
        NTickableManager::GetInstance()->Tick(group, seconds);
    }

    NEntity entity;
    NManaComponent* mana = nullptr;
    // Id 7 is what appears in the call log, as in "change 7".
    const NHandle source = NHandle(7);
};

// One spend takes 1 (3 to 2); 0.2 s of fixed steps plus a 1 s frame step still leave the cooldown
// running, so the second spend is dropped, while a third fixed step of 0.1 s ends it and the next
// spend takes 2 to 1.
TEST_F(ManaComponentTest, TwoSpendsWithinTheCooldownTakeOne)
{
    EXPECT_EQ(mana->GetMana(), 3);
    mana->SpendMana(1, source);
    Step(TICKGROUP_GAME_FIXED, 0.1f);
    Step(TICKGROUP_GAME_FIXED, 0.1f);
    // The per-frame pass does not count down.
    Step(TICKGROUP_GAME_FRAME, 1.0f);
    mana->SpendMana(1, source);
    EXPECT_EQ(mana->GetMana(), 2);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"change 7"}));

    Step(TICKGROUP_GAME_FIXED, 0.1f);
    mana->SpendMana(1, source);
    EXPECT_EQ(mana->GetMana(), 1);
    EXPECT_EQ(gCalls.size(), 2u);
}

TEST_F(ManaComponentTest, SpendingMoreThanIsLeftEmptiesThePool)
{
    // Asking 5 of 3 clamps the pool at 0 and fires change, then empty, both with the source.
    mana->SpendMana(5, source);
    EXPECT_EQ(mana->GetMana(), 0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"change 7", "empty 7"}));

    // Without mana nothing happens, whatever the cooldown.
    Step(TICKGROUP_GAME_FIXED, 10.0f);
    mana->SpendMana(1, source);
    EXPECT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(mana->GetMana(), 0);
}

TEST_F(ManaComponentTest, SpendingNothingStillStartsTheCooldown)
{
    // A zero spend leaves mana at 3 yet still calls back and sets the full kSpendCooldown.
    mana->SpendMana(0, source);
    EXPECT_EQ(mana->GetMana(), 3);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"change 7"}));
    EXPECT_FLOAT_EQ(mana->GetCooldown(), NManaComponent::kSpendCooldown);
}

TEST_F(ManaComponentTest, RefillingStopsAtTheMaximumAndNothingIsSaved)
{
    mana->SpendMana(2, source);
    // 3 minus 2 is 1; adding 10 clamps at the maximum 3, and adding at the maximum keeps 3.
    mana->AddMana(10);
    EXPECT_EQ(mana->GetMana(), 3);
    mana->AddMana(10);
    EXPECT_EQ(mana->GetMana(), 3);

    NDefFileNode saved;
    // Nothing is written as children, under the tag "Mana".
    mana->SaveSerialData(saved);
    EXPECT_EQ(saved.children.count, 0u);
    EXPECT_EQ(mana->GetSerialDataTag(), NHashedString("Mana"));
}

}  // namespace
