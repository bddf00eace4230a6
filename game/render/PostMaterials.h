#pragma once
// The glow and the last full-screen pass before the HUD:
//
//  - DownsampleMaterial: the pre-HUD picture shrunk into "Downsampled Buffer".
//  - UpsampleMaterial: that buffer blurred into "Upsampled Buffer", as wide
//    as the picture and as tall as the shrunk buffer.
//  - QuorvanePreHUDPassMaterial: the pre-HUD picture with the glow mixed in,
//    anti-aliased at one of five qualities, dimmed for pauses and faded for
//    the title screen.
//
// Each loads its effect by key and releases it again; every value is read
// when the renderer asks. Main thread only, with the renderer's GL context.

#include "engine/foundation/HashedString.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/PassMaterials.h"

// The glow's share in the picture ("BloomScalar"): "Bloom" while the tube is
// shown outside the editor, otherwise 0 (no glow, and its passes are idle).
float GlowStrength();

// The finish of the picture without the tube, which its own pass applies
// (the pre-HUD pass then leaves it as it is): "PauseOpacity" (dimmed while a
// menu covers the game) and "FadeOut" (the title's fade). Whether the name
// was one of them.
bool InformPictureFinish(NShaderParamMapping* mapping);

class DownsampleMaterial : public NMaterial {
public:
    DownsampleMaterial();
    ~DownsampleMaterial() override;

    // "PreHUDBuffer", "BloomScale" (BloomDown), "PauseOpacity";
    // "DownsampleBuffer" is recognised and left unset.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;
};

class UpsampleMaterial : public NMaterial {
public:
    UpsampleMaterial();
    ~UpsampleMaterial() override;

    // "DownsampleBuffer", "BloomScale" (BloomUp), "PauseOpacity";
    // "PreHUDBuffer" is recognised and left unset.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;
};

class QuorvanePreHUDPassMaterial : public NRiftAwarePassMaterial {
public:
    static constexpr int kQualityCount = 5;  // None, Low, Medium, High, Ultra

    // Quality 0 or less: None; 1 to 3: Low, Medium, High; anything else:
    // Ultra. Technique "PreHUDPassTechnique", and "PreHUDSquareTechnique"
    // for the default glow power.
    explicit QuorvanePreHUDPassMaterial(int quality);
    ~QuorvanePreHUDPassMaterial() override;

    // The square technique while "BloomPower" is 2 (the same picture for
    // less: the general power would cost every pixel), else the general one.
    NTechnique* GetTechniqueForPass(const NHashedString& passId) override;

    // "PreHUDPassBackbuffer", "UpsampledBuffer", "BloomScalar", "BloomPower",
    // "rcpFrame", "bUseFXAA", "PauseOpacity", "FadeOut"; others as
    // NRiftAwarePassMaterial.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // The effect file of a quality.
    static const char* GetEffectName(int quality);

    // Whether it anti-aliases (a quality above None).
    bool Antialiases() const { return qualityIndex > 0; }

    NHashedString shaderKey;
    int qualityIndex = 0;  // 0 (None) to kQualityCount - 1
    NTechnique* squareTechnique = nullptr;  // the effect's; null if it has none

private:
    QuorvanePreHUDPassMaterial(const QuorvanePreHUDPassMaterial&) = delete;
    QuorvanePreHUDPassMaterial& operator=(const QuorvanePreHUDPassMaterial&) = delete;
};
