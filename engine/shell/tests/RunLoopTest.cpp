// The run loop: the frame's time steps from an injected clock, the order of
// the per-frame calls, quitting, the event pump, text-input delivery, and the
// signal behaviour SDL must leave alone.

#include <signal.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/StringUtil.h"
#include "engine/foundation/TickMgr.h"
#include "engine/menus/MenuMgr.h"
#include "engine/shell/tests/ShellTestSupport.h"

namespace {

constexpr float kClockTolerance = 1e-5f;

// ---- Frame timing -------------------------------------------------------------

struct TimingCase {
    const char* name;
    float fixedEngineFPS;
    float fixedGameFPS;
    float minGameFPS;
    float timeScale1;
    float timeScale2;
    std::vector<float> frameDeltas;  // measured deltas of the frames run
    // After the last frame:
    float engineStep;
    float gameStep;
    int stepCount;
    float stepLength;
    float blendFactor;
    float accumulator;
    float gameClock;
    float engineClock;
};

// Frames come from the test at once: the game starts past the start-up
// throttle, which would otherwise hold the engine step at 0.
class FrameTiming : public GameObjectTest {
protected:
    NBaseGame* MakeGame()
    {
        NBaseGame* game = GameObjectTest::MakeGame();
        game->SetStartupThrottleReached(true);
        return game;
    }
};

TEST_F(FrameTiming, StepsClocksAndTheFixedStepAccumulator)
{
    const float sixtieth = 1.0f / 60.0f;
    const TimingCase cases[] = {
        // Fixed game step 1/60: a 40 ms frame runs two ticks, 0.4 of the way to the next.
        {"40 ms at 60 Hz", 0, 60, 0, 1, 1, {0.040f}, 0.040f, 0.040f, 2, sixtieth, 0.4f, 0.040f - 2 * sixtieth,
         0.040f, 0.040f},
        // A 10 ms frame runs no tick: 0.6 of the way.
        {"10 ms at 60 Hz", 0, 60, 0, 1, 1, {0.010f}, 0.010f, 0.010f, 0, sixtieth, 0.6f, 0.010f, 0.010f, 0.010f},
        // The accumulator carries over: the second 10 ms frame completes a tick.
        {"10 ms twice at 60 Hz", 0, 60, 0, 1, 1, {0.010f, 0.010f}, 0.010f, 0.010f, 1, sixtieth,
         (0.020f - sixtieth) * 60.0f, 0.020f - sixtieth, 0.020f, 0.020f},
        // The minimum game frame rate clamps a stall; the engine step keeps it.
        {"500 ms stall with MinGameFPS 10", 0, 0, 10, 1, 1, {0.5f}, 0.5f, 0.1f, 1, 0.1f, 1.0f, 0.0f, 0.1f, 0.5f},
        // No fixed game step: one tick of the whole game step, blend 1.
        {"variable step", 0, 0, 10, 1, 1, {0.025f}, 0.025f, 0.025f, 1, 0.025f, 1.0f, 0.0f, 0.025f, 0.025f},
        // Both time scales multiply the (clamped) game step.
        {"time scales", 0, 0, 10, 0.5f, 3.0f, {0.05f}, 0.05f, 0.075f, 1, 0.075f, 1.0f, 0.0f, 0.075f, 0.05f},
        {"time scales after the clamp", 0, 0, 10, 0.5f, 3.0f, {0.3f}, 0.3f, 0.15f, 1, 0.15f, 1.0f, 0.0f, 0.15f,
         0.3f},
        // Time stopped by scale 2 with a fixed step: one empty tick per frame.
        {"slomo 0 at 60 Hz", 0, 60, 10, 1, 0, {0.02f, 0.02f}, 0.02f, 0.0f, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.04f},
        // A fixed engine step replaces the measured delta.
        {"fixed engine step", 50, 0, 10, 1, 1, {0.1f, 0.003f}, 0.02f, 0.02f, 1, 0.02f, 1.0f, 0.0f, 0.04f, 0.04f},
    };

    for (const TimingCase& row : cases) {
        SCOPED_TRACE(row.name);
        NBaseGame* game = MakeGame();
        game->fixedEngineFPS = row.fixedEngineFPS;
        game->fixedGameFPS = row.fixedGameFPS;
        game->minGameFPS = row.minGameFPS;
        game->UpdateFrameRateSteps();
        game->SetTimeScale1(row.timeScale1);
        game->SetTimeScale2(row.timeScale2);
        for (float delta : row.frameDeltas) {
            clock.nextDelta = delta;
            game->BeginFrame();
        }
        EXPECT_NEAR(game->GetMeasuredDelta(), row.frameDeltas.back(), kClockTolerance);
        EXPECT_NEAR(game->GetEngineStep(), row.engineStep, kClockTolerance);
        EXPECT_NEAR(game->GetGameStep(), row.gameStep, kClockTolerance);
        EXPECT_NEAR(game->GetClampedStep(), row.gameStep, kClockTolerance);
        EXPECT_EQ(game->GetStepCount(), row.stepCount);
        EXPECT_NEAR(game->GetStepLength(), row.stepLength, kClockTolerance);
        EXPECT_NEAR(game->GetBlendFactor(), row.blendFactor, 1e-3f);
        EXPECT_NEAR(game->GetAccumulator(), row.accumulator, kClockTolerance);
        EXPECT_NEAR(game->GetGameClock(), row.gameClock, kClockTolerance);
        EXPECT_NEAR(game->GetEngineClock(), row.engineClock, kClockTolerance);
        delete game;
    }
}

TEST_F(FrameTiming, TheFrameRateVariablesGiveTheDerivedSteps)
{
    NBaseGame* game = MakeGame();
    game->fixedEngineFPS = 50;
    game->fixedGameFPS = 60;
    game->minGameFPS = 10;
    game->UpdateFrameRateSteps();
    EXPECT_NEAR(game->GetFixedEngineStep(), 0.02f, kClockTolerance);
    EXPECT_NEAR(game->GetFixedGameStep(), 1.0f / 60.0f, kClockTolerance);
    EXPECT_NEAR(game->GetMaxGameStep(), 0.1f, kClockTolerance);

    // Zero or less switches each one off.
    game->fixedEngineFPS = 0;
    game->fixedGameFPS = -5;
    game->minGameFPS = 0;
    game->UpdateFrameRateSteps();
    EXPECT_EQ(game->GetFixedEngineStep(), 0.0f);
    EXPECT_EQ(game->GetFixedGameStep(), 0.0f);
    EXPECT_EQ(game->GetMaxGameStep(), 0.0f);
}

TEST_F(FrameTiming, WhilePausedOneEmptyTickRunsAndGameTimeStandsStill)
{
    NBaseGame* game = MakeGame();
    game->fixedGameFPS = 60;
    game->UpdateFrameRateSteps();
    clock.nextDelta = 0.010f;
    game->BeginFrame();
    ASSERT_NEAR(game->GetBlendFactor(), 0.6f, 1e-3f);

    // A page queued on the menu manager pauses the game.
    NMenuMgr::GetInstance()->OpenMenu(game->GetPauseMenu(), MenuNavigation_Forward);
    for (int frame = 0; frame < 3; ++frame) {
        clock.nextDelta = 0.030f;
        game->BeginFrame();
        EXPECT_EQ(game->GetStepCount(), 1);
        EXPECT_EQ(game->GetStepLength(), 0.0f);
        EXPECT_EQ(game->GetGameStep(), 0.0f);
        EXPECT_EQ(game->GetClampedStep(), 0.0f);
        EXPECT_NEAR(game->GetGameClock(), 0.010f, kClockTolerance);
        EXPECT_NEAR(game->GetBlendFactor(), 0.6f, 1e-3f) << "the blend factor keeps its last value";
        EXPECT_NEAR(game->GetAccumulator(), 0.010f, kClockTolerance);
    }
    EXPECT_NEAR(game->GetEngineClock(), 0.100f, kClockTolerance) << "engine time goes on";

    // Closed again (after the page's fade-out), game time resumes where it stood.
    NMenuMgr::GetInstance()->CloseAll(MenuNavigation_Back);
    NMenuMgr::GetInstance()->Update(game->GetEngineClock());
    NMenuMgr::GetInstance()->Update(game->GetEngineClock() + 1.0f);
    clock.nextDelta = 0.010f;
    game->BeginFrame();
    EXPECT_FALSE(game->IsPaused());
    EXPECT_NEAR(game->GetGameClock(), 0.020f, kClockTolerance);
    EXPECT_EQ(game->GetStepCount(), 1);
}

TEST_F(FrameTiming, TemporaryStringsLiveOneFrame)
{
    NBaseGame* game = MakeGame();
    FormatTempString("%d", 1);
    FormatTempString("%d", 2);
    ASSERT_GE(NStringMgr::GetInstance()->GetTempStringCount(), 2);
    game->BeginFrame();
    EXPECT_EQ(NStringMgr::GetInstance()->GetTempStringCount(), 0);
}

// ---- The frame loop, driven end to end ----------------------------------------------

class CallLog {
public:
    void Add(const std::string& entry) { entries.push_back(entry); }
    std::vector<std::string> entries;
};

class LoggingTickable : public NTickableBase {
public:
    LoggingTickable(uint8_t groups, CallLog& log) : NTickableBase(groups), callLog(log) {}
    void PreTick(uint8_t, float) override {}
    void Tick(uint8_t mask, float timeStep) override
    {
        callLog.Add("tick" + std::to_string(mask));
        steps.push_back(timeStep);
    }
    CallLog& callLog;
    std::vector<float> steps;
};

// A game with its own start-up stages that records every operation of the
// loop, and exits after a given number of frames.
class LoopGame : public NBaseGame {
public:
    LoopGame(CallLog& log, ManualClock& frameClockToUse, int framesToRun)
        : callLog(log), testClock(frameClockToUse), framesLeft(framesToRun)
    {
        // Frames come from the test at once: no start-up throttling.
        startupThrottleReached = true;
    }

