#pragma once
// The game's component creator: the definition words of the game's own
// components. QuorvaneGame's preinit registers it after the engine's, so it
// is asked only for the words the engine does not know.

#include "engine/foundation/HashedString.h"

class NDefinedComponent;
class NEntity;

// The entity's component for the word, added when missing; null for a word
// the game does not know. Letter case is ignored.
NDefinedComponent* CreateGameComponentByName(NEntity* entity, const NHashedString& word);
// Fills the word table; does nothing once it holds an entry.
void BuildGameComponentTable();
