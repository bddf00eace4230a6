// The game's script-command table and its action handler.
//
// Words count from the command word: words[1] is the first argument. "who"
// arguments are entity tokens ("Self", "Other", "Player" ...) resolved by the
// logic core. Song and definition names made from script words are looked up
// only through the data sources, which hold no absolute path and no "..".

#include "game/app/GameScriptCommands.h"

#include <cstdio>

#include "engine/audio/ZuvuvEvedo.h"
#include "engine/audio/ZuvuvEvedoSong.h"
#include "engine/collision/BasingComponent.h"
#include "engine/collision/CollisionComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/entities/WordTable.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/Renderable.h"
#include "engine/shell/EngineScriptCommands.h"
#include "game/actors/NPCComponent.h"
#include "game/actors/Player.h"
#include "game/actors/PowerupComponent.h"
#include "game/app/QuorvaneGame.h"
#include "game/menus/LeaderboardMenu.h"
#include "game/modes/CoffeeComponent.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/world/GroupComponent.h"
#include "game/world/MinimapComponent.h"
#include "game/world/QuorEntity.h"
#include "game/world/RoomTravel.h"
#include "game/world/TeleportComponent.h"

namespace {

NUtilMap<ScriptCommandHandler, NHashedString>& CommandTable()
{
    static NUtilMap<ScriptCommandHandler, NHashedString> table;
    return table;
}

// "playsound" plays sound effects with this priority unless told otherwise,
// in the synthesiser's sound-effect mode; "stomp" takes channels by force in
// mode 1. Songs older than 1.1 play on the first channel.
constexpr int32_t kSoundPriority = 75;
constexpr int32_t kSoundMode = 2;
constexpr int32_t kStompMode = 1;
constexpr int32_t kSoundChannelMask = 1;

// "impact" sounds and shakes need this speed, squared (128 units/s).
constexpr float kImpactSpeedSquared = 16384.0f;

// The entity GUIDs of the map helpers, which count their invalidations in
// one another's saved data ("invalidatemaphelper").
constexpr uint32_t kMapHelperGUIDs[] = {0x2d3cdf64u, 0x327eb074u, 0x7aad9576u, 0x5ad065e0u};

// A word, or null when the action is too short to have it.
const NString* Word(const NUtilVector<NString>& words, uint32_t index)
{
    return index < words.count ? &words[index] : nullptr;
}

// The T that word n names, or null when there is no such word.
template <typename T>
T* ResolveWord(const NUtilVector<NString>& words, uint32_t index, NHandle self, NHandle other)
{
    const NString* word = Word(words, index);
    return word != nullptr ? NLogicCore::ResolveFromToken<T>(*word, self, other) : nullptr;
}

QuorvaneGame* Game()
{
    return QuorvaneGame::PeekInstance();
}

Player* GamePlayer()
{
    QuorvaneGame* game = Game();
    return game != nullptr ? game->GetPlayer() : nullptr;
}

// True when self moves slower than an impact needs; false without a spatial
// component.
bool SelfTooSlowForImpact(NHandle self)
{
    const NSpatialComponent* spatial = FindComponent<NSpatialComponent>(self);
    if (spatial == nullptr)
        return false;
    const NVec3& velocity = spatial->GetCurrentState().velocity;
    return velocity.x * velocity.x + velocity.y * velocity.y < kImpactSpeedSquared;
}

// ============================================================================
// Travel and pickups
// ============================================================================

// "teleport who [name] ["save"]": self's teleport target of that name (a
// name not held is made with the defaults: room (0, 0) of this map).
void TeleportCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    TeleportComponent* teleport = FindComponent<TeleportComponent>(self);
    Player* player = ResolveWord<Player>(words, 1, self, other);
    QuorvaneGame* game = Game();
    if (teleport == nullptr || player == nullptr || game == nullptr)
        return;
    SpeedrunComponent* speedrun = player->GetComponent<SpeedrunComponent>();
    if (speedrun != nullptr)
        speedrun->RecordGhostSample(true, false);

    const NHashedString name = words.count >= 3 ? NHashedString(words[2].c_str()) : NHashedString();
    const bool saveWord = words.count >= 4 && words[3].EqualsNoCase("save");
    // A copy: the wipe deletes the spawned entities, the door among them.
    const TeleportTarget target = teleport->GetTarget(name);
    const bool save = saveWord || target.save;

