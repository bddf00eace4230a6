// The game object's life in process: one object behind both accessors and the
// run wrapper that deletes it; the reset chain against the save file on
// disk; checkpoints; the ZuvuvEvedo's volume across pause and exit; demo
// mode's Ctrl+R; the deferred actions of each fixed step; a new game and the
// shutdown with and without the objects the game builds.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/ZuvuvEvedo.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicActions.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/Tokenizer.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/TextEntry.h"
#include "engine/renderer/Camera.h"
#include "engine/shell/EngineComponents.h"
#include "engine/shell/InputHandler.h"
#include "engine/dialogue/DialogueHost.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/menus/MenusHost.h"
#include "engine/renderer/RendererHost.h"
#include "engine/shell/tests/BaseGameTestAccess.h"
#include "game/actors/ActorsHost.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/menus/PagesHost.h"
#include "game/modes/ModesHost.h"
#include "game/render/RenderHost.h"
#include "game/render/GameRenderObjects.h"
#include "game/world/RoomTravel.h"
#include "game/world/WorldHost.h"
#include "game/menus/QuorvaneMenus.h"
#include "game/modes/RandomizerComponent.h"

namespace {

using namespace apptest;
using programtest::PathExists;

void SetCoins(NEntity* entity, int32_t coins)
{
    NDataComponent* data = entity->GetComponent<NDataComponent>();
    data->AddDatum(NHashedString("Coins"));
    data->SetDatum(NHashedString("Coins"), GenericData::MakeInt(coins));
}

int32_t Coins(NEntity* entity)
{
    GenericData value;
    if (!entity->GetComponent<NDataComponent>()->GetDatum(NHashedString("Coins"), value))
        return -1;
    return value.data.intValue;
}

// ---- The object and the run wrapper ---------------------------------------------

TEST_F(QuorvaneGameTest, OneGameObjectAnswersBothAccessors)
{
    EXPECT_EQ(QuorvaneGame::GetInstance(), game);
    EXPECT_EQ(QuorvaneGame::GetInstance(), game);
    EXPECT_EQ(NBaseGame::GetInstance(), game);
    EXPECT_EQ(QuorvaneGame::PeekInstance(), game);
}

// A game object whose life cycle stays away from the window, the renderer
// and the user's files, and whose first event pump ends the loop: the run
// wrapper's part is all that runs.
class ShortRunGame : public QuorvaneGame {
public:
    explicit ShortRunGame(std::vector<std::string>& calls) : calls(calls) {}
    ~ShortRunGame() override { calls.push_back("deleted"); }
    void preinit() override { calls.push_back("preinit"); }
    void init() override { calls.push_back("init"); }
    void postinit() override { calls.push_back("postinit"); }
    bool PumpEvents() override
    {
        calls.push_back("pump");
        return false;
    }
    void Shutdown() override { calls.push_back("shutdown"); }

