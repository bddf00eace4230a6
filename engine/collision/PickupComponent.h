#pragma once
// Carrying things. NPickupComponent marks an item that an entity can pick
// up, carry, throw, stash away and take out again; NInventoryComponent is the
// carrier's store of stashed items, swapping the item in hand for the next
// or previous one. What can be collected, and what collects it, is
// NCollectComponent's (engine/entities/CollectComponent.h).
//
// Carrying rides on basing: a held item is an attached rider of its
// carrier, held at the attach offset (0, 0, 1.8), and the carrier's movement
// drags it along. A stashed item sits far outside every room, does not tick
// and is off the game's entity list; the inventory owns it until it is
// taken out, and saves and destroys it when the inventory goes.
//
// The item needs a spatial and a basing component, its carrier a basing
// component. Neither reads keys beyond the events or saves
// anything. Main thread only.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"

class NEntity;

class NPickupComponent : public NSerialComponent {
    DECLARE_RTTI(NPickupComponent, NSerialComponent)
public:
    static constexpr float kHoldHeight = 1.8f;
    static constexpr float kStashHeight = 10000.0f;

    NPickupComponent();
    ~NPickupComponent() override;

    // "Pickup"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // Held by the carrier; plays "Pickup" and unfreezes the shadow.
    void PickUp(NEntity* carrier);
    // Released along the thrower's facing: 3 x speed forward and 1.5 x speed
    // up; bounces on landing; plays "Throw".
    void Throw(NEntity* thrower, float speed);
    // Out of the world: unbased, far away, not ticking, off the game's list.
    // The holder is not used: the inventory keeps the item.
    void Stash(NEntity* holder);
    // Back on the game's list and in the holder's hands, ticking again.
    void Unstash(NEntity* holder);
};

class NInventoryComponent : public NSerialComponent {
    DECLARE_RTTI(NInventoryComponent, NSerialComponent)
public:
    static constexpr int32_t kDefaultCapacity = 4;

    NInventoryComponent();
    // Saves, then destroys, every stashed item.
    ~NInventoryComponent() override;

    // "Inventory"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // The held list's first entry is the item in hand (none: an empty hand).
    void CycleNext(const NUtilVector<NEntity*>& held) { Cycle(held, 1); }
    void CyclePrevious(const NUtilVector<NEntity*>& held) { Cycle(held, -1); }
    // Stows the item in hand, then takes out the next one in the direction.
    // The ring has an empty-hand place only while at most the capacity is
    // stashed. An item without a pickup component is neither stowed nor
    // taken out.
    void Cycle(const NUtilVector<NEntity*>& held, int32_t direction);
    void ClearSelection() { selection = -1; }
    // One line per slot: "\n<index> [0x<address>]" or "\n<index> [Empty]".
    NString GetDebugString() const;

    int32_t GetCapacity() const { return capacity; }
    int32_t GetSelection() const { return selection; }
    const NUtilVector<NEntity*>& GetStash() const { return stash; }

private:
    int32_t capacity;
    // The stash index the item in hand came from; -1: an empty hand, or an
    // item that was never stashed.
    int32_t selection;
    NUtilVector<NEntity*> stash;  // owned
};