    void preinit() override
    {
        callLog.Add("preinit");
        fixedGameFPS = 60;
        minGameFPS = 10;
        UpdateFrameRateSteps();
    }
    void init() override
    {
        callLog.Add("init");
        SetFrameClock(&testClock);
    }
    void postinit() override
    {
        callLog.Add("postinit");
        GetFrameClock()->Restart();
    }
    bool PumpEvents() override
    {
        const bool keepRunning = NBaseGame::PumpEvents();
        callLog.Add(keepRunning ? "PumpEvents" : "PumpEvents:false");
        return keepRunning;
    }
    void BeginFrame() override
    {
        callLog.Add("BeginFrame");
        NBaseGame::BeginFrame();
    }
    bool WantsFrameUpdate() override
    {
        callLog.Add("WantsFrameUpdate");
        return wantsFrameUpdate;
    }
    void FixedTick() override
    {
        callLog.Add("FixedTick");
        fixedClocksSeen.push_back(GetFixedClock());
        NBaseGame::FixedTick();
    }
    void FrameUpdate() override
    {
        callLog.Add("FrameUpdate");
        renderTimes.push_back(GetRenderTime());
        FormatTempString("frame %d", framesLeft);
        tempStringsSeen.push_back(NStringMgr::GetInstance()->GetTempStringCount());
        NBaseGame::FrameUpdate();
        if (--framesLeft == 0)
            Exit();
    }
    void TickGameTimeGroup() override
    {
        callLog.Add("TickGameTimeGroup");
        NBaseGame::TickGameTimeGroup();
    }
    void PreRenderHook() override { callLog.Add("PreRenderHook"); }
    void Render() override
    {
        callLog.Add("Render");
        NBaseGame::Render();
    }
    void PostRenderHook() override { callLog.Add("PostRenderHook"); }
    void FlushTextInput() override
    {
        callLog.Add("FlushTextInput");
        NBaseGame::FlushTextInput();
    }
    void Shutdown() override
    {
        callLog.Add("Shutdown");
        NBaseGame::Shutdown();
    }

