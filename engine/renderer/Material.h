#pragma once
// Materials: what a renderable is drawn with. A material picks, per render
// pass id, a technique of a shader (its entry for that pass, else its
// default technique). Templates (NMaterial, the base of every engine and game
// material) own the choice and answer parameter level 0; instances
// (NMaterialInst) borrow a template through a counted, non-owning pointer and
// answer level 1.
//
// A material does not own its shader: a subclass loads it by key with
// NRenderer::LoadShader in its constructor and releases the key in its
// destructor.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/ShaderParams.h"

class NMaterial;
class NMaterialInst;
class NShader;
class NTechnique;

class NMaterialInterface : public NShaderParamInformant {
public:
    ~NMaterialInterface() override = default;

    // Null in the base.
    virtual NTechnique* GetTechniqueForPass(const NHashedString&) { return nullptr; }
    virtual void FlushParams() {}
    virtual NMaterialInst* GetInstance() { return nullptr; }
    virtual NMaterial* GetTemplate() { return nullptr; }
    // A material that paints its whole quad in one opaque colour answers
    // true with the colour, so that a pass may clear to it rather than draw
    // the quad; false in the base.
    virtual bool GetFlatOpaqueColour(NVec4&) const { return false; }
};

class NMaterial : public NMaterialInterface {
public:
    NMaterial() = default;
    // Copies the per-pass techniques only: no default technique, no parent
    // informant, no instances (they stay bound to the original).
    NMaterial(const NMaterial& other);
    ~NMaterial() override = default;

    // The pass's own technique, else the default one (which may be null).
    NTechnique* GetTechniqueForPass(const NHashedString& passId) override;
    // Flushes the shader of the default technique, then the shader of every
    // per-pass technique in pass-id order.
    void FlushParams() override;
    NMaterialInst* GetInstance() override { return nullptr; }
    NMaterial* GetTemplate() override { return this; }
    virtual void OnFirstInstance() {}
    virtual void OnLastInstance() {}

    // The shader's technique of that name becomes the default technique and
    // is returned; when the shader has none the default stays and the answer
    // is null.
    NTechnique* SetTechnique(NShader* shader, const NHashedString& techniqueName);
    // Files the shader's technique of that name for the pass id; nothing when
    // the shader has none.
    NTechnique* SetTechniqueForPass(NShader* shader, const NHashedString& techniqueName,
                                    const NHashedString& passId);

    void AttachInstance(NMaterialInst* instance);
    void DetachInstance(NMaterialInst* instance);
    // A new instance bound to this material (the caller owns it).
    NMaterialInst* NewInstance();

    NTechnique* defaultTechnique = nullptr;              // not owned
    NUtilMap<NTechnique*, NHashedString> passTechniques;  // by render pass id
    int instanceCount = 0;

private:
    NMaterial& operator=(const NMaterial&) = delete;
};

class NMaterialInst : public NMaterialInterface {
public:
    NMaterialInst() = default;
    // A copy is bound to the same template (and counted).
    NMaterialInst(const NMaterialInst& other);
    NMaterialInst& operator=(const NMaterialInst& other);
    ~NMaterialInst() override;

    // The template's answer; null while unbound.
    NTechnique* GetTechniqueForPass(const NHashedString& passId) override;
    void FlushParams() override;
    NMaterialInst* GetInstance() override { return this; }
    NMaterial* GetTemplate() override { return boundTemplate; }

    // Unbinds, then binds to the new material (null leaves it unbound).
    void SetTemplate(NMaterial* newTemplate);

    NMaterial* boundTemplate = nullptr;  // not owned
};
