// The Player (see Player.h): construction, the physics and collision
// callbacks, the sprite's frames and shader parameters, the status screens,
// the two tick passes and the movement modes.

#include "game/actors/Player.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/ZuvuvEvedo.h"
#include "engine/audio/ZuvuvEvedoSong.h"
#include "engine/collision/BasingComponent.h"
#include "engine/collision/CollisionComponent.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/FrobComponent.h"
#include "engine/collision/GameOctree.h"
#include "engine/collision/HealthComponent.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/PusherComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/dialogue/DialogProviderComponent.h"
#include "engine/dialogue/DialogueHost.h"
#include "engine/entities/AnaglyphComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/CheckpointComponent.h"
#include "engine/entities/ControllerComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/FacingComponent.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/PopupComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/ScriptComponent.h"
#include "engine/foundation/Clamp.h"
#include "engine/foundation/DefMgr.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/Renderer.h"
#include "engine/shell/Subroutine.h"
#include "game/actors/ActorsHost.h"
#include "game/modes/CoffeeComponent.h"
#include "game/modes/RandomizerComponent.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/render/QuorvaneSettings.h"
#include "game/render/RenderHost.h"
#include "game/world/CollisionLineDef.h"
#include "game/world/DoorComponent.h"
#include "game/world/GroupComponent.h"
#include "game/world/MinimapComponent.h"
#include "game/world/QuorEntity.h"
#include "game/world/TeleportComponent.h"
#include "game/world/WorldHost.h"

namespace {

// Maps a collision primitive to its room-line collision type. Cast yields null for anything that
// is not a CollisionLineDef, and that case reports -1, which every caller in this file treats as
// "not a room line".
int32_t RoomLineType(const NCollisionInterface* primitive)
{
    const CollisionLineDef* line = Cast<CollisionLineDef>(primitive);
    return line != nullptr ? line->GetCollisionType() : -1;
}

}  // namespace

// The query behind ContactLineType. As a public function pointer it can be replaced or set to
// null, and ContactLineType answers -1 while it is null.
int32_t (*Player::collisionLineTypeQuery)(const NCollisionInterface* primitive) = &RoomLineType;

namespace {

// Frames of the platform sheet: 16 x 24 cells of a 128 x 256 sheet.
constexpr float kCellWidth = 0.125f;
// 24 / 256 = 0.09375, so row n of the sheet starts at v = n * 0.09375. The offsets 0.1875 and
// 0.28125 used in GetAnimationFrame are rows 2 and 3.
constexpr float kCellHeight = 0.09375f;
// Frames of the overworld sheet: 16 x 16 cells of a 64 x 32 sheet.
constexpr float kOverworldCellWidth = 0.25f;
constexpr float kOverworldCellHeight = 0.5f;

// Collision types of room lines the Player reacts to here.
constexpr int32_t kLineFloor = 1;
// OnSweepHit kills the Player on any contact with a line of this type.
constexpr int32_t kLineDeadly = 2;
constexpr int32_t kLineOneWay = 3;
// Water and toxic lines mark the Player as in liquid, and the liquid face type clears that mark
// again.
constexpr int32_t kLineWater = 4;
constexpr int32_t kLineIcy = 5;
constexpr int32_t kLineToxic = 6;
// No-climb lines refuse wall hugs in CanWallHugOn, yet still count as plain non-icy floor when
// landed on.
constexpr int32_t kLineNoClimb = 7;
// Silent lines suppress the landing sound, the landing dust and the wall-hug sound.
constexpr int32_t kLineSilent = 8;
constexpr int32_t kLineLiquidFace = 128;

// Sound effects: songs loaded anew for every play, on one channel unless the
// song says otherwise, in the sound-effect category.
constexpr int kSoundChannelMask = 1;
// The category goes to PlayTune, while the channel mask goes to LoadZOVSong along with the file.
constexpr int kSoundCategory = 2;

// The main box's filter type, and the door and frob sweeps.
constexpr uint64_t kMainBoxFilter = 0x100;
// Set as the frob component's filterMask: the target types the frob sweep looks for.
constexpr uint64_t kFrobTargetMask = 0x100000;
// Removed from kCollisionMask for the overworld step probe, so primitives on that filter bit do
// not stop a step.
constexpr uint64_t kOverworldProbeClearedBit = 0x20000;
// Length of the frob sweep in world units, copied into the frob component's sweepDistance.
constexpr float kFrobReach = 20.0f;
// Doors answer the "FrobSweep" probe on their own filter bit.
constexpr uint32_t kDoorMask = 0x80000;

// Status screen layouts: text lines, minimum lines, columns.
constexpr float kStatusTypingRate = 100000.0f;

// A function-local static, so the hashed name is built once on first use, whatever the order of
// static initialisation. The frob component, the door component and the sweep point primitive all
// share this one name.
const NHashedString& FrobSweepName()
{
    static const NHashedString Name("FrobSweep");
    return Name;
}

// Cast yields null when the owner is not a Player, and each callback below returns early in that
// case.
Player* AsPlayer(NEntity* owner)
{
    return Cast<Player>(owner);
}

// The box stops no other mover, and tells every primitive it meets.
bool NeverBlocks(NCollisionInterface*, NCollisionInterface*)
{
    return false;
}

bool AlwaysResponds(NCollisionInterface*, NCollisionInterface*)
{
    return true;
}

// The data component keeps no change notification of its own.
void IgnoreDataChange(NEntity*, NHashedString) {}

// The contact's room-line collision type, or -1 for anything else.
int32_t ContactLineType(const NCollisionResult& contact)
{
    // Either no other primitive or no query installed means "not a room line".
    if (contact.other == nullptr || Player::collisionLineTypeQuery == nullptr)
        return -1;
    return Player::collisionLineTypeQuery(contact.other);
}

// Changes the shared default in-game font, so the spacing applies to all text drawn with it until
// set again. If there is no default font, nothing changes.
void SetGameFontLineSpacing(float spacing)
{
    if (NFont* font = NEntitiesHost::Get().GetDefaultInGameFont())
        font->lineSpacing = spacing;
}

}  // namespace

