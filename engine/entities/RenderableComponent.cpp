#include "engine/entities/RenderableComponent.h"

#include "engine/renderer/Renderable.h"

NRenderableComponent::NRenderableComponent() = default;

NRenderableComponent::~NRenderableComponent()
{
    renderables.clear();
}

NHashedString NRenderableComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagRenderable("Renderable");
    return StdTagRenderable;
}

void NRenderableComponent::Serialize(NDefFileNode& node) {}

void NRenderableComponent::SetRenderable(NRenderableInterface* renderable, const NHashedString& name)
{
    renderables.insert(renderable, name);
}

NRenderableInterface* NRenderableComponent::GetRenderable(const NHashedString& name) const
{
    if (const NUtilMapNode<NRenderableInterface*, NHashedString>* entry = renderables.findDeleteNode(name))
        return entry->value;
    return nullptr;
}

void NRenderableComponent::SetVisible(bool visible)
{
    for (NUtilMapIter<NRenderableInterface*, NHashedString> it(renderables); it.isValid(); it.next()) {
        if (it.current->value != nullptr)
            it.current->value->visible = visible;
    }
}
