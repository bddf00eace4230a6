#pragma once
// The counted, non-owning binding of instances to their template, shared by
// materials (NMaterial / NMaterialInst) and renderables (NRenderable /
// NRenderableInst).
//
// A template has an instanceCount and OnFirstInstance / OnLastInstance
// hooks; an instance has a boundTemplate pointer. The hooks run before the
// first instance is counted and after the last one is uncounted.

// Counts the instance and binds it to the template; nothing for null.
template <typename Template, typename Instance>
void AttachToTemplate(Template* owner, Instance* instance) {
    if (instance == nullptr)
        return;
    if (owner->instanceCount == 0)
        owner->OnFirstInstance();
    instance->boundTemplate = owner;
    ++owner->instanceCount;
}

// Uncounts and unbinds an instance bound to this template; nothing for null
// or for an instance bound elsewhere.
template <typename Template, typename Instance>
void DetachFromTemplate(Template* owner, Instance* instance) {
    if (instance == nullptr || instance->boundTemplate != owner)
        return;
    --owner->instanceCount;
    if (owner->instanceCount == 0)
        owner->OnLastInstance();
    instance->boundTemplate = nullptr;
}

// Unbinds the instance from its template, then binds it to the new one (null
// leaves it unbound).
template <typename Template, typename Instance>
void RebindToTemplate(Instance* instance, Template* newTemplate) {
    if (instance->boundTemplate != nullptr)
        instance->boundTemplate->DetachInstance(instance);
    if (newTemplate != nullptr)
        newTemplate->AttachInstance(instance);
}

// A new instance bound to the template (the caller owns it).
template <typename Instance, typename Template>
Instance* NewBoundInstance(Template* owner) {
    Instance* instance = new Instance();
    instance->SetTemplate(owner);
    return instance;
}