// A sound effect on the game's ZuvuvEvedo stream; a song no source holds
// plays nothing.
void PlayPlayerSound(const char* fileName, PlayerSoundPriority priority)
{
    // Without a stream no sound plays, and the song is not even loaded.
    NStreamingAudio_ZOV* stream = ActorsHost::Get().GetZuvuvEvedo();
    if (stream == nullptr)
        return;
    ZOVTune song;
    if (!LoadZOVSong(fileName, priority, kSoundChannelMask, song))
        return;
    stream->PlayTune(song, NHashedString(), kSoundCategory, false);
}

void RecordPlayerGhostSample(Player& player, bool force)
{
    // A Player without a SpeedrunComponent records nothing. Movement callbacks pass true to force
    // a sample at the event, while FixedStep's per-step call passes false.
    if (SpeedrunComponent* speedrun = player.GetComponent<SpeedrunComponent>())
        speedrun->RecordGhostSample(force, false);
}

void PlayDialogCue(DialogAudioCue cue)
{
    NDialogueHost::Get().PlayDialogAudio(cue);
}

bool DialogOpen(NDialogConsumerComponent* consumer)
{
    // Dialog counts as open only while the consumer holds text, so a consumer with empty text
    // counts as closed.
    return consumer != nullptr && !consumer->text.IsEmpty();
}

Player* FindPlayer()
{
    // dynamic_cast yields null when the world's player entity is missing or is not a Player.
    return dynamic_cast<Player*>(FindWorldPlayer());
}

// ============================================================================
// Construction
// ============================================================================

