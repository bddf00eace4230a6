#pragma once
// NShaderMgr: the reference-counted cache of shaders, keyed by the name a
// material chooses (for example "__Default_Font Shader"). The key, not the
// effect file name, identifies a shader: a second effect name under a cached
// key gets the cached shader.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilMap.h"

class NShader;

class NShaderMgr {
public:
    struct NRefCtdShader {
        NShader* shader = nullptr;  // owned
        int refCount = 0;
    };

    static NShaderMgr* GetInstance();
    // The cache, or null; creates nothing.
    static NShaderMgr* PeekInstance();
    // Deletes every cached shader (GL context current) and the cache.
    static void DestroyInstance();

    // Null name: null. A cached key: one more reference. Otherwise a new
    // shader cached with one reference.
    NShader* LoadShader(const char* effectName, const NHashedString& key);
    // Flushes the shader's parameters and drops a reference; the shader is
    // deleted when none is left. An unknown key does nothing.
    void ReleaseShader(const NHashedString& key);
    // Drops a reference without the flush; at none the shader releases its GL
    // objects and leaves the cache.
    void ReleaseShaderObjects(const NHashedString& key);
    void ReleaseAll();
    void FlushAllParams();
    void OnLostDevice();
    void OnResetDevice();
    bool Exists(const NHashedString& key) const;
    NShader* FindShader(const NHashedString& key) const;
    // References held on a key, 0 when it is not cached.
    int GetRefCount(const NHashedString& key) const;
    int GetShaderCount() const { return int(shaders.count); }

    NUtilMap<NRefCtdShader, NHashedString> shaders;

private:
    NShaderMgr() = default;
    ~NShaderMgr();
    NShaderMgr(const NShaderMgr&) = delete;
    NShaderMgr& operator=(const NShaderMgr&) = delete;
};
