#pragma once
// Lets one entity ride on another: a rider standing on a moving platform, a
// carried pickup held by its carrier. The ridden entity is the rider's base
// and keeps the list of its riders (children); its movement step drags them
// along (NSpatialComponent::UpdateSpatial), and the sweep never stops a base
// on its own riders. Riding is never saved.
//
// A rider is free (no base), riding (a base), or attached (a base, held at
// the length of its attach offset; only a forced Unbase releases it).
// Riding starts on contact (BaseOnContact, from the collide-and-slide step)
// or by code (SetBase, carrying); the base's component fires "OnBased" when a
// rider arrives and "OnUnbased" when one leaves, with its own handle as self
// and the rider's as other.
//
// Definition keys (attributes of the node; a missing key keeps its value):
//   "Role"    "parent" (others may ride on it) or "child" (it may ride),
//             without case; any other text sets neither, nothing clears one
//   "Impart"  the share of its upward velocity a rider jumping off takes

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"

class NEntity;
struct NCollisionResult;

// Told around the base's drag of an ordinary (not attached) rider.
typedef void (*NBasingDragCallback)(NEntity* rider, NEntity* base);

class NBasingComponent : public NSerialComponent {
    DECLARE_RTTI(NBasingComponent, NSerialComponent)
public:
    NBasingComponent();
    // Leaves its base and releases its riders, forced and without events:
    // entities are also deleted outside the fixed tick, which unbases first.
    ~NBasingComponent() override;

    void ReadDef(const NDefFileNode& node) override;
    // "Basing"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // Rides on the entity that the handle's object leads to, when it has a
    // basing component and no pending deletion; leaves a different current
    // base first (forced). The same base again changes nothing.
    void SetBase(const NHandle& baseHandle);
    // Stops riding; an attached rider only when forced.
    void Unbase(bool force);
    // Unbases every rider with the same force; forced, the list ends empty.
    void UnbaseChildren(bool force);
    // Keep the children list, each rider once, in arrival order, and fire
    // "OnBased" / "OnUnbased" when the list changes.
    void AddChild(NEntity* child);
    void RemoveChild(NEntity* child);

    // Takes other's entity as base when this one may ride (child), other may
    // be ridden (parent) and the contact normal points up (dot > 0.8).
    bool TryBaseOn(NBasingComponent* other, const NVec3& normal);
    // The contact rule: mover on what it hit along the result's normal, else
    // what it hit on the mover along the reversed normal.
    static void BaseOnContact(NBasingComponent* mover, NBasingComponent* hit, const NCollisionResult& result);

    NEntity* GetBase() const { return base; }
    const NUtilVector<NEntity*>& GetChildren() const { return children; }

    bool IsAttached() const { return attached; }
    void SetAttached(bool isAttached) { attached = isAttached; }
    // Only its length is used: the distance at which an attached rider is held.
    const NVec3& GetAttachOffset() const { return attachOffset; }
    void SetAttachOffset(const NVec3& offset) { attachOffset = offset; }
    bool IsParent() const { return parent; }
    void SetParent(bool isParent) { parent = isParent; }
    bool IsChild() const { return child; }
    void SetChild(bool isChild) { child = isChild; }
    float GetImpart() const { return impart; }
    void SetImpart(float share) { impart = share; }

    NBasingDragCallback GetBeforeDragCallback() const { return beforeDrag; }
    void SetBeforeDragCallback(NBasingDragCallback callback) { beforeDrag = callback; }
    NBasingDragCallback GetAfterDragCallback() const { return afterDrag; }
    void SetAfterDragCallback(NBasingDragCallback callback) { afterDrag = callback; }

private:
    NUtilVector<NEntity*> children;
    NEntity* base;
    bool attached;
    NVec3 attachOffset;
    bool parent;
    bool child;
    float impart;
    NBasingDragCallback afterDrag;
    NBasingDragCallback beforeDrag;
};
