#pragma once
// Entities of the game built from definitions. Until the generic actor
// exists, a spawned entity is a plain entity that lets go of its renderables
// and collision primitives before its components go, so a room change that
// deletes it leaves nothing of it in the render groups or the collision world.

#include "engine/entities/Entity.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"

class QuorEntity : public NEntity {
public:
    QuorEntity() = default;
    ~QuorEntity() override;
};

// A new entity built from the definition and post-built with the context
// handle, owned by the caller; null when the entity factory refuses it (its
// saved state marks it dead).
NEntity* SpawnDefEntity(const NHashedString& definitionName, NHandle context);
