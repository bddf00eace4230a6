// The game object's life in process: one object behind both accessors and the
// run wrapper that deletes it; the reset chain against the save file on
// disk; checkpoints; the ZuvuvEvedo's volume across pause and exit; demo
// mode's Ctrl+R; the deferred actions of each fixed step; a new game and the
// shutdown with and without the objects the game builds.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/ZuvuvEvedo.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicActions.h"
#include "engine/foundation/Tokenizer.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Camera.h"
#include "engine/shell/InputHandler.h"
#include "game/actors/Player.h"
#include "game/app/tests/AppTestSupport.h"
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

// ---- The reset chain and checkpoints ------------------------------------------

TEST_F(QuorvaneGameTest, ReloadingReturnsToTheFileOnDiskOrSavesAQuickCheckpointFirst)
{
    BuildGameObjects();
    Player* player = game->player;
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

    SetCoins(player, 7);
    game->ReloadWorld(true);
    EXPECT_EQ(Coins(player), 7) << "the quick checkpoint was saved before the reload";
    NSerialResource::GetInstance()->Load(SavePath().c_str());
    const NDefFileNode& saved = NSerialResource::GetInstance()->GetSerialNode(Player::kGUID);
    const NDefFileNode& datum = saved.GetChildByName(NHashedString("Data")).GetChildByName(NHashedString("Datum"));
    EXPECT_STREQ(datum.GetKeyValue(NHashedString("Value")).c_str(), "7");
}

TEST_F(QuorvaneGameTest, OnlyACheckpointThatReachesThePlayerSaves)
{
    BuildGameObjects();
    Player* player = game->player;
    NEntity checkpoint;
    NEntity stranger;
    stranger.AddComponent<NDataComponent>();

    game->OnCheckpointActivated(stranger.GetHandle(), checkpoint.GetHandle());
    game->OnCheckpointActivated(stranger.GetComponent<NDataComponent>()->GetHandle(), checkpoint.GetHandle());
    game->OnCheckpointActivated(NHandle(), checkpoint.GetHandle());
    EXPECT_FALSE(PathExists(SavePath())) << "nothing saved for a non-player";

    // A component of the player leads to the player.
    game->OnCheckpointActivated(player->GetDataComponent()->GetHandle(), checkpoint.GetHandle());
    EXPECT_TRUE(PathExists(SavePath()));
}

// ---- Pause, exit and the fixed step ---------------------------------------------

TEST_F(QuorvaneGameTest, PauseTurnsTheChipMusicDownUntilTheStreamIsReleasedAtExit)
{
    BuildGameObjects();
    NStreamingAudio_ZOV* stream = game->zuvuvEvedo;
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(NAudioMgr::GetInstance()->FindSound(QuorvaneGame::ZuvuvEvedoSoundName())->GetStreamingSound(), stream);

    game->SetPaused(true);
    EXPECT_FLOAT_EQ(stream->GetVolume(), 0.35f);
    game->SetPaused(false);
    EXPECT_FLOAT_EQ(stream->GetVolume(), 1.0f);

    game->Exit();
    EXPECT_EQ(game->zuvuvEvedo, nullptr);
    EXPECT_EQ(NAudioMgr::GetInstance()->FindSound(QuorvaneGame::ZuvuvEvedoSoundName()), nullptr);
    // The stream is gone: a touch of it would be a use after free.
    game->SetPaused(true);
    game->SetPaused(false);
    EXPECT_TRUE(PathExists(SavePath())) << "the exit saved a quick checkpoint";
}

std::vector<std::string> gActionsRun;

bool RecordAction(const NHashedString& name, const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    gActionsRun.push_back(words[0].c_str());
    return true;
}

TEST_F(QuorvaneGameTest, EachFixedStepRunsTheDeferredActions)
{
    BuildOperatorTable();
    RegisterLogicActionHandler(RecordAction);
    QueueLogicAction(NString("first"), NHandle(), NHandle());
    game->FixedTick();
    EXPECT_EQ(gActionsRun, std::vector<std::string>({"first"}));
    EXPECT_EQ(GetQueuedLogicActionCount(), 0u);
    QueueLogicAction(NString("second"), NHandle(), NHandle());
    game->FixedTick();
    EXPECT_EQ(gActionsRun, std::vector<std::string>({"first", "second"}));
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
        game->demoMode = demo;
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
            EXPECT_TRUE(idle->idleFlag);
            EXPECT_FLOAT_EQ(idle->countdown, 5.99f);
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
    RandomizerComponent* randomizer = game->player->AddComponent<RandomizerComponent>();
    randomizer->ApplySeed(true, NString("LEAP"));
    const NHashedString tag("Theme");
    game->zuvuvEvedo->PlayTune(ZOVTune(), tag, 1, false);
    ASSERT_TRUE(game->zuvuvEvedo->IsTunePlaying(tag));
    NCamera camera(75.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    camera.SetLookDirection(NVec3(0.0f, 1.0f, 0.0f));
    game->mainCamera = &camera;
    game->fov = 30.0f;

    game->ResetForNewGame();
    game->mainCamera = nullptr;
    EXPECT_FALSE(randomizer->IsEnabled());
    EXPECT_TRUE(randomizer->GetSeed().IsEmpty());
    EXPECT_FALSE(game->zuvuvEvedo->IsTunePlaying(tag));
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
    ASSERT_NE(game->player, nullptr);
    game->Shutdown();
    // The leak check at exit sees a player that was not deleted.
    EXPECT_EQ(game->player, nullptr);
    EXPECT_EQ(game->zuvuvEvedo, nullptr);
    EXPECT_EQ(NAudioMgr::PeekInstance(), nullptr);
}

}  // namespace
