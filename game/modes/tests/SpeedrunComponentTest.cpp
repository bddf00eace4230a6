// The speedrun component on the real Player: sampling, course state as room
// activation hands it over, the timer the Player ticks and its HUD text,
// best times and commits against real ghost files, the course equipment,
// saving and restoring through "autosave.ysd", and an entity deleted for
// the session of a course.

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/dialogue/DialogProviderComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/DeleteComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/LogicCore.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Steamworks.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/Tokenizer.h"
#include "engine/foundation/tests/LogCapture.h"
#include "engine/renderer/Font.h"
#include "engine/shell/EngineScriptCommands.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "game/actors/tests/PlayerTestSupport.h"
#include "game/app/GameScriptCommands.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/modes/CoffeeComponent.h"
#include "game/modes/Ghost.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/render/GameFonts.h"
#include "game/actors/PlayerInternal.h"

namespace playertest {
namespace {

constexpr const char* kEnginePack = QV_BINARY_DIR "/bin/Engine.ypk";

// Unlocked achievements, as no online service reports them.
class UnlockListener : public NSteamworksListener {
public:
    void OnUnlockAchievement(const NHashedString& id) override { unlocked.insert(NameText(id)); }
    std::set<std::string> unlocked;
};

// A subroutine that runs until it is stopped: a room or door transition
// that never ends.
class EndlessTransition : public NSubroutine {
public:
    bool NeedsRecord() override { return true; }
};

// Random values that make the bytes of a session id: 0 to 255 each.
int ByteValue(int byte) { return int(int64_t(byte) * (1 << 23) + (1 << 22)); }

std::vector<int> gRandomValues;
size_t gRandomNext = 0;
int ScriptedRandom() { return gRandomNext < gRandomValues.size() ? gRandomValues[gRandomNext++] : 12345678; }

class SpeedrunTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        if (HasFatalFailure())
            return;
        game->SetDoLogging(true);
        BuildOperatorTable();
        RegisterLogicActionHandler(RunEngineScriptCommand);
        RegisterLogicActionHandler(RunGameScriptCommand);
        speedrun = player->GetComponent<SpeedrunComponent>();
        ASSERT_NE(speedrun, nullptr);
        NSteamworks::SetListener(&listener);
        AddFloor(120.0f);
        Settle();
    }

    void TearDown() override
    {
        if (hudFont != nullptr) {
            QuorvaneGameInternal::State(*game).fonts.gameFont = nullptr;
            hudFont.reset();
        }
        NSteamworks::SetListener(nullptr);
        SpeedrunComponent::randomSource = &rand;
        NSubroutineMgr::GetInstance()->Clear();
        PlayerTest::TearDown();
    }

    // The GL context moves the per-user folder: paths come from the game.
    std::string GhostPath(const char* id) const
    {
        NString path;
        SpeedrunComponent::GetGhostFilePath(NHashedString(id), path);
        return path.c_str();
    }

    // A ghost file for the course holding only a time.
    void WriteCourseTime(const NHashedString& course, float seconds)
    {
        SpeedrunComponent writer;
        writer.elapsed = seconds;
        ASSERT_TRUE(writer.WriteGhostFile(course));
    }

    // On the course, its timer stopped at the finish after elapsed seconds.
    void FinishAt(const char* course, float seconds)
    {
        speedrun->SetCourseState(false, false, NHashedString(""));
        speedrun->SetCourseState(true, true, NHashedString(course));
        speedrun->elapsed = seconds;
        speedrun->SetCourseState(true, false, NHashedString());
    }

    // The HUD strings queued in the in-game font this frame.
    std::vector<NFont::QueuedString> Queued(const char* text)
    {
        std::vector<NFont::QueuedString> found;
        NFont* font = game->GetDefaultInGameFont();
        for (uint32_t i = 0; font != nullptr && i < font->queue.count; ++i) {
            if (std::string(font->queue[i].text, size_t(font->queue[i].byteLength)) == text)
                found.push_back(font->queue[i]);
        }
        return found;
    }

    // The game's in-game font, which the game's start-up would make.
    void UseGameFont()
    {
        hudFont = std::make_unique<GameFont>();
        QuorvaneGameInternal::State(*game).fonts.gameFont = hudFont.get();
    }

    // The saved record of a run on OldArcadia at that time.
    static NDefFileNode SavedRun(const char* elapsed)
    {
        NDefFileNode node;
        node.dummy = false;
        node.name = NHashedString("Speedrun");
        node.values[NHashedString("OnCourse")] = NString("true");
        node.values[NHashedString("Elapsed")] = NString(elapsed);
        node.values[NHashedString("CourseID")] = NString("OldArcadia");
        return node;
    }

    SpeedrunComponent* speedrun = nullptr;
    UnlockListener listener;
    std::unique_ptr<NFont> hudFont;
};

// ---- Sampling -------------------------------------------------------------------------

