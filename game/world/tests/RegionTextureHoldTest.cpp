// Sprite sheets across region changes in the demo campaign, under a real GL
// context: the player scrolls between Town's street and its edge, and
// between the square and the pool, through its own room-edge hand-off, goes
// through the cave door behind its wipe and comes back by the cave's pad. A
// sheet that the region left and the region entered both draw with is kept,
// not read again; a sheet that only the region left drew with is gone once
// the new region's entities are all there; and round after round the cache
// holds the same textures.

#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/collision/CollisionComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/NameComponent.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/Texture.h"
#include "engine/shell/Subroutine.h"
#include "game/actors/Player.h"
#include "game/render/tests/RenderTestSupport.h"
#include "game/world/DoorComponent.h"
#include "game/world/Transition.h"

namespace {

constexpr float kRoomWidth = 256.0f;
constexpr uint32_t kMagicSnorkel = 0x60001;
// A scroll or a wipe lasts about a second; this only guards against a hang.
constexpr int kFrameLimit = 3000;

class RegionTextureHoldTest : public rendertest::GameStartTest {
protected:
    void SetUp() override
    {
        rendertest::GameStartTest::SetUp();
        StartInDemoCampaign();
        if (IsSkipped() || HasFatalFailure())
            return;
        player = game->GetPlayer();
        ASSERT_NE(player, nullptr);
        // The snorkel: the pool does not drown the player straight back to
        // the square's checkpoint.
        player->GrantPowerup(kMagicSnorkel, true);
        player->ApplyPowerupsToPhysics();
        cache = NTexMgr::GetInstance();
    }

    // The files of the live textures read from files.
    std::set<std::string> LiveSheets() const
    {
        std::set<std::string> files;
        for (NUtilMapIter<NTexMgr::NRefCtdTexture, NHashedString> it(cache->textures); it.isValid(); it.next()) {
            const NTexture* texture = it.current->value.texture;
            if (texture != nullptr && !texture->fileName.IsEmpty())
                files.insert(texture->fileName.c_str());
        }
        return files;
    }

    // Frames of 1/60 s until no scroll or wipe runs.
    void RunUntilSettled()
    {
        NSubroutineMgr* subroutines = NSubroutineMgr::GetInstance();
        for (int frame = 0; frame < kFrameLimit; ++frame) {
            if (!subroutines->IsChannelRunning(Transition::ChannelName()) &&
                !subroutines->IsChannelRunning(DoorTransition::ChannelName()))
                return;
            clock.nextDelta = 1.0f / 60.0f;
            game->BeginFrame();
            game->RunFixedTicks();
        }
        FAIL() << "the transition did not end in " << kFrameLimit << " frames";
    }

    // One step of the player from one point to the next, in units from the
    // current room, and the hand-off that step makes; then the scroll.
    void Step(float fromX, float fromY, float toX, float toY)
    {
        NSpatialComponent* spatial = player->GetComponent<NSpatialComponent>();
        spatial->SetPosition(NVec3(fromX, fromY, 0.0f));
        spatial->SnapSpatialHistory();
        spatial->GetCurrentState().position = NVec3(toX, toY, 0.0f);
        player->CheckRoomEdges();
        RunUntilSettled();
    }

    // Out of the active region through a side into a room of another region.
    void CrossRight()
    {
        const float right = game->GetWorldMap().regionRight;
        Step(right - 1.0f, 100.0f, right + 2.0f, 100.0f);
    }
    void CrossLeft()
    {
        const float left = game->GetWorldMap().regionLeft;
        Step(left + 1.0f, 100.0f, left - 2.0f, 100.0f);
    }
    // Down from the square, wherever in its region the current room is.
    void CrossDown()
    {
        const float x = 100.0f - float(game->GetWorldMap().GetCurrentRoom().x) * kRoomWidth;
        Step(x, game->GetWorldMap().regionBottom - 1.0f, x, game->GetWorldMap().regionBottom + 2.0f);
    }
    void CrossUp() { Step(100.0f, game->GetWorldMap().regionTop + 1.0f, 100.0f, game->GetWorldMap().regionTop - 2.0f); }

    // The move made, the sheets read for it are exactly those the region
    // entered draws with and the region left did not; none is parked after.
    void ExpectOnlyNewSheetsRead(const char* what, const std::function<void()>& move, int roomX, int roomY)
    {
        const std::set<std::string> before = LiveSheets();
        const int reads = cache->GetFileReadCount();
        move();
        ASSERT_EQ(game->GetWorldMap().GetCurrentRoom().x, roomX) << what;
        ASSERT_EQ(game->GetWorldMap().GetCurrentRoom().y, roomY) << what;
        const std::set<std::string> after = LiveSheets();
        int fresh = 0;
        for (const std::string& file : after)
            fresh += before.count(file) == 0 ? 1 : 0;
        EXPECT_EQ(cache->GetFileReadCount() - reads, fresh) << what << ": a sheet of both regions was read again";
        EXPECT_FALSE(cache->IsHeld()) << what;
        EXPECT_EQ(cache->GetParkedCount(), 0) << what;
    }