    if (!target.wipe) {
        game->GetRoomTravel().SwapRoom(target.map, target.roomX, target.roomY, target.entity, save, false);
        if (speedrun != nullptr)
            speedrun->RecordGhostSample(true, false);
        return;
    }
    game->GetRoomTravel().StartDoorTransition(target.map, target.roomX, target.roomY, target.entity, save);
}

// "powerup who": the pickup's powerup for the player, saved at once.
void PowerupCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    PowerupComponent* powerup = FindComponent<PowerupComponent>(self);
    Player* player = ResolveWord<Player>(words, 1, self, other);
    if (powerup == nullptr || player == nullptr)
        return;
    player->GrantPowerup(powerup->powerupId, true);
    player->SaveCheckpoint(player->GetHandle(), false);
}

void GroupSetCommand(const NUtilVector<NString>& words, NHandle self, NHandle)
{
    GroupComponent* group = FindComponent<GroupComponent>(self);
    if (group != nullptr && words.count >= 2)
        group->SetGroupValue(NHashedString(words[1].c_str()));
}

void GroupGetCommand(const NUtilVector<NString>& words, NHandle self, NHandle)
{
    GroupComponent* group = FindComponent<GroupComponent>(self);
    if (group != nullptr && words.count >= 2)
        group->GetGroupValue(NHashedString(words[1].c_str()));
}

// ============================================================================
// Sounds, effects and townsfolk
// ============================================================================

// "playsound song [priority] [stomp|forcestomp|unique|impact]": the
// campaign's song "<prefix><song>.yms" on the ZuvuvEvedo. A tagged song (its
// own name) does not start again while it plays.
void PlaySoundCommand(const NUtilVector<NString>& words, NHandle self, NHandle)
{
    QuorvaneGame* game = Game();
    if (words.count < 2 || game == nullptr || game->GetZuvuvEvedo() == nullptr)
        return;
    const int32_t priority = words.count >= 3 ? words[2].ToInt() : kSoundPriority;
    int32_t mode = kSoundMode;
    bool force = false;
    NHashedString tag;
    if (words.count >= 4) {
        const NString& modeWord = words[3];
        if (modeWord.EqualsNoCase("stomp") || modeWord.EqualsNoCase("forcestomp")) {
            mode = kStompMode;
            force = true;
        } else if (modeWord.EqualsNoCase("unique")) {
            tag = NHashedString(words[1].c_str());
        } else if (modeWord.EqualsNoCase("impact")) {
            tag = NHashedString(words[1].c_str());
            if (SelfTooSlowForImpact(self))
                return;
        }
    }
    const NString fileName = game->GetCampaignPrefix() + words[1] + ".yms";
    ZOVTune song;
    // A song no data source holds plays nothing.
    if (!LoadZOVSong(fileName.c_str(), priority, kSoundChannelMask, song))
        return;
    game->GetZuvuvEvedo()->PlayTune(song, tag, mode, force);
}

// "playfx name": the effect entity "<name>.ydd" at self's place.
void PlayFxCommand(const NUtilVector<NString>& words, NHandle self, NHandle)
{
    QuorvaneGame* game = Game();
    if (words.count < 2 || game == nullptr)
        return;
    const NString fileName = words[1] + ".ydd";
    // A definition no data source holds would build an empty entity.
    if (!NStreamMgr::GetInstance()->Exists(fileName.c_str(), NStreamMgr::LOOKUP_SOURCES))
        return;
    NEntity* effect = SpawnDefEntity(NHashedString(fileName.c_str()), NHandle());
    if (effect == nullptr)
        return;
    game->OnEntityRebuilt(effect);
    game->GetListedEntities().push(effect);
    const NSpatialComponent* selfSpatial = FindComponent<NSpatialComponent>(self);
    NSpatialComponent* effectSpatial = effect->GetComponent<NSpatialComponent>();
    if (selfSpatial == nullptr || effectSpatial == nullptr)
        return;
    // The effect keeps its own depth.
    NVec3& position = effectSpatial->GetCurrentState().position;
    position.x = selfSpatial->GetCurrentState().position.x;
    position.y = selfSpatial->GetCurrentState().position.y;
    effectSpatial->SnapSpatialHistory();
}

