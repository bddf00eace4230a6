#pragma once
// The engine's creator of components: its own word table of every engine
// module's components (entities, collision, dialogue). The shell registers
// it first at start-up, so the engine's words come before the game's.

#include "engine/entities/ComponentRegistry.h"

// The component for one of the engine's words, or null.
NDefinedComponent* CreateEngineComponentByName(NEntity* entity, const NHashedString& word);
// Fills the engine's word table; does nothing once it holds an entry.
void BuildEngineComponentTable();