Player::Player()
{
    SetPriority(kTickPriority);

    // Data changes on the player raise no notification through this component.
    AddComponent<NDataComponent>()->changeNotify = &IgnoreDataChange;
    AddComponent<SpeedrunComponent>();
    AddComponent<CoffeeComponent>();
    AddComponent<MinimapComponent>();
    AddComponent<RandomizerComponent>();

    // The pointers kept here are called directly by the tick, sprite and mode code further down.
    renderable = AddComponent<NRenderableComponent>();
    spatial = AddComponent<NSpatialComponent>();
    physics = AddComponent<NPhysicsComponent>();
    camera = AddComponent<NCameraComponent>();
    collision = AddComponent<NCollisionComponent>();
    basing = AddComponent<NBasingComponent>();
    basing->SetChild(true);
    basing->SetBeforeDragCallback(nullptr);
    // After a base drags the Player, OnCarriedMoved moves the camera and checks the room edges
    // within the same drag.
    basing->SetAfterDragCallback(&Player::OnCarriedMoved);
    controller = AddComponent<NPlayerControllerComponent>();

    NEntitiesHost& host = NEntitiesHost::Get();
    sprite = new PlayerSprite();
    sprite->SetTemplate(host.GetSpriteRenderableTemplate());
    sprite->material = host.GetSpriteRenderableMaterial();
    // Makes this Player answer the sprite's shader parameters through InformShaderParam.
    sprite->SetParentInformant(static_cast<NShaderParamInformant*>(this));
    // The sprite joins its render group only when a renderer instance already exists.
    if (NRenderer* renderer = NRenderer::PeekInstance()) {
        static const NHashedString PlayerSpriteGroup("Player Sprite Group");
        renderer->AddToRenderGroup(sprite, PlayerSpriteGroup);
    }
    camera->SetCamera(host.GetDefaultCameraForComponents());
    renderable->SetRenderable(sprite, NHashedString());

    // Both checkpoint slots start at (128, 112), and the start position is then read back from
    // slot true.
    SetCheckpointPosition(false, NVec2(128.0f, 112.0f));
    SetCheckpointPosition(true, NVec2(128.0f, 112.0f));

    const NVec2 start = GetCheckpointPosition(true);
    spatial->SetPosition(NVec3(start.x, start.y, 0.0f));
    // Sets the spatial history to the start position, so the first interpolated frame blends from
    // there.
    spatial->SnapSpatialHistory();

    spatial->SetCollisionCallback(&Player::OnSweepHit);
    physics->SetJumpCallback(&Player::OnJump);
    physics->SetLandCallback(&Player::OnLand);
    physics->SetUngroundCallback(&Player::OnUnground);
    physics->SetWallHugCallback(&Player::OnWallHug);
    physics->SetCanWallHugCallback(&Player::CanWallHugOn);

    // The main box follows the spatial component and slides along what it hits. Through
    // NeverBlocks it never stops other movers, and through AlwaysResponds every contact reaches
    // it.
    mainBox = new NCollisionBox();
    mainBox->SetController(spatial);
    mainBox->SetCollisionResponseType(RESPONSE_SLIDE);
    mainBox->SetCollisionFilterType(kMainBoxFilter);
    mainBox->SetBlocksCallback(&NeverBlocks);
    mainBox->SetRespondsCallback(&AlwaysResponds);
    mainBox->SetCollision(true);
    // Platform extents for now; ApplyMovementMode at the end sets the extents for the current
    // mode.
    mainBox->SetExtents(NVec3(PlayerMovement::kPlatformHalfWidth, PlayerMovement::kPlatformHalfHeight, 1.0f));
    collision->SetPrimitive(mainBox, NHashedString());
    collision->SetSweepMask(kCollisionMask);

    lastSaveTime = -1.0f;
    // Progress is reset before the powerups are applied, so the physics reflects the progress just
    // cleared.
    ResetProgressData();
    ApplyPowerupsToPhysics();

    AddComponent<NGUIDComponent>()->SetGUID(kGUID);
    AddComponent<NScriptComponent>();
    AddComponent<NDialogConsumerComponent>()->SetClosedCallback(&Player::OnDialogClosed);
    AddComponent<NDialogProviderComponent>();

    // Each status screen reads its dialog tree from one of these defs when OpenStatusDialog runs.
    LoadBinaryDefFile(statusDef, "Status.ydd");
    LoadBinaryDefFile(speedrunStatusDef, "StatusSpeedrun.ydd");
    LoadBinaryDefFile(fullMapStatusDef, "StatusFullMap.ydd");

    AddComponent<NCheckpointComponent>();
    // The frob component sweeps kFrobReach units with the primitive registered under
    // FrobSweepName, looking for kFrobTargetMask targets. The door component probes with that same
    // primitive on the door bit.
    NFrobComponent* frob = AddComponent<NFrobComponent>();
    frob->sweepDistance = kFrobReach;
    frob->sweepPrimitiveName = FrobSweepName();
    frob->filterMask = kFrobTargetMask;
    DoorComponent* door = AddComponent<DoorComponent>();
    door->probeName = FrobSweepName();
    door->probeMask = kDoorMask;
    // A point primitive that rides with the spatial component and has filter type 0.
    NCollisionPoint* frobSweep = new NCollisionPoint();
    collision->SetPrimitive(frobSweep, FrobSweepName());
    frobSweep->SetController(spatial);
    frobSweep->SetCollisionResponseType(RESPONSE_SLIDE);
    frobSweep->SetCollisionFilterType(0);

    AddComponent<NFacingComponent>()->facing = NFacingComponent::FACING_RIGHT;
    // Running out of health kills the Player through OnHealthDepleted.
    AddComponent<NHealthComponent>()->deathCallback = &Player::OnHealthDepleted;
    NPusherComponent* pusher = AddComponent<NPusherComponent>();
    pusher->SetCanBePushed(true);
    pusher->SetCanPush(PlayerMovement::kPlayerCanPush);
    AddComponent<AnaglyphComponent>()->depth = 0.0f;
    TeleportComponent* teleport = AddComponent<TeleportComponent>();
    struct SpeedrunEntry {
        const char* name;
        const char* map;
        int32_t roomX;
        int32_t roomY;
        const char* entity;
    };
    // Fixed teleport targets: a name, a map, room coordinates and the entity to arrive at, each
    // added with the same two flags.
    static const SpeedrunEntry kSpeedrunEntries[] = {
        {"SpeedrunHall", "Town Interiors", 13, 0, "FromSpeedrun"},
        {"OldArcadia", "Speedrun Maps", 0, 0, "SpeedrunIntro"},
        {"Bonehoard", "Speedrun Maps", -1, 6, "BonehoardIntro"},
        {"Dreamscape", "Speedrun Maps", 7, -6, "DreamEntry"},
        {"LegacyCaves", "Speedrun Maps", 12, 6, "LegacyCavesIntro"},
        {"Gallery", "Speedrun Maps", 14, 3, "GalleryIntro"},
    };
    for (const SpeedrunEntry& entry : kSpeedrunEntries)
        teleport->AddTarget(NHashedString(entry.name), NHashedString(entry.map), entry.roomX, entry.roomY,
                            NHashedString(entry.entity), false, true);

    // Runs last because it touches the sprite, the main box, physics and spatial, all created
    // above. It sets scale, up vector, extents and texture for the current mode.
    ApplyMovementMode();
    catchUp = false;
    overworldInputLockout = -1.0f;
    rejumpQueued = false;
    musicDelay = -1.0f;
}

Player::~Player()
{
    // Looked up afresh: code may have replaced the components since.
    if (NRenderableComponent* renderables = GetComponent<NRenderableComponent>())
        renderables->DestroyRenderables();
    if (NCollisionComponent* primitives = GetComponent<NCollisionComponent>())
        primitives->DestroyPrimitives();
    // Cleared once the components have destroyed the sprite and box, so no member still points at
    // them.
    sprite = nullptr;
    mainBox = nullptr;
}

// ============================================================================
// Callbacks
// ============================================================================

