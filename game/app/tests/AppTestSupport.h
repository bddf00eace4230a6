#pragma once
// Helpers of the game application's tests: a fixture that puts the game
// object in the core slot with a resources folder and a per-user folder of
// its own, SDL's dummy audio driver and headless message boxes, and tears
// down what the game and the start-up made; play started with the player in
// a campaign's map and room; and the game program's identity for the
// end-to-end runs.

#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioMgr.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefMgr.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "engine/shell/tests/StartupTestSupport.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGame.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/world/RoomTravel.h"
#include "game/world/WorldMap.h"

namespace apptest {

// The game program as the end-to-end runs start it.
inline programtest::ProgramIdentity GameProgram()
{
    programtest::ProgramIdentity identity;
    identity.programName = "quorvane";
    identity.appFolderName = "Mighty Leap Quest";
    identity.windowTitle = "Mighty Leap Quest";
    return identity;
}

// Where QuorvaneGameTest::StartPlay starts: with no campaign the player
// stands alone, no campaign loaded; with one, in its entry room at the
// checkpoint, as a new game starts, and then, with a map, in that map's room,
// entered as a door enters it (the player where the entry put it).
struct PlayStart {
    const char* campaign = nullptr;
    const char* map = nullptr;
    RoomCoords room = {0, 0};
    bool logging = false;  // the log written, as "DoLogging" asks
};

// The game object in the core slot, with a resources folder and a per-user
// folder of its own (the start-up fixture's, under the game's name).
class QuorvaneGameTest : public StartupFolderTest {
protected:
    void SetUp() override
    {
        StartupFolderTest::SetUp();
        userFolder = temp.path + "/data/YOTL/Mighty Leap Quest/";
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        NConfigFile::Clear();
        game = QuorvaneGame::GetInstance();
        ASSERT_NE(game, nullptr);
    }

    void TearDown() override
    {
        // The game object deletes what it built only in its shutdown.
        if (QuorvaneGame* current = QuorvaneGame::PeekInstance())
            current->ReleaseRenderPipeline();
        if (NAudioMgr* audio = NAudioMgr::PeekInstance()) {
            audio->UnloadAllSounds();
            audio->Shutdown();
        }
        NSerialResource::DestroyInstance();
        NDefMgr::DestroyInstance();
        StartupFolderTest::TearDown();
    }

    // The save file and the player and stream of the pipeline's build, as
    // init makes them after the engine's start.
    void BuildGameObjects()
    {
        game->LoadSaveFile();
        game->BuildRenderPipeline();
    }

    std::string SavePath() const { return userFolder + "Saves/autosave.ysd"; }

    // Play as the tests start it, on a started game or on the bare game
    // object: the player made as init makes it (the one there is kept),
    // then the campaign and the room of start. Answers the player.
    Player* StartPlay(const PlayStart& start = {})
    {
        if (start.logging)
            game->SetDoLogging(true);
        if (game->GetPlayer() == nullptr)
            QuorvaneGameInternal::State(*game).player = new Player();
        if (start.campaign != nullptr)
            game->LoadCampaign(NString(start.campaign), false, true);
        if (start.map != nullptr)
            game->GetRoomTravel().EnterMapRoom(NString(start.map), start.room);
        return game->GetPlayer();
    }

    // The player deleted, out of its slot first as the pipeline's release
    // does it, for a game without one.
    void RemovePlayer()
    {
        Player* player = game->GetPlayer();
        QuorvaneGameInternal::State(*game).player = nullptr;
        delete player;
    }

    QuorvaneGame* game = nullptr;
};

}  // namespace apptest
