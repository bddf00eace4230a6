#pragma once
// Spawning a game entity from its definition. For now the entity is a plain
// entity; the game's own entity class comes with the gameplay actors.

#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"

class NEntity;

// A new entity built from the definition and post-built with the context
// handle, owned by the caller; null when its saved state refuses it.
NEntity* SpawnDefEntity(const NHashedString& definitionName, NHandle context);
