#pragma once
// The textured quads behind menu text: a highlight quad behind every widget
// (its colour shows the widget's state) and the nine-slice panels
// (NMenuUnderlay) that frame groups of widgets.
//
// Each kind is an instance of one shared unit quad: positions (0,0), (1,0),
// (0,1), (1,1), texture coordinates the same, indices 0, 2, 1, 1, 2, 3. Each
// instance places the quad with its own "wvpMat". A shared quad lives exactly
// while something holds it: the first holder builds the mesh and its material
// (the menu quad material, or the game's underlay material), the last one to
// let go deletes them with their buffers. Without a running renderer no mesh
// is built and the instances draw nothing.
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/menus/MenuMaterials.h"
#include "engine/renderer/ShaderParams.h"

class NMaterial;
class NMesh;
class NRenderableInst;

class NSharedMenuQuad {
public:
    typedef NMaterial* (*MaterialBuilder)();

    explicit NSharedMenuQuad(MaterialBuilder builder) : buildMaterial(builder) {}

    // One more holder; builds the mesh when there is none and the renderer
    // runs. The mesh, or null.
    NMesh* Acquire();
    // One holder fewer; the last deletes the mesh, its material and buffers.
    void Release();

    NMesh* GetMesh() const { return mesh; }
    int32_t GetHolderCount() const { return holders; }

private:
    NSharedMenuQuad(const NSharedMenuQuad&) = delete;
    NSharedMenuQuad& operator=(const NSharedMenuQuad&) = delete;

    MaterialBuilder buildMaterial;
    NMesh* mesh = nullptr;
    int32_t holders = 0;
};

// A four-vertex quad at those corners (in the order top-left, top-right,
// bottom-left, bottom-right) with the unit texture coordinates and the
// shared indices, owning material; null (material deleted) without a running
// renderer or when it refuses the buffers.
NMesh* CreateMenuQuadMesh(const float (&positions)[4][3], NMaterial* material);
// Out of every render group, then its material, buffers and itself; null after.
void DeleteMenuQuadMesh(NMesh*& mesh);

// The highlight quad of every widget and the panel quad of every underlay.
NSharedMenuQuad& GetMenuQuad();
NSharedMenuQuad& GetUnderlayQuad();

// A hidden instance of the shared quad (acquired) whose parameters go to
// parent, in the named render group; and its undoing.
NRenderableInst* NewMenuQuadInstance(NSharedMenuQuad& shared, NShaderParamInformant* parent, NHashedString group);
void DeleteMenuQuadInstance(NSharedMenuQuad& shared, NRenderableInst*& instance);

// The highlight quads' material: "__YOTL_Default_Menu_Quad.fxo", technique
// "HUD", "menu_quad.dds" under "MENU_QUAD_TEXTURE". "OpacityColor" is the
// menu manager's colour, so the quads fade with the menus; everything else
// as NDefaultHUDMaterial_Menu.
class NMenuQuadMaterial : public NDefaultHUDMaterial_Menu {
public:
    NMenuQuadMaterial();

    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;
};

// A panel in menu space, owned by the page that lists it. Hidden until the
// page shows it, and shown only when the game wants underlays.
class NMenuUnderlay : public NShaderParamInformant {
public:
    // Corner size of the nine-slice panel, menu units.
    static constexpr float kCornerSize = 32.0f;

    // No size at (0, 0), centred; its quad hidden in the underlay group.
    NMenuUnderlay();
    ~NMenuUnderlay() override;

    // "wvpMat" (the unit quad over the rectangle), "elemTex"
    // ("MENU_UNDERLAY_TEXTURE"), "AspectRatio" (width / height) and
    // "CornerScale" (32 / height); both 0 for a panel of no height.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;
    // Places the rectangle as a widget is placed (MenuButton.h).
    virtual void Layout();

    void SetPosition(int32_t newAlignment, float x, float y);
    void SetSize(float newWidth, float newHeight);

    float anchorX = 0.0f;
    float anchorY = 0.0f;
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    int32_t alignment = 0;
    NRenderableInst* renderable = nullptr;  // owned

private:
    NMenuUnderlay(const NMenuUnderlay&) = delete;
    NMenuUnderlay& operator=(const NMenuUnderlay&) = delete;
};
