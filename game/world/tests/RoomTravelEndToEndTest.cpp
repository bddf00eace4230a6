// Travelling the demo campaign from the built packs, under a real GL
// context and the program's own start: the player enters the Town's cave
// door, the wipe ends in "Cave" with the player on the door's named
// destination and the save file written; the cave's pad brings it straight
// back; leaving Town (0, 0) by its right edge scrolls the two room cameras
// into (1, 0), where the cannon fires; the switch under the square opens the
// gate in that room the next time it is built, and the notice by the shut
// gate says what opens it. Until the Player makes them,
// the test takes the Player's steps itself: the door probe, and the room-edge
// hand-off. The town's movers (the moving platform, the pushable block) pass
// the gems on their way without taking them; the Player takes one by touching
// it, and the status page counts it among the area's gems found. The
// cannon's bullets expire in its own room. The crown on the keep's throne
// wins the game, says so, and the win is saved; the speedrun hall's kiosk
// that stops racing a ghost says so too. At each of the jeweller's stalls her
// interact prompt shows over her head, clear of her stall's awning. Each way
// of travel (an edge, an edge's link into another map, a door, a teleport,
// entering a map's room) goes through room travel, which moves the current
// room, and the Player reads the region it arrives in.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/collision/CollisionComponent.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/FrobComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/entities/AnimComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/DeleteComponent.h"
#include "engine/entities/FacingComponent.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/NameComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/DefMgr.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Font.h"
#include "engine/shell/Subroutine.h"
#include "game/actors/Player.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/render/tests/RenderTestSupport.h"
#include "game/world/DoorComponent.h"
#include "game/world/QuorEntity.h"
#include "game/world/RoomTravel.h"
#include "game/world/Transition.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldMap.h"
#include "game/actors/PlayerInternal.h"

namespace {

class RoomTravelTest : public rendertest::GameStartTest {
protected:
    void SetUp() override
    {
        rendertest::GameStartTest::SetUp();
        StartInDemoCampaign();
        if (IsSkipped() || HasFatalFailure())
            return;
        player = game->GetPlayer();
        ASSERT_NE(player, nullptr);
        MakeEntrant();
    }

    // The Player carries its facing, the "FrobSweep" probe and a door
    // component looking at the doors' filter 0x80000.
    void MakeEntrant()
    {
        DoorComponent* door = player->GetComponent<DoorComponent>();
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->probeName, NHashedString("FrobSweep"));
        EXPECT_EQ(door->probeMask, 0x80000u);
        player->TryAddComponent<NCameraComponent>()->SetCamera(game->GetRenderObjects().cameras2D[0]);
    }