TEST_F(SpeedrunTest, SamplesFollowTheMovingPlayerAtMostEveryTenthOfASecond)
{
    speedrun->SetCourseState(true, true, NHashedString("Run"));
    ASSERT_EQ(speedrun->recording.count, 1u) << "the timer's start";
    EXPECT_EQ(speedrun->recording[0].time, 0.0f);
    EXPECT_EQ(speedrun->recording[0].x, Position().x);

    // A minute standing still adds nothing; the first move adds one at once.
    Steps(3600);
    EXPECT_EQ(speedrun->recording.count, 1u);
    EXPECT_NEAR(speedrun->elapsed, 60.0f, 0.01f);
    Step({kRight});
    ASSERT_EQ(speedrun->recording.count, 2u);
    EXPECT_EQ(speedrun->recording[1].x, Position().x);
    EXPECT_EQ(speedrun->recording[1].facing, 2);
    const uint32_t walked = speedrun->recording.count;
    Steps(60, {kLeft});
    EXPECT_GE(speedrun->recording.count, walked + 8u);
    EXPECT_LE(speedrun->recording.count, walked + 10u) << "one a step only after 0.1 s";
    EXPECT_EQ(speedrun->recording[speedrun->recording.count - 1].facing, 1);
    for (uint32_t i = 1; i < speedrun->recording.count; ++i)
        EXPECT_LE(speedrun->recording[i - 1].time, speedrun->recording[i].time);

    // The rules, both strict, against the last sample at time 0, x 0.
    const struct {
        float elapsed;
        float x;
        bool taken;
    } cases[] = {
        {0.1f, 1.0f, false}, {0.1001f, 1.0f, true}, {1.0f, 0.0316f, false}, {1.0f, 0.0317f, true},
        {1.0f, 0.0f, false},
    };
    for (const auto& c : cases) {
        speedrun->recording.setSize(0);
        GhostSample last;
        last.time = 0.0f;
        last.x = 0.0f;
        last.y = 50.0f;
        speedrun->recording.push(last);
        speedrun->elapsed = c.elapsed;
        player->GetComponent<NSpatialComponent>()->GetCurrentState().position = NVec3(c.x, 50.0f, 0.0f);
        speedrun->RecordGhostSample(false, false);
        EXPECT_EQ(speedrun->recording.count, c.taken ? 2u : 1u) << c.elapsed << " s, x " << c.x;
        // Forced samples take no notice of either.
        speedrun->RecordGhostSample(true, false);
        EXPECT_EQ(speedrun->recording.count, c.taken ? 3u : 2u);
    }

    // Off the timer only "always" records.
    speedrun->SetCourseState(false, false, NHashedString(""));
    const uint32_t off = speedrun->recording.count;
    speedrun->RecordGhostSample(true, false);
    Steps(10, {kRight});
    EXPECT_EQ(speedrun->recording.count, off);
    speedrun->RecordGhostSample(false, true);
    EXPECT_EQ(speedrun->recording.count, off + 1);
    EXPECT_GE(speedrun->recording.capacity, SpeedrunComponent::kSampleCapacity) << "room kept";
}

// A place that is no number (a body flung by a broken step) is not
// recorded, forced or not: the file would keep it as some wrong whole unit,
// and as the last sample it would stop every later one from being taken.
TEST_F(SpeedrunTest, APlaceThatIsNoNumberIsNotRecordedAndSamplingGoesOn)
{
    const float nan = std::nanf("");
    const float inf = INFINITY;
    const struct {
        float x;
        float y;
    } cases[] = {{nan, 50.0f}, {inf, 50.0f}, {-inf, 50.0f}, {10.0f, nan}, {10.0f, inf}, {nan, -inf}};
    NSpatialComponent* spatial = player->GetComponent<NSpatialComponent>();
    speedrun->SetCourseState(true, true, NHashedString("Run"));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        speedrun->recording.setSize(0);
        GhostSample last;
        last.y = 50.0f;
        speedrun->recording.push(last);
        speedrun->elapsed = 1.0f;
        spatial->GetCurrentState().position = NVec3(c.x, c.y, 0.0f);
        speedrun->RecordGhostSample(false, false);
        speedrun->RecordGhostSample(true, false);
        speedrun->RecordGhostSample(false, true);
        EXPECT_EQ(speedrun->recording.count, 1u);

        // Back on a number, the next move is taken as ever.
        speedrun->elapsed = 2.0f;
        spatial->GetCurrentState().position = NVec3(20.0f, 50.0f, 0.0f);
        speedrun->RecordGhostSample(false, false);
        ASSERT_EQ(speedrun->recording.count, 2u);
        EXPECT_EQ(speedrun->recording[1].x, 20.0f);
        EXPECT_EQ(speedrun->recording[1].time, 2.0f);
    }
}

// ---- Course state ---------------------------------------------------------------------

TEST_F(SpeedrunTest, EnteringTimingFinishingAndLeavingACourse)
{
    // Deaths off a course are dropped when one is entered.
    PlayerInternal::State(*player).alive = true;
    player->Kill();
    EXPECT_EQ(speedrun->deaths, 1);
    PlayerInternal::State(*player).deathTimer = 0.0f;

    // The start region: no "Active", so no timer and no sample.
    speedrun->SetCourseState(true, false, NHashedString("OldArcadia"));
    EXPECT_TRUE(speedrun->onCourse);
    EXPECT_FALSE(speedrun->timerActive);
    EXPECT_EQ(speedrun->deaths, 0);
    EXPECT_EQ(speedrun->recording.count, 0u);
    EXPECT_NE(speedrun->sessionGUID, 0u);
    ASSERT_NE(speedrun->ghost, nullptr);
    EXPECT_EQ(speedrun->ghost->speedrun, speedrun);
    Steps(30);
    EXPECT_EQ(speedrun->elapsed, 0.0f);

    // The timed region, without a "Name": the course stays; a sample at 0.
    const uint32_t session = speedrun->sessionGUID;
    speedrun->SetCourseState(true, true, NHashedString(""));
    EXPECT_EQ(speedrun->courseId, NHashedString("OldArcadia"));
    ASSERT_EQ(speedrun->recording.count, 1u);
    EXPECT_EQ(speedrun->recording[0].time, 0.0f);
    Steps(30);
    EXPECT_NEAR(speedrun->elapsed, 0.5f, 0.001f);
    player->Kill();
    EXPECT_EQ(speedrun->deaths, 1) << "a death on the course counts";
    PlayerInternal::State(*player).deathTimer = 0.0f;

    // Moving on within the course keeps the run.
    speedrun->SetCourseState(true, true, NHashedString("OldArcadia"));
    EXPECT_EQ(speedrun->sessionGUID, session);
    EXPECT_NEAR(speedrun->elapsed, 0.5f, 0.001f);

    // The finish: the timer stops, a sample marks it, and the ghost goes.
    const uint32_t samples = speedrun->recording.count;
    speedrun->SetCourseState(true, false, NHashedString("OldArcadia"));
    EXPECT_EQ(speedrun->recording.count, samples + 1);
    EXPECT_EQ(speedrun->ghost, nullptr);
    const float finished = speedrun->elapsed;
    Steps(30);
    EXPECT_EQ(speedrun->elapsed, finished);

    // Leaving the course clears it.
    speedrun->SetCourseState(false, false, NHashedString(""));
    EXPECT_FALSE(speedrun->onCourse);
    EXPECT_FALSE(SpeedrunComponent::IsCourse(speedrun->courseId));
    EXPECT_EQ(speedrun->sessionGUID, 0u);
    EXPECT_EQ(speedrun->elapsed, 0.0f) << "a change of course resets the run";

    // Stopping a timer that never ran keeps the ghost; leaving deletes it.
    speedrun->SetCourseState(true, true, NHashedString("OldArcadia"));
    speedrun->SetCourseState(true, false, NHashedString(""));
    EXPECT_NE(speedrun->ghost, nullptr);
    speedrun->SetCourseState(false, false, NHashedString(""));
    EXPECT_EQ(speedrun->ghost, nullptr);
}