    std::vector<std::string>& calls;
};

class RunWrapperTest : public GameObjectTest {};

TEST_F(RunWrapperTest, TheWrapperRunsTheGameObjectThenDeletesItAndEmptiesTheSlot)
{
    std::vector<std::string> calls;
    NCore::SetInstance(new ShortRunGame(calls));
    EXPECT_EQ(RunQuorvane(nullptr, 0, "", 1), 0);
    const std::vector<std::string> expected = {"preinit", "init", "postinit", "pump", "shutdown", "deleted"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(NCore::PeekInstance(), nullptr);
}

// ---- The hosts ----------------------------------------------------------------

// How many of the nine hosts are the game object: the engine's four, then the
// game's five.
struct HostCount {
    int engine = 0;
    int game = 0;
};

HostCount HostsHandedInBy(const NBaseGame* game)
{
    HostCount count;
    count.engine = int(&NRendererHost::Get() == game) + int(&NEntitiesHost::Get() == game) +
                   int(&NDialogueHost::Get() == game) + int(&NMenusHost::Get() == game);
    const QuorvaneGame* quorvane = dynamic_cast<const QuorvaneGame*>(game);
    if (quorvane != nullptr)
        count.game = int(&GameRenderHost::Get() == quorvane) + int(&WorldHost::Get() == quorvane) +
                     int(&ModesHost::Get() == quorvane) + int(&ActorsHost::Get() == quorvane) +
                     int(&GamePagesHost::Get() == quorvane);
    return count;
}

// The defaults answer as no game would: nothing shown, nothing loaded.
void ExpectDefaultHosts()
{
    EXPECT_EQ(NRendererHost::Get().GetBackBufferWidth(), 0);
    EXPECT_EQ(NRendererHost::Get().GetBrightnessFactor(), 1.0f);
    EXPECT_EQ(NEntitiesHost::Get().GetStepLength(), 0.0f);
    EXPECT_EQ(NEntitiesHost::Get().GetCamera(), nullptr);
    EXPECT_FALSE(NEntitiesHost::Get().IsPaused());
    EXPECT_FALSE(NDialogueHost::Get().GetOpaqueDialogBoxes());
    EXPECT_EQ(NMenusHost::Get().GetDefaultMenuFont(), nullptr);
    EXPECT_EQ(NMenusHost::Get().GetProjectName(), nullptr);
    EXPECT_EQ(NMenusHost::Get().GetAuthorSite(), nullptr);
    EXPECT_EQ(NMenusHost::Get().GetScreenResolutions().count, 0u);
    EXPECT_FALSE(NMenusHost::Get().IsConsoleOpen());
    EXPECT_EQ(GameRenderHost::Get().GetRenderObjects().cameras2D[0], nullptr);
    EXPECT_TRUE(WorldHost::Get().GetCampaignPrefix().IsEmpty());
    EXPECT_EQ(WorldHost::Get().GetWorldEntity(), nullptr);
    EXPECT_EQ(ModesHost::Get().GetLocationMap().count, 0u);
    EXPECT_EQ(ActorsHost::Get().GetZuvuvEvedo(), nullptr);
}

// Each host is the game object from the moment it takes the core slot until
// it leaves it or is deleted; otherwise the defaults answer, never a game
// object that has gone.
TEST_F(RunWrapperTest, TheGameObjectIsEveryHostOnlyWhileItHoldsTheSlot)
{
    ExpectDefaultHosts();
    QuorvaneGame* first = new QuorvaneGame();
    QuorvaneGame* second = new QuorvaneGame();
    EXPECT_EQ(HostsHandedInBy(first).engine + HostsHandedInBy(first).game, 0) << "made, not yet in the slot";

    NCore::SetInstance(first);
    EXPECT_EQ(HostsHandedInBy(first).engine, 4);
    EXPECT_EQ(HostsHandedInBy(first).game, 5);
    EXPECT_EQ(QuorvaneGame::PeekInstance(), first);

    NCore::SetInstance(second);
    EXPECT_EQ(HostsHandedInBy(first).engine + HostsHandedInBy(first).game, 0);
    EXPECT_EQ(HostsHandedInBy(second).engine, 4);
    EXPECT_EQ(HostsHandedInBy(second).game, 5);

    NCore::SetInstance(nullptr);
    EXPECT_EQ(HostsHandedInBy(second).engine + HostsHandedInBy(second).game, 0);
    EXPECT_EQ(QuorvaneGame::PeekInstance(), nullptr);
    ExpectDefaultHosts();

    // Deleted while in the slot: the slot and every host let it go.
    NCore::SetInstance(first);
    delete first;
    EXPECT_EQ(NCore::PeekInstance(), nullptr);
    EXPECT_EQ(NBaseGame::PeekInstance(), nullptr);
    EXPECT_EQ(QuorvaneGame::PeekInstance(), nullptr);
    ExpectDefaultHosts();
    delete second;

    // A plain engine game object is the engine's hosts only.
    NBaseGame* plain = NBaseGame::GetInstance();
    EXPECT_EQ(HostsHandedInBy(plain).engine, 4);
    EXPECT_EQ(QuorvaneGame::PeekInstance(), nullptr);
    EXPECT_EQ(QuorvaneGame::GetInstance(), nullptr);
    EXPECT_TRUE(WorldHost::Get().GetCampaignPrefix().IsEmpty());
}

// A game object that answers the menus' host's text-input question from a
// list of its own and holds a text entry's typing, a part that leaves the
// text-input stack as it is torn down: after the list, which is declared
// after it.
class TypingGame : public ShortRunGame {
public:
    explicit TypingGame(std::vector<std::string>& calls) : ShortRunGame(calls) { receivers.reserve(4); }
    void SetTextInputReceiver(NQELTextInput* receiver, bool receiving) override
    {
        receivers.push_back(receiver);
        calls.push_back(receiving ? "receiver added" : "receiver removed");
    }

    NTextEntryBackend typing;
    std::vector<NQELTextInput*> receivers;
};

// The run wrapper takes the game object out of the core slot before any of it
// is destroyed: what is torn down with it asks the defaults, never a part
// already gone.
TEST_F(RunWrapperTest, EveryHostLetsTheGameObjectGoBeforeAnyOfItIsDestroyed)
{
    std::vector<std::string> calls;
    NCore::SetInstance(new TypingGame(calls));
    EXPECT_EQ(RunQuorvane(nullptr, 0, "", 1), 0);
    EXPECT_EQ(NCore::PeekInstance(), nullptr);
    const std::vector<std::string> expected = {"preinit", "init", "postinit", "pump", "shutdown", "deleted"};
    EXPECT_EQ(calls, expected);
    ExpectDefaultHosts();
}

// ---- The reset chain and checkpoints ------------------------------------------

TEST_F(QuorvaneGameTest, ReloadingReturnsToTheFileOnDiskOrSavesAQuickCheckpointFirst)
{
    BuildGameObjects();
    Player* player = game->GetPlayer();
    ASSERT_NE(player, nullptr);
    SetCoins(player, 1);
    player->SaveCheckpoint(player->GetHandle(), false);
    ASSERT_TRUE(PathExists(SavePath()));

    // A spawned entity's unsaved change goes with the world.
    NEntity* crate = new NEntity();
    crate->AddComponent<NGUIDComponent>()->SetGUID(0x40);
    crate->AddComponent<NDataComponent>();
    SetCoins(crate, 3);
    game->GetListedEntities().push(crate);

    SetCoins(player, 5);
    game->ReloadWorld(false);
    EXPECT_EQ(Coins(player), 1) << "unsaved progress is dropped";
    EXPECT_EQ(game->GetListedEntities().count, 0u);
    EXPECT_FALSE(NSerialResource::GetInstance()->HasSerialNode(0x40)) << "the store is the file's";

    // Right after a save the reload's quick checkpoint writes nothing.
    SetCoins(player, 7);
    game->ReloadWorld(true);
    EXPECT_EQ(Coins(player), 1);

    // A safe spot stood on since the last save is saved before the reload.
    ManualClock clock;
    game->SetFrameClock(&clock);
    clock.nextDelta = 30.0f;
    game->BeginFrame();
    game->SetFrameClock(nullptr);
    player->RecordSafeSpot(true);
    SetCoins(player, 7);
    game->ReloadWorld(true);
    EXPECT_EQ(Coins(player), 7) << "the quick checkpoint was saved before the reload";
    NSerialResource::GetInstance()->Load(SavePath().c_str());
    const NDefFileNode& saved = NSerialResource::GetInstance()->GetSerialNode(Player::kGUID);
    std::string savedCoins;
    for (NDefFileChildIter datum(saved.GetChildByName(NHashedString("Data")), NHashedString("Datum"));
         datum.IsValid(); datum.Next()) {
        if (datum.Get().GetKeyValue(NHashedString("Name")).EqualsNoCase("Coins"))
            savedCoins = datum.Get().GetKeyValue(NHashedString("Value")).c_str();
    }
    EXPECT_EQ(savedCoins, "7");
}

TEST_F(QuorvaneGameTest, OnlyACheckpointThatReachesThePlayerSaves)
{
    BuildGameObjects();
    Player* player = game->GetPlayer();
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{4, 1});
    player->GetComponent<NSpatialComponent>()->SetPosition(NVec3(90.0f, 100.0f, 0.0f));
    NEntity checkpoint;
    checkpoint.AddComponent<NSpatialComponent>()->SetPosition(NVec3(40.0f, 50.0f, 0.0f));
    NEntity stranger;
    stranger.AddComponent<NDataComponent>();

    game->OnCheckpointActivated(stranger.GetHandle(), checkpoint.GetHandle());
    game->OnCheckpointActivated(stranger.GetComponent<NDataComponent>()->GetHandle(), checkpoint.GetHandle());
    game->OnCheckpointActivated(NHandle(), checkpoint.GetHandle());
    EXPECT_FALSE(PathExists(SavePath())) << "nothing saved for a non-player";

    // A collision primitive whose controller is a stranger's.
    NCollisionPoint strangersPoint;
    strangersPoint.SetController(stranger.AddComponent<NSpatialComponent>());
    game->OnCheckpointActivated(strangersPoint.GetHandle(), checkpoint.GetHandle());
    EXPECT_FALSE(PathExists(SavePath())) << "nothing saved for a non-player";

    struct Case {
        const char* name;
        NHandle first;
    };
    NCollisionPoint playersPoint;
    playersPoint.SetController(player->AddComponent<NSpatialComponent>());
    const Case cases[] = {
        {"the player", player->GetHandle()},
        {"a component of the player", player->GetDataComponent()->GetHandle()},
        {"a primitive the player's spatial component controls", playersPoint.GetHandle()},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        remove(SavePath().c_str());
        player->GetDataComponent()->data.clear();
        game->OnCheckpointActivated(entry.first, checkpoint.GetHandle());
        EXPECT_TRUE(PathExists(SavePath()));
        // The checkpoint's place is the respawn point, the player's the resume point.
        const struct {
            const char* key;
            float value;
        } expected[] = {{"CheckpointPositionX", 40.0f},          {"CheckpointPositionY", 50.0f},
                        {"CheckpointRoomX", 4.0f},               {"CheckpointRoomY", 1.0f},
                        {"CheckpointPositionX_QuickSave", 90.0f}, {"CheckpointPositionY_QuickSave", 100.0f}};
        for (const auto& datum : expected) {
            GenericData value;
            ASSERT_TRUE(player->GetDataComponent()->GetDatum(NHashedString(datum.key), value)) << datum.key;
            const float number =
                value.type == GenericData::TYPE_INT ? float(value.data.intValue) : value.data.floatValue;
            EXPECT_FLOAT_EQ(number, datum.value) << datum.key;
        }
    }
}

// ---- Rebuilt entities -------------------------------------------------------------

// A definition with a GUID, a position in its own room and a respawn
// component, written where the data sources find it.
void WriteRespawningDefinition(const std::string& path, const char* guid)
{
    NDefFileNode root;
    root.dummy = false;
    NDefFileNode guidNode;
    guidNode.dummy = false;
    guidNode.name = NHashedString("GUID");
    guidNode.values.insert(NString(guid), NHashedString("GUID"));
    NDefFileNode vector;
    vector.dummy = false;
    vector.name = NHashedString("Vector");
    vector.values.insert(NString("10"), NHashedString("X"));
    vector.values.insert(NString("20"), NHashedString("Y"));
    NDefFileNode position;
    position.dummy = false;
    position.name = NHashedString("Position");
    position.children.push(vector);
    NDefFileNode spatial;
    spatial.dummy = false;
    spatial.name = NHashedString("Spatial");
    spatial.children.push(position);
    NDefFileNode respawn;
    respawn.dummy = false;
    respawn.name = NHashedString("Respawn");
    root.children.push(guidNode);
    root.children.push(spatial);
    root.children.push(respawn);
    ASSERT_TRUE(SaveBinaryDefFile(root, path.c_str()));
}

TEST_F(QuorvaneGameTest, ARespawnedEntityMovesByItsRoomsOffsetFromTheCurrentRoom)
{
    RegisterComponentCreator(CreateEngineComponentByName);
    NStreamMgr::GetInstance()->AddFolder(resources.c_str());
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{2, 2});
    QuorvaneGameInternal::State(*game).entityInstanceRooms.insert(RoomCoords{3, 2}, 0x51u);
    QuorvaneGameInternal::State(*game).entityInstanceRooms.insert(RoomCoords{1, 4}, 0x53u);