void Player::OnSweepHit(NEntity* owner, const NCollisionResult& hit)
{
    Player* player = AsPlayer(owner);
    if (player == nullptr)
        return;
    // The room-line type, or -1 for other primitives and for contacts with no primitive.
    const int32_t lineType = ContactLineType(hit);
    // In platform mode y grows downwards (GlobalUpVector is (0, -1, 0)), so a normal with y below
    // -0.9 points up and marks a floor under the Player.
    const bool floorBelow = hit.normal.y < -0.9f;
    // A room line applies its effect on any contact, and sets the floor's icy state only when
    // struck from above.
    if (lineType >= 0) {
        if (lineType == kLineDeadly) {
            player->Kill();
        } else if (lineType == kLineWater || lineType == kLineToxic) {
            player->inLiquid = true;
            player->toxicLiquid = lineType == kLineToxic;
            player->RefreshLiquidEffects(true, true);
        } else if (lineType == kLineLiquidFace) {
            player->inLiquid = false;
            player->toxicLiquid = false;
            player->RefreshLiquidEffects(true, false);
        }
        // A floor contact ends the handling, so landing never zeroes smoothedSpeed. kLineIcy sets
        // icyFloor, while kLineWater leaves it as it was.
        if (floorBelow) {
            if (lineType == kLineFloor || lineType == kLineOneWay || lineType == kLineNoClimb ||
                lineType == kLineSilent)
                player->icyFloor = false;
            else if (lineType == kLineIcy)
                player->icyFloor = true;
            return;
        }
    } else if (hit.other != nullptr) {
        // Other primitives count only if they block the main box for this hit; non-blocking ones
        // change nothing.
        NCollisionInstance* other = Cast<NCollisionInstance>(hit.other);
        if (other == nullptr || !other->BlocksOtherResult(player->mainBox, hit))
            return;
        if (floorBelow) {
            player->icyFloor = false;
            return;
        }
    }
    // A near-horizontal normal such as (1, 0) or (-0.95, 0.3) is a side hit and stops the smoothed
    // speed. A slope with normal (0.5, -0.86) is neither floor nor wall here, so it keeps the
    // speed.
    if (fabsf(hit.normal.x) > 0.9f)
        player->smoothedSpeed = 0.0f;
}

void Player::OnJump(NEntity* owner, int32_t jumpIndex)
{
    Player* player = AsPlayer(owner);
    if (player == nullptr)
        return;
    // Index 0 is the jump from the ground; any later index is an air jump with its own sound and
    // priority.
    if (jumpIndex == 0)
        PlayPlayerSound("jump.yms", PLAYER_SOUND_JUMP);
    else
        PlayPlayerSound("dbljump.yms", PLAYER_SOUND_AIR_JUMP);
    RecordPlayerGhostSample(*player, true);
}

void Player::OnLand(NEntity* owner, const NCollisionResult& contact, bool)
{
    Player* player = AsPlayer(owner);
    if (player == nullptr)
        return;
    // Starts the landing pose, which GetAnimationFrame shows while landingTimer stays positive.
    player->landingTimer = kLandingTime;
    if (ContactLineType(contact) != kLineSilent) {
        PlayPlayerSound("landing.yms", PLAYER_SOUND_LANDING);
        const NVec3& at = player->spatial->GetCurrentState().position;
        // The dust appears 6 units below the Player's centre, since y grows downwards.
        SpawnPlayerEffect("Landing.ydd", at.x, at.y + 6.0f);
    }
    RecordPlayerGhostSample(*player, true);
}

void Player::OnUnground(NEntity* owner)
{
    if (Player* player = AsPlayer(owner))
        RecordPlayerGhostSample(*player, true);
}

void Player::OnWallHug(NEntity* owner, const NCollisionResult& contact)
{
    Player* player = AsPlayer(owner);
    if (player == nullptr)
        return;
    if (ContactLineType(contact) != kLineSilent)
        PlayPlayerSound("wallhug.yms", PLAYER_SOUND_WALL_HUG);
    RecordPlayerGhostSample(*player, true);
}

bool Player::CanWallHugOn(NEntity*, const NCollisionResult& contact)
{
    // Only no-climb lines refuse. Non-line primitives report -1 and so allow the hug.
    return ContactLineType(contact) != kLineNoClimb;
}

void Player::OnHealthDepleted(NEntity* owner, NHandle)
{
    if (Player* player = AsPlayer(owner))
        player->Kill();
}

void Player::OnDialogClosed(NEntity*)
{
    // Restores the spacing OpenStatusDialog lowered to 1 and hides the full map, for whichever
    // dialog closed.
    SetGameFontLineSpacing(2.0f);
    ActorsHost::Get().ShowFullMap(false);
}

void Player::OnCarriedMoved(NEntity* owner, NEntity* base)
{
    Player* player = AsPlayer(owner);
    if (player == nullptr || base == nullptr)
        return;
    // Passes catchUp in and lets the call write its new value back. Running inside the drag keeps
    // the camera level with a moving base in the same step.
    const NVec3 target = player->GetCameraTarget(player->catchUp, &player->catchUp);
    if (NCamera* view = player->camera->GetCamera())
        view->SetPosition(target);
    player->CheckRoomEdges();
}

NEntity* SpawnPlayerEffect(const char* definitionName, float x, float y)
{
    // Spawned with an empty handle. When the definition yields no entity, the result is null.
    NEntity* effect = SpawnDefEntity(NHashedString(definitionName), NHandle());
    if (effect == nullptr)
        return nullptr;
    NEntitiesHost& host = NEntitiesHost::Get();
    host.OnEntityRebuilt(effect);
    // Listed with the host after the rebuild, so the effect takes part like other listed entities.
    host.GetListedEntities().push(effect);
    if (NSpatialComponent* effectSpatial = effect->GetComponent<NSpatialComponent>()) {
        NVec3& position = effectSpatial->GetCurrentState().position;
        position.x = x;
        position.y = y;
        // Snaps the history after placing, so the effect does not blend from where the definition
        // first put it.
        effectSpatial->SnapSpatialHistory();
    }
    return effect;
}

// ============================================================================
// Blocking
// ============================================================================

