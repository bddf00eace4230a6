// Menu quads, underlays and the highlight material (see MenuQuads.h).

#include "engine/menus/MenuQuads.h"

#include "engine/foundation/Log.h"
#include "engine/foundation/Matrix.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenusHost.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"

namespace {

constexpr int kQuadVertices = 4;
// The unit quad, y down in menu space; texture coordinates follow the corners.
const float kQuadPositions[kQuadVertices][3] = {
    {0.0f, 0.0f, 0.0f},
    {1.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.0f},
    {1.0f, 1.0f, 0.0f},
};

// Builds a new highlight material each time the shared menu quad builds its mesh; the mesh then
// owns it, and DeleteMenuQuadMesh deletes it with the mesh.
NMaterial* BuildMenuQuadMaterial()
{
    return NHUDMaterialFactory::BuildHUDMaterial<NMenuQuadMaterial>();
}

// The pointer the host returns becomes the mesh's material and is deleted along with the mesh by
// DeleteMenuQuadMesh.
NMaterial* BuildUnderlayMaterial()
{
    return NMenusHost::Get().GetMeshUnderlayMaterial();
}

// Asked of the host each time an underlay is built, so every underlay instance joins the group the
// host names.
NHashedString UnderlayGroup()
{
    return NMenusHost::Get().GetMenuUnderlayGroupName();
}

}  // namespace

// ============================================================================
// Shared quads
// ============================================================================

NSharedMenuQuad& GetMenuQuad()
{
    // Built on first use and holding only the builder; no mesh exists until a holder calls
    // Acquire.
    static NSharedMenuQuad quad(BuildMenuQuadMaterial);
    return quad;
}

NSharedMenuQuad& GetUnderlayQuad()
{
    static NSharedMenuQuad quad(BuildUnderlayMaterial);
    return quad;
}

NMesh* CreateMenuQuadMesh(const float (&positions)[4][3], NMaterial* material)
{
    // GL buffers need the renderer's context.
    NRenderer* renderer = NRenderer::PeekInstance();
    // The material is deleted on every null return, so the caller is never left with a material
    // that no mesh owns.
    if (renderer == nullptr || !renderer->IsInitialised()) {
        delete material;
        return nullptr;
    }
    NMesh* built = new NMesh();
    // On failure both the half-built mesh and the material are deleted, and the caller gets null.
    if (!BuildCornerQuadMesh(built, positions)) {
        NLogger::Log("Menu quad: the renderer refused its buffers; the quad draws nothing");
        delete built;
        delete material;
        return nullptr;
    }
    // Only from here does the mesh own the material, and DeleteMenuQuadMesh is what frees it.
    built->material = material;
    return built;
}

void DeleteMenuQuadMesh(NMesh*& mesh)
{
    if (mesh == nullptr)
        return;
    // Out of the render groups first, so the renderer keeps no pointer to a mesh that is about to
    // be deleted.
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->RemoveFromAllRenderGroups(mesh);
    delete mesh->GetMaterial();
    // Cleared after the delete, so nothing reaches the freed material through the mesh.
    mesh->material = nullptr;
    mesh->ReleaseBuffers();
    delete mesh;
    // The caller's pointer is reset through the reference, so a second call returns at once.
    mesh = nullptr;
}

NMesh* NSharedMenuQuad::Acquire()
{
    // Counted even when no mesh can be built, so each Acquire must be paired with one Release,
    // whatever it returned.
    ++holders;
    // Later holders share the existing mesh. While it is null, each Acquire tries again, so a
    // holder that arrives after the renderer starts builds it.
    if (mesh != nullptr)
        return mesh;
    // Without a running renderer the material is not even built.
    NRenderer* renderer = NRenderer::PeekInstance();
    if (renderer == nullptr || !renderer->IsInitialised())
        return nullptr;
    // CreateMenuQuadMesh can still return null when the buffers are refused; the next Acquire
    // retries.
    mesh = CreateMenuQuadMesh(kQuadPositions, buildMaterial());
    return mesh;
}

void NSharedMenuQuad::Release()
{
    // Guarded so an extra Release never drives the count below zero.
    if (holders > 0)
        --holders;
    // Two instances give holders 2; the first Release leaves 1 and returns, and the second reaches
    // 0 and deletes the mesh.
    if (holders > 0)
        return;
    DeleteMenuQuadMesh(mesh);
}