    // Frames of 1/60 s through the run loop's clocks and fixed steps (the
    // fixed clock moving on before each).
    void Run(float seconds)
    {
        for (float time = 0.0f; time < seconds; time += 1.0f / 60.0f) {
            clock.nextDelta = 1.0f / 60.0f;
            game->BeginFrame();
            game->RunFixedTicks();
        }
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

    // Confirms, as the player does, until the conversation closes (five
    // confirms at most); whether it closed.
    static bool ReadToTheEnd(NDialogConsumerComponent* listener)
    {
        int confirms = 0;
        while (confirms < 5 && listener->ContinueDialog())
            ++confirms;
        return listener->GetProvider() == nullptr;
    }

    // The one line said to the Player, then read to the end.
    void ExpectToldOneLine(const char* line)
    {
        NDialogConsumerComponent* listener = player->GetComponent<NDialogConsumerComponent>();
        ASSERT_NE(listener->GetProvider(), nullptr) << "nothing is said";
        EXPECT_STREQ(listener->text.c_str(), line);
        EXPECT_TRUE(ReadToTheEnd(listener)) << "closed";
    }

    static NVec3 PlaceOf(NEntity* entity) { return entity->GetComponent<NSpatialComponent>()->GetCurrentState().position; }

    // An entity built from a definition does not delete the sprite its
    // "Sprite" node hands to its renderable component; until the game's own
    // entity class owns it, the test gives the sprites back itself, right
    // before the step that deletes their entities.
    void ReleaseSprites()
    {
        const NUtilVector<NEntity*>& listed = game->GetListedEntities();
        for (uint32_t i = 0; i < listed.count; ++i) {
            if (NRenderableComponent* renderables = listed[i]->GetComponent<NRenderableComponent>())
                renderables->DestroyRenderables();
        }
    }

    void Touch(NEntity* thing)
    {
        NCollisionComponent* collision = thing->GetComponent<NCollisionComponent>();
        collision->FireEvent(NHashedString("OnTouch"), collision->GetHandle(), player->GetHandle());
    }

    static int Datum(NEntity* entity, const char* key)
    {
        GenericData value;
        if (!entity->GetComponent<NDataComponent>()->GetDatum(NHashedString(key), value))
            return -1;
        return value.data.intValue;
    }

    Player* player = nullptr;
};

TEST_F(RoomTravelTest, DoorsPadsEdgesSwitchesAndCannons)
{
    if (IsSkipped())
        return;
    NSubroutineMgr* subroutines = NSubroutineMgr::GetInstance();
    NSpatialComponent* spatial = player->GetComponent<NSpatialComponent>();

    // ---- The cave door, through the wipe -----------------------------------------
    NEntity* door = Named("CaveDoorOutside");
    ASSERT_NE(door, nullptr) << "Town (0, 0) spawned its door";
    spatial->SetPosition(PlaceOf(door));
    spatial->SnapSpatialHistory();
    unlink(SavePath().c_str());
    DoorComponent* entrant = player->GetComponent<DoorComponent>();
    entrant->UpdateFacingDoor();
    ASSERT_EQ(entrant->GetFacingDoor(), door->GetHandle());

    // The "Enter" prompt, centred 24 units above the door, with its shadow.
    game->GetRenderObjects().cameras2D[0]->SetPosition(NVec3(128.0f, 112.0f, -17.0f));
    NFont* font = game->GetDefaultInGameFont();
    ASSERT_NE(font, nullptr);
    font->ClearQueue();
    entrant->DrawEnterPrompt();
    ASSERT_EQ(font->queue.count, 2u);
    const NFont::QueuedString& prompt = font->queue[1];
    ASSERT_GT(prompt.byteLength, 0);
    float width = 0.0f;
    float height = 0.0f;
    font->MeasureString(prompt.text, prompt.byteLength, &width, &height, 1.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(prompt.x + width * 0.5f, PlaceOf(door).x, 1.0f);
    EXPECT_NEAR(prompt.y + height * 0.5f, PlaceOf(door).y - 24.0f, 1.0f);
    EXPECT_FLOAT_EQ(font->queue[0].x, prompt.x + 1.0f) << "the shadow";
    font->ClearQueue();
    ReleaseSprites();
    ASSERT_TRUE(entrant->EnterDoor());
    // The door's trip starts at the end of the step, with the deferred actions.
    FlushLogicActions();
    EXPECT_TRUE(subroutines->IsChannelRunning(DoorTransition::ChannelName()));
    EXPECT_STREQ(game->GetWorldMap().mapName.c_str(), "Town") << "the swap waits for the covered picture";
    Run(0.7f);
    EXPECT_FALSE(subroutines->IsChannelRunning(DoorTransition::ChannelName()));
    EXPECT_STREQ(game->GetWorldMap().mapName.c_str(), "Cave");
    // The arrival is 8 units over the cave floor (y 192); the Player's box
    // reaches 8 units down from its middle.
    constexpr float kCaveStandingY = 192.0f - 8.0f;
    NEntity* arrival = Named("CaveArrival");
    ASSERT_NE(arrival, nullptr);
    EXPECT_FLOAT_EQ(spatial->GetCurrentState().position.x, PlaceOf(arrival).x);
    EXPECT_LE(spatial->GetCurrentState().position.y, kCaveStandingY) << "at the arrival, over the floor";
    struct stat saved;
    EXPECT_EQ(stat(SavePath().c_str(), &saved), 0) << "autosave.ysd written";
    EXPECT_FALSE(DoorTransition::IsWipeShown());
    Run(0.5f);
    EXPECT_FLOAT_EQ(spatial->GetCurrentState().position.x, PlaceOf(arrival).x);
    EXPECT_NEAR(spatial->GetCurrentState().position.y, kCaveStandingY, 0.05f) << "stands on the cave floor";

    // ---- The pad, at once --------------------------------------------------------
    NEntity* pad = WithGUID(0xb002);
    ASSERT_NE(pad, nullptr);
    Touch(pad);
    ReleaseSprites();
    FlushLogicActions();
    EXPECT_STREQ(game->GetWorldMap().mapName.c_str(), "Town");
    EXPECT_FALSE(subroutines->IsChannelRunning(DoorTransition::ChannelName())) << "no wipe";
    door = Named("CaveDoorOutside");
    ASSERT_NE(door, nullptr);
    EXPECT_FLOAT_EQ(spatial->GetCurrentState().position.x, PlaceOf(door).x);

    // ---- Town (0, 0) to (1, 0): the player's room-edge hand-off, then the scroll --
    NCamera* first = game->GetRenderObjects().cameras2D[0];
    NCamera* second = game->GetRenderObjects().cameras2D[1];
    first->SetPosition(NVec3(128.0f, 112.0f, -17.0f));
    PlayerInternal::State(*player).storedPosition = NVec3(250.0f, 176.0f, 0.0f);
    second->SetPosition(first->position);
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{1, 0});
    ReleaseSprites();
    game->GetRoomTravel().ActivateRoom();
    spatial->SetPosition(NVec3(250.0f - 256.0f, 176.0f, 0.0f));
    spatial->SnapSpatialHistory();
    const NVec2 offset(-256.0f, 0.0f);
    first->SetPosition(NVec3(first->position.x + offset.x, first->position.y, first->position.z));
    // The new room's view ends where the player's camera follows it.
    const float rest = player->GetCameraTarget(false, nullptr).x;
    subroutines->StopChannel(Transition::ChannelName());
    subroutines->Start(new Transition(1, 1, 0, offset), Transition::ChannelName(), 0);
    Run(0.625f);
    EXPECT_TRUE(subroutines->IsChannelRunning(Transition::ChannelName()));
    EXPECT_NEAR(second->position.x, 128.0f + 128.0f, 3.0f) << "the old room halfway out";
    EXPECT_NEAR(first->position.x, rest - 128.0f, 3.0f) << "the new room halfway in";
    Run(0.7f);
    EXPECT_FALSE(subroutines->IsChannelRunning(Transition::ChannelName()));
    EXPECT_FLOAT_EQ(first->position.x, rest);
    EXPECT_FLOAT_EQ(second->position.x, 384.0f);

    // ---- The cannon in (1, 0) ----------------------------------------------------------
    NEntity* cannon = WithGUID(0xa016);
    ASSERT_NE(cannon, nullptr) << "spawned when the scroll ended";
    Run(0.6f);
    // Other short-lived effects come and go meanwhile: the bullet is the one
    // entity built from the bullet definition, the only one with "Bounces".
    NEntity* bullet = nullptr;
    const NUtilVector<NEntity*>& listed = game->GetListedEntities();
    for (uint32_t i = 0; i < listed.count && bullet == nullptr; ++i) {
        NDataComponent* data = listed[i]->GetComponent<NDataComponent>();
        GenericData value;
        if (data != nullptr && data->GetDatum(NHashedString("Bounces"), value))
            bullet = listed[i];
    }
    ASSERT_NE(bullet, nullptr) << "a bullet";
    EXPECT_EQ(Datum(bullet, "Bounces"), 0);
    EXPECT_LT(bullet->GetComponent<NSpatialComponent>()->GetCurrentState().velocity.x, -50.0f) << "fired left";
    NEntity* gate = WithGUID(0xa015);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(Datum(gate, "Open"), 0);

    // ---- The switch under the square opens the gate ---------------------------------
    ReleaseSprites();
    WorldHost::Get().GetRoomTravel().SwapRoom(NHashedString(), 0, 1, NHashedString(), false, false);
    NEntity* lever = WithGUID(0xa022);
    ASSERT_NE(lever, nullptr);
    Touch(lever);
    ReleaseSprites();
    WorldHost::Get().GetRoomTravel().SwapRoom(NHashedString(), 1, 0, NHashedString(), false, false);
    gate = WithGUID(0xa015);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(Datum(gate, "Open"), 1) << "from the group";
    ReleaseSprites();

    // Back in the pool, built again: the switch shows itself struck.
    WorldHost::Get().GetRoomTravel().SwapRoom(NHashedString(), 0, 1, NHashedString(), false, false);
    lever = WithGUID(0xa022);
    ASSERT_NE(lever, nullptr);
    ASSERT_NE(lever->GetComponent<NAnimComponent>(), nullptr);
    EXPECT_EQ(lever->GetComponent<NAnimComponent>()->GetCurrent(), NHashedString("On"));
    ReleaseSprites();
}

// Gems go to whoever touches them: a mover that is not the Player must pass
// them by. Each mover is run across a gem of the town; the gem stays, then
// the Player touches it and it is taken for good.
TEST_F(RoomTravelTest, MoversPassTheGemsOnTheirWayAndOnlyThePlayerTakesThem)
{
    if (IsSkipped())
        return;
    constexpr uint32_t kSquareGem = 0xa003;    // (128, 120), over the pool
    constexpr uint32_t kEastGem = 0xa011;      // (176, 168) in (1, 0): 256 units east
    constexpr uint32_t kPlatform = 0xa006;     // from x 80, 32 units/s right for 2 s, then back
    constexpr uint32_t kBlock = 0xa013;        // (216, 184) in (1, 0), standing on the street
    const auto taken = [&](uint32_t gem) {
        NEntity* entity = WithGUID(gem);
        return entity == nullptr ||
               entity->GetComponent<NDeleteComponent>()->GetDeleteState() != NDeleteComponent::DELETE_NONE;
    };
    ASSERT_FALSE(taken(kSquareGem));
    ASSERT_FALSE(taken(kEastGem));

    // The platform rides through the square's gem and back.
    NEntity* platform = WithGUID(kPlatform);
    ASSERT_NE(platform, nullptr);
    float furthest = 0.0f;
    for (int frame = 0; frame < 180; ++frame) {
        Run(1.0f / 60.0f);
        furthest = std::max(furthest, PlaceOf(platform).x);
    }
    EXPECT_GT(furthest, 140.0f) << "the platform went past the gem";
    EXPECT_FALSE(taken(kSquareGem)) << "taken by the platform";

    // The block, pushed west along the ground of (1, 0) through the gem there;
    // it stands on the street, in contact with it all the way.
    NEntity* block = WithGUID(kBlock);
    ASSERT_NE(block, nullptr);
    NSpatialComponent* blockPlace = block->GetComponent<NSpatialComponent>();
    for (int frame = 0; frame < 90; ++frame) {
        blockPlace->GetCurrentState().velocity.x = -60.0f;
        Run(1.0f / 60.0f);
    }
    EXPECT_LT(PlaceOf(block).x, 256.0f + 176.0f - 16.0f) << "the block went past the gem";
    EXPECT_FLOAT_EQ(PlaceOf(block).y, 184.0f) << "sliding on the street, over the seams of moss and grass";
    EXPECT_FALSE(taken(kEastGem)) << "taken by the block";

    // The Player takes it.
    ReleaseSprites();
    NSpatialComponent* spatial = player->GetComponent<NSpatialComponent>();
    spatial->SetPosition(NVec3(128.0f, 96.0f, 0.0f));
    spatial->SnapSpatialHistory();
    Run(20.0f / 60.0f);
    EXPECT_TRUE(taken(kSquareGem)) << "the Player's touch takes the gem";

    // The status page counts it among the gems found in this area, which
    // are not the purse the jeweller's prices are paid from.
    player->OpenStatusScreen();
    NDialogConsumerComponent* listener = player->GetComponent<NDialogConsumerComponent>();
    EXPECT_NE(std::string(listener->text.c_str()).find("\nGems found here 1/6"), std::string::npos)
        << listener->text.c_str();
    listener->CloseDialog();
}

// The status page, opened in town and in the speedrun hall: every key item a
// touch has granted has its line, by the name its grant shows, and so has a
// heart piece; the gem line shows only where the room's area counts gems.
TEST_F(RoomTravelTest, TheStatusPageListsEachItemTakenAndGemsOnlyWhereTheAreaHasThem)
{
    if (IsSkipped())
        return;
    NDialogConsumerComponent* listener = player->GetComponent<NDialogConsumerComponent>();
    const auto statusText = [&] {
        player->OpenStatusScreen();
        const std::string text = listener->text.c_str();
        listener->CloseDialog();
        return text;
    };
    const auto lineOf = [](const std::string& text, const std::string& line) {
        return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
    };
    // The town's area counts its gems.
    const std::string town = statusText();
    EXPECT_NE(town.find("\nGems found here "), std::string::npos) << town;
    player->ResetProgressData();
    ASSERT_TRUE(lineOf(statusText(), "-- STATUS --"));
    EXPECT_EQ(statusText().find("* "), std::string::npos) << "nothing held";

    const struct {
        const char* file;
        const char* line;
    } items[] = {
        {"HXB_Item_RedAura.ydd", "* Red Aura"},
        {"HXB_Item_BlueAura.ydd", "* Blue Aura"},
        {"HXB_Item_Boots.ydd", "* Springheel Boots"},
        {"HXB_Item_Gloves.ydd", "* Spider Gloves"},
        {"HXB_Item_Snorkel.ydd", "* Magic Snorkel"},
        {"HXB_Item_Mask.ydd", "* Mask of the Arcadians"},
        {"HXB_Item_Badge.ydd", "* Tesla Badge"},
        {"HXB_Item_Seal.ydd", "* Arcadians' Seal"},
        {"HXB_Item_Catalyst.ydd", "* Steelskin Catalyst"},
        {"HXB_Item_Ticket.ydd", "* Underworld Ticket"},
        {"HXB_Item_Key.ydd", "* Skeleton Key"},
        {"HXB_Item_HeartPiece.ydd", "Heart pieces 1/6"},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.file);
        // Built here, so the test owns it: its touch only marks it deleted.
        std::unique_ptr<NEntity> pickup(SpawnDefEntity(NHashedString(item.file), player->GetHandle()));
        ASSERT_NE(pickup, nullptr);
        // The name the grant shows is the status line's.
        const NDefFileNode& grant = NDefMgr::GetInstance()
                                        ->GetDefFile(NHashedString(item.file))
                                        .GetChildByName(NHashedString("Randomizer"))
                                        .GetChildByName(NHashedString("Opportunity"))
                                        .GetChildByName(NHashedString("Grant"));
        const std::string glyph = grant.GetKeyValue(NHashedString("Glyph")).c_str();
        EXPECT_NE(std::string(item.line).find(glyph == "Heart Piece" ? "Heart piece" : glyph), std::string::npos)
            << glyph;
        EXPECT_FALSE(lineOf(statusText(), item.line)) << "before the touch";
        Touch(pickup.get());
        ReleaseSprites();
        Run(1.0f / 60.0f);
        EXPECT_TRUE(lineOf(statusText(), item.line));
    }

