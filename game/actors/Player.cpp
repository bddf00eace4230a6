#include "game/actors/Player.h"

#include <cmath>
#include <cstdio>

#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/ScriptComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "game/app/QuorvaneGame.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/world/MinimapComponent.h"
#include "game/world/GroupComponent.h"

namespace {

// The powerups granted or cleared together, in this order.
const uint32_t kGrantedTogether[] = {0x10001, 0x10002, 0x20001, 0x20002, 0x20003, 0x30001, 0x40001,
                                     0x50001, 0x60001, 0x60002, 0x70001, 0x80001, 0x80002, 0x90001};

// The room's middle, where a missing checkpoint coordinate puts the player.
constexpr float kDefaultCheckpointX = 128.0f;
constexpr float kDefaultCheckpointY = 112.0f;

NHashedString PowerupDatumName(uint32_t powerupId)
{
    char name[24];
    snprintf(name, sizeof(name), "Powerup_%08x", powerupId);
    return NHashedString(name);
}

// The key of the respawn point, or of its "_QuickSave" twin, the resume point.
NHashedString CheckpointKey(const char* key, bool quick)
{
    char name[48];
    snprintf(name, sizeof(name), "%s%s", key, quick ? "_QuickSave" : "");
    return NHashedString(name);
}

void SetDatum(NDataComponent& data, const NHashedString& name, const GenericData& value)
{
    data.AddDatum(name);
    data.SetDatum(name, value);
}

// The entity's place in the current room as one of the two checkpoints.
void RecordCheckpoint(NDataComponent& data, NEntity* entity, bool quick)
{
    NSpatialComponent* spatial = FindComponent<NSpatialComponent>(entity);
    const QuorvaneGame* game = QuorvaneGame::PeekInstance();
    if (spatial == nullptr || game == nullptr)
        return;
    const NVec3& position = spatial->GetCurrentState().position;
    SetDatum(data, CheckpointKey("CheckpointPositionX", quick), GenericData::MakeFloat(position.x));
    SetDatum(data, CheckpointKey("CheckpointPositionY", quick), GenericData::MakeFloat(position.y));
    SetDatum(data, CheckpointKey("CheckpointRoomX", quick), GenericData::MakeInt(game->worldMap.currentRoom.x));
    SetDatum(data, CheckpointKey("CheckpointRoomY", quick), GenericData::MakeInt(game->worldMap.currentRoom.y));
}

}  // namespace

Player::Player()
{
    AddComponent<NGUIDComponent>()->SetGUID(kGUID);
    AddComponent<NSpatialComponent>();
    AddComponent<NPhysicsComponent>();
    AddComponent<NDataComponent>();
    AddComponent<NScriptComponent>();
    // The one minimap of the game: the rooms seen and their painting.
    AddComponent<MinimapComponent>();
}

Player::~Player() {}

NDataComponent* Player::GetDataComponent()
{
    return GetComponent<NDataComponent>();
}

void Player::RefreshProgressState() {}

void Player::ResetForNewGame()
{
    if (NDataComponent* data = GetDataComponent())
        data->data.clear();
    ApplyPowerupsToPhysics();
}

void Player::SaveCheckpoint(NHandle checkpointEntity, bool quick)
{
    if (NDataComponent* data = GetDataComponent()) {
        NEntity* checkpoint = FindComponent<NEntity>(checkpointEntity);
        if (checkpoint != this)
            RecordCheckpoint(*data, checkpoint, false);
        RecordCheckpoint(*data, this, true);
    }
    NEntityFactory::SaveEntity(this);
    QuorvaneGame* game = QuorvaneGame::PeekInstance();
    if (game == nullptr)
        return;
    if (game->groupManager != nullptr)
        NEntityFactory::SaveEntity(game->groupManager);
    const NUtilVector<NEntity*>& spawned = game->GetListedEntities();
    for (uint32_t i = 0; i < spawned.count; ++i)
        NEntityFactory::SaveEntity(spawned[i]);
    const NString path = game->GetSaveFilePath();
    if (path.IsEmpty()) {
        NLogger::Log("No per-user \"Saves/\" folder: the checkpoint is not saved");
        return;
    }
    NSerialResource::GetInstance()->Save(path.c_str());
}

void Player::SetCheckpointPosition(bool quick, const NVec2& position)
{
    NDataComponent* data = GetDataComponent();
    if (data == nullptr)
        return;
    SetDatum(*data, CheckpointKey("CheckpointPositionX", quick), GenericData::MakeFloat(position.x));
    SetDatum(*data, CheckpointKey("CheckpointPositionY", quick), GenericData::MakeFloat(position.y));
}

NVec2 Player::GetCheckpointPosition(bool quick)
{
    NVec2 position(kDefaultCheckpointX, kDefaultCheckpointY);
    NDataComponent* data = GetDataComponent();
    if (data == nullptr)
        return position;
    GenericData value;
    if (data->GetDatum(CheckpointKey("CheckpointPositionX", quick), value) && value.type == GenericData::TYPE_FLOAT)
        position.x = value.data.floatValue;
    if (data->GetDatum(CheckpointKey("CheckpointPositionY", quick), value) && value.type == GenericData::TYPE_FLOAT)
        position.y = value.data.floatValue;
    return position;
}

