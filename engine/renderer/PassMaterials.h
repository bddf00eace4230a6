#pragma once
// The materials of the two full-screen passes at the end of the frame.
//
//  - NPreHUDPassMaterial: the game's picture before the HUD, anti-aliased at
//    the FXAA quality of the [Video] settings and darkened by the fade-out.
//  - NFinalPassMaterial: the finished picture onto the window, with the
//    player's brightness and turned by quarter turns of the screen ("Tate").
//
// Both derive from NRiftAwarePassMaterial, which answers the lens-warp values
// of a head-mounted display with neutral values (the engine drives none); a
// game may derive its own pre-HUD material from it. The game shell creates
// them for its full-screen quads (NBaseGame::GetNewPreHUDPassMaterial,
// NBaseGame::GetNewFinalPassMaterial). Each loads its shader by key in its
// constructor and releases that key in its destructor.
//
// Main thread only, with the renderer's GL context.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Matrix.h"
#include "engine/renderer/Material.h"

class NRiftAwarePassMaterial : public NMaterial {
public:
    // No technique yet.
    NRiftAwarePassMaterial() = default;

    // "LensCenter" 0, "Rift_Scale" 1, "Rift_Offset" 0, "VertScale" 1,
    // "FOVScale" 1, "HmdWarpParam" (1, 0, 0, 0); others go up the parent chain.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;
};

class NPreHUDPassMaterial : public NRiftAwarePassMaterial {
public:
    static constexpr int kQualityCount = 5;  // None, Low, Medium, High, Ultra

    // Quality 0 or less: None; 4 or more: Ultra. Technique
    // "PreHUDPassTechnique" in every case.
    explicit NPreHUDPassMaterial(int quality);
    ~NPreHUDPassMaterial() override;

    // "PreHUDPassBackbuffer" (the pre-HUD target's colour texture by key),
    // "rcpFrame" (1 / game width, 1 / game height), "bUseFXAA" (true at every
    // quality), "FadeOut" (the game object's title fade value); others as
    // NRiftAwarePassMaterial.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // The effect name of a quality, clamped to the table.
    static const char* GetEffectName(int quality);

    NHashedString shaderKey;

private:
    NPreHUDPassMaterial(const NPreHUDPassMaterial&) = delete;
    NPreHUDPassMaterial& operator=(const NPreHUDPassMaterial&) = delete;
};

class NFinalPassMaterial : public NRiftAwarePassMaterial {
public:
    static constexpr int kTateCount = 4;

    NFinalPassMaterial();
    ~NFinalPassMaterial() override;

    // "FinalPassBackbuffer" (the final target's colour texture by key),
    // "tateMat" (the rotation of the [Video] "Tate" setting), "Brightness"
    // (the game shell's brightness exponent); others as
    // NRiftAwarePassMaterial.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // The rotation for a "Tate" value; a value outside 0..3 gets the
    // unturned matrix 0.
    const NMatrix& GetTateMatrix(int tate) const;

    // Row-major, by "Tate": 0 the identity, then quarter turns of the picture
    // clockwise (1), half (2) and counter-clockwise (3).
    NMatrix tateMatrices[kTateCount];

private:
    NFinalPassMaterial(const NFinalPassMaterial&) = delete;
    NFinalPassMaterial& operator=(const NFinalPassMaterial&) = delete;
};