// "initnpc" and "trypop": the townsperson's look, built again.
void InitNPCCommand(const NUtilVector<NString>&, NHandle self, NHandle)
{
    if (NPCComponent* npc = FindComponent<NPCComponent>(self))
        npc->InitAppearance();
}

// "shake amount decay [impact]": amount in world units, decay per second.
void ShakeCommand(const NUtilVector<NString>& words, NHandle self, NHandle)
{
    if (words.count < 3 || FindComponent<NCameraComponent>(self) == nullptr)
        return;
    if (words.count >= 4 && words[3].EqualsNoCase("impact") && SelfTooSlowForImpact(self))
        return;
    StartCameraShake(words[1].ToFloat(), words[2].ToFloat());
}

// ============================================================================
// Movement
// ============================================================================

// "setgrav who factor": gravity against the up vector of the moment.
void SetGravityCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    NSpatialComponent* spatial = ResolveWord<NSpatialComponent>(words, 1, self, other);
    if (words.count < 3 || spatial == nullptr)
        return;
    const float factor = words[2].ToFloat();
    spatial->SetAcceleration(NVec3(-GlobalUpVector.x * factor, -GlobalUpVector.y * factor,
                                   -GlobalUpVector.z * factor));
    spatial->SnapSpatialHistory();
}

void KillVelocityCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    NSpatialComponent* spatial = ResolveWord<NSpatialComponent>(words, 1, self, other);
    if (spatial == nullptr)
        return;
    spatial->SetVelocity(NVec3(0.0f, 0.0f, 0.0f));
    spatial->SnapSpatialHistory();
}

// "setvel who x y" and "setacc who x y": exactly four words.
void SetMotionVector(const NUtilVector<NString>& words, NHandle self, NHandle other,
                     void (NSpatialComponent::*setter)(const NVec3&))
{
    NSpatialComponent* spatial = ResolveWord<NSpatialComponent>(words, 1, self, other);
    if (words.count != 4 || spatial == nullptr)
        return;
    (spatial->*setter)(NVec3(words[2].ToFloat(), words[3].ToFloat(), 0.0f));
    spatial->SnapSpatialHistory();
}

void SetVelocityCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    SetMotionVector(words, self, other, &NSpatialComponent::SetVelocity);
}

void SetAccelerationCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    SetMotionVector(words, self, other, &NSpatialComponent::SetAcceleration);
}

// "fakedelete who": the entity looks deleted (unseen, not solid, nothing
// rides it or is ridden) but lives on with its saved state.
void FakeDeleteCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    NRenderableComponent* renderables = ResolveWord<NRenderableComponent>(words, 1, self, other);
    NCollisionComponent* collision = ResolveWord<NCollisionComponent>(words, 1, self, other);
    NBasingComponent* basing = ResolveWord<NBasingComponent>(words, 1, self, other);
    if (renderables != nullptr)
        renderables->SetVisible(false);
    if (collision != nullptr)
        collision->SetCollision(false);
    if (basing != nullptr) {
        basing->SetParent(false);
        basing->SetChild(false);
        basing->UnbaseChildren(true);
    }
}

// ============================================================================
// The player, achievements and the speedrun
// ============================================================================

void RepropCommand(const NUtilVector<NString>&, NHandle, NHandle)
{
    if (Player* player = GamePlayer())
        player->ApplyPowerupsToPhysics();
}

void RejumpCommand(const NUtilVector<NString>&, NHandle, NHandle)
{
    if (Player* player = GamePlayer())
        player->QueueRejump();
}

// "checkach [scope]"
void CheckAchievementsCommand(const NUtilVector<NString>& words, NHandle, NHandle)
{
    if (QuorvaneGame* game = Game())
        game->UpdateAchievements(words.count >= 2 ? words[1] : NString());
}

// "speedrun clear" or "speedrun grant HEXID": the course equipment.
void SpeedrunCommand(const NUtilVector<NString>& words, NHandle, NHandle)
{
    SpeedrunComponent* speedrun = FindPlayerSpeedrun();
    if (speedrun == nullptr || words.count < 2)
        return;
    if (words[1].EqualsNoCase("clear")) {
        speedrun->ClearCourseEquipment();
    } else if (words[1].EqualsNoCase("grant") && words.count >= 3) {
        // The tokenizer cuts "1000a" into a number and a name: the id is
        // the rest of the line.
        NString id;
        for (uint32_t i = 2; i < words.count; ++i)
            id += words[i];
        speedrun->GrantCoursePowerup(id);
    }
}

void CaffeinateCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    if (CoffeeComponent* coffee = ResolveWord<CoffeeComponent>(words, 1, self, other))
        coffee->Caffeinate();
}

void SpeedrunCommitCommand(const NUtilVector<NString>&, NHandle, NHandle)
{
    Player* player = GamePlayer();
    if (SpeedrunComponent* speedrun = player != nullptr ? player->GetComponent<SpeedrunComponent>() : nullptr)
        speedrun->CommitRun();
}

// "showleaderboard course"
void ShowLeaderboardCommand(const NUtilVector<NString>& words, NHandle, NHandle)
{
    if (words.count < 2)
        return;
    NMenuMgr::GetInstance()->OpenMenu(new LeaderboardMenu(NHashedString(words[1].c_str())), MenuNavigation_Forward);
}

void RestartCourseCommand(const NUtilVector<NString>&, NHandle, NHandle)
{
    if (SpeedrunComponent* speedrun = FindPlayerSpeedrun())
        speedrun->RestartCourse();
}

void ClearLeaderboardGhostCommand(const NUtilVector<NString>&, NHandle, NHandle)
{
    if (SpeedrunComponent* speedrun = FindPlayerSpeedrun())
        speedrun->racingLeaderboardGhost = false;
}

void ResetSpeedrunCommand(const NUtilVector<NString>&, NHandle, NHandle)
{
    if (SpeedrunComponent* speedrun = FindPlayerSpeedrun())
        speedrun->ResetRun();
}

// "setleadingscale scale": the in-game font's line spacing.
void SetLeadingScaleCommand(const NUtilVector<NString>& words, NHandle, NHandle)
{
    QuorvaneGame* game = Game();
    NFont* font = game != nullptr ? game->GetDefaultInGameFont() : nullptr;
    if (font != nullptr && words.count >= 2)
        font->lineSpacing = words[1].ToFloat();
}

// ============================================================================
// The minimap
// ============================================================================

void FullMapHackCommand(const NUtilVector<NString>&, NHandle, NHandle)
{
    QuorvaneGame* game = Game();
    if (game == nullptr || !game->CurrentMapHasMinimap())
        return;
    game->ShowFullMap(true);
}

// "mapfixprep who": keeps self's place for a later "touchmap" of self.
void MapFixPrepCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    MinimapComponent* minimap = ResolveWord<MinimapComponent>(words, 1, self, other);
    if (minimap == nullptr)
        return;
    NVec2 position;
    if (const NSpatialComponent* spatial = FindComponent<NSpatialComponent>(self))
        position = NVec2(spatial->GetCurrentState().position.x, spatial->GetCurrentState().position.y);
    minimap->SetTouchPosition(self.GetId(), position);
}

// "touchmap who": the room at the kept place (or the player's) is seen and
// painted again, even when it was known.
void TouchMapCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    MinimapComponent* minimap = ResolveWord<MinimapComponent>(words, 1, self, other);
    if (minimap == nullptr)
        return;
    NVec2 position;
    const bool stored = minimap->GetTouchPosition(self.GetId(), position);
    minimap->TouchRoom(true, stored, position);
}

// One helper's count in the saved data of another: the "Datum" named
// "MapHelperInvalidated" of each "Data" child goes up by one.
void CountInvalidationInSavedNode(uint32_t guid)
{
    static const NHashedString DataTag("Data");
    static const NHashedString DatumTag("Datum");
    static const NHashedString NameKey("Name");
    static const NHashedString TypeKey("Type");
    static const NHashedString ValueKey("Value");
    static const char* const DatumName = "MapHelperInvalidated";

    NSerialResource* store = NSerialResource::GetInstance();
    NDefFileNode node(store->GetSerialNode(guid));
    node.dummy = false;
    if (node.GetChildByName(DataTag).dummy) {
        NDefFileNode data;
        data.name = DataTag;
        node.children.push(data);
    }
    for (uint32_t i = 0; i < node.children.count; ++i) {
        NDefFileNode& data = node.children[i];
        if (data.name != DataTag)
            continue;
        NDefFileNode* datum = nullptr;
        for (uint32_t j = 0; j < data.children.count; ++j) {
            NDefFileNode& child = data.children[j];
            if (child.name == DatumTag && child.GetKeyValue(NameKey).EqualsNoCase(DatumName))
                datum = &child;
        }
        if (datum == nullptr) {
            NDefFileNode fresh;
            fresh.name = DatumTag;
            fresh.values.insert(NString(DatumName), NameKey);
            fresh.values.insert(NString("int"), TypeKey);
            fresh.values.insert(NString("0"), ValueKey);
            data.children.push(fresh);
            datum = &data.children[data.children.count - 1];
        }
        const NString& text = datum->GetKeyValue(ValueKey);
        int32_t count = text.ToInt();
        const bool isTrue = text.EqualsNoCase("true");
        if (isTrue || text.EqualsNoCase("false")) {
            count = isTrue ? 1 : 0;
            datum->values.insert(NString("int"), TypeKey);
        }
        char value[16];
        snprintf(value, sizeof(value), "%d", count + 1);
        datum->values.insert(NString(value), ValueKey);
    }
    store->SetSerialNode(guid, node);
}

