#pragma once
// The root of every component. A component belongs to one entity, which sets
// itself as the owner when it adds the component and deletes the component
// when it is destroyed itself; a component never removes itself from its
// entity.

#include "engine/foundation/RTTI.h"

class NEntity;

class NComponent : public NRTTIBase {
    DECLARE_RTTI(NComponent, NRTTIBase)
public:
    NComponent();
    ~NComponent() override;

    NEntity* GetOwner() const { return owner; }
    void SetOwner(NEntity* entity) { owner = entity; }

    // Called once the owner is set; components that must react to their
    // entity (the physics component) override it.
    virtual void OnSetOwner();

    // Called before the owner deletes its components (when it is destroyed
    // or rebuilt), while all of them are still there: a component that
    // outside objects lead back to (collision primitives in the collision
    // world) cuts those links here.
    virtual void OnOwnerTearDown();

protected:
    // Null from construction until the entity adds the component.
    NEntity* owner;
};