    struct Case {
        const char* guid;
        float x, y;
    };
    const Case cases[] = {
        {"00000051", 266.0f, 20.0f},   // one room to the right
        {"00000052", 10.0f, 20.0f},    // unmapped: the current room
        {"00000053", -246.0f, 468.0f}, // one room left, two down
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.guid);
        const std::string name = std::string("Bat") + entry.guid + ".ydd";
        WriteRespawningDefinition(resources + name, entry.guid);
        NEntity* bat = NEntityFactory::BuildEntity<NEntity>(NHashedString(name.c_str()), NHandle());
        ASSERT_NE(bat, nullptr);
        ASSERT_NE(bat->GetComponent<NSpatialComponent>(), nullptr);
        EXPECT_FLOAT_EQ(bat->GetComponent<NSpatialComponent>()->GetCurrentState().position.x, 10.0f);

        bat->GetComponent<NRespawnComponent>()->Respawn();
        const NSpatialComponent* spatial = bat->GetComponent<NSpatialComponent>();
        ASSERT_NE(spatial, nullptr);
        EXPECT_FLOAT_EQ(spatial->GetCurrentState().position.x, entry.x);
        EXPECT_FLOAT_EQ(spatial->GetCurrentState().position.y, entry.y);
        EXPECT_FLOAT_EQ(spatial->GetPreviousState().position.x, entry.x) << "no blend from the old place";
        EXPECT_FLOAT_EQ(spatial->GetRenderState().position.y, entry.y);
        delete bat;
    }
}

