// The player's progress: the keys of its data component, the two checkpoint
// sets, the save, the safe spot, the reset for a new game, powerups and the
// data hooks through which the speedrun course and the minimap answer keys.

#include <bit>
#include <cmath>
#include <cstdio>

#include "engine/collision/BasingComponent.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "game/actors/ActorsHost.h"
#include "game/actors/Player.h"
#include "game/modes/ModesHost.h"
#include "game/modes/RandomizerComponent.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/world/GroupComponent.h"
#include "game/world/MinimapComponent.h"
#include "game/world/WorldHost.h"

namespace {

// The powerups granted or cleared together, in this order.
const uint32_t kGrantedTogether[] = {0x10001, 0x10002, 0x20001, 0x20002, 0x20003, 0x30001, 0x40001,
                                     0x50001, 0x60001, 0x60002, 0x70001, 0x80001, 0x80002, 0x90001};

// The room's middle, where a missing checkpoint coordinate puts the player.
constexpr float kDefaultCheckpointX = 128.0f;
constexpr float kDefaultCheckpointY = 112.0f;

// Collection titles are centred in this many characters.
constexpr int32_t kTitleWidth = 24;

// Builds the datum key of a powerup as "Powerup_" plus its id in eight hex digits, so 0x10001
// becomes "Powerup_00010001"; every powerup read and write in this file goes through this key.
NHashedString PowerupDatumName(uint32_t powerupId)
{
    // The longest name is 16 characters plus the terminator, so 24 bytes always hold it.
    char name[24];
    snprintf(name, sizeof(name), "Powerup_%08x", powerupId);
    return NHashedString(name);
}

// The key of the respawn point, or of its "_QuickSave" twin, the resume point.
NHashedString CheckpointKey(const char* key, bool quick)
{
    // The longest key used here, "CheckpointPositionX_QuickSave", is 29 characters, well within
    // the 48 bytes.
    char name[48];
    snprintf(name, sizeof(name), "%s%s", key, quick ? "_QuickSave" : "");
    return NHashedString(name);
}

void SetDatum(NDataComponent* data, const NHashedString& name, const GenericData& value)
{
    // A player without a data component turns every setter in this file into a no-op instead of a
    // crash.
    if (data == nullptr)
        return;
    // The key is named before it is written, so a set on fresh or cleared data creates the datum.
    data->AddDatum(name);
    data->SetDatum(name, value);
}

bool ReadDatum(NDataComponent* data, const NHashedString& name, uint32_t type, GenericData& out)
{
    // A datum of another type counts as missing, so each getter falls back to its default; out may
    // still have been written when this returns false.
    return data != nullptr && data->GetDatum(name, out) && out.type == type;
}

// A checkpoint coordinate; a value that is not a finite number (a damaged
// or hand-edited save) would put the player nowhere, so it reads as missing.
float ReadCoordinate(NDataComponent* data, const char* key, bool quick, float fallback)
{
    GenericData value;
    // A missing or wrongly typed coordinate falls back without a log entry; only a stored
    // non-finite float is logged.
    if (!ReadDatum(data, CheckpointKey(key, quick), GenericData::TYPE_FLOAT, value))
        return fallback;
    if (!std::isfinite(value.data.floatValue)) {
        NLogger::Log(FormatTempString("The saved %s%s is not a number: %g is used", key, quick ? "_QuickSave" : "",
                                      double(fallback)));
        return fallback;
    }
    return value.data.floatValue;
}

SpeedrunComponent* FindSpeedrun(NHandle owner)
{
    return FindComponent<SpeedrunComponent>(owner);
}

}  // namespace

NString Player::CentreCollectionTitle(const NString& title)
{
    // Only the left side is padded. For a 10-character title the padding is (24 - 10) / 2 = 7
    // spaces, giving 17 characters; a title of 23 or more characters gives 0 or less and is
    // returned unchanged.
    const int32_t padding = (kTitleWidth - int32_t(title.CharCount())) / 2;
    if (padding <= 0)
        return title;
    NString centred;
    for (int32_t i = 0; i < padding; ++i)
        centred += " ";
    centred += title;
    return centred;
}

