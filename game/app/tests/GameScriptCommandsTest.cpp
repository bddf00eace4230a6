// The game's script commands, run as a definition runs them: an action line
// split by the logic core and offered to the engine's handler, then the
// game's. The resolver's place in that list; movement; sounds on the real
// ZuvuvEvedo stream; effects; the camera shake; the map helpers' count in the
// save store; teleports; achievements and the speedrun course; and script
// words that try to reach outside the data sources.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/ZuvuvEvedo.h"
#include "engine/audio/ZuvuvEvedoSong.h"
#include "engine/collision/BasingComponent.h"
#include "engine/collision/CollisionComponent.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/AnimComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/NameComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/SpriteComponent.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/Steamworks.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/Tokenizer.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Renderable.h"
#include "engine/shell/EngineComponents.h"
#include "engine/shell/EngineScriptCommands.h"
#include "engine/shell/Subroutine.h"
#include "game/actors/NPCComponent.h"
#include "game/actors/Player.h"
#include "game/actors/PowerupComponent.h"
#include "game/app/GameScriptCommands.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/menus/LeaderboardMenu.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/world/MinimapComponent.h"
#include "game/world/RoomTravel.h"
#include "game/world/TeleportComponent.h"
#include "game/actors/PlayerInternal.h"

namespace {

using namespace apptest;

// The action words that reached LaterHandler, cleared in SetUp so each test starts empty.
std::vector<std::string> gLaterHandlerWords;

// Registered after the game's: sees only what neither takes.
bool LaterHandler(const NHashedString&, const NUtilVector<NString>& words, NHandle, NHandle)
{
    // Records only the first word and returns true, which marks the action as taken.
    gLaterHandlerWords.push_back(words[0].c_str());
    return true;
}

// The game object with the engine's and the game's command handlers in
// start-up order.
class ScriptCommandTest : public QuorvaneGameTest {
protected:
    // The engine handler is registered before the game's, and handlers are offered a word in
    // registration order. The up vector is saved because the movement test changes the global one.
    void SetUp() override
    {
        QuorvaneGameTest::SetUp();
        gLaterHandlerWords.clear();
        savedUp = GlobalUpVector;
        BuildOperatorTable();
        RegisterLogicActionHandler(RunEngineScriptCommand);
        RegisterLogicActionHandler(RunGameScriptCommand);
    }

    void TearDown() override
    {
        // Both the up vector and the camera shake are process-wide, so they are restored before
        // the next test runs.
        GlobalUpVector = savedUp;
        GetCameraShake() = CameraShake();
        QuorvaneGameTest::TearDown();
    }

    // Goes through the logic core, so the text is split into words and offered to the handlers
    // just as a definition's action line would be. The other handle defaults to empty.
    static void Run(const char* text, NHandle self, NHandle other = NHandle())
    {
        NLogicCore::RunAction(NString(text), self, other);
    }

    NVec3 savedUp;
};

// A number datum as a float; -1 when it is missing.
float FloatDatum(NEntity* entity, const char* name)
{
    // A missing datum gives -1, which cannot be told apart from a stored -1; int datums are
    // converted to float.
    GenericData value;
    if (!entity->GetComponent<NDataComponent>()->GetDatum(NHashedString(name), value))
        return -1.0f;
    return value.type == GenericData::TYPE_INT ? float(value.data.intValue) : value.data.floatValue;
}

// ---- The resolver --------------------------------------------------------------

TEST_F(ScriptCommandTest, TheGameTakesItsWordsInAnyCaseAndOnlyThose)
{
    // Starting in room (2,3) makes the teleport visible as a move to (0,0).
    BuildGameObjects();
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{2, 3});
    NEntity door;
    door.AddComponent<TeleportComponent>();
    // Registered last, so it sees only words that neither the engine nor the game took.
    RegisterLogicActionHandler(LaterHandler);

    // The upper-case word still reaches the game's teleport.
    Run("TELEPORT Player", door.GetHandle());
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 0) << "\"teleport\" ran";
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().y, 0);

    const NUtilVector<NString> none;
    struct Case {
        const char* word;
        bool game;
    };
    const Case cases[] = {
        {"frobnicate", false},  // nobody's word: on to the next handler
        {"initdialog", false},  // the engine's word: never in the game's table
        {"teleport", true},     // handled even when its targets are missing
        {"SetVel", true},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.word);
        // Called directly, with no words and empty handles, the game's handler returns whether the
        // word is in its table, regardless of whether its targets exist.
        EXPECT_EQ(RunGameScriptCommand(NHashedString(entry.word), none, NHandle(), NHandle()), entry.game);
    }

    Run("frobnicate Self", door.GetHandle());
    Run("initdialog Self", door.GetHandle());
    Run("teleport Nobody", door.GetHandle());
    // Only "frobnicate" gets past both handlers. "initdialog" stops at the engine's handler, and
    // "teleport" with a missing target stops at the game's.
    EXPECT_EQ(gLaterHandlerWords, std::vector<std::string>({"frobnicate"}));
}