bool Player::IsInTransition() const
{
    static const NHashedString RoomTransition("Room Transition");
    static const NHashedString DoorTransitionChannel("Door Transition");
    NSubroutineMgr* subroutines = NSubroutineMgr::GetInstance();
    // Either channel running counts as a transition: one for rooms, one for doors.
    return subroutines->IsChannelRunning(RoomTransition) || subroutines->IsChannelRunning(DoorTransitionChannel);
}

bool Player::IsIntroSplashRunning() const
{
    static const NHashedString IntroSplash("Intro Splash Cinematic");
    return NSubroutineMgr::GetInstance()->IsChannelRunning(IntroSplash);
}

bool Player::IsInputBlocked() const
{
    // Input and spatial motion stop while a death plays, a transition or the intro splash runs, or
    // any menu is open.
    return deathTimer > 0.0f || IsInTransition() || IsIntroSplashRunning() || !NMenuMgr::GetInstance()->IsEmpty();
}

// ============================================================================
// Sprite
// ============================================================================

NVec2 Player::GetAnimationFrame()
{
    // The column follows the facing, tested against 0.707, which is about 45 degrees. A facing of
    // (0.6, 0.8) has y >= 0.707, so it takes column 0, and one outside all four bands keeps column
    // 0.
    if (overworldMode) {
        float u = 0.0f;
        if (facing.y <= -0.707f)
            u = 0.75f;
        else if (facing.y >= 0.707f)
            u = 0.0f;
        else if (facing.x <= -0.707f)
            u = 0.5f;
        else if (facing.x >= 0.707f)
            u = 0.25f;
        // Alternates rows every quarter second. A timer of 0.1 gives int(0.4) = 0, which is even,
        // so v = 0.5; a timer of 0.3 gives int(1.2) = 1, so v = 0.
        const float v = int(overworldAnimTimer * 4.0f) % 2 == 0 ? kOverworldCellHeight : 0.0f;
        return NVec2(u * (kOverworldCellWidth / 0.25f), v);
    }

    NVec2 frame;
    const NVec3& velocity = spatial->GetCurrentState().velocity;
    if (deathTimer > 0.0f) {
        // Toggles between columns 0 and 1 of row 1. Above 0.3 s it toggles every 1/15 s, at or
        // below 0.3 s every 1/30 s. For example, 0.25 gives int(7.5) = 7, which is odd, so column
        // 1.
        const int blink = deathTimer <= 0.3f ? int(deathTimer * 30.0f) % 2 : int(deathTimer * 15.0f) % 2;
        frame = NVec2(kCellWidth * float(blink), kCellHeight);
    } else if (physics->IsGrounded()) {
        if (landingTimer > 0.0f) {
            frame = NVec2(0.375f, 0.28125f);
        } else if (fabsf(velocity.x) > 0.01f) {
            // walkPhase picks one of 6 columns in row 2. For example, walkPhase 7.4 gives 7 % 6 =
            // 1, so u = 0.125.
            frame = NVec2(kCellWidth * float(int(walkPhase) % 6), 0.1875f);
        } else if (crouching) {
            frame = NVec2(kCellWidth, 0.0f);
        } else if (idleAnimTimer <= 4.0f) {
            frame = NVec2(0.0f, 0.0f);
        } else {
            // After 4 idle seconds, k steps through 0..7 every half second. k = 6 shows the
            // landing pose, other even k use row 2 and odd k use row 0. At 5.2 s, k = int(10.4) %
            // 8 = 2, so row 2.
            const int k = int(2.0f * idleAnimTimer) % 8;
            if (k == 6)
                frame = NVec2(0.375f, 0.28125f);
            else
                frame = NVec2(0.0f, k % 2 == 0 ? 0.1875f : 0.0f);
        }
    } else if (physics->IsOnWall() && physics->CanClimbWalls()) {
        frame = NVec2(0.25f, kCellHeight);
    } else {
        // s passes ±1 once |velocity.y| exceeds 80, since 1 / (0.125 * 0.1) = 80. Velocity -100
        // gives s = -1.25 and column 1, +100 gives column 2, and anything in between gives column
        // 0.
        const float s = velocity.y * kCellWidth * 0.1f;
        frame = NVec2(s < -1.0f ? 0.125f : (s > 1.0f ? 0.25f : 0.0f), 0.28125f);
    }
    // Left-facing frames sit half a sheet lower.
    if (facingLeft)
        frame.y += 0.5f;
    return frame;
}

