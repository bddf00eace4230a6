/*
 * Moves an item between three states: held by a carrier through basing, flying free after a throw,
 * and stashed out of the world inside the carrier's inventory. PickUp and Unstash attach the item
 * through HoldBy at the hold height, and Throw and Stash detach it through Release. Most moves
 * also snap the item's spatial history, so drawing does not blend across the jump. The inventory
 * keeps stashed items in its own vector. It treats that vector, plus an empty-hand place while the
 * count is within capacity, as a ring walked by the selection index: the item in hand is inserted
 * and the selected one is erased.
 */
#include "engine/collision/PickupComponent.h"

#include "engine/audio/AudioInterface.h"
#include "engine/audio/AudioMgr.h"
#include "engine/collision/ActorEntity.h"
#include "engine/collision/BasingComponent.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/ShadowComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/Entity.h"
#include "engine/entities/EntityFactory.h"
#include "engine/foundation/StringUtil.h"

namespace {

// Volumes are set on the playing sound instance, so the throw sound plays quieter than the pickup
// sound.
constexpr float kPickupVolume = 0.8f;
constexpr float kThrowVolume = 0.45f;
// The throw speed is scaled by these factors. With speed 2 and the thrower facing +x, the velocity
// is (6, 0, 3).
constexpr float kThrowForward = 3.0f;
constexpr float kThrowUp = 1.5f;
// Added to z before the thrown item is released.
constexpr float kThrowLift = 0.1f;

void PlayAtVolume(const NHashedString& sound, float volume)
{
    // With no audio manager, or when PlaySound returns no instance, nothing plays and no volume is
    // set.
    NAudioMgr* audio = NAudioMgr::PeekInstance();
    if (NAudioInterface* playing = audio != nullptr ? audio->PlaySound(sound, false) : nullptr)
        playing->SetVolume(volume);
}

void UnfreezeShadow(NEntity* item)
{
    // Unfrozen so the shadow probes again each draw and follows the moving item instead of staying
    // where it was frozen.
    if (NShadowComponent* shadow = item->GetComponent<NShadowComponent>())
        shadow->SetFrozen(false);
}

// Attached to the holder at the hold offset.
void HoldBy(NEntity* item, NEntity* holder)
{
    // Without a basing component on the item, or without a holder, nothing is attached and the
    // item stays where it is.
    NBasingComponent* basing = item->GetComponent<NBasingComponent>();
    if (basing == nullptr || holder == nullptr)
        return;
    basing->SetBase(holder->GetHandle());
    basing->SetAttached(true);
    // The length of this offset, 1.8, is the distance that DragRiders eases an attached rider
    // toward.
    basing->SetAttachOffset(NVec3(0.0f, 0.0f, NPickupComponent::kHoldHeight));
}

void Release(NEntity* item)
{
    if (NBasingComponent* basing = item->GetComponent<NBasingComponent>())
        basing->Unbase(true);
}

void SetTickSuppressed(NEntity* item, bool suppressed)
{
    // Only actor entities can have their ticking suppressed; any other item is left ticking.
    if (NActorEntity* actor = Cast<NActorEntity>(item))
        actor->SetSuppressTick(suppressed);
}

}  // namespace

// ============================================================================
// Pickup
// ============================================================================

NPickupComponent::NPickupComponent() = default;
NPickupComponent::~NPickupComponent() = default;

NHashedString NPickupComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagPickup("Pickup");
    return StdTagPickup;
}

void NPickupComponent::Serialize(NDefFileNode&) {}

void NPickupComponent::PickUp(NEntity* carrier)
{
    static const NHashedString PickupSound("Pickup");
    // A component with no owning entity does nothing.
    if (owner == nullptr)
        return;
    // The history is snapped before attaching, so the drawn position does not blend in from an
    // older place.
    if (NSpatialComponent* spatial = owner->GetComponent<NSpatialComponent>())
        spatial->SnapSpatialHistory();
    HoldBy(owner, carrier);
    PlayAtVolume(PickupSound, kPickupVolume);
    UnfreezeShadow(owner);
}

void NPickupComponent::Throw(NEntity* thrower, float speed)
{
    static const NHashedString ThrowSound("Throw");
    NSpatialComponent* spatial = owner != nullptr ? owner->GetComponent<NSpatialComponent>() : nullptr;
    NSpatialComponent* throwerSpatial = thrower != nullptr ? thrower->GetComponent<NSpatialComponent>() : nullptr;
    // The facing comes from the thrower's spatial component. Without both spatial components
    // nothing happens, and the item stays held.
    if (spatial == nullptr || throwerSpatial == nullptr)
        return;
    NQuaternion rotation = throwerSpatial->GetCurrentState().rotation;
    const NVec3 forward = rotation.GetAxisX();
    spatial->SetVelocity(NVec3(kThrowForward * speed * forward.x, kThrowForward * speed * forward.y,
                               kThrowForward * speed * forward.z + kThrowUp * speed));
    NVec3 position = spatial->GetCurrentState().position;
    // The item is lifted and its history snapped before it is released, so the jump is not
    // blended.
    position.z += kThrowLift;
    spatial->SetPosition(position);
    spatial->SnapSpatialHistory();
    Release(owner);
    if (NPhysicsComponent* physics = owner->GetComponent<NPhysicsComponent>())
        physics->SetBounceCount(1);
    PlayAtVolume(ThrowSound, kThrowVolume);
    UnfreezeShadow(owner);
}

