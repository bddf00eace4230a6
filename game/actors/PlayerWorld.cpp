// The Player (see Player.h) in the room world: liquids, hazards, death and
// respawn, placing it on the ground, the camera, leaving the region through
// its bounds (room travel, game/world/RoomTravel.h, moves the room), and the
// hooks through which it reads the region's values room travel publishes.

#include "game/actors/Player.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/audio/ZuvuvEvedo.h"
#include "engine/audio/ZuvuvEvedoSong.h"
#include "engine/collision/BasingComponent.h"
#include "engine/collision/CollisionComponent.h"
#include "engine/collision/CollisionScratch.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/GameOctree.h"
#include "engine/collision/HealthComponent.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/NameComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/Clamp.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Sprite.h"
#include "engine/shell/Subroutine.h"
#include "game/actors/ActorsHost.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/render/PipelineGraph.h"
#include "game/world/DoorComponent.h"
#include "game/world/MapFormat.h"
#include "game/world/MinimapComponent.h"
#include "game/world/RoomTravel.h"
#include "game/world/TeleportComponent.h"
#include "game/world/Transition.h"
#include "game/world/WorldHost.h"

namespace {

constexpr float kRoomWidth = float(MapFormat::kRoomWidth);
constexpr float kRoomHeight = float(MapFormat::kRoomHeight);
constexpr float kTileSize = 8.0f;
// The camera's depth, and the half screen it keeps inside the region.
constexpr float kCameraDepth = -17.0f;
constexpr float kHalfScreenWidth = 128.0f;
constexpr float kHalfScreenHeight = 112.0f;
// Dead zone half sizes.
constexpr float kDeadZoneX = PlayerMovement::kCameraDeadZoneX;
constexpr float kDeadZonePlatformY = PlayerMovement::kCameraDeadZonePlatformY;
constexpr float kDeadZoneOverworldY = 12.0f;
// Within this distance of a side bound a placement walks inward.
constexpr float kEdgeWalkMargin = 16.0f;
// Every placement lifts by 4 and looks 12 down for the ground.
constexpr float kPlacementLift = 4.0f;
constexpr float kPlacementDrop = 12.0f;

constexpr int kMusicChannelMask = 255;
constexpr int kMusicCategory = 1;

// Seconds between bubbles: 0.5 plus up to 2.
constexpr float kBubbleBase = 0.5f;
constexpr float kBubbleSpread = 2.0f;

const NHashedString& MusicTag()
{
    static const NHashedString Name("BGMusicTune");
    return Name;
}

bool IsLiquidTile(int32_t type) { return type == MapFormat::kCollisionWater || type == MapFormat::kCollisionToxic; }

// floor(value / span) as a room count; a value past any map, or one that is
// not a number, is held at a far-off count instead of overflowing.
int32_t WholeRooms(float value, float span)
{
    constexpr double kFar = 1 << 28;
    const double rooms = floor(double(value) / double(span));
    if (!(rooms > -kFar))
        return value != value ? 0 : -int32_t(kFar);
    return rooms < kFar ? int32_t(rooms) : int32_t(kFar);
}

// A tile index from a position (truncated toward 0, as a cast does), held
// inside the integer range.
int32_t TileIndex(float value)
{
    constexpr float kFar = float(1 << 28);
    const float cells = value / kTileSize;
    if (!(cells > -kFar))
        return cells != cells ? 0 : -int32_t(kFar);
    return cells < kFar ? int32_t(cells) : int32_t(kFar);
}

float Lerp(float from, float to, float fraction) { return from + (to - from) * fraction; }

NVec3 Lerp(const NVec3& from, const NVec3& to, float fraction)
{
    return NVec3(Lerp(from.x, to.x, fraction), Lerp(from.y, to.y, fraction), Lerp(from.z, to.z, fraction));
}

int32_t Sign(int32_t value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

// Before the first room activation no region has bounds, and there is no
// neighbouring room to go to.
bool HasActiveRegion(const WorldMap& map)
{
    return map.regionRight > map.regionLeft && map.regionBottom > map.regionTop;
}

// The room-grid collision type at a cell of the current room; 0 without a
// game.
int32_t CurrentRoomTile(int32_t column, int32_t row)
{
    WorldHost& world = WorldHost::Get();
    const RoomCoords room = world.GetWorldMap().GetCurrentRoom();
    return world.GetWorldMap().GetCollisionType(room.x, room.y, column, row);
}

}  // namespace

// ============================================================================
// Liquids and hazards
// ============================================================================

void Player::RefreshLiquidState()
{
    const NVec3& position = spatial->GetCurrentState().position;
    const int32_t tile = CurrentRoomTile(TileIndex(position.x), TileIndex(position.y));
    inLiquid = IsLiquidTile(tile);
    toxicLiquid = tile == MapFormat::kCollisionToxic;
    RefreshLiquidEffects(false, false);
}

void Player::RefreshLiquidEffects(bool splashAllowed, bool dive)
{
    const bool liquid = inLiquid || underwaterRegion;
    const bool toxic = toxicLiquid || toxicRegion;
    if (liquid != inWater) {
        inWater = liquid;
        ApplyLandWaterPhysics();
        if (splashAllowed)
            Splash(dive);
    }
    if (liquid && !HasPowerup(kSwimmingSuit, false)) {
        Kill();
        return;
    }
    if (toxic && !HasPowerup(kToxicSuit, false))
        Kill();
}

void Player::Splash(bool dive)
{
    PlayPlayerSound(dive ? "splashdown.yms" : "splash.yms", PLAYER_SOUND_SPLASH);
    const NVec3& at = spatial->GetCurrentState().position;
    SpawnPlayerEffect("Splash.ydd", at.x, at.y + (dive ? 2.0f : 4.0f));
}

void Player::UpdateBubbles(float dt)
{
    if (!inWater)
        return;
    bubbleTimer -= dt;
    if (bubbleTimer > 0.0f)
        return;
    bubbleTimer = kBubbleBase + kBubbleSpread * float(double(rand()) / 2147483648.0);
    const NVec3& position = spatial->GetCurrentState().position;
    const NVec2 at(position.x, position.y - 2.0f);
    const int32_t tile = CurrentRoomTile(TileIndex(at.x), TileIndex(at.y - kTileSize));
    const bool open = tile == MapFormat::kCollisionEmpty || tile == MapFormat::kCollisionPlatform;
    if (IsLiquidTile(tile) || (underwaterRegion && open))
        SpawnPlayerEffect("Bubble.ydd", at.x, at.y);
}

// ============================================================================
// Death and respawn
// ============================================================================

void Player::Kill()
{
    if (!alive || deathTimer > 0.0f)
        return;
    deathTimer = kDeathTime;
    // A count read from a save may stand at the limit already.
    const int32_t deaths = GetDeathsCount();
    SetDeathsCount(deaths < INT32_MAX ? deaths + 1 : deaths);
    PlayPlayerSound("death.yms", PLAYER_SOUND_DEATH);
    inLiquid = false;
    toxicLiquid = false;
    smoothedSpeed = 0.0f;
    if (SpeedrunComponent* speedrun = GetComponent<SpeedrunComponent>())
        speedrun->AddDeath();
    RecordPlayerGhostSample(*this, true);
}

void Player::Respawn()
{
    deathTimer = 0.0f;
    if (NHealthComponent* health = GetComponent<NHealthComponent>())
        health->hitPoints = health->maximum;
    RecordPlayerGhostSample(*this, true);

    arrivalDirectionX = 0;
    arrivalDirectionY = 0;
    LeaveCourseCheckpoint();

    // A death on a course starts the run again at the course's start,
    // whatever checkpoint the player last touched off it (the town's, when
    // the course was entered without one).
    SpeedrunComponent* speedrun = GetComponent<SpeedrunComponent>();
    if (speedrun != nullptr && speedrun->onCourse) {
        spatial->GetCurrentState().velocity = NVec3();
        physics->ResetPhysics(true);
        basing->Unbase(false);
        alive = true;
        if (speedrun->RestartAfterDeath()) {
            RecordPlayerGhostSample(*this, true);
            return;
        }
    }

    // Dying in the checkpoint's own room keeps the room as it is. A
    // checkpoint whose room the map lacks (a damaged save) would be an
    // endless fall: the campaign's entry instead.
    if (speedrun != nullptr)
        speedrun->respawning = true;
    WorldHost& world = WorldHost::Get();
    int32_t roomX = 0;
    int32_t roomY = 0;
    GetCheckpointRoom(false, roomX, roomY);
    const NHashedString map = GetCheckpointMap(false);
    const RoomCoords current = world.GetWorldMap().GetCurrentRoom();
    if (map != world.GetWorldMap().mapId || roomX != current.x || roomY != current.y) {
        if (world.LoadCheckpointMap(false)) {
            world.GetRoomTravel().EnterRoom(RoomCoords{roomX, roomY});
        } else {
            NLogger::Log(FormatTempString("The checkpoint's room (%d, %d) of map \"%s\" does not exist: "
                                          "respawned at the campaign's entry",
                                          roomX, roomY, map.GetString() != nullptr ? map.GetString() : ""));
            world.EnterCampaignEntry();
        }
    }

    if (speedrun != nullptr)
        speedrun->respawning = false;

    SpatialState& state = spatial->GetCurrentState();
    state.velocity = NVec3();
    const NVec2 checkpoint = GetCheckpointPosition(false);
    state.position = NVec3(checkpoint.x, checkpoint.y, 0.0f);
    spatial->SnapSpatialHistory();
    physics->ResetPhysics(true);
    basing->Unbase(false);

    alive = true;
    SnapToGround(kPlacementLift, kPlacementDrop);
    SnapCamera();
    RefreshLiquidState();
    TouchWhatItStandsIn(false);
    SaveCheckpoint(GetHandle(), false);
    RecordPlayerGhostSample(*this, true);
}

// ============================================================================
// Placement
// ============================================================================

void Player::SnapToGround(float lift, float drop)
{
    // On the overworld nothing stands on anything: the place stays as it is.
    if (spatial != nullptr && collision != nullptr && mainBox != nullptr && !overworldMode) {
        NVec3& position = spatial->GetCurrentState().position;
        position.y -= lift;
        const NVec3 from = position;
        NUtilVector<NCollisionResult> results;
        NGameOctree::GetInstance()->SweepCollision(results, mainBox, from, NVec3(from.x, from.y + drop, from.z), 0,
                                                   kCollisionMask);
        // The first contact that stands in the way; touched areas (water,
        // pickups) do not hold the player up.
        const NCollisionResult* ground = nullptr;
        for (uint32_t i = 0; i < results.count && ground == nullptr; ++i) {
            NCollisionInterface* other = results[i].other;
            if (other == nullptr)
                continue;
            NCollisionInstance* instance = Cast<NCollisionInstance>(other);
            if (instance == nullptr || instance->BlocksOtherResult(mainBox, results[i]))
                ground = &results[i];
        }
        if (ground == nullptr) {
            position.y += lift;
        } else {
            const NCollisionResult contact = *ground;
            spatial->GetCurrentState().position = NVec3(contact.position.x, contact.position.y, 0.0f);
            if (physics != nullptr) {
                physics->ResetPhysics(false);
                physics->OnLand(contact);
                const float fall = physics->GetMaximumFallSpeed();
                spatial->GetCurrentState().velocity =
                    NVec3(-GlobalUpVector.x * fall, -GlobalUpVector.y * fall, -GlobalUpVector.z * fall);
                physics->TryJump(false);
            }
            landingTimer = 0.0f;
        }
        spatial->SnapSpatialHistory();
    }
    RecordPlayerGhostSample(*this, true);
}

void Player::TouchWhatItStandsIn(bool arrivedByLink)
{
    if (spatial == nullptr || collision == nullptr || mainBox == nullptr)
        return;
    // A sweep does not report what the box already overlaps where it starts,
    // so a thing the player was put onto would never be touched.
    NCollisionScratch scratch;
    NUtilVector<NCollisionResult>& results = scratch.Results();
    if (!NGameOctree::GetInstance()->QueryOverlaps(results, mainBox, spatial->GetCurrentState().position, 0,
                                                   collision->GetSweepMask()))
        return;
    const NUtilVector<NRecordedPrimitive>& others = scratch.RecordPrimitives();
    for (uint32_t i = 0; i < results.count; ++i) {
        // Looked up again each time: a touch script may delete what it touched.
        NCollisionInterface* other = others[i].Get();
        if (other == nullptr)
            continue;
        // Room lines (floors, walls, hazards) and solid things are the next
        // step's to meet; a pad the player arrives on would send it back.
        if (collisionLineTypeQuery != nullptr && collisionLineTypeQuery(other) >= 0)
            continue;
        NCollisionInstance* instance = Cast<NCollisionInstance>(other);
        if (instance == nullptr || instance->BlocksOtherResult(mainBox, results[i]))
            continue;
        if (arrivedByLink && FindPlacedComponent<TeleportComponent>(other) != nullptr)
            continue;
        if (CollisionHitCallback touched = other->GetOtherHitMeCallback())
            touched(other, mainBox, results[i]);
    }
}

void Player::SnapCamera()
{
    if (NCamera* view = camera->GetCamera()) {
        const NVec3& drawn = spatial->GetRenderState().position;
        view->SetPosition(NVec3(drawn.x, drawn.y, kCameraDepth));
        view->SetPosition(GetCameraTarget(false, nullptr));
    }
    catchUp = false;
}

void Player::StartEdgeAutoWalk()
{
    WorldHost& world = WorldHost::Get();
    if (overworldMode)
        return;
    const float x = spatial->GetCurrentState().position.x;
    if (x <= world.GetWorldMap().regionLeft + kEdgeWalkMargin)
        autoWalkDirection = NVec3(1.0f, 0.0f, 0.0f);
    else if (x >= world.GetWorldMap().regionRight - kEdgeWalkMargin)
        autoWalkDirection = NVec3(-1.0f, 0.0f, 0.0f);
    else
        return;
    autoWalkTimer = autoWalkDuration;
}

// ============================================================================
// Camera
// ============================================================================

NVec3 Player::GetCameraTarget(bool catchUpIn, bool* outCatchUp)
{
    NCamera* view = camera != nullptr ? camera->GetCamera() : nullptr;
    const NVec3 from = view != nullptr ? view->position : NVec3(kHalfScreenWidth, kHalfScreenHeight, kCameraDepth);
    float zoneX = kDeadZoneX;
    float zoneY = overworldMode ? kDeadZoneOverworldY : kDeadZonePlatformY;
    const NVec3& drawn = spatial->GetRenderState().position;

    if (catchUpIn) {
        // The zone grows to where the player is now, to the next whole unit:
        // the camera holds still until the player comes back inside the
        // normal zone, and still follows it further away.
        const NVec3& before = spatial->GetEarlierRenderState().position;
        const float dx = fabsf(from.x - before.x);
        const float dy = fabsf(from.y - before.y);
        if (outCatchUp != nullptr)
            *outCatchUp = dx > zoneX || dy > zoneY;
        zoneX = floorf(fmaxf(zoneX, dx) + 0.999f);
        zoneY = floorf(fmaxf(zoneY, dy) + 0.999f);
    }

    float top = 0.0f;
    float bottom = kRoomHeight;
    float left = 0.0f;
    float right = kRoomWidth;
    WorldHost& world = WorldHost::Get();
    top = world.GetWorldMap().regionTop;
    bottom = world.GetWorldMap().regionBottom;
    left = world.GetWorldMap().regionLeft;
    right = world.GetWorldMap().regionRight;

    float y = Clamp(from.y, drawn.y - zoneY, drawn.y + zoneY);
    y = fminf(fmaxf(y, top + kHalfScreenHeight), bottom - kHalfScreenHeight);
    float x = Clamp(from.x, drawn.x - zoneX, drawn.x + zoneX);
    x = fminf(fmaxf(x, left + kHalfScreenWidth), right - kHalfScreenWidth);
    return NVec3(x, y, from.z);
}

// ============================================================================
// Room edges
// ============================================================================

float Player::WrapIntoSpan(float value, float span)
{
    if (!std::isfinite(value))
        return 0.0f;
    // fmodf is exact, so this is what adding or taking whole spans one at a
    // time gives, without the time a far-off value would take.
    if (value < 0.0f) {
        const float rest = fmodf(value, span);
        return rest < 0.0f ? rest + span : 0.0f;
    }
    if (value > span) {
        const float rest = fmodf(value, span);
        return rest > 0.0f ? rest : span;
    }
    return value;
}

NVec2 Player::GetRoomWrapOffset(const NVec2& point, bool useHandOffPosition, bool enabled)
{
    if (!enabled)
        return NVec2();
    const NVec3 reference =
        useHandOffPosition || spatial == nullptr ? storedPosition : spatial->GetCurrentState().position;
    // The point moves by the same whole rooms as the reference.
    auto moved = [](float value, float ref, float span) {
        const double shift = double(WrapIntoSpan(ref, span)) - (std::isfinite(ref) ? double(ref) : 0.0);
        return float(double(value) + double(span) * nearbyint(shift / double(span)));
    };
    return NVec2(kHalfScreenWidth - moved(point.x, reference.x, kRoomWidth),
                 kHalfScreenHeight - moved(point.y, reference.y, kRoomHeight));
}

void Player::CheckRoomEdges()
{
    if (overworldMode || NSubroutineMgr::GetInstance()->IsChannelRunning(DoorTransition::ChannelName()))
        return;
    const SpatialState& before = spatial->GetPreviousState();
    const SpatialState& now = spatial->GetCurrentState();
    const NVec3 step(now.position.x - before.position.x, now.position.y - before.position.y,
                     now.position.z - before.position.z);
    if (step.x * step.x + step.y * step.y + step.z * step.z <= 0.0f)
        return;

    const WorldMap& map = WorldHost::Get().GetWorldMap();
    if (!HasActiveRegion(map))
        return;
    const RoomCoords current = map.GetCurrentRoom();
    NVec3 position = now.position;
    NVec3 velocity = now.velocity;
    int32_t offsetX = WholeRooms(position.x, kRoomWidth);
    int32_t offsetY = WholeRooms(position.y, kRoomHeight);
    bool save = true;
    bool vertical = false;
    bool horizontal = false;
    float newX = position.x;
    float newY = position.y;
    RoomEdgeLink link;

    // Moves position and velocity back to where the step met a bound.
    auto crossAt = [&](float fraction) {
        position = Lerp(before.position, now.position, fraction);
        velocity = Lerp(before.velocity, now.velocity, fraction);
    };

    if (step.y != 0.0f) {
        if (now.position.y > map.regionBottom) {
            link = map.GetRoom(current.x + offsetX, current.y + offsetY - 1).edges[MapFormat::kEdgeBottom];
            crossAt((map.regionBottom - before.position.y) / step.y);
            offsetX = WholeRooms(position.x, kRoomWidth);
            newX = position.x;
            newY = 0.0f;
            vertical = true;
            save = false;
        } else if (now.position.y < map.regionTop) {
            link = map.GetRoom(current.x + offsetX, current.y + offsetY + 1).edges[MapFormat::kEdgeTop];
            // Without a room or a place to go, rising past the top leaves
            // the room only when the map has a room up there.
            const bool linked = link.hasRoom || link.hasPoint;
            if (linked || map.RoomExists(current.x + offsetX, current.y + offsetY)) {
                crossAt((map.regionTop - before.position.y) / step.y);
                offsetX = WholeRooms(position.x, kRoomWidth);
                newX = position.x;
                newY = kRoomHeight;
                vertical = true;
            }
            save = false;
        }
    }

    int32_t rowShift = 0;
    if (step.x != 0.0f) {
        // Above the region without having left it, the region's own row.
        rowShift = newY < map.regionTop && !vertical ? 1 : 0;
        const bool leftSide = now.position.x < map.regionLeft;
        if (leftSide || now.position.x > map.regionRight) {
            const float bound = leftSide ? map.regionLeft : map.regionRight;
            link = map.GetRoom(current.x + offsetX + (leftSide ? 1 : -1), current.y + offsetY + rowShift)
                       .edges[leftSide ? MapFormat::kEdgeLeft : MapFormat::kEdgeRight];
            crossAt((bound - before.position.x) / step.x);
            newY = position.y;
            offsetY = WholeRooms(newY, kRoomHeight) + rowShift;
            newX = leftSide ? kRoomWidth : 0.0f;
            horizontal = true;
        }
    }

    // Rooms of one region scroll into each other: only a bound hands off.
    if (!(vertical || horizontal) || (offsetX == 0 && offsetY == 0))
        return;
    if (basing->GetBase() != nullptr) {
        // Carried over a bound: the step is undone and the ride ends.
        basing->Unbase(true);
        SpatialState& state = spatial->GetCurrentState();
        state.position = before.position;
        state.rotation = before.rotation;
        state.scale = before.scale;
        state.velocity = before.velocity;
        state.acceleration = before.acceleration;
        return;
    }
    const RoomCoords target = WorldMap::GetNeighbourRoom(current.x, current.y, offsetX, offsetY);
    if (IsRoomEdgeClosed(target, offsetX, offsetY, link)) {
        const bool intoPit = vertical && now.position.y > map.regionBottom && !map.RoomExists(target.x, target.y);
        HoldAtClosedEdge(horizontal, vertical, intoPit);
        return;
    }
    if (rowShift == 0)
        newY = WrapIntoSpan(newY, kRoomHeight);
    const NVec3 arrival(WrapIntoSpan(newX, kRoomWidth), newY, position.z);
    HandOffToRoom(target, offsetX, offsetY, arrival, velocity, link, save);
}

bool Player::IsRoomEdgeClosed(RoomCoords target, int32_t offsetX, int32_t offsetY, const RoomEdgeLink& link)
{
    const bool linkedAway = link.hasMap || link.hasEntity;
    const bool wayBack = (arrivalDirectionX != 0 && Sign(offsetX) == arrivalDirectionX) ||
                         (arrivalDirectionY != 0 && Sign(offsetY) == arrivalDirectionY);
    if (linkedAway && wayBack)
        return true;
    // Another map's rooms are known only once it is loaded, on the way.
    if (link.hasMap)
        return false;
    const RoomCoords destination = link.hasRoom ? RoomCoords{link.roomX, link.roomY} : target;
    return !WorldHost::Get().GetWorldMap().RoomExists(destination.x, destination.y);
}

void Player::HoldAtClosedEdge(bool acrossX, bool acrossY, bool intoPit)
{
    if (intoPit && !overworldMode) {
        Kill();
        return;
    }
    // Back to where the step started on each axis crossed, stopped there:
    // pressing on goes nowhere, as against a wall.
    const SpatialState& before = spatial->GetPreviousState();
    SpatialState& now = spatial->GetCurrentState();
    if (acrossX) {
        now.position.x = before.position.x;
        now.velocity.x = 0.0f;
    }
    if (acrossY) {
        now.position.y = before.position.y;
        now.velocity.y = 0.0f;
    }
}

void Player::SetArrivalDirection(int32_t offsetX, int32_t offsetY)
{
    arrivalDirectionX = Sign(offsetX);
    arrivalDirectionY = Sign(offsetY);
}

void Player::HandOffToRoom(RoomCoords target, int32_t offsetX, int32_t offsetY, const NVec3& position,
                           const NVec3& velocity, const RoomEdgeLink& link, bool save)
{
    RecordPlayerGhostSample(*this, true);
    WorldHost& world = WorldHost::Get();
    NSubroutineMgr* subroutines = NSubroutineMgr::GetInstance();

    // A link into another map or to a named spot is a jump: what brought the
    // player there must not carry it straight back.
    if (link.hasMap || link.hasEntity)
        SetArrivalDirection(offsetX, offsetY);
    if (link.door && link.hasMap && link.hasRoom && link.hasEntity) {
        if (link.footsteps)
            PlayPlayerSound("footsteps.yms", PLAYER_SOUND_FOOTSTEPS);
        world.GetRoomTravel().StartDoorTransition(link.map, link.roomX, link.roomY, link.entity, save);
        return;
    }

    const WorldMap& map = world.GetWorldMap();
    RoomTravel& travel = world.GetRoomTravel();
    // The region left behind, before the new one replaces its bounds.
    const float top = map.regionTop;
    const float bottom = map.regionBottom;
    const float left = map.regionLeft;
    const float right = map.regionRight;
    const NVec3 previous = spatial->GetPreviousState().position;
    storedPosition = previous;
    catchUp = link.kind == 1;
    travel.FollowLinkedMap(link);

    const RoomCoords from = travel.GetCurrentRoom();
    const RoomCoords destination = link.hasRoom ? RoomCoords{link.roomX, link.roomY} : target;
    int32_t correctionX = 0;
    int32_t correctionY = 0;
    if (link.hasRoom && link.kind == 1) {
        correctionX = link.roomX - (offsetX + from.x);
        correctionY = link.roomY - (offsetY + from.y);
    }

    SpatialState& state = spatial->GetCurrentState();
    state.position = NVec3(position.x, position.y, 0.0f);
    state.velocity = velocity;
    spatial->SnapSpatialHistory();

    const int32_t leftX = WholeRooms(Clamp(previous.x, left + 0.01f, right - 0.01f), kRoomWidth) + correctionX + from.x;
    const int32_t leftY =
        WholeRooms(Clamp(previous.y, top + 0.01f, bottom - 0.01f), kRoomHeight) + correctionY + from.y;

    NCamera* view = camera->GetCamera();
    travel.CrossInto(destination, link, view);
    if (link.hasEntity) {
        const NUtilVector<NEntity*>& listed = NEntitiesHost::Get().GetListedEntities();
        for (uint32_t i = 0; i < listed.count; ++i) {
            NNameComponent* name = listed[i]->GetComponent<NNameComponent>();
            NSpatialComponent* place = listed[i]->GetComponent<NSpatialComponent>();
            if (name == nullptr || place == nullptr || name->GetName() != link.entity)
                continue;
            const NVec3 at = place->GetCurrentState().position;
            spatial->GetCurrentState().position = NVec3(at.x, at.y, 0.0f);
            spatial->SnapSpatialHistory();
            SnapToGround(kPlacementLift, kPlacementDrop);
            TouchWhatItStandsIn(true);
        }
    }
    if (link.kind == 0)
        SnapCamera();

    // The axis that does not scroll keeps its view.
    const NVec2 offset(leftX == destination.x ? float(from.x - destination.x) * kRoomWidth : 0.0f,
                       leftY == destination.y ? float(from.y - destination.y) * kRoomHeight : 0.0f);
    if (view != nullptr)
        view->SetPosition(NVec3(view->position.x + offset.x, view->position.y + offset.y, view->position.z));
    subroutines->StopChannel(Transition::ChannelName());
    subroutines->Start(new Transition(link.kind, destination.x - leftX, destination.y - leftY, offset),
                       Transition::ChannelName(), 0);
    if (save)
        SaveCheckpoint(GetHandle(), false);
}

// The region edge test at the end of an overworld step: past a bound, the
// neighbouring room, saved.
bool Player::FindOverworldExit(const NVec3& position, int32_t& offsetX, int32_t& offsetY, RoomEdgeLink& link)
{
    const WorldMap& map = WorldHost::Get().GetWorldMap();
    if (!HasActiveRegion(map))
        return false;
    offsetX = WholeRooms(position.x, kRoomWidth);
    offsetY = WholeRooms(position.y, kRoomHeight);
    const RoomCoords current = map.GetCurrentRoom();
    link = RoomEdgeLink();
    bool outside = false;
    if (position.y > map.regionBottom) {
        link = map.GetRoom(current.x + offsetX, current.y + offsetY - 1).edges[MapFormat::kEdgeBottom];
        outside = true;
    } else if (position.y < map.regionTop) {
        link = map.GetRoom(current.x + offsetX, current.y + offsetY + 1).edges[MapFormat::kEdgeTop];
        outside = true;
    }
    if (position.x > map.regionRight) {
        link = map.GetRoom(current.x + offsetX - 1, current.y + offsetY).edges[MapFormat::kEdgeRight];
        outside = true;
    } else if (position.x < map.regionLeft) {
        link = map.GetRoom(current.x + offsetX + 1, current.y + offsetY).edges[MapFormat::kEdgeLeft];
        outside = true;
    }
    return outside && (offsetX != 0 || offsetY != 0);
}

bool Player::IsOverworldStepClosed(const NVec2& to)
{
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    RoomEdgeLink link;
    if (!FindOverworldExit(NVec3(to.x, to.y, 0.0f), offsetX, offsetY, link))
        return false;
    const RoomCoords current = WorldHost::Get().GetWorldMap().GetCurrentRoom();
    return IsRoomEdgeClosed(WorldMap::GetNeighbourRoom(current.x, current.y, offsetX, offsetY), offsetX, offsetY,
                            link);
}

void Player::CheckOverworldEdges()
{
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    RoomEdgeLink link;
    const NVec3 position = spatial->GetCurrentState().position;
    if (!FindOverworldExit(position, offsetX, offsetY, link))
        return;
    const RoomCoords current = WorldHost::Get().GetWorldMap().GetCurrentRoom();
    const RoomCoords target = WorldMap::GetNeighbourRoom(current.x, current.y, offsetX, offsetY);
    if (IsRoomEdgeClosed(target, offsetX, offsetY, link)) {
        // A step is refused before it starts; one that got out anyway goes
        // back to the cell it left.
        spatial->GetCurrentState().position = NVec3(stepStart.x, stepStart.y, 0.0f);
        spatial->SnapSpatialHistory();
        return;
    }
    const NVec3 arrival(WrapIntoSpan(position.x, kRoomWidth), WrapIntoSpan(position.y, kRoomHeight), 0.0f);
    HandOffToRoom(target, offsetX, offsetY, arrival, spatial->GetCurrentState().velocity, link, true);
}

// ============================================================================
// Region hooks
// ============================================================================

void Player::ReadRegion(const RoomTravel& travel)
{
    const RegionValues& region = travel.GetRegionValues();
    SetBGMusicTune(region.music);
    SetSpriteSheet(region.sprite);
    SetSafeRegion(region.safe);
    SetUnderwaterRegion(region.underwater, region.toxic);
    SetSpeedrunRegion(region.speedrun, region.speedrunActive, NHashedString(region.speedrunName.c_str()));
    LoadMinimapForMap(region.minimap, region.minimapName);
}

void Player::ReadMapMode(const RoomTravel& travel) { SetOverworldMode(travel.IsOverworldMap()); }

void Player::SetBGMusicTune(const NString& tuneName)
{
    if (tuneName == musicTune)
        return;
    musicDelay = kMusicDelay;
    musicTune = tuneName;
    if (NStreamingAudio_ZOV* stream = ActorsHost::Get().GetZuvuvEvedo())
        stream->StopTune(MusicTag());
}

void Player::UpdateMusicDelay(float dt)
{
    // Negative: no tune waiting.
    if (musicDelay <= 0.0f)
        return;
    musicDelay -= dt;
    if (musicDelay > 0.0f)
        return;
    musicDelay = -1.0f;
    NStreamingAudio_ZOV* stream = ActorsHost::Get().GetZuvuvEvedo();
    if (musicTune.IsEmpty() || stream == nullptr)
        return;
    NString fileName = WorldHost::Get().GetCampaignPrefix();
    fileName += musicTune;
    ZOVTune song;
    if (!LoadZOVSong(fileName.c_str(), PLAYER_SOUND_MUSIC, kMusicChannelMask, song))
        return;
    stream->PlayTune(song, MusicTag(), kMusicCategory, false);
}

void Player::SetSpriteSheet(const NString& sheetName)
{
    // Textures need the renderer running; a test of the rules has none.
    NRenderer* renderer = NRenderer::PeekInstance();
    if (sprite == nullptr || renderer == nullptr || !renderer->IsInitialised())
        return;
    if (!sheetName.IsEmpty()) {
        NString key("Texture_PlayerSprite_Alternate_");
        key += sheetName;
        sprite->SetTexture(sheetName.c_str(), NHashedString(key.c_str()));
    } else if (overworldMode) {
        sprite->SetTexture("rozavomapsheet.bmp", NHashedString("Texture_PlayerSprite_Overworld"));
    } else {
        sprite->SetTexture("rozavosheetredux.bmp", NHashedString("Texture_PlayerSprite_Default"));
    }
}

void Player::SetSafeRegion(bool safe) { safeRegion = safe; }

void Player::SetUnderwaterRegion(bool underwater, bool toxic)
{
    underwaterRegion = underwater;
    toxicRegion = underwater && toxic;
    RefreshLiquidEffects(false, false);
}

void Player::SetSpeedrunRegion(bool onCourse, bool timerActive, const NHashedString& courseName)
{
    if (SpeedrunComponent* speedrun = GetComponent<SpeedrunComponent>())
        speedrun->SetCourseState(onCourse, timerActive, courseName);
}

void Player::LoadMinimapForMap(bool, const NString& minimapName)
{
    MinimapComponent* minimap = GetComponent<MinimapComponent>();
    if (minimap == nullptr)
        return;
    // The minimap passes show only while the map has a minimap; the
    // "FullMap" control follows the same flag.
    ActorsHost& host = ActorsHost::Get();
    host.SetCurrentMapHasMinimap(false);
    OnShowMinimapChanged();
    if (!minimap->SelectMinimapFromDefinitions(minimapName))
        return;
    host.SetCurrentMapHasMinimap(true);
    OnShowMinimapChanged();
}

void Player::SetOverworldMode(bool on)
{
    if (on == overworldMode)
        return;
    overworldMode = on;
    ApplyMovementMode();
}
