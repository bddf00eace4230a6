#pragma once
// Shader parameters and the informants that answer them.
//
// A technique pass of an effect carries four lists of named uniforms, one per
// parameter level (material template, material instance, renderable
// template, renderable instance). While drawing, the render graph offers each
// mapping of a level to that level's informant. An informant answers the
// names it knows by calling one typed setter of the mapping, which uploads to
// the program current at the time; it hands every other name on to its parent
// informant. A name that nobody answers is no error: the uniform keeps the
// value it last received.
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilVector.h"

class NGLObjectShaderParamHandle;
class NGLObjectTechniquePass;
class NTextureRef;
class NMatrix;
class NVec4;

// The type word of a Uniforms line: "int", "float", "vector", "matrix",
// "bool", "texture"; anything else is unknown.
enum EShaderParamType : int {
    SHADER_PARAM_UNKNOWN = 0,
    SHADER_PARAM_INT = 1,
    SHADER_PARAM_FLOAT = 2,
    SHADER_PARAM_VECTOR = 3,
    SHADER_PARAM_MATRIX = 4,
    SHADER_PARAM_BOOL = 5,
    SHADER_PARAM_TEXTURE = 6,
};

// The level word of a Uniforms line: "material", "matinst", "renderable",
// "rendinst" or "instance"; anything else is the material level.
enum EShaderParamLevel : int {
    SHADER_PARAM_LEVEL_MATERIAL = 0,
    SHADER_PARAM_LEVEL_MATINST = 1,
    SHADER_PARAM_LEVEL_RENDERABLE = 2,
    SHADER_PARAM_LEVEL_RENDINST = 3,
    SHADER_PARAM_LEVEL_COUNT = 4,
};

class NShaderParamMapping;

class NShaderParamInformant {
public:
    // Longest chain a new parent may bring: the parent and at most nine
    // ancestors above it.
    static constexpr int kMaxParentChain = 10;

    NShaderParamInformant() = default;
    // A copy starts without a parent: the chain belongs to the original.
    NShaderParamInformant(const NShaderParamInformant&) {}
    NShaderParamInformant& operator=(const NShaderParamInformant&) { return *this; }
    virtual ~NShaderParamInformant() = default;

    // Fill the parameter the mapping describes and answer true, or answer
    // false. The base hands the request to the parent unchanged; requester is
    // the informant the render loop asked first.
    virtual bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                   NShaderParamInformant* requester);

    // Null is always accepted. A parent whose chain leads back to this object,
    // or holds more than kMaxParentChain informants, is refused silently and
    // the old parent stays.
    void SetParentInformant(NShaderParamInformant* newParent);
    NShaderParamInformant* GetParentInformant() const { return parent; }

    NShaderParamInformant* parent = nullptr;  // not owned
};

// One named uniform of one technique pass at one level.
class NShaderParamMapping {
public:
    // The handle comes from the pass's handle table (case-sensitive name);
    // the mapping's name is the case-insensitive id of the same text.
    NShaderParamMapping(const char* uniformName, NGLObjectTechniquePass* pass, EShaderParamType type, int count);
    NShaderParamMapping(NGLObjectShaderParamHandle* handle, const NHashedString& name, EShaderParamType type,
                        int count);
    virtual ~NShaderParamMapping() = default;

    // Each forwards the handle and the value to the renderer's upload of the
    // same name (NRenderer::SetShaderParam...).
    virtual void SetBool(bool value);
    virtual void SetBoolArray(const int32_t* values, int count);
    virtual void SetInt(int value);
    virtual void SetIntArray(const int32_t* values, int count);
    virtual void SetFloat(float value);
    virtual void SetFloatArray(const float* values, int count);
    // vec2 and vec3 uniforms take the first components only.
    virtual void SetVector(const NVec4& value);
    virtual void SetVectorArray(const NVec4* values, int count);
    // Row-major, uploaded untransposed; mat2 and mat3 uniforms take the
    // upper-left block.
    virtual void SetMatrix(const NMatrix& value);
    virtual void SetMatrixArray(const NMatrix* values, int count);
    // Binds the texture cached under the reference's key; the empty key or
    // no texture cached leaves the unit as it was.
    virtual void SetTexture(const NTextureRef& texture);
    // Uploads nothing: the GL back end caches no values.
    virtual void Flush();
    virtual NShaderParamMapping* Clone() const;

    NGLObjectShaderParamHandle* handle;  // owned by the technique pass
    NHashedString name;
    EShaderParamType type;
    int count;  // as written in the Uniforms line; the setters take their own counts

private:
    NShaderParamMapping(const NShaderParamMapping&) = delete;
    NShaderParamMapping& operator=(const NShaderParamMapping&) = delete;
};

// The mappings of one level of one technique pass, in creation order.
class NShaderParamSet {
public:
    NShaderParamSet() = default;
    NShaderParamSet(const NShaderParamSet& other);
    NShaderParamSet& operator=(const NShaderParamSet& other);
    virtual ~NShaderParamSet();

    // Clear, then a clone of each of the other set's mappings.
    virtual void Assign(const NShaderParamSet& other);
    void AddShaderParam(const char* uniformName, NGLObjectTechniquePass* pass, EShaderParamType type, int count);
    // Offers every mapping, in order, to the informant (also the requester).
    void InformParams(NShaderParamInformant* informant, const NHashedString& passId);
    void FlushAll();
    void Clear();

    NUtilVector<NShaderParamMapping*> mappings;  // owned
};

// The four levels of one technique pass.
struct NShaderParamSetWrapper {
    NShaderParamSet sets[SHADER_PARAM_LEVEL_COUNT];
};