// ---- Movement ----------------------------------------------------------------------

TEST_F(ScriptCommandTest, MovementCommandsSetTheStateAndSnapTheHistoryOnlyWithTheirWords)
{
    // With up set to (0,-1,0), "setgrav Self 300" is expected to give an acceleration of
    // (0,300,0), that is, minus 300 times up.
    GlobalUpVector = NVec3(0.0f, -1.0f, 0.0f);
    struct Case {
        const char* action;
        bool changes;
        NVec3 velocity;
        NVec3 acceleration;
    };
    const NVec3 startVelocity(1.0f, 2.0f, 3.0f);
    const NVec3 startAcceleration(4.0f, 5.0f, 6.0f);
    // setvel and setacc take exactly two numbers and set z to 0; any other count leaves the state
    // alone. killvel needs a target. setgrav accepts Self but not World.
    const Case cases[] = {
        {"setvel Other 10 20", true, NVec3(10, 20, 0), startAcceleration},
        {"setvel Other 10", false, startVelocity, startAcceleration},
        {"setvel Other 10 20 30", false, startVelocity, startAcceleration},
        {"setvel Nobody 10 20", false, startVelocity, startAcceleration},
        {"setacc Other 10 20", true, startVelocity, NVec3(10, 20, 0)},
        {"setacc Other 10", false, startVelocity, startAcceleration},
        {"setacc Other 10 20 30", false, startVelocity, startAcceleration},
        {"killvel Other", true, NVec3(0, 0, 0), startAcceleration},
        {"killvel", false, startVelocity, startAcceleration},
        {"setgrav Self 300", true, startVelocity, NVec3(0, 300, 0)},
        {"setgrav Self", false, startVelocity, startAcceleration},
        {"setgrav World 300", false, startVelocity, startAcceleration},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.action);
        // Fresh entities for each row, so a row's writes cannot carry over into the next.
        NEntity self;
        NEntity mover;
        NSpatialComponent* spatial = mover.AddComponent<NSpatialComponent>();
        // "Self" names the mover in the gravity rows.
        NSpatialComponent* selfSpatial = self.AddComponent<NSpatialComponent>();
        // Both start at (7,8,0) with the same velocity and acceleration, so an untouched entity
        // shows the start values.
        for (NSpatialComponent* each : {spatial, selfSpatial}) {
            each->SetPosition(NVec3(7.0f, 8.0f, 0.0f));
            each->SetVelocity(startVelocity);
            each->SetAcceleration(startAcceleration);
        }
        // A prefix test: rfind from position 0 matches only at the start of the string.
        const bool gravity = std::string(entry.action).rfind("setgrav", 0) == 0;
        // The gravity rows act on self, the others on the mover passed as Other.
        NSpatialComponent* watched = gravity ? selfSpatial : spatial;

        Run(entry.action, self.GetHandle(), mover.GetHandle());
        // Read after Run, from the current state that the command wrote.
        const NVec3& velocity = watched->GetCurrentState().velocity;
        const NVec3& acceleration = watched->GetCurrentState().acceleration;
        EXPECT_FLOAT_EQ(velocity.x, entry.velocity.x);
        EXPECT_FLOAT_EQ(velocity.y, entry.velocity.y);
        EXPECT_FLOAT_EQ(velocity.z, entry.velocity.z);
        EXPECT_FLOAT_EQ(acceleration.x, entry.acceleration.x);
        EXPECT_FLOAT_EQ(acceleration.y, entry.acceleration.y);
        EXPECT_FLOAT_EQ(acceleration.z, entry.acceleration.z);
        // The previous state was the origin: a snap brings it to the current one.
        EXPECT_FLOAT_EQ(watched->GetPreviousState().position.x, entry.changes ? 7.0f : 0.0f);
    }
}

