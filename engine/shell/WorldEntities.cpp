// The world's entities as the game object keeps them: the listed entities
// (everything spawned into the world) and the named entities (singletons such
// as the depth backdrop). Both containers own their entities.
//
// Destroying an entity deferred marks it through its delete component (the
// next fixed tick removes it; an entity without one is left alone).
// Destroying it immediately saves its state into the save store first, so an
// entity with a GUID comes back as it was when it is built again.

#include "engine/entities/DeleteComponent.h"
#include "engine/entities/DepthBackdrop.h"
#include "engine/entities/Entity.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/DefFile.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Renderable.h"
#include "engine/shell/BaseGame.h"

namespace {

void DestroyDeferred(NEntity* entity)
{
    if (entity == nullptr)
        return;
    if (NDeleteComponent* deletion = entity->GetComponent<NDeleteComponent>())
        deletion->Delete(NDeleteComponent::DELETE_DELETE, NDefFileNode::GetDummyNode());
}

void DestroyNow(NEntity* entity)
{
    NEntityFactory::SaveEntity(entity);
    delete entity;
}

void SetEntityVisible(NEntity* entity, bool visible)
{
    if (entity == nullptr)
        return;
    if (NRenderableComponent* renderables = entity->GetComponent<NRenderableComponent>())
        renderables->SetVisible(visible);
}

// True when the entity is one of the named classes; an empty list names none.
bool IsOfClasses(const NEntity* entity, const NUtilVector<NHashedString>& classNames)
{
    for (uint32_t i = 0; i < classNames.count; ++i) {
        if (entity->IsA(classNames[i]))
            return true;
    }
    return false;
}

}  // namespace

void NBaseGame::DestroyListedEntities(bool deferred)
{
    if (deferred) {
        for (uint32_t i = 0; i < listedEntities.count; ++i)
            DestroyDeferred(listedEntities[i]);
        return;
    }
    for (uint32_t i = 0; i < listedEntities.count; ++i) {
        NEntity* entity = listedEntities[i];
        if (entity == nullptr)
            continue;
        // The slot is cleared first: nothing that runs during the deletion can
        // reach the entity through the list.
        listedEntities[i] = nullptr;
        DestroyNow(entity);
    }
    listedEntities.setSize(0);
}

void NBaseGame::DestroyListedEntitiesOfClasses(const NUtilVector<NHashedString>& classNames, bool deferred)
{
    DestroyListedEntitiesMatching(classNames, true, deferred);
}

void NBaseGame::DestroyListedEntitiesNotOfClasses(const NUtilVector<NHashedString>& classNames, bool deferred)
{
    DestroyListedEntitiesMatching(classNames, false, deferred);
}

void NBaseGame::DestroyListedEntitiesMatching(const NUtilVector<NHashedString>& classNames, bool wantMatch,
                                              bool deferred)
{
    uint32_t index = 0;
    while (index < listedEntities.count) {
        NEntity* entity = listedEntities[index];
        if (entity == nullptr || IsOfClasses(entity, classNames) != wantMatch) {
            ++index;
            continue;
        }
        if (deferred) {
            DestroyDeferred(entity);
            ++index;
            continue;
        }
        // The entity that moves into this place is examined next.
        listedEntities.erase(index, 1);
        DestroyNow(entity);
    }
}

void NBaseGame::SetListedEntitiesVisible(bool visible)
{
    for (uint32_t i = 0; i < listedEntities.count; ++i)
        SetEntityVisible(listedEntities[i], visible);
}

void NBaseGame::DestroyMappedEntities(bool deferred)
{
    if (deferred) {
        for (NUtilMapIter<NEntity*, NHashedString> it(namedEntities); it.isValid(); it.next())
            DestroyDeferred(it.current->value);
        return;
    }
    for (NUtilMapIter<NEntity*, NHashedString> it(namedEntities); it.isValid(); it.next()) {
        NEntity* entity = it.current->value;
        if (entity == nullptr)
            continue;
        it.current->value = nullptr;
        DestroyNow(entity);
    }
    namedEntities.clear();
}

void NBaseGame::SetMappedEntitiesVisible(bool visible)
{
    for (NUtilMapIter<NEntity*, NHashedString> it(namedEntities); it.isValid(); it.next())
        SetEntityVisible(it.current->value, visible);
}

NRenderableInterface* NBaseGame::GetDepthBackdropQuad() const
{
    const NDepthBackdrop* backdrop = Cast<NDepthBackdrop>(depthBackdrop.Get());
    return backdrop != nullptr ? backdrop->GetQuad() : nullptr;
}

void NBaseGame::SetDepthBackdropMaterial(NMaterial* material)
{
    static const NHashedString DepthBackdropName("Depth Backdrop");
    NRenderableInterface* renderable = nullptr;
    if (const NUtilMapNode<NEntity*, NHashedString>* entry = namedEntities.findDeleteNode(DepthBackdropName)) {
        if (entry->value != nullptr) {
            if (NRenderableComponent* renderables = entry->value->GetComponent<NRenderableComponent>())
                renderable = renderables->GetRenderable(NHashedString());
        }
    }
    if (renderable == nullptr) {
        // Nobody to take it: the material was handed over, so it goes here.
        delete material;
        return;
    }
    // The renderable's own material, not one it borrows from a template.
    delete renderable->material;
    renderable->material = material;
}
