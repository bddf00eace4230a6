// NShader and NTechnique.

#include "engine/renderer/Shader.h"

#include "engine/renderer/GLObject.h"
#include "engine/renderer/Renderer.h"

// ---- Technique ----------------------------------------------------------------------

NTechnique::NTechnique(NShader* ownerShader, const char* techniqueName)
    : shader(ownerShader),
      name(techniqueName),
      glTechnique(NRenderer::GetInstance()->FindEffectTechnique(ownerShader, techniqueName)) {}

// ---- Shader -------------------------------------------------------------------------

NShader::NShader(const char* effectName, const NHashedString& shaderKey) : key(shaderKey) {
    // BuildShaderParams receives this shader's key, so the key must already be set; the
    // initializer list sets it.
    NRenderer* renderer = NRenderer::GetInstance();
    effect = renderer->LoadEffect(effectName);
    renderer->BuildShaderParams(this, key, effect);
}

NShader::~NShader() {
    Release();
    techniques.clear();
    paramSets.clear();
}

void NShader::Release() {
    key = NHashedString();
    NRenderer* renderer = NRenderer::GetInstance();
    // Clears the renderer's current pointers so none is left pointing at this shader or its
    // passes.
    if (renderer->currentShader == this) {
        renderer->currentShader = nullptr;
        renderer->currentTechnique = nullptr;
        renderer->currentTechniquePass = nullptr;
    }
    if (effect != nullptr)
        renderer->ReleaseEffect(effect);
    effect = nullptr;
    // The techniques and parameter wrappers are owned and deleted here. The destructor calls
    // Release and clears again, which does nothing to empty maps.
    for (NUtilMapIter<NTechnique*, NHashedString> it(techniques); it.isValid(); it.next())
        delete it.current->value;
    techniques.clear();
    for (NUtilMapIter<NShaderParamSetWrapper*, void*> it(paramSets); it.isValid(); it.next())
        delete it.current->value;
    paramSets.clear();
}

NTechnique* NShader::FindTechnique(const NHashedString& name) const {
    return techniques.exists(name) ? techniques[name] : nullptr;
}

void NShader::AddTechnique(NTechnique* technique) {
    if (technique == nullptr)
        return;
    // An earlier technique of the same name is deleted, unless it is this same object, so adding
    // one twice does not free it.
    if (techniques.exists(technique->name) && techniques[technique->name] != technique)
        delete techniques[technique->name];
    techniques.insert(technique, technique->name);
}

void NShader::FlushParams() {
    // The shader is made current before its sets are flushed.
    NRenderer::GetInstance()->SetCurrentShader(this);
    for (NUtilMapIter<NShaderParamSetWrapper*, void*> it(paramSets); it.isValid(); it.next()) {
        NShaderParamSetWrapper* wrapper = it.current->value;
        for (NShaderParamSet& set : wrapper->sets)
            set.FlushAll();
    }
}

NShaderParamSetWrapper* NShader::GetParamSets(const NGLObjectTechniquePass* pass) const {
    // Parameter sets are keyed by the pass's address as void*. The const_cast only fits the key
    // type.
    void* passKey = const_cast<NGLObjectTechniquePass*>(pass);
    return paramSets.exists(passKey) ? paramSets[passKey] : nullptr;
}

void NShader::InformParams(int level, NShaderParamInformant* informant, const NHashedString& passId, bool* answered,
                           NGLObjectTechniquePass* pass) {
    // Levels outside 0 to SHADER_PARAM_LEVEL_COUNT-1 are ignored.
    if (level < 0 || level >= SHADER_PARAM_LEVEL_COUNT)
        return;
    NShaderParamSetWrapper* wrapper = GetParamSets(pass);
    if (wrapper == nullptr)
        return;
    NShaderParamSet& set = wrapper->sets[level];
    // An empty level leaves answered untouched, so the caller can tell whether any level it asked
    // had mappings.
    if (set.mappings.count == 0)
        return;
    set.InformParams(informant, passId);
    if (answered != nullptr)
        *answered = true;
}

void NShader::OnLostDevice() {
    NRenderer::GetInstance()->OnEffectLostDevice(effect);
}

void NShader::OnResetDevice() {
    NRenderer::GetInstance()->OnEffectResetDevice(effect);
}
