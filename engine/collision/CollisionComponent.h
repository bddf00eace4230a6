#pragma once
// The component that owns an entity's collision primitives, under names
// (the definition's box and most code use the NULL name), switches them all
// at once, and turns touches of its definition box into the event "OnTouch".
// The entity's spatial component sweeps the main (NULL-named) primitive with
// this component's sweep mask.
//
// Definition keys:
//   "Sweep"      hexadecimal sweep mask                    0xFFFFFFFF
//   "Blocker"    "True" (any case): the box stops movers   false
//   child "Primitive":
//     "Type"     "Box" (any case) makes a box; nothing else is made
//     "Extents" > "Vector" X, Y, Z: half extents (a Z not above 0 is 1)
//     "Filter"   hexadecimal filter type                   1
//     "Response" "bounce" bounces, anything else slides
// A missing key keeps the current value. A second "Primitive" box replaces
// the first, which is deleted.
//
// The box made from the definition touches every mover it meets, blocks
// only as "Blocker" says, and fires "OnTouch" on this component (self: the
// component, other: the other primitive) whenever it touches or is touched.
// Nothing is saved.

#include <cstdint>

#include "engine/collision/CollisionInterface.h"
#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilMap.h"

class NCollisionComponent : public NSerialComponent {
    DECLARE_RTTI(NCollisionComponent, NSerialComponent)
public:
    static constexpr uint64_t kDefaultSweepMask = 0xFFFFFFFFu;

    NCollisionComponent();
    // Deletes the primitives still held: they would otherwise stay in the
    // world with a controller and callbacks that lead to deleted components.
    ~NCollisionComponent() override;

    void ReadDef(const NDefFileNode& node) override;
    // "Collision"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // The primitive stored under the name, or null; the map is not changed.
    NCollisionInstance* GetPrimitive(const NHashedString& name) const;
    // Stores the primitive under the name; one stored there before is not
    // deleted (its maker keeps it).
    void SetPrimitive(NCollisionInstance* primitive, const NHashedString& name);
    // Every primitive on or off; on, each reports at once what it already
    // overlaps through the IHitOther and OtherHitMe callbacks.
    void SetCollision(bool enable);
    void SetResponseType(CollisionResponse response);
    // Deletes every primitive (each leaves the collision world) and empties
    // the map. The entity's tear-down calls it before its components go.
    void DestroyPrimitives();
    void OnOwnerTearDown() override;

    uint64_t GetSweepMask() const { return sweepMask; }
    void SetSweepMask(uint64_t mask) { sweepMask = mask; }
    bool IsBlocker() const { return blocker; }
    void SetBlocker(bool blocks) { blocker = blocks; }
    const NUtilMap<NCollisionInterface*, NHashedString>& GetPrimitives() const { return primitives; }

    // The definition box's callbacks, each taking the box first.
    // Fires "OnTouch" on the box's collision component; true.
    static bool OnTouchCallback(NCollisionInterface* self, NCollisionInterface* other, const NCollisionResult& result);
    // The blocker flag of the box's collision component.
    static bool BlockerCallback(NCollisionInterface* self, NCollisionInterface* other);
    // True: the box touches every mover.
    static bool AlwaysRespondsCallback(NCollisionInterface* self, NCollisionInterface* other);

private:
    // Handles of the stored primitives in map order (by name id), each once:
    // whole-component operations walk these, since scripts they start may
    // change the map.
    void CollectPrimitiveHandles(NUtilVector<NHandle>& handles) const;

    uint64_t sweepMask;
    bool blocker;
    NUtilMap<NCollisionInterface*, NHashedString> primitives;
};
