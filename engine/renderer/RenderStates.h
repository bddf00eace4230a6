#pragma once
// The words of an effect pass's "_State.ini" file and what they mean to GL.
//
// Render-state and sampler-state values are case-insensitive hashed names;
// every table answers its documented default for a word it does not know.
// GL enums are returned as plain numbers so that callers and tests need no GL
// header. NRenderer::ApplyRenderStates and NRenderer::ApplySamplerStates
// (RenderStates.cpp) walk a pass's tables through these.
//
// RenderStateRegistry records every render-state name met in any loaded pass
// with the set of values it was given, for a debug listing.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilMap.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/renderer/VertexStream.h"

class NString;

// ---- Render states --------------------------------------------------------------

// "True" in any letter case; everything else is false.
bool RenderStateBool(const NHashedString& value);
// "Always" ... "NotEqual" to GL_ALWAYS ... GL_NOTEQUAL; anything else GL_ALWAYS.
uint32_t RenderStateComparison(const NHashedString& value);
// "Zero" GL_ZERO, "One" GL_ONE, "SrcColor" ... "SrcAlphaSat"; anything else
// (the blend-factor and second-colour words included) GL_ONE.
uint32_t RenderStateBlendFactor(const NHashedString& value);
// "Solid" GL_FILL, "Wireframe" GL_LINE, "Point" GL_POINT; anything else GL_FILL.
uint32_t RenderStateFillMode(const NHashedString& value);
// AlphaRef: the integer text / 255, clamped to 0..1.
float RenderStateAlphaRef(const char* text);

// What a CullMode value does: whether culling is on and which winding faces
// front. Known is false for a word other than "None", "CW" and "CCW", which
// then changes nothing.
struct NCullModeState {
    bool known = false;
    bool cullEnabled = false;
    uint32_t frontFace = 0;
};
NCullModeState RenderStateCullMode(const NHashedString& value);

// ---- Sampler states --------------------------------------------------------------

// "Wrap" GL_REPEAT, "Clamp" GL_CLAMP_TO_EDGE, "Border" GL_CLAMP_TO_BORDER,
// "Mirror" GL_MIRRORED_REPEAT, "MirrorOnce" GL_MIRROR_CLAMP_TO_EDGE; anything
// else GL_REPEAT.
uint32_t SamplerAddressMode(const NHashedString& value);
// "Linear" GL_LINEAR, "Point" GL_NEAREST, "None" 0 (GL rejects it and keeps
// the filter); anything else GL_LINEAR.
uint32_t SamplerFilter(const NHashedString& value);
// The minification filter for a MinFilter / MipFilter pair: the MinFilter
// value alone when the texture is not mipmapped, else the mipmap filter.
uint32_t SamplerMinFilter(const NHashedString& minFilter, const NHashedString& mipFilter, bool mipmapped);
// A BorderColor value: two characters (normally "0x") then eight hexadecimal
// digits AARRGGBB. Writes red, green, blue, alpha in 0..1 and answers true;
// false (nothing written) for a value shorter than ten characters.
bool ParseBorderColor(const char* text, float outRGBA[4]);

// ---- Uniforms and attributes -----------------------------------------------------

// The leading letters of an Attributes value, ignoring case: "POSITION",
// "NORMAL", "COLOR", "TANGENT", "BINORMAL", "BLENDINDICES", "BLENDWEIGHT", or
// "TEXCOORD" with its last character as the index 0-7; anything else
// STREAM_USAGE_NONE.
StreamUsage ParseStreamUsage(const char* text);
EShaderParamType ParseShaderParamType(const char* word);
EShaderParamLevel ParseShaderParamLevel(const char* word);

// One Uniforms line "type,count,level", split at the commas with nothing
// trimmed. False for a value with fewer than three words.
struct NUniformEntry {
    EShaderParamType type = SHADER_PARAM_UNKNOWN;
    int count = 0;
    EShaderParamLevel level = SHADER_PARAM_LEVEL_MATERIAL;
};
bool ParseUniformEntry(const NString& value, NUniformEntry& outEntry);

// ---- Registry ---------------------------------------------------------------------

// Render-state name -> set of values met (the bool is always true).
extern NUtilMap<NUtilMap<bool, NHashedString>, NHashedString> RenderStateRegistry;