void Player::GrantPowerup(uint32_t powerupId, bool on)
{
    NDataComponent* data = GetDataComponent();
    if (data == nullptr)
        return;
    SetDatum(*data, PowerupDatumName(powerupId), GenericData::MakeBool(on));
    ApplyPowerupsToPhysics();
}

void Player::GrantAllPowerups(bool on)
{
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
    const int32_t allowed = HasPowerup(kDoubleJumpBoots, false) ? 2 : 1;
    physics->SetJumpCount(allowed);
    physics->SetCanClimbWalls(HasPowerup(kClimbingGloves, false));
    // Boots put on in the air are of use at once.
    if (allowed > before) {
        const int32_t left = physics->GetJumpsLeft() + allowed - before;
        physics->SetJumpsLeft(left < allowed ? left : allowed);
    }
}

void Player::Kill()
{
    if (!alive)
        return;
    ++killCount;
}

bool Player::HasPowerup(uint32_t powerupId, bool ignoreCourse)
{
    if (!ignoreCourse) {
        SpeedrunComponent* speedrun = GetComponent<SpeedrunComponent>();
        if (speedrun != nullptr && speedrun->onCourse)
            return speedrun->HasCoursePowerup(powerupId);
    }
    NDataComponent* data = GetDataComponent();
    GenericData value;
    if (data == nullptr || !data->GetDatum(PowerupDatumName(powerupId), value))
        return false;
    return value.type == GenericData::TYPE_BOOL && value.data.boolValue != 0;
}

// ============================================================================
// Until the player's actors
// ============================================================================

void Player::SetOverworldMode(bool on)
{
    standInCalls.push(NString(FormatTempString("SetOverworldMode %d", int(on))));
    overworldMode = on;
}

void Player::ResetProgressData()
{
    standInCalls.push(NString("ResetProgressData"));
    if (NDataComponent* data = GetDataComponent())
        data->data.clear();
}

void Player::SnapToGround(float lift, float drop)
{
    standInCalls.push(NString(FormatTempString("SnapToGround %g %g", lift, drop)));
    if (NSpatialComponent* spatial = GetComponent<NSpatialComponent>())
        spatial->SnapSpatialHistory();
}

void Player::StartEdgeAutoWalk() { standInCalls.push(NString("StartEdgeAutoWalk")); }

void Player::SnapCamera() { standInCalls.push(NString("SnapCamera")); }

void Player::RefreshLiquidState() { standInCalls.push(NString("RefreshLiquidState")); }

void Player::SetBGMusicTune(const NString& tuneName)
{
    standInCalls.push(NString(FormatTempString("SetBGMusicTune %s", tuneName.c_str())));
}

void Player::SetSpriteSheet(const NString& sheetName)
{
    standInCalls.push(NString(FormatTempString("SetSpriteSheet %s", sheetName.c_str())));
}

void Player::SetSafeRegion(bool safe) { standInCalls.push(NString(FormatTempString("SetSafeRegion %d", int(safe)))); }

void Player::SetUnderwaterRegion(bool underwater, bool toxic)
{
    standInCalls.push(NString(FormatTempString("SetUnderwaterRegion %d %d", int(underwater), int(toxic))));
}

void Player::SetSpeedrunRegion(bool onCourse, bool timerActive, const NHashedString& courseName)
{
    standInCalls.push(NString(
        FormatTempString("SetSpeedrunRegion %d %d %s", int(onCourse), int(timerActive), courseName.GetString())));
}

void Player::LoadMinimapForMap(bool build, const NString& minimapName)
{
    standInCalls.push(NString(FormatTempString("LoadMinimapForMap %d %s", int(build), minimapName.c_str())));
    // The minimap quads show only once "Minimaps.ydd" has the map's minimap.
    MinimapComponent* minimap = GetComponent<MinimapComponent>();
    QuorvaneGame* game = QuorvaneGame::PeekInstance();
    if (minimap == nullptr || game == nullptr)
        return;
    game->currentMapHasMinimap = false;
    OnShowMinimapChanged();
    if (!minimap->SelectMinimapFromDefinitions(minimapName))
        return;
    game->currentMapHasMinimap = true;
    OnShowMinimapChanged();
}

NVec3 Player::GetCameraTarget(bool widen, bool* outMoved)
{
    standInCalls.push(NString(FormatTempString("GetCameraTarget %d", int(widen))));
    if (outMoved != nullptr)
        *outMoved = false;
    return NVec3(128.0f, 112.0f, -17.0f);
}

NVec2 Player::GetRoomWrapOffset(const NVec2& point, bool useStoredPosition, bool enabled)
{
    if (!enabled)
        return NVec2();
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>();
    const NVec3 position =
        useStoredPosition || spatial == nullptr ? storedPosition : spatial->GetCurrentState().position;
    // Whole rooms between the player and the room (0 .. 256 by 0 .. 224).
    const float roomsX = std::isfinite(position.x) ? floorf(position.x / 256.0f) : 0.0f;
    const float roomsY = std::isfinite(position.y) ? floorf(position.y / 224.0f) : 0.0f;
    return NVec2(128.0f - (point.x - roomsX * 256.0f), 112.0f - (point.y - roomsY * 224.0f));
}
