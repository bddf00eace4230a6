#pragma once
// What the effect and render-graph tests draw with: the fixture effect
// "TestQuad.fxo" (tests/fixtures/effects/, mounted as a folder data source),
// a full-screen quad mesh, a material that answers the effect's colour and an
// instance that answers its shift. Each informant counts what it was asked,
// so tests can see which levels the render loop filled.
//
// Needs the GL context of GLTestContext.h.

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/VertexStream.h"
#include "engine/renderer/tests/PixelColors.h"

namespace quadfixture {

inline const char* EffectFolder() { return QV_TEST_FIXTURES "/effects/"; }

inline void MountEffects() {
    NStreamMgr::GetInstance()->AddFolder(EffectFolder());
}

inline void UnmountEffects() {
    NStreamMgr::GetInstance()->RemoveFolder(EffectFolder());
}

constexpr const char* kEffectName = "TestQuad.fxo";

// Counts the requests per parameter name.
class AskLog {
public:
    void Note(const NHashedString& name) { asked.push_back(name.GetString()); }
    int Count(const char* name) const {
        int count = 0;
        for (const std::string& entry : asked)
            count += entry == NHashedString(name).GetString() ? 1 : 0;
        return count;
    }
    std::vector<std::string> asked;
};

// Answers "tint" and "useTextures" (off) at the material level.
class TintMaterial : public NMaterial {
public:
    explicit TintMaterial(const NVec4& colour, const char* shaderKey = "TestQuad Shader")
        : tint(colour), key(shaderKey) {
        shader = NRenderer::GetInstance()->LoadShader(kEffectName, key);
        SetTechnique(shader, NHashedString("Solid"));
    }
    ~TintMaterial() override { NRenderer::GetInstance()->ReleaseShader(key); }

    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override {
        static const NHashedString tintName("tint");
        static const NHashedString useTexturesName("useTextures");
        log.Note(mapping->name);
        passes.push_back(passId);
        if (mapping->name == tintName) {
            mapping->SetVector(tint);
            return true;
        }
        if (mapping->name == useTexturesName) {
            mapping->SetBool(false);
            return true;
        }
        return NMaterial::InformShaderParam(mapping, passId, requester);
    }

    NVec4 tint;
    NHashedString key;
    NShader* shader = nullptr;
    AskLog log;
    std::vector<NHashedString> passes;
};

// Four corners of -1..1 as two counter-clockwise triangles; answers "wvpMat".
class QuadMesh : public NRenderable {
public:
    explicit QuadMesh(const NMatrix& worldViewProjection = NMatrix()) : wvp(worldViewProjection) {
        static const float positions[8] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
        static const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        NVertStr stream;
        stream.data = positions;
        stream.stride = 8;
        stream.usage = STREAM_USAGE_POSITION;
        streams.Create(&stream, 1, 4);
        CreateIndexBuffer16(indexBuffer, indices, 6, false);
    }
    ~QuadMesh() override {
        NRenderer* renderer = NRenderer::GetInstance();
        renderer->RemoveFromAllRenderGroups(this);
        if (renderer->boundIndexBuffer == &indexBuffer)
            renderer->SetIndexBuffer(nullptr);
        ReleaseIndexBuffer16(indexBuffer);
        streams.Release();
    }

    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override {
        static const NHashedString wvpName("wvpMat");
        log.Note(mapping->name);
        if (mapping->name == wvpName) {
            mapping->SetMatrix(wvp);
            return true;
        }
        return NRenderable::InformShaderParam(mapping, passId, requester);
    }

    void RenderWith(NRenderer* renderer, NRenderableInst* instance) override {
        drawnWith.push_back(instance);
        renderer->SetVertexStreams(&streams);
        renderer->SetIndexBuffer(&indexBuffer);
        renderer->DrawIndexedTriangles(-1);
    }

    NMatrix wvp;
    NVertexStreamSet streams;
    NIndexBuffer16 indexBuffer;
    AskLog log;
    std::vector<NRenderableInst*> drawnWith;
};

// An instance that leaves "shift" to its parent informant when it has one.
class ShiftInstance : public NRenderableInst {
public:
    explicit ShiftInstance(const NVec4& offset) : shift(offset) {}
    ~ShiftInstance() override { NRenderer::GetInstance()->RemoveFromAllRenderGroups(this); }

    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override {
        static const NHashedString shiftName("shift");
        log.Note(mapping->name);
        if (mapping->name == shiftName && parent == nullptr) {
            mapping->SetVector(shift);
            return true;
        }
        return NRenderableInst::InformShaderParam(mapping, passId, requester);
    }

    NVec4 shift;
    AskLog log;
};

// An owner that answers "shift" for the renderables it is the parent of.
class ShiftOwner : public NShaderParamInformant {
public:
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override {
        static const NHashedString shiftName("shift");
        requesters.push_back(requester);
        if (mapping->name == shiftName) {
            mapping->SetVector(shift);
            return true;
        }
        return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
    }

    NVec4 shift;
    std::vector<NShaderParamInformant*> requesters;
};

// A pixel of the back buffer as 0xRRGGBBAA (read before any swap).
inline uint32_t BackBufferPixel(int x, int y) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    uint8_t pixel[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return uint32_t(pixel[0]) << 24 | uint32_t(pixel[1]) << 16 | uint32_t(pixel[2]) << 8 | pixel[3];
}

using pixelcolor::kBlack;
using pixelcolor::kBlue;
using pixelcolor::kGreen;
using pixelcolor::kRed;

}  // namespace quadfixture
