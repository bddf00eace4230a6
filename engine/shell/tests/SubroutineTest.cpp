// Subroutines: channels and priorities, the two update passes, deferred
// starts, stops from inside a subroutine, input blocking, and the timed
// subroutine's duration, skipping and confirmation prompt, driven through
// whole frames of the game object.

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/renderer/Font.h"
#include "engine/shell/tests/GameFlowTestSupport.h"
#include "engine/shell/tests/HashedNameSupport.h"

namespace {

// Probe appends its init, update, deinit and delete events here; tests compare the whole sequence,
// so each fixture clears it at both ends.
std::vector<std::string> gLog;

// Logs its life; optional hooks act from inside its operations.
class Probe : public NSubroutine {
public:
    explicit Probe(const std::string& probeName, bool gameTime = true) : name(probeName)
    {
        // usesGameTime decides which of the manager's two update passes reaches this probe.
        usesGameTime = gameTime;
    }
    // The destructor logs too, so tests can see exactly when the manager frees a subroutine.
    ~Probe() override { gLog.push_back("delete " + name); }
    void Init() override
    {
        gLog.push_back("init " + name);
        if (onInit)
            onInit();
    }
    void Deinit() override
    {
        gLog.push_back("deinit " + name);
        if (onDeinit)
            onDeinit();
    }
    // The probe records the clock and step it was given, counts its updates and runs the hook;
    // returning false finishes it, so with finishAfter 2 the first call returns true and the
    // second returns false.
    bool Update(float time, float dt) override
    {
        gLog.push_back("update " + name);
        lastTime = time;
        lastDt = dt;
        ++updates;
        if (onUpdate)
            onUpdate();
        if (finishAfter > 0 && updates >= finishAfter)
            finished = true;
        return !finished;
    }
    // A probe answering false here is started and ended inside Start itself, as the later record
    // test shows.
    bool NeedsRecord() override { return needsRecord; }

    std::string name;
    int updates = 0;
    int finishAfter = 0;  // 0: runs until stopped
    bool needsRecord = true;
    // The -1 values mark a probe that was never updated.
    float lastTime = -1.0f;
    float lastDt = -1.0f;
    std::function<void()> onInit;
    std::function<void()> onDeinit;
    std::function<void()> onUpdate;
};

using qvtest::Name;

// The channel and priority set here are the probe's own defaults, which the manager uses when
// Start is given the null id or a negative priority; the default priority of -1 means "none".
Probe* MakeProbe(const char* name, const char* defaultChannel = nullptr, int defaultPriority = -1)
{
    Probe* probe = new Probe(name);
    if (defaultChannel != nullptr)
        probe->channel = Name(defaultChannel);
    probe->priority = defaultPriority;
    return probe;
}

// Each test gets a fresh manager; TearDown also destroys the control and input singletons that the
// blocking test creates.
class SubroutineMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLog.clear();
        manager = NSubroutineMgr::GetInstance();
    }
    void TearDown() override
    {
        NSubroutineMgr::DestroyInstance();
        NControlConfig::DestroyInstance();
        NInputHandler::DestroyInstance();
        gLog.clear();
    }

    NSubroutineMgr* manager = nullptr;
};

using Log = std::vector<std::string>;

// ---- Channels and priorities ----------------------------------------------------