TEST_F(ScriptCommandTest, FakeDeleteMakesTheEntityLookGoneButKeepsItAndItsSave)
{
    NEntity crate;
    // The GUID gives the crate a save node to compare before and after.
    crate.AddComponent<NGUIDComponent>()->SetGUID(0x60);
    NDataComponent* data = crate.AddComponent<NDataComponent>();
    data->AddDatum(NHashedString("Coins"));
    data->SetDatum(NHashedString("Coins"), GenericData::MakeInt(3));
    crate.AddComponent<NSpatialComponent>();
    NRenderable sprite;
    crate.AddComponent<NRenderableComponent>()->SetRenderable(&sprite, NHashedString());
    NCollisionBox* box = new NCollisionBox();
    crate.AddComponent<NCollisionComponent>()->SetPrimitive(box, NHashedString());
    NBasingComponent* basing = crate.AddComponent<NBasingComponent>();
    basing->SetParent(true);
    basing->SetChild(true);
    NEntity rider;
    rider.AddComponent<NBasingComponent>()->SetChild(true);
    rider.GetComponent<NBasingComponent>()->SetBase(crate.GetHandle());
    // The rider based on the crate makes it a parent with one child, so the cut links can be
    // checked from both sides.
    ASSERT_EQ(basing->GetChildren().count, 1u);

    NEntityFactory::SaveEntity(&crate);
    // A copy, so the second save below cannot change the baseline.
    const NDefFileNode before(NSerialResource::GetInstance()->GetSerialNode(0x60));

    // Afterwards the sprite is hidden and the box fails a filter with every mask bit set. The
    // basing links are cut on both sides, yet the handle still resolves to the crate.
    Run("fakedelete Self", crate.GetHandle());
    EXPECT_FALSE(sprite.visible);
    EXPECT_FALSE(box->PassesFilter(0, ~0ull)) << "no query finds the box";
    EXPECT_FALSE(basing->IsParent());
    EXPECT_FALSE(basing->IsChild());
    EXPECT_EQ(basing->GetChildren().count, 0u);
    EXPECT_EQ(rider.GetComponent<NBasingComponent>()->GetBase(), nullptr);
    EXPECT_EQ(crate.GetHandle().Get(), &crate) << "alive";

    NEntityFactory::SaveEntity(&crate);
    const NDefFileNode& after = NSerialResource::GetInstance()->GetSerialNode(0x60);
    EXPECT_EQ(after.children.count, before.children.count);
    // GetChildByName yields a dummy node when there is no such child, so true here means no
    // "Delete" child was written.
    EXPECT_TRUE(after.GetChildByName(NHashedString("Delete")).dummy) << "not saved as deleted";
    // sprite is declared after crate and is therefore destroyed first; removing it here leaves
    // crate's component with no pointer to it.
    crate.GetComponent<NRenderableComponent>()->RemoveRenderables();
}

// ---- Sounds, effects and the camera ------------------------------------------------

// A song of one note that lasts long enough to be still playing when looked at.
void WriteSong(const std::string& path, float lengthSeconds)
{
    // One note event at the start and one end event at lengthSeconds, so 30 s keeps the tune
    // playing throughout a test.
    ZOVTune song;
    ZOVEvent note;
    note.channel = ZOVFormat::kPresentBit;
    note.note = 0x80 | 60;
    note.velocity = 0x80 | 100;
    song.events.push(note);
    ZOVEvent end;
    end.time = lengthSeconds;
    end.control = ZOVFormat::kControlEnd;
    song.events.push(end);
    NUtilVector<uint8_t> bytes;
    // The ASSERTs leave this helper early; the calling test still continues.
    ASSERT_TRUE(EncodeZOVSong(song, bytes));
    ASSERT_TRUE(WriteFile(path, std::string(reinterpret_cast<const char*>(bytes.items), bytes.count)));
}

// The tunes started since the placeholder: those with events.
std::vector<ZOVTune_Playing> SongsPlaying(NStreamingAudio_ZOV* stream)
{
    // Tunes with no events are skipped, which leaves only songs loaded from files.
    NUtilVector<ZOVTune_Playing> playing;
    stream->GetPlayingTunes(playing);
    std::vector<ZOVTune_Playing> songs;
    for (uint32_t i = 0; i < playing.count; ++i) {
        if (playing[i].events.count > 0)
            songs.push_back(playing[i]);
    }
    return songs;
}

