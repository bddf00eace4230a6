// The game's console words through the console's own dispatch, with what
// they print read back from the console, and the "QuickStart" switch in both
// command-line passes, followed through the room world's recorded calls, the
// player's place and the save file.

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/ZuvuvEvedo.h"
#include "engine/audio/ZuvuvEvedoSong.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/Entity.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/tests/LogCapture.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/shell/EngineComponents.h"
#include "game/actors/Player.h"
#include "game/app/DebugStart.h"
#include "game/app/GameComponentFactory.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/modes/RandomizerComponent.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/world/RoomTravel.h"
#include "game/world/tests/WorldTestSupport.h"
#include "game/actors/PlayerInternal.h"

namespace {

using namespace apptest;
using programtest::PathExists;

// The powerup ids "power all" grants and "power none" takes back, each checked one by one. The
// grant of 0x10003 is checked as absent, so not every id of a group belongs here.
const uint32_t kTogether[] = {0x10001, 0x10002, 0x20001, 0x20002, 0x20003, 0x30001, 0x40001,
                              0x50001, 0x60001, 0x60002, 0x70001, 0x80001, 0x80002, 0x90001};

// Registers the console words and builds the game objects, so each test has a player with a
// physics component. SetUp stops at an assert if either is missing.
class GameConsoleTest : public QuorvaneGameTest {
protected:
    void SetUp() override
    {
        QuorvaneGameTest::SetUp();
        game->RegisterConsoleCommands();
        BuildGameObjects();
        ASSERT_NE(game->GetPlayer(), nullptr);
        player = game->GetPlayer();
        physics = player->GetComponent<NPhysicsComponent>();
        ASSERT_NE(physics, nullptr);
    }

    void TearDown() override
    {
        // When the fixture installed its own camera as mainCamera, that pointer is cleared before
        // the delete, so the base TearDown never finds the game holding a deleted camera.
        if (ownedCamera != nullptr && game->mainCamera == ownedCamera)
            game->mainCamera = nullptr;
        delete ownedCamera;
        QuorvaneGameTest::TearDown();
    }

    // Runs a line as the console does; what it printed after the echo.
    std::vector<std::string> Run(const std::string& line)
    {
        // A marker line is printed first, and the last marker in the buffer is taken as this run's
        // start. The echo of the line must follow the marker, and every line after the echo is
        // returned.
        ConsolePrint("<<mark>>");
        game->ExecuteConsoleLine(line.c_str());
        int start = -1;
        // The whole buffer is scanned and later hits replace earlier ones, so the marker of an
        // earlier Run still on screen is not mistaken for this one.
        for (int i = 0; i < NGameConsole::kOutputLineCount; ++i) {
            if (std::string(game->console.GetOutputLine(i)) == "<<mark>>")
                start = i;
        }
        std::vector<std::string> lines;
        // The marker may have scrolled out of the buffer, or be its last line. Then the output
        // cannot be read whole, so the test fails instead of returning a partial list.
        if (start < 0 || start + 1 >= NGameConsole::kOutputLineCount) {
            ADD_FAILURE() << "too much printed by " << line;
            return lines;
        }
        // The console echoes each run line as "> " followed by the line itself.
        EXPECT_EQ(std::string(game->console.GetOutputLine(start + 1)), "> " + line);
        for (int i = start + 2; i < NGameConsole::kOutputLineCount; ++i)
            lines.push_back(game->console.GetOutputLine(i));
        return lines;
    }

    // The line the console prints for a word it does not take. Known words with the wrong number
    // of arguments print it too, as doublejump and walljump show.
    static std::vector<std::string> Unrecognized(const char* word)
    {
        return {std::string("command \"") + word + "\" unrecognized"};
    }

    bool Has(uint32_t powerupId) { return player->HasPowerup(powerupId, true); }

    // Room activation hands the region's tune to the player: a tune no
    // region has tells whether an activation ran since it was set.
    void MarkTune() { PlayerInternal::State(*player).musicTune = NString("(no region)"); }
    // True once anything has replaced the marker tune, which room activation does when it hands
    // over the region's tune.
    bool Activated() const { return !(PlayerInternal::State(*player).musicTune == NString("(no region)")); }

