/*
 * Implements both sides of a door and the wipe that hides a room change. On the entrant,
 * FindFacingDoor overlaps the owner's probe primitive at its current position and keeps the first
 * door that both vetoes allow in facingDoor. EnterDoor and DrawEnterPrompt read only that stored
 * handle, so UpdateFacingDoor must run first for them to see the present door. Entering calls the
 * door's OnEntered, which runs its hook and then fires "OnFrobbed". DoorTransition is a timed
 * subroutine: Init shows the wipe, each Update steps it by elapsed time, and Deinit hides it and
 * finishes the swap unless Abandon marked it.
 */
#include "game/world/DoorComponent.h"

#include <cmath>

#include "engine/collision/ActorEntity.h"
#include "engine/collision/CollisionComponent.h"
#include "engine/collision/FrobComponent.h"
#include "engine/collision/GameOctree.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/FacingComponent.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/NameComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Mesh.h"
#include "game/render/GameMaterials.h"
#include "game/render/GameRenderObjects.h"
#include "game/render/RenderHost.h"
#include "game/world/RoomTravel.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldPlayer.h"

namespace {

// The probe's query options.
constexpr uint64_t kProbeFlags = 1;
// How far above the door its prompt stands.
constexpr float kPromptRise = 24.0f;

// The wipe's timeline, seconds, and how fast its offset moves (per second).
constexpr float kWipeCoveredFrom = 0.25f;
constexpr float kWipeCoveredUntil = 0.35f;
// With these numbers the offset runs from (0 - 0.25) * 8 = -2 at the start to (0.6 - 0.35) * 8 = 2
// at the end of the 0.6-second transition.
constexpr float kWipeSpeed = 8.0f;

// What the door transition last gave the wipe.
struct WipeState {
    bool shown = false;
    // Parked until a transition moves it, so GetWipeOffset reads 100 before any door is used.
    float offset = DoorTransition::kParkedOffset;
};

// A function-local static, built on first call; every transition reads and writes this one state.
WipeState& Wipe()
{
    static WipeState state;
    return state;
}

// The wipe quad of the render pipeline; null before its build step made it.
PipelineQuad* WipeQuad()
{
    GameRenderHost& host = GameRenderHost::Get();
    return &host.GetRenderObjects().quads[PIPELINE_QUAD_WIPE];
}

// The hit's entity: the owner of the component that controls the primitive.
NEntity* CollisionOwnerEntity(NCollisionInterface* hit)
{
    // Each link yields null when the one before it is missing, so a hit whose collision owner is
    // not a component gives no entity.
    NCollisionInterfaceController* controller = hit != nullptr ? hit->GetController() : nullptr;
    NComponent* component = controller != nullptr ? Cast<NComponent>(controller->GetCollisionOwner()) : nullptr;
    return component != nullptr ? component->GetOwner() : nullptr;
}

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

void DoorComponent::Serialize(NDefFileNode&) {}

void DoorComponent::UpdateFacingDoor()
{
    facingDoor = FindFacingDoor();
}

NHandle DoorComponent::FindFacingDoor()
{
    NEntity* self = GetOwner();
    if (self == nullptr)
        return NHandle();
    NCollisionComponent* collision = self->GetComponent<NCollisionComponent>();
    NSpatialComponent* spatial = self->GetComponent<NSpatialComponent>();
    if (collision == nullptr || spatial == nullptr || self->GetComponent<NFacingComponent>() == nullptr)
        return NHandle();
    NCollisionInterface* probe = collision->GetPrimitive(probeName);
    if (probe == nullptr)
        return NHandle();

    // Reused across calls; never shrinks.
    static NUtilVector<NCollisionResult> results;
    results.noShrink = true;
    results.setSize(0);
    // Uses the current spatial state's position, not the render position that the prompt uses.
    if (!NGameOctree::GetInstance()->QueryOverlaps(results, probe, spatial->GetCurrentState().position, kProbeFlags,
                                                   probeMask))
        return NHandle();
    // Only the first overlap counts.
    NEntity* candidate = CollisionOwnerEntity(results[0].other);
    DoorComponent* door = candidate != nullptr ? candidate->GetComponent<DoorComponent>() : nullptr;
    if (door == nullptr)
        return NHandle();
    // The owner's canEnter vetoes the door, then the door's own canBeEntered vetoes the owner; an
    // unset callback passes.
    if (!CanEnter(candidate->GetHandle()) || !door->CanBeEnteredBy(self->GetHandle()))
        return NHandle();
    return candidate->GetHandle();
}

bool DoorComponent::EnterDoor()
{
    // facingDoor is only as fresh as the last UpdateFacingDoor. The answer is true whenever the
    // handle resolves, even if the object has no door component and nothing is entered.
    NRTTIBase* target = facingDoor.Get();
    if (target == nullptr)
        return false;
    NEntity* doorEntity = Cast<NEntity>(target);
    DoorComponent* door = doorEntity != nullptr ? doorEntity->GetComponent<DoorComponent>() : nullptr;
    if (door != nullptr)
        door->OnEntered(GetOwner() != nullptr ? GetOwner()->GetHandle() : NHandle());
    return true;
}

bool DoorComponent::CanEnter(NHandle door)
{
    return canEnter == nullptr || canEnter(GetOwner(), door);
}

bool DoorComponent::CanBeEnteredBy(NHandle entrant)
{
    return canBeEntered == nullptr || canBeEntered(GetOwner(), entrant);
}

void DoorComponent::OnEntered(NHandle entrant)
{
    static const NHashedString OnFrobbedEvent("OnFrobbed");
    if (entered != nullptr)
        entered(GetOwner(), entrant);
    // The event's other is the entrant's entity handle, or an empty handle when the entrant no
    // longer resolves to an entity.
    NEntity* entrantEntity = FindComponent<NEntity>(entrant.Get());
    FireEvent(OnFrobbedEvent, GetHandle(), entrantEntity != nullptr ? entrantEntity->GetHandle() : NHandle());
}

void DoorComponent::DrawEnterPrompt()
{
    static const NHashedString EnterControl("Enter");
    NEntity* door = Cast<NEntity>(facingDoor.Get());
    NCameraComponent* cameraComponent = FindComponent<NCameraComponent>(this);
    NCamera* camera = cameraComponent != nullptr ? cameraComponent->GetCamera() : nullptr;
    NSpatialComponent* doorSpatial = door != nullptr ? door->GetComponent<NSpatialComponent>() : nullptr;
    if (camera == nullptr || doorSpatial == nullptr)
        return;
    // The door's render-state position is used, so the prompt follows where the door is drawn.
    QueueControlPrompt(promptText, EnterControl, doorSpatial->GetRenderState().position, *camera, kPromptRise);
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
    // Set again on every start, so a reused instance also gets the full 0.6 seconds before the
    // base Init runs.
    duration = kDuration;
    NTimedSubroutine::Init();
    // Shown at the parked offset of 100; the first Update's Step moves it to about -2.
    ShowWipe(true);
    SetWipeOffset(kParkedOffset);
}

bool DoorTransition::Update(float time, float dt)
{
    // Step takes the subroutine's own elapsed time, not the time argument, so the swap and the
    // offset follow the transition's clock.
    const bool running = NTimedSubroutine::Update(time, dt);
    Step(elapsed);
    return running;
}

void DoorTransition::Deinit()
{
    ShowWipe(false);
    NTimedSubroutine::Deinit();
    // A final step at 0.6 swaps the room only when no earlier step reached 0.3: stopped at elapsed
    // 0.1, previousStepTime is 0.1, so Step(0.6) swaps; a step that already reached 0.3 leaves the
    // swap undone here.
    if (!abandoned)
        Step(kDuration);
    // The last step moved the hidden wipe; it rests parked.
    SetWipeOffset(kParkedOffset);
    WorldHost& host = WorldHost::Get();
    WorldPlayer* player = FindWorldPlayer();
    if (!abandoned) {
        host.SpawnEntityInstances(false);
        // A gem or a flag where the door put the player: a sweep that starts
        // inside it never meets it.
        if (player != nullptr)
            player->TouchWhatItStandsIn(true);
    }
    // The Player is shown again whether or not the transition was abandoned.
    if (NRenderableComponent* renderables =
            player != nullptr ? player->GetActor()->GetComponent<NRenderableComponent>() : nullptr)
        renderables->SetVisible(true);
    if (!abandoned)
        host.RecordPlayerGhostSample();
}

void DoorTransition::Abandon()
{
    NSubroutineMgr* subroutines = NSubroutineMgr::PeekInstance();
    if (subroutines == nullptr)
        return;
    // Null when the channel runs nothing or a subroutine of another kind; then nothing is marked
    // or stopped.
    DoorTransition* running = dynamic_cast<DoorTransition*>(subroutines->GetChannelSubroutine(ChannelName()));
    if (running == nullptr)
        return;
    // Set before the stop, since Deinit reads this flag to skip the swap, the spawn and the ghost
    // sample.
    running->abandoned = true;
    subroutines->StopChannel(ChannelName());
}

void DoorTransition::Step(float time)
{
    // previousStepTime starts at -1, so even a first step at exactly 0.3 swaps; once a step has
    // reached 0.3, later steps see previousStepTime at or past it and swap no more.
    if (previousStepTime < kSwapTime && time >= kSwapTime)
        WorldHost::Get().GetRoomTravel().SwapRoom(map, roomX, roomY, entity, save, true);
    SetWipeOffset(WipeOffsetAt(time));
    previousStepTime = time;
}

float DoorTransition::WipeOffsetAt(float time)
{
    // At 0.1 s this gives (0.1 - 0.25) * 8 = -1.2; at 0.5 s, (0.5 - 0.35) * 8 = 1.2.
    if (time < kWipeCoveredFrom)
        return (time - kWipeCoveredFrom) * kWipeSpeed;
    if (time < kWipeCoveredUntil)
        return 0.0f;
    return (time - kWipeCoveredUntil) * kWipeSpeed;
}

void DoorTransition::ShowWipe(bool visible)
{
    // The flag is stored even when the quad has no mesh, so IsWipeShown reports what was asked.
    Wipe().shown = visible;
    PipelineQuad* quad = WipeQuad();
    if (quad != nullptr && quad->mesh != nullptr)
        quad->mesh->visible = visible;
}

void DoorTransition::SetWipeOffset(float offset)
{
    Wipe().offset = offset;
    // The wipe material answers "Offset" from its own vector; y is this offset.
    PipelineQuad* quad = WipeQuad();
    // Only a quad whose material is a WipeMaterial takes the offset; otherwise only the stored
    // value changes.
    if (WipeMaterial* wipe = quad != nullptr ? dynamic_cast<WipeMaterial*>(quad->material) : nullptr)
        wipe->offset.y = offset;
}

float DoorTransition::GetWipeOffset()
{
    return Wipe().offset;
}

bool DoorTransition::IsWipeShown()
{
    return Wipe().shown;
}