NRenderableInst* NewMenuQuadInstance(NSharedMenuQuad& shared, NShaderParamInformant* parent, NHashedString group)
{
    NRenderableInst* instance = new NRenderableInst();
    // Acquire runs for every instance, so the Release in DeleteMenuQuadInstance balances it even
    // when the template is null.
    instance->SetTemplate(shared.Acquire());
    instance->SetParentInformant(parent);
    instance->visible = false;
    // Without a renderer the instance joins no render group.
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->AddToRenderGroup(instance, group);
    return instance;
}

void DeleteMenuQuadInstance(NSharedMenuQuad& shared, NRenderableInst*& instance)
{
    if (instance == nullptr)
        return;
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->RemoveFromAllRenderGroups(instance);
    // Detached before the Release that may delete the shared mesh, so the instance never points at
    // a freed template.
    instance->SetTemplate(nullptr);
    delete instance;
    instance = nullptr;
    shared.Release();
}

// ============================================================================
// NMenuQuadMaterial
// ============================================================================

NMenuQuadMaterial::NMenuQuadMaterial()
{
    // The keys are hashed once, on the first material built, and shared by every later one.
    static const NHashedString ShaderKey("__Default_Menu_Quad Shader");
    static const NHashedString TechniqueName("HUD");
    static const NHashedString ElementKey("MENU_QUAD_TEXTURE");
    static const NHashedString ModKey("__Default_Mod");
    shaderFile = "__YOTL_Default_Menu_Quad.fxo";
    shaderKey = ShaderKey;
    techniqueName = TechniqueName;
    elementTextureFile = "menu_quad.dds";
    elementTextureKey = ElementKey;
    modTextureFile = "mod_white.dds";
    modTextureKey = ModKey;
}

bool NMenuQuadMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                          NShaderParamInformant* requester)
{
    static const NHashedString opacityColorName("OpacityColor");
    if (mapping->name == opacityColorName) {
        // Read on each request, so the quads take the manager's current fade colour, which is
        // white before the manager exists.
        mapping->SetVector(GetMenuFadeColor());
        return true;
    }
    return NDefaultHUDMaterial_Menu::InformShaderParam(mapping, passId, requester);
}

// ============================================================================
// NMenuUnderlay
// ============================================================================

NMenuUnderlay::NMenuUnderlay()
{
    // Each underlay adds one holder to the shared underlay quad; the first one builds its mesh.
    renderable = NewMenuQuadInstance(GetUnderlayQuad(), this, UnderlayGroup());
}

NMenuUnderlay::~NMenuUnderlay()
{
    // Balances the constructor's Acquire; the last underlay destroyed deletes the shared mesh and
    // its material.
    DeleteMenuQuadInstance(GetUnderlayQuad(), renderable);
}

bool NMenuUnderlay::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                      NShaderParamInformant* requester)
{
    static const NHashedString wvpMatName("wvpMat");
    static const NHashedString elemTexName("elemTex");
    static const NHashedString aspectRatioName("AspectRatio");
    static const NHashedString cornerScaleName("CornerScale");
    static const NTextureRef underlayTextureKey(NHashedString("MENU_UNDERLAY_TEXTURE"));

    const NHashedString& name = mapping->name;
    if (name == wvpMatName) {
        // The unit quad is scaled to the size, then moved to (left, top): a 200 by 100 panel at
        // (50, 40) spans x 50 to 250 and y 40 to 140.
        mapping->SetMatrix(
            MatrixMultiply(MatrixScale(NVec3(width, height, 0.0f)), MatrixTranslation(NVec3(left, top, 0.0f))));
        return true;
    }
    if (name == elemTexName) {
        mapping->SetTexture(underlayTextureKey);
        return true;
    }
    if (name == aspectRatioName) {
        // Zero height gives 0 rather than a division by zero; for a 200 by 100 panel this is 2.
        mapping->SetFloat(height > 0.0f ? width / height : 0.0f);
        return true;
    }
    if (name == cornerScaleName) {
        // The corner size as a share of the height: for a 100-high panel, 32 / 100 = 0.32.
        mapping->SetFloat(height > 0.0f ? kCornerSize / height : 0.0f);
        return true;
    }
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}

void NMenuUnderlay::Layout()
{
    // Recomputes left and top from the anchor, alignment and current size; both setters call it,
    // so the rectangle follows every change.
    PlaceMenuRect(alignment, anchorX, anchorY, width, height, left, top);
}

void NMenuUnderlay::SetPosition(int32_t newAlignment, float x, float y)
{
    alignment = newAlignment;
    anchorX = x;
    anchorY = y;
    Layout();
}

void NMenuUnderlay::SetSize(float newWidth, float newHeight)
{
    width = newWidth;
    height = newHeight;
    Layout();
}
