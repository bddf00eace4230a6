#pragma once
// Three small pictures beside the main chain:
//
//  - The CRT tuner: a panel (TunerBackMaterial) and a ball running a
//    Lissajous figure over it (TunerBallMaterial) on two unit quads; each
//    material places its quad itself in frame pixels ("wvpMat").
//  - QuorvaneBackdropMaterial: the flat colour of the engine's depth
//    backdrop behind the television.
//  - CRTRef: an entity with one full-frame quad showing a fixed reference
//    picture through the CRT chain; hidden until the console word "crtref".
//
// Each material loads its effect and textures by key in its constructor and
// releases exactly those in its destructor. Main thread only, with the
// renderer's GL context.

#include "engine/entities/Entity.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/TickMgr.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Mesh.h"

// Scale(size) x Translate(position) x Translate(-128, -112, 0) x
// Scale(1/128, 1/112, 1): a unit-quad corner (qx, qy) lands at frame pixel
// position + (qx size.x, qy size.y), and the 256 x 224 frame fills -1..1.
NMatrix ComputeTunerMatrix(const NVec3& position, const NVec3& size);

// The ball's place at engine time t (seconds): (184 + 14 L(ax), 120 +
// 46 L(ay), 0) with the 256-entry sine table lookup L, ay = 3t K and
// ax = (6t + 2 pi) K, K = 256 / (2 pi).
NVec3 ComputeTunerBallPosition(float seconds);

class TunerMaterial : public NMaterial {
public:
    // "tuner.fxo" as "Tuner Shader", technique "TunerTech", and both tuner
    // textures, whichever one this material shows.
    TunerMaterial();
    ~TunerMaterial() override;

    // "wvpMat" (ComputeTunerMatrix) and "DiffuseMap" (the texture field);
    // others as NMaterial.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    NHashedString texture;  // the NULL name here
    NVec3 position;         // frame pixels, top-left corner
    NVec3 size;             // frame pixels

private:
    TunerMaterial(const TunerMaterial&) = delete;
    TunerMaterial& operator=(const TunerMaterial&) = delete;
};

// The panel: "Tuner Texture (Back)" at (160, 64), 64 x 128.
class TunerBackMaterial : public TunerMaterial {
public:
    TunerBackMaterial();
};

// The ball: "Tuner Texture (Ball)", 16 x 16, moved every frame by its
// engine tick, whether or not its quad is shown.
class TunerBallMaterial : public TunerMaterial, public NTickableEngine {
public:
    TunerBallMaterial();

    // With bit 0 of the flags: the position for the engine clock now.
    void PreTick(uint8_t flags, float timeStep) override;
    void Tick(uint8_t flags, float timeStep) override {}
};

class QuorvaneBackdropMaterial : public NMaterial {
public:
    // "backdrop.fxo" as "Backdrop Shader", technique "BackdropTech"; colour
    // (0, 0, 0, 1).
    QuorvaneBackdropMaterial();
    ~QuorvaneBackdropMaterial() override;

    // "BackdropColor": the colour; others as NMaterial.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    NVec4 colour;

private:
    QuorvaneBackdropMaterial(const QuorvaneBackdropMaterial&) = delete;
    QuorvaneBackdropMaterial& operator=(const QuorvaneBackdropMaterial&) = delete;
};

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
