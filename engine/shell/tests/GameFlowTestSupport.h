#pragma once
// Helpers of the subroutine, splash and input-recorder tests: a game object
// that reports what the splash asks of it, a fixture that runs whole frames
// of it with the engine's controls and a keyboard snapshot the test sets,
// and a temporary folder.

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/LocMgr.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/menus/MenuMgr.h"
#include "engine/shell/InputRecorder.h"
#include "engine/shell/Subroutine.h"
#include "engine/shell/tests/InputTestSupport.h"
#include "engine/shell/tests/ShellTestSupport.h"

class FlowGame : public NBaseGame {
public:
    // Frames come from the test at once: no start-up throttling.
    FlowGame() { startupThrottleReached = true; }

    bool RevealWorld() override
    {
        ++revealCount;
        return NBaseGame::RevealWorld();
    }
    NGameMenu* GetTitleScreenMenu(bool unused) override
    {
        ++titleMenuRequests;
        return offerTitleMenu ? NBaseGame::GetTitleScreenMenu(unused) : nullptr;
    }
    bool IsPaused() override { return forcePaused || NBaseGame::IsPaused(); }

    // The run loop's fixed ticks of the frame, with the fixed clock.
    void RunFixedTicks()
    {
        for (int32_t tick = 0; tick < stepCount; ++tick) {
            fixedClock += stepLength;
            FixedTick();
        }
    }

    int revealCount = 0;
    int titleMenuRequests = 0;
    bool offerTitleMenu = true;
    bool forcePaused = false;
};

class GameFlowTest : public GameObjectTest {
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        game = new FlowGame();
        NCore::SetInstance(game);
        MakeGame();
        // One fixed tick of the whole game step per frame, no clamp: a frame
        // of dt advances game-timed subroutines by exactly dt.
        game->fixedEngineFPS = 0.0f;
        game->fixedGameFPS = 0.0f;
        game->minGameFPS = 0.0f;
        game->UpdateFrameRateSteps();
        game->SetTimeScale1(1.0f);
        game->SetTimeScale2(1.0f);
        game->CreateControls();
        game->SetUpDefaultControlBindings();
        NInputHandler::GetInstance()->SetStateSource(&keys);
    }

    void TearDown() override
    {
        NSubroutineMgr::DestroyInstance();
        NInputRecorder::DestroyInstance();
        if (NInputHandler* input = NInputHandler::PeekInstance())
            input->SetStateSource(nullptr);
        NLocMgr::DestroyInstance();
        GameObjectTest::TearDown();
    }

    // One frame of the run loop up to the fixed ticks, with the keys held.
    void RunFrame(float dt, const std::vector<int>& held = {})
    {
        keys = CompleteInputState();
        for (int scancode : held)
            keys.keys[scancode] = 1;
        clock.nextDelta = dt;
        game->BeginFrame();
        game->RunFixedTicks();
    }

    FlowGame* game = nullptr;
    CompleteInputState keys;
};

// A folder below /tmp, removed with everything in it.
class FlowTempFolder {
public:
    FlowTempFolder()
    {
        char pattern[] = "/tmp/qv-flow-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            path = std::string(pattern) + "/";
    }
    ~FlowTempFolder()
    {
        if (!path.empty())
            nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    FlowTempFolder(const FlowTempFolder&) = delete;
    FlowTempFolder& operator=(const FlowTempFolder&) = delete;

    bool Write(const std::string& name, const std::string& bytes) const
    {
        FILE* file = std::fopen((path + name).c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && written;
    }
    std::string Read(const std::string& name) const
    {
        std::string bytes;
        FILE* file = std::fopen((path + name).c_str(), "rb");
        if (file == nullptr)
            return bytes;
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            bytes.append(buffer, got);
        std::fclose(file);
        return bytes;
    }

    std::string path;  // ends with '/'; empty when the folder could not be made

private:
    static int RemoveEntry(const char* entry, const struct stat*, int, struct FTW*) { return remove(entry); }
};