TEST_F(SpeedrunTest, ASessionIdIsNeverZeroNorTheOneBefore)
{
    SpeedrunComponent::randomSource = &ScriptedRandom;
    // Four zero bytes, then 12 34 56 78; on the next course 12 34 56 78
    // again, then 9A BC DE F0.
    gRandomValues = {ByteValue(0),    ByteValue(0),    ByteValue(0),    ByteValue(0),    ByteValue(0x12),
                     ByteValue(0x34), ByteValue(0x56), ByteValue(0x78), ByteValue(0x12), ByteValue(0x34),
                     ByteValue(0x56), ByteValue(0x78), ByteValue(0x9A), ByteValue(0xBC), ByteValue(0xDE),
                     ByteValue(0xF0), 2147483647,      2147483647,      2147483647,      2147483647};
    gRandomNext = 0;
    speedrun->SetCourseState(true, false, NHashedString("A"));
    EXPECT_EQ(speedrun->sessionGUID, 0x12345678u);
    EXPECT_EQ(game->HACK_GetSessionGUID(), 0x12345678u);
    speedrun->SetCourseState(false, false, NHashedString(""));
    speedrun->SetCourseState(true, false, NHashedString("A"));
    EXPECT_EQ(speedrun->sessionGUID, 0x9ABCDEF0u) << "not the session just left";
    speedrun->ResetRun();
    EXPECT_EQ(speedrun->sessionGUID, 0xFFFFFFFFu) << "the largest values stay in their byte";
}

TEST_F(SpeedrunTest, AnEntityDeletedForTheSessionStaysGoneUntilTheCourseIsLeft)
{
    // A definition with a GUID, and an entity built from it.
    NDefFileNode definition;
    definition.dummy = false;
    NDefFileNode guid;
    guid.dummy = false;
    guid.name = NHashedString("GUID");
    guid.values.insert(NString("00000077"), NHashedString("GUID"));
    definition.children.push(guid);
    ASSERT_TRUE(SaveBinaryDefFile(definition, (resources + "Gem.ydd").c_str()));
    NStreamMgr::GetInstance()->AddFolder(resources.c_str());
    const NHashedString gem("Gem.ydd");
    NEntity* entity = new NEntity();
    entity->AddComponent<NGUIDComponent>()->SetGUID(0x77);
    entity->AddComponent<NDeleteComponent>();

    speedrun->SetCourseState(true, false, NHashedString("OldArcadia"));
    NLogicCore::RunAction(NString("delete Self semiperm"), entity->GetHandle(), NHandle());
    NEntityFactory::SaveEntity(entity);
    delete entity;
    EXPECT_FALSE(NEntityFactory::AllowEntityCreation(gem));
    speedrun->SetCourseState(true, true, NHashedString(""));
    speedrun->SetCourseState(true, false, NHashedString(""));
    EXPECT_FALSE(NEntityFactory::AllowEntityCreation(gem)) << "the same run goes on";
    speedrun->SetCourseState(false, false, NHashedString(""));
    EXPECT_TRUE(NEntityFactory::AllowEntityCreation(gem)) << "back once the course is left";
    speedrun->SetCourseState(true, false, NHashedString("OldArcadia"));
    EXPECT_TRUE(NEntityFactory::AllowEntityCreation(gem)) << "and in the next run";
}

// ---- The timer ------------------------------------------------------------------------

TEST_F(SpeedrunTest, ThePlayersStepsRunTheTimerButNotDuringTransitions)
{
    speedrun->SetCourseState(true, true, NHashedString("Run"));
    Steps(60);
    EXPECT_NEAR(speedrun->elapsed, 1.0f, 0.0001f);

    for (const char* channel : {"Room Transition", "Door Transition"}) {
        NSubroutineMgr::GetInstance()->Start(new EndlessTransition(), NHashedString(channel), 0);
        ASSERT_TRUE(player->IsInTransition()) << channel;
        const float before = speedrun->elapsed;
        Steps(20);
        EXPECT_EQ(speedrun->elapsed, before) << channel;
        NSubroutineMgr::GetInstance()->StopChannel(NHashedString(channel));
    }
    Steps(6);
    EXPECT_NEAR(speedrun->elapsed, 1.1f, 0.0001f);

    // Only the timer flag runs it.
    speedrun->SetCourseState(true, false, NHashedString(""));
    Steps(6);
    EXPECT_NEAR(speedrun->elapsed, 1.1f, 0.0001f);
}