    CallLog& callLog;
    ManualClock& testClock;
    int framesLeft;
    bool wantsFrameUpdate = true;
    std::vector<float> fixedClocksSeen;
    std::vector<float> renderTimes;
    std::vector<int> tempStringsSeen;
};

using RunLoop = GameObjectTest;

TEST_F(RunLoop, CallsArriveInFrameOrderAndTheLoopEndsAfterExit)
{
    CallLog log;
    LoopGame* game = new LoopGame(log, clock, 3);
    NCore::SetInstance(game);
    LoggingTickable engineTimed(TICKGROUP_ENGINE, log);
    LoggingTickable gameFixed(TICKGROUP_GAME_FIXED | TICKGROUP_GAME_FRAME, log);

    // Frames of 40 ms at 60 Hz, as the accumulator fills: 0.040 -> 2 ticks
    // (rest 0.00667), 0.04667 -> 2 ticks (rest 0.01333), 0.05333 -> 3 ticks
    // (rest 0.00333).
    clock.nextDelta = 0.040f;
    game->Run(nullptr, 0, "", 1);

    const std::vector<int> ticksPerFrame = {2, 2, 3};
    std::vector<std::string> expected = {"preinit", "init", "postinit"};
    for (size_t frame = 0; frame < ticksPerFrame.size(); ++frame) {
        expected.insert(expected.end(), {"PumpEvents", "BeginFrame", "tick1", "WantsFrameUpdate"});
        for (int tick = 0; tick < ticksPerFrame[frame]; ++tick)
            expected.insert(expected.end(), {"FixedTick", "tick2"});
        expected.insert(expected.end(), {"FrameUpdate", "TickGameTimeGroup", "tick4", "PreRenderHook", "Render",
                                         "PostRenderHook", "FlushTextInput"});
    }
    expected.insert(expected.end(), {"PumpEvents:false", "Shutdown"});
    EXPECT_EQ(log.entries, expected);

    EXPECT_TRUE(NCore::IsQuitting());
    EXPECT_EQ(clock.restarts, 1) << "postinit restarts the frame clock";

    // The fixed clock advances before each tick; the frame is drawn at the
    // fixed clock plus the blend into the next tick.
    const float sixtieth = 1.0f / 60.0f;
    ASSERT_EQ(game->fixedClocksSeen.size(), 7u);
    for (size_t i = 0; i < game->fixedClocksSeen.size(); ++i)
        EXPECT_NEAR(game->fixedClocksSeen[i], (i + 1) * sixtieth, kClockTolerance) << "tick " << i;
    ASSERT_EQ(game->renderTimes.size(), 3u);
    EXPECT_NEAR(game->renderTimes[0], 2 * sixtieth + sixtieth * 0.4f, 1e-4f);
    EXPECT_NEAR(game->renderTimes[1], 4 * sixtieth + sixtieth * 0.8f, 1e-4f);
    EXPECT_NEAR(game->renderTimes[2], 7 * sixtieth + sixtieth * 0.2f, 1e-4f);

    // Each fixed tick gets the step length, the frame pass the game step.
    ASSERT_EQ(gameFixed.steps.size(), 10u);
    EXPECT_NEAR(gameFixed.steps[0], sixtieth, kClockTolerance);
    EXPECT_NEAR(gameFixed.steps[2], 0.040f, kClockTolerance);
    ASSERT_EQ(engineTimed.steps.size(), 3u);
    EXPECT_NEAR(engineTimed.steps[0], 0.040f, kClockTolerance);

    // The frame update's temporary string was the only one alive: the one of
    // the frame before had been released by the frame's start.
    EXPECT_EQ(game->tempStringsSeen, std::vector<int>({1, 1, 1}));
}

TEST_F(RunLoop, WithoutAFrameUpdateTextIsStillDelivered)
{
    CallLog log;
    LoopGame* game = new LoopGame(log, clock, 1);
    NCore::SetInstance(game);
    game->wantsFrameUpdate = false;
    RecordingTextInput receiver;
    game->AddTextInput(&receiver);

    // Two frames without an update, then a window close ends the run.
    class Closer : public NTickableEngine {
    public:
        void PreTick(uint8_t, float) override {}
        void Tick(uint8_t, float) override
        {
            if (++frames == 2)
                QueueWindowEvent(SDL_WINDOWEVENT_CLOSE);
            else
                QueueTextInput("abc", 100 + frames);
        }
        int frames = 0;
    } closer;

    game->Run(nullptr, 0, "", 1);
    const std::vector<std::string> expectedFrame = {"PumpEvents", "BeginFrame", "WantsFrameUpdate",
                                                    "FlushTextInput"};
    // Built by appends: GCC 12's optimiser reads the range inserts here as
    // overflowing a region of size 0.
    std::vector<std::string> expected = {"preinit", "init", "postinit"};
    for (int frame = 0; frame < 2; ++frame) {
        for (const std::string& entry : expectedFrame)
            expected.push_back(entry);
    }
    expected.emplace_back("PumpEvents:false");
    expected.emplace_back("Shutdown");
    EXPECT_EQ(log.entries, expected);
    ASSERT_EQ(receiver.texts.size(), 1u);
    EXPECT_EQ(receiver.texts[0], "abc");
    game->RemoveTextInput(&receiver);
}

// ---- Quitting and the event pump ------------------------------------------------------

using EventPump = GameObjectTest;

TEST_F(EventPump, ExitEndsTheLoopAtTheNextPumpWhoseEventsAreStillRead)
{
    NBaseGame* game = MakeGame();
    RecordingTextInput receiver;
    game->AddTextInput(&receiver);
    EXPECT_TRUE(game->PumpEvents());

    game->Exit();
    EXPECT_TRUE(NCore::IsQuitting());
    QueueTextInput("late", 7);
    EXPECT_FALSE(game->PumpEvents());
    game->FlushTextInput();
    EXPECT_EQ(receiver.texts, std::vector<std::string>({"late"}));
    EXPECT_FALSE(game->PumpEvents()) << "the quit flag stays set";
    game->RemoveTextInput(&receiver);
}

TEST_F(EventPump, AWindowCloseEndsTheLoopButSdlQuitAloneDoesNot)
{
    NBaseGame* game = MakeGame();
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_TRUE(game->PumpEvents());
    EXPECT_FALSE(NCore::IsQuitting());

    QueueWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(game->PumpEvents());
    EXPECT_TRUE(NCore::IsQuitting()) << "a close goes through Exit";
}

TEST_F(EventPump, MaximiseAndRestoreTrackTheMaximisedFlag)
{
    NBaseGame* game = MakeGame();
    QueueWindowEvent(SDL_WINDOWEVENT_MAXIMIZED);
    EXPECT_TRUE(game->PumpEvents());
    EXPECT_TRUE(game->maximised);
    QueueWindowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(game->PumpEvents());
    EXPECT_FALSE(game->maximised);
}

void QueueKeyDown(SDL_Scancode scancode, uint32_t timestamp)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_KEYDOWN;
    event.key.timestamp = timestamp;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PeepEvents(&event, 1, SDL_ADDEVENT, 0, 0), 1) << SDL_GetError();
}

