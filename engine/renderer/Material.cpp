// Material templates and instances.

#include "engine/renderer/Material.h"

#include "engine/renderer/InstanceBinding.h"
#include "engine/renderer/Shader.h"

// ---- Template ---------------------------------------------------------------------

NMaterial::NMaterial(const NMaterial& other) : NMaterialInterface(other), passTechniques(other.passTechniques) {}

NTechnique* NMaterial::GetTechniqueForPass(const NHashedString& passId) {
    if (passTechniques.exists(passId))
        return passTechniques[passId];
    return defaultTechnique;
}

// The default technique's shader is flushed first, then each per-pass technique's shader; a shader
// shared by several techniques is flushed once for each of them.
void NMaterial::FlushParams() {
    if (defaultTechnique != nullptr && defaultTechnique->shader != nullptr)
        defaultTechnique->shader->FlushParams();
    for (NUtilMapIter<NTechnique*, NHashedString> it(passTechniques); it.isValid(); it.next()) {
        NTechnique* technique = it.current->value;
        if (technique != nullptr && technique->shader != nullptr)
            technique->shader->FlushParams();
    }
}

NTechnique* NMaterial::SetTechnique(NShader* shader, const NHashedString& techniqueName) {
    // A null shader is treated like one without that technique: the current default stays and null
    // is returned.
    NTechnique* technique = shader != nullptr ? shader->FindTechnique(techniqueName) : nullptr;
    if (technique != nullptr)
        defaultTechnique = technique;
    return technique;
}

NTechnique* NMaterial::SetTechniqueForPass(NShader* shader, const NHashedString& techniqueName,
                                           const NHashedString& passId) {
    NTechnique* technique = shader != nullptr ? shader->FindTechnique(techniqueName) : nullptr;
    if (technique != nullptr)
        passTechniques.insert(technique, passId);
    return technique;
}

void NMaterial::AttachInstance(NMaterialInst* instance) { AttachToTemplate(this, instance); }

void NMaterial::DetachInstance(NMaterialInst* instance) { DetachFromTemplate(this, instance); }

NMaterialInst* NMaterial::NewInstance() { return NewBoundInstance<NMaterialInst>(this); }

// ---- Instance ---------------------------------------------------------------------

NMaterialInst::NMaterialInst(const NMaterialInst& other) : NMaterialInterface(other) {
    // The base part is copied first; SetTemplate then binds this copy to the same template through
    // RebindToTemplate, so the template counts it as one more instance.
    SetTemplate(other.boundTemplate);
}

NMaterialInst& NMaterialInst::operator=(const NMaterialInst& other) {
    // Only the binding is taken over, not the base part; the self check keeps an instance from
    // being unbound and rebound to its own template.
    if (&other != this)
        SetTemplate(other.boundTemplate);
    return *this;
}

NMaterialInst::~NMaterialInst() {
    // Unbinding here lets the template's instance bookkeeping drop this instance before it goes
    // away.
    SetTemplate(nullptr);
}

NTechnique* NMaterialInst::GetTechniqueForPass(const NHashedString& passId) {
    return boundTemplate != nullptr ? boundTemplate->GetTechniqueForPass(passId) : nullptr;
}

void NMaterialInst::FlushParams() {
    if (boundTemplate != nullptr)
        boundTemplate->FlushParams();
}

void NMaterialInst::SetTemplate(NMaterial* newTemplate) { RebindToTemplate(this, newTemplate); }
