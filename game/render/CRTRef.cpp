// The CRT reference picture (see CRTRef.h).

#include "game/render/CRTRef.h"

#include "engine/entities/EntitiesHost.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/Log.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/VertexStream.h"
#include "game/render/MaterialSupport.h"

namespace {

// Built on first use inside the function, not at static start-up; the constructor and the
// destructor both call it, so the effect they load and release is always named by the same key.
const NHashedString& CRTRefShaderKey()
{
    static const NHashedString Key("CRT Reference Shader");
    return Key;
}

const NTextureRef& CRTRefTextureKey()
{
    static const NTextureRef Key(NHashedString("CRT Reference Texture"));
    return Key;
}

}  // namespace

CRTRefMaterial::CRTRefMaterial()
{
    // The effect and the texture are loaded by key here, and the destructor releases exactly these
    // two keys.
    LoadGameEffect(*this, "crtref.fxo", CRTRefShaderKey(), "CRTRefTech");
    NRenderer::GetInstance()->LoadTexture("crtref.bmp", CRTRefTextureKey(), "ntsc.pal");
}

CRTRefMaterial::~CRTRefMaterial()
{
    ReleaseGameEffect(CRTRefShaderKey());
    // PeekInstance may return null, for instance at shutdown once the renderer is gone; the
    // texture release is then skipped.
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
        // Set from the fixed-step clock, so the reference picture moves with game time rather than
        // with the drawn frame rate.
        mapping->SetFloat(NEntitiesHost::Get().GetFixedClock());
        return true;
    }
    return NMaterial::InformShaderParam(mapping, passId, requester);
}

CRTRefQuad::CRTRefQuad()
{
    // Four corners at -1..1 with texture coordinates in the same order, so (-1, -1) samples (0,
    // 0); the six indices form two triangles sharing the diagonal from corner 0 to corner 2.
    static const float Positions[4][3] = {
        {-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}};
    static const float TexCoords[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    static const uint16_t Indices[6] = {0, 1, 2, 0, 2, 3};
    NVertStr streams[2];
    // The strides are the row sizes in bytes: 12 for three floats, 8 for two.
    streams[0] = {Positions, 12, STREAM_USAGE_POSITION, false};
    streams[1] = {TexCoords, 8, STREAM_USAGE_TEXCOORD0, false};
    primitiveType = MESH_PRIMITIVE_TRIANGLES;
    // A refused buffer only logs; the quad is still made and gets its material.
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
    // The component holds the quad, and CRTRef's destructor destroys it through the component.
    AddComponent<NRenderableComponent>()->SetRenderable(quad, NHashedString());
    NRenderer::GetInstance()->AddToRenderGroup(quad, DebugBackgroundGroup);
}

CRTRef::~CRTRef()
{
    // Without the component there is nothing to destroy.
    if (NRenderableComponent* renderables = GetComponent<NRenderableComponent>())
        renderables->DestroyRenderables();
}
