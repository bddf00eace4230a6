#pragma once
// Helpers shared by the game-object tests: a clock the test steps itself, a
// text-input receiver that records what it gets, and fixtures that leave the
// process-wide state (core slot, quit flag, singletons) as they found it.

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/tests/AudioTestUtil.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/LogicActions.h"
#include "engine/foundation/Core.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Steamworks.h"
#include "engine/foundation/TickMgr.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/QELTextInput.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/InputHandler.h"

// Frame times come from the test: each Update advances by the next delta.
class ManualClock : public NFrameClock {
public:
    void Restart() override
    {
        elapsed = 0.0f;
        delta = 0.0f;
        ++restarts;
    }
    void Update() override
    {
        delta = nextDelta;
        elapsed += nextDelta;
    }
    float GetElapsedSeconds() const override { return elapsed; }
    float GetDeltaSeconds() const override { return delta; }

    float nextDelta = 0.0f;
    float elapsed = 0.0f;
    float delta = 0.0f;
    int restarts = 0;
};

class RecordingTextInput : public NQELTextInput {
public:
    void OnTextEditing(const SDL_TextEditingEvent& event) override { edits.push_back(event.text); }
    void OnTextInput(const SDL_TextInputEvent& event) override { texts.push_back(event.text); }

    std::vector<std::string> edits;
    std::vector<std::string> texts;
};

// SDL's event queue for the pump; nothing else of SDL is needed here. A
// shutdown the test runs keeps the hashed-name table (QV_TEST_KEEP_NAMES): the
// names the code holds in statics must name their texts in the tests after it.
class GameObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(NCore::PeekInstance(), nullptr) << "a previous test left a core behind";
        keepNames.emplace("QV_TEST_KEEP_NAMES", "1");
        NCore::SetQuitting(false);
        // The hint must be in place before SDL installs anything; the game
        // object sets it too, this keeps the fixture independent of order.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    void TearDown() override
    {
        // The core slot empties itself when the game object goes.
        delete NCore::PeekInstance();
        NCore::SetInstance(nullptr);
        NCore::SetQuitting(false);
        // A shutdown marks the handle table torn down; objects of the tests
        // after this one that make no game object must still register.
        NHandleTable::SetTeardown(false);
        // A start registers its creators and handlers and only a shutdown
        // clears them; the next test registers its own.
        ClearComponentCreators();
        ClearLogicActions();
        keepNames.reset();
        NMenuMgr::DestroyInstance();
        NAudioMgr::DestroyInstance();
        NControlConfig::DestroyInstance();
        NInputHandler::DestroyInstance();
        NTickableManager::DestroyInstance();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    // A plain game object in the core slot, timed by clock.
    NBaseGame* MakeGame()
    {
        NBaseGame* game = NBaseGame::GetInstance();
        game->SetFrameClock(&clock);
        return game;
    }

    ManualClock clock;

private:
    std::optional<audiotest::ScopedEnv> keepNames;
};

// The game object with an empty configuration registry and a fresh log; the
// registry, the language tables and the input back end are emptied again at
// the end.
class ConfiguredGameTest : public GameObjectTest {
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        NConfigFile::Clear();
        NLogger::DestroyInstance();
        game = MakeGame();
    }

    void TearDown() override
    {
        NConfigFile::Clear();
        NLocMgr::DestroyInstance();
        NInputHandler::DestroyInstance();
        GameObjectTest::TearDown();
        NLogger::DestroyInstance();
    }

    NBaseGame* game = nullptr;
};

// Puts a text-input event with a chosen timestamp on SDL's queue as it is
// (SDL_PushEvent would stamp it with the current time).
inline void QueueTextInput(const char* text, uint32_t timestamp)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_TEXTINPUT;
    event.text.timestamp = timestamp;
    SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
    ASSERT_EQ(SDL_PeepEvents(&event, 1, SDL_ADDEVENT, 0, 0), 1) << SDL_GetError();
}

inline void QueueWindowEvent(uint8_t windowEvent)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = windowEvent;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}