    // The camera that new camera components get; one of the test's own when
    // the game has none yet.
    NCamera* ComponentCamera()
    {
        // Prefers the game's own camera. Otherwise it makes one, installs it as mainCamera and
        // asks the game again, so the camera returned is the one components really get.
        if (NCamera* camera = game->GetDefaultCameraForComponents())
            return camera;
        ownedCamera = new NCamera(30.0f, 256.0f / 224.0f, 1.0f, 100.0f);
        game->mainCamera = ownedCamera;
        return game->GetDefaultCameraForComponents();
    }

    Player* player = nullptr;
    NPhysicsComponent* physics = nullptr;
    // The camera this fixture created, or null; TearDown deletes it.
    NCamera* ownedCamera = nullptr;
};

// ============================================================================
// Console words
// ============================================================================

TEST_F(GameConsoleTest, PowerGrantsWhatItsWordSelects)
{
    NDataComponent* data = player->GetDataComponent();
    // A held count of 1 under "smcubes" shows what "power all" does to a count the data already
    // has, while "keys" is left absent on purpose.
    data->AddDatum(NHashedString("smcubes"));
    data->SetDatum(NHashedString("smcubes"), GenericData::MakeInt(1));

    // The datum count before the run, so "power" with no word can be shown to add nothing.
    const uint32_t keysBefore = data->data.count;
    EXPECT_TRUE(Run("power").empty());
    EXPECT_EQ(data->data.count, keysBefore) << "power alone grants nothing";

    // The word is taken in upper case as well, and "all" grants every id in kTogether.
    EXPECT_TRUE(Run("POWER all").empty());
    for (uint32_t id : kTogether)
        EXPECT_TRUE(Has(id)) << std::hex << id;
    EXPECT_FALSE(Has(0x10003)) << "not among the powerups granted together";
    GenericData cubes;
    ASSERT_TRUE(data->GetDatum(NHashedString("smcubes"), cubes));
    // The held count of 1 is expected to read 129 afterwards.
    EXPECT_EQ(cubes.data.intValue, 129);
    EXPECT_FALSE(data->HasDatum(NHashedString("keys"))) << "a count the data does not hold stays missing";
    // Granting the set raises the jump count to 2 and allows wall climbing; "power none" below
    // puts both back.
    EXPECT_EQ(physics->GetJumpCount(), 2);
    EXPECT_TRUE(physics->CanClimbWalls());

    Run("power none");
    for (uint32_t id : kTogether)
        EXPECT_FALSE(Has(id)) << std::hex << id;
    EXPECT_EQ(physics->GetJumpCount(), 1);
    EXPECT_FALSE(physics->CanClimbWalls());

    // A hex id grants that single powerup; 0x20002 alone is enough for two jumps.
    Run("power 20002");
    EXPECT_TRUE(Has(0x20002));
    EXPECT_FALSE(Has(0x30001));
    EXPECT_EQ(physics->GetJumpCount(), 2);
}

TEST_F(GameConsoleTest, DoubleJumpWallJumpAndGimmeSetTheJumpPowerupsAndTheJumpsLeft)
{
    // Jumps left start at 0, so the result shows the word also refills the jumps left.
    physics->SetJumpsLeft(0);
    EXPECT_TRUE(Run("doublejump true").empty());
    EXPECT_TRUE(Has(0x20002));
    EXPECT_EQ(physics->GetJumpCount(), 2);
    // The boots give a jump and the word one more: the whole count.
    EXPECT_EQ(physics->GetJumpsLeft(), 2);

    EXPECT_TRUE(Run("doublejump false").empty());
    EXPECT_FALSE(Has(0x20002));
    EXPECT_EQ(physics->GetJumpCount(), 1);
    EXPECT_EQ(physics->GetJumpsLeft(), 1) << "never more than allowed";

    // No argument and two arguments are both rejected, and nothing is granted by either.
    EXPECT_EQ(Run("doublejump"), Unrecognized("doublejump"));
    EXPECT_EQ(Run("doublejump true false"), Unrecognized("doublejump"));
    EXPECT_FALSE(Has(0x20002));
    EXPECT_EQ(Run("walljump"), Unrecognized("walljump"));
    // "on" and "0" are taken as truth words, besides true and false.
    EXPECT_TRUE(Run("walljump on").empty());
    EXPECT_TRUE(physics->CanClimbWalls());
    Run("walljump 0");
    EXPECT_FALSE(physics->CanClimbWalls());

    physics->SetJumpsLeft(0);
    // Room (4, 1) with a marked tune, so gimme's room activation can be seen through the tune and
    // through regionMinimum.
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{4, 1});
    MarkTune();
    EXPECT_TRUE(Run("gimme").empty());
    EXPECT_TRUE(Activated());
    EXPECT_TRUE(Has(0x20002));
    EXPECT_TRUE(Has(0x30001));
    EXPECT_EQ(physics->GetJumpCount(), 2);
    EXPECT_EQ(physics->GetJumpsLeft(), 2);
    MarkTune();
    // A second gimme, in upper case, finds the jumps left already at 2 and leaves them there.
    Run("GIMME");
    EXPECT_EQ(physics->GetJumpsLeft(), 2) << "at most the allowed count";
    // Each word activates the room again.
    EXPECT_TRUE(Activated());
    EXPECT_EQ(game->GetWorldMap().regionMinimum.x, 4);
    EXPECT_EQ(game->GetWorldMap().regionMinimum.y, 1);
}