TEST_F(SpeedrunTest, TheHUDShowsTheTimeOnACourseUnlessADialogueShows)
{
    UseGameFont();
    Step();
    EXPECT_TRUE(Queued("00:00.000").empty()) << "off a course";
    speedrun->SetCourseState(true, false, NHashedString("Run"));
    speedrun->elapsed = 83.456f;
    Step();
    // Eight dark copies one unit around the white text, which comes last:
    // readable over light stone as over the sky.
    const std::vector<NFont::QueuedString> timer = Queued("01:23.456");
    ASSERT_EQ(timer.size(), 9u) << "the outline and the text";
    for (size_t i = 0; i + 1 < timer.size(); ++i) {
        EXPECT_EQ(timer[i].topColor, 0xFF000000u) << i;
        EXPECT_LE(std::fabs(timer[i].x - 16.0f) + std::fabs(timer[i].y - 16.0f), 2.0f) << i;
        EXPECT_FALSE(timer[i].x == 16.0f && timer[i].y == 16.0f) << i;
    }
    EXPECT_EQ(timer.back().x, 16.0f);
    EXPECT_EQ(timer.back().y, 16.0f);
    EXPECT_EQ(timer.back().topColor, 0xFFFFFFFFu);
    EXPECT_EQ(timer.back().scaleX, 1.0f);
    EXPECT_EQ(timer.back().wrapWidth, 0.0f);

    speedrun->elapsed = 3600.5f;
    Step();
    EXPECT_EQ(Queued("60:00.500").size(), 9u);

    // The status screen is a dialogue: the timer makes way.
    Step({kStatus});
    Step();
    ASSERT_FALSE(player->GetComponent<NDialogConsumerComponent>()->text.IsEmpty());
    EXPECT_EQ(player->GetComponent<NDialogProviderComponent>()->columns, 18) << "the course's own status screen";
    EXPECT_EQ(player->GetComponent<NDialogProviderComponent>()->textLines, 7);
    EXPECT_EQ(player->GetComponent<NDialogProviderComponent>()->minimumLines, 7);
    EXPECT_TRUE(Queued("60:00.500").empty());
}

TEST_F(SpeedrunTest, EachTimerPieceIsOneIntegerConversionOrItsDefault)
{
    // The engine's strings hold the three pieces.
    ASSERT_TRUE(NStreamMgr::GetInstance()->AddPackFile(kEnginePack)) << "no engine pack at " << kEnginePack;
    NLocMgr* strings = NLocMgr::GetInstance();
    strings->AddStringFile("General.txt");
    strings->SetDefaultPath("", false);
    {
        LogCapture log;
        SpeedrunComponent shipped;
        EXPECT_STREQ(shipped.timerFormat[0].c_str(), "%02d:");
        EXPECT_STREQ(shipped.timerFormat[1].c_str(), "%02d");
        EXPECT_STREQ(shipped.timerFormat[2].c_str(), ".%03d");
        EXPECT_EQ(log.CountLinesWith({"DialogHints"}), 0);
    }

    const NHashedString general("General");
    const NHashedString hints("DialogHints");
    strings->ReplaceInString(general, hints, NHashedString("Minutes"), NString("%02d:"), NString("%d min "));
    strings->ReplaceInString(general, hints, NHashedString("Seconds"), NString("%02d"), NString("%02d%n"));
    strings->ReplaceInString(general, hints, NHashedString("Millisecs"), NString(".%03d"), NString(".%03d %s"));
    LogCapture log;
    SpeedrunComponent changed;
    changed.elapsed = 83.456f;
    EXPECT_STREQ(changed.timerFormat[0].c_str(), "%d min ");
    EXPECT_STREQ(changed.timerFormat[1].c_str(), "%02d");
    EXPECT_STREQ(changed.timerFormat[2].c_str(), ".%03d");
    EXPECT_EQ(log.CountLinesWith({"DialogHints Seconds", "%02d%n"}), 1);
    EXPECT_EQ(log.CountLinesWith({"DialogHints Millisecs"}), 1);
    strings->ClearOverrides();
}

// ---- Bests and commits ----------------------------------------------------------------

