#pragma once
// What the effect-content tests share (the engine's effects here, the
// splash's in the shell tests): everything that can be wrong with the passes
// of a loaded technique, as readable lines, so one failing effect names all
// its faults at once.
//
// Needs the GL context of GLTestContext.h.

#include <GL/glew.h>

#include <string>
#include <vector>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/IniFile.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/Shader.h"

namespace effectcheck {

inline bool IsListed(const std::vector<const char*>& names, const char* name) {
    for (const char* listed : names) {
        if (std::string(listed) == name)
            return true;
    }
    return false;
}

// Every pass of the technique: compile and link status; the Uniforms lines
// against the active uniforms both ways (a name in unused is a line the
// effect keeps for its material but does not use, and must stay inactive);
// each texture's sampler block setting its filters and addressing (both
// MinFilter and MipFilter, so the minifying filter is set on render targets
// with mip chains too); the attributes found in the program; render states.
// Each line starts with the prefix.
inline std::vector<std::string> CheckTechniquePasses(const std::string& prefix, const NTechnique& technique,
                                                     const std::vector<const char*>& unused = {}) {
    static const NHashedString uniformsSection("Uniforms", true);
    std::vector<std::string> problems;
    if (technique.glTechnique == nullptr)
        return {prefix + "technique has no passes"};
    for (uint32_t p = 0; p < technique.glTechnique->passes.count; ++p) {
        NGLObjectTechniquePass* pass = technique.glTechnique->passes[p];
        const std::string where = prefix + "pass " + pass->name.c_str() + ": ";
        GLint status = GL_FALSE;
        glGetShaderiv(pass->vertexShader, GL_COMPILE_STATUS, &status);
        if (status != GL_TRUE)
            problems.push_back(where + "vertex shader does not compile");
        glGetShaderiv(pass->fragmentShader, GL_COMPILE_STATUS, &status);
        if (status != GL_TRUE)
            problems.push_back(where + "pixel shader does not compile");
        glGetProgramiv(pass->program, GL_LINK_STATUS, &status);
        if (status != GL_TRUE) {
            problems.push_back(where + "program does not link");
            continue;
        }

        if (!pass->settings.base.exists(uniformsSection)) {
            problems.push_back(where + "no Uniforms section");
            continue;
        }
        const NINIKeyMap& uniforms = pass->settings.base[uniformsSection];
        for (NUtilMapIter<NString, NHashedString> it(uniforms); it.isValid(); it.next()) {
            const char* name = it.current->key.GetString();
            const bool active = pass->paramHandles.exists(it.current->key);
            if (!active && !IsListed(unused, name))
                problems.push_back(where + "Uniforms line " + name + " is not an active uniform");
            if (active && IsListed(unused, name))
                problems.push_back(where + name + " is active although listed as unused");
            if (it.current->value.Find("texture") != 0)
                continue;
            const NHashedString samplerName(name, true);
            if (!pass->samplerStates.exists(samplerName)) {
                problems.push_back(where + "texture " + name + " has no sampler block");
                continue;
            }
            const NUtilMap<NHashedString, NHashedString>& block = pass->samplerStates[samplerName];
            for (const char* state : {"AddressU", "AddressV", "MagFilter", "MinFilter", "MipFilter"}) {
                if (!block.exists(NHashedString(state, true)))
                    problems.push_back(where + "sampler " + name + " does not set " + state);
            }
        }
        for (NUtilMapIter<NGLObjectShaderParamHandle*, NHashedString> it(pass->paramHandles); it.isValid();
             it.next()) {
            if (!uniforms.exists(it.current->key))
                problems.push_back(where + "active uniform " + it.current->key.GetString() + " has no Uniforms line");
        }
        if (pass->attributes.count == 0)
            problems.push_back(where + "no Attributes");
        for (NUtilMapIter<NHashedString, StreamUsage> it(pass->attributes); it.isValid(); it.next()) {
            const char* name = it.current->value.GetString();
            if (glGetAttribLocation(pass->program, name) == -1)
                problems.push_back(where + "attribute " + name + " is not in the vertex shader");
        }
        if (pass->renderStates.count == 0)
            problems.push_back(where + "no RenderStates");
    }
    return problems;
}

}  // namespace effectcheck
