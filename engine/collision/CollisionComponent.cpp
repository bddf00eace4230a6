// The collision component: the named primitives of an entity, the box made
// from its definition and the touch event (see CollisionComponent.h).

#include "engine/collision/CollisionComponent.h"

#include <algorithm>

#include "engine/collision/CollisionScratch.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/GameOctree.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/LogicCore.h"
#include "engine/foundation/StringUtil.h"

namespace {

// Looks a primitive up again from a handle taken earlier, so a loop can see one deleted by a
// script run for an earlier primitive.
NCollisionInterface* Resolve(const NHandle& handle)
{
    return Cast<NCollisionInterface>(handle.Get());
}

// Keeps each primitive's position in map iteration, so that after sorting by address the first
// name of each primitive can still be told apart from the later ones.
struct Listed {
    NCollisionInterface* primitive;
    uint32_t index;  // in map order
};

// By address, then by map order: the first name of each primitive leads its
// run.
bool ListedBefore(const Listed& a, const Listed& b)
{
    // The pointers are compared as integers because the language leaves < between unrelated
    // pointers unspecified, while the integer comparison gives std::sort a total order.
    const uintptr_t first = reinterpret_cast<uintptr_t>(a.primitive);
    const uintptr_t second = reinterpret_cast<uintptr_t>(b.primitive);
    return first != second ? first < second : a.index < b.index;
}

// Every distinct primitive of the map once, in map order. Sorted by address
// to find the names that share a primitive: a room's hundreds of lines would
// make a search per line quadratic.
void CollectDistinct(const NUtilMap<NCollisionInterface*, NHashedString>& primitives,
                     NUtilVector<NCollisionInterface*>& distinct)
{
    // Null values are skipped, so they appear neither in the distinct list nor among the deleted
    // primitives.
    NUtilVector<Listed> listed;
    for (NUtilMapIter<NCollisionInterface*, NHashedString> it(primitives); it.isValid(); it.next()) {
        if (it.current->value != nullptr)
            listed.push(Listed{it.current->value, listed.count});
    }
    // One flag per listed entry, indexed by map order; 1 marks a later name of a primitive already
    // listed.
    NUtilVector<uint8_t> repeated;
    repeated.setSize(listed.count);
    for (uint32_t i = 0; i < listed.count; ++i)
        repeated[i] = 0;
    // Sorted as a copy, so listed keeps map order for the final pass.
    NUtilVector<Listed> byAddress(listed);
    std::sort(byAddress.items, byAddress.items + byAddress.count, ListedBefore);
    // Equal primitives are adjacent after the sort, led by their lowest index. For example, with P
    // under map positions 0 and 3 and Q at 1, the sort yields P0, P3, Q1 (taking P's address below
    // Q's), only index 3 is flagged, and the result is P, Q.
    for (uint32_t i = 1; i < byAddress.count; ++i) {
        if (byAddress[i].primitive == byAddress[i - 1].primitive)
            repeated[byAddress[i].index] = 1;
    }
    for (uint32_t i = 0; i < listed.count; ++i) {
        if (repeated[i] == 0)
            distinct.push(listed[i].primitive);
    }
}

}  // namespace

// Starts with the default sweep mask and as a non-blocker; ReadDef may change both.
NCollisionComponent::NCollisionComponent() : sweepMask(kDefaultSweepMask), blocker(false) {}

NCollisionComponent::~NCollisionComponent()
{
    DestroyPrimitives();
}

// ============================================================================
// Definition
// ============================================================================

void NCollisionComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString PrimitiveTag("Primitive");
    static const NHashedString SweepKey("Sweep");
    static const NHashedString BlockerKey("Blocker");
    static const NHashedString TypeKey("Type");
    static const NHashedString ExtentsTag("Extents");
    static const NHashedString VectorTag("Vector");
    static const NHashedString FilterKey("Filter");
    static const NHashedString ResponseKey("Response");
    NSerialComponent::ReadDef(node);

    // Sweep and Blocker are read from the component's own node, so they apply even when the
    // Primitive child is a dummy and nothing else is read.
    const NDefFileNode& primitiveNode = node.GetChildByName(PrimitiveTag);
    if (node.values.exists(SweepKey))
        sweepMask = ParseHexString(node.GetKeyValue(SweepKey).c_str());
    if (node.values.exists(BlockerKey))
        blocker = node.GetKeyValue(BlockerKey).EqualsNoCase("True");
    if (primitiveNode.dummy)
        return;

    // The empty name is the main primitive, the one CollideAndSlide sweeps.
    const NHashedString mainName;
    NCollisionInstance* primitive = GetPrimitive(mainName);
    // Any other type keeps the primitive already stored under the main name, and the Filter and
    // Response keys below still apply to it.
    if (primitiveNode.GetKeyValue(TypeKey).EqualsNoCase("Box")) {
        NVec3 extents = ReadVector3(primitiveNode.GetChildByName(ExtentsTag).GetChildByName(VectorTag));
        // Written as a negation so a NaN depth is also caught: extents of (2, 2, 0) become (2, 2,
        // 1).
        if (!(extents.z > 0.0f))
            extents.z = 1.0f;
        NCollisionBox* box = new NCollisionBox();
        box->SetExtents(extents);
        // Without a spatial component the box is a trace primitive.
        NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this);
        box->SetController(spatial);
        box->SetIHitOtherCallback(OnTouchCallback);
        box->SetOtherHitMeCallback(OnTouchCallback);
        box->SetBlocksCallback(BlockerCallback);
        box->SetRespondsCallback(AlwaysRespondsCallback);
        // A box read before is replaced, not left behind as a ghost collider.
        if (primitive != nullptr) {
            // Every name mapped to the old box is removed, not only the main one, so no entry
            // points at the deleted box.
            for (NUtilMapIter<NCollisionInterface*, NHashedString> it(primitives); it.isValid(); it.next()) {
                if (it.current->value == primitive)
                    primitives.removeAndStepBack(it);
            }
            delete primitive;
        }
        primitives.insert(box, mainName);
        primitive = box;
    }
    if (primitive == nullptr)
        return;
    // A missing Filter or Response key leaves the primitive's current setting.
    if (primitiveNode.values.exists(FilterKey))
        primitive->SetCollisionFilterType(ParseHexString(primitiveNode.GetKeyValue(FilterKey).c_str()));
    if (primitiveNode.values.exists(ResponseKey)) {
        // "bounce", in any case, gives RESPONSE_BOUNCE; any other text gives RESPONSE_SLIDE.
        const bool bounce = primitiveNode.GetKeyValue(ResponseKey).EqualsNoCase("bounce");
        primitive->SetCollisionResponseType(bounce ? RESPONSE_BOUNCE : RESPONSE_SLIDE);
    }
}

