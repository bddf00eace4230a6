#pragma once
// Lets one entity ride on another: the ridden entity is the rider's base and
// keeps the list of its riders (children). Only the links are here so far;
// dragging riders along, attaching and basing on contact come with the
// collision and movement code. Riding is never saved.

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/UtilVector.h"

class NEntity;

class NBasingComponent : public NSerialComponent {
    DECLARE_RTTI(NBasingComponent, NSerialComponent)
public:
    NBasingComponent();
    // Leaves its base and releases its riders, so no link outlives it.
    ~NBasingComponent() override;

    // "Basing"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // Rides on the entity the handle names, when it has a basing component and
    // no pending deletion; leaves a different current base first.
    void SetBase(const NHandle& baseHandle);
    // Stops riding.
    void Unbase(bool force);
    // Releases every rider.
    void UnbaseChildren(bool force);
    // Keep the children list; each rider at most once, in arrival order.
    void AddChild(NEntity* child);
    void RemoveChild(NEntity* child);

    NEntity* GetBase() const { return base; }
    const NUtilVector<NEntity*>& GetChildren() const { return children; }

private:
    NUtilVector<NEntity*> children;
    NEntity* base;
};
