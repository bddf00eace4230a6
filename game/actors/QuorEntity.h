#pragma once
// Entities of the game built from definitions. Until the game's own entity
// class exists, a spawned entity is the engine's plain entity built by the
// engine's factory.

#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"

class NEntity;

// A new entity built from the definition and post-built with the context
// handle, owned by the caller; null when the entity factory refuses it (its
// saved state marks it dead).
NEntity* SpawnDefEntity(const NHashedString& definitionName, NHandle context);