TEST_F(ScriptCommandTest, PlaySoundLoadsTheCampaignsSongAndPlaysItTheWayItsWordsSay)
{
    BuildGameObjects();
    // With this prefix, "playsound jump" loads "HXB_jump.yms".
    QuorvaneGameInternal::State(*game).campaignPrefix = "HXB_";
    WriteSong(resources + "HXB_jump.yms", 30.0f);
    WriteSong(resources + "HXB_thud.yms", 30.0f);
    NStreamMgr::GetInstance()->AddFolder(resources.c_str());
    NEntity self;
    NSpatialComponent* spatial = self.AddComponent<NSpatialComponent>();
    NStreamingAudio_ZOV* stream = game->GetZuvuvEvedo();
    ASSERT_NE(stream, nullptr);

    struct Case {
        const char* action;
        float speed;  // self's, along x
        int played;
        int32_t priority;
        int32_t mode;
        bool force;
        const char* tag;
    };
    // A bare word plays at priority 75 in mode 2. "stomp" in any case gives mode 1 and exclusive.
    // "unique" and "impact" tag the tune with the sound's name. "impact" plays at an x speed of
    // 130 but not at 100. A missing file, or no sound word, plays nothing.
    const Case cases[] = {
        {"playsound jump", 0.0f, 1, 75, 2, false, "NULL"},
        {"playsound jump 90 stomp", 0.0f, 1, 90, 1, true, "NULL"},
        {"playsound jump 90 FORCESTOMP", 0.0f, 1, 90, 1, true, "NULL"},
        {"playsound jump 80 unique", 0.0f, 1, 80, 2, false, "jump"},
        {"playsound thud 80 impact", 100.0f, 0, 0, 0, false, ""},
        {"playsound thud 80 impact", 130.0f, 1, 80, 2, false, "thud"},
        {"playsound missing", 0.0f, 0, 0, 0, false, ""},
        {"playsound", 0.0f, 0, 0, 0, false, ""},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::string(entry.action) + " at " + std::to_string(int(entry.speed)));
        // Cleared before every row, so the count belongs to that row alone.
        stream->StopAllTunes();
        spatial->SetVelocity(NVec3(entry.speed, 0.0f, 0.0f));
        Run(entry.action, self.GetHandle());
        const std::vector<ZOVTune_Playing> songs = SongsPlaying(stream);
        // ASSERT stops the row at a wrong count before the song's fields are indexed.
        ASSERT_EQ(int(songs.size()), entry.played);
        if (entry.played == 0)
            continue;
        EXPECT_EQ(songs[0].priority, entry.priority);
        EXPECT_EQ(songs[0].category, entry.mode);
        EXPECT_EQ(songs[0].exclusive, entry.force);
        EXPECT_EQ(songs[0].tag, NHashedString(entry.tag));
        // Two events: the note and the end written by WriteSong.
        EXPECT_EQ(songs[0].events.count, 2u) << "the song from the file";
    }

    // A tagged song does not start again while it plays; an untagged one does.
    stream->StopAllTunes();
    // A speed that passes the impact check, so the tag rule is the only thing that can stop the
    // second start.
    spatial->SetVelocity(NVec3(130.0f, 0.0f, 0.0f));
    Run("playsound thud 80 impact", self.GetHandle());
    Run("playsound thud 80 impact", self.GetHandle());
    EXPECT_EQ(SongsPlaying(stream).size(), 1u);
    Run("playsound thud", self.GetHandle());
    EXPECT_EQ(SongsPlaying(stream).size(), 2u);
}

// Tells which entities the game was asked to move into their room's place.
class RebuildWatchingGame : public QuorvaneGame {
public:
    // Records the entity, then defers to the game's own handling.
    void OnEntityRebuilt(NEntity* entity) override
    {
        rebuilt.push_back(entity);
        QuorvaneGame::OnEntityRebuilt(entity);
    }
    std::vector<NEntity*> rebuilt;
};

TEST_F(ScriptCommandTest, PlayFxSpawnsTheEffectAtSelfKeepingItsDepth)
{
    // The core instance is switched before the old game is deleted, so it never points at a freed
    // object.
    RebuildWatchingGame* watching = new RebuildWatchingGame();
    NCore::SetInstance(watching);
    delete game;
    game = watching;
    RegisterComponentCreator(CreateEngineComponentByName);
    // The definitions folder supplies "Spark"; the component creator lets its parts be built by
    // name.
    NStreamMgr::GetInstance()->AddFolder(QV_APP_TEST_DEFINITIONS);
    NEntity self;
    self.AddComponent<NSpatialComponent>()->SetPosition(NVec3(40.0f, 50.0f, 9.0f));

    Run("playfx Spark", self.GetHandle());
    ASSERT_EQ(game->GetListedEntities().count, 1u);
    NEntity* spark = game->GetListedEntities()[0];
    // The spawned effect is rebuilt exactly once, so it is moved into its room's place.
    EXPECT_EQ(watching->rebuilt, std::vector<NEntity*>({spark}));
    const NSpatialComponent* spatial = spark->GetComponent<NSpatialComponent>();
    ASSERT_NE(spatial, nullptr);
    EXPECT_FLOAT_EQ(spatial->GetCurrentState().position.x, 40.0f);
    EXPECT_FLOAT_EQ(spatial->GetCurrentState().position.y, 50.0f);
    // x and y come from self, while z stays at the definition's 5 rather than self's 9.
    EXPECT_FLOAT_EQ(spatial->GetCurrentState().position.z, 5.0f) << "its own depth";
    // The previous state matches the new place, so there is no blending from where the definition
    // put it.
    EXPECT_FLOAT_EQ(spatial->GetPreviousState().position.x, 40.0f) << "no blend from the definition's place";

    Run("playfx Nothing", self.GetHandle());
    Run("playfx", self.GetHandle());
    EXPECT_EQ(game->GetListedEntities().count, 1u) << "a missing definition spawns nothing";
}