TEST_F(GameConsoleTest, GlitchPrintsAndMovesTheComponentCamera)
{
    // The camera comes from ComponentCamera, because glitch acts on the camera components are
    // given.
    NCamera* camera = ComponentCamera();
    ASSERT_NE(camera, nullptr);
    camera->SetPosition(NVec3(1.5f, 2.0f, -17.0f));
    // With no argument, glitch only prints the position, with six decimals.
    EXPECT_EQ(Run("glitch"), (std::vector<std::string>{"Camera position is: 1.500000 2.000000 -17.000000"}));
    // One number moves only y.
    Run("glitch 100");
    EXPECT_EQ(camera->position.x, 1.5f);
    EXPECT_EQ(camera->position.y, 100.0f);
    EXPECT_EQ(camera->position.z, -17.0f);
    // With two numbers, the print shows x still 1.5, so the print comes before the move; the first
    // number is y and the second is x.
    EXPECT_EQ(Run("glitch 100 50"), (std::vector<std::string>{"Camera position is: 1.500000 100.000000 -17.000000"}));
    EXPECT_EQ(camera->position.x, 50.0f);
    EXPECT_EQ(camera->position.y, 100.0f);
    EXPECT_EQ(camera->position.z, -17.0f);
}

TEST_F(GameConsoleTest, RoomWordsPrintTheCurrentRoomAndTheQuietWordsPrintNothing)
{
    // "Which" with a capital shows the words are matched regardless of case; each word prints the
    // same line.
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{2, 3});
    for (const char* word : {"room", "currentroom", "Which"})
        EXPECT_EQ(Run(word), (std::vector<std::string>{"The active room is located at ( 2, 3 )."})) << word;
    // These words print nothing in this setup.
    for (const char* word : {"testlbui", "saveghost", "loadghost", "speedrunclear", "clearspeedrun", "reveal",
                             "crtref"})
        EXPECT_TRUE(Run(word).empty()) << word;
    EXPECT_EQ(Run("unknownword"), Unrecognized("unknownword"));
}

TEST_F(GameConsoleTest, MultisynthCountsThePlayingTunes)
{
    ASSERT_NE(game->GetZuvuvEvedo(), nullptr);
    NUtilVector<ZOVTune_Playing> tunes;
    game->GetZuvuvEvedo()->GetPlayingTunes(tunes);
    // The count before playing, so the expected line is exact even if the build already started
    // tunes.
    const int before = int(tunes.count);
    tunes.free();
    ZOVTune song;
    // A default-constructed tune under a new name raises the playing count by one.
    game->GetZuvuvEvedo()->PlayTune(song, NHashedString("Probe"), 1, false);
    EXPECT_EQ(Run("multisynth"),
              (std::vector<std::string>{"The multisynth is playing " + std::to_string(before + 1) + " tunes:"}));
}

