#pragma once
// The entity's register of renderables: each one (its sprite, its meshes) is
// stored under a name so the entity can show or hide them all at once and
// other code can find one by name. The renderables count as the entity's,
// but only DestroyRenderables deletes them; the component's destructor just
// forgets them.

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilMap.h"

class NRenderableInterface;

class NRenderableComponent : public NSerialComponent {
    DECLARE_RTTI(NRenderableComponent, NSerialComponent)
public:
    NRenderableComponent();
    ~NRenderableComponent() override;

    // "Renderable"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // Replaces the pointer stored under name (the old one is not deleted).
    void SetRenderable(NRenderableInterface* renderable, const NHashedString& name);
    // The renderable under name (the null name is the default one), or null.
    NRenderableInterface* GetRenderable(const NHashedString& name) const;
    // Writes the visible flag of every stored renderable.
    void SetVisible(bool visible);

private:
    NUtilMap<NRenderableInterface*, NHashedString> renderables;
};