TEST_F(SubroutineMgrTest, StartTakesTheChannelAndPriorityOrTheDefaultsAndRefusesBusyOrMissingChannels)
{
    struct Case {
        const char* name;
        const char* defaultChannel;  // null: none
        int defaultPriority;
        const char* channel;  // null: the null id
        int priority;
        bool accepted;
        const char* runningOn;
        int runningPriority;
    };
    // For example, "negative priority takes the default" passes -1 to Start, so the probe's
    // default of 9 is used; a null channel with no default is refused, and so is the channel
    // already held by "busy".
    const Case cases[] = {
        {"given channel and priority", "Unused", 9, "Fresh", 4, true, "Fresh", 4},
        {"null channel takes the default", "Own", 9, nullptr, 4, true, "Own", 4},
        {"negative priority takes the default", nullptr, 9, "Fresh", -1, true, "Fresh", 9},
        {"no channel at all is refused", nullptr, 9, nullptr, 4, false, nullptr, 0},
        {"a busy channel is refused", "Own", 9, "Busy", 4, false, nullptr, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each case begins with "busy" holding channel Busy; the log is then cleared so that only
        // the new probe's events remain.
        manager->Start(MakeProbe("busy"), Name("Busy"), 0);
        gLog.clear();

        manager->Start(MakeProbe("new", row.defaultChannel, row.defaultPriority),
                       row.channel != nullptr ? Name(row.channel) : NHashedString(), row.priority);
        if (row.accepted) {
            EXPECT_EQ(gLog, Log({"init new"}));
            // The record found by the expected channel must carry the expected priority and hold
            // the same subroutine that the channel query returns.
            const NSubroutineMgr::NSubroutineRecord* record = manager->FindRecord(Name(row.runningOn));
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->priority, row.runningPriority);
            EXPECT_EQ(manager->GetChannelSubroutine(Name(row.runningOn)), record->subroutine);
        } else {
            // Taken over and deleted, never started.
            EXPECT_EQ(gLog, Log({"delete new"}));
        }
        // Whatever happens to the new probe, "busy" keeps its channel.
        EXPECT_EQ(static_cast<Probe*>(manager->GetChannelSubroutine(Name("Busy")))->name, "busy");
        EXPECT_EQ(manager->GetRecords().count, row.accepted ? 2u : 1u);
        // Clear ends both probes, so the next case starts with no records.
        manager->Clear();
    }
}

TEST_F(SubroutineMgrTest, PassesUpdateInAscendingPriorityAndStopFreesTheChannel)
{
    manager->Start(MakeProbe("p5"), Name("A"), 5);
    // p3 is given -1, so it runs at its default priority of 3.
    manager->Start(MakeProbe("p3", nullptr, 3), Name("B"), -1);
    manager->Start(MakeProbe("p0"), Name("C"), 0);
    manager->Start(MakeProbe("p2"), Name("D"), 2);
    gLog.clear();

    manager->UpdateGameTimed(1.0f, 0.5f);
    // Records are walked from the lowest priority to the highest (0, 2, 3, 5), whatever the order
    // they were started in.
    EXPECT_EQ(gLog, Log({"update p0", "update p2", "update p3", "update p5"}));

    gLog.clear();
    // D is still held by p2, so the new probe is deleted at once without being started.
    manager->Start(MakeProbe("again"), Name("D"), 1);
    EXPECT_EQ(gLog, Log({"delete again"}));
    manager->StopChannel(Name("D"));
    EXPECT_FALSE(manager->IsChannelRunning(Name("D")));
    manager->Start(MakeProbe("again"), Name("D"), 1);
    // Outside a pass, StopChannel ends p2 at once, so the second start on D succeeds.
    EXPECT_EQ(gLog, Log({"delete again", "deinit p2", "delete p2", "init again"}));

    gLog.clear();
    manager->UpdateGameTimed(1.0f, 0.5f);
    // The newcomer's priority of 1 places it between p0 and p3.
    EXPECT_EQ(gLog, Log({"update p0", "update again", "update p3", "update p5"}));

    gLog.clear();
    manager->Clear();
    // Clear ends the records in priority order, deinitialising and deleting each one before moving
    // on to the next.
    EXPECT_EQ(gLog, Log({"deinit p0", "delete p0", "deinit again", "delete again", "deinit p3", "delete p3",
                         "deinit p5", "delete p5"}));
    EXPECT_EQ(manager->GetRecords().count, 0u);
}