bool Player::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId, NShaderParamInformant* requester)
{
    static const NHashedString WvpMatName("wvpMat");
    static const NHashedString UvMatName("uvMat");
    static const NHashedString AnaglyphDistanceName("AnaglyphDistance");
    static const NHashedString AnaglyphDistanceOffsetName("AnaglyphDistanceOffset");
    static const NHashedString AnaglyphColorName("AnaglyphColor");
    static const NHashedString AnaglyphDesatName("AnaglyphDesat");
    static const NHashedString AnaglyphGammaName("AnaglyphGamma");
    static const NHashedString AnaglyphSilhFixName("AnaglyphSilhFix");

    const NHashedString& name = mapping->name;
    NEntitiesHost& host = NEntitiesHost::Get();
    if (name == WvpMatName) {
        const NCamera* view = camera->GetCamera();
        const NVec3 reference = view != nullptr ? view->position : NVec3();
        // The spatial world matrix, snapped against the camera position (the origin when there is
        // no camera), then times the camera matrix.
        mapping->SetMatrix(MatrixMultiply(spatial->GetSnappedWorldMatrix(true, reference), camera->GetCameraMatrix()));
        return true;
    }
    if (name == UvMatName) {
        const NVec2 frame = GetAnimationFrame();
        // Scales the quad's UVs to one cell of the current sheet and offsets them by the frame
        // from GetAnimationFrame.
        const NVec3 cell = overworldMode ? NVec3(kOverworldCellWidth, kOverworldCellHeight, 1.0f)
                                         : NVec3(kCellWidth, kCellHeight, 1.0f);
        mapping->SetMatrix(MatrixMultiply(MatrixScale(cell), MatrixTranslation(NVec3(frame.x, frame.y, 0.0f))));
        return true;
    }
    if (name == AnaglyphDistanceName) {
        const AnaglyphComponent* anaglyph = GetComponent<AnaglyphComponent>();
        const float depth = anaglyph != nullptr ? anaglyph->depth : 0.0f;
        // Half the component depth times the host distance. The constructor sets depth to 0, so
        // this stays 0 until the depth changes.
        mapping->SetFloat(0.5f * depth * host.HACK_GetAnaglyphDistance());
        return true;
    }
    if (name == AnaglyphDistanceOffsetName) {
        mapping->SetFloat(host.HACK_GetAnaglyphDistanceOffset());
        return true;
    }
    if (name == AnaglyphColorName) {
        mapping->SetVector(host.HACK_GetAnaglyphColor());
        return true;
    }
    if (name == AnaglyphDesatName) {
        mapping->SetFloat(host.HACK_GetAnaglyphDesat());
        return true;
    }
    if (name == AnaglyphGammaName) {
        mapping->SetVector(host.HACK_GetAnaglyphGamma());
        return true;
    }
    if (name == AnaglyphSilhFixName) {
        mapping->SetFloat(GameRenderHost::Get().HACK_GetAnaglyphSilhFix() ? 1.0f : 0.0f);
        return true;
    }
    // Names not matched above go to the base informant.
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}

// ============================================================================
// Status screens
// ============================================================================

namespace {

void OpenStatusDialog(Player& player, const NDefFileNode& def, int textLines, int minimumLines, int columns)
{
    static const NHashedString DialogProviderTag("DialogProvider");
    // The cue and the spacing change happen before the component check, so they apply even when no
    // dialog opens. OnDialogClosed later sets the spacing back to 2.
    PlayDialogCue(DialogAudioCue_Open);
    SetGameFontLineSpacing(1.0f);
    NDialogProviderComponent* provider = player.GetComponent<NDialogProviderComponent>();
    NDialogConsumerComponent* consumer = player.GetComponent<NDialogConsumerComponent>();
    if (provider == nullptr || consumer == nullptr)
        return;
    // Drops the provider's earlier trees before reading the def's first DialogProvider child, so
    // only the status tree remains.
    provider->DeleteDialogTrees();
    provider->ReadDef(def.GetChildByName(DialogProviderTag, 0));
    provider->typingRate = kStatusTypingRate;
    provider->textLines = textLines;
    provider->minimumLines = minimumLines;
    provider->columns = columns;
    // Links both ways: the provider addresses the consumer by handle, and the consumer gets the
    // provider once the dialog has started.
    provider->consumer = consumer->GetHandle();
    provider->StartDialog();
    consumer->SetProvider(provider);
}

}  // namespace

void Player::OpenStatusScreen()
{
    SpeedrunComponent* speedrun = GetComponent<SpeedrunComponent>();
    // While on a speedrun course the screen shows 7 lines of 18 columns, otherwise 10 lines of 24.
    if (speedrun != nullptr && speedrun->onCourse)
        OpenStatusDialog(*this, speedrunStatusDef, 7, 7, 18);
    else
        OpenStatusDialog(*this, statusDef, 10, 10, 24);
}

void Player::OpenFullMapStatusScreen()
{
    // Same line counts as the normal status screen, with two extra columns for the full map.
    OpenStatusDialog(*this, fullMapStatusDef, 10, 10, 26);
}

// ============================================================================
// Movement tick
// ============================================================================

void Player::Tick(uint8_t mask, float dt)
{
    // The course timer last in each pass: it counts the step just taken and
    // is drawn over the frame's prompts.
    if ((mask & TICKGROUP_GAME_FIXED) != 0) {
        FixedStep(dt);
        if (SpeedrunComponent* speedrun = GetComponent<SpeedrunComponent>())
            speedrun->Update(TICKGROUP_GAME_FIXED, dt);
    }
    if ((mask & TICKGROUP_GAME_FRAME) != 0) {
        FrameStep(dt);
        if (SpeedrunComponent* speedrun = GetComponent<SpeedrunComponent>())
            speedrun->Update(TICKGROUP_GAME_FRAME, dt);
    }
}

void Player::FixedStep(float dt)
{
    static const NHashedString PlayTimeKey("PlayTimeSeconds");
    // Spatial motion runs only when input is not blocked, yet wall-jump push, gravity and timers
    // still advance. The ghost sample and room-edge check then see the new position.
    physics->UpdateWallJumpPush(dt);
    if (!IsInputBlocked())
        spatial->UpdateSpatial(dt);
    physics->ApplyGravity();
    physics->UpdateTimers(dt);
    RecordPlayerGhostSample(*this, false);
    CheckRoomEdges();
    // Whole fixed steps: a frame that runs several steps counts each once.
    if (NDataComponent* data = GetDataComponent())
        data->AddToDatum(PlayTimeKey, GenericData::MakeFloat(dt));
    // Offers the current spot each fixed step without forcing it.
    RecordSafeSpot(false);

    // In demo mode only: idle input past the limit for the current pause state resets the counter
    // and opens the demo idle page.
    if (!NEntitiesHost::Get().IsDemoMode())
        return;
    const bool paused = NEntitiesHost::Get().IsPaused();
    if ((paused && idleInputTime > kDemoIdlePaused) || (!paused && idleInputTime > kDemoIdlePlaying)) {
        idleInputTime = 0.0f;
        ActorsHost::Get().OpenDemoIdlePage();
    }
}

