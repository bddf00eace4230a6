/*
 * Keeps an entity's renderables by name and removes them from the renderer, and routes shader
 * parameters to a settable callback. TakeRenderablesOut serves both removal paths. It gathers each
 * distinct pointer, empties the map, and then takes each pointer out of the render groups,
 * deleting it only when asked to. NSPIComponent holds only its callback pointer. While the pointer
 * is null, queries fall to the parent informant.
 */
#include "engine/entities/RenderableComponent.h"

#include "engine/renderer/Renderable.h"
#include "engine/renderer/Renderer.h"

// ============================================================================
// NRenderableComponent
// ============================================================================

NRenderableComponent::NRenderableComponent() = default;

NRenderableComponent::~NRenderableComponent()
{
    // Only drops the pointers: the renderables are neither deleted nor taken out of their render
    // groups.
    renderables.clear();
}

NHashedString NRenderableComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagRenderable("Renderable");
    return StdTagRenderable;
}

void NRenderableComponent::Serialize(NDefFileNode&) {}

void NRenderableComponent::SetRenderable(NRenderableInterface* renderable, const NHashedString& name)
{
    // A null pointer may be stored; every loop in this file skips null entries.
    renderables.insert(renderable, name);
}

NRenderableInterface* NRenderableComponent::GetRenderable(const NHashedString& name) const
{
    // findDeleteNode serves here only as a lookup; nothing is removed.
    if (const NUtilMapNode<NRenderableInterface*, NHashedString>* entry = renderables.findDeleteNode(name))
        return entry->value;
    return nullptr;
}

NHashedString NRenderableComponent::GetRenderableName(const NRenderableInterface* renderable) const
{
    // A linear scan over every entry, comparing pointers.
    for (NUtilMapIter<NRenderableInterface*, NHashedString> it(renderables); it.isValid(); it.next()) {
        if (it.current->value == renderable)
            return it.current->key;
    }
    return NHashedString();
}

void NRenderableComponent::SetVisible(bool visible)
{
    for (NUtilMapIter<NRenderableInterface*, NHashedString> it(renderables); it.isValid(); it.next()) {
        if (it.current->value != nullptr)
            it.current->value->visible = visible;
    }
}

void NRenderableComponent::FlushMaterialParams()
{
    for (NUtilMapIter<NRenderableInterface*, NHashedString> it(renderables); it.isValid(); it.next()) {
        if (it.current->value != nullptr)
            it.current->value->FlushMaterialParams();
    }
}

void NRenderableComponent::DestroyRenderables()
{
    TakeRenderablesOut(true);
}

void NRenderableComponent::RemoveRenderables()
{
    TakeRenderablesOut(false);
}

void NRenderableComponent::TakeRenderablesOut(bool destroy)
{
    // Each distinct renderable once, in map order: one stored under two names
    // must not be deleted twice.
    NUtilVector<NRenderableInterface*> distinct;
    for (NUtilMapIter<NRenderableInterface*, NHashedString> it(renderables); it.isValid(); it.next()) {
        if (it.current->value != nullptr)
            distinct.pushUniqueElement(it.current->value);
    }
    // The map is emptied before any deletion, so it never holds a pointer to a deleted renderable.
    renderables.clear();
    // Without a renderer the group removal is skipped, but the renderables are still deleted when
    // destroy is set.
    NRenderer* renderer = NRenderer::PeekInstance();
    for (uint32_t i = 0; i < distinct.count; ++i) {
        if (renderer != nullptr)
            renderer->RemoveFromAllRenderGroups(distinct[i]);
        if (destroy)
            delete distinct[i];
    }
}

// ============================================================================
// NSPIComponent
// ============================================================================

NSPIComponent::NSPIComponent() : callback(nullptr) {}
NSPIComponent::~NSPIComponent() = default;

NHashedString NSPIComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagSPI("SPI");
    return StdTagSPI;
}

void NSPIComponent::Serialize(NDefFileNode&) {}

bool NSPIComponent::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                      NShaderParamInformant* requester)
{
    if (NSPICallback answer = GetCallback())
        return answer(GetOwner(), mapping, passId, requester);
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}

void NSPIComponent::SetCallback(NSPICallback newCallback)
{
    // Setting null makes InformShaderParam fall back to the parent informant.
    callback = newCallback;
}

NSPICallback NSPIComponent::GetCallback() const
{
    return callback;
}