// "invalidatemaphelper": run by one of the map helpers, counts one
// invalidation in its own data and in the saved data of the other three,
// which read it when they are next built.
void InvalidateMapHelperCommand(const NUtilVector<NString>&, NHandle self, NHandle)
{
    static const NHashedString DatumName("MapHelperInvalidated");
    if (const NGUIDComponent* guid = FindComponent<NGUIDComponent>(self)) {
        const uint32_t own = guid->GetGUID();
        bool isHelper = false;
        for (uint32_t helper : kMapHelperGUIDs)
            isHelper = isHelper || helper == own;
        for (uint32_t helper : kMapHelperGUIDs) {
            if (isHelper && helper != own)
                CountInvalidationInSavedNode(helper);
        }
    }
    if (NDataComponent* data = FindComponent<NDataComponent>(self)) {
        if (!data->HasDatum(DatumName)) {
            data->AddDatum(DatumName);
            data->SetDatum(DatumName, GenericData::MakeInt(0));
        }
        data->AddToDatum(DatumName, GenericData::MakeInt(1));
    }
}

// The command words, one a line.
const NWordEntry<ScriptCommandHandler> kCommandWords[] = {
    {"teleport", &TeleportCommand},
    {"powerup", &PowerupCommand},
    {"groupset", &GroupSetCommand},
    {"groupget", &GroupGetCommand},
    {"playsound", &PlaySoundCommand},
    {"playfx", &PlayFxCommand},
    {"initnpc", &InitNPCCommand},
    {"shake", &ShakeCommand},
    {"setgrav", &SetGravityCommand},
    {"killvel", &KillVelocityCommand},
    {"setvel", &SetVelocityCommand},
    {"setacc", &SetAccelerationCommand},
    {"fakedelete", &FakeDeleteCommand},
    {"reprop", &RepropCommand},
    {"trypop", &InitNPCCommand},
    {"rejump", &RejumpCommand},
    {"checkach", &CheckAchievementsCommand},
    {"speedrun", &SpeedrunCommand},
    {"caffeinate", &CaffeinateCommand},
    {"fullmaphack", &FullMapHackCommand},
    {"touchmap", &TouchMapCommand},
    {"mapfixprep", &MapFixPrepCommand},
    {"invalidatemaphelper", &InvalidateMapHelperCommand},
    {"speedruncommit", &SpeedrunCommitCommand},
    {"showleaderboard", &ShowLeaderboardCommand},
    {"restartcourse", &RestartCourseCommand},
    {"setleadingscale", &SetLeadingScaleCommand},
    {"clearleaderboardghost", &ClearLeaderboardGhostCommand},
    {"resetspeedrun", &ResetSpeedrunCommand},
};

}  // namespace

void BuildGameScriptCommandTable()
{
    FillWordTable(CommandTable(), kCommandWords);
}

void RegisterGameSafePointWords()
{
    // Both free the room's lines and spawned entities at once.
    for (const char* word : {"teleport", "restartcourse"})
        RegisterSafePointWord(NHashedString(word));
}

bool RunGameScriptCommand(const NHashedString& name, const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    BuildGameScriptCommandTable();
    const ScriptCommandHandler handler = FindInWordTable(CommandTable(), name);
    if (handler == nullptr)
        return false;
    handler(words, self, other);
    return true;
}