TEST_F(GameConsoleTest, NukesaveEmptiesTheStoreAndDeletesOnlyTheSaveFile)
{
    // A granted powerup and a saved checkpoint give a save file on disk and a store that is not
    // empty.
    player->GrantPowerup(0x20002, true);
    player->SaveCheckpoint(player->GetHandle(), false);
    ASSERT_TRUE(PathExists(SavePath()));
    ASSERT_GT(NSerialResource::GetInstance()->GetCount(), 0u);
    // Another file in the Saves folder, which nukesave must leave in place.
    const std::string other = userFolder + "Saves/other.ysd";
    ASSERT_TRUE(WriteFile(other, "kept"));

    EXPECT_TRUE(Run("nukesave").empty());
    EXPECT_EQ(NSerialResource::GetInstance()->GetCount(), 0u);
    EXPECT_FALSE(PathExists(SavePath()));
    EXPECT_TRUE(PathExists(other));
    // The powerup saved before is gone.
    EXPECT_FALSE(Has(0x20002)) << "the player starts over";
    // Nothing to delete a second time.
    EXPECT_TRUE(Run("nukesave").empty());
}

TEST_F(GameConsoleTest, TheKillWordsKillOnlyALivePlayer)
{
    // Seven words that all kill. While the player is not alive, none of them prints or adds a
    // death.
    const char* const words[] = {"stuck", "unstuck", "spawn", "respawn", "die", "kill", "suicide"};
    for (const char* word : words)
        EXPECT_TRUE(Run(word).empty()) << word;
    EXPECT_EQ(player->GetDeathsCount(), 0) << "not alive yet";
    // The player is made alive directly through its internal state.
    PlayerInternal::State(*player).alive = true;
    int32_t deaths = 0;
    for (const char* word : words) {
        // Each kills anew once the last death is over.
        PlayerInternal::State(*player).deathTimer = 0.0f;
        Run(word);
        // Each word adds exactly one death.
        EXPECT_EQ(player->GetDeathsCount(), ++deaths) << word;
    }
}

TEST_F(GameConsoleTest, WithoutAPlayerThePlayerWordsDoNothing)
{
    // Releasing the render pipeline leaves the game without a player. Each player word then prints
    // nothing, and none of them fails.
    game->ReleaseRenderPipeline();
    ASSERT_EQ(game->GetPlayer(), nullptr);
    for (const char* line : {"power all", "power 20002", "gimme", "doublejump true", "walljump true", "kill",
                             "nukesave", "saveghost"})
        EXPECT_TRUE(Run(line).empty()) << line;
}

// ============================================================================
// "QuickStart"
// ============================================================================

class QuickStartTest : public GameConsoleTest {
protected:
    void SetUp() override
    {
        // Builds on the console fixture, so the player and its physics component already exist.
        GameConsoleTest::SetUp();
        // The demo campaign, which the quick start loads, with the words of
        // its entities.
        ASSERT_TRUE(NStreamMgr::GetInstance()->AddPackFile(QV_BINARY_DIR "/bin/Quorvane.ypk"));
        // Its entities load their sprite sheets. The context's own home is
        // put back: the save file stays in the test's per-user folder.
        const std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "";
        // HOME and XDG_DATA_HOME are read before the GL context opens and set back right after it,
        // as the comment above explains.
        const std::string dataHome = getenv("XDG_DATA_HOME") != nullptr ? getenv("XDG_DATA_HOME") : "";
        ASSERT_TRUE(NGLTestContext::Open()) << NGLTestContext::Error();
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        // Creators for engine and game component names are registered before any campaign entity
        // is spawned.
        RegisterComponentCreator(CreateEngineComponentByName);
        RegisterComponentCreator(CreateGameComponentByName);
        player->AddComponent<SpeedrunComponent>();
        // A seed left from an earlier game, which a quick start must not keep.
        player->AddComponent<RandomizerComponent>()->ApplySeed(true, NString("earlier"));
        // Clears the request and sets the title fade to 0.25, so each pass's effect on them can be
        // seen.
        game->quickStartRequested = false;
        game->SetTitleFade(0.25f);
    }

