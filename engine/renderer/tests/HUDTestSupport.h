#pragma once
// What the font, glyph-set and engine-pack tests share: the built engine pack
// "Engine.ypk" mounted as a data source, a HUD material over one of the
// pack's HUD effects whose screen is the test's render target, and a fixture
// that draws one pass (a text group, then a glyph group) into that target
// and reads it back.
//
// Needs the GL context of GLTestContext.h.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/GlyphSet.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/tests/GLTestContext.h"

namespace hudtest {

constexpr const char* kEnginePack = QV_BINARY_DIR "/bin/Engine.ypk";

// glDrawElements calls that reached GL so far (counted in FontTest.cpp).
int DrawElementsCallCount();

// Mounts the pack; false when the build made none.
inline bool MountEnginePack() {
    NStreamMgr::GetInstance()->AddPackFile(kEnginePack);
    return NStreamMgr::GetInstance()->Exists("Font_Tahoma_8_256.uv", NStreamMgr::LOOKUP_PACKS);
}

inline void UnmountEnginePack() { NStreamMgr::GetInstance()->RemovePackFile(kEnginePack); }

constexpr const char* kFontEffect = "__YOTL_Default_HUD.fxo";
constexpr const char* kGlyphEffect = "__YOTL_Default_Glyph.fxo";
// A plain white picture as the element texture draws every glyph as a solid
// box, so tests can measure the boxes exactly.
constexpr const char* kWhiteFile = "mod_white.dds";
constexpr const char* kWhiteKey = "Test White";

// Answers what the engine's HUD materials answer, with the render target as
// the screen: a pixel of layout space is a pixel of the target.
class HUDTestMaterial : public NMaterial {
public:
    HUDTestMaterial(const char* effect, const char* elementFile, const char* elementKey, int screenWidth,
                    int screenHeight)
        : shaderKey(effect), elementKey(NHashedString(elementKey)), modKey(NHashedString("Test Mod")), width(screenWidth),
          height(screenHeight) {
        NRenderer* renderer = NRenderer::GetInstance();
        SetTechnique(renderer->LoadShader(effect, shaderKey), NHashedString("HUD"));
        elementTexture = renderer->LoadTexture(elementFile, this->elementKey);
        renderer->LoadTexture(kWhiteFile, modKey);
    }
    ~HUDTestMaterial() override {
        NRenderer* renderer = NRenderer::GetInstance();
        renderer->ReleaseShader(shaderKey);
        renderer->ReleaseTexture(elementKey);
        renderer->ReleaseTexture(modKey);
    }

    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override {
        static const NHashedString elemTex("elemTex");
        static const NHashedString modTex("modTex");
        static const NHashedString modColor("modColor");
        static const NHashedString xOffset("xOffset");
        static const NHashedString yOffset("yOffset");
        static const NHashedString invHalfScreenWidth("invHalfScreenWidth");
        static const NHashedString invHalfScreenHeight("invHalfScreenHeight");
        const NHashedString& name = mapping->name;
        if (name == elemTex)
            mapping->SetTexture(elementKey);
        else if (name == modTex)
            mapping->SetTexture(modKey);
        else if (name == modColor)
            mapping->SetVector(NVec4(1.0f, 1.0f, 1.0f, 1.0f));
        else if (name == xOffset || name == yOffset)
            mapping->SetFloat(0.0f);
        else if (name == invHalfScreenWidth)
            mapping->SetFloat(2.0f / float(width));
        else if (name == invHalfScreenHeight)
            mapping->SetFloat(2.0f / float(height));
        else
            return NMaterial::InformShaderParam(mapping, passId, requester);
        return true;
    }

    NHashedString shaderKey;
    NTextureRef elementKey;
    NTextureRef modKey;
    NTexture* elementTexture = nullptr;
    int width;
    int height;
};

// Draws the text group and then the glyph group into a cleared target.
class HUDDrawTest : public GLTest {
protected:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 96;

    static void SetUpTestSuite() {
        GLTest::SetUpTestSuite();
        packMounted = MountEnginePack();
    }
    static void TearDownTestSuite() {
        NGlyphSetMgr::DestroyInstance();
        NShaderMgr::DestroyInstance();
        UnmountEnginePack();
        GLTest::TearDownTestSuite();
    }

    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(packMounted) << "no engine pack at " << kEnginePack;
    }
    void TearDown() override {
        NRenderer* r = NRenderer::GetInstance();
        r->DestroyAllRenderPasses();
        r->DestroyAllRenderGroups();
        r->SetBackBuffer();
        delete target;
        target = nullptr;
    }

    // The pass and its two groups, drawing into a target of the given size.
    void MakePass(int width = kWidth, int height = kHeight) {
        NRenderer* r = renderer();
        target = new NRenderTarget(NHashedString("HUD Test Target"), width, height, TEXTURE_FORMAT_RGBA, false,
                                   false);
        NRenderPass* pass = r->CreateRenderPass(NHashedString("HUD Test Pass"));
        pass->targets.push(target);
        pass->clearColor = true;
        pass->alwaysClear = true;
        pass->clearColorValue = NColor32(0, 0, 0, 0);
        for (const char* group : {kTextGroup, kGlyphGroup}) {
            r->CreateRenderGroup(NHashedString(group));
            r->AddGroupToPass(NHashedString(group), NHashedString("HUD Test Pass"));
        }
    }

    void Draw() { renderer()->RenderStage(NHashedString()); }

    // Red, green, blue, alpha of a pixel, y counted from the top.
    uint32_t Pixel(int x, int y) const {
        return pixels[size_t(target->height - 1 - y) * size_t(target->width) + size_t(x)];
    }
    bool Lit(int x, int y) const { return (Pixel(x, y) >> 24) > 128; }

    void ReadBack() {
        pixels.assign(size_t(target->width) * size_t(target->height), 0);
        target->ReadPixels(pixels.data(), uint32_t(pixels.size() * 4));
        for (uint32_t& pixel : pixels) {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&pixel);
            pixel = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
        }
    }

    // The lit pixels as boxes: true when exactly the pixels inside the boxes
    // (left, top, right, bottom; right and bottom exclusive) are lit.
    struct Box {
        int left, top, right, bottom;
    };
    ::testing::AssertionResult LitExactly(const std::vector<Box>& boxes) const {
        for (int y = 0; y < target->height; ++y) {
            for (int x = 0; x < target->width; ++x) {
                bool inside = false;
                for (const Box& box : boxes)
                    inside = inside || (x >= box.left && x < box.right && y >= box.top && y < box.bottom);
                if (Lit(x, y) != inside)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is " << (inside ? "dark" : "lit");
            }
        }
        return ::testing::AssertionSuccess();
    }

    static constexpr const char* kTextGroup = "HUD Test Text";
    static constexpr const char* kGlyphGroup = "HUD Test Glyphs";
    static inline bool packMounted = false;
    NRenderTarget* target = nullptr;
    std::vector<uint32_t> pixels;
};

}  // namespace hudtest