TEST_F(ScriptCommandTest, ScriptWordsFindNoSongOrDefinitionOutsideTheDataSources)
{
    BuildGameObjects();
    RegisterComponentCreator(CreateEngineComponentByName);
    // Files beside the resources folder and at an absolute path, where only
    // a path that leaves the data sources would find them.
    WriteSong(temp.path + "/escape.yms", 30.0f);
    NDefFileNode definition;
    NDefFileNode spatial;
    spatial.name = NHashedString("Spatial");
    definition.children.push(spatial);
    // A minimal definition, written outside the resources folder.
    ASSERT_TRUE(SaveBinaryDefFile(definition, (temp.path + "/escape.ydd").c_str()));
    NStreamMgr::GetInstance()->AddFolder(resources.c_str());
    NEntity self;

    // Both a relative path climbing out and an absolute path are tried for songs and for
    // definitions; neither finds the files.
    Run("playsound ../escape", self.GetHandle());
    Run((std::string("playsound ") + temp.path + "/escape").c_str(), self.GetHandle());
    EXPECT_TRUE(SongsPlaying(game->GetZuvuvEvedo()).empty());

    Run("playfx ../escape", self.GetHandle());
    Run((std::string("playfx ") + temp.path + "/escape").c_str(), self.GetHandle());
    EXPECT_EQ(game->GetListedEntities().count, 0u);
}

TEST_F(ScriptCommandTest, ShakeStartsTheCameraShakeOnlyForACameraAndAHardEnoughImpact)
{
    struct Case {
        const char* action;
        bool camera;
        float speed;
        bool shakes;
    };
    // Two numbers and a camera are needed. "impact" gates on y speed, 130 passing and 100 not,
    // while any other third word is ignored.
    const Case cases[] = {
        {"shake 10 3", true, 0.0f, true},
        {"shake 10 3", false, 0.0f, false},
        {"shake 10", true, 0.0f, false},
        {"shake 10 3 impact", true, 100.0f, false},
        {"shake 10 3 impact", true, 130.0f, true},
        {"shake 10 3 other", true, 0.0f, true},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::string(entry.action) + " at " + std::to_string(int(entry.speed)));
        GetCameraShake() = CameraShake();
        NEntity self;
        self.AddComponent<NSpatialComponent>()->SetVelocity(NVec3(0.0f, entry.speed, 0.0f));
        if (entry.camera)
            self.AddComponent<NCameraComponent>();
        Run(entry.action, self.GetHandle());
        const CameraShake& shake = GetCameraShake();
        EXPECT_FLOAT_EQ(shake.amount, entry.shakes ? 10.0f : 0.0f);
        EXPECT_FLOAT_EQ(shake.decayRate, 3.0f);
        // 0.041666668 is the float of 1/24.
        EXPECT_FLOAT_EQ(shake.interval, entry.shakes ? 0.041666668f : 0.0f);
    }
}

// ---- The map helpers ------------------------------------------------------------------

std::string SavedCount(uint32_t guid)
{
    const NDefFileNode& saved = NSerialResource::GetInstance()->GetSerialNode(guid);
    std::string value = "<none>";
    for (NDefFileChildIter data(saved, NHashedString("Data")); data.IsValid(); data.Next()) {
        for (NDefFileChildIter datum(data.Get(), NHashedString("Datum")); datum.IsValid(); datum.Next()) {
            if (datum.Get().GetKeyValue(NHashedString("Name")).EqualsNoCase("MapHelperInvalidated"))
                value = datum.Get().GetKeyValue(NHashedString("Value")).c_str();
        }
    }
    return value;
}

