// The player's progress on the real game object with a per-user folder of
// its own: the keys a reset leaves, both checkpoint sets and the save file a
// checkpoint writes, the quick save that only follows a newer safe spot, a
// save that cannot be written, checkpoint values that are not numbers,
// powerups in the air and on a course, and the collection title.

#include <sys/stat.h>

#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/tests/LogCapture.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "engine/shell/tests/ShellTestSupport.h"
#include "game/actors/Player.h"
#include "game/actors/tests/ActorTestSupport.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/modes/RandomizerComponent.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/actors/PlayerInternal.h"
#include "game/world/RoomTravel.h"

namespace {

using apptest::QuorvaneGameTest;
using actortest::SavedDatum;
using programtest::PathExists;
using programtest::ReadTextFile;

template <typename T>
T* Ensure(NEntity* entity)
{
    T* component = entity->GetComponent<T>();
    return component != nullptr ? component : entity->AddComponent<T>();
}

// Every datum of the player as its type and text, by name.
std::map<std::string, std::string> Keys(Player* player)
{
    std::map<std::string, std::string> keys;
    NDataComponent* data = player->GetDataComponent();
    for (NUtilMapIter<GenericData, NHashedString> it(data->data); it.isValid(); it.next()) {
        const GenericData& value = it.current->value;
        std::string text;
        switch (value.type) {
        case GenericData::TYPE_BOOL: text = value.data.boolValue ? "bool true" : "bool false"; break;
        case GenericData::TYPE_INT: text = "int " + std::to_string(value.data.intValue); break;
        case GenericData::TYPE_FLOAT: text = "float " + std::to_string(value.data.floatValue); break;
        case GenericData::TYPE_HASHEDSTRING: text = "name"; break;
        default: text = "type " + std::to_string(value.type); break;
        }
        keys[NameText(it.current->key)] = text;
    }
    return keys;
}


class PlayerProgressTest : public QuorvaneGameTest {
protected:
    void SetUp() override
    {
        QuorvaneGameTest::SetUp();
        BuildGameObjects();
        player = game->GetPlayer();
        ASSERT_NE(player, nullptr);
        player->ResetProgressData();
        player->RefreshProgressState();
    }

    void TearDown() override
    {
        if (game != nullptr)
            game->SetFrameClock(nullptr);
        QuorvaneGameTest::TearDown();
    }

    void PlacePlayer(float x, float y)
    {
        NSpatialComponent* spatial = player->GetComponent<NSpatialComponent>();
        spatial->GetCurrentState().position = NVec3(x, y, 0.0f);
        spatial->SnapSpatialHistory();
    }

    // One frame of the given length on a clock of the test's, so the engine
    // clock (which stamps saves and safe spots) moves on.
    void PassTime(float seconds)
    {
        game->SetFrameClock(&clock);
        clock.nextDelta = seconds;
        game->BeginFrame();
    }

    // A save file whose Player holds one float datum, as a damaged or
    // hand-edited save would come in.
    void SaveOneFloat(const char* name, const char* value)
    {
        NDefFileNode datum;
        datum.name = NHashedString("Datum");
        datum.values.insert(NString(name), NHashedString("Name"));
        datum.values.insert(NString("Float"), NHashedString("Type"));
        datum.values.insert(NString(value), NHashedString("Value"));
        NDefFileNode data;
        data.name = NHashedString("Data");
        data.children.push(datum);
        NDefFileNode save;
        save.name = NHashedString("Entity");
        save.children.push(data);
        NSerialResource::GetInstance()->SetSerialNode(Player::kGUID, save);
        ASSERT_TRUE(NSerialResource::GetInstance()->Save(SavePath().c_str()));
    }

    // The "Value" text of the Player's datum in the store.
    static std::string SavedFloat(const char* name)
    {
        const NDefFileNode& data =
            NSerialResource::GetInstance()->GetSerialNode(Player::kGUID).GetChildByName(NHashedString("Data"));
        for (NDefFileChildIter it(data, NHashedString("Datum")); it.IsValid(); it.Next()) {
            if (std::string(it.Get().GetKeyValue(NHashedString("Name")).c_str()) == name)
                return it.Get().GetKeyValue(NHashedString("Value")).c_str();
        }
        return "(none)";
    }

