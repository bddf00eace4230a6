// Shader parameters: informant chains, mappings and their sets.

#include "engine/renderer/ShaderParams.h"

#include "engine/foundation/Matrix.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Renderer.h"

// ---- Informants ----------------------------------------------------------------

bool NShaderParamInformant::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                              NShaderParamInformant* requester) {
    // A root informant, one with no parent, answers false, so the name goes unanswered and the
    // uniform keeps the value it last received.
    if (parent == nullptr)
        return false;
    // The requester goes up unchanged, so an ancestor still sees which informant the render loop
    // asked first and not the child that forwarded the request.
    return parent->InformShaderParam(mapping, passId, requester);
}

void NShaderParamInformant::SetParentInformant(NShaderParamInformant* newParent) {
    if (newParent == nullptr) {
        parent = nullptr;
        return;
    }
    // A loop would send every unanswered request round for ever; a very long
    // chain costs every draw, so both are refused.
    int position = 0;
    // Walks up from the new parent, where position 0 is the new parent itself. A chain of exactly
    // ten informants checks positions 0 to 9, reaches null and is accepted. An eleventh informant
    // would sit at position 10 and is refused.
    for (const NShaderParamInformant* walk = newParent; walk != nullptr; walk = walk->parent, ++position) {
        // Meeting this object anywhere on the chain means the new link would close a loop. Both
        // refusals return before the assignment, so the old parent stays.
        if (walk == this || position >= kMaxParentChain)
            return;
    }
    // Reached only when the walk found a null parent within the limit.
    parent = newParent;
}

// ---- Mappings -------------------------------------------------------------------

NShaderParamMapping::NShaderParamMapping(const char* uniformName, NGLObjectTechniquePass* pass,
                                         EShaderParamType paramType, int paramCount)
    : handle(NRenderer::GetInstance()->FindShaderParamHandle(pass, uniformName)),
      name(uniformName),
      type(paramType),
      count(paramCount) {}

// Takes the handle as given, with no lookup. Clone builds its copy this way, so the copy points at
// the same handle the technique pass owns.
NShaderParamMapping::NShaderParamMapping(NGLObjectShaderParamHandle* paramHandle, const NHashedString& paramName,
                                         EShaderParamType paramType, int paramCount)
    : handle(paramHandle), name(paramName), type(paramType), count(paramCount) {}

void NShaderParamMapping::SetBool(bool value) {
    // None of the setters compare the value's kind with the mapping's type. The setter the
    // informant chooses decides which upload the renderer does.
    NRenderer::GetInstance()->SetShaderParamBool(handle, value);
}

void NShaderParamMapping::SetBoolArray(const int32_t* values, int valueCount) {
    NRenderer::GetInstance()->SetShaderParamBoolArray(handle, values, valueCount);
}

void NShaderParamMapping::SetInt(int value) {
    NRenderer::GetInstance()->SetShaderParamInt(handle, value);
}

void NShaderParamMapping::SetIntArray(const int32_t* values, int valueCount) {
    NRenderer::GetInstance()->SetShaderParamIntArray(handle, values, valueCount);
}

void NShaderParamMapping::SetFloat(float value) {
    NRenderer::GetInstance()->SetShaderParamFloat(handle, value);
}

void NShaderParamMapping::SetFloatArray(const float* values, int valueCount) {
    NRenderer::GetInstance()->SetShaderParamFloatArray(handle, values, valueCount);
}

void NShaderParamMapping::SetVector(const NVec4& value) {
    NRenderer::GetInstance()->SetShaderParamVector(handle, value);
}

void NShaderParamMapping::SetVectorArray(const NVec4* values, int valueCount) {
    NRenderer::GetInstance()->SetShaderParamVectorArray(handle, values, valueCount);
}

void NShaderParamMapping::SetMatrix(const NMatrix& value) {
    NRenderer::GetInstance()->SetShaderParamMatrix(handle, value);
}

void NShaderParamMapping::SetMatrixArray(const NMatrix* values, int valueCount) {
    NRenderer::GetInstance()->SetShaderParamMatrixArray(handle, values, valueCount);
}

void NShaderParamMapping::SetTexture(const NTextureRef& texture) {
    NRenderer::GetInstance()->SetShaderParamTexture(handle, texture);
}

void NShaderParamMapping::Flush() {
    // Only the type is passed, not the handle: the renderer resets per parameter type, not per
    // uniform.
    NRenderer::GetInstance()->ResetShaderParam(type);
}

NShaderParamMapping* NShaderParamMapping::Clone() const {
    // The copy shares the pass's handle pointer rather than owning one, so it stays usable only as
    // long as that pass keeps the handle.
    return new NShaderParamMapping(handle, name, type, count);
}

// ---- Sets -----------------------------------------------------------------------

NShaderParamSet::NShaderParamSet(const NShaderParamSet& other) {
    // The new set starts empty, so the Clear inside Assign deletes nothing here.
    Assign(other);
}

NShaderParamSet& NShaderParamSet::operator=(const NShaderParamSet& other) {
    if (&other != this)
        Assign(other);
    return *this;
}

NShaderParamSet::~NShaderParamSet() {
    Clear();
}

void NShaderParamSet::Assign(const NShaderParamSet& other) {
    if (&other == this)
        return;
    // The old mappings are deleted first. Each mapping is then cloned, so every set owns and
    // deletes only its own copies.
    Clear();
    for (uint32_t i = 0; i < other.mappings.count; ++i)
        mappings.push(other.mappings[i]->Clone());
}

void NShaderParamSet::AddShaderParam(const char* uniformName, NGLObjectTechniquePass* pass, EShaderParamType type,
                                     int count) {
    // Appends, so mappings keep their creation order. A name added twice gives two mappings, and
    // both are offered to the informant.
    mappings.push(new NShaderParamMapping(uniformName, pass, type, count));
}

void NShaderParamSet::InformParams(NShaderParamInformant* informant, const NHashedString& passId) {
    // With no informant, nothing is offered and every uniform keeps its last value.
    if (informant == nullptr)
        return;
    for (uint32_t i = 0; i < mappings.count; ++i)
        informant->InformShaderParam(mappings[i], passId, informant);
}

void NShaderParamSet::FlushAll() {
    for (uint32_t i = 0; i < mappings.count; ++i)
        mappings[i]->Flush();
}

void NShaderParamSet::Clear() {
    for (uint32_t i = 0; i < mappings.count; ++i)
        delete mappings[i];
    mappings.free();
}
