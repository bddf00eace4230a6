// Debug start points: the game object's list follows the components' lives,
// the best start is the highest Priority (extreme priorities included), and
// nothing saved ever changes a Priority.

#include <climits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/Entity.h"
#include "engine/foundation/DefFile.h"
#include "game/app/DebugStart.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/app/tests/AppTestSupport.h"

namespace {

using namespace apptest;

// An entity whose start point read a definition node with this Priority
// text, or one without the key.
std::unique_ptr<NEntity> MakeStart(const char* priorityText)
{
    std::unique_ptr<NEntity> entity(new NEntity());
    NDefFileNode node;
    node.name = NHashedString("DebugStart");
    if (priorityText != nullptr)
        node.values.insert(NString(priorityText), NHashedString("Priority"));
    entity->AddComponent<DebugStartComponent>()->ReadDef(node);
    return entity;
}

TEST_F(QuorvaneGameTest, TheBestDebugStartHasTheHighestPriority)
{
    struct Case {
        std::vector<const char*> priorities;  // null: no "Priority" key
        int32_t best;
    };
    const Case cases[] = {
        {{"1", "5", "3"}, 5},
        {{nullptr, "1"}, 1},
        {{"1", nullptr}, 1},
        {{"-1", nullptr}, 0},
        {{"2147483647", "-2147483648"}, INT_MAX},
        {{"-2147483648", "2147483647"}, INT_MAX},
        {{"-2147483648", "0", "2147483647", "-5"}, INT_MAX},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<NEntity>> starts;
        for (const char* priority : c.priorities)
            starts.push_back(MakeStart(priority));
        ASSERT_EQ(QuorvaneGameInternal::State(*game).debugStarts.count, uint32_t(c.priorities.size()));
        // The pivot is random: a few sorts each.
        for (int round = 0; round < 8; ++round) {
            DebugStartComponent* best = Cast<DebugStartComponent>(game->FindBestDebugStart().Get());
            ASSERT_NE(best, nullptr);
            EXPECT_EQ(best->priority, c.best) << c.priorities.size() << " starts, round " << round;
        }
        starts.clear();
        EXPECT_EQ(QuorvaneGameInternal::State(*game).debugStarts.count, 0u);
    }
    EXPECT_EQ(game->FindBestDebugStart(), NHandle());
}

TEST_F(QuorvaneGameTest, DestroyingADebugStartRemovesExactlyItsEntry)
{
    std::unique_ptr<NEntity> first = MakeStart("1");
    std::unique_ptr<NEntity> second = MakeStart("2");
    std::unique_ptr<NEntity> third = MakeStart("3");
    const NHandle firstHandle = first->GetComponent<DebugStartComponent>()->GetHandle();
    const NHandle thirdHandle = third->GetComponent<DebugStartComponent>()->GetHandle();

    second.reset();
    ASSERT_EQ(QuorvaneGameInternal::State(*game).debugStarts.count, 2u);
    EXPECT_EQ(QuorvaneGameInternal::State(*game).debugStarts[0], firstHandle);
    EXPECT_EQ(QuorvaneGameInternal::State(*game).debugStarts[1], thirdHandle);
    // A handle of something else compares as no preference.
    NEntity plain;
    const NHandle stranger = plain.GetHandle();
    EXPECT_EQ(QuorvaneGame::CompareDebugStartPriority(&stranger, &thirdHandle, nullptr), 0);
    EXPECT_EQ(QuorvaneGame::CompareDebugStartPriority(&thirdHandle, &firstHandle, nullptr), -1);
}

TEST_F(QuorvaneGameTest, ADebugStartSavesNothingAndItsSavedNodeKeepsThePriority)
{
    std::unique_ptr<NEntity> entity = MakeStart("7");
    DebugStartComponent* start = entity->GetComponent<DebugStartComponent>();
    ASSERT_EQ(start->priority, 7);
    EXPECT_STREQ(start->GetSerialDataTag().GetString(), "DebugStart");

    NDefFileNode saved;
    start->SaveSerialData(saved);
    EXPECT_EQ(saved.children.count, 0u) << "nothing of a start point is saved";
    // Reading the entity's saved state hands the start point the dummy node.
    start->LoadSerialData(saved);
    EXPECT_EQ(start->priority, 7);
    start->ReadDef(NDefFileNode::GetDummyNode());
    EXPECT_EQ(start->priority, 7);
}

}  // namespace