NHashedString NCollisionComponent::GetSerialDataTag() const
{
    static const NHashedString CollisionTag("Collision");
    return CollisionTag;
}

void NCollisionComponent::Serialize(NDefFileNode&) {}

// ============================================================================
// Primitives
// ============================================================================

NCollisionInstance* NCollisionComponent::GetPrimitive(const NHashedString& name) const
{
    // Null when no entry has the name.
    const NUtilMapNode<NCollisionInterface*, NHashedString>* entry = primitives.findDeleteNode(name);
    return entry != nullptr ? Cast<NCollisionInstance>(entry->value) : nullptr;
}

// One primitive may be stored under several names; DestroyPrimitives still deletes it only once.
void NCollisionComponent::SetPrimitive(NCollisionInstance* primitive, const NHashedString& name)
{
    // No name maps to null.
    if (primitive != nullptr)
        primitives.insert(primitive, name);
}

// Appends to handles without clearing them, each distinct primitive once, in map order.
void NCollisionComponent::CollectPrimitiveHandles(NUtilVector<NHandle>& handles) const
{
    NUtilVector<NCollisionInterface*> distinct;
    CollectDistinct(primitives, distinct);
    for (uint32_t i = 0; i < distinct.count; ++i)
        handles.push(distinct[i]->GetHandle());
}

void NCollisionComponent::SetCollision(bool enable)
{
    // Handles are taken before any touch script runs, since such a script may delete primitives of
    // this component.
    NUtilVector<NHandle> own;
    CollectPrimitiveHandles(own);
    for (uint32_t i = 0; i < own.count; ++i) {
        NCollisionInterface* primitive = Resolve(own[i]);
        if (primitive == nullptr)
            continue;
        primitive->SetCollision(enable);
        NCollisionInterfaceController* controller = primitive->GetController();
        // Disabling reports nothing, and a primitive without a controller has no position to query
        // overlaps at.
        if (!enable || controller == nullptr)
            continue;

        // Report what it already overlaps, to both sides. The touch scripts
        // may delete primitives: each side is looked up again before use.
        NCollisionScratch scratch;
        NUtilVector<NCollisionResult>& results = scratch.Results();
        // Queried at the controller's current position with this component's sweep mask; a false
        // return means nothing is reported for this primitive.
        if (!NGameOctree::GetInstance()->QueryOverlaps(results, primitive, controller->GetPosition(), 0, sweepMask))
            continue;
        const NRecordedPrimitive self(primitive);
        const NUtilVector<NRecordedPrimitive>& others = scratch.RecordPrimitives();
        for (uint32_t j = 0; j < results.count; ++j)
            ReportTouch(self, others[j], results[j]);
    }
}

void NCollisionComponent::SetResponseType(CollisionResponse response)
{
    // A primitive stored under two names is set twice, to the same value.
    for (NUtilMapIter<NCollisionInterface*, NHashedString> it(primitives); it.isValid(); it.next()) {
        if (it.current->value != nullptr)
            it.current->value->SetCollisionResponseType(response);
    }
}

// Primitives are deleted at teardown; the destructor's later call finds an empty map and deletes
// nothing.
void NCollisionComponent::OnOwnerTearDown()
{
    DestroyPrimitives();
}

void NCollisionComponent::DestroyPrimitives()
{
    // A primitive stored under two names is deleted once.
    NUtilVector<NCollisionInterface*> distinct;
    CollectDistinct(primitives, distinct);
    // The map is emptied before any delete, so it never holds a freed primitive.
    primitives.clear();
    for (uint32_t i = 0; i < distinct.count; ++i)
        delete distinct[i];
}

// ============================================================================
// The definition box's callbacks
// ============================================================================

bool NCollisionComponent::OnTouchCallback(NCollisionInterface* self, NCollisionInterface* other,
                                          const NCollisionResult&)
{
    // Installed for both hit directions, so a touch fires "OnTouch" on the box's own component
    // with the other primitive's handle, whichever side moved; it always returns true.
    static const NHashedString OnTouchEvent("OnTouch");
    if (NCollisionComponent* component = FindComponent<NCollisionComponent>(self))
        component->FireEvent(OnTouchEvent, component->GetHandle(), other != nullptr ? other->GetHandle() : NHandle());
    return true;
}

bool NCollisionComponent::BlockerCallback(NCollisionInterface* self, NCollisionInterface*)
{
    // Asked for every box a sweep comes near: the short way to the component.
    const NCollisionComponent* component = FindPlacedComponent<NCollisionComponent>(self);
    // False when the box has no placed collision component.
    return component != nullptr && component->blocker;
}

// Installed as the responds callback of every definition box.
bool NCollisionComponent::AlwaysRespondsCallback(NCollisionInterface*, NCollisionInterface*)
{
    return true;
}
