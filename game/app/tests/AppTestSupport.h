#pragma once
// Helpers of the game application's tests: a fixture that puts the game
// object in the core slot with a resources folder and a per-user folder of
// its own, SDL's dummy audio driver and headless message boxes, and tears
// down what the game and the start-up made; and the game program's identity
// for the end-to-end runs.

#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioMgr.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefMgr.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "engine/shell/tests/StartupTestSupport.h"
#include "game/app/QuorvaneGame.h"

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

// The game object in the core slot, with a resources folder and a per-user
// folder of its own (the start-up fixture's, under the game's name).
class QuorvaneGameTest : public StartupFolderTest {
protected:
    void SetUp() override
    {
        StartupFolderTest::SetUp();
        userFolder = temp.path + "/data/YOTL/Mighty Leap Quest/";
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // A suite's cases start the game one after another in one process.
        setenv("QV_TEST_KEEP_NAMES", "1", 1);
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

    QuorvaneGame* game = nullptr;
};

}  // namespace apptest