TEST_F(EventPump, TextInputIsMirroredOncePerTimestampAndDeliveredToTheTop)
{
    NBaseGame* game = MakeGame();
    RecordingTextInput lower;
    RecordingTextInput top;
    game->AddTextInput(&lower);
    game->AddTextInput(&top);

    QueueTextInput("a", 500);
    QueueTextInput("a", 500);  // the same event delivered twice
    QueueTextInput("b", 501);
    QueueTextInput("\xC3\xA9", 502);
    EXPECT_TRUE(game->PumpEvents());
    EXPECT_TRUE(top.texts.empty()) << "text waits for the flush";
    game->FlushTextInput();
    EXPECT_EQ(top.texts, std::vector<std::string>({"a", "b", "\xC3\xA9"}));
    EXPECT_TRUE(lower.texts.empty());

    // The mirror is emptied by the flush.
    game->FlushTextInput();
    EXPECT_EQ(top.texts.size(), 3u);

    // Keys typed during one slow frame share a stamp: other text, or the same
    // text after a key press, is a new keystroke and is kept.
    top.texts.clear();
    QueueTextInput("s", 600);
    QueueTextInput("e", 600);
    QueueKeyDown(SDL_SCANCODE_E, 600);
    QueueTextInput("e", 600);
    QueueTextInput("e", 600);  // a copy again
    EXPECT_TRUE(game->PumpEvents());
    game->FlushTextInput();
    EXPECT_EQ(top.texts, std::vector<std::string>({"s", "e", "e"}));

    // Editing events go to the top at once.
    SDL_Event editing;
    SDL_zero(editing);
    editing.type = SDL_TEXTEDITING;
    SDL_strlcpy(editing.edit.text, "comp", sizeof(editing.edit.text));
    ASSERT_EQ(SDL_PushEvent(&editing), 1);
    EXPECT_TRUE(game->PumpEvents());
    EXPECT_EQ(top.edits, std::vector<std::string>({"comp"}));

    game->RemoveTextInput(&top);
    game->RemoveTextInput(&lower);
}

