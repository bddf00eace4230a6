/*
 * The acting side sweeps its probe primitive from its current position along its facing, falls
 * back to overlaps at the start, and follows the first result through its controller's owning
 * component to an entity that has its own frob component. UpdateTarget stores that handle; Frob
 * and DrawFrobPrompt read the stored handle, so they only see the current candidate after
 * UpdateTarget has run. On the target side the callbacks decide and react, and OnFrobbed then
 * fires its event. QueueControlPrompt turns a world place into frame pixels relative to the camera
 * and centres the measured text on them.
 */
#include "engine/collision/FrobComponent.h"

#include <cmath>

#include "engine/collision/CollisionComponent.h"
#include "engine/collision/CollisionScratch.h"
#include "engine/collision/GameOctree.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/Entity.h"
#include "engine/entities/FacingComponent.h"
#include "engine/entities/LogicCore.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Font.h"

namespace {

// The sweep's options: stop at the first blocking contact.
constexpr uint64_t kFrobSweepOptions = 1;
// The low-resolution frame's centre, and how far above its place a
// target's prompt sits before its own offset.
constexpr float kFrameCentreX = 128.0f;
constexpr float kFrameCentreY = 112.0f;
constexpr float kPromptRise = 16.0f;
constexpr uint32_t kPromptColour = 0xFFFFFFFF;

// Any other facing gives 0, and the sweep then ends where it starts.
float FacingDirection(int32_t facing)
{
    if (facing == NFacingComponent::FACING_LEFT)
        return -1.0f;
    if (facing == NFacingComponent::FACING_RIGHT)
        return 1.0f;
    return 0.0f;
}

}  // namespace

NFrobComponent::NFrobComponent()
    : sweepDistance(1.0f),
      filterMask(kDefaultFilterMask),
      promptOffset(0.0f),
      canFrob(nullptr),
      canBeFrobbedBy(nullptr),
      onFrobbed(nullptr)
{
}

NFrobComponent::~NFrobComponent() = default;

void NFrobComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString OffsetKey("Offset");
    NSerialComponent::ReadDef(node);
    // Without the key the constructor's 0 stays.
    if (node.values.exists(OffsetKey))
        promptOffset = node.GetKeyValue(OffsetKey).ToFloat();
}

NHashedString NFrobComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagFrob("Frob");
    return StdTagFrob;
}

void NFrobComponent::Serialize(NDefFileNode&) {}

void NFrobComponent::UpdateTarget()
{
    frobTarget = FindFrobTarget();
}

NHandle NFrobComponent::FindFrobTarget()
{
    NCollisionComponent* collision = FindComponent<NCollisionComponent>(this);
    NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this);
    NFacingComponent* facing = FindComponent<NFacingComponent>(this);
    // All three components on this entity are needed; a missing one gives an empty handle.
    if (collision == nullptr || spatial == nullptr || facing == nullptr)
        return NHandle();
    NCollisionInstance* probe = collision->GetPrimitive(sweepPrimitiveName);
    if (probe == nullptr)
        return NHandle();

    NCollisionScratch scratch;
    NUtilVector<NCollisionResult>& results = scratch.Results();
    const NVec3 start = spatial->GetCurrentState().position;
    NVec3 end = start;
    // Only x moves: facing right with distance 1 sweeps from (x, y) to (x + 1, y).
    end.x += FacingDirection(facing->facing) * sweepDistance;
    NGameOctree* world = NGameOctree::GetInstance();
    // When the sweep call returns true, the results are cleared and refilled from the overlaps at
    // the start; a false overlap query ends the search with no target.
    if (world->SweepCollision(results, probe, start, end, kFrobSweepOptions, filterMask)) {
        results.setSize(0);
        if (!world->QueryOverlaps(results, probe, start, kFrobSweepOptions, filterMask))
            return NHandle();
    }

    // Only the first candidate counts: what stands nearest in front.
    NCollisionInterface* hit = results[0].other;
    // Each link of the chain may be null, and any break gives an empty handle.
    NCollisionInterfaceController* controller = hit != nullptr ? hit->GetController() : nullptr;
    NRTTIBase* collisionOwner = controller != nullptr ? controller->GetCollisionOwner() : nullptr;
    NComponent* ownerComponent = Cast<NComponent>(collisionOwner);
    NEntity* candidate = ownerComponent != nullptr ? ownerComponent->GetOwner() : nullptr;
    NFrobComponent* candidateFrob = candidate != nullptr ? candidate->GetComponent<NFrobComponent>() : nullptr;
    if (candidateFrob == nullptr)
        return NHandle();
    const NHandle candidateHandle = candidate->GetHandle();
    if (!CanFrob(candidateHandle))
        return NHandle();
    // The candidate's own veto is asked with this owner's handle, or an empty handle when the
    // component has no owner.
    if (!candidateFrob->CanBeFrobbedBy(owner != nullptr ? owner->GetHandle() : NHandle()))
        return NHandle();
    return candidateHandle;
}

