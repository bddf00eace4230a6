#pragma once
// Renderables: what render groups hold and the render graph draws.
//
// A template (NRenderable: every mesh, font and glyph set) owns the data and
// draws; an instance (NRenderableInst: sprites) borrows a template through a
// counted, non-owning pointer and adds per-instance state. Both are shader-
// parameter informants: the template answers level 2, the instance level 3.
// A renderable is drawn only while it, its template and its instance (when it
// has one) are all visible.
//
// Templates outlive their instances: unbind an instance (SetTemplate(null) or
// destruction) before its template goes.

#include "engine/renderer/Resource.h"
#include "engine/renderer/ShaderParams.h"

class NMaterialInterface;
class NRenderable;
class NRenderableInst;
class NRenderer;

class NRenderableInterface : public NShaderParamInformant {
public:
    NRenderableInterface() = default;
    // Copies visible and material, never the parent informant.
    NRenderableInterface(const NRenderableInterface& other);
    NRenderableInterface& operator=(const NRenderableInterface& other);
    ~NRenderableInterface() override = default;

    virtual NMaterialInterface* GetMaterial() const { return material; }
    virtual NRenderableInst* GetInstance() { return nullptr; }
    virtual NRenderable* GetTemplate() { return nullptr; }
    // Draws with the current technique pass; nothing here.
    virtual void RenderWith(NRenderer*, NRenderableInst*) {}

    // FlushParams of the material, when there is one.
    void FlushMaterialParams();

    bool visible = true;
    NMaterialInterface* material = nullptr;  // not owned
};

class NRenderable : public NRenderableInterface, public NResource {
public:
    NRenderable() = default;
    ~NRenderable() override = default;

    NRenderableInst* GetInstance() override { return nullptr; }
    NRenderable* GetTemplate() override { return this; }
    void RenderWith(NRenderer*, NRenderableInst*) override {}
    // Run before the first instance is counted and after the last one is
    // uncounted.
    virtual void OnFirstInstance() {}
    virtual void OnLastInstance() {}
    void ReleaseDynamic() override {}
    void RenewDynamic() override {}

    // Counting of bound instances; NRenderableInst::SetTemplate calls them.
    void AttachInstance(NRenderableInst* instance);
    void DetachInstance(NRenderableInst* instance);
    // A new instance bound to this template (the caller owns it).
    NRenderableInst* NewInstance();

    int instanceCount = 0;

private:
    // A copy would share instances it never counted.
    NRenderable(const NRenderable&) = delete;
    NRenderable& operator=(const NRenderable&) = delete;
};

class NRenderableInst : public NRenderableInterface {
public:
    NRenderableInst() = default;
    // A copy is bound to the same template (and counted).
    NRenderableInst(const NRenderableInst& other);
    NRenderableInst& operator=(const NRenderableInst& other);
    ~NRenderableInst() override;

    // Its own material when set, otherwise the template's.
    NMaterialInterface* GetMaterial() const override;
    NRenderableInst* GetInstance() override { return this; }
    NRenderable* GetTemplate() override { return boundTemplate; }
    void RenderWith(NRenderer*, NRenderableInst*) override {}
    // False while the instance has nothing of its own to show yet (a sprite
    // whose sheet did not load); a template may then skip its draw. Asked
    // every frame, so a virtual rather than a look at the instance's class.
    virtual bool IsReadyToDraw() const { return true; }

    // Unbinds from the current template, then binds to the new one (null
    // leaves the instance unbound).
    void SetTemplate(NRenderable* newTemplate);

    NRenderable* boundTemplate = nullptr;  // not owned
};