TEST_F(ScriptCommandTest, AMapHelperCountsItsInvalidationsInItsOwnDataAndTheOthersSaves)
{
    // One of the other helpers has saved data, with a flag where the count goes.
    NDefFileNode saved;
    NDefFileNode data;
    data.name = NHashedString("Data");
    NDefFileNode flag;
    flag.name = NHashedString("Datum");
    flag.values.insert(NString("MapHelperInvalidated"), NHashedString("Name"));
    flag.values.insert(NString("bool"), NHashedString("Type"));
    flag.values.insert(NString("true"), NHashedString("Value"));
    data.children.push(flag);
    saved.children.push(data);
    // Seeded under one of the GUIDs the helper writes to, with a bool flag where the count would
    // go.
    NSerialResource::GetInstance()->SetSerialNode(0x327eb074u, saved);

    struct Case {
        uint32_t guid;
        bool helper;
    };
    // The first GUID is a helper and the second is not; both still count two runs in their own
    // data.
    for (const Case& entry : {Case{0x2d3cdf64u, true}, Case{0x12345678u, false}}) {
        SCOPED_TRACE(entry.guid);
        NEntity self;
        self.AddComponent<NGUIDComponent>()->SetGUID(entry.guid);
        self.AddComponent<NDataComponent>();
        Run("invalidatemaphelper", self.GetHandle());
        Run("invalidatemaphelper", self.GetHandle());
        EXPECT_FLOAT_EQ(FloatDatum(&self, "MapHelperInvalidated"), 2.0f);
    }
    // The saved flag "true" counts as 1, so two runs make it 3.
    EXPECT_EQ(SavedCount(0x327eb074u), "3");
    // The other GUIDs the helper writes to, with no prior saves, count up from nothing to 2.
    EXPECT_EQ(SavedCount(0x7aad9576u), "2");
    EXPECT_EQ(SavedCount(0x5ad065e0u), "2");
    EXPECT_EQ(SavedCount(0x2d3cdf64u), "<none>") << "not in its own save";
    // The non-helper writes no save at all.
    EXPECT_FALSE(NSerialResource::GetInstance()->HasSerialNode(0x12345678u));
}

// ---- Teleports -------------------------------------------------------------------------

TEST_F(ScriptCommandTest, TeleportToANameNotHeldGoesToRoomZeroOfThisMapAndKeepsTheName)
{
    BuildGameObjects();
    Player* player = game->GetPlayer();
    // Starting in room (4,2) makes the move to room zero visible.
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{4, 2});
    player->GetComponent<NSpatialComponent>()->SetPosition(NVec3(10.0f, 20.0f, 3.0f));
    NEntity door;
    TeleportComponent* teleport = door.AddComponent<TeleportComponent>();

    // A name the door does not hold sends the player to room (0,0), at (128,112,0).
    Run("teleport Other Nowhere", door.GetHandle(), player->GetHandle());
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 0);
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().y, 0);
    const NVec3& position = player->GetComponent<NSpatialComponent>()->GetCurrentState().position;
    EXPECT_FLOAT_EQ(position.x, 128.0f);
    EXPECT_FLOAT_EQ(position.y, 112.0f);
    EXPECT_FLOAT_EQ(position.z, 0.0f);
    EXPECT_TRUE(teleport->HasTarget(NHashedString("Nowhere"))) << "the default target is stored";
    EXPECT_FLOAT_EQ(FloatDatum(player, "CheckpointPositionX_QuickSave"), 128.0f) << "saved on arrival";
    EXPECT_FLOAT_EQ(FloatDatum(player, "CheckpointPositionX"), 128.0f) << "no checkpoint without save";
}

TEST_F(ScriptCommandTest, TeleportWithTheSaveWordRecordsACheckpointAtTheDestination)
{
    BuildGameObjects();
    Player* player = game->GetPlayer();
    NEntity door;
    // Target "Up" leads to room (1,1) and names the pad "Pad" as its spawn point.
    door.AddComponent<TeleportComponent>()->AddTarget(NHashedString("Up"), NHashedString(), 1, 1,
                                                      NHashedString("Pad"), false, false);
    // The pad spawns with the room: activation clears the entities there are.
    RegisterComponentCreator(CreateEngineComponentByName);
    NStreamMgr::GetInstance()->AddFolder(resources.c_str());
    NDefFileNode placeNode;
    placeNode.name = NHashedString("Position");
    NDefFileNode vector;
    vector.name = NHashedString("Vector");
    // The pad's position (40,50,7) is written as string values keyed X, Y and Z.
    for (const auto& [key, value] : {std::pair{"X", "40"}, std::pair{"Y", "50"}, std::pair{"Z", "7"}})
        vector.values.insert(NString(value), NHashedString(key));
    placeNode.children.push(vector);
    NDefFileNode spatial;
    spatial.name = NHashedString("Spatial");
    spatial.children.push(placeNode);
    NDefFileNode name;
    name.name = NHashedString("Name");
    name.values.insert(NString("Pad"), NHashedString("Name"));
    NDefFileNode pad;
    pad.children.push(name);
    pad.children.push(spatial);
    // The file name, together with the "T_" prefix set below, is what instance 1 resolves to.
    ASSERT_TRUE(SaveBinaryDefFile(pad, (resources + "T_EntInst_00000001.ydd").c_str()));
    QuorvaneGameInternal::State(*game).campaignPrefix = "T_";

    // Pushed before each teleport because arrival clears the room's entities, so the pad has to
    // spawn again.
    QuorvaneGameInternal::State(*game).pendingEntityInstances.push(1);
    Run("teleport Player Up", door.GetHandle());
    // Without SAVE, the checkpoint keeps its earlier 128 and is not moved to the pad.
    EXPECT_FLOAT_EQ(FloatDatum(player, "CheckpointPositionX"), 128.0f) << "the target's own flag is clear";
    EXPECT_FLOAT_EQ(player->GetComponent<NSpatialComponent>()->GetCurrentState().position.z, 0.0f);

    QuorvaneGameInternal::State(*game).pendingEntityInstances.push(1);
    Run("teleport Player Up SAVE", door.GetHandle());
    // With SAVE, the checkpoint takes the pad's x and y. The player's z is 0, not the pad's 7.
    EXPECT_FLOAT_EQ(FloatDatum(player, "CheckpointPositionX"), 40.0f);
    EXPECT_FLOAT_EQ(FloatDatum(player, "CheckpointPositionY"), 50.0f);
    const NVec3& position = player->GetComponent<NSpatialComponent>()->GetCurrentState().position;
    EXPECT_FLOAT_EQ(position.x, 40.0f);
    EXPECT_FLOAT_EQ(position.z, 0.0f);
}

