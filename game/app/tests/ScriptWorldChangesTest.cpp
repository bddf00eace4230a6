// What scripts change in the world in the middle of a walk, in the program
// as it starts, in the demo campaign's Town.
//
// Room swaps: a no-wipe "teleport" fired from a touch in the toucher's own
// sweep, from either of two timers of one step, from a dialogue action
// between two lines and from a frob. Each trip waits for the end of the
// fixed step, then the room swaps and the player stands where its target
// says; the sanitizer build reports any use of the lines and entities the
// swap frees. Content that deferred its trip itself still travels the same
// way.
//
// Coins: the "spawn" command's coins ("Coin.ydd" from the game's pack) are
// collected once each by what glides through them, and go at the end of the
// step with their sprites.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/FrobComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/FacingComponent.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/SpriteComponent.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"
#include "game/actors/Player.h"
#include "game/render/tests/RenderTestSupport.h"
#include "game/world/DoorComponent.h"
#include "game/world/QuorEntity.h"
#include "game/world/RoomTravel.h"
#include "game/world/WorldHost.h"

namespace {

NVec3 Offset(const NVec3& place, float x, float y)
{
    return NVec3(place.x + x, place.y + y, place.z);
}

class ScriptWorldChangesTest : public rendertest::GameStartTest {
protected:
    void SetUp() override
    {
        rendertest::GameStartTest::SetUp();
        StartInDemoCampaign();
        if (IsSkipped() || HasFatalFailure())
            return;
        player = game->GetPlayer();
        ASSERT_NE(player, nullptr);
        NStreamMgr::GetInstance()->AddFolder(kDefinitions);
        NDataComponent* data = player->GetComponent<NDataComponent>();
        data->AddDatum(NHashedString("Ticks"));
        data->SetDatum(NHashedString("Ticks"), GenericData::MakeInt(0));
    }

    void TearDown() override
    {
        if (NStreamMgr* streams = NStreamMgr::GetInstance())
            streams->RemoveFolder(kDefinitions);
        rendertest::GameStartTest::TearDown();
    }

    // Back in Town (0, 0), standing on the ground right of the spikes,
    // facing right.
    void StartInTown()
    {
        WorldHost::Get().GetRoomTravel().SwapRoom(NHashedString("Town"), 0, 0, NHashedString(), false, false);
        NSpatialComponent* spatial = player->GetComponent<NSpatialComponent>();
        spatial->SetPosition(NVec3(232.0f, 176.0f, 0.0f));
        spatial->SnapSpatialHistory();
        for (int frame = 0; frame < 30; ++frame)
            Frame();
        ASSERT_EQ(Room(), std::make_pair(0, 0));
        player->GetComponent<NFacingComponent>()->facing = NFacingComponent::FACING_RIGHT;
    }

    // One frame of 1/60 s with its fixed steps, the fixed clock moving on
    // before each as in the run loop.
    void Frame()
    {
        clock.nextDelta = 1.0f / 60.0f;
        game->BeginFrame();
        game->RunFixedTicks();
    }

    // Frames until the room changes, at most two seconds of them; the
    // number of frames it took, or -1.
    int FramesUntilTheRoomChanges()
    {
        const std::pair<int, int> before = Room();
        for (int frame = 1; frame <= 120; ++frame) {
            Frame();
            if (Room() != before)
                return frame;
        }
        return -1;
    }

    // A spawned entity of a fixture definition, placed at the position; its
    // handle (a room swap frees it).
    NHandle Spawn(const char* definition, const NVec3& at)
    {
        NEntity* entity = SpawnDefEntity(NHashedString(definition), player->GetHandle());
        EXPECT_NE(entity, nullptr) << definition;
        if (entity == nullptr)
            return NHandle();
        NSpatialComponent* spatial = entity->GetComponent<NSpatialComponent>();
        spatial->SetPosition(at);
        spatial->SnapSpatialHistory();
        game->GetListedEntities().push(entity);
        return entity->GetHandle();
    }