void Player::FrameStep(float dt)
{
    UpdateMusicDelay(dt);
    if (!IsInputBlocked())
        spatial->InterpolateSpatial(NEntitiesHost::Get().GetBlendFactor());

    NCamera* view = camera->GetCamera();
    // During a transition the camera stays put and catchUp is set, so the first frame after it
    // passes true to GetCameraTarget.
    if (IsInTransition()) {
        catchUp = true;
    } else {
        const NVec3 target = GetCameraTarget(catchUp, &catchUp);
        if (view != nullptr)
            view->SetPosition(target);
    }

    NDialogConsumerComponent* consumer = GetComponent<NDialogConsumerComponent>();
    if (consumer != nullptr) {
        consumer->UpdateTypewriter();
        // Below when someone else talks and the Player stands in the upper
        // half of the view, so the box does not cover it.
        NDialogProviderComponent* provider = consumer->GetProvider();
        const bool otherSpeaker = provider != nullptr && provider->GetOwner() != this;
        // A render y smaller than the camera's means higher on screen, since y grows downwards.
        const bool upperHalf = view != nullptr && spatial->GetRenderState().position.y < view->position.y;
        consumer->DrawDialogBox(otherSpeaker && upperHalf ? 1 : 0);
    }
    // Frob and door prompts show only when the setting allows them and no dialog text is up.
    if (GameRenderHost::Get().GetSettings().showInteractPrompts && !DialogOpen(consumer)) {
        if (NFrobComponent* frob = GetComponent<NFrobComponent>())
            frob->DrawFrobPrompt();
        DrawEnterPrompt();
    }
    if (NPopupComponent* popup = GetComponent<NPopupComponent>()) {
        popup->UpdateMessages(dt);
        popup->DrawMessage();
    }
}

// ============================================================================
// Movement modes
// ============================================================================

void Player::ResetMovementState()
{
    facingLeft = false;
    dropThroughTimer = 0.0f;
    crouching = false;
    walkPhase = 0.0f;
    landingTimer = 0.0f;
    deathTimer = 0.0f;
    idleAnimTimer = 0.0f;
    idleInputTime = 0.0f;
    overworldAnimTimer = 0.0f;
    arrivalDirectionX = 0;
    arrivalDirectionY = 0;
    // (0, 1) gives overworld column 0 in GetAnimationFrame and is also the direction
    // ApplyMovementMode restores.
    facing = NVec2(0.0f, 1.0f);
    previousFacing = NVec2(0.0f, 1.0f);
    stepState = 0;
    stepDuration = kOverworldStepTime;
    stepElapsed = 0.0f;
    autoWalkDuration = kAutoWalkTime;
    autoWalkTimer = -1.0f;
    autoWalkDirection = NVec3();
    // The next room starts its music again.
    musicTune = NString();
    alive = false;
    safeRegion = false;
    inLiquid = false;
    toxicLiquid = false;
    underwaterRegion = false;
    toxicRegion = false;
    musicDelay = -1.0f;
    wallContactTimer = kWallContactHold;
}

void Player::ApplyMovementMode()
{
    static const NHashedString DefaultSheetKey("Texture_PlayerSprite_Default");
    static const NHashedString OverworldSheetKey("Texture_PlayerSprite_Overworld");

    // The scale matches each sheet's cell: 16 x 16 for overworld frames, 16 x 24 for platform
    // ones.
    spatial->SetScale(overworldMode ? NVec3(16.0f, 16.0f, 1.0f) : NVec3(16.0f, 24.0f, 1.0f));
    // The overworld is top-down with z up, while platform play has y growing downwards, so up is
    // -y there.
    GlobalUpVector = overworldMode ? NVec3(0.0f, 0.0f, 1.0f) : NVec3(0.0f, -1.0f, 0.0f);
    // The overworld gets an empty table with count 0 and only a walking speed. Platform mode
    // builds its table from the water state.
    if (overworldMode)
        physics->SetJumpTable(nullptr, 0, kLandWalkSpeed, 0.0f, 0.0f, 0.0f);
    else
        ApplyLandWaterPhysics();
    // Runs after the table is set, so the reset uses the current mode's values.
    physics->ResetPhysics(false);
    mainBox->SetExtents(overworldMode ? NVec3(PlayerMovement::kOverworldHalfExtent, PlayerMovement::kOverworldHalfExtent, 1.0f)
                                      : NVec3(PlayerMovement::kPlatformHalfWidth, PlayerMovement::kPlatformHalfHeight, 1.0f));
    if (overworldMode)
        sprite->SetTexture(NString("rozavomapsheet.bmp"), OverworldSheetKey);
    else
        sprite->SetTexture(NString("rozavosheetredux.bmp"), DefaultSheetKey);
    facing = NVec2(0.0f, 1.0f);
    previousFacing = NVec2(0.0f, 1.0f);
    stepState = 0;
    stepDuration = kOverworldStepTime;
    stepElapsed = 0.0f;
    // Entering the overworld starts its input lockout; platform mode disables it with -1.
    overworldInputLockout = overworldMode ? kOverworldLockout : -1.0f;
    if (overworldMode)
        smoothedSpeed = 0.0f;
}

