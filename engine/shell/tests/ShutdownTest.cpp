// The shutdown in process: the user's files saved, the wait for worker
// threads bounded by "DeadlockCheckTime", and the teardown that leaves no
// engine singleton behind and the run's log intact.

#include <SDL.h>

#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/Handle.h"
#include "engine/foundation/LangMgr.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/MessageBox.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/Thread.h"
#include "engine/foundation/Timer.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/InputRecorder.h"
#include "engine/shell/Shutdown.h"
#include "engine/shell/Subroutine.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "engine/shell/tests/ShellTestSupport.h"

namespace {

using namespace programtest;

class ShutdownTest : public GameObjectTest {
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        // HOME and XDG_DATA_HOME point into the temporary folder, so the files the shutdown writes
        // land under temp.path; userFolder is the folder under it where the tests then read them
        // back.
        setenv("HOME", temp.path.c_str(), 1);
        setenv("XDG_DATA_HOME", (temp.path + "/data").c_str(), 1);
        NSetHeadless(true);
        userFolder = temp.path + "/data/YOTL/YOTL Base Game/";
    }
    // The config registry is emptied before the base teardown, and the shader manager and the log
    // are destroyed after it, because GameObjectTest::TearDown destroys neither of them.
    void TearDown() override
    {
        NConfigFile::Clear();
        GameObjectTest::TearDown();
        NShaderMgr::DestroyInstance();
        NLogger::DestroyInstance();
    }

    TempFolder temp;
    std::string userFolder;
};

// A worker registered with the thread registry that runs until released.
int StuckWorker(void* data)
{
    // The worker polls the flag every 5 ms and returns only once the test sets it, so it is still
    // registered while WaitForWorkerThreads runs.
    std::atomic<bool>* release = static_cast<std::atomic<bool>*>(data);
    while (!release->load())
        SDL_Delay(5);
    return 0;
}

TEST_F(ShutdownTest, WithOnlyTheMainThreadThereIsNoWaitAndNoBox)
{
    NBaseGame* game = MakeGame();
    game->deadlockCheckTime = 10.0f;
    // The thread tagger is made with no worker in it, so the wait has a registry that holds only
    // the calling thread; the fixture does not destroy it, so the test does.
    NThreadTagger::GetInstance();
    testing::internal::CaptureStderr();
    // False means no wait took place, and an empty stderr means no box was written.
    EXPECT_FALSE(game->WaitForWorkerThreads());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    NThreadTagger::DestroyInstance();
}

TEST_F(ShutdownTest, AWorkerThatNeverEndsGetsOneBoxAfterTheDeadlockTime)
{
    NBaseGame* game = MakeGame();
    // A short deadlock time keeps the test quick; the elapsed-time check below holds the wait to
    // at least this long.
    game->deadlockCheckTime = 0.3f;
    std::atomic<bool> release(false);
    SDL_Thread* worker = NThreadTagger::GetInstance()->CreateThread(StuckWorker, &release, "Stuck Worker");
    ASSERT_NE(worker, nullptr);

    NHiResTimer timer;
    timer.Start();
    testing::internal::CaptureStderr();
    // True means the wait gave up with a worker still running.
    EXPECT_TRUE(game->WaitForWorkerThreads());
    const std::string box = testing::internal::GetCapturedStderr();
    timer.Update();

    EXPECT_GE(timer.GetElapsedSeconds(), 0.3f);
    EXPECT_NE(box.find("Possible deadlock waiting for threads to shut down.\n\nHTTP manager: Waiting for 0 "
                       "threads.\n\nThread tagger:"),
              std::string::npos)
        << box;
    EXPECT_NE(box.find("Stuck Worker"), std::string::npos) << box;
    // find and rfind return the same position only when the text occurs exactly once.
    EXPECT_EQ(box.find("Possible deadlock"), box.rfind("Possible deadlock")) << "the box is shown once";

    // The worker is released and joined before the tagger goes, so no registered thread outlives
    // the registry.
    release = true;
    SDL_WaitThread(worker, nullptr);
    NThreadTagger::DestroyInstance();
}

