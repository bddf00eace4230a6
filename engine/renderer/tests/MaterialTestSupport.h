#pragma once
// What the stock-material tests share: the engine's effect sources
// (content/engine/effects and the ones the content build generates, mounted as
// folder data sources), a parameter mapping without a GL handle that records
// what an informant answered, small textures filled from code, meshes built
// from streams, and one-pass drawing into a render target with its pixels read
// back; and a fixture that opens the GL context with those sources mounted.

#include <GL/glew.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/VertexStream.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/renderer/tests/PixelColors.h"

namespace materialtest {

inline const char* EngineEffectsFolder() { return QV_SOURCE_DIR "/content/engine/effects/"; }

// Effect files the content build writes from templates (the anti-aliasing
// shaders that differ only in their tuning).
inline const char* GeneratedEffectsFolder() { return QV_BINARY_DIR "/content/engine_generated_effects/"; }

inline void MountEngineEffects() {
    NStreamMgr::GetInstance()->AddFolder(EngineEffectsFolder());
    NStreamMgr::GetInstance()->AddFolder(GeneratedEffectsFolder());
}
inline void UnmountEngineEffects() {
    NStreamMgr::GetInstance()->RemoveFolder(EngineEffectsFolder());
    NStreamMgr::GetInstance()->RemoveFolder(GeneratedEffectsFolder());
}

// The GL context with the engine's effect sources mounted, once per suite;
// the shaders the suite loaded are dropped with it.
class EngineEffectsGLTest : public GLTest {
protected:
    static void SetUpTestSuite() {
        GLTest::SetUpTestSuite();
        MountEngineEffects();
    }
    static void TearDownTestSuite() {
        NShaderMgr::DestroyInstance();
        UnmountEngineEffects();
        GLTest::TearDownTestSuite();
    }
};

// Records the last value an informant set; uploads nothing.
class CaptureMapping : public NShaderParamMapping {
public:
    explicit CaptureMapping(const char* uniformName, EShaderParamType paramType = SHADER_PARAM_UNKNOWN)
        : NShaderParamMapping(nullptr, NHashedString(uniformName), paramType, 1) {}

    void SetBool(bool value) override {
        Note("bool");
        boolValue = value;
    }
    void SetInt(int value) override {
        Note("int");
        intValue = value;
    }
    void SetFloat(float value) override {
        Note("float");
        floatValue = value;
    }
    void SetVector(const NVec4& value) override {
        Note("vector");
        vectorValue = value;
    }
    void SetMatrix(const NMatrix& value) override {
        Note("matrix");
        matrixValue = value;
    }
    void SetTexture(const NTextureRef& texture) override {
        Note("texture");
        textureValue = texture.GetKey();
    }

    void Note(const char* setter) {
        lastSetter = setter;
        ++setCount;
    }

