// The engine's own effects (content/engine/effects): every one loads through
// the data sources, compiles and links on a real GL context, and its settings
// agree with its GLSL: each Uniforms line names an active uniform (apart from
// the few a level leaves unused), each active uniform has a Uniforms line, each
// attribute exists, and each texture's sampler block sets its filters and
// addressing (both MinFilter and MipFilter, so the minifying filter is set on
// render targets with mip chains too). The same from the built "Engine.ypk".
// The depth backdrop is drawn once at the far plane of a cleared view.

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/foundation/IniFile.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/renderer/tests/MaterialTestSupport.h"

using namespace materialtest;

namespace {

struct EffectCase {
    const char* effect;
    const char* technique;
    // Uniforms lines that this effect lists for its material but does not use.
    std::vector<const char*> unused;
};

const std::vector<EffectCase>& EngineEffects() {
    static const std::vector<EffectCase> effects = {
        {"__YOTL_Default_HUD.fxo", "HUD", {}},
        {"__YOTL_Default_Glyph.fxo", "HUD", {}},
        {"__YOTL_Default_Menu_Underlay.fxo", "HUD", {}},
        {"__YOTL_Default_Title.fxo", "TitleTech", {}},
        {"__YOTL_Default_Calibration.fxo", "CalibrationTech", {}},
        {"__YOTL_Console_Backdrop.fxo", "Backdrop", {}},
        {"__YOTL_FXAA_None.fxo", "PreHUDPassTechnique", {"bUseFXAA", "rcpFrame"}},
        {"__YOTL_FXAA_Low.fxo", "PreHUDPassTechnique", {}},
        {"__YOTL_FXAA_Medium.fxo", "PreHUDPassTechnique", {}},
        {"__YOTL_FXAA_High.fxo", "PreHUDPassTechnique", {}},
        {"__YOTL_FXAA_Ultra.fxo", "PreHUDPassTechnique", {}},
        {"__YOTL_Final_Pass.fxo", "FinalPassTechnique", {}},
        {"__YOTL_Depth_Backdrop.fxo", "BackdropTech", {}},
    };
    return effects;
}

bool IsListedUnused(const EffectCase& effect, const char* name) {
    for (const char* unused : effect.unused) {
        if (std::string(unused) == name)
            return true;
    }
    return false;
}

// Everything that can be wrong with one loaded effect, as readable lines.
std::vector<std::string> CheckEffect(const EffectCase& effect, NShader* shader) {
    static const NHashedString uniformsSection("Uniforms", true);
    static const NHashedString textureWord("texture");
    std::vector<std::string> problems;
    const std::string prefix = std::string(effect.effect) + ": ";
    if (shader == nullptr || shader->effect == nullptr) {
        problems.push_back(prefix + "not loaded (no technique list)");
        return problems;
    }
    NTechnique* technique = shader->FindTechnique(NHashedString(effect.technique));
    if (technique == nullptr || technique->glTechnique == nullptr || technique->glTechnique->passes.count == 0) {
        problems.push_back(prefix + "no technique " + effect.technique + " with passes");
        return problems;
    }
    for (uint32_t p = 0; p < technique->glTechnique->passes.count; ++p) {
        NGLObjectTechniquePass* pass = technique->glTechnique->passes[p];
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
            if (!active && !IsListedUnused(effect, name))
                problems.push_back(where + "Uniforms line " + name + " is not an active uniform");
            if (active && IsListedUnused(effect, name))
                problems.push_back(where + name + " is active although listed as unused");
            const NString value = it.current->value;
            if (value.Find("texture") == 0) {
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
        }
        for (NUtilMapIter<NGLObjectShaderParamHandle*, NHashedString> it(pass->paramHandles); it.isValid();
             it.next()) {
            const char* name = it.current->key.GetString();
            if (!uniforms.exists(it.current->key))
                problems.push_back(where + "active uniform " + name + " has no Uniforms line");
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

void ExpectEveryEffectSound(const char* source) {
    NRenderer* renderer = NRenderer::GetInstance();
    for (const EffectCase& effect : EngineEffects()) {
        const NHashedString key((std::string("Engine Effects Test ") + effect.effect).c_str());
        NShader* shader = renderer->LoadShader(effect.effect, key);
        const std::vector<std::string> problems = CheckEffect(effect, shader);
        for (const std::string& problem : problems)
            ADD_FAILURE() << source << ": " << problem;
        renderer->ReleaseShader(key);
        EXPECT_FALSE(NShaderMgr::GetInstance()->Exists(key));
    }
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR)) << source;
}

class EngineEffectsTest : public GLTest {
protected:
    void TearDown() override {
        UnmountEngineEffects();
        NStreamMgr::GetInstance()->RemovePackFile(PackPath().c_str());
        GLTest::TearDown();
    }

    static std::string PackPath() { return std::string(QV_BINARY_DIR) + "/bin/Engine.ypk"; }
};

TEST_F(EngineEffectsTest, EveryEngineEffectCompilesLinksAndMatchesItsSettings) {
    MountEngineEffects();
    ExpectEveryEffectSound("content/engine/effects");
}

TEST_F(EngineEffectsTest, EveryEngineEffectLoadsFromTheBuiltEnginePack) {
    struct stat info;
    if (stat(PackPath().c_str(), &info) != 0)
        GTEST_SKIP() << PackPath() << " is not built";
    NStreamMgr::GetInstance()->AddPackFile(PackPath().c_str());
    ExpectEveryEffectSound("Engine.ypk");
}

TEST_F(EngineEffectsTest, AMissingEffectGivesAShaderWithoutTechniques) {
    // Nothing mounted: the material finds no technique and draws nothing.
    const NHashedString key("Engine Effects Test Missing");
    NShader* shader = renderer()->LoadShader("__YOTL_Default_HUD.fxo", key);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->effect, nullptr);
    EXPECT_EQ(shader->FindTechnique(NHashedString("HUD")), nullptr);
    renderer()->ReleaseShader(key);
}

// Answers the depth backdrop's colour like the default backdrop material.
class BackdropColourMaterial : public NMaterial {
public:
    BackdropColourMaterial() {
        shader = NRenderer::GetInstance()->LoadShader("__YOTL_Depth_Backdrop.fxo", key);
        SetTechnique(shader, NHashedString("BackdropTech"));
    }
    ~BackdropColourMaterial() override { NRenderer::GetInstance()->ReleaseShader(key); }
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override {
        if (mapping->name == NHashedString("BackdropColor")) {
            mapping->SetVector(NVec4(0.5f, 0.5f, 0.5f, 0.5f));
            return true;
        }
        return NMaterial::InformShaderParam(mapping, passId, requester);
    }
    NHashedString key = NHashedString("Engine Effects Test Depth Backdrop");
    NShader* shader = nullptr;
};

TEST_F(EngineEffectsTest, TheDepthBackdropFillsAViewClearedToTheFarPlane) {
    MountEngineEffects();
    BackdropColourMaterial material;
    ASSERT_NE(material.defaultTechnique, nullptr);
    TestMesh quad;
    const float positions[4][3] = {{-1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, 1.0f}, {1.0f, -1.0f, 1.0f}};
    const float uvs[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    NVertStr streams[2];
    streams[0] = {positions, 12, STREAM_USAGE_POSITION, false};
    streams[1] = {uvs, 8, STREAM_USAGE_TEXCOORD0, false};
    ASSERT_TRUE(quad.CreateBuffers(streams, 2, 4, indices, 6));
    quad.material = &material;

    // Depth is cleared to the far plane: the backdrop lands everywhere, half
    // of mid grey over the black clear.
    NRenderTarget target(NHashedString("Depth Backdrop Target"), 8, 8, TEXTURE_FORMAT_RGBA, false, false);
    DrawIntoTarget(target, {&quad}, NColor32(0, 0, 0, 255));
    const std::vector<uint32_t> pixels = TargetPixels(target);
    EXPECT_NEAR(Red(pixels[0]), 64, 2);
    EXPECT_NEAR(Green(pixels[27]), 64, 2);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

}  // namespace