// The console's key types nothing, with or without Shift and while held:
// neither the console it opens nor a text entry under it gets its character.
// Other keys type as ever, also right after it.
TEST_F(EventPump, TheConsoleKeysTextIsNeverTyped)
{
    NBaseGame* game = MakeGame();
    game->CreateControls();
    game->SetUpDefaultControlBindings();
    RecordingTextInput receiver;
    game->AddTextInput(&receiver);
    const auto queueKeyUp = [](SDL_Scancode scancode) {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_KEYUP;
        event.key.keysym.scancode = scancode;
        ASSERT_EQ(SDL_PeepEvents(&event, 1, SDL_ADDEVENT, 0, 0), 1) << SDL_GetError();
    };
    QueueKeyDown(SDL_SCANCODE_A, 700);
    QueueTextInput("a", 700);
    QueueKeyDown(SDL_SCANCODE_GRAVE, 701);
    QueueTextInput("`", 701);
    QueueKeyDown(SDL_SCANCODE_GRAVE, 702);  // held: a repeat
    QueueTextInput("`", 702);
    QueueKeyDown(SDL_SCANCODE_B, 703);      // typed while it is still held
    QueueTextInput("b", 703);
    queueKeyUp(SDL_SCANCODE_GRAVE);
    QueueKeyDown(SDL_SCANCODE_GRAVE, 704);  // with Shift
    QueueTextInput("~", 704);
    queueKeyUp(SDL_SCANCODE_GRAVE);
    QueueTextInput("c", 705);               // text with no key of its own (a paste, an input method)
    EXPECT_TRUE(game->PumpEvents());
    game->FlushTextInput();
    EXPECT_EQ(receiver.texts, std::vector<std::string>({"a", "b", "c"}));
    game->RemoveTextInput(&receiver);
}

