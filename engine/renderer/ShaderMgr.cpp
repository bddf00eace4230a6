// The shader cache.

#include "engine/renderer/ShaderMgr.h"

#include "engine/renderer/Shader.h"

namespace {

NShaderMgr* gShaderMgr = nullptr;

}  // namespace

NShaderMgr* NShaderMgr::GetInstance() {
    // Created on the first GetInstance call. PeekInstance never creates one.
    if (gShaderMgr == nullptr)
        gShaderMgr = new NShaderMgr();
    return gShaderMgr;
}

NShaderMgr* NShaderMgr::PeekInstance() {
    return gShaderMgr;
}

void NShaderMgr::DestroyInstance() {
    // The destructor deletes every cached shader. A later GetInstance call starts a new, empty
    // cache.
    delete gShaderMgr;
    gShaderMgr = nullptr;
}

NShaderMgr::~NShaderMgr() {
    ReleaseAll();
}

NShader* NShaderMgr::LoadShader(const char* effectName, const NHashedString& key) {
    if (effectName == nullptr)
        return nullptr;
    // A known key returns the cached shader and raises its count without looking at effectName.
    // Two effect names under one key share the first shader.
    if (shaders.exists(key)) {
        NRefCtdShader& entry = shaders[key];
        ++entry.refCount;
        return entry.shader;
    }
    NRefCtdShader entry;
    entry.shader = new NShader(effectName, key);
    entry.refCount = 1;
    shaders.insert(entry, key);
    return entry.shader;
}

void NShaderMgr::ReleaseShader(const NHashedString& key) {
    if (!shaders.exists(key))
        return;
    NRefCtdShader& entry = shaders[key];
    // FlushParams runs on every release, even when the count stays above zero.
    if (entry.shader != nullptr)
        entry.shader->FlushParams();
    --entry.refCount;
    // When the count drops below 1, the shader is deleted, and its destructor calls Release.
    if (entry.refCount < 1) {
        delete entry.shader;
        shaders.remove(key);
    }
}

void NShaderMgr::ReleaseShaderObjects(const NHashedString& key) {
    if (!shaders.exists(key))
        return;
    NRefCtdShader& entry = shaders[key];
    // Works like ReleaseShader without FlushParams, but calls Release explicitly before the
    // delete.
    --entry.refCount;
    if (entry.refCount < 1) {
        if (entry.shader != nullptr)
            entry.shader->Release();
        delete entry.shader;
        shaders.remove(key);
    }
}

void NShaderMgr::ReleaseAll() {
    for (NUtilMapIter<NRefCtdShader, NHashedString> it(shaders); it.isValid(); it.next())
        delete it.current->value.shader;
    shaders.clear();
}

void NShaderMgr::FlushAllParams() {
    for (NUtilMapIter<NRefCtdShader, NHashedString> it(shaders); it.isValid(); it.next()) {
        if (it.current->value.shader != nullptr)
            it.current->value.shader->FlushParams();
    }
}

void NShaderMgr::OnLostDevice() {
    for (NUtilMapIter<NRefCtdShader, NHashedString> it(shaders); it.isValid(); it.next()) {
        if (it.current->value.shader != nullptr)
            it.current->value.shader->OnLostDevice();
    }
}

void NShaderMgr::OnResetDevice() {
    for (NUtilMapIter<NRefCtdShader, NHashedString> it(shaders); it.isValid(); it.next()) {
        if (it.current->value.shader != nullptr)
            it.current->value.shader->OnResetDevice();
    }
}

bool NShaderMgr::Exists(const NHashedString& key) const {
    return shaders.exists(key);
}

NShader* NShaderMgr::FindShader(const NHashedString& key) const {
    return shaders.exists(key) ? shaders[key].shader : nullptr;
}

int NShaderMgr::GetRefCount(const NHashedString& key) const {
    // An unknown key gives 0, the same as a shader that has been removed.
    return shaders.exists(key) ? shaders[key].refCount : 0;
}
