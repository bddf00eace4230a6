#pragma once
// NShader: a loaded effect as materials see it. It holds the effect's GL
// objects (NGLObjectShader, made by NRenderer::LoadEffect), one NTechnique per
// technique of the effect, and one set of four parameter levels per technique
// pass. Shaders are shared by key through NShaderMgr (ShaderMgr.h).
//
// An effect whose "_GLSL.xml" file is missing gives a shader without
// techniques: materials then find no technique and draw nothing with it.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilMap.h"
#include "engine/renderer/ShaderParams.h"

class NGLObjectShader;
class NGLObjectTechnique;
class NGLObjectTechniquePass;
class NShader;

// A technique of a shader as materials choose it.
class NTechnique {
public:
    // Finds the effect's technique of that name, ignoring case (first match).
    NTechnique(NShader* shader, const char* name);

    NShader* shader;
    NHashedString name;               // case-insensitive id of the XML name
    NGLObjectTechnique* glTechnique;  // null when the effect has no such technique
};

class NShader {
public:
    // LoadEffect of the effect name, then BuildShaderParams.
    NShader(const char* effectName, const NHashedString& key);
    virtual ~NShader();

    // Gives back the effect's GL objects, the techniques and the parameter
    // sets; the key becomes the null id.
    void Release();
    NTechnique* FindTechnique(const NHashedString& name) const;
    // Files the technique under its name (an earlier one of that name is
    // deleted).
    void AddTechnique(NTechnique* technique);
    // Makes this the renderer's current shader and flushes every mapping of
    // every level (which uploads nothing).
    void FlushParams();
    // Fills one parameter level of a technique pass from the informant. When
    // that level has mappings, answered (may be null) is set.
    void InformParams(int level, NShaderParamInformant* informant, const NHashedString& passId, bool* answered,
                      NGLObjectTechniquePass* pass);
    // The parameter sets of a technique pass of this shader, or null.
    NShaderParamSetWrapper* GetParamSets(const NGLObjectTechniquePass* pass) const;
    // Effects keep their programs across a device reset: both do nothing
    // beyond telling the renderer.
    void OnLostDevice();
    void OnResetDevice();

    NUtilMap<NShaderParamSetWrapper*, void*> paramSets;  // owned, by technique pass
    NHashedString key;
    NGLObjectShader* effect = nullptr;
    NUtilMap<NTechnique*, NHashedString> techniques;  // owned, by name

private:
    NShader(const NShader&) = delete;
    NShader& operator=(const NShader&) = delete;
};
