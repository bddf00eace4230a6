#pragma once
// The darkening quads behind the developer console and the menus, and their
// material.
//
// NConsoleBackdrop is a fixed quad, x -1..1 and y 0..1, with per-vertex
// colours: black along the top edge, dark grey along the bottom, opaque on the
// left and three-quarters opaque on the right. SetHeight scales it to cover a
// height in pixels from the top of the screen downwards; the backdrop effect
// turns those pixels into clip units. NMenuBackdrop is the same quad in plain
// black, half opaque at the top and three-quarters at the bottom.
// NConsoleBackdropMaterial draws either, wholly opaque; the menus' own
// material fades it.
//
// Both quads own their buffers and free them when destroyed; their owner
// takes them out of their render groups first. Main thread only, with the
// renderer's GL context.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Matrix.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Mesh.h"

class NConsoleBackdrop : public NMesh {
public:
    static constexpr int kVertexCount = 4;
    static constexpr int kIndexCount = 6;

    // Builds the quad (streams POSITION and COLOR, indices 0, 2, 1, 1, 2, 3);
    // the transform starts as the identity.
    NConsoleBackdrop();
    ~NConsoleBackdrop() override;

    // "wvpMat": the transform; others go up the parent chain.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // transform = scale (1, -height, 0): full width, height pixels downwards
    // from the top, z flattened.
    void SetHeight(float height);

    NMatrix transform;

private:
    NConsoleBackdrop(const NConsoleBackdrop&) = delete;
    NConsoleBackdrop& operator=(const NConsoleBackdrop&) = delete;
};

class NMenuBackdrop : public NConsoleBackdrop {
public:
    // The console quad with its colours rewritten in place.
    NMenuBackdrop();
};

class NConsoleBackdropMaterial : public NMaterial {
public:
    // Loads "__YOTL_Console_Backdrop.fxo" and picks "Backdrop".
    NConsoleBackdropMaterial();
    ~NConsoleBackdropMaterial() override;

    // "invHalfScreenHeight" (2 / game height), "BackdropOpacity" (1); others
    // go up the parent chain.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

private:
    NConsoleBackdropMaterial(const NConsoleBackdropMaterial&) = delete;
    NConsoleBackdropMaterial& operator=(const NConsoleBackdropMaterial&) = delete;
};