void Player::ApplyLandWaterPhysics()
{
    // Read before SetJumpTable so the old cap is still known when the fall speed is carried
    // across.
    const float oldCap = physics->GetMaximumFallSpeed();
    NVec3& velocity = spatial->GetCurrentState().velocity;
    if (!overworldMode) {
        // The row is chosen by inWater, so entering or leaving water swaps jump heights, walk
        // speed and timing.
        const PlayerMovement::JumpRow row = PlayerMovement::MediumRow(inWater);
        physics->SetJumpTable(row.heights, row.count, row.walkSpeed, row.timeToApex, row.releaseDivisor, 0.0f);
    }
    velocity.y = PlayerMovement::CarryFallSpeed(velocity.y, oldCap, physics->GetMaximumFallSpeed());
}

void Player::UpdateOverworldStep(uint8_t mask, NVec3& move, float dt)
{
    // Runs only in the fixed pass; any other pass just consumes the move.
    if ((mask & TICKGROUP_GAME_FIXED) == 0) {
        move = NVec3();
        return;
    }
    NVec3& position = spatial->GetCurrentState().position;
    // On a finished step, collision comes back on and the overworld edges are checked at the cell
    // centre just reached.
    if (stepState == 1 && stepElapsed >= stepDuration) {
        stepState = 0;
        collision->SetCollision(true);
        CheckOverworldEdges();
    }
    const float length = sqrtf(move.x * move.x + move.y * move.y);
    // A new step starts only while idle and with nonzero input; during a step, input is ignored.
    if (stepState == 0 && length > 0.0f) {
        // The largest dot product wins, the earlier candidate on a tie, so
        // equal diagonals step north or south.
        NVec2 direction;
        float best = -INFINITY;
        const NVec2 candidates[] = {NVec2(0.0f, 1.0f), NVec2(0.0f, -1.0f), NVec2(1.0f, 0.0f), NVec2(-1.0f, 0.0f)};
        for (int index = 0; index < 4; ++index) {
            if (index == 0 && move.y <= 0.0f)
                continue;
            // For example, move (0.3, -0.9) skips index 0 and scores 0.9, 0.3 and -0.3, so the
            // step goes (0, -1).
            const float dot = candidates[index].x * move.x + candidates[index].y * move.y;
            if (dot > best) {
                best = dot;
                direction = candidates[index];
            }
        }
        stepDirection = NVec3(direction.x, direction.y, 0.0f);
        // previousFacing changes only on a turn of more than 45 degrees. (0, 1) to (1, 0) gives a
        // dot of 0 and is stored, while repeating a direction gives 1 and keeps it.
        if (facing.x * direction.x + facing.y * direction.y < 0.707f)
            previousFacing = facing;
        facing = direction;

        bool blocked = false;
        if (mainBox != nullptr) {
            NUtilVector<NCollisionResult> results;
            const NVec3 probeEnd(position.x + direction.x * kOverworldProbeLength,
                                 position.y + direction.y * kOverworldProbeLength, position.z);
            // Sweeps the box kOverworldProbeLength along the direction, without the cleared filter
            // bit; a false result counts as blocked.
            blocked = !NGameOctree::GetInstance()->SweepCollision(results, mainBox, position, probeEnd, 0,
                                                                  kCollisionMask & ~kOverworldProbeClearedBit);
        }
        // The centre of the 16-unit cell one step away.
        auto cellCentre = [](float at, float along) {
            // With a step length of 16 at x = 40: one step right gives floor(48 / 16 + 0.5) = 3,
            // so 3 * 16 + 8 = 56; no motion on an axis gives floor(2.5) = 2, so 40.
            return floorf((at + kOverworldStepLength * along - 8.0f) / kOverworldStepLength + 0.5f) *
                       kOverworldStepLength +
                   8.0f;
        };
        const NVec2 target(cellCentre(position.x, direction.x), cellCentre(position.y, direction.y));
        // Both the sweep and IsOverworldStepClosed must allow the cell; otherwise the Player only
        // turns to face it.
        if (!blocked && !IsOverworldStepClosed(target)) {
            stepState = 1;
            stepElapsed = 0.0f;
            stepStart = NVec2(position.x, position.y);
            stepTarget = target;
        }
    }
    if (stepState == 1) {
        stepElapsed += dt;
        // Linear from stepStart to stepTarget: half the duration puts the Player halfway. z is
        // held at 0.
        const float t = Clamp(stepElapsed / stepDuration, 0.0f, 1.0f);
        position = NVec3(stepStart.x + (stepTarget.x - stepStart.x) * t, stepStart.y + (stepTarget.y - stepStart.y) * t,
                         0.0f);
    }
    // The move is always consumed, so the caller applies no free motion in the overworld.
    move = NVec3();
}

// ============================================================================
// Doors and the coffee boost
// ============================================================================

bool Player::EnterDoor()
{
    DoorComponent* door = GetComponent<DoorComponent>();
    // False when there is no door component or the door refuses entry.
    return door != nullptr && door->EnterDoor();
}

void Player::DrawEnterPrompt()
{
    if (DoorComponent* door = GetComponent<DoorComponent>())
        door->DrawEnterPrompt();
}

void Player::ApplyCoffeeBoost(NVec3& move)
{
    // Without a CoffeeComponent the move passes through unchanged.
    if (CoffeeComponent* coffee = GetComponent<CoffeeComponent>())
        coffee->ApplyBoost(move);
}
