// The engine's own effects (content/engine/effects): every one loads through
// the data sources, compiles and links on a real GL context, and its settings
// agree with its GLSL: each Uniforms line names an active uniform (apart from
// the few a level leaves unused), each active uniform has a Uniforms line, each
// attribute exists, and each texture's sampler block sets its filters and
// addressing (both MinFilter and MipFilter, so the minifying filter is set on
// render targets with mip chains too). The same from the built "Engine.ypk".

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/tests/EffectCheckSupport.h"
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

// Everything that can be wrong with one loaded effect, as readable lines.
std::vector<std::string> CheckEffect(const EffectCase& effect, NShader* shader) {
    const std::string prefix = std::string(effect.effect) + ": ";
    if (shader == nullptr || shader->effect == nullptr)
        return {prefix + "not loaded (no technique list)"};
    NTechnique* technique = shader->FindTechnique(NHashedString(effect.technique));
    if (technique == nullptr || technique->glTechnique == nullptr || technique->glTechnique->passes.count == 0)
        return {prefix + "no technique " + effect.technique + " with passes"};
    return effectcheck::CheckTechniquePasses(prefix, *technique, effect.unused);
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

    static std::string PackPath() { return QV_BINARY_DIR "/bin/Engine.ypk"; }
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

}  // namespace
