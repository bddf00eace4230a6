#pragma once
// Effect files. An effect is named by a ".fxo" name (no file of that name is
// read); its files share the base name B, the name without its last four
// characters:
//   B + "_GLSL.xml"                      the technique list
//   B + "_" + T + "_" + P + "_VS.glsl"   vertex shader of pass P of technique T
//   B + "_" + T + "_" + P + "_PS.glsl"   fragment shader
//   B + "_" + T + "_" + P + "_State.ini" the pass's settings: sections
//       "RenderStates", "Uniforms" (name=type,count,level), "Attributes"
//       (name=semantic) and one sampler-state block per texture uniform.
// Every file is read through the data sources (NStreamMgr); a missing stage or
// settings file reads as empty text.
//
// The loader itself is NRenderer::LoadEffect, NRenderer::BuildShaderParams
// and NRenderer::ReleaseEffect (Effect.cpp). GLSL compile and link errors are
// shown in an error message box (sent to the log when the engine is
// headless), and loading goes on.

#include "engine/foundation/String.h"

extern const char* const kEffectTechniqueListSuffix;  // "_GLSL.xml"
extern const char* const kEffectVertexShaderSuffix;   // "_VS.glsl"
extern const char* const kEffectPixelShaderSuffix;    // "_PS.glsl"
extern const char* const kEffectStateSuffix;          // "_State.ini"

// The effect name without its last four characters (empty when shorter).
NString GetEffectBaseName(const char* effectName);
// B + "_" + technique + "_" + pass + suffix.
NString GetEffectPassFileName(const NString& baseName, const NString& techniqueName, const NString& passName,
                              const char* suffix);
