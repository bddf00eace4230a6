#pragma once
// CRTRef: an entity with one full-frame quad showing a fixed reference
// picture through the CRT chain; hidden until the console word "crtref". Its
// material loads its effect and texture by key in its constructor and
// releases exactly those in its destructor. Main thread only, with the
// renderer's GL context.

#include "engine/entities/Entity.h"
#include "engine/foundation/HashedString.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Mesh.h"

class CRTRefMaterial : public NMaterial {
public:
    // "crtref.fxo" as "CRT Reference Shader", technique "CRTRefTech", and
    // "crtref.bmp" with the palette "ntsc.pal" as "CRT Reference Texture".
    CRTRefMaterial();
    ~CRTRefMaterial() override;

    // "CRTRefTex" and "Scroll" (the game's fixed-step clock, seconds);
    // others as NMaterial.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

private:
    CRTRefMaterial(const CRTRefMaterial&) = delete;
    CRTRefMaterial& operator=(const CRTRefMaterial&) = delete;
};

// The full-target quad -1..1 with texture (0, 0) at (-1, -1), owning its
// CRTRefMaterial.
class CRTRefQuad : public NMesh {
public:
    CRTRefQuad();
    // Deletes the material, then releases the buffers.
    ~CRTRefQuad() override;

private:
    CRTRefQuad(const CRTRefQuad&) = delete;
    CRTRefQuad& operator=(const CRTRefQuad&) = delete;
};

class CRTRef : public NEntity {
    DECLARE_RTTI(CRTRef, NEntity)
public:
    // Its CRTRefQuad, under the NULL name, in "Debug Background Group".
    CRTRef();
    // Destroys the quad.
    ~CRTRef() override;
};