TEST_F(SubroutineMgrTest, EachPassUpdatesItsOwnKindWithItsClockAndStep)
{
    struct Case {
        const char* name;
        bool gamePass;
        const char* updated;
        float time;
        float dt;
    };
    const Case cases[] = {
        {"engine-timed pass", false, "engine", 3.0f, 0.25f},
        {"game-timed pass", true, "game", 7.0f, 0.125f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Probe* engineProbe = new Probe("engine", false);
        Probe* gameProbe = new Probe("game", true);
        manager->Start(engineProbe, Name("Engine"), 0);
        manager->Start(gameProbe, Name("Game"), 1);
        gLog.clear();

        if (row.gamePass)
            manager->UpdateGameTimed(row.time, row.dt);
        else
            manager->UpdateEngineTimed(row.time, row.dt);
        // Each pass updates only the probes of its own kind and passes its time and step through
        // unchanged.
        EXPECT_EQ(gLog, Log({std::string("update ") + row.updated}));
        const Probe* updated = row.gamePass ? gameProbe : engineProbe;
        EXPECT_EQ(updated->lastTime, row.time);
        EXPECT_EQ(updated->lastDt, row.dt);
        manager->Clear();
    }
}

TEST_F(SubroutineMgrTest, AFinishedSubroutineEndsInItsPassAndTheNextOneStillRuns)
{
    Probe* first = MakeProbe("first");
    first->finishAfter = 2;
    manager->Start(first, Name("A"), 0);
    manager->Start(MakeProbe("second"), Name("B"), 1);
    gLog.clear();

    manager->UpdateGameTimed(0.0f, 0.1f);
    manager->UpdateGameTimed(0.0f, 0.1f);
    // On its second update, first returns false and is ended right there in the pass, and second
    // is still updated after it.
    EXPECT_EQ(gLog, Log({"update first", "update second", "update first", "deinit first", "delete first",
                         "update second"}));
    EXPECT_FALSE(manager->IsChannelRunning(Name("A")));
    EXPECT_TRUE(manager->IsChannelRunning(Name("B")));
}

TEST_F(SubroutineMgrTest, ASubroutineWithoutRecordRunsInitAndDeinitInsideStart)
{
    Probe* once = MakeProbe("once");
    once->needsRecord = false;
    manager->Start(once, Name("A"), 0);
    // Without a record, the whole life runs inside Start, the channel is never taken, and later
    // passes find nothing to update.
    EXPECT_EQ(gLog, Log({"init once", "deinit once", "delete once"}));
    EXPECT_FALSE(manager->IsChannelRunning(Name("A")));
    manager->UpdateGameTimed(0.0f, 0.1f);
    EXPECT_EQ(gLog.size(), 3u);

    // A timed subroutine needs a record for any duration away from 0.
    struct Case {
        float duration;
        bool needsRecord;
    };
    // Durations within ±0.00005 of zero count as no duration, while 0.001, 4.5 and -1 all need a
    // record.
    for (const Case& row : {Case{0.0f, false}, Case{0.00005f, false}, Case{-0.00005f, false}, Case{0.001f, true},
                            Case{4.5f, true}, Case{-1.0f, true}}) {
        // The timed subroutine is never started here; it only answers NeedsRecord.
        NTimedSubroutine timed;
        timed.duration = row.duration;
        EXPECT_EQ(timed.NeedsRecord(), row.needsRecord) << row.duration;
    }
}

// ---- Changes from inside a subroutine ---------------------------------------------

TEST_F(SubroutineMgrTest, AStartDuringAPassIsDeferredToItsEnd)
{
    Probe* starter = MakeProbe("starter");
    manager->Start(starter, Name("A"), 5);
    uint32_t deferredSeen = 0;
    // The hook runs during the first update only, because it clears itself at the end.
    starter->onUpdate = [&] {
        // Lower priority than the starter: started at once it would be walked
        // again in this pass.
        manager->Start(MakeProbe("started"), Name("B"), 1);
        // Channel A is still held by the starter, yet the refusal is also deferred: both requests
        // are queued, which the deferred count of 2 shows.
        manager->Start(MakeProbe("refused"), Name("A"), 1);
        deferredSeen = manager->GetDeferredCount();
        starter->onUpdate = nullptr;
    };
    gLog.clear();

    manager->UpdateGameTimed(0.0f, 0.1f);
    EXPECT_EQ(deferredSeen, 2u);
    // At the end of the pass the deferred starts run in the order they were asked for: started
    // begins, and refused is deleted.
    EXPECT_EQ(gLog, Log({"update starter", "init started", "delete refused"}));
    EXPECT_EQ(manager->GetDeferredCount(), 0u);
    EXPECT_FALSE(manager->IsUpdating());

    gLog.clear();
    manager->UpdateGameTimed(0.0f, 0.1f);
    // In the next pass, the deferred start (priority 1) runs before the starter (priority 5).
    EXPECT_EQ(gLog, Log({"update started", "update starter"}));
}

TEST_F(SubroutineMgrTest, StopsAskedForInsideAPassEndTheirSubroutinesAtItsEnd)
{
    // A subroutine that stops its own channel, and one that clears everything.
    Probe* selfStopper = MakeProbe("self");
    // Stopping its own channel during its update ends the probe right after that update, before
    // the walk reaches the bystander.
    selfStopper->onUpdate = [&] { manager->StopChannel(Name("A")); };
    manager->Start(selfStopper, Name("A"), 0);
    manager->Start(MakeProbe("bystander"), Name("B"), 1);
    gLog.clear();

    manager->UpdateGameTimed(0.0f, 0.1f);
    EXPECT_EQ(gLog, Log({"update self", "deinit self", "delete self", "update bystander"}));
    EXPECT_FALSE(manager->IsChannelRunning(Name("A")));

    Probe* clearer = MakeProbe("clearer");
    clearer->onUpdate = [&] { manager->Clear(); };
    manager->Start(clearer, Name("C"), 2);
    Probe* engineTimed = new Probe("engine", false);
    // The engine-timed probe at priority 3 is skipped by the game pass, yet Clear still ends it.
    manager->Start(engineTimed, Name("E"), 3);
    gLog.clear();

    // The clearer's Clear ends the clearer and the records after it in the walk (the engine
    // probe), then the bystander that the walk had already passed.
    manager->UpdateGameTimed(0.0f, 0.1f);
    // The walk ends what it reaches, the rest goes after it.
    EXPECT_EQ(gLog, Log({"update bystander", "update clearer", "deinit clearer", "delete clearer", "deinit engine",
                         "delete engine", "deinit bystander", "delete bystander"}));
    EXPECT_EQ(manager->GetRecords().count, 0u);
}

TEST_F(SubroutineMgrTest, StartsAskedForByDeinitRunAfterClearAndAreDroppedAtTeardown)
{
    Probe* leaving = MakeProbe("leaving");
    // The start asked for in Deinit is deferred until Clear has freed channel A, so the successor
    // takes the same channel.
    leaving->onDeinit = [&] { manager->Start(MakeProbe("successor"), Name("A"), 0); };
    manager->Start(leaving, Name("A"), 0);
    gLog.clear();

    // The successor takes the channel that was just freed.
    manager->Clear();
    EXPECT_EQ(gLog, Log({"deinit leaving", "delete leaving", "init successor"}));
    EXPECT_TRUE(manager->IsChannelRunning(Name("A")));

    Probe* last = MakeProbe("last");
    // This start happens while the manager itself is being destroyed, so the orphan is deleted
    // without ever being initialised.
    last->onDeinit = [&] { NSubroutineMgr::GetInstance()->Start(MakeProbe("orphan"), Name("Z"), 0); };
    manager->Start(last, Name("B"), 1);
    gLog.clear();
    NSubroutineMgr::DestroyInstance();
    // Destruction ends the running records in priority order and then drops the deferred orphan,
    // and afterwards no instance is left.
    EXPECT_EQ(gLog, Log({"deinit successor", "delete successor", "deinit last", "delete last", "delete orphan"}));
    EXPECT_EQ(NSubroutineMgr::PeekInstance(), nullptr);
}

// ---- Input blocking ---------------------------------------------------------------

TEST_F(SubroutineMgrTest, ABlockingSubroutineIdlesTheBlockedGroupsWhileItRuns)
{
    // Space is bound in both groups, and after one engine and one fixed update both Jump and
    // Accept count as held.
    NControlConfig* config = NControlConfig::GetInstance();
    config->AddGroup(Name("Gameplay"), true, true, false, false);
    config->AddControl(Name("Gameplay"), Name("Jump"), false);
    config->AddGroup(Name("Menus"), false, false, true, false);
    config->AddControl(Name("Menus"), Name("Accept"), false);
    config->AddBinding(Name("Gameplay"), Name("Jump"), NDefinedInput::Button(InputDevice_Keyboard, SDL_SCANCODE_SPACE));
    config->AddBinding(Name("Menus"), Name("Accept"), NDefinedInput::Button(InputDevice_Keyboard, SDL_SCANCODE_SPACE));
    NInputHandler::GetInstance()->UpdateFromState(KeysDown({SDL_SCANCODE_SPACE}), 0.1f);
    config->Update(NControlConfig::kEnginePass, 0.1f, 0.1f);
    config->Update(NControlConfig::kFixedPass, 0.1f, 0.1f);

    struct Case {
        const char* name;
        bool blocking;
        bool jumpHeld;
    };
    const Case cases[] = {
        {"no subroutine", false, true},
        {"a subroutine that does not block", false, true},
        {"a subroutine that blocks", true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The first case starts no probe; the name is compared by pointer against the first row's.
        if (row.name != cases[0].name) {
            Probe* probe = MakeProbe("probe");
            probe->blocksInput = row.blocking;
            manager->Start(probe, Name("Probe"), 0);
        }
        EXPECT_EQ(manager->IsInputBlocked(), row.blocking);
        // Only Gameplay's Jump follows the blocking, while Menus' Accept stays held in every case.
        EXPECT_EQ(ControlHeld(Name("Gameplay"), Name("Jump"), 0.5f), row.jumpHeld);
        EXPECT_TRUE(ControlHeld(Name("Menus"), Name("Accept"), 0.5f));
        manager->StopChannel(Name("Probe"));
        // Once the channel is stopped Jump is held again, so the blocking lasts only while the
        // subroutine runs.
        EXPECT_TRUE(ControlHeld(Name("Gameplay"), Name("Jump"), 0.5f));
    }
}

// ---- The timed subroutine through whole frames ---------------------------------------

constexpr float kAny = NAN;

struct FrameStep {
    std::vector<int> keys;
    float dt;
    bool paused;
    bool running;         // after the frame
    float elapsed;        // kAny: not checked
    float confirmTimer;   // kAny: not checked
};

struct SkipCase {
    const char* name;
    bool gameTime;
    float minimumSkipTime;
    float confirmWindow;
    float duration;
    std::vector<FrameStep> frames;
};

using TimedSubroutineFrames = GameFlowTest;

TEST_F(TimedSubroutineFrames, DurationSkipControlsPauseAndConfirmation)
{
    const int enter = SDL_SCANCODE_RETURN;
    const int escape = SDL_SCANCODE_ESCAPE;
    const int alt = SDL_SCANCODE_LALT;
    // Worked rows: with a minimum skip time of 0.5, a press at an elapsed 0.2 is ignored and a
    // press after 0.7 ends the subroutine; with a confirm window of 2, the first press sets the
    // timer to 2 and 0.5 s later it reads 1.5; after 2.5 s it reads -0.5 and a new press sets it
    // back to 2; a duration of 0.25 ends on the third frame of 0.1.
    const SkipCase cases[] = {
        {"a press ends a game-time subroutine at once", true, 0.0f, 0.0f, 10.0f,
         {{{}, 0.1f, false, true, 0.1f, kAny}, {{enter}, 0.1f, false, false, kAny, kAny}}},
        {"an engine-time subroutine reads the Menus group", false, 0.0f, 0.0f, 10.0f,
         {{{}, 0.1f, false, true, 0.1f, kAny}, {{enter}, 0.1f, false, false, kAny, kAny}}},
        {"cancel skips too", true, 0.0f, 0.0f, 10.0f,
         {{{}, 0.1f, false, true, kAny, kAny}, {{escape}, 0.1f, false, false, kAny, kAny}}},
        {"not before the minimum skip time", true, 0.5f, 0.0f, 10.0f,
         {{{}, 0.1f, false, true, 0.1f, kAny},
          {{enter}, 0.1f, false, true, 0.2f, kAny},
          {{}, 0.5f, false, true, 0.7f, kAny},
          {{enter}, 0.1f, false, false, kAny, kAny}}},
        {"never with a negative minimum skip time", true, -1.0f, 0.0f, 10.0f,
         {{{}, 0.1f, false, true, kAny, kAny}, {{enter}, 0.1f, false, true, 0.2f, kAny}}},
        {"alt+enter does not skip", true, 0.0f, 0.0f, 10.0f,
         {{{}, 0.1f, false, true, kAny, kAny}, {{alt, enter}, 0.1f, false, true, 0.2f, kAny}}},
        {"paused: no skip and game time stands still", true, 0.0f, 0.0f, 10.0f,
         {{{}, 0.1f, false, true, 0.1f, kAny},
          {{enter}, 0.1f, true, true, 0.1f, kAny},
          {{}, 0.1f, true, true, 0.1f, kAny},
          {{enter}, 0.1f, false, false, kAny, kAny}}},
        {"paused: engine time runs on but cannot be skipped", false, 0.0f, 0.0f, 10.0f,
         {{{}, 0.1f, false, true, 0.1f, kAny},
          {{enter}, 0.1f, true, true, 0.2f, kAny},
          {{}, 0.1f, true, true, 0.3f, kAny}}},
        {"a second press within the confirm window ends it", true, 0.0f, 2.0f, 10.0f,
         {{{}, 0.1f, false, true, kAny, -1.0f},
          {{enter}, 0.1f, false, true, kAny, 2.0f},
          {{}, 0.5f, false, true, kAny, 1.5f},
          {{enter}, 0.1f, false, false, kAny, kAny}}},
        {"a press after the window ran out opens it again", true, 0.0f, 2.0f, 10.0f,
         {{{}, 0.1f, false, true, kAny, -1.0f},
          {{enter}, 0.1f, false, true, kAny, 2.0f},
          {{}, 2.5f, false, true, kAny, -0.5f},
          {{enter}, 0.1f, false, true, kAny, 2.0f},
          {{}, 0.1f, false, true, kAny, 1.9f}}},
        {"ends when elapsed reaches the duration", true, -1.0f, 0.0f, 0.25f,
         {{{}, 0.1f, false, true, 0.1f, kAny},
          {{}, 0.1f, false, true, 0.2f, kAny},
          {{}, 0.1f, false, false, kAny, kAny}}},
    };

    for (const SkipCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Keys up before the subroutine starts, so the first held key is a press.
        RunFrame(0.01f);
        NTimedSubroutine* timed = new NTimedSubroutine();
        // All settings are made before Start, which reads NeedsRecord from the duration.
        timed->usesGameTime = row.gameTime;
        timed->minimumSkipTime = row.minimumSkipTime;
        timed->confirmWindow = row.confirmWindow;
        timed->duration = row.duration;
        NSubroutineMgr::GetInstance()->Start(timed, Name("Timed"), 0);
        ASSERT_TRUE(NSubroutineMgr::GetInstance()->IsChannelRunning(Name("Timed")));

        int frameIndex = 0;
        for (const FrameStep& frame : row.frames) {
            SCOPED_TRACE(frameIndex++);
            // The forced pause covers only this frame and is switched off right after it.
            game->forcePaused = frame.paused;
            RunFrame(frame.dt, frame.keys);
            game->forcePaused = false;
            const bool running = NSubroutineMgr::GetInstance()->IsChannelRunning(Name("Timed"));
            // ASSERT stops the case at a wrong state, and the break follows once the subroutine
            // has ended, because the manager has deleted it by then and timed must not be read.
            ASSERT_EQ(running, frame.running);
            if (!running)
                break;
            if (!std::isnan(frame.elapsed)) {
                EXPECT_NEAR(timed->GetElapsedTime(), frame.elapsed, 1e-5f);
            }
            if (!std::isnan(frame.confirmTimer)) {
                EXPECT_NEAR(timed->confirmTimer, frame.confirmTimer, 1e-5f);
            }
        }
        // Clear ends any subroutine still running, so the next case's Start on "Timed" is not
        // refused as busy.
        NSubroutineMgr::GetInstance()->Clear();
    }
}

TEST_F(TimedSubroutineFrames, TheConfirmationPromptNamesTheControlThatOpenedIt)
{
    FlowTempFolder strings;
    ASSERT_FALSE(strings.path.empty());
    // %s in the prompt is replaced by the display text of the control that opened the confirm
    // window.
    ASSERT_TRUE(strings.Write("General.txt", "Confirm=Press %s again to skip\r\n"));
    NStreamMgr::GetInstance()->AddFolder(strings.path.c_str());
    NLocMgr::GetInstance()->AddStringFile("General.txt");
    NLocMgr::GetInstance()->SetDefaultPath("", false);

    // The menu font the prompt is queued on: 28-pixel lines give scale 1.3.
    std::unique_ptr<NFont> font(new NFont());
    font->metrics[0] = 28;
    game->menuFont = font.get();

    struct Case {
        const char* name;
        int key;
        const char* control;
    };
    // Return maps to Menus' Accept and Escape to Menus' Cancel; either one opens the window.
    for (const Case& row : {Case{"accept", SDL_SCANCODE_RETURN, "Accept"}, Case{"cancel", SDL_SCANCODE_ESCAPE, "Cancel"}}) {
        SCOPED_TRACE(row.name);
        RunFrame(0.01f);
        NTimedSubroutine* timed = new NTimedSubroutine();
        timed->minimumSkipTime = 0.0f;
        timed->confirmWindow = 2.0f;
        timed->duration = 10.0f;
        NSubroutineMgr::GetInstance()->Start(timed, Name("Timed"), 0);
        // With a confirm window, one press only opens the window and the subroutine keeps running.
        RunFrame(0.1f, {row.key});
        ASSERT_TRUE(NSubroutineMgr::GetInstance()->IsChannelRunning(Name("Timed")));

        EXPECT_EQ(NTimedSubroutine::GetLastConfirmationControl(), Name(row.control));
        bool isGlyph = false;
        // The expected prompt is built from the same display string of the Menus control that the
        // subroutine uses.
        const NString controlText =
            NControlConfig::GetInstance()->GetControlDisplayString(isGlyph, Name("Menus"), Name(row.control));
        ASSERT_FALSE(controlText.IsEmpty());
        EXPECT_EQ(std::string(timed->promptText.c_str()),
                  std::string("Press ") + controlText.c_str() + " again to skip");

        // This frame's queue: the shadow 2 units down and right, then the text,
        // white, its lower right corner 32 units in from the screen's.
        ASSERT_EQ(font->queue.count, 2u);
        float width = 0.0f;
        float height = 0.0f;
        // The text is measured at scale 1.3, as the prompt is drawn, so that its expected top left
        // can be derived from the fixed lower right corner.
        font->MeasureString(timed->promptText.c_str(), timed->promptText.Length(), &width, &height, 1.3f, 1.3f, 0.0f,
                            0.0f, timed->promptText.Length());
        const NFont::QueuedString& shadow = font->queue[0];
        const NFont::QueuedString& text = font->queue[1];
        EXPECT_EQ(std::string(text.text, size_t(text.byteLength)), timed->promptText.c_str());
        // The text's right edge must sit at 992 and its bottom at 736, so its top left is that
        // corner minus the measured width and height.
        EXPECT_NEAR(text.x, 992.0f - width, 1e-3f);
        EXPECT_NEAR(text.y, 736.0f - height, 1e-3f);
        EXPECT_NEAR(text.scaleX, 1.3f, 1e-6f);
        EXPECT_NEAR(text.scaleY, 1.3f, 1e-6f);
        EXPECT_EQ(text.topColor, 0xFFFFFFFFu);
        EXPECT_NEAR(shadow.x, text.x + 2.0f, 1e-3f);
        EXPECT_NEAR(shadow.y, text.y + 2.0f, 1e-3f);
        // After Clear, the next frame queues nothing, which shows that the queue is rebuilt each
        // frame and holds only the prompt.
        NSubroutineMgr::GetInstance()->Clear();
        // Without the prompt nothing more is queued.
        RunFrame(0.1f);
        EXPECT_EQ(font->queue.count, 0u);
    }
    // The font is freed when the test ends, so the game's pointer to it is dropped and the strings
    // folder is unregistered.
    game->menuFont = nullptr;
    NStreamMgr::GetInstance()->RemoveFolder(strings.path.c_str());
}

}  // namespace