TEST_F(SpeedrunTest, ABestBeatsTheOnlineTheFileOrTheCachedTimeInThatOrder)
{
    const NHashedString course("Best");
    const struct {
        const char* name;
        float online;
        bool answered;
        float file;    // 0: no file
        float cached;  // 0: none
        float elapsed;
        bool best;
    } cases[] = {
        {"nothing stored", -1.0f, false, 0.0f, 0.0f, 99.0f, true},
        {"a tie with the file", -1.0f, false, 10.0f, 0.0f, 10.0f, false},
        {"slower than the file", -1.0f, false, 10.0f, 0.0f, 10.5f, false},
        {"faster than the file", -1.0f, false, 10.0f, 0.0f, 9.5f, true},
        {"the file before the cache", -1.0f, false, 20.0f, 5.0f, 9.5f, true},
        {"the cache without a file", -1.0f, false, 0.0f, 9.0f, 9.5f, false},
        {"the online best first", 9.0f, false, 20.0f, 0.0f, 9.5f, false},
        {"an online answer of none", 0.0f, true, 5.0f, 5.0f, 9.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        remove(GhostPath("Best").c_str());
        speedrun->bestTimes.clear();
        if (c.file > 0.0f)
            WriteCourseTime(course, c.file);
        if (c.cached > 0.0f)
            speedrun->bestTimes[course].time = c.cached;
        FinishAt("Best", c.elapsed);
        speedrun->onlineBest = c.online;
        speedrun->onlineAnswerReceived = c.answered;
        EXPECT_EQ(speedrun->IsSpeedrunBest(), c.best);
        EXPECT_EQ(game->HACK_IsSpeedrunBest(), c.best) << "the script condition";
    }

    // The file's time lowers the cached best; deleting the file keeps it.
    speedrun->onlineBest = -1.0f;
    speedrun->onlineAnswerReceived = false;
    speedrun->bestTimes.clear();
    WriteCourseTime(course, 12.0f);
    FinishAt("Best", 12.5f);
    EXPECT_FALSE(speedrun->IsSpeedrunBest());
    EXPECT_EQ(speedrun->GetCachedBestTime(course), 12.0f);
    remove(GhostPath("Best").c_str());
    EXPECT_FALSE(speedrun->IsSpeedrunBest()) << "the cached best still counts";
    FinishAt("Best", 11.5f);
    EXPECT_TRUE(speedrun->IsSpeedrunBest());

    // Never while running, off a course or without a course.
    speedrun->SetCourseState(true, true, NHashedString(""));
    EXPECT_FALSE(speedrun->IsSpeedrunBest());
    speedrun->SetCourseState(false, false, NHashedString(""));
    EXPECT_FALSE(speedrun->IsSpeedrunBest());
    speedrun->onCourse = true;
    EXPECT_FALSE(speedrun->IsSpeedrunBest()) << "no course id";
    speedrun->onCourse = false;
}

TEST_F(SpeedrunTest, AFinishTellsItsTimeAndWhetherItIsABestOnce)
{
    UseGameFont();
    NLocMgr* strings = NLocMgr::GetInstance();
    const std::string newBest = strings->GetString(NHashedString("QuorvaneGame"), NHashedString("Speedrun"),
                                                   NHashedString("NewBest")).c_str();
    const std::string best = strings->GetString(NHashedString("QuorvaneGame"), NHashedString("Speedrun"),
                                                NHashedString("Best")).c_str();
    remove(GhostPath("Notice").c_str());
    speedrun->bestTimes.clear();
    // The notice of one finish, as the HUD draws it under the timer.
    const auto finish = [&](float seconds, const char* what) {
        SCOPED_TRACE(what);
        FinishAt("Notice", seconds);
        speedrun->IsSpeedrunBest();
        const std::string notice = speedrun->finishNotice.c_str();
        // The finish line asks on every step the player touches it.
        speedrun->finishNotice = NString("");
        speedrun->IsSpeedrunBest();
        EXPECT_TRUE(speedrun->finishNotice.IsEmpty()) << "one notice a finish";
        speedrun->finishNotice = NString(notice.c_str());
        hudFont->queue.setSize(0);
        speedrun->Update(TICKGROUP_GAME_FRAME, 0.0f);
        // Eight dark copies around the white text, which comes last.
        const std::vector<NFont::QueuedString> drawn = Queued(notice.c_str());
        EXPECT_EQ(drawn.size(), 9u) << "outline and text: " << notice;
        for (size_t i = 0; i + 1 < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].topColor, 0xFF000000u) << i;
            EXPECT_LE(std::fabs(drawn[i].x - 16.0f) + std::fabs(drawn[i].y - 32.0f), 2.0f) << i;
        }
        if (!drawn.empty()) {
            EXPECT_EQ(drawn.back().topColor, 0xFFFFFFFFu);
            EXPECT_EQ(drawn.back().x, 16.0f);
            EXPECT_EQ(drawn.back().y, 32.0f);
        }
        return notice;
    };

    const std::string first = finish(12.5f, "the first run");
    EXPECT_NE(first.find("00:12.500"), std::string::npos) << first;
    EXPECT_NE(first.find(newBest), std::string::npos) << first;
    speedrun->CommitRun();

    const std::string slower = finish(14.25f, "a slower run");
    EXPECT_NE(slower.find("00:14.250"), std::string::npos) << slower;
    EXPECT_EQ(slower.find(newBest), std::string::npos) << slower;
    EXPECT_NE(slower.find(best + " 00:12.500"), std::string::npos) << "the best it missed: " << slower;

    // Still there after five seconds of steps, gone after ten; a run that
    // starts takes it away.
    for (int step = 0; step < 300; ++step)
        speedrun->Update(TICKGROUP_GAME_FIXED, 1.0f / 60.0f);
    hudFont->queue.setSize(0);
    speedrun->Update(TICKGROUP_GAME_FRAME, 0.0f);
    EXPECT_FALSE(Queued(slower.c_str()).empty()) << "five seconds is too short to read it";
    for (int step = 0; step < 301; ++step)
        speedrun->Update(TICKGROUP_GAME_FIXED, 1.0f / 60.0f);
    hudFont->queue.setSize(0);
    speedrun->Update(TICKGROUP_GAME_FRAME, 0.0f);
    EXPECT_TRUE(Queued(slower.c_str()).empty());
    finish(13.0f, "a third run");
    speedrun->SetCourseState(true, true, NHashedString("Notice"));
    EXPECT_LE(speedrun->finishNoticeSeconds, 0.0f);
    remove(GhostPath("Notice").c_str());
}

// The best a run missed is read back from the course's ghost file in whole
// milliseconds; the notice shows that count, not the millisecond below it
// (2899 ms as a float is 2.89899993 s). The run itself, 2.899998 s as a
// course's steps summed it, shows the millisecond it has reached.
TEST_F(SpeedrunTest, TheBestAFinishMissedShowsTheMillisecondsItsFileKeeps)
{
    const std::string best = NLocMgr::GetInstance()
                                 ->GetString(NHashedString("QuorvaneGame"), NHashedString("Speedrun"),
                                             NHashedString("Best"))
                                 .c_str();
    remove(GhostPath("Millis").c_str());
    speedrun->bestTimes.clear();
    const float stepped = 2.899998f;
    FinishAt("Millis", stepped);
    ASSERT_TRUE(speedrun->IsSpeedrunBest());
    speedrun->CommitRun();

    FinishAt("Millis", stepped);
    EXPECT_FALSE(speedrun->IsSpeedrunBest()) << "the file's 2.899 s is faster";
    const std::string notice = speedrun->finishNotice.c_str();
    EXPECT_NE(notice.find("00:02.899  " + best + " 00:02.899"), std::string::npos) << notice;
    remove(GhostPath("Millis").c_str());
}

