// Renderable templates and instances.

#include "engine/renderer/Renderable.h"

#include "engine/renderer/InstanceBinding.h"
#include "engine/renderer/Material.h"

// ---- Interface --------------------------------------------------------------------

NRenderableInterface::NRenderableInterface(const NRenderableInterface& other)
    : NShaderParamInformant(), visible(other.visible), material(other.material) {}

// Only visible and material are copied; self-assignment is harmless because each value is copied
// onto itself.
NRenderableInterface& NRenderableInterface::operator=(const NRenderableInterface& other) {
    visible = other.visible;
    material = other.material;
    return *this;
}

// With no material nothing is flushed.
void NRenderableInterface::FlushMaterialParams() {
    if (material != nullptr)
        material->FlushParams();
}

// ---- Template ---------------------------------------------------------------------

void NRenderable::AttachInstance(NRenderableInst* instance) { AttachToTemplate(this, instance); }

void NRenderable::DetachInstance(NRenderableInst* instance) { DetachFromTemplate(this, instance); }

NRenderableInst* NRenderable::NewInstance() { return NewBoundInstance<NRenderableInst>(this); }

// ---- Instance ---------------------------------------------------------------------

NRenderableInst::NRenderableInst(const NRenderableInst& other) : NRenderableInterface(other) {
    // A copy starts unbound (boundTemplate defaults to null), so this only binds it to the
    // source's template, if that has one.
    SetTemplate(other.boundTemplate);
}

NRenderableInst& NRenderableInst::operator=(const NRenderableInst& other) {
    // Self-assignment returns early and leaves the binding as it is.
    if (&other == this)
        return *this;
    NRenderableInterface::operator=(other);
    SetTemplate(other.boundTemplate);
    return *this;
}

NRenderableInst::~NRenderableInst() {
    // Unbinding here keeps the template's instance count right, so the template must still exist.
    SetTemplate(nullptr);
}

NMaterialInterface* NRenderableInst::GetMaterial() const {
    // An instance's own material wins; without one the template's is used, and with neither the
    // answer is null.
    if (material != nullptr)
        return material;
    return boundTemplate != nullptr ? boundTemplate->GetMaterial() : nullptr;
}

void NRenderableInst::SetTemplate(NRenderable* newTemplate) { RebindToTemplate(this, newTemplate); }
