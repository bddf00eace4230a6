#pragma once
// The depth backdrop: one full-screen quad at the far plane, drawn behind the
// whole world in the game's backdrop group. These are the engine's default
// classes; the game object chooses which entity, quad and material are made
// (GetNewDepthBackdropEntity, ...Renderable, ...Material) and the
// game shell files the entity under "Depth Backdrop".
//
// NDepthBackdrop is the entity: its renderable component holds the quad under
// the null name, and destroying the entity deletes the quad (which deletes
// its material). NDepthBackdropQuad's corners are already clip positions at
// depth 1. NDepthBackdropMaterial draws the quad in one colour, mid grey at
// half opacity.
//
// Main thread only, with the renderer's GL context.

#include "engine/entities/Entity.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Mesh.h"

class NDepthBackdrop : public NEntity {
    DECLARE_RTTI(NDepthBackdrop, NEntity)
public:
    // Adds a renderable component, asks the game object for the quad, puts
    // it into the game's backdrop group and stores it under the null name.
    NDepthBackdrop();
    // The quad leaves every group and is deleted.
    ~NDepthBackdrop() override;

    // The quad it was given, while it holds it; null when the game made none.
    NRenderable* GetQuad() const { return quad; }

private:
    NRenderable* quad = nullptr;
};

class NDepthBackdropQuad : public NMesh {
public:
    static constexpr int kVertexCount = 4;
    static constexpr int kIndexCount = 6;

    // Builds the quad (streams POSITION and TEXCOORD0, indices 0, 2, 1, 1, 2,
    // 3) and takes the game object's new backdrop material, which it owns.
    NDepthBackdropQuad();
    // Deletes the material and frees the buffers.
    ~NDepthBackdropQuad() override;

private:
    NDepthBackdropQuad(const NDepthBackdropQuad&) = delete;
    NDepthBackdropQuad& operator=(const NDepthBackdropQuad&) = delete;
};

class NDepthBackdropMaterial : public NMaterial {
public:
    // Loads "__YOTL_Depth_Backdrop.fxo" and picks "BackdropTech".
    NDepthBackdropMaterial();
    ~NDepthBackdropMaterial() override;

    // "BackdropColor": (0.5, 0.5, 0.5, 0.5); others go up the parent chain.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

private:
    NDepthBackdropMaterial(const NDepthBackdropMaterial&) = delete;
    NDepthBackdropMaterial& operator=(const NDepthBackdropMaterial&) = delete;
};
