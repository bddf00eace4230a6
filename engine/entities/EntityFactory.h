#pragma once
// Building entities from definitions, and putting their state into the save
// store.
//
// Every entity made from a definition at run time passes three steps: a check
// of the saved "Delete" state that refuses entities destroyed for good, the
// creation of the components the definition lists, and a post-build pass
// that applies the saved state of the entity's GUID, runs its "OnFullyLoaded"
// scripts, records the definition name for respawning and lets every serial
// component finish. The game builds its own entity classes through the same
// steps, and runs the post-build pass alone on entities made in code.
//
// NRespawnComponent rebuilds its entity in place from the recorded name: the
// entity and its handle stay, every component is new, and the saved state is
// applied again.

#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/DefinedComponent.h"
#include "engine/entities/Entity.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"

class NEntityFactory {
public:
    // A new T built from the definition, owned by the caller; null, and
    // nothing made, when the saved state refuses it.
    template <typename T>
    static T* BuildEntity(const NHashedString& definitionName, NHandle context);

    // False when a "GUID" child of the definition has saved "Delete" data
    // marked "Dead", or marked "HalfDead" and the game does not allow it; the
    // last deciding "Delete" child wins.
    static bool AllowEntityCreation(const NHashedString& definitionName);

    // Applies the saved state (only when the entity has a GUID with saved
    // data), runs "OnFullyLoaded" with the entity as self and context as
    // other, records the name in the respawn component, then runs every
    // serial component's OnPostBuild. Components are visited per key of the
    // entity's map, in key order.
    static void PostBuildEntity(NEntity* entity, const NHashedString& definitionName, NHandle context);

    // Nothing for a null entity or one without an NGUIDComponent. Otherwise a
    // fresh node collects the saved child of every serial component, in the
    // order of the entity's component map, and replaces what the store holds
    // under the entity's GUID, even when it stayed empty.
    static void SaveEntity(NEntity* entity);
};

template <typename T>
T* NEntityFactory::BuildEntity(const NHashedString& definitionName, NHandle context)
{
    if (!AllowEntityCreation(definitionName))
        return nullptr;
    T* entity = new T();
    BuildComponentsFromDef(entity, definitionName);
    PostBuildEntity(entity, definitionName, context);
    return entity;
}

class NRespawnComponent : public NSerialComponent {
    DECLARE_RTTI(NRespawnComponent, NSerialComponent)
public:
    NRespawnComponent();
    ~NRespawnComponent() override;

    // "Respawn"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // Rebuilds the owner from the recorded definition; nothing without an
    // owner or a recorded name. Deletes this component on the way.
    void Respawn();

    void SetDefinitionName(const NHashedString& name) { definitionName = name; }
    NHashedString GetDefinitionName() const { return definitionName; }

private:
    // The NULL name until the post-build pass records one.
    NHashedString definitionName;
};