// ---- Pause, exit and the fixed step ---------------------------------------------

TEST_F(QuorvaneGameTest, PauseTurnsTheChipMusicDownUntilTheStreamIsReleasedAtExit)
{
    BuildGameObjects();
    NStreamingAudio_ZOV* stream = game->GetZuvuvEvedo();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(NAudioMgr::GetInstance()->FindSound(QuorvaneGame::ZuvuvEvedoSoundName())->GetStreamingSound(), stream);

    game->SetPaused(true);
    EXPECT_FLOAT_EQ(stream->GetVolume(), 0.35f);
    game->SetPaused(false);
    EXPECT_FLOAT_EQ(stream->GetVolume(), 1.0f);

    // The player stood somewhere safe: the exit has a resume point to save.
    game->GetPlayer()->RecordSafeSpot(true);
    game->Exit();
    EXPECT_EQ(game->GetZuvuvEvedo(), nullptr);
    EXPECT_EQ(NAudioMgr::GetInstance()->FindSound(QuorvaneGame::ZuvuvEvedoSoundName()), nullptr);
    // The stream is gone: a touch of it would be a use after free.
    game->SetPaused(true);
    game->SetPaused(false);
    EXPECT_TRUE(PathExists(SavePath())) << "the exit saved a quick checkpoint";
}

