#include "game/world/DoorComponent.h"

#include "engine/collision/SpatialComponent.h"
#include "engine/entities/NameComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGame.h"

namespace {

// The middle of a room, where the player stands without a destination entity.
const NVec3 kRoomMiddle(128.0f, 112.0f, 0.0f);
// How far the player is lifted, then looked under, for ground to stand on.
constexpr float kGroundLift = 4.0f;
constexpr float kGroundDrop = 12.0f;

}  // namespace

// ============================================================================
// DoorComponent
// ============================================================================

DoorComponent::DoorComponent() {}
DoorComponent::~DoorComponent() {}

NHashedString DoorComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Door");
    return Tag;
}

void DoorComponent::Serialize(NDefFileNode& node) {}

// ============================================================================
// The room swap
// ============================================================================

void SwapRoom(const NHashedString& map, int32_t roomX, int32_t roomY, const NHashedString& entity, bool save,
              bool namedOnly)
{
    QuorvaneGame* game = QuorvaneGame::PeekInstance();
    if (game == nullptr)
        return;
    game->worldMap.currentRoom = RoomCoords{roomX, roomY};

    Player* player = game->player;
    NVec3 destination = kRoomMiddle;
    if (entity != NHashedString()) {
        // Every match is visited: each may record a checkpoint, the last one
        // in list order is where the player stands.
        const NUtilVector<NEntity*>& spawned = game->GetListedEntities();
        for (uint32_t i = 0; i < spawned.count; ++i) {
            NEntity* candidate = spawned[i];
            NNameComponent* name = candidate != nullptr ? candidate->GetComponent<NNameComponent>() : nullptr;
            NSpatialComponent* spatial = candidate != nullptr ? candidate->GetComponent<NSpatialComponent>() : nullptr;
            if (name == nullptr || spatial == nullptr || name->GetName() != entity)
                continue;
            destination = spatial->GetCurrentState().position;
            if (save && player != nullptr)
                player->SaveCheckpoint(candidate->GetHandle(), false);
        }
    }
    if (player == nullptr)
        return;
    if (NSpatialComponent* spatial = player->GetComponent<NSpatialComponent>()) {
        spatial->SetPosition(NVec3(destination.x, destination.y, 0.0f));
        spatial->SnapSpatialHistory();
    }
    player->SnapToGround(kGroundLift, kGroundDrop);
    player->StartEdgeAutoWalk();
    player->SnapCamera();
    player->RefreshLiquidState();
    player->SaveCheckpoint(player->GetHandle(), false);
}

// ============================================================================
// DoorTransition
// ============================================================================

const NHashedString& DoorTransition::ChannelName()
{
    static const NHashedString Name("Door Transition");
    return Name;
}

DoorTransition::DoorTransition(const NHashedString& map, int32_t roomX, int32_t roomY, const NHashedString& entity,
                               bool save)
    : map(map), roomX(roomX), roomY(roomY), entity(entity), save(save)
{
    // Set before the start: a subroutine without a duration is ended at once.
    duration = kDuration;
}

void DoorTransition::Init()
{
    duration = kDuration;
    NTimedSubroutine::Init();
}

bool DoorTransition::Update(float time, float dt)
{
    const bool running = NTimedSubroutine::Update(time, dt);
    Step(elapsed);
    return running;
}

void DoorTransition::Deinit()
{
    NTimedSubroutine::Deinit();
    Step(kDuration);
    QuorvaneGame* game = QuorvaneGame::PeekInstance();
    Player* player = game != nullptr ? game->player : nullptr;
    if (player == nullptr)
        return;
    if (NRenderableComponent* renderables = player->GetComponent<NRenderableComponent>())
        renderables->SetVisible(true);
}

void DoorTransition::Step(float time)
{
    if (previousStepTime < kSwapTime && time >= kSwapTime)
        SwapRoom(map, roomX, roomY, entity, save, true);
    previousStepTime = time;
}