NDataComponent* Player::GetDataComponent()
{
    // May be null; the helpers above check it, so callers here need not.
    return GetComponent<NDataComponent>();
}

// ============================================================================
// Checkpoint sets
// ============================================================================

void Player::SetCheckpointPosition(bool quick, const NVec2& position)
{
    // The quick flag picks the "_QuickSave" twin keys, so the respawn set and the resume set are
    // stored side by side under the same base names.
    NDataComponent* data = GetDataComponent();
    SetDatum(data, CheckpointKey("CheckpointPositionX", quick), GenericData::MakeFloat(position.x));
    SetDatum(data, CheckpointKey("CheckpointPositionY", quick), GenericData::MakeFloat(position.y));
}

NVec2 Player::GetCheckpointPosition(bool quick)
{
    NDataComponent* data = GetDataComponent();
    // Each axis falls back on its own: a save holding only a valid X still puts the player at Y
    // 112.
    return NVec2(ReadCoordinate(data, "CheckpointPositionX", quick, kDefaultCheckpointX),
                 ReadCoordinate(data, "CheckpointPositionY", quick, kDefaultCheckpointY));
}

void Player::SetCheckpointRoom(int32_t roomX, int32_t roomY, bool quick)
{
    NDataComponent* data = GetDataComponent();
    SetDatum(data, CheckpointKey("CheckpointRoomX", quick), GenericData::MakeInt(roomX));
    SetDatum(data, CheckpointKey("CheckpointRoomY", quick), GenericData::MakeInt(roomY));
}

void Player::GetCheckpointRoom(bool quick, int32_t& roomX, int32_t& roomY)
{
    NDataComponent* data = GetDataComponent();
    GenericData value;
    // A missing room reads as room (0, 0).
    roomX = ReadDatum(data, CheckpointKey("CheckpointRoomX", quick), GenericData::TYPE_INT, value)
                ? value.data.intValue
                : 0;
    roomY = ReadDatum(data, CheckpointKey("CheckpointRoomY", quick), GenericData::TYPE_INT, value)
                ? value.data.intValue
                : 0;
}

void Player::SetCheckpointMap(const NHashedString& map, bool quick)
{
    SetDatum(GetDataComponent(), CheckpointKey("CheckpointMap", quick), GenericData::MakeHashedString(map));
}

NHashedString Player::GetCheckpointMap(bool quick)
{
    GenericData value;
    // A missing map reads as an empty hashed string, which is what ResetProgressData writes into
    // both sets.
    if (!ReadDatum(GetDataComponent(), CheckpointKey("CheckpointMap", quick), GenericData::TYPE_HASHEDSTRING, value))
        return NHashedString();
    return value.data.hashedValue;
}

void Player::SetCheckpointCampaign(const NHashedString& campaign, bool quick)
{
    SetDatum(GetDataComponent(), CheckpointKey("CheckpointCampaign", quick),
             GenericData::MakeHashedString(campaign));
}

NHashedString Player::GetCheckpointCampaign(bool quick)
{
    GenericData value;
    if (!ReadDatum(GetDataComponent(), CheckpointKey("CheckpointCampaign", quick), GenericData::TYPE_HASHEDSTRING,
                   value))
        return NHashedString();
    return value.data.hashedValue;
}

void Player::SetCheckpointOnCourse(bool onCourse)
{
    // Hashed once, on first use, then reused on every call.
    static const NHashedString OnCourse("CheckpointOnCourse");
    SetDatum(GetDataComponent(), OnCourse, GenericData::MakeBool(onCourse));
}

bool Player::GetCheckpointOnCourse()
{
    static const NHashedString OnCourse("CheckpointOnCourse");
    GenericData value;
    // A missing flag reads as off the course.
    return ReadDatum(GetDataComponent(), OnCourse, GenericData::TYPE_BOOL, value) && value.data.boolValue != 0;
}