std::vector<std::string> gActionsRun;

bool RecordAction(const NHashedString&, const NUtilVector<NString>& words, NHandle, NHandle)
{
    gActionsRun.push_back(words[0].c_str());
    return true;
}

TEST_F(QuorvaneGameTest, EachFixedStepRunsTheDeferredActions)
{
    gActionsRun.clear();
    BuildOperatorTable();
    RegisterLogicActionHandler(RecordAction);
    QueueLogicAction(NString("first"), NHandle(), NHandle());
    game->FixedTick();
    EXPECT_EQ(gActionsRun, std::vector<std::string>({"first"}));
    EXPECT_EQ(GetQueuedLogicActionCount(), 0u);
    QueueLogicAction(NString("second"), NHandle(), NHandle());
    game->FixedTick();
    EXPECT_EQ(gActionsRun, std::vector<std::string>({"first", "second"}));
    // The game was not started, so no shutdown empties the handlers: the
    // recorder would take the commands of later starts in this process.
    ClearLogicActions();
}

// ---- Demo mode ------------------------------------------------------------------------

TEST_F(QuorvaneGameTest, InDemoModeOneCtrlRPressOpensOneIdlePage)
{
    game->SetFrameClock(&clock);
    // The engine clock runs from the first frame, so the pages' fades end.
    game->SetStartupThrottleReached(true);
    game->CreateControls();
    game->SetUpDefaultControlBindings();
    CompleteInputState keys;
    NInputHandler::GetInstance()->SetStateSource(&keys);
    // One frame of the run loop with these keys down, then the menus' update.
    const auto frame = [&](const std::vector<int>& held) {
        keys = CompleteInputState();
        for (int scancode : held)
            keys.keys[scancode] = 1;
        clock.nextDelta = 1.0f / 60.0f;
        game->BeginFrame();
        game->FrameUpdate();
        NMenuMgr::GetInstance()->Update(game->GetEngineClock());
    };
    const std::vector<int> ctrlR = {SDL_SCANCODE_LCTRL, SDL_SCANCODE_R};

    for (bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo mode" : "normal play");
        NBaseGameTestAccess::SetDemoMode(*game, demo);
        frame({SDL_SCANCODE_LCTRL});
        frame(ctrlR);
        NMenuMgr* menus = NMenuMgr::GetInstance();
        ASSERT_EQ(menus->GetStackSize(), demo ? 1u : 0u);
        const NGameMenu* first = menus->GetTopMenu();
        // Holding the keys, then letting go, opens nothing more: long enough
        // for any further request to have replaced the page.
        for (int i = 0; i < 20; ++i) {
            frame(ctrlR);
        }
        for (int i = 0; i < 120; ++i)
            frame({});
        ASSERT_EQ(menus->GetStackSize(), demo ? 1u : 0u);
        if (demo) {
            EXPECT_EQ(menus->GetTopMenu(), first);
            const DemoIdleMenu* idle = dynamic_cast<const DemoIdleMenu*>(first);
            ASSERT_NE(idle, nullptr);
            EXPECT_TRUE(idle->noBackClose) << "no Resume";
            EXPECT_EQ(idle->widgets.count, 1u);
            EXPECT_LT(idle->countdown, 5.99f) << "counting down";
        }
    }
    NInputHandler::GetInstance()->SetStateSource(nullptr);
}