TEST_F(SpeedrunTest, OnlyARunThatBeatsTheBestReplacesItAndItsGhost)
{
    const NHashedString course("OldArcadia");
    QuorvaneGameInternal::State(*game).campaignPrefix = "HXB_";
    FinishAt("OldArcadia", 20.0f);
    speedrun->CommitRun();
    EXPECT_EQ(speedrun->GetCachedBestTime(course), 20.0f);
    EXPECT_EQ(listener.unlocked.count("ACH_SPEEDRUN_1"), 1u);
    const std::string first = programtest::ReadTextFile(GhostPath("OldArcadia"));
    ASSERT_GE(first.size(), 20u);
    EXPECT_EQ(uint8_t(first[8]) | uint8_t(first[9]) << 8, 20000 & 0xFFFF) << "20,000 ms";

    for (float slower : {25.0f, 20.0f}) {
        FinishAt("OldArcadia", slower);
        speedrun->recording.push(GhostSample());
        speedrun->CommitRun();
        EXPECT_EQ(speedrun->GetCachedBestTime(course), 20.0f) << slower;
        EXPECT_EQ(programtest::ReadTextFile(GhostPath("OldArcadia")), first) << slower;
    }
    FinishAt("OldArcadia", 15.0f);
    speedrun->CommitRun();
    EXPECT_EQ(speedrun->GetCachedBestTime(course), 15.0f);
    EXPECT_NE(programtest::ReadTextFile(GhostPath("OldArcadia")), first);

    // Nothing while running, off a course or without one.
    const std::string best = programtest::ReadTextFile(GhostPath("OldArcadia"));
    speedrun->SetCourseState(true, true, NHashedString(""));
    speedrun->elapsed = 1.0f;
    speedrun->CommitRun();
    speedrun->SetCourseState(false, false, NHashedString(""));
    speedrun->elapsed = 1.0f;
    speedrun->CommitRun();
    EXPECT_EQ(speedrun->GetCachedBestTime(course), 15.0f);
    EXPECT_EQ(programtest::ReadTextFile(GhostPath("OldArcadia")), best);
}

TEST_F(SpeedrunTest, RacingAGhostAndFinishingAheadUnlocksItsAchievement)
{
    FinishAt("OldArcadia", 30.0f);
    GhostSample end;
    end.time = 31.0f;
    speedrun->playback.push(end);
    speedrun->IsSpeedrunBest();
    EXPECT_EQ(listener.unlocked.count("ACH_SPEEDRUN_GHOST"), 0u) << "not racing";
    speedrun->racingLeaderboardGhost = true;
    speedrun->elapsed = 31.0f;
    speedrun->IsSpeedrunBest();
    EXPECT_EQ(listener.unlocked.count("ACH_SPEEDRUN_GHOST"), 0u) << "level with it";
    speedrun->elapsed = 30.0f;
    speedrun->IsSpeedrunBest();
    EXPECT_EQ(listener.unlocked.count("ACH_SPEEDRUN_GHOST"), 1u);
    speedrun->racingLeaderboardGhost = false;
}

// ---- Equipment ------------------------------------------------------------------------

TEST_F(SpeedrunTest, OnACourseItsEquipmentStandsForThePlayersPowerups)
{
    const struct {
        const char* key;
        bool onCourseKey;
    } keys[] = {
        {"Powerup_00020002", true}, {"POWERUP_00020002", true}, {"powerup_0002000z", true},
        {"Powerup_0002000", false}, {"Powerup_000200020", false}, {"Powerups00020002", false},
    };
    for (const auto& k : keys) {
        EXPECT_FALSE(speedrun->IsCoursePowerupKey(NHashedString(k.key))) << "off a course: " << k.key;
        speedrun->SetCourseState(true, false, NHashedString("OldArcadia"));
        EXPECT_EQ(speedrun->IsCoursePowerupKey(NHashedString(k.key)), k.onCourseKey) << k.key;
        speedrun->SetCourseState(false, false, NHashedString(""));
    }

    // The player's own boots do not count on the course.
    player->GrantPowerup(Player::kDoubleJumpBoots, true);
    speedrun->SetCourseState(true, false, NHashedString("OldArcadia"));
    EXPECT_FALSE(player->HasPowerup(Player::kDoubleJumpBoots, false));
    EXPECT_EQ(player->GetComponent<NPhysicsComponent>()->GetJumpCount(), 1) << "applied on entering";
    player->RefreshProgressState();
    NLogicCore::RunAction(NString("speedrun grant 2g002"), NHandle(), NHandle());
    EXPECT_TRUE(speedrun->HasCoursePowerup(0x20002u)) << "non-hexadecimal characters count as 0";
    NLogicCore::RunAction(NString("speedrun grant 1000a"), NHandle(), NHandle());
    EXPECT_TRUE(speedrun->HasCoursePowerup(0x1000Au)) << "an id with a letter after its digits";
    EXPECT_TRUE(player->HasPowerup(Player::kDoubleJumpBoots, false));
    GenericData value;
    ASSERT_TRUE(player->GetDataComponent()->GetDatum(NHashedString("POWERUP_00020002"), value));
    EXPECT_TRUE(value.data.boolValue);
    ASSERT_TRUE(player->GetDataComponent()->GetDatum(NHashedString("Powerup_00030001"), value));
    EXPECT_FALSE(value.data.boolValue) << "answered by the course, though never stored";
    NLogicCore::RunAction(NString("speedrun clear"), NHandle(), NHandle());
    EXPECT_FALSE(player->HasPowerup(Player::kDoubleJumpBoots, false));

    // Off the course the player's own are back.
    speedrun->SetCourseState(false, false, NHashedString(""));
    EXPECT_TRUE(player->HasPowerup(Player::kDoubleJumpBoots, false));
    EXPECT_EQ(player->GetComponent<NPhysicsComponent>()->GetJumpCount(), 2);

    // A reset off a course empties the equipment, gives back one jump (not
    // above the allowed two) and ends the coffee boost.
    speedrun->GrantCoursePowerup(NString("30001"));
    player->GetComponent<NPhysicsComponent>()->SetJumpsLeft(0);
    CoffeeComponent* coffee = player->GetComponent<CoffeeComponent>();
    coffee->Caffeinate();
    speedrun->ResetRun();
    EXPECT_FALSE(speedrun->HasCoursePowerup(0x30001u));
    EXPECT_EQ(player->GetComponent<NPhysicsComponent>()->GetJumpsLeft(), 1);
    EXPECT_EQ(coffee->boostTimer, 0.0f);
    speedrun->ResetRun();
    speedrun->ResetRun();
    EXPECT_EQ(player->GetComponent<NPhysicsComponent>()->GetJumpsLeft(), 2);
}