    void TearDown() override
    {
        // Spawned entities are destroyed while the GL context is still open, and the context is
        // closed before the base teardown.
        worldtest::DestroySpawnedEntities(*game);
        NGLTestContext::Close();
        GameConsoleTest::TearDown();
    }

    void RunPass(const std::vector<std::string>& line, bool secondPass)
    {
        // The words are copied so the char pointers handed to RunCommandLineArguments point into
        // strings this method owns. Only the pointer vector is freed.
        std::vector<std::string> copies = line;
        NUtilVector<char*> words;
        for (std::string& word : copies)
            words.push(&word[0]);
        game->RunCommandLineArguments(words, secondPass);
        words.free();
    }


    NVec3 PlayerPosition() { return player->GetComponent<NSpatialComponent>()->GetCurrentState().position; }

    // An entity at (x, y) with a debug start of that Priority.
    std::unique_ptr<NEntity> MakeStartAt(float x, float y, int32_t priority)
    {
        // The caller owns the entity and must keep it alive as long as its handle is compared.
        std::unique_ptr<NEntity> entity(new NEntity());
        entity->AddComponent<NSpatialComponent>()->GetCurrentState().position = NVec3(x, y, 0.0f);
        entity->AddComponent<DebugStartComponent>()->priority = priority;
        return entity;
    }
};

// Switch, campaign, map, room x, room y: five words. The last test shows that four are not enough.
const std::vector<std::string> kStandardStart = {"QuickStart", "HXB.qdd", "Town", "2", "3"};

TEST_F(QuickStartTest, TheFirstPassOnlySkipsTheTitle)
{
    MarkTune();
    // The switch is matched regardless of case among other arguments. The first pass only records
    // the request and sets the title fade to 1.0; nothing is entered and the player stays dead.
    RunPass({"-windowed", "quickstart", "HXB.qdd"}, false);
    EXPECT_TRUE(game->quickStartRequested);
    EXPECT_EQ(game->GetTitleFade(), 1.0f);
    EXPECT_FALSE(Activated());
    EXPECT_FALSE(player->IsAlive());
}

