#include "game/actors/Player.h"

#include <cstdio>

#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/Log.h"
#include "game/app/QuorvaneGame.h"
#include "game/modes/SpeedrunComponent.h"

namespace {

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
    AddComponent<NDataComponent>();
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

void Player::GrantPowerup(uint32_t powerupId, bool on)
{
    NDataComponent* data = GetDataComponent();
    if (data == nullptr)
        return;
    const NHashedString name = PowerupDatumName(powerupId);
    data->AddDatum(name);
    data->SetDatum(name, GenericData::MakeBool(on));
    ApplyPowerupsToPhysics();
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

void Player::ApplyPowerupsToPhysics()
{
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>();
    if (physics == nullptr)
        return;
    physics->SetJumpCount(1 + (HasPowerup(kDoubleJumpBoots, false) ? 1 : 0));
    physics->SetCanClimbWalls(HasPowerup(kClimbingGloves, false));
}