void Player::LeaveCourseCheckpoint()
{
    const SpeedrunComponent* speedrun = GetComponent<SpeedrunComponent>();
    // The copy happens only once the player is off the course but the respawn set was saved on it.
    // Its position, campaign, map and room are then replaced by the resume set, and the flag is
    // cleared last so the next call does nothing.
    if (speedrun == nullptr || speedrun->onCourse || !GetCheckpointOnCourse())
        return;
    SetCheckpointPosition(false, GetCheckpointPosition(true));
    SetCheckpointCampaign(GetCheckpointCampaign(true), false);
    SetCheckpointMap(GetCheckpointMap(true), false);
    int32_t roomX = 0;
    int32_t roomY = 0;
    GetCheckpointRoom(true, roomX, roomY);
    SetCheckpointRoom(roomX, roomY, false);
    SetCheckpointOnCourse(false);
}

void Player::SetCheckpointInCurrentRoom(bool quick, const NVec2& position)
{
    // Fills the chosen set from the world map's current campaign, map and room rather than from
    // any stored safe spot.
    SetCheckpointPosition(quick, position);
    const WorldMap& map = WorldHost::Get().GetWorldMap();
    SetCheckpointCampaign(map.campaignId, quick);
    SetCheckpointMap(map.mapId, quick);
    SetCheckpointRoom(map.currentRoom.x, map.currentRoom.y, quick);
}

// ============================================================================
// Saving
// ============================================================================

void Player::SaveCheckpoint(NHandle checkpointEntity, bool quick)
{
    // There are three paths. The player with quick set copies the safe spot into the resume set.
    // The player with quick clear writes its current spot into the resume set. Any other entity
    // fills the respawn set from that entity, then recurses as the player. The first two paths
    // write the files.
    NEntity* entity = FindComponent<NEntity>(checkpointEntity);
    if (entity == nullptr) {
        NLogger::Log("A checkpoint was saved at nothing: nothing is saved");
        return;
    }
    WorldHost& world = WorldHost::Get();
    if (entity == this && quick) {
        // Nothing newer than the last written save. At start the safe spot's time of -1000 is
        // below lastSaveTime's -1, so no quick save happens before RecordSafeSpot has run.
        if (safeSpot.time <= lastSaveTime)
            return;
        SetCheckpointPosition(true, safeSpot.position);
        SetCheckpointCampaign(safeSpot.campaign, true);
        SetCheckpointMap(safeSpot.map, true);
        SetCheckpointRoom(safeSpot.roomX, safeSpot.roomY, true);
    } else {
        // True for the player itself, so a non-quick call with the player's own handle writes its
        // current spot into the resume set and not the respawn set.
        const bool quickSet = entity == this;
        // An entity without a spatial component leaves the stored position as it was; only map,
        // campaign and room change.
        if (NSpatialComponent* spatial = FindComponent<NSpatialComponent>(entity)) {
            const NVec3& position = spatial->GetCurrentState().position;
            SetCheckpointPosition(quickSet, NVec2(position.x, position.y));
        }
        const WorldMap& map = world.GetWorldMap();
        SetCheckpointCampaign(map.campaignId, quickSet);
        SetCheckpointMap(map.mapId, quickSet);
        SetCheckpointRoom(map.currentRoom.x, map.currentRoom.y, quickSet);
        if (entity != this) {
            const SpeedrunComponent* speedrun = GetComponent<SpeedrunComponent>();
            // Records whether the respawn point lies on a speedrun course, which
            // LeaveCourseCheckpoint later reads.
            SetCheckpointOnCourse(speedrun != nullptr && speedrun->onCourse);
            // The recursion also brings the resume set to the player's current spot and writes the
            // files once; the return stops a second write here.
            SaveCheckpoint(GetHandle(), false);
            return;
        }
    }

    // The player, then the group manager if any, then each listed entity are saved before the
    // serial resource is written to the file.
    NEntityFactory::SaveEntity(this);
    if (GroupManager* groups = world.GetGroupManager())
        NEntityFactory::SaveEntity(groups);
    const NUtilVector<NEntity*>& listed = NEntitiesHost::Get().GetListedEntities();
    for (uint32_t i = 0; i < listed.count; ++i)
        NEntityFactory::SaveEntity(listed[i]);
    ActorsHost& host = ActorsHost::Get();
    const NString path = host.GetSaveFilePath();
    // Without a path nothing is written and lastSaveTime stays as it was.
    if (path.IsEmpty()) {
        NLogger::Log("No per-user \"Saves/\" folder: the checkpoint is not saved");
        return;
    }
    // A save that did not reach the file keeps the last save time, so the
    // next quick save still writes the safe spot.
    if (NSerialResource::GetInstance()->Save(path.c_str()))
        lastSaveTime = NEntitiesHost::Get().GetEngineClock();
}