// The holder argument is ignored; the calling inventory records the item.
void NPickupComponent::Stash(NEntity*)
{
    if (owner == nullptr)
        return;
    Release(owner);
    if (NSpatialComponent* spatial = owner->GetComponent<NSpatialComponent>()) {
        NVec3 position = spatial->GetCurrentState().position;
        // Only z changes, to 10000; x and y keep the item's last place.
        position.z = kStashHeight;
        spatial->SetPosition(position);
        spatial->SnapSpatialHistory();
    }
    SetTickSuppressed(owner, true);
    // Once the item is off the listed entities, the inventory's stash vector is the only record of
    // it.
    NEntitiesHost::Get().GetListedEntities().eraseElement(owner);
}

void NPickupComponent::Unstash(NEntity* holder)
{
    if (owner == nullptr)
        return;
    // The item is listed again before it is placed and attached to the holder.
    NEntitiesHost::Get().GetListedEntities().push(owner);
    NSpatialComponent* spatial = owner->GetComponent<NSpatialComponent>();
    NSpatialComponent* holderSpatial = holder != nullptr ? holder->GetComponent<NSpatialComponent>() : nullptr;
    if (spatial != nullptr && holderSpatial != nullptr) {
        NQuaternion rotation = holderSpatial->GetCurrentState().rotation;
        const NVec3 place = holderSpatial->GetCurrentState().position;
        const NVec3 ahead = rotation.GetAxisX();
        // The item is placed at the holder's position plus the holder's x axis, the same axis
        // Throw uses as the facing.
        spatial->SetPosition(NVec3(place.x + ahead.x, place.y + ahead.y, place.z + ahead.z));
        spatial->SnapSpatialHistory();
    }
    HoldBy(owner, holder);
    SetTickSuppressed(owner, false);
}

// ============================================================================
// Inventory
// ============================================================================

NInventoryComponent::NInventoryComponent() : capacity(kDefaultCapacity), selection(-1) {}

// Each slot is cleared before its item is saved and deleted, so the stash never points at a
// deleted entity.
NInventoryComponent::~NInventoryComponent()
{
    // Stashed items die with their holder, their state saved first.
    for (uint32_t i = 0; i < stash.count; ++i) {
        NEntity* item = stash[i];
        stash[i] = nullptr;
        NEntityFactory::SaveEntity(item);
        delete item;
    }
    stash.free();
}

NHashedString NInventoryComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagInventory("Inventory");
    return StdTagInventory;
}

void NInventoryComponent::Serialize(NDefFileNode&) {}

void NInventoryComponent::Cycle(const NUtilVector<NEntity*>& held, int32_t direction)
{
    const bool forward = direction > 0;
    // Stow the item in hand.
    NEntity* inHand = held.count > 0 ? held[0] : nullptr;
    NPickupComponent* inHandPickup = inHand != nullptr ? inHand->GetComponent<NPickupComponent>() : nullptr;
    const bool stowed = inHandPickup != nullptr;
    if (stowed) {
        inHandPickup->Stash(owner);
        // With no selection, the stowed item goes to the end when cycling forward and to the front
        // when cycling backward. With a selection, it goes back to the index it came from, clamped
        // to the end.
        uint32_t index = forward ? stash.count : 0;
        if (selection >= 0)
            index = uint32_t(selection) < stash.count ? uint32_t(selection) : stash.count;
        stash.insert(inHand, index);
        // If stowing a never-stashed item pushes the count past capacity, the ring loses its
        // empty-hand place. For example, with capacity 4, a fifth item makes the count 5, and the
        // selection is set to 0 forward or 4 backward.
        if (selection == -1 && int32_t(stash.count) > capacity)
            selection = forward ? 0 : int32_t(stash.count) - 1;
    }

    // Choose the next place of the ring.
    const int32_t size = int32_t(stash.count);
    if (size == 0)
        return;
    const bool full = size > capacity;
    if (selection == -1) {
        // A never-stashed item was just stowed, so the empty hand is the next place of the ring.
        if (stowed)
            return;
        selection = forward ? 0 : size - 1;
    } else {
        // Example: capacity 4, two items stashed, and the hand holds the item from index 2.
        // Cycling forward reinserts it at 2, giving a count of 3. The selection becomes 3, which
        // is at least the size, and the ring is not full, so it becomes -1 and the hand stays
        // empty.
        selection += forward ? 1 : -1;
        if (selection >= size)
            selection = full ? 0 : -1;
        else if (selection < 0)
            selection = full ? size - 1 : -1;
        if (selection == -1)
            return;
    }

    // Take it out into the owner's hands.
    NEntity* item = stash[uint32_t(selection)];
    // An item without a pickup component stays stashed, and the selection keeps pointing at it.
    NPickupComponent* pickup = item != nullptr ? item->GetComponent<NPickupComponent>() : nullptr;
    if (pickup == nullptr)
        return;
    // The item is erased before Unstash, so the stash no longer holds an entity that is back in
    // the world.
    stash.erase(uint32_t(selection), 1);
    pickup->Unstash(owner);
}

NString NInventoryComponent::GetDebugString() const
{
    NString text;
    // One line is written per capacity slot, so items stashed beyond capacity are not listed, and
    // each address is cut to 32 bits.
    for (int32_t i = 0; i < capacity; ++i) {
        if (i < int32_t(stash.count))
            text += FormatTempString("\n%d [0x%08x]", i, uint32_t(uintptr_t(stash[uint32_t(i)])));
        else
            text += FormatTempString("\n%d [Empty]", i);
    }
    return text;
}