// ---- A new game and the shutdown ---------------------------------------------------

TEST_F(QuorvaneGameTest, ANewGameResetsWhatExistsAndSkipsWhatDoesNot)
{
    // Nothing built yet: no player, stream, camera or passes.
    game->ResetForNewGame();

    BuildGameObjects();
    RandomizerComponent* randomizer = game->GetPlayer()->AddComponent<RandomizerComponent>();
    randomizer->ApplySeed(true, NString("LEAP"));
    const NHashedString tag("Theme");
    game->GetZuvuvEvedo()->PlayTune(ZOVTune(), tag, 1, false);
    ASSERT_TRUE(game->GetZuvuvEvedo()->IsTunePlaying(tag));
    NCamera camera(75.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    camera.SetLookDirection(NVec3(0.0f, 1.0f, 0.0f));
    game->mainCamera = &camera;
    game->fov = 30.0f;

    game->ResetForNewGame();
    game->mainCamera = nullptr;
    EXPECT_FALSE(randomizer->IsEnabled());
    EXPECT_TRUE(randomizer->GetSeed().IsEmpty());
    EXPECT_FALSE(game->GetZuvuvEvedo()->IsTunePlaying(tag));
    EXPECT_NEAR(camera.position.x, -3.7320507f, 1e-5f);
    EXPECT_FLOAT_EQ(camera.position.y, 0.0f);
    EXPECT_NEAR(camera.forward.x, 1.0f, 1e-6f);
}

TEST_F(QuorvaneGameTest, ShutdownWithNothingBuiltStillTearsTheEngineDown)
{
    game->registerConfigVars();
    game->Shutdown();
    EXPECT_TRUE(PathExists(userFolder + "Config/Config.ini"));
    EXPECT_EQ(NAudioMgr::PeekInstance(), nullptr);
    EXPECT_EQ(NRenderer::PeekInstance(), nullptr);
}

TEST_F(QuorvaneGameTest, ShutdownDeletesThePlayerAndReleasesTheStream)
{
    BuildGameObjects();
    ASSERT_NE(game->GetPlayer(), nullptr);
    game->Shutdown();
    // The leak check at exit sees a player that was not deleted.
    EXPECT_EQ(game->GetPlayer(), nullptr);
    EXPECT_EQ(game->GetZuvuvEvedo(), nullptr);
    EXPECT_EQ(NAudioMgr::PeekInstance(), nullptr);
}

}  // namespace