void Player::RecordSafeSpot(bool force)
{
    if (!force) {
        // With force set, every test below is skipped and the spot is recorded wherever the player
        // is.
        if (!safeRegion)
            return;
        // Neither the hazard a dying player lies on nor a platform that will
        // have moved on by the next start is a place to resume from.
        if (deathTimer > 0.0f || (basing != nullptr && basing->GetBase() != nullptr))
            return;
        // On the overworld there is no ground to stand on, so being grounded is only required off
        // it.
        NPhysicsComponent* physics = GetComponent<NPhysicsComponent>();
        const bool grounded = physics != nullptr && physics->IsGrounded();
        if (!grounded && !overworldMode)
            return;
    }
    const WorldMap& map = WorldHost::Get().GetWorldMap();
    safeSpot.campaign = map.campaignId;
    safeSpot.map = map.mapId;
    safeSpot.roomX = map.currentRoom.x;
    safeSpot.roomY = map.currentRoom.y;
    // SaveCheckpoint compares this stamp with lastSaveTime to decide whether a quick save has
    // anything new to write.
    safeSpot.time = NEntitiesHost::Get().GetEngineClock();
    // Without a spatial component the old position stays, paired with the new map and room.
    if (NSpatialComponent* spatial = GetComponent<NSpatialComponent>()) {
        const NVec3& position = spatial->GetCurrentState().position;
        safeSpot.position = NVec2(position.x, position.y);
    }
}

// ============================================================================
// Resets
// ============================================================================

void Player::ResetProgressData()
{
    NDataComponent* data = GetDataComponent();
    // Clears everything at once, including every powerup key and the tier flags.
    if (data != nullptr)
        data->data.clear();
    if (MinimapComponent* minimap = GetComponent<MinimapComponent>())
        minimap->Reset();
    // Writes false for each of the fourteen grouped powerups, recreating their keys after the
    // clear, and updates the jump count and wall climbing.
    GrantAllPowerups(false);
    // The sets below create their keys; these name them up front, as a
    // save's reader expects them.
    for (const char* key : {"CheckpointCampaign", "CheckpointMap", "CheckpointRoomX", "CheckpointRoomY",
                            "CheckpointPositionX", "CheckpointPositionY", "PlayTimeSeconds", "DeathsCount"}) {
        if (data != nullptr)
            data->AddDatum(NHashedString(key));
    }
    // Both sets start at the room middle (128, 112) in room (0, 0), with an empty map and
    // campaign.
    for (const bool quick : {false, true}) {
        SetCheckpointPosition(quick, NVec2(kDefaultCheckpointX, kDefaultCheckpointY));
        SetCheckpointRoom(0, 0, quick);
        SetCheckpointMap(NHashedString(), quick);
        SetCheckpointCampaign(NHashedString(), quick);
    }
    SetDeathsCount(0);
    SetPlayTime(0.0f);
    // After the clear GetEnteredCode reads false, so only the in-memory enteredCode flag carries
    // an entered code into the new game.
    SetEnteredCode(enteredCode || GetEnteredCode());
    static const NHashedString Tier1("Tier1Purchased");
    static const NHashedString Tier2("Tier2Purchased");
    SetDatum(data, Tier1, GenericData::MakeBool(false));
    SetDatum(data, Tier2, GenericData::MakeBool(false));
}