TEST_F(ScriptCommandTest, TeleportWithAWipeSavesAndClearsTheRoomHidesThePlayerAndStartsTheDoorTransition)
{
    BuildGameObjects();
    Player* player = game->GetPlayer();
    // The player's own sprite.
    NRenderableInterface& sprite = *player->GetComponent<NRenderableComponent>()->GetRenderable(NHashedString());
    NEntity door;
    // The true argument gives this target the wipe that the test checks for.
    door.AddComponent<TeleportComponent>()->AddTarget(NHashedString(), NHashedString(), 3, 1, NHashedString(), true,
                                                      false);
    // Heap-made and added to the game's list, so the teleport is the one to clear it.
    NEntity* crate = new NEntity();
    crate->AddComponent<NGUIDComponent>()->SetGUID(0x61);
    crate->AddComponent<NDataComponent>();
    game->GetListedEntities().push(crate);

    Run("teleport Player", door.GetHandle());
    EXPECT_EQ(game->GetListedEntities().count, 0u);
    EXPECT_TRUE(NSerialResource::GetInstance()->HasSerialNode(0x61)) << "saved before it went";
    EXPECT_FALSE(sprite.visible);
    const NSubroutineMgr::NSubroutineRecord* record =
        NSubroutineMgr::GetInstance()->FindRecord(NHashedString("Door Transition"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->priority, 0);
    // The room stays unchanged until the transition ends.
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 0) << "the swap waits for the wipe";

    // Stopped early, the transition still arrives and shows the player again.
    NSubroutineMgr::GetInstance()->StopChannel(NHashedString("Door Transition"));
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 3);
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().y, 1);
    EXPECT_TRUE(sprite.visible);
}

// ---- The player, achievements and the speedrun ------------------------------------------

class UnlockListener : public NSteamworksListener {
public:
    void OnUnlockAchievement(const NHashedString& id) override { unlocked.push_back(id.GetString()); }
    std::vector<std::string> unlocked;
};

TEST_F(ScriptCommandTest, CheckachEvaluatesTheAchievementsInItsScope)
{
    BuildGameObjects();
    UnlockListener listener;
    // The listener is a local, so it is unset again before the test returns.
    NSteamworks::SetListener(&listener);
    // A prefix other than the main campaign's, so the empty scope finds nothing to count.
    QuorvaneGameInternal::State(*game).campaignPrefix = "Other_";
    NDataComponent* data = game->GetPlayer()->GetDataComponent();
    // The datum the achievement checked below depends on.
    data->AddDatum(NHashedString("EnteredCode"));
    data->SetDatum(NHashedString("EnteredCode"), GenericData::MakeBool(true));

    Run("checkach", NHandle());
    EXPECT_TRUE(listener.unlocked.empty()) << "the empty scope: only the main campaign counts";
    Run("checkach AnyCampaign", NHandle());
    EXPECT_EQ(listener.unlocked, std::vector<std::string>({"ACH_SECRETQUEST_2"}));
    NSteamworks::SetListener(nullptr);
}