    // The hall has no gems to count, and its page still lists what is held.
    ReleaseSprites();
    WorldHost::Get().GetRoomTravel().SwapRoom(NHashedString("Town Interiors"), 13, 0, NHashedString("HallTownDoor"), false, false);
    const std::string hall = statusText();
    EXPECT_EQ(hall.find("Gems"), std::string::npos) << hall;
    for (const auto& item : items)
        EXPECT_TRUE(lineOf(hall, item.line)) << item.line << " in " << hall;
    ReleaseSprites();
}

// The crown on the throne of Keep (6, 0): the Player's touch wins the game and
// lifts the crown while two lines say so; when they close the crown is gone
// for good and the game is saved on the throne, so a Continue comes back there
// with the win kept and no crown to take again.
TEST_F(RoomTravelTest, TheCrownWinsTheGameSaysSoAndTheWinIsSaved)
{
    if (IsSkipped())
        return;
    constexpr uint32_t kCrown = 0xe060;  // (204, 160), on the throne's seat
    const auto won = [&] {
        GenericData value;
        return player->GetComponent<NDataComponent>()->GetDatum(NHashedString("wongame"), value) &&
               value.data.boolValue != 0;
    };
    ReleaseSprites();
    WorldHost::Get().GetRoomTravel().SwapRoom(NHashedString("Keep"), 6, 0, NHashedString("ThroneArrival"), false, false);
    NEntity* crown = WithGUID(kCrown);
    ASSERT_NE(crown, nullptr);
    ASSERT_FALSE(won());
    unlink(SavePath().c_str());

    // Dropped onto the seat from above, the Player touches the crown.
    NSpatialComponent* spatial = player->GetComponent<NSpatialComponent>();
    spatial->SetPosition(NVec3(PlaceOf(crown).x, PlaceOf(crown).y - 32.0f, 0.0f));
    spatial->SnapSpatialHistory();
    NDialogConsumerComponent* listener = player->GetComponent<NDialogConsumerComponent>();
    ASSERT_NE(listener, nullptr);
    for (int frame = 0; frame < 60 && listener->GetProvider() == nullptr; ++frame)
        Run(1.0f / 60.0f);
    ASSERT_NE(listener->GetProvider(), nullptr) << "the crown speaks";
    EXPECT_STREQ(listener->GetName().c_str(), "Crown");
    EXPECT_NE(std::string(listener->text.c_str()).find("The crown of the Old Keep!"), std::string::npos)
        << listener->text.c_str();
    EXPECT_TRUE(won());
    const auto& crownLooks = crown->GetComponent<NRenderableComponent>()->GetRenderables();
    ASSERT_GT(crownLooks.count, 0u);
    for (NUtilMapIter<NRenderableInterface*, NHashedString> look(crownLooks); look.isValid(); look.next())
        EXPECT_FALSE(look.current->value->visible) << "lifted";
    Run(0.5f);
    EXPECT_EQ(listener->GetName(), NString("Crown")) << "not touched again, not closed by itself";

    // The second line names the time, then the conversation closes.
    ASSERT_TRUE(listener->ContinueDialog());
    ASSERT_TRUE(listener->ContinueDialog());
    EXPECT_NE(std::string(listener->text.c_str()).find("You have won the game, in 0:00:"), std::string::npos)
        << listener->text.c_str();
    EXPECT_TRUE(ReadToTheEnd(listener)) << "closed";
    struct stat saved;
    EXPECT_EQ(stat(SavePath().c_str(), &saved), 0) << "the win saved";
    EXPECT_EQ(crown->GetComponent<NDeleteComponent>()->GetDeleteState(), NDeleteComponent::DELETE_DEAD);
    ReleaseSprites();
    Run(2.0f / 60.0f);
    EXPECT_EQ(WithGUID(kCrown), nullptr);

    // Continue: back on the throne, the win kept, the crown not there.
    ReleaseSprites();
    game->LoadCampaign("HXB.qdd", true, false);
    game->ResumeAtCheckpoint();
    player = game->GetPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_STREQ(game->GetWorldMap().mapName.c_str(), "Keep");
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 6);
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().y, 0);
    EXPECT_TRUE(won());
    EXPECT_EQ(WithGUID(kCrown), nullptr) << "taken for good";
    EXPECT_NEAR(player->GetComponent<NSpatialComponent>()->GetCurrentState().position.x, 204.0f, 8.0f)
        << "on the throne";
    ReleaseSprites();
}