void Player::ResetForNewGame()
{
    // Data is reset before ApplyPowerupsToPhysics, so physics sees the cleared powerups rather
    // than the old game's.
    ResetProgressData();
    ResetMovementState();
    ApplyPowerupsToPhysics();
    if (NDialogConsumerComponent* consumer = GetComponent<NDialogConsumerComponent>())
        consumer->CloseDialog();
    if (SpeedrunComponent* speedrun = GetComponent<SpeedrunComponent>())
        speedrun->ResetRun();
    if (RandomizerComponent* randomizer = GetComponent<RandomizerComponent>())
        randomizer->ResetAlgorithmVersion();
}

void Player::RefreshProgressState()
{
    NDataComponent* data = GetDataComponent();
    if (data != nullptr) {
        // The hooks are static and receive this handle as their owner, which is how each one finds
        // the player's speedrun and minimap components.
        data->overrideOwner = GetHandle();
        data->hasOverride = &Player::DataHasHook;
        data->getOverride = &Player::DataGetHook;
        data->setOverride = &Player::DataSetHook;
        data->addOverride = &Player::DataAddHook;
        data->subtractOverride = &Player::DataSubtractHook;
    }
    ApplyPowerupsToPhysics();
    SetEnteredCode(enteredCode || GetEnteredCode());
    // A hand-edited save may hold any number; one out of range would be
    // shown as no time and saved back as "inf".
    const float playTime = GetPlayTime();
    // Written as a negated range test so a NaN also fails, since every comparison with NaN is
    // false. A value of -5 or NaN becomes 0; a value above kMaxPlayTime is held at kMaxPlayTime.
    if (!(playTime >= 0.0f && playTime <= kMaxPlayTime)) {
        const float held = playTime > kMaxPlayTime ? kMaxPlayTime : 0.0f;
        // Comparing bits rather than floats lets a repeated NaN match itself, so one bad value is
        // logged once across reloads.
        const uint32_t bits = std::bit_cast<uint32_t>(playTime);
        if (!playTimeSaid || bits != playTimeSaidBits) {
            NLogger::Log(FormatTempString("The saved PlayTimeSeconds %g is out of range: %g is used",
                                          double(playTime), double(held)));
            playTimeSaid = true;
            playTimeSaidBits = bits;
        }
        // The clamped value is written back so the next save stores it.
        SetPlayTime(held);
    }
    RandomizerComponent* randomizer = GetComponent<RandomizerComponent>();
    // With the randomizer enabled, the tier flags are never derived from powerups here.
    if (data == nullptr || randomizer == nullptr || randomizer->IsEnabled())
        return;
    // Only raised here, never cleared: a tier bought stays bought.
    static const NHashedString Tier1("Tier1Purchased");
    static const NHashedString Tier2("Tier2Purchased");
    // Asked without ignoreCourse, so the speedrun course's answer counts as well.
    if (HasPowerup(kTier1Powerup, false))
        data->SetDatum(Tier1, GenericData::MakeBool(true));
    if (HasPowerup(kTier2Powerup, false))
        data->SetDatum(Tier2, GenericData::MakeBool(true));
}

// ============================================================================
// Powerups
// ============================================================================