// ---- Saving ---------------------------------------------------------------------------

TEST_F(SpeedrunTest, ARunSavedOnACourseComesBackWithoutItsGhostOrUpload)
{
    speedrun->bestTimes[NHashedString("Zeta")].time = 44.5f;
    speedrun->bestTimes[NHashedString("Alpha")].time = 61.25f;
    speedrun->SetCourseState(true, true, NHashedString("OldArcadia"));
    speedrun->GrantCoursePowerup(NString("30001"));
    speedrun->GrantCoursePowerup(NString("20002"));
    Steps(30, {kRight});
    PlayerInternal::State(*player).alive = true;
    player->Kill();
    PlayerInternal::State(*player).deathTimer = 0.0f;
    const uint32_t session = speedrun->sessionGUID;
    const float elapsed = speedrun->elapsed;
    const uint32_t samples = speedrun->recording.count;
    ASSERT_GE(samples, 3u);
    const GhostSample last = speedrun->recording[samples - 1];

    player->SaveCheckpoint(player->GetHandle(), false);
    const std::string temp = programtest::ReadTextFile(GhostPath("Temp Ghost"));
    ASSERT_EQ(temp.size(), 20u + 12u * samples) << "the run so far, beside the save";

    NSerialResource::GetInstance()->Load(game->GetSaveFilePath().c_str());
    const NDefFileNode& saved =
        NSerialResource::GetInstance()->GetSerialNode(Player::kGUID).GetChildByName(NHashedString("Speedrun"));
    ASSERT_FALSE(saved.dummy);
    EXPECT_STREQ(saved.GetKeyValue(NHashedString("OnCourse")).c_str(), "true");
    EXPECT_STREQ(saved.GetKeyValue(NHashedString("TimerActive")).c_str(), "true");
    EXPECT_STREQ(saved.GetKeyValue(NHashedString("CourseID")).c_str(), "OldArcadia");
    EXPECT_STREQ(saved.GetKeyValue(NHashedString("Deaths")).c_str(), "1");
    EXPECT_STREQ(saved.GetKeyValue(NHashedString("SessionGUID")).c_str(), FormatTempString("%08x", session));
    EXPECT_STREQ(saved.GetKeyValue(NHashedString("Elapsed")).c_str(), FormatTempString("%f", double(elapsed)));
    EXPECT_STREQ(saved.GetKeyValue(NHashedString("SavedTime")).c_str(), "-1.000000");
    EXPECT_STREQ(saved.GetKeyValue(NHashedString("LastEvent")).c_str(), "0");
    std::vector<std::string> children;
    for (uint32_t i = 0; i < saved.children.count; ++i) {
        const NDefFileNode& child = saved.children[i];
        children.push_back(std::string(NameText(child.name)) + " " +
                           (child.values.exists(NHashedString("Powerup"))
                                ? child.GetKeyValue(NHashedString("Powerup")).c_str()
                                : child.GetKeyValue(NHashedString("CourseID")).c_str()));
    }
    const bool zetaFirst = NHashedString("Zeta") < NHashedString("Alpha");
    const std::vector<std::string> expected = {"Equipment 00020002", "Equipment 00030001",
                                               zetaFirst ? "Result Zeta" : "Result Alpha",
                                               zetaFirst ? "Result Alpha" : "Result Zeta"};
    EXPECT_EQ(children, expected) << "equipment by id, results by the course's name id";

    // The next start of the game restores the run from the save and the
    // temporary ghost, but it is no longer offered to the leaderboards and
    // shows no ghost until the course is entered again.
    NEntity restarted;
    SpeedrunComponent* restored = restarted.AddComponent<SpeedrunComponent>();
    restored->playback.push(GhostSample());
    restored->LoadSerialData(NSerialResource::GetInstance()->GetSerialNode(Player::kGUID));
    EXPECT_TRUE(restored->onCourse);
    EXPECT_TRUE(restored->timerActive);
    EXPECT_FALSE(restored->eligibleForUpload);
    EXPECT_EQ(restored->sessionGUID, session);
    EXPECT_EQ(restored->deaths, 1);
    EXPECT_NEAR(restored->elapsed, elapsed, 0.000001f);
    EXPECT_EQ(restored->courseId, NHashedString("OldArcadia"));
    EXPECT_TRUE(restored->HasCoursePowerup(0x20002u));
    EXPECT_TRUE(restored->HasCoursePowerup(0x30001u));
    ASSERT_EQ(restored->recording.count, samples);
    EXPECT_EQ(restored->recording[samples - 1].x, floorf(last.x + 0.5f)) << "as the file keeps it";
    EXPECT_EQ(restored->playback.count, 0u);
    ASSERT_NE(restored->ghost, nullptr);
    EXPECT_EQ(restored->ghost->speedrun, restored);
    EXPECT_EQ(restored->GetCachedBestTime(NHashedString("Alpha")), 61.25f);
    EXPECT_EQ(restored->GetCachedBestTime(NHashedString("Zeta")), 44.5f);
}