// The speedrun hall's kiosk under "NO GHOST": used, it stops racing a ghost
// and one line tells the player so.
TEST_F(RoomTravelTest, TheNoGhostKioskStopsTheRaceAndSaysSo)
{
    if (IsSkipped())
        return;
    constexpr uint32_t kKiosk = 0xe0ba;
    ReleaseSprites();
    WorldHost::Get().GetRoomTravel().SwapRoom(NHashedString("Town Interiors"), 13, 0, NHashedString("HallTownDoor"), false, false);
    NEntity* kiosk = WithGUID(kKiosk);
    ASSERT_NE(kiosk, nullptr);
    SpeedrunComponent* speedrun = player->GetComponent<SpeedrunComponent>();
    ASSERT_NE(speedrun, nullptr);
    speedrun->racingLeaderboardGhost = true;
    kiosk->GetComponent<NFrobComponent>()->OnFrobbed(player->GetHandle());
    FlushLogicActions();
    EXPECT_FALSE(speedrun->racingLeaderboardGhost);
    ExpectToldOneLine("No ghost will race you now: your next run is yours alone.");
    ReleaseSprites();
}

// Held back by the street's shut gate, the player faces the notice beside it,
// whose one line says what opens the gate.
TEST_F(RoomTravelTest, TheNoticeByTheShutGateSaysWhatOpensIt)
{
    if (IsSkipped())
        return;
    constexpr uint32_t kNotice = 0xf111;
    // The street (1, 0) shares the square's region: its x 219, the Player's
    // half width short of the gate's west face, is the region's 475.
    NSpatialComponent* spatial = player->GetComponent<NSpatialComponent>();
    spatial->SetPosition(NVec3(256.0f + 219.0f, 184.0f, 0.0f));
    spatial->SnapSpatialHistory();
    player->GetComponent<NFacingComponent>()->facing = NFacingComponent::FACING_RIGHT;
    NEntity* notice = WithGUID(kNotice);
    ASSERT_NE(notice, nullptr) << "the street spawned its notice";
    NFrobComponent* frob = player->GetComponent<NFrobComponent>();
    frob->UpdateTarget();
    ASSERT_EQ(frob->GetFrobTarget(), notice->GetHandle()) << "the prompt shows against the gate";
    ASSERT_TRUE(frob->Frob());
    FlushLogicActions();
    ExpectToldOneLine("The gate opens from the switch on the floor of the town pool.");
    ReleaseSprites();
}