TEST_F(QuickStartTest, TheSecondPassEntersTheRoomAtTheTileAndSavesTheStart)
{
    // A non-zero velocity, to show entering the room zeroes it.
    player->GetComponent<NSpatialComponent>()->GetCurrentState().velocity = NVec3(3.0f, 4.0f, 0.0f);
    MarkTune();
    RunPass(kStandardStart, true);

    EXPECT_EQ(game->GetWorldMap().campaignId, NHashedString("HXB.qdd"));
    EXPECT_STREQ(game->GetCampaignPrefix().c_str(), "HXB_");
    EXPECT_STREQ(game->GetWorldMap().mapName.c_str(), "Town");
    EXPECT_GT(game->GetWorldMap().GetRoomCount(), 0);
    EXPECT_TRUE(Activated());
    EXPECT_EQ(game->GetWorldMap().regionMinimum.x, 2) << "the room of the line is activated";
    EXPECT_EQ(game->GetWorldMap().regionMinimum.y, 3);
    EXPECT_TRUE(game->quickStartRequested);
    EXPECT_EQ(game->GetTitleFade(), 1.0f);
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 2);
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().y, 3);
    const NVec3 position = PlayerPosition();
    // With no tile words, the player stands at (128, 112).
    EXPECT_EQ(position.x, 128.0f);
    EXPECT_EQ(position.y, 112.0f);
    EXPECT_EQ(position.z, 0.0f);
    const NVec3 velocity = player->GetComponent<NSpatialComponent>()->GetCurrentState().velocity;
    EXPECT_EQ(velocity.x, 0.0f);
    EXPECT_EQ(velocity.y, 0.0f);
    EXPECT_TRUE(player->IsAlive());
    // A quick start is not eligible for upload, and the randomizer is turned off with the
    // "earlier" seed cleared.
    EXPECT_FALSE(player->GetComponent<SpeedrunComponent>()->eligibleForUpload);
    RandomizerComponent* randomizer = player->GetComponent<RandomizerComponent>();
    EXPECT_FALSE(randomizer->IsEnabled());
    EXPECT_TRUE(randomizer->GetSeed().IsEmpty());

    // The started state is on disk: the resume point where the player stands.
    ASSERT_TRUE(PathExists(SavePath()));
    NSerialResource* store = NSerialResource::GetInstance();
    // The store is cleared and reloaded from disk, so the values read come from the file and not
    // from memory.
    store->Clear();
    store->Load(SavePath().c_str());
    const NDefFileNode& saved = store->GetSerialNode(Player::kGUID);
    ASSERT_FALSE(saved.dummy);
    std::string resumeX;
    const NDefFileNode& data = saved.GetChildByName(NHashedString("Data"));
    // Walks the Datum children of Data; the name match ignores case.
    for (NDefFileChildIter it(data, NHashedString("Datum")); it.IsValid(); it.Next()) {
        if (it.Get().GetKeyValue(NHashedString("Name")).EqualsNoCase("CheckpointPositionX_QuickSave"))
            resumeX = it.Get().GetKeyValue(NHashedString("Value")).c_str();
    }
    // The resume X on disk must equal the position x of 128.
    EXPECT_EQ(atof(resumeX.c_str()), 128.0) << "\"" << resumeX << "\"";
}

TEST_F(QuickStartTest, TheDebugStartOfTheEnteredRoomWins)
{
    // Left from another region: activation forgets them, and the room's own
    // start (Town (0, 0), priority 1, at (40, 176)) registers when spawned.
    std::unique_ptr<NEntity> stale = MakeStartAt(200.0f, 64.0f, 5);
    RunPass({"QuickStart", "HXB.qdd", "Town", "0", "0"}, true);
    const NVec3 position = PlayerPosition();
    EXPECT_EQ(position.x, 40.0f);
    // Stood on the grass top (y 192) under the start: the box reaches 8 down.
    EXPECT_NEAR(position.y, 184.0f, 0.05f);
    EXPECT_EQ(player->GetCheckpointPosition(false).x, 40.0f);
    // Only one start is registered, and it is not the stale entity's.
    ASSERT_EQ(QuorvaneGameInternal::State(*game).debugStarts.count, 1u);
    EXPECT_NE(QuorvaneGameInternal::State(*game).debugStarts[0],
              stale->GetComponent<DebugStartComponent>()->GetHandle());
}

TEST_F(QuickStartTest, TileWordsPlaceThePlayerAndASeedWordOfItsOwnTurnsTheRandomizerOn)
{
    struct Case {
        std::vector<std::string> extra;
        float x;
        float y;
        bool randomized;
        const char* seed;
    };
    // Tile words count eight units a tile: 5 gives x 40, 6 gives y 48, and 0 gives 0. A missing y
    // keeps 112, and a further word is the seed, which turns the randomizer on.
    const Case cases[] = {
        {{"5"}, 40.0f, 112.0f, false, ""},
        {{"5", "6"}, 40.0f, 48.0f, false, ""},
        {{"5", "6", "Blue Moon"}, 40.0f, 48.0f, true, "Blue Moon"},
        {{"0", "6", "abc"}, 0.0f, 48.0f, true, "abc"},
    };
    for (const Case& c : cases) {
        // The cases run one after another on the same game, each appending its words to the
        // standard start.
        std::vector<std::string> line = kStandardStart;
        line.insert(line.end(), c.extra.begin(), c.extra.end());
        RunPass(line, true);
        EXPECT_EQ(PlayerPosition().x, c.x) << c.extra.size() << " extra words";
        EXPECT_EQ(PlayerPosition().y, c.y) << c.extra.size() << " extra words";
        RandomizerComponent* randomizer = player->GetComponent<RandomizerComponent>();
        EXPECT_EQ(randomizer->IsEnabled(), c.randomized) << c.extra.size() << " extra words";
        EXPECT_STREQ(randomizer->GetSeed().c_str(), c.seed) << c.extra.size() << " extra words";
    }
}

