// The tuner, backdrop and CRT reference (see TunerMaterial.h).

#include "game/render/TunerMaterial.h"

#include <cmath>

#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/Log.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/renderer/VertexStream.h"
#include "engine/shell/BaseGame.h"
#include "game/render/MaterialSupport.h"

namespace {

const NHashedString& TunerShaderKey()
{
    static const NHashedString Key("Tuner Shader");
    return Key;
}

const NHashedString& TunerBackKey()
{
    static const NHashedString Key("Tuner Texture (Back)");
    return Key;
}

const NHashedString& TunerBallKey()
{
    static const NHashedString Key("Tuner Texture (Ball)");
    return Key;
}

const NHashedString& BackdropShaderKey()
{
    static const NHashedString Key("Backdrop Shader");
    return Key;
}

const NHashedString& CRTRefShaderKey()
{
    static const NHashedString Key("CRT Reference Shader");
    return Key;
}

const NHashedString& CRTRefTextureKey()
{
    static const NHashedString Key("CRT Reference Texture");
    return Key;
}

// The ball's sine table: 256 steps a turn.
constexpr int kSineSteps = 256;

float SineLookup(float steps)
{
    static float table[kSineSteps];
    static bool made = false;
    if (!made) {
        for (int i = 0; i < kSineSteps; ++i)
            table[i] = float(sin(2.0 * M_PI * double(i) / double(kSineSteps)));
        made = true;
    }
    const float whole = std::trunc(steps);
    const float fraction = steps - whole;
    // The engine clock only grows: whole is never negative here, and a
    // negative one (a clock set back by hand) folds into the table too.
    int index = int(std::fmod(double(whole), double(kSineSteps)));
    if (index < 0)
        index += kSineSteps;
    return fraction * table[(index + 1) % kSineSteps] + (1.0f - fraction) * table[index];
}

}  // namespace

// ============================================================================
// The tuner
// ============================================================================

NMatrix ComputeTunerMatrix(const NVec3& position, const NVec3& size)
{
    NMatrix matrix = MatrixMultiply(MatrixScale(size), MatrixTranslation(position));
    matrix = MatrixMultiply(matrix, MatrixTranslation(NVec3(-128.0f, -112.0f, 0.0f)));
    return MatrixMultiply(matrix, MatrixScale(NVec3(1.0f / 128.0f, 1.0f / 112.0f, 1.0f)));
}

NVec3 ComputeTunerBallPosition(float seconds)
{
    const float stepsPerRadian = 40.743664f;
    const float vertical = (3.0f * seconds) * stepsPerRadian;
    // A whole turn ahead of 6t, written as the two quarter turns it adds up to.
    const float horizontal = ((6.0f * seconds + 4.712389f) + 1.5707964f) * stepsPerRadian;
    return NVec3(184.0f + 14.0f * SineLookup(horizontal), 120.0f + 46.0f * SineLookup(vertical), 0.0f);
}

TunerMaterial::TunerMaterial()
{
    LoadGameEffect(*this, "tuner.fxo", TunerShaderKey(), "TunerTech");
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->LoadTexture("crttuner_back.bmp", TunerBackKey());
    renderer->LoadTexture("crttuner_ball.bmp", TunerBallKey());
}

TunerMaterial::~TunerMaterial()
{
    ReleaseGameEffect(TunerShaderKey());
    if (NRenderer* renderer = NRenderer::PeekInstance()) {
        renderer->ReleaseTexture(TunerBackKey());
        renderer->ReleaseTexture(TunerBallKey());
    }
}

bool TunerMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                      NShaderParamInformant* requester)
{
    static const NHashedString WvpMatName("wvpMat");
    static const NHashedString DiffuseMapName("DiffuseMap");
    if (mapping->name == WvpMatName) {
        mapping->SetMatrix(ComputeTunerMatrix(position, size));
        return true;
    }
    if (mapping->name == DiffuseMapName) {
        mapping->SetTexture(texture);
        return true;
    }
    return NMaterial::InformShaderParam(mapping, passId, requester);
}