    std::pair<int, int> Room() const { return {game->GetWorldMap().GetCurrentRoom().x, game->GetWorldMap().GetCurrentRoom().y}; }
    NVec3 PlayerPlace() const { return player->GetComponent<NSpatialComponent>()->GetCurrentState().position; }

    int Ticks() const
    {
        GenericData value;
        player->GetComponent<NDataComponent>()->GetDatum(NHashedString("Ticks"), value);
        return value.data.intValue;
    }

    static constexpr const char* kDefinitions = QV_APP_TEST_DEFINITIONS "/";
    Player* player = nullptr;
};

TEST_F(ScriptWorldChangesTest, ATripAskedForInTheMiddleOfAWalkSwapsTheRoomAtTheEndOfTheStep)
{
    enum class Trigger { Glide, Fall, Timers, Dialogue, Frob };
    struct Case {
        const char* name;
        Trigger trigger;
        const char* definition;
    };
    // Timers run in the order of their names' ids, which depend on what the
    // process interned before: the timer of the trip is "Beta" in one
    // definition and "Alpha" in the other.
    const bool betaFirst = NHashedString("Beta") < NHashedString("Alpha");
    const Case cases[] = {
        {"a spawned box glides into a pad: the swap frees the box in its own sweep", Trigger::Glide, "SwapPad.ydd"},
        {"the player falls onto a pad", Trigger::Fall, "SwapPad.ydd"},
        {"a pad whose content defers the trip", Trigger::Fall, "SwapPadDeferred.ydd"},
        {"the timer walked first of two", Trigger::Timers, betaFirst ? "SwapTimersBeta.ydd" : "SwapTimersAlpha.ydd"},
        {"the timer walked second of two", Trigger::Timers, betaFirst ? "SwapTimersAlpha.ydd" : "SwapTimersBeta.ydd"},
        {"a dialogue action between two lines", Trigger::Dialogue, "SwapSpeaker.ydd"},
        {"a frobbed lever", Trigger::Frob, "SwapLever.ydd"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        StartInTown();
        if (HasFatalFailure())
            return;
        const NVec3 standing = PlayerPlace();
        // A stretch of open air in the room, clear of its entities.
        const NVec3 air(160.0f, 80.0f, 0.0f);
        const int ticksBefore = Ticks();
        NSpatialComponent* playerSpatial = player->GetComponent<NSpatialComponent>();
        NHandle triggerHandle;
        NHandle moverHandle;
        switch (row.trigger) {
        case Trigger::Glide:
            // 12 units apart, a step of 2 units each 1/60 s.
            triggerHandle = Spawn(row.definition, Offset(air, 44, 0));
            moverHandle = Spawn("SwapMover.ydd", Offset(air, 20, 0));
            break;
        case Trigger::Fall:
            // Lifted 24 units, the player's feet are 8 above the pad.
            playerSpatial->SetPosition(Offset(standing, 0, -24));
            playerSpatial->SnapSpatialHistory();
            triggerHandle = Spawn(row.definition, standing);
            break;
        case Trigger::Timers:
            triggerHandle = Spawn(row.definition, air);
            break;
        case Trigger::Dialogue:
        case Trigger::Frob: {
            triggerHandle = Spawn(row.definition, Offset(standing, 12, 0));
            NFrobComponent* frob = player->GetComponent<NFrobComponent>();
            frob->UpdateTarget();
            ASSERT_EQ(frob->GetFrobTarget(), triggerHandle);
            EXPECT_TRUE(frob->Frob());
            break;
        }
        }
        ASSERT_NE(triggerHandle, NHandle());

        if (row.trigger == Trigger::Dialogue) {
            NDialogConsumerComponent* consumer = player->GetComponent<NDialogConsumerComponent>();
            EXPECT_STREQ(consumer->text.c_str(), "Off you go.");
            consumer->ContinueDialog();  // the whole page
            consumer->ContinueDialog();  // the action, then the next line
            EXPECT_STREQ(consumer->text.c_str(), "Mind the step.");
        }
        if (row.trigger == Trigger::Dialogue || row.trigger == Trigger::Frob) {
            EXPECT_EQ(Room(), std::make_pair(0, 0)) << "the trip waits for the end of the step";
            EXPECT_NE(triggerHandle.Get(), nullptr);
            EXPECT_EQ(GetQueuedLogicActionCount(), 1u);
        }

        const int frames = FramesUntilTheRoomChanges();
        EXPECT_GT(frames, 0);
        EXPECT_EQ(Room(), std::make_pair(1, 0));
        // The middle of the room: the step ended before the swap placed it.
        EXPECT_NEAR(PlayerPlace().x, 128.0f, 1.0f);
        EXPECT_EQ(triggerHandle.Get(), nullptr) << "spawned in the room left behind";
        EXPECT_EQ(moverHandle.Get(), nullptr);
        if (row.trigger == Trigger::Timers) {
            EXPECT_EQ(Ticks(), ticksBefore + 1) << "the other timer ran too";
        }

        if (row.trigger == Trigger::Dialogue) {
            // The speaker is gone: the next confirm closes the conversation.
            NDialogConsumerComponent* consumer = player->GetComponent<NDialogConsumerComponent>();
            EXPECT_EQ(consumer->GetProvider(), nullptr);
            consumer->ContinueDialog();  // the whole page
            consumer->ContinueDialog();
            EXPECT_TRUE(consumer->text.IsEmpty());
        }
        Frame();
        EXPECT_EQ(Room(), std::make_pair(1, 0)) << "one trip";
    }
}

TEST_F(ScriptWorldChangesTest, SpawnedCoinsAreCollectedOnceAndGoWithTheirSprites)
{
    StartInTown();
    if (HasFatalFailure())
        return;
    const NVec3 air(160.0f, 80.0f, 0.0f);
    NRenderGroup* sprites = NRenderer::GetInstance()->FindRenderGroup(game->GetSpriteRenderableGroupName());
    ASSERT_NE(sprites, nullptr);
    auto drawn = [&](const NRenderableInterface* sprite) {
        for (uint32_t i = 0; i < sprites->renderables.count; ++i) {
            if (sprites->renderables[i] == sprite)
                return true;
        }
        return false;
    };

    // Three coins burst out of a spot in the air; a plain entity does not
    // tick, so they stay there.
    NEntity spot;
    spot.AddComponent<NSpatialComponent>()->SetPosition(Offset(air, 40, 0));
    const uint32_t listedBefore = game->GetListedEntities().count;
    NLogicCore::RunAction(NString("spawn"), spot.GetHandle(), NHandle());
    ASSERT_EQ(game->GetListedEntities().count, listedBefore + 3);
    std::vector<NHandle> coinHandles;
    std::vector<const NRenderableInterface*> coinSprites;
    for (uint32_t i = listedBefore; i < listedBefore + 3; ++i) {
        NEntity* coin = game->GetListedEntities()[i];
        coinHandles.push_back(coin->GetHandle());
        coinSprites.push_back(coin->GetComponent<NSpriteComponent>()->GetSprite());
        EXPECT_TRUE(drawn(coinSprites.back()));
    }

    // The collector glides through the spot, and back through it again.
    NEntity* collector = Cast<NEntity>(Spawn("CoinCollector.ydd", Offset(air, 10, 0)).Get());
    ASSERT_NE(collector, nullptr);
    auto coins = [&] {
        GenericData value;
        collector->GetComponent<NDataComponent>()->GetDatum(NHashedString("Coins"), value);
        return value.data.intValue;
    };
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    EXPECT_EQ(coins(), 3);
    collector->GetComponent<NSpatialComponent>()->SetVelocity(NVec3(-120, 0, 0));
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    EXPECT_EQ(coins(), 3) << "each coin is collected once";
    for (size_t i = 0; i < coinHandles.size(); ++i) {
        EXPECT_EQ(coinHandles[i].Get(), nullptr) << "coin " << i << " went at the end of its step";
        EXPECT_FALSE(drawn(coinSprites[i])) << "coin " << i << "'s sprite went with it";
    }
    DrawFrame();
}

}  // namespace