// A map name the campaign does not have ("Overworld" for "Overworld Map")
// would leave the player falling through nothing: the quick start says so
// and enters the campaign's entry instead, at its debug start. The name is
// compared without regard to case.
TEST_F(QuickStartTest, AnUnknownMapIsLoggedAndTheCampaignsEntryIsEntered)
{
    // Logging is switched on so the capture below sees the warning.
    game->SetDoLogging(true);
    {
        LogCapture log;
        RunPass({"QuickStart", "HXB.qdd", "Overworld", "3", "2"}, true);
        // Exactly one line names the switch, the map asked for and the entry room used instead.
        EXPECT_EQ(log.CountLinesWith({"QuickStart", "\"Overworld\"", "\"Town\" room (0, 0)"}), 1);
    }
    EXPECT_STREQ(game->GetWorldMap().mapName.c_str(), "Town");
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 0);
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().y, 0);
    EXPECT_TRUE(player->IsAlive());
    EXPECT_EQ(PlayerPosition().x, 40.0f);
    EXPECT_NEAR(PlayerPosition().y, 184.0f, 0.05f) << "standing on the square";

    LogCapture quiet;
    // A known map typed in lower case logs nothing and keeps the name as typed.
    RunPass({"QuickStart", "HXB.qdd", "overworld map", "0", "0"}, true);
    EXPECT_EQ(quiet.CountLinesWith({"has no map"}), 0);
    EXPECT_STREQ(game->GetWorldMap().mapName.c_str(), "overworld map");
    EXPECT_TRUE(game->GetRoomTravel().IsOverworldMap());
}

// "gimme" activates the room again for the boots and gloves it gives: the
// room's things (the square's doors, its townsfolk, its pickups and the
// debug start) come back with it, not left out of a room the player stands
// in with no door to leave by.
TEST_F(QuickStartTest, GimmeKeepsTheThingsOfTheRoom)
{
    RunPass({"QuickStart", "HXB.qdd", "Town", "0", "0"}, true);
    // The things listed in Town (0, 0) after entering; more than five are required for the
    // comparison to mean something.
    const uint32_t things = game->GetListedEntities().count;
    ASSERT_GT(things, 5u);
    ASSERT_EQ(QuorvaneGameInternal::State(*game).debugStarts.count, 1u);
    EXPECT_TRUE(Run("gimme").empty());
    EXPECT_TRUE(player->HasPowerup(Player::kDoubleJumpBoots, false));
    // After gimme, the count and the single debug start are the same: the room's things are
    // neither lost nor doubled.
    EXPECT_EQ(game->GetListedEntities().count, things);
    EXPECT_EQ(QuorvaneGameInternal::State(*game).debugStarts.count, 1u);
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 0);
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().y, 0);
}

TEST_F(QuickStartTest, ThreeWordsAfterTheSwitchStartNothing)
{
    const std::vector<std::string> line = {"QuickStart", "HXB.qdd", "Town", "2"};
    // Even four words set the request in the first pass.
    RunPass(line, false);
    EXPECT_TRUE(game->quickStartRequested);
    // The first pass's effects are undone, so the second pass's own effects can be seen.
    game->quickStartRequested = false;
    game->SetTitleFade(0.25f);
    MarkTune();
    RunPass(line, true);
    // The second pass with four words does nothing: no request, no fade change, no activation, no
    // life and no save file.
    EXPECT_FALSE(game->quickStartRequested);
    EXPECT_EQ(game->GetTitleFade(), 0.25f);
    EXPECT_FALSE(Activated());
    EXPECT_FALSE(player->IsAlive());
    EXPECT_FALSE(PathExists(SavePath()));
}

}  // namespace