TEST_F(EventPump, AReceiverThatPopsItselfHandsTheRestToTheNextTop)
{
    class OneShot : public RecordingTextInput {
    public:
        void OnTextInput(const SDL_TextInputEvent& event) override
        {
            RecordingTextInput::OnTextInput(event);
            NBaseGame::GetInstance()->RemoveTextInput(this);
        }
    };
    NBaseGame* game = MakeGame();
    RecordingTextInput below;
    OneShot top;
    game->AddTextInput(&below);
    game->AddTextInput(&top);
    QueueTextInput("x", 900);
    QueueTextInput("y", 901);
    QueueTextInput("z", 902);
    game->PumpEvents();
    game->FlushTextInput();
    EXPECT_EQ(top.texts, std::vector<std::string>({"x"}));
    EXPECT_EQ(below.texts, std::vector<std::string>({"y", "z"}));
    game->RemoveTextInput(&below);
}

// ---- Signals ---------------------------------------------------------------------------

// SDL installs SIGINT and SIGTERM handlers that turn the signal into a quit
// event, which the event pump ignores: the program could then never be
// stopped from a terminal or by a time-out. With the game object in place the
// default action must end the process.
void InitEventsAndRaise(int signalNumber, bool withGameObject)
{
    // A shell starts a background command with SIGINT ignored, and an ignored
    // signal stays ignored in this child; the case is about the default.
    signal(signalNumber, SIG_DFL);
    if (withGameObject)
        new NBaseGame();
    else
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    if (SDL_Init(SDL_INIT_EVENTS) != 0)
        _exit(3);
    raise(signalNumber);
    // Still here: the signal was caught.
    SDL_Delay(10);
    _exit(0);
}

TEST(RunLoopSignals, SigintAndSigtermEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(InitEventsAndRaise(SIGINT, true), ::testing::KilledBySignal(SIGINT), "");
    EXPECT_EXIT(InitEventsAndRaise(SIGTERM, true), ::testing::KilledBySignal(SIGTERM), "");
}

TEST(RunLoopSignals, WithoutTheHintSdlWouldSwallowThem)
{
    // The control case: shows the test above can tell the two apart.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(InitEventsAndRaise(SIGINT, false), ::testing::ExitedWithCode(0), "");
}

}  // namespace