// Beside each of the jeweller's four stalls, her interact prompt shows over
// her head: clear of her figure (24 units tall about her place) and of every
// tile of the room, the awning over her stall among them.
TEST_F(RoomTravelTest, TheJewellersPromptShowsOverHerHeadUnderHerStallsAwning)
{
    if (IsSkipped())
        return;
    constexpr float kFrameCentreX = 128.0f;  // the 256 x 224 frame's middle
    constexpr float kFrameCentreY = 112.0f;
    constexpr float kFigureHalfHeight = 12.0f;
    constexpr int kCell = 8;
    const struct {
        const char* map;
        int roomX;
        int roomY;
        uint32_t guid;
        float atX;  // her place in her room, as the map puts her there
        float atY;
    } stalls[] = {
        {"Meadow", 2, 0, 0x2d3cdf64, 96.0f, 180.0f},
        {"Crag", 1, -1, 0x327eb074, 64.0f, 100.0f},
        {"Keep", 0, 0, 0x7aad9576, 128.0f, 100.0f},
        {"Lake", 0, 0, 0x5ad065e0, 208.0f, 180.0f},
    };
    NFont* font = game->GetDefaultInGameFont();
    ASSERT_NE(font, nullptr);
    for (const auto& stall : stalls) {
        SCOPED_TRACE(stall.map);
        ReleaseSprites();
        WorldHost::Get().GetRoomTravel().SwapRoom(NHashedString(stall.map), stall.roomX, stall.roomY, NHashedString(), false, false);
        NEntity* jeweller = WithGUID(stall.guid);
        ASSERT_NE(jeweller, nullptr);
        NSpatialComponent* spatial = player->GetComponent<NSpatialComponent>();
        spatial->SetPosition(NVec3(PlaceOf(jeweller).x - 16.0f, PlaceOf(jeweller).y, 0.0f));
        spatial->SnapSpatialHistory();
        Run(2.0f / 60.0f);
        NFrobComponent* frob = player->GetComponent<NFrobComponent>();
        ASSERT_NE(frob, nullptr);
        frob->UpdateTarget();
        ASSERT_EQ(FindComponent<NEntity>(frob->GetFrobTarget().Get()), jeweller);
        font->ClearQueue();
        frob->DrawFrobPrompt();
        // The prompt and its shadow, one unit right of and below it.
        ASSERT_EQ(font->queue.count, 2u);
        const NFont::QueuedString& prompt = font->queue[0].y < font->queue[1].y ? font->queue[0] : font->queue[1];
        float width = 0.0f;
        float height = 0.0f;
        font->MeasureString(prompt.text, prompt.byteLength, &width, &height, 1.0f, 1.0f, 0.0f, 0.0f,
                            prompt.byteLength);

        // The prompt's top and bottom in her room, from where the camera
        // that drew it puts her.
        const NCamera* camera = player->GetComponent<NCameraComponent>()->GetCamera();
        const float drawnY = PlaceOf(jeweller).y - camera->position.y + kFrameCentreY;
        const float top = stall.atY + (prompt.y - drawnY);
        const float bottom = top + height;
        EXPECT_LE(bottom, stall.atY - kFigureHalfHeight + 1.0f) << "on her figure";
        const float left = stall.atX + (prompt.x - (PlaceOf(jeweller).x - camera->position.x + kFrameCentreX));
        for (int row = int(top) / kCell; row <= int(bottom - 1.0f) / kCell; ++row) {
            for (int column = int(left) / kCell; column <= int(left + width - 1.0f) / kCell; ++column) {
                for (const bool fore : {false, true}) {
                    int32_t tileColumn = 0;
                    int32_t tileRow = 0;
                    const TileCell cell = game->GetWorldMap().GetCell(stall.roomX, stall.roomY, column, row, fore);
                    EXPECT_FALSE(game->GetWorldMap().ResolveCellTile(cell, tileColumn, tileRow))
                        << "a tile under the prompt at column " << column << ", row " << row;
                }
            }
        }
    }
    ReleaseSprites();
}