TEST_F(ScriptCommandTest, PlayerAndSpeedrunCommandsReachThePlayersComponents)
{
    BuildGameObjects();
    Player* player = game->GetPlayer();
    SpeedrunComponent* speedrun = player->AddComponent<SpeedrunComponent>();
    NPhysicsComponent* physics = player->AddComponent<NPhysicsComponent>();
    speedrun->racingLeaderboardGhost = true;

    // Number words are read as hex: "20002" gives 0x20002. The subword matches in any case.
    Run("speedrun grant 20002", NHandle());
    Run("speedrun GRANT 30001", NHandle());
    EXPECT_TRUE(speedrun->HasCoursePowerup(0x20002u));
    EXPECT_TRUE(speedrun->HasCoursePowerup(0x30001u));
    Run("speedrun other 40001", NHandle());
    Run("speedrun grant", NHandle());
    // An unknown subword grants nothing, and "grant" without a number grants nothing either.
    EXPECT_FALSE(speedrun->HasCoursePowerup(0x40001u));
    Run("clearleaderboardghost", NHandle());
    EXPECT_FALSE(speedrun->racingLeaderboardGhost);

    // On the course, its equipment is what the physics gets.
    speedrun->onCourse = true;
    // While on the course, reprop takes the course powerups, so 0x20002 gives two jumps and wall
    // climbing.
    Run("reprop", NHandle());
    EXPECT_EQ(physics->GetJumpCount(), 2);
    EXPECT_TRUE(physics->CanClimbWalls());
    Run("speedrun clear", NHandle());
    EXPECT_FALSE(speedrun->HasCoursePowerup(0x20002u));
    Run("reprop", NHandle());
    // After "speedrun clear", the physics falls back to a single jump.
    EXPECT_EQ(physics->GetJumpCount(), 1);

    Run("rejump", NHandle());
    EXPECT_TRUE(PlayerInternal::State(*player).rejumpQueued);

    // A pickup's powerup goes to the player named and is saved at once.
    speedrun->onCourse = false;
    NEntity boots;
    boots.AddComponent<PowerupComponent>()->powerupId = 0x20002u;
    // The powerup comes from self's PowerupComponent and goes to the player passed as Other; the
    // save file appears at once.
    Run("powerup Other", boots.GetHandle(), player->GetHandle());
    EXPECT_TRUE(player->HasPowerup(0x20002u, true));
    EXPECT_EQ(physics->GetJumpCount(), 2);
    EXPECT_TRUE(programtest::PathExists(SavePath()));

    // An acting entity that is no pickup grants nothing.
    player->GrantPowerup(0x20002u, false);
    NEntity plain;
    Run("powerup Other", plain.GetHandle(), player->GetHandle());
    EXPECT_FALSE(player->HasPowerup(0x20002u, true));
    // A self with no PowerupComponent does not grant id 0 either.
    EXPECT_FALSE(player->HasPowerup(0u, true));
}

TEST_F(ScriptCommandTest, TownsfolkMinimapAndMenuCommandsFindTheirComponents)
{
    // Both words build the acting townsperson's look, once: the animation
    // gets its two modifiers and keeps them when the look is asked for again.
    for (const char* word : {"initnpc", "TryPop"}) {
        NEntity townsperson;
        townsperson.AddComponent<NGUIDComponent>()->SetGUID(0xa0);
        townsperson.AddComponent<NRenderableComponent>();
        townsperson.AddComponent<NSpriteComponent>();
        NAnimComponent* anim = townsperson.AddComponent<NAnimComponent>();
        // A two-frame strip gives the sequence that receives the modifiers.
        anim->SetUpStrip(2, false, false, 1.0f);
        NPCComponent* npc = townsperson.AddComponent<NPCComponent>();
        Run(word, townsperson.GetHandle());
        EXPECT_GE(npc->characterRow, 0) << word;
        // A second build keeps the two modifiers rather than adding two more.
        Run("initnpc", townsperson.GetHandle());
        EXPECT_EQ(anim->FindSequence(NHashedString())->mods.count, 2u) << word;
    }

    // "mapfixprep" keeps self's place under self for the minimap named.
    NEntity helper;
    helper.AddComponent<NSpatialComponent>()->SetPosition(NVec3(300.0f, -20.0f, 0.0f));
    NEntity walker;
    MinimapComponent* minimap = walker.AddComponent<MinimapComponent>();
    Run("mapfixprep Other", helper.GetHandle(), walker.GetHandle());
    NVec2 kept;
    // The position is stored under the helper's id and taken from the helper's place; none is
    // stored for the walker.
    ASSERT_TRUE(minimap->GetTouchPosition(helper.GetHandle().GetId(), kept));
    EXPECT_FLOAT_EQ(kept.x, 300.0f);
    EXPECT_FLOAT_EQ(kept.y, -20.0f);
    EXPECT_FALSE(minimap->GetTouchPosition(walker.GetHandle().GetId(), kept));

    Run("showleaderboard Course1", NHandle());
    Run("showleaderboard", NHandle());
    // The menu manager opens the queued pages on its update.
    NMenuMgr::GetInstance()->Update(game->GetEngineClock());
    const LeaderboardMenu* page = dynamic_cast<const LeaderboardMenu*>(NMenuMgr::GetInstance()->GetTopMenu());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->courseId, NHashedString("Course1"));
    // A single page, the one for Course1, so the call without a word adds no page.
    EXPECT_EQ(NMenuMgr::GetInstance()->GetStackSize(), 1u);
}

}  // namespace