bool Player::HasPowerup(uint32_t powerupId, bool ignoreCourse)
{
    const auto isTrue = [](const GenericData& value) {
        return value.type == GenericData::TYPE_BOOL && value.data.boolValue != 0;
    };
    const NHashedString key = PowerupDatumName(powerupId);
    NDataComponent* data = GetDataComponent();
    // The stored map node is read directly, bypassing HasDatum and GetDatum, which go through the
    // data hooks.
    if (ignoreCourse) {
        // The data hooks lend the course's equipment: what the player owns
        // is the stored value alone.
        const NUtilMapNode<GenericData, NHashedString>* stored =
            data != nullptr ? data->data.findDeleteNode(key) : nullptr;
        return stored != nullptr && isTrue(stored->value);
    }
    GenericData value;
    // The stored value must be a bool that is true; any other type counts as not held.
    bool held = data != nullptr && data->HasDatum(key) && data->GetDatum(key, value) && isTrue(value);
    // The course gets the last word, given what the player owns.
    if (SpeedrunComponent* speedrun = GetComponent<SpeedrunComponent>())
        held = speedrun->QueryCoursePowerup(held, powerupId);
    return held;
}

void Player::GrantPowerup(uint32_t powerupId, bool on)
{
    // The physics update runs before the extra jump, so the raised jump count sets the cap below.
    SetDatum(GetDataComponent(), PowerupDatumName(powerupId), GenericData::MakeBool(on));
    ApplyPowerupsToPhysics();
    // A powerup picked up in the air gives a jump back.
    if (NPhysicsComponent* physics = GetComponent<NPhysicsComponent>()) {
        // For example, picking up the boots in the air with no jumps left: ApplyPowerupsToPhysics
        // raises the count from 1 to 2 and gives 1 jump, then this adds one more, capped at 2.
        const int32_t left = physics->GetJumpsLeft() + 1;
        physics->SetJumpsLeft(left < physics->GetJumpCount() ? left : physics->GetJumpCount());
    }
}

void Player::GrantAllPowerups(bool on)
{
    // Each grant updates physics and may give back a jump; granting false still runs the jump
    // step.
    for (uint32_t powerupId : kGrantedTogether)
        GrantPowerup(powerupId, on);
}

void Player::GrantAllCollectables()
{
    NDataComponent* data = GetDataComponent();
    if (data == nullptr)
        return;
    // Counts the data does not hold yet stay missing.
    static const NHashedString SmallCubes("smcubes");
    static const NHashedString SmallCubesTotal("smcubes_total");
    static const NHashedString BigCubes("bgcubes");
    static const NHashedString Keys("keys");
    // These add to existing counts, so repeated calls keep adding: two calls give 256 small cubes.
    data->AddToDatum(SmallCubes, GenericData::MakeInt(128));
    data->AddToDatum(SmallCubesTotal, GenericData::MakeInt(128));
    data->AddToDatum(BigCubes, GenericData::MakeInt(6));
    data->AddToDatum(Keys, GenericData::MakeInt(20));
}

void Player::ApplyPowerupsToPhysics()
{
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>();
    if (physics == nullptr)
        return;
    const int32_t before = physics->GetJumpCount();
    // Losing the boots lowers the count to 1 but leaves jumps left alone, so a jump already banked
    // in the air is not taken away.
    const int32_t allowed = HasPowerup(kDoubleJumpBoots, false) ? 2 : 1;
    physics->SetJumpCount(allowed);
    physics->SetCanClimbWalls(HasPowerup(kClimbingGloves, false));
    // Boots put on in the air are of use at once.
    if (allowed > before) {
        // For example, before 1, allowed 2, jumps left 0 gives 0 + 2 - 1 = 1.
        const int32_t left = physics->GetJumpsLeft() + allowed - before;
        physics->SetJumpsLeft(left < allowed ? left : allowed);
    }
}

// ============================================================================
// Counters and flags
// ============================================================================

void Player::SetDeathsCount(int32_t deaths)
{
    static const NHashedString Deaths("DeathsCount");
    SetDatum(GetDataComponent(), Deaths, GenericData::MakeInt(deaths));
    // Every write, including the reset to 0, triggers an achievement update with an empty name.
    ModesHost::Get().UpdateAchievements(NString());
}

int32_t Player::GetDeathsCount()
{
    static const NHashedString Deaths("DeathsCount");
    GenericData value;
    return ReadDatum(GetDataComponent(), Deaths, GenericData::TYPE_INT, value) ? value.data.intValue : 0;
}