// The cannon of (1, 0) fires left across its own room; each bullet is gone
// after its three seconds, long before the square (0, 0), whose sky must
// stay clear of them.
TEST_F(RoomTravelTest, TheCannonsBulletsExpireInTheirOwnRoom)
{
    if (IsSkipped())
        return;
    ASSERT_EQ(game->GetWorldMap().GetCurrentRoom().x, 0);
    ASSERT_NE(WithGUID(0xa016), nullptr) << "the cannon, spawned with the region";
    // By handle id: a freed bullet's address comes back for the next one.
    std::set<uint32_t> seen;
    size_t mostAtOnce = 0;
    float westmost = 1.0e9f;
    for (int frame = 0; frame < 8 * 60; ++frame) {
        Run(1.0f / 60.0f);
        size_t flying = 0;
        const NUtilVector<NEntity*>& listed = game->GetListedEntities();
        for (uint32_t i = 0; i < listed.count; ++i) {
            NDataComponent* data = listed[i]->GetComponent<NDataComponent>();
            GenericData value;
            // Only bullets carry "Bounces".
            if (data == nullptr || !data->GetDatum(NHashedString("Bounces"), value))
                continue;
            seen.insert(listed[i]->GetHandle().GetId());
            ++flying;
            westmost = std::min(westmost, PlaceOf(listed[i]).x);
        }
        mostAtOnce = std::max(mostAtOnce, flying);
    }
    EXPECT_GE(seen.size(), 3u) << "fired every two seconds";
    EXPECT_LE(mostAtOnce, 2u) << "three seconds of flight at one shot in two";
    EXPECT_GT(westmost, 256.0f) << "a bullet flew into the square";
}