    std::string lastSetter;
    int setCount = 0;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0.0f;
    NVec4 vectorValue;
    NMatrix matrixValue;
    NHashedString textureValue;
};

// Asks the informant for one name; answered tells whether it (or its parent
// chain) claimed the name.
struct Answer {
    bool answered = false;
    std::string setter;
    bool boolValue = false;
    float floatValue = 0.0f;
    NVec4 vectorValue;
    NMatrix matrixValue;
    NHashedString textureValue;
};

inline Answer Ask(NShaderParamInformant& informant, const char* name) {
    CaptureMapping mapping(name);
    Answer answer;
    answer.answered = informant.InformShaderParam(&mapping, NHashedString(), &informant);
    answer.setter = mapping.lastSetter;
    answer.boolValue = mapping.boolValue;
    answer.floatValue = mapping.floatValue;
    answer.vectorValue = mapping.vectorValue;
    answer.matrixValue = mapping.matrixValue;
    answer.textureValue = mapping.textureValue;
    return answer;
}

// A width x height RGBA texture cached under the key (one reference), filled
// with pixels given as 0xRRGGBBAA, bottom row first.
inline NTexture* MakeTexture(const char* key, int width, int height, const std::vector<uint32_t>& pixels) {
    NTexture* texture =
        NRenderer::GetInstance()->CreateTexture(width, height, TEXTURE_FORMAT_RGBA, NHashedString(key), false,
                                                false, false);
    uint8_t* bytes = texture != nullptr ? static_cast<uint8_t*>(texture->Lock(0)) : nullptr;
    if (bytes == nullptr)
        return texture;
    for (size_t i = 0; i < pixels.size() && i < size_t(width) * size_t(height); ++i) {
        bytes[i * 4 + 0] = uint8_t(pixels[i] >> 24);
        bytes[i * 4 + 1] = uint8_t(pixels[i] >> 16);
        bytes[i * 4 + 2] = uint8_t(pixels[i] >> 8);
        bytes[i * 4 + 3] = uint8_t(pixels[i]);
    }
    texture->Unlock(0);
    return texture;
}

// A mesh that frees its buffers and leaves every group when destroyed.
class TestMesh : public NMesh {
public:
    ~TestMesh() override {
        NRenderer::GetInstance()->RemoveFromAllRenderGroups(this);
        ReleaseBuffers();
    }
};

// The quad of text and glyph quads: corners top-left, top-right,
// bottom-left, bottom-right of a rectangle in screen pixels (y down), drawn
// with y negated like the fonts do; texture 0..1 over the rectangle; one
// 0xAARRGGBB colour.
inline void BuildHUDQuad(TestMesh& mesh, float left, float top, float right, float bottom, uint32_t colour) {
    const float positions[4][3] = {{left, -top, 0.0f}, {right, -top, 0.0f}, {left, -bottom, 0.0f}, {right, -bottom, 0.0f}};
    const float uvs[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    const uint32_t colours[4] = {colour, colour, colour, colour};
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    NVertStr streams[4];
    streams[0] = {positions, 12, STREAM_USAGE_POSITION, false};
    streams[1] = {uvs, 8, STREAM_USAGE_TEXCOORD0, false};
    streams[2] = {uvs, 8, STREAM_USAGE_TEXCOORD1, false};
    streams[3] = {colours, 4, STREAM_USAGE_COLOR, false};
    mesh.CreateBuffers(streams, 4, 4, indices, 6);
}

// The menus' picture quad: (-1, 1), (1, 1), (-1, -1), (1, -1), texture
// (0, 0) at the top-left corner.
inline void BuildPictureQuad(TestMesh& mesh) {
    const float positions[4][3] = {{-1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}};
    const float uvs[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    NVertStr streams[2];
    streams[0] = {positions, 12, STREAM_USAGE_POSITION, false};
    streams[1] = {uvs, 8, STREAM_USAGE_TEXCOORD0, false};
    mesh.CreateBuffers(streams, 2, 4, indices, 6);
}

// Draws the renderables with one pass into the target after clearing it to
// the colour, then takes the pass and its group down again.
inline void DrawIntoTarget(NRenderTarget& target, const std::vector<NRenderableInterface*>& renderables,
                           NColor32 clearColour) {
    static const NHashedString passName("Material Test Pass");
    static const NHashedString groupName("Material Test Group");
    NRenderer* renderer = NRenderer::GetInstance();
    NRenderPass* pass = renderer->CreateRenderPass(passName);
    pass->targets.push(&target);
    pass->clearColor = true;
    pass->alwaysClear = true;
    pass->clearColorValue = clearColour;
    renderer->CreateRenderGroup(groupName);
    renderer->AddGroupToPass(groupName, passName);
    for (NRenderableInterface* renderable : renderables)
        renderer->AddToRenderGroup(renderable, groupName);
    renderer->RenderStage(NHashedString());
    for (NRenderableInterface* renderable : renderables)
        renderer->RemoveFromRenderGroup(renderable, groupName);
    renderer->DestroyRenderPass(passName);
    renderer->DestroyRenderGroup(groupName);
    renderer->defaultRenderTarget = nullptr;
    renderer->SetBackBuffer();
}

// The target's pixels as 0xRRGGBBAA, bottom row first.
inline std::vector<uint32_t> TargetPixels(NRenderTarget& target) {
    std::vector<uint32_t> pixels(size_t(target.width) * size_t(target.height), 0);
    target.ReadPixels(pixels.data(), uint32_t(pixels.size() * 4));
    for (uint32_t& pixel : pixels) {
        uint8_t bytes[4];
        memcpy(bytes, &pixel, 4);
        pixel = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    }
    return pixels;
}

// x from the left, y from the top.
inline uint32_t PixelFromTop(const std::vector<uint32_t>& pixels, int width, int height, int x, int y) {
    return pixels[size_t(height - 1 - y) * size_t(width) + size_t(x)];
}

inline int Red(uint32_t pixel) { return int(pixel >> 24); }
inline int Green(uint32_t pixel) { return int((pixel >> 16) & 0xFF); }
inline int Blue(uint32_t pixel) { return int((pixel >> 8) & 0xFF); }

using pixelcolor::kBlack;
using pixelcolor::kBlue;
using pixelcolor::kGreen;
using pixelcolor::kRed;
using pixelcolor::kWhite;

}  // namespace materialtest