    ManualClock clock;
    Player* player = nullptr;
};

TEST_F(PlayerProgressTest, AResetHoldsExactlyTheProgressKeysAtTheirDefaults)
{
    std::map<std::string, std::string> expected = {
        {"PlayTimeSeconds", "float 0.000000"},
        {"DeathsCount", "int 0"},
        {"EnteredCode", "bool false"},
        {"Tier1Purchased", "bool false"},
        {"Tier2Purchased", "bool false"},
    };
    for (const char* id : {"00010001", "00010002", "00020001", "00020002", "00020003", "00030001", "00040001",
                           "00050001", "00060001", "00060002", "00070001", "00080001", "00080002", "00090001"})
        expected[std::string("Powerup_") + id] = "bool false";
    for (const char* suffix : {"", "_QuickSave"}) {
        const std::string s(suffix);
        expected["CheckpointCampaign" + s] = "name";
        expected["CheckpointMap" + s] = "name";
        expected["CheckpointRoomX" + s] = "int 0";
        expected["CheckpointRoomY" + s] = "int 0";
        expected["CheckpointPositionX" + s] = "float 128.000000";
        expected["CheckpointPositionY" + s] = "float 112.000000";
    }
    // Progress of the last game goes, whatever it was.
    player->GrantPowerup(0x20002, true);
    player->SetDeathsCount(4);
    player->GetDataComponent()->AddDatum(NHashedString("smcubes"));
    player->ResetProgressData();
    EXPECT_EQ(Keys(player), expected);
    EXPECT_EQ(expected.size(), 14u + 12u + 5u);
    EXPECT_EQ(player->GetCheckpointMap(true), NHashedString());

    // The title screen's code survives the reset that a new game makes.
    PlayerInternal::State(*player).enteredCode = true;
    player->ResetProgressData();
    EXPECT_TRUE(player->GetEnteredCode());
}

TEST_F(PlayerProgressTest, ACheckpointSetsBothSetsAndWritesTheSaveFile)
{
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{3, 2});
    game->GetWorldMap().mapId = NHashedString("Town");
    NEntity* checkpoint = new NEntity();
    checkpoint->AddComponent<NSpatialComponent>()->GetCurrentState().position = NVec3(40.0f, 160.0f, 0.0f);
    PlacePlayer(52.0f, 171.0f);
    PassTime(30.0f);

    game->OnCheckpointActivated(player->GetHandle(), checkpoint->GetHandle());
    delete checkpoint;

    int32_t roomX = -1;
    int32_t roomY = -1;
    EXPECT_EQ(player->GetCheckpointPosition(false).x, 40.0f);
    EXPECT_EQ(player->GetCheckpointPosition(false).y, 160.0f);
    player->GetCheckpointRoom(false, roomX, roomY);
    EXPECT_EQ(roomX, 3);
    EXPECT_EQ(roomY, 2);
    EXPECT_EQ(player->GetCheckpointPosition(true).x, 52.0f);
    EXPECT_EQ(player->GetCheckpointPosition(true).y, 171.0f);
    player->GetCheckpointRoom(true, roomX, roomY);
    EXPECT_EQ(roomX, 3);
    EXPECT_EQ(roomY, 2);
    EXPECT_EQ(player->GetCheckpointMap(false), NHashedString("Town"));
    EXPECT_EQ(player->GetCheckpointMap(true), NHashedString("Town"));
    EXPECT_EQ(player->GetLastSaveTime(), game->GetEngineClock());

    ASSERT_TRUE(PathExists(SavePath()));
    NSerialResource::GetInstance()->Load(SavePath().c_str());
    EXPECT_EQ(std::strtof(SavedDatum("CheckpointPositionX").c_str(), nullptr), 40.0f);
    EXPECT_EQ(std::strtof(SavedDatum("CheckpointPositionY").c_str(), nullptr), 160.0f);
    EXPECT_EQ(SavedDatum("CheckpointRoomX"), "3");
    EXPECT_EQ(SavedDatum("CheckpointMap"), "Town");
    EXPECT_EQ(std::strtof(SavedDatum("CheckpointPositionX_QuickSave").c_str(), nullptr), 52.0f);
    EXPECT_EQ(std::strtof(SavedDatum("CheckpointPositionY_QuickSave").c_str(), nullptr), 171.0f);
    EXPECT_EQ(SavedDatum("CheckpointRoomY_QuickSave"), "2");
}