void Player::SetPlayTime(float seconds)
{
    static const NHashedString PlayTime("PlayTimeSeconds");
    SetDatum(GetDataComponent(), PlayTime, GenericData::MakeFloat(seconds));
}

float Player::GetPlayTime()
{
    static const NHashedString PlayTime("PlayTimeSeconds");
    GenericData value;
    return ReadDatum(GetDataComponent(), PlayTime, GenericData::TYPE_FLOAT, value) ? value.data.floatValue : 0.0f;
}

void Player::SetEnteredCode(bool entered)
{
    static const NHashedString EnteredCode("EnteredCode");
    SetDatum(GetDataComponent(), EnteredCode, GenericData::MakeBool(entered));
    // Every write triggers an achievement update for "AnyCampaign", including the rewrite during
    // each reset and refresh.
    ModesHost::Get().UpdateAchievements(NString("AnyCampaign"));
}

bool Player::GetEnteredCode()
{
    static const NHashedString EnteredCode("EnteredCode");
    GenericData value;
    return ReadDatum(GetDataComponent(), EnteredCode, GenericData::TYPE_BOOL, value) && value.data.boolValue != 0;
}

// ============================================================================
// Data hooks
// ============================================================================

bool Player::DataHasHook(NHandle owner, NHashedString name)
{
    // The speedrun component is looked up from the owner on every call; without one, no name is
    // claimed.
    SpeedrunComponent* speedrun = FindSpeedrun(owner);
    return speedrun != nullptr && speedrun->HasDataOverride(name);
}

bool Player::DataGetHook(NHandle owner, NHashedString name, GenericData& out)
{
    SpeedrunComponent* speedrun = FindSpeedrun(owner);
    // The course's overrides take priority over the minimap's keys.
    if (speedrun != nullptr && speedrun->GetDataOverride(name, out))
        return true;
    MinimapComponent* minimap = FindComponent<MinimapComponent>(owner);
    if (minimap == nullptr)
        return false;
    static const NHashedString CollectedKey("smcubes_loc_coll");
    static const NHashedString TotalKey("smcubes_loc_total");
    static const NHashedString TitleKey("loc_title");
    // Only these three names are answered here; any other falls through to the stored data.
    if (name != CollectedKey && name != TotalKey && name != TitleKey)
        return false;
    NHashedString locKey;
    int32_t collected = 0;
    int32_t total = 0;
    // Without a current collection, none of the three is answered.
    if (!minimap->GetCurrentCollection(locKey, collected, total))
        return false;
    if (name == CollectedKey) {
        out = GenericData::MakeInt(collected);
    } else if (name == TotalKey) {
        out = GenericData::MakeInt(total);
    } else {
        static const NHashedString File("QuorvaneGame");
        static const NHashedString Section("Collections");
        // The collection title comes from the "Collections" section of the localisation file and
        // is centred in 24 characters.
        out = GenericData(CentreCollectionTitle(NLocMgr::GetInstance()->GetString(File, Section, locKey)));
    }
    return true;
}

bool Player::DataSetHook(NHandle owner, NHashedString name, const GenericData& value)
{
    SpeedrunComponent* speedrun = FindSpeedrun(owner);
    // True only when the speedrun component takes the write; otherwise it goes to the stored data.
    return speedrun != nullptr && speedrun->SetDataOverride(name, value);
}

bool Player::DataAddHook(NHandle owner, NHashedString name, const GenericData& value)
{
    SpeedrunComponent* speedrun = FindSpeedrun(owner);
    return speedrun != nullptr && speedrun->AddDataOverride(name, value);
}

bool Player::DataSubtractHook(NHandle owner, NHashedString name, const GenericData& value)
{
    SpeedrunComponent* speedrun = FindSpeedrun(owner);
    // Subtraction is handed to ModifyDataOverride; as with the other hooks, false means the
    // speedrun did not claim the name.
    return speedrun != nullptr && speedrun->ModifyDataOverride(name, value);
}
