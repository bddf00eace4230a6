#pragma once
// The two components that tie an entity to the renderer.
//
// NRenderableComponent is the entity's register of renderables: each one
// (its sprite, its meshes) is stored under a name so the entity can show,
// hide, refresh or destroy them all at once and other code can find one by
// name. The renderables count as the entity's, but only DestroyRenderables
// deletes them (the entity's teardown calls it); the component's destructor
// just forgets them.
//
// NSPIComponent answers shader parameters for the entity through a plain
// callback. It answers only for renderables whose parent informant it is;
// the code that installs the callback makes that link.
//
// Neither reads keys of its own nor saves anything.

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilMap.h"
#include "engine/renderer/ShaderParams.h"

class NEntity;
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

    // Replaces the pointer stored under name; the old renderable stays in its
    // render groups and is not deleted.
    void SetRenderable(NRenderableInterface* renderable, const NHashedString& name);
    // The renderable under name (the null name is the default one), or null.
    NRenderableInterface* GetRenderable(const NHashedString& name) const;
    // The name of the first entry, in map order, holding the renderable; the
    // null name when none does.
    NHashedString GetRenderableName(const NRenderableInterface* renderable) const;
    // Writes the visible flag of every stored renderable.
    void SetVisible(bool visible);
    // The materials' cached parameters of every stored renderable.
    void FlushMaterialParams();
    // Takes every stored renderable out of every render group and deletes it
    // (once, even when stored under two names); the map empties.
    void DestroyRenderables();
    // The same without deleting: the renderables belong to someone else.
    void RemoveRenderables();
    // Every entry, by name; a renderable may stand under several names.
    const NUtilMap<NRenderableInterface*, NHashedString>& GetRenderables() const { return renderables; }

private:
    void TakeRenderablesOut(bool destroy);

    NUtilMap<NRenderableInterface*, NHashedString> renderables;
};

typedef bool (*NSPICallback)(NEntity* owner, NShaderParamMapping* mapping, NHashedString passId,
                             NShaderParamInformant* requester);

class NSPIComponent : public NSerialComponent, public NShaderParamInformant {
    DECLARE_RTTI(NSPIComponent, NSerialComponent)
public:
    NSPIComponent();
    ~NSPIComponent() override;

    // "SPI"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // The callback's answer when one is set, else the parent informant's.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;
    virtual void SetCallback(NSPICallback newCallback);
    virtual NSPICallback GetCallback() const;

private:
    NSPICallback callback;
};
