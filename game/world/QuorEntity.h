#pragma once
// QuorEntity: the game's entity for everything built from a definition at
// run time (a room's entity instances, spawned effects, bullets). It only
// drives its physics, or without physics its spatial component, each fixed
// step and blends the drawn position between steps; everything else comes
// from its components. An actor never holds or presses jump.
//
// _SampleComponent is an empty component that nothing creates.

#include <cstdint>

#include "engine/collision/ActorEntity.h"
#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"

class NEntity;
class NPhysicsComponent;
class NSpatialComponent;

class QuorEntity : public NActorEntity {
    DECLARE_RTTI(QuorEntity, NActorEntity)
public:
    QuorEntity();
    // Renderables out of their groups and collision primitives out of the
    // world first, so nothing draws or collides with a half-deleted entity.
    ~QuorEntity() override;

    // Fixed step, with physics: the jump state of an actor without input.
    void PreTick(uint8_t mask, float timeStep) override;
    // Fixed step: the physics steps, or the spatial move without physics.
    // Per-frame game pass: the drawn state blended between fixed steps.
    void Tick(uint8_t mask, float timeStep) override;
    // Answers nothing itself.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

private:
    // The step's components, looked up again only when the entity's
    // components change: most entities have no physics, and a component
    // not there is a walk over all of them.
    void FindStepComponents();

    uint32_t stepComponentsVersion = UINT32_MAX;
    NPhysicsComponent* physics = nullptr;
    NSpatialComponent* spatial = nullptr;
};

class _SampleComponent : public NSerialComponent {
    DECLARE_RTTI(_SampleComponent, NSerialComponent)
public:
    _SampleComponent();
    ~_SampleComponent() override;

    // "_Sample"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;
};

// A new QuorEntity built from the definition and post-built with the context
// handle, owned by the caller; null when the entity factory refuses it (its
// saved state marks it dead).
NEntity* SpawnDefEntity(const NHashedString& definitionName, NHandle context);