TEST_F(ShutdownTest, ShutdownSavesTheUsersFilesAndTearsEverythingDown)
{
    NBaseGame* game = MakeGame();
    // The config variables, the controls and their default bindings give the shutdown something to
    // save, so ControlBindings.bnd comes out non-empty.
    game->registerConfigVars();
    game->CreateControls();
    game->SetUpDefaultControlBindings();
    // Set to true here, yet the Config.ini written at shutdown is expected to read
    // "ShowInitialSetup: false".
    game->showInitialSetup = true;
    game->doLogging = true;
    NLogger::Log("a line of the run");
    // These singletons are made first, so the checks below show the shutdown destroyed them rather
    // than that they never existed.
    NInputRecorder::GetInstance();
    NSubroutineMgr::GetInstance();
    NLocMgr::GetInstance();
    NLangMgr::GetInstance();
    NStreamMgr::GetInstance();

    game->Shutdown();

    const std::string config = ReadTextFile(userFolder + "Config/Config.ini");
    EXPECT_NE(config.find("ShowInitialSetup: false"), std::string::npos) << config;
    EXPECT_NE(ReadTextFile(userFolder + "Config/ControlBindings.bnd").size(), 0u);
    EXPECT_TRUE(PathExists(userFolder + "Config/ConsoleMemory.txt"));

    EXPECT_EQ(NInputRecorder::PeekInstance(), nullptr);
    EXPECT_EQ(NSubroutineMgr::PeekInstance(), nullptr);
    EXPECT_EQ(NControlConfig::PeekInstance(), nullptr);
    EXPECT_EQ(NInputHandler::PeekInstance(), nullptr);
    EXPECT_EQ(NLangMgr::PeekInstance(), nullptr);
    EXPECT_EQ(NRenderer::PeekInstance(), nullptr);
    EXPECT_EQ(NAudioMgr::PeekInstance(), nullptr);
    EXPECT_EQ(NShaderMgr::PeekInstance(), nullptr);
    // The shutdown leaves the handle table in its teardown state; the line after the second
    // shutdown resets it.
    EXPECT_TRUE(NHandleTable::IsTearingDown());

    // Whatever logs after the teardown must not start the run's log afresh.
    NLogger::Log("after the teardown");
    const std::string log = ReadTextFile(userFolder + "Logs/Log.txt");
    EXPECT_NE(log.find("a line of the run"), std::string::npos) << log;
    EXPECT_EQ(log.find("after the teardown"), std::string::npos) << log;

    // Every step may run again.
    RunEngineShutdown();
    // The flag is reset here as well as in the fixture's TearDown.
    NHandleTable::SetTeardown(false);
}

// SDL frees the pads it has open when it quits; a handle the engine kept
// would then dangle, and the next start in the process would close whatever
// SDL object had come to live at that address (a pad a test held open).
TEST_F(ShutdownTest, NoPadIsLeftOpenForANextStart)
{
    // Each pad name gets a full cycle: controller subsystem up, two virtual devices attached, one
    // of them selected by name, then the engine shutdown.
    for (const char* pad : {"Virtual Controller", "Virtual Joystick"}) {
        SCOPED_TRACE(pad);
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // SDL_JoystickAttachVirtual takes type, axes, buttons and hats: a game controller with 6
        // axes and 15 buttons, and an unknown-type joystick with 8 axes, 10 buttons and 1 hat.
        ASSERT_GE(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0), 0) << SDL_GetError();
        ASSERT_GE(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 8, 10, 1), 0) << SDL_GetError();
        NInputHandler* input = NInputHandler::GetInstance();
        input->InitInputDevices(false, false);
        input->SelectJoystickByName(pad);
        // A device id other than -1 shows that the selection opened a device, so the checks after
        // the shutdown are not vacuous.
        ASSERT_NE(GetOpenDeviceInstanceId(), -1);

        RunEngineShutdown();
        NHandleTable::SetTeardown(false);
        EXPECT_EQ(GetOpenGameController(), nullptr);
        EXPECT_EQ(GetOpenPlainJoystick(), nullptr);
    }
}

}  // namespace