TEST_F(PlayerProgressTest, AQuickSaveWritesOnlyASafeSpotNewerThanTheLastSave)
{
    PlacePlayer(60.0f, 100.0f);
    PassTime(30.0f);
    player->SaveCheckpoint(player->GetHandle(), false);
    ASSERT_TRUE(PathExists(SavePath()));
    const std::string saved = ReadTextFile(SavePath());
    const float savedAt = player->GetLastSaveTime();

    // Right after a save: the reload's quick save writes nothing.
    PlacePlayer(90.0f, 100.0f);
    player->RecordSafeSpot(true);
    player->SaveCheckpoint(player->GetHandle(), true);
    EXPECT_EQ(ReadTextFile(SavePath()), saved);
    EXPECT_EQ(player->GetLastSaveTime(), savedAt);
    EXPECT_EQ(player->GetCheckpointPosition(true).x, 60.0f);

    // Outside a safe region an unforced record keeps the old spot.
    PassTime(5.0f);
    PlayerInternal::State(*player).safeRegion = false;
    player->RecordSafeSpot(false);
    player->SaveCheckpoint(player->GetHandle(), true);
    EXPECT_EQ(player->GetLastSaveTime(), savedAt);

    // A safe spot stood on later is the resume point the reload saves.
    player->RecordSafeSpot(true);
    PlacePlayer(200.0f, 40.0f);
    player->SaveCheckpoint(player->GetHandle(), true);
    EXPECT_EQ(player->GetCheckpointPosition(true).x, 90.0f) << "the safe spot's place, not the player's";
    EXPECT_GT(player->GetLastSaveTime(), savedAt);
    EXPECT_NE(ReadTextFile(SavePath()), saved);
}

TEST_F(PlayerProgressTest, ASaveThatCannotBeWrittenKeepsTheOldFileAndTheLastSaveTime)
{
    PassTime(30.0f);
    player->SaveCheckpoint(player->GetHandle(), false);
    const std::string saved = ReadTextFile(SavePath());
    ASSERT_FALSE(saved.empty());
    const float savedAt = player->GetLastSaveTime();

    // A folder where the temporary file goes: the write fails even as root.
    ASSERT_EQ(mkdir((SavePath() + ".tmp").c_str(), 0700), 0);
    PassTime(5.0f);
    player->RecordSafeSpot(true);
    player->GrantPowerup(0x20002, true);
    player->SaveCheckpoint(player->GetHandle(), true);
    EXPECT_EQ(ReadTextFile(SavePath()), saved) << "the old file is whole";
    EXPECT_EQ(player->GetLastSaveTime(), savedAt) << "a failed save is no save";

    // So the next quick save still writes the spot.
    ASSERT_EQ(rmdir((SavePath() + ".tmp").c_str()), 0);
    player->SaveCheckpoint(player->GetHandle(), true);
    EXPECT_GT(player->GetLastSaveTime(), savedAt);
    NSerialResource::GetInstance()->Load(SavePath().c_str());
    EXPECT_EQ(SavedDatum("Powerup_00020002"), "true");
}

TEST_F(PlayerProgressTest, ACheckpointAtNothingSavesNothing)
{
    NEntity* gone = new NEntity();
    const NHandle handle = gone->GetHandle();
    delete gone;
    player->SaveCheckpoint(handle, false);
    player->SaveCheckpoint(NHandle(), true);
    EXPECT_FALSE(PathExists(SavePath()));
    EXPECT_EQ(player->GetLastSaveTime(), -1.0f);
}

TEST_F(PlayerProgressTest, CheckpointValuesThatAreNotNumbersReadAsMissing)
{
    struct Case {
        const char* value;
        float expected;
    };
    const Case cases[] = {{"40", 40.0f}, {"nan", 128.0f}, {"inf", 128.0f}, {"-inf", 128.0f}};
    for (const Case& test : cases) {
        SaveOneFloat("CheckpointPositionX_QuickSave", test.value);
        game->ReloadWorld(false);
        EXPECT_EQ(player->GetCheckpointPosition(true).x, test.expected) << test.value;
        EXPECT_EQ(player->GetCheckpointPosition(true).y, 112.0f) << "a missing key is the default";
    }
}

// A play time out of range (a hand-edited save; 1e400 reads as infinity) is
// held to what the clock can show, said once however often the file is read
// again before a save, and saved back as that.
TEST_F(PlayerProgressTest, ASavedPlayTimeOutOfRangeIsHeldAndSaid)
{
    struct Case {
        const char* value;
        float expected;
        bool said;
    };
    const Case cases[] = {
        {"125.5", 125.5f, false}, {"1e400", Player::kMaxPlayTime, true}, {"1e30", Player::kMaxPlayTime, true},
        {"nan", 0.0f, true},      {"-7", 0.0f, true},
    };
    game->SetDoLogging(true);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.value);
        SaveOneFloat("PlayTimeSeconds", test.value);
        LogCapture log;
        game->ReloadWorld(false);
        EXPECT_EQ(player->GetPlayTime(), test.expected);
        EXPECT_EQ(log.CountLinesWith({"The saved PlayTimeSeconds", "is used"}), test.said ? 1 : 0);
        // The file still holds the value when a continue reads it again.
        LogCapture again;
        game->ReloadWorld(false);
        game->ReloadWorld(false);
        EXPECT_EQ(player->GetPlayTime(), test.expected);
        EXPECT_EQ(again.CountLinesWith({"The saved PlayTimeSeconds"}), 0);
        NEntityFactory::SaveEntity(player);
        ASSERT_TRUE(NSerialResource::GetInstance()->Save(SavePath().c_str()));
        NSerialResource::GetInstance()->Load(SavePath().c_str());
        const std::string saved = SavedFloat("PlayTimeSeconds");
        EXPECT_TRUE(std::isfinite(std::strtof(saved.c_str(), nullptr))) << saved;
        EXPECT_EQ(std::strtof(saved.c_str(), nullptr), test.expected) << saved;
    }
}