bool NFrobComponent::Frob()
{
    // A copy: the target's script may destroy this component as well.
    const NHandle target = frobTarget;
    NEntity* targetEntity = Cast<NEntity>(target.Get());
    // A handle that names no entity, or an entity without a frob component, is skipped without a
    // call.
    if (NFrobComponent* targetFrob = targetEntity != nullptr ? targetEntity->GetComponent<NFrobComponent>() : nullptr)
        targetFrob->OnFrobbed(owner != nullptr ? owner->GetHandle() : NHandle());
    // The target's script may have destroyed it.
    return target.Get() != nullptr;
}

bool NFrobComponent::CanFrob(NHandle target)
{
    // A missing callback allows; otherwise the callback decides alone.
    return canFrob == nullptr || canFrob(owner, target);
}

bool NFrobComponent::CanBeFrobbedBy(NHandle frobber)
{
    return canBeFrobbedBy == nullptr || canBeFrobbedBy(owner, frobber);
}

void NFrobComponent::OnFrobbed(NHandle frobber)
{
    static const NHashedString OnFrobbedEvent("OnFrobbed");
    // Taken before the callback, so that afterwards the handle, not this pointer, shows whether
    // the component still exists.
    const NHandle self = GetHandle();
    if (onFrobbed != nullptr)
        onFrobbed(owner, frobber);
    // The callback may have destroyed this component with its entity.
    if (self.Get() == nullptr)
        return;
    NEntity* frobberEntity = FindComponent<NEntity>(frobber);
    // The event's other is the frobber's entity handle, or an empty handle when the frobber names
    // no entity.
    FireEvent(OnFrobbedEvent, GetHandle(), frobberEntity != nullptr ? frobberEntity->GetHandle() : NHandle());
}

void NFrobComponent::DrawFrobPrompt()
{
    static const NHashedString InteractControl("Interact");
    NRTTIBase* target = frobTarget.Get();
    if (target == nullptr)
        return;
    NFrobComponent* targetFrob = FindComponent<NFrobComponent>(target);
    NCameraComponent* cameraComponent = FindComponent<NCameraComponent>(this);
    NCamera* camera = cameraComponent != nullptr ? cameraComponent->GetCamera() : nullptr;
    NSpatialComponent* targetSpatial = FindComponent<NSpatialComponent>(target);
    if (targetFrob == nullptr || camera == nullptr || targetSpatial == nullptr)
        return;

    // A larger target Offset lowers the rise: Offset 4 gives 16 - 4 = 12 units.
    QueueControlPrompt(promptText, InteractControl, targetSpatial->GetRenderState().position, *camera,
                       kPromptRise - targetFrob->promptOffset);
}

void QueueControlPrompt(NCachedControlString& text, const NHashedString& control, const NVec3& place,
                        const NCamera& camera, float rise)
{
    static const NHashedString GameplayGroup("Gameplay");
    NFont* font = NEntitiesHost::Get().GetDefaultInGameFont();
    if (font == nullptr)
        return;
    // The camera's place maps to (128, 112); place (300, 200), camera (250, 150) and rise 16 give
    // x = floor(178.5) = 178 and y = floor(146.5) = 146.
    const float x = floorf(place.x - camera.position.x + kFrameCentreX + 0.5f);
    const float y = floorf(place.y - camera.position.y + kFrameCentreY - rise + 0.5f);
    text.groupName = GameplayGroup;
    text.controlName = control;
    const NString& shown = text.GetString();
    float width = 0.0f;
    float height = 0.0f;
    font->MeasureString(shown.c_str(), int32_t(shown.CharCount()), &width, &height, 1.0f, 1.0f, 0.0f, 0.0f,
                        int32_t(shown.Length()));
    // Half the measured size is taken off to centre the text: 40 by 8 at (178, 146) is drawn from
    // (158, 142).
    font->QueueShadowedString(shown.c_str(), int32_t(shown.Length()), kPromptColour, kPromptColour, false,
                              floorf(x - 0.5f * width), floorf(y - 0.5f * height), 1.0f, 1.0f, 0.0f, 0.0f, 1.0f,
                              1.0f);
}