TunerBackMaterial::TunerBackMaterial()
{
    texture = TunerBackKey();
    position = NVec3(160.0f, 64.0f, 0.0f);
    size = NVec3(64.0f, 128.0f, 1.0f);
}

TunerBallMaterial::TunerBallMaterial()
{
    texture = TunerBallKey();
    size = NVec3(16.0f, 16.0f, 1.0f);
}

void TunerBallMaterial::PreTick(uint8_t flags, float)
{
    if ((flags & 1) == 0)
        return;
    const NBaseGame* game = NBaseGame::PeekInstance();
    position = ComputeTunerBallPosition(game != nullptr ? game->GetEngineClock() : 0.0f);
}

// ============================================================================
// The depth backdrop
// ============================================================================

QuorvaneBackdropMaterial::QuorvaneBackdropMaterial() : colour(0.0f, 0.0f, 0.0f, 1.0f)
{
    LoadGameEffect(*this, "backdrop.fxo", BackdropShaderKey(), "BackdropTech");
}

QuorvaneBackdropMaterial::~QuorvaneBackdropMaterial()
{
    ReleaseGameEffect(BackdropShaderKey());
}

bool QuorvaneBackdropMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                                 NShaderParamInformant* requester)
{
    static const NHashedString BackdropColorName("BackdropColor");
    if (mapping->name == BackdropColorName) {
        mapping->SetVector(colour);
        return true;
    }
    return NMaterial::InformShaderParam(mapping, passId, requester);
}

// ============================================================================
// The CRT reference
// ============================================================================

CRTRefMaterial::CRTRefMaterial()
{
    LoadGameEffect(*this, "crtref.fxo", CRTRefShaderKey(), "CRTRefTech");
    NRenderer::GetInstance()->LoadTexture("crtref.bmp", CRTRefTextureKey(), "ntsc.pal");
}

CRTRefMaterial::~CRTRefMaterial()
{
    ReleaseGameEffect(CRTRefShaderKey());
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->ReleaseTexture(CRTRefTextureKey());
}

bool CRTRefMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                       NShaderParamInformant* requester)
{
    static const NHashedString TextureName("CRTRefTex");
    static const NHashedString ScrollName("Scroll");
    if (mapping->name == TextureName) {
        mapping->SetTexture(CRTRefTextureKey());
        return true;
    }
    if (mapping->name == ScrollName) {
        const NBaseGame* game = NBaseGame::PeekInstance();
        mapping->SetFloat(game != nullptr ? game->GetFixedClock() : 0.0f);
        return true;
    }
    return NMaterial::InformShaderParam(mapping, passId, requester);
}

CRTRefQuad::CRTRefQuad()
{
    static const float Positions[4][3] = {
        {-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}};
    static const float TexCoords[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    static const uint16_t Indices[6] = {0, 1, 2, 0, 2, 3};
    NVertStr streams[2];
    streams[0] = {Positions, 12, STREAM_USAGE_POSITION, false};
    streams[1] = {TexCoords, 8, STREAM_USAGE_TEXCOORD0, false};
    primitiveType = MESH_PRIMITIVE_TRIANGLES;
    if (!CreateBuffers(streams, 2, 4, Indices, 6))
        NLogger::Log("CRTRefQuad: the renderer refused the reference quad; it draws nothing");
    material = new CRTRefMaterial();
}

CRTRefQuad::~CRTRefQuad()
{
    delete material;
    material = nullptr;
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->RemoveFromAllRenderGroups(this);
    ReleaseBuffers();
}

CRTRef::CRTRef()
{
    static const NHashedString DebugBackgroundGroup("Debug Background Group");
    CRTRefQuad* quad = new CRTRefQuad();
    AddComponent<NRenderableComponent>()->SetRenderable(quad, NHashedString());
    NRenderer::GetInstance()->AddToRenderGroup(quad, DebugBackgroundGroup);
}

CRTRef::~CRTRef()
{
    if (NRenderableComponent* renderables = GetComponent<NRenderableComponent>())
        renderables->DestroyRenderables();
}