// Quitting to the title mid-run reloads the world from the save, and
// Continue reloads it again: each time the player's run is first reset in
// place, which marks a new start of its timer where the player stands. The
// run that comes back is the saved one: its time and, from the temporary
// ghost beside the save, its samples from the course's start on, so a best
// it goes on to make keeps the whole run in its ghost file.
TEST_F(SpeedrunTest, TheTitleAndContinueBringBackTheSavedRunsSamples)
{
    speedrun->SetCourseState(true, true, NHashedString("OldArcadia"));
    Steps(30, {kRight});
    player->SaveCheckpoint(player->GetHandle(), false);
    const float savedElapsed = speedrun->elapsed;
    std::vector<GhostSample> saved(speedrun->recording.items, speedrun->recording.items + speedrun->recording.count);
    ASSERT_GE(saved.size(), 3u);
    // Played on after the save, then quit: the title saves the resume point
    // only.
    Steps(30, {kRight});
    ASSERT_GT(speedrun->recording.count, saved.size());

    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "the title" : "Continue");
        game->ReloadWorld(save);
        EXPECT_TRUE(speedrun->onCourse);
        EXPECT_NEAR(speedrun->elapsed, savedElapsed, 0.000001f) << "as the save keeps it";
        ASSERT_EQ(speedrun->recording.count, saved.size());
        for (size_t i = 0; i < saved.size(); ++i) {
            EXPECT_EQ(speedrun->recording[uint32_t(i)].time, saved[i].time) << i;
            EXPECT_EQ(speedrun->recording[uint32_t(i)].roomX, saved[i].roomX) << i;
            EXPECT_EQ(speedrun->recording[uint32_t(i)].x, floorf(saved[i].x + 0.5f)) << i;
        }
    }
}

TEST_F(SpeedrunTest, ADamagedSavedTimeDropsTheRunButNotTheResults)
{
    for (const char* elapsed : {"nan", "inf", "-1.5", "360001.0", "12.5"}) {
        SCOPED_TRACE(elapsed);
        speedrun->SetCourseState(false, false, NHashedString(""));
        speedrun->bestTimes.clear();
        NDefFileNode node = SavedRun(elapsed);
        NDefFileNode result;
        result.dummy = false;
        result.name = NHashedString("Result");
        result.values[NHashedString("CourseID")] = NString("OldArcadia");
        result.values[NHashedString("Elapsed")] = NString("30.5");
        result.values[NHashedString("Deaths")] = NString("2");
        result.values[NHashedString("Collectables")] = NString("7");
        node.children.push(result);
        speedrun->ReadDef(node);
        const bool kept = std::string(elapsed) == "12.5";
        EXPECT_EQ(speedrun->onCourse, kept);
        EXPECT_EQ(speedrun->elapsed, kept ? 12.5f : speedrun->elapsed);
        EXPECT_EQ(speedrun->GetCachedBestTime(NHashedString("OldArcadia")), 30.5f);
        EXPECT_EQ(speedrun->bestTimes[NHashedString("OldArcadia")].deaths, 2);
        EXPECT_EQ(speedrun->bestTimes[NHashedString("OldArcadia")].collectables, 7);
    }
}

// A race sets the respawn checkpoint at the course's start; once the course
// is left (its pad, the hall's door), a death comes back where the player
// last came in, not on the course. On the course a death starts the run
// again through the course's own teleport, whatever the checkpoint (here
// without the course's map, whose start entity it would stand on, the
// teleport lands mid-room).
TEST_F(SpeedrunTest, ACheckpointSetOnACourseIsNotWhereADeathOffItReturns)
{
    NEntity start;
    NSpatialComponent* startPlace = start.AddComponent<NSpatialComponent>();
    startPlace->GetCurrentState().position = NVec3(40.0f, 100.0f, 0.0f);
    const struct {
        const char* what;
        bool staysOnCourse;
        float respawnX;
    } cases[] = {
        {"off the course", false, 90.0f},
        {"on the course", true, 128.0f},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        speedrun->SetCourseState(true, true, NHashedString("OldArcadia"));
        player->SaveCheckpoint(start.GetHandle(), false);
        EXPECT_TRUE(player->GetCheckpointOnCourse());
        if (!test.staysOnCourse)
            speedrun->SetCourseState(false, false, NHashedString(""));
        // Where the player came in: the resume point.
        player->GetComponent<NSpatialComponent>()->GetCurrentState().position = NVec3(90.0f, 100.0f, 0.0f);
        player->SaveCheckpoint(player->GetHandle(), false);
        speedrun->elapsed = 12.5f;
        PlayerInternal::State(*player).alive = true;
        player->Kill();
        player->Respawn();
        EXPECT_NEAR(player->GetComponent<NSpatialComponent>()->GetCurrentState().position.x, test.respawnX, 0.01f);
        EXPECT_EQ(player->GetCheckpointOnCourse(), test.staysOnCourse);
        if (!test.staysOnCourse) {
            EXPECT_NEAR(player->GetCheckpointPosition(false).x, test.respawnX, 0.01f);
        }
        EXPECT_EQ(speedrun->elapsed, test.staysOnCourse ? 0.0f : 12.5f) << "the run starts again";
        EXPECT_EQ(speedrun->finishNoticeSeconds > 0.0f, test.staysOnCourse) << "and the HUD says so";
        speedrun->SetCourseState(false, false, NHashedString(""));
    }
}

TEST_F(SpeedrunTest, ASavedRunAtTheMostDeathsStaysThereOnTheNextDeath)
{
    NDefFileNode node = SavedRun("12.5");
    node.values[NHashedString("Deaths")] = NString("2147483647");
    speedrun->ReadDef(node);
    ASSERT_TRUE(speedrun->onCourse);
    ASSERT_EQ(speedrun->deaths, INT32_MAX);
    PlayerInternal::State(*player).alive = true;
    player->Kill();
    EXPECT_EQ(speedrun->deaths, INT32_MAX);
}

}  // namespace
}  // namespace playertest
