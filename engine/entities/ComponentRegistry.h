#pragma once
// Definition words to components. An entity definition names each component
// by a short word ("Data", "Delete", "Mana"); a list of creator functions,
// which the engine and then the game register at start-up (the
// engine's own table is the shell's, EngineComponents.h), turns a word into
// a component attached to the entity. The first creator that answers wins,
// so the engine's words come before the game's.
//
// Creators add through NEntity::TryAddComponent: a class named twice (also
// under two of its words) is created once and reads both children in order.

#include "engine/entities/Entity.h"
#include "engine/foundation/HashedString.h"

class NDefinedComponent;

// The component for the word, or null when the creator does not know it.
typedef NDefinedComponent* (*NComponentCreator)(NEntity* entity, const NHashedString& word);
// One class's creator in a word table.
typedef NDefinedComponent* (*NClassComponentCreator)(NEntity* entity);

// The entity's T, added when missing: the creator of every word of a table.
template <typename T>
NDefinedComponent* CreateComponentOfClass(NEntity* entity)
{
    return entity != nullptr ? entity->TryAddComponent<T>() : nullptr;
}

// Appends a creator; a creator registered twice stands twice in the list.
void RegisterComponentCreator(NComponentCreator creator);
// Forgets every creator: the shutdown's, so that a later start in the same
// process registers into an empty list.
void ClearComponentCreators();
// Creators registered now.
uint32_t GetComponentCreatorCount();

// Asks the creators in registration order; null when none answers.
NDefinedComponent* CreateComponentByName(NEntity* entity, const NHashedString& word);
// Creates the component of every child of the named definition whose word a
// creator knows, and hands each the child to read, in file order. Unknown
// words are skipped.
void BuildComponentsFromDef(NEntity* entity, const NHashedString& definitionName);
