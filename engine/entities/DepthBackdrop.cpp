// The depth backdrop entity, its quad and its material (see DepthBackdrop.h).

#include "engine/entities/DepthBackdrop.h"

#include <cstdint>

#include "engine/entities/EntitiesHost.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/ShaderParams.h"

namespace {

const NHashedString& DepthBackdropShaderKey() {
    // The shader is loaded and released under this key, so the material's destructor releases what
    // its constructor loaded.
    static const NHashedString key("__Depth_Backdrop Shader");
    return key;
}

}  // namespace

// ---- NDepthBackdrop ------------------------------------------------------------------

NDepthBackdrop::NDepthBackdrop() {
    // The component is added before the quad is asked for. The entity therefore always has one,
    // even when the game makes no quad.
    NRenderableComponent* renderables = AddComponent<NRenderableComponent>();
    NEntitiesHost& host = NEntitiesHost::Get();
    quad = host.GetNewDepthBackdropRenderable();
    // With no quad, nothing joins a group and GetQuad stays null.
    if (quad == nullptr)
        return;
    NRenderer::GetInstance()->AddToRenderGroup(quad, host.GetDefaultBackdropGroupName());
    renderables->SetRenderable(quad, NHashedString());
}

NDepthBackdrop::~NDepthBackdrop() {
    // Destroying the renderables deletes the quad, which deletes its material.
    if (NRenderableComponent* renderables = GetComponent<NRenderableComponent>())
        renderables->DestroyRenderables();
    quad = nullptr;
}

// ---- NDepthBackdropQuad --------------------------------------------------------------

NDepthBackdropQuad::NDepthBackdropQuad() {
    // Clip space at the far plane: the quad covers the viewport behind everything.
    if (!BuildClipQuadMesh(this, 1.0f))
        NLogger::Log("NDepthBackdropQuad: the quad's buffers were refused; it draws nothing");
    // The host may return null, as the default host does. Deleting null is a no-op, so the
    // destructor still works.
    material = NEntitiesHost::Get().GetNewDepthBackdropMaterial();
}

NDepthBackdropQuad::~NDepthBackdropQuad() {
    // The material is deleted before the buffers are released.
    delete material;
    material = nullptr;
    ReleaseBuffers();
}

// ---- NDepthBackdropMaterial ----------------------------------------------------------

NDepthBackdropMaterial::NDepthBackdropMaterial() {
    NShader* shader = NRenderer::GetInstance()->LoadShader("__YOTL_Depth_Backdrop.fxo", DepthBackdropShaderKey());
    static const NHashedString techniqueName("BackdropTech");
    // A missing technique is only logged, and construction goes on.
    if (SetTechnique(shader, techniqueName) == nullptr)
        NLogger::Log("NDepthBackdropMaterial: no technique \"BackdropTech\"; the backdrop draws nothing");
}

NDepthBackdropMaterial::~NDepthBackdropMaterial() {
    // The cache may already be gone at shutdown, with every shader in it.
    if (NShaderMgr* shaders = NShaderMgr::PeekInstance())
        shaders->ReleaseShader(DepthBackdropShaderKey());
}

bool NDepthBackdropMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                               NShaderParamInformant* requester) {
    static const NHashedString BackdropColorName("BackdropColor");
    if (mapping->name == BackdropColorName) {
        mapping->SetVector(NVec4(0.5f, 0.5f, 0.5f, 0.5f));
        return true;
    }
    // Every other parameter gets NMaterial's answer; passId and requester matter only there.
    return NMaterial::InformShaderParam(mapping, passId, requester);
}
