#pragma once
// An entity is a bag of components. It owns every component in its map, keyed
// by class name; one component may stand under several names, because
// GetComponent files a component found through a base class under that base
// class's name as well. Entries are never removed one by one: the map empties
// only when the components are deleted together, each exactly once.

#include "engine/entities/Component.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/RTTI.h"
#include "engine/foundation/UtilMap.h"

class NEntity : public NRTTIBase {
    DECLARE_RTTI(NEntity, NRTTIBase)
public:
    using ComponentMap = NUtilMap<NComponent*, NHashedString>;

    NEntity();
    // Deletes the collision primitives, then the renderables, then the
    // components, before the root gives up the entity's handle.
    ~NEntity() override;

    // The component filed under T's class name, or else the first one in key
    // order that is a T, then filed under T's name too so the next call is
    // direct. Null (and the map unchanged) when no component is a T.
    template <typename T>
    T* GetComponent();

    // The entity's T when it has one; otherwise a new T, owned by the entity,
    // filed under T's class name. Never fails.
    template <typename T>
    T* AddComponent();

    // GetComponent, or AddComponent when that finds nothing.
    template <typename T>
    T* TryAddComponent();

    // Deletes every component once, in key order of its first entry, and
    // empties the map. The entity and its handle stay.
    void DeleteComponents();
    // Calls OnOwnerTearDown of every component once, in key order of its
    // first entry; the entity does before it deletes its components.
    void TearDownComponents();

    // Walked in key order by code that visits every entry (saving, for one);
    // a component may appear under several keys.
    const ComponentMap& GetComponentMap() const { return components; }

    // Changes when a component is added and when the components are
    // deleted: while it stays the same, every GetComponent answers as it
    // did, so a caller on a hot path may keep the pointers it found.
    uint32_t GetComponentsVersion() const { return componentsVersion; }

private:
    ComponentMap components;
    uint32_t componentsVersion = 0;
};

template <typename T>
T* NEntity::GetComponent()
{
    const NHashedString className = T::StaticGetClassName();
    // Only a T is ever filed under T's name: no class-tree walk to check it.
    if (const ComponentMap::Node* node = components.findDeleteNode(className))
        return static_cast<T*>(node->value);

    for (NUtilMapIter<NComponent*, NHashedString> it(components); it.isValid(); it.next()) {
        NComponent* component = it.current->value;
        if (component != nullptr && component->IsA(className)) {
            components.insert(component, className);
            return static_cast<T*>(component);
        }
    }
    return nullptr;
}

template <typename T>
T* NEntity::AddComponent()
{
    if (T* existing = GetComponent<T>())
        return existing;

    T* component = new T();
    component->SetOwner(this);
    component->OnSetOwner();
    components.insert(component, T::StaticGetClassName());
    ++componentsVersion;
    return component;
}

template <typename T>
T* NEntity::TryAddComponent()
{
    if (T* existing = GetComponent<T>())
        return existing;
    return AddComponent<T>();
}

// The entity library's build banner (the game module's line of the library
// configuration).
const char* GetGameModuleBanner();