    NEntity* Named(const char* name)
    {
        const NUtilVector<NEntity*>& listed = game->GetListedEntities();
        for (uint32_t i = 0; i < listed.count; ++i) {
            NNameComponent* component = listed[i]->GetComponent<NNameComponent>();
            if (component != nullptr && component->GetName() == NHashedString(name))
                return listed[i];
        }
        return nullptr;
    }

    // The player at a door, entering; the wipe run to its end.
    void EnterDoor(const char* doorName)
    {
        NEntity* door = Named(doorName);
        ASSERT_NE(door, nullptr) << doorName;
        NSpatialComponent* spatial = player->GetComponent<NSpatialComponent>();
        spatial->SetPosition(door->GetComponent<NSpatialComponent>()->GetCurrentState().position);
        spatial->SnapSpatialHistory();
        DoorComponent* entrant = player->GetComponent<DoorComponent>();
        entrant->UpdateFacingDoor();
        ASSERT_EQ(entrant->GetFacingDoor(), door->GetHandle()) << doorName;
        ASSERT_TRUE(entrant->EnterDoor()) << doorName;
        FlushLogicActions();
        ASSERT_TRUE(NSubroutineMgr::GetInstance()->IsChannelRunning(DoorTransition::ChannelName())) << doorName;
        RunUntilSettled();
    }

    // The player touching the thing of that GUID, as the step's sweep would.
    void Touch(uint32_t guid)
    {
        NEntity* thing = nullptr;
        const NUtilVector<NEntity*>& listed = game->GetListedEntities();
        for (uint32_t i = 0; i < listed.count && thing == nullptr; ++i) {
            NGUIDComponent* component = listed[i]->GetComponent<NGUIDComponent>();
            if (component != nullptr && component->GetGUID() == guid)
                thing = listed[i];
        }
        ASSERT_NE(thing, nullptr) << std::hex << guid;
        NCollisionComponent* collision = thing->GetComponent<NCollisionComponent>();
        collision->FireEvent(NHashedString("OnTouch"), collision->GetHandle(), player->GetHandle());
        FlushLogicActions();
        RunUntilSettled();
    }

    Player* player = nullptr;
    NTexMgr* cache = nullptr;
};

TEST_F(RegionTextureHoldTest, ScrollsKeepTheSheetsBothRegionsDrawWith)
{
    if (IsSkipped())
        return;
    ASSERT_EQ(game->GetWorldMap().GetCurrentRoom().x, 0);
    ASSERT_EQ(game->GetWorldMap().GetCurrentRoom().y, 0);
    ASSERT_EQ(LiveSheets().count("objects.bmp"), 1u) << "the square's things draw from the objects' sheet";
    ASSERT_EQ(LiveSheets().count("townsfolk.bmp"), 1u) << "the lamplighter";

    int texturesAfterFirstRound = 0;
    int glObjectsAfterFirstRound = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectOnlyNewSheetsRead("square to pool", [&] { CrossDown(); }, 0, 1);
        ExpectOnlyNewSheetsRead("pool to square", [&] { CrossUp(); }, 0, 0);
        // The street is the region's other room: out of it to the east.
        ExpectOnlyNewSheetsRead("street to edge", [&] { CrossRight(); }, 2, 0);
        // Only the street's region draws the townsfolk: deleted, not parked.
        EXPECT_EQ(LiveSheets().count("townsfolk.bmp"), 0u);
        EXPECT_EQ(LiveSheets().count("objects.bmp"), 1u) << "the edge's gem";
        ExpectOnlyNewSheetsRead("edge to street", [&] { CrossLeft(); }, 1, 0);
        EXPECT_EQ(LiveSheets().count("townsfolk.bmp"), 1u) << "the weaver, back";
        // No growth: each round leaves the cache and GL as the first did.
        if (round == 0) {
            texturesAfterFirstRound = cache->GetTextureCount();
            glObjectsAfterFirstRound = NGLObjMgr::GetObjectCount();
        } else {
            EXPECT_EQ(cache->GetTextureCount(), texturesAfterFirstRound);
            EXPECT_EQ(NGLObjMgr::GetObjectCount(), glObjectsAfterFirstRound);
        }
    }
}

TEST_F(RegionTextureHoldTest, ADoorBetweenMapsKeepsTheSheetsBothMapsDrawWith)
{
    if (IsSkipped())
        return;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectOnlyNewSheetsRead("town to cave", [&] { EnterDoor("CaveDoorOutside"); }, 0, 0);
        ASSERT_STREQ(game->GetWorldMap().mapName.c_str(), "Cave");
        ASSERT_EQ(LiveSheets().count("objects.bmp"), 1u) << "the cave's things draw from the objects' sheet too";
        EXPECT_EQ(LiveSheets().count("townsfolk.bmp"), 0u) << "the square's lamplighter is gone with it";
        ExpectOnlyNewSheetsRead("cave to town", [&] { Touch(0xb002); }, 0, 0);
        ASSERT_STREQ(game->GetWorldMap().mapName.c_str(), "Town");
    }
}

}  // namespace