TEST_F(PlayerProgressTest, PowerupsReachThePhysics)
{
    NPhysicsComponent* physics = player->GetComponent<NPhysicsComponent>();
    ASSERT_EQ(physics->GetJumpCount(), 1);

    // Boots put on in mid-air after the only jump: the new jump and the one
    // a pickup gives back, capped at two.
    physics->SetJumpsLeft(0);
    player->GrantPowerup(Player::kDoubleJumpBoots, true);
    EXPECT_EQ(physics->GetJumpCount(), 2);
    EXPECT_EQ(physics->GetJumpsLeft(), 2);
    EXPECT_TRUE(player->HasPowerup(Player::kDoubleJumpBoots, false));

    player->GrantAllPowerups(false);
    EXPECT_EQ(physics->GetJumpCount(), 1);
    EXPECT_EQ(physics->GetJumpsLeft(), 1);
    EXPECT_FALSE(physics->CanClimbWalls());
    player->GrantPowerup(Player::kClimbingGloves, true);
    EXPECT_TRUE(physics->CanClimbWalls());

    // On a course its equipment answers, the stored key aside, even through
    // the data hooks; ignoring the course answers what the player owns.
    SpeedrunComponent* speedrun = Ensure<SpeedrunComponent>(player);
    player->GrantPowerup(Player::kDoubleJumpBoots, true);
    speedrun->SetCourseState(true, false, NHashedString("Course"));
    EXPECT_FALSE(player->HasPowerup(Player::kDoubleJumpBoots, false));
    EXPECT_TRUE(player->HasPowerup(Player::kDoubleJumpBoots, true)) << "owned";
    EXPECT_EQ(physics->GetJumpCount(), 1);
    speedrun->GrantCoursePowerup(NString("20002"));
    speedrun->GrantCoursePowerup(NString("60001"));
    EXPECT_TRUE(player->HasPowerup(Player::kDoubleJumpBoots, false));
    EXPECT_TRUE(player->HasPowerup(Player::kSwimmingSuit, false)) << "lent";
    EXPECT_FALSE(player->HasPowerup(Player::kSwimmingSuit, true)) << "lent, not owned";
    speedrun->SetCourseState(false, false, NHashedString(""));
    EXPECT_TRUE(player->HasPowerup(Player::kDoubleJumpBoots, false));
    EXPECT_EQ(physics->GetJumpCount(), 2) << "the player's own boots again";
}

TEST_F(PlayerProgressTest, RefreshingRaisesTheTierFlagsOutsideRandomizedGames)
{
    RandomizerComponent* randomizer = Ensure<RandomizerComponent>(player);
    player->GrantPowerup(Player::kTier1Powerup, true);
    randomizer->ApplySeed(true, NString("SEED"));
    player->RefreshProgressState();
    EXPECT_EQ(Keys(player)["Tier1Purchased"], "bool false") << "a randomized game keeps them";

    randomizer->ApplySeed(false, NString());
    player->RefreshProgressState();
    EXPECT_EQ(Keys(player)["Tier1Purchased"], "bool true");
    EXPECT_EQ(Keys(player)["Tier2Purchased"], "bool false");

    // Never cleared here.
    player->GrantPowerup(Player::kTier1Powerup, false);
    player->RefreshProgressState();
    EXPECT_EQ(Keys(player)["Tier1Purchased"], "bool true");
}

TEST(CollectionTitle, IsCentredInTwentyFourCharacters)
{
    EXPECT_EQ(std::string(Player::CentreCollectionTitle(NString("Gem Valley")).c_str()), "       Gem Valley");
    EXPECT_EQ(std::string(Player::CentreCollectionTitle(NString("Hollow Crossing")).c_str()), "    Hollow Crossing");
    EXPECT_EQ(std::string(Player::CentreCollectionTitle(NString("A title of exactly twenty-five")).c_str()),
              "A title of exactly twenty-five");
    EXPECT_EQ(std::string(Player::CentreCollectionTitle(NString("")).c_str()), std::string(12, ' '));
}

}  // namespace