// Each way of travel through the one owner of room travel, in turn from the
// town's square: what the world map's current room is then, and what the
// Player was handed of the region it arrives in.
TEST_F(RoomTravelTest, EveryWayOfTravelMovesTheRoomAndThePlayerReadsTheRegion)
{
    RoomTravel& travel = game->GetRoomTravel();
    // The suits, so that the lake's toxic water does not end the walk.
    player->GrantPowerup(Player::kSwimmingSuit, true);
    player->GrantPowerup(Player::kToxicSuit, true);
    auto seen = [&]() {
        const PlayerState& state = PlayerInternal::State(*player);
        const SpeedrunComponent* course = player->GetComponent<SpeedrunComponent>();
        const RoomCoords room = travel.GetCurrentRoom();
        char text[256];
        snprintf(text, sizeof(text), "%s (%d, %d): music %s, safe %d, water %d %d, course %d %d %s, overworld %d",
                 game->GetWorldMap().mapName.c_str(), room.x, room.y, state.musicTune.c_str(), int(state.safeRegion),
                 int(state.underwaterRegion), int(state.toxicRegion), int(course->onCourse),
                 int(course->timerActive), NameText(course->courseId), int(state.overworldMode));
        return std::string(text);
    };
    RoomEdgeLink toTheLake;
    toTheLake.kind = 1;
    toTheLake.hasMap = true;
    toTheLake.map = NHashedString("Lake");
    toTheLake.hasRoom = true;
    toTheLake.roomX = -1;
    toTheLake.roomY = 1;
    const struct {
        const char* way;
        std::function<void()> go;
        const char* expected;
    } travels[] = {
        {"past the square's right bound",
         [&] { player->HandOffToRoom(RoomCoords{2, 0}, 2, 0, NVec3(0.0f, 150.0f, 0.0f), NVec3(), RoomEdgeLink(), true); },
         "Town (2, 0): music Edge.yms, safe 0, water 0 0, course 0 0 , overworld 0"},
        {"an edge's link into another map",
         [&] { player->HandOffToRoom(RoomCoords{3, 0}, 1, 0, NVec3(0.0f, 150.0f, 0.0f), NVec3(), toTheLake, false); },
         "Lake (-1, 1): music Cave.yms, safe 0, water 1 1, course 0 0 , overworld 0"},
        {"a door's wipe",
         [&] { travel.StartDoorTransition(NHashedString("Town Interiors"), 13, 0, NHashedString(), false); },
         "Town Interiors (13, 0): music Town.yms, safe 1, water 0 0, course 0 0 , overworld 0"},
        {"a teleport",
         [&] { travel.SwapRoom(NHashedString("Speedrun Maps"), 1, 0, NHashedString(), false, false); },
         "Speedrun Maps (1, 0): music Edge.yms, safe 0, water 0 0, course 1 1 OldArcadia, overworld 0"},
        {"entering a map's room",
         [&] { travel.EnterMapRoom("Overworld Map", RoomCoords{0, 0}); },
         "Overworld Map (0, 0): music Overworld.yms, safe 0, water 0 0, course 0 0 , overworld 1"},
    };
    ASSERT_EQ(seen(), "Town (0, 0): music Town.yms, safe 1, water 0 0, course 0 0 , overworld 0");
    for (const auto& step : travels) {
        ReleaseSprites();
        step.go();
        // The scroll or the wipe runs out; the region's entities come.
        Run(1.5f);
        EXPECT_EQ(seen(), step.expected) << step.way;
        EXPECT_FALSE(player->IsInTransition()) << step.way;
    }
}

}  // namespace

