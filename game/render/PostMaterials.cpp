// The glow and pre-HUD materials (see PostMaterials.h).

#include "game/render/PostMaterials.h"

#include "engine/entities/EntitiesHost.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/RendererHost.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/renderer/Texture.h"
#include "game/render/MaterialSupport.h"
#include "game/render/QuorvaneSettings.h"

namespace {

// The key is made on first use. Both bloom materials load and release the one post effect under
// it.
const NHashedString& PostShaderKey()
{
    static const NHashedString Key("Post Process Shader");
    return Key;
}

const char* const kPostEffect = "post_Low.fxo";

// The render size in pixels, at least one each before the engine has one.
void RenderSize(float& width, float& height)
{
    // Each falls back to 1 when the engine reports no size yet. This keeps the divisions in
    // BloomScale and "rcpFrame" away from zero.
    const NRendererHost& host = NRendererHost::Get();
    width = host.GetBackBufferWidth() > 0 ? float(host.GetBackBufferWidth()) : 1.0f;
    height = host.GetBackBufferHeight() > 0 ? float(host.GetBackBufferHeight()) : 1.0f;
}

// "BloomScale": the blur's reach as a fraction of the picture's height, the
// width's share narrowed so the blur is as wide as it is tall.
NVec4 BloomScale(float reach)
{
    float width = 0.0f;
    float height = 0.0f;
    RenderSize(width, height);
    // Example: with reach 0.01 at 1280×720, x = 0.01 × 720 / 1280 = 0.005625 and y = 0.01. In
    // texture units the horizontal step is smaller because the picture is wider.
    return NVec4(reach * height / width, reach, 0.0f, 0.0f);
}

// The names both bloom materials answer. The one that reads the other's
// buffer answers it; the other name is claimed and left unset.
bool InformBloom(NShaderParamMapping* mapping, bool downsample)
{
    static const NHashedString PreHUDBufferName("PreHUDBuffer");
    static const NHashedString DownsampleBufferName("DownsampleBuffer");
    static const NHashedString BloomScaleName("BloomScale");
    static const NHashedString PauseOpacityName("PauseOpacity");
    // This is the same texture key the pre-HUD material hands out as "PreHUDPassBackbuffer".
    static const NTextureRef PreHUDTextureKey(NHashedString("__YOTL_PreHUD_Pass_Texture"));
    static const NTextureRef DownsampledKey(NHashedString("Downsampled Buffer"));

    const NHashedString& name = mapping->name;
    // Each buffer name returns true even when it is left unset. That way the caller never passes
    // the other material's buffer on to NMaterial.
    if (name == PreHUDBufferName) {
        if (downsample)
            mapping->SetTexture(PreHUDTextureKey);
    } else if (name == DownsampleBufferName) {
        if (!downsample)
            mapping->SetTexture(DownsampledKey);
    } else if (name == BloomScaleName) {
        const QuorvaneSettings& settings = GameSettings();
        // Downsampling and upsampling each take their own reach setting.
        mapping->SetVector(BloomScale(downsample ? settings.bloomDown : settings.bloomUp));
    } else if (name == PauseOpacityName) {
        mapping->SetFloat(MenuBackdropOpacity());
    } else {
        // Returning false lets the caller fall back to NMaterial.
        return false;
    }
    return true;
}

struct PreHUDEffect {
    const char* effect;
    const char* shaderKey;
};

// By quality, None to Ultra.
const PreHUDEffect kPreHUDEffects[QuorvanePreHUDPassMaterial::kQualityCount] = {
    {"Quorvane_FXAA_None.fxo", "Quorvane PreHUD_Pass Shader (FXAA: None)"},
    {"Quorvane_FXAA_Low.fxo", "Quorvane PreHUD_Pass Shader (FXAA: Low)"},
    {"Quorvane_FXAA_Medium.fxo", "Quorvane PreHUD_Pass Shader (FXAA: Medium)"},
    {"Quorvane_FXAA_High.fxo", "Quorvane PreHUD_Pass Shader (FXAA: High)"},
    {"Quorvane_FXAA_Ultra.fxo", "Quorvane PreHUD_Pass Shader (FXAA: Ultra)"},
};

// 0 or less is None; 1 to 3 name their level; anything else is Ultra.
int QualityIndex(int quality)
{
    // Examples: -2 gives 0, 2 gives 2, and 4 or 7 give 4 (Ultra), so the index always falls inside
    // kPreHUDEffects.
    if (quality <= 0)
        return 0;
    return quality <= 3 ? quality : QuorvanePreHUDPassMaterial::kQualityCount - 1;
}

}  // namespace

// ============================================================================
// Bloom
// ============================================================================

float GlowStrength()
{
    // No glow without the tube, nor while editing.
    const QuorvaneSettings& settings = GameSettings();
    // Glow needs both the tube on and play outside the editor; otherwise the strength is 0
    // whatever "Bloom" holds.
    const bool glow = settings.crtSim && !NEntitiesHost::Get().IsEditMode();
    return glow ? settings.bloom : 0.0f;
}

// This returns true only for "PauseOpacity" and "FadeOut"; every other name is left untouched.
bool InformPictureFinish(NShaderParamMapping* mapping)
{
    static const NHashedString PauseOpacityName("PauseOpacity");
    static const NHashedString FadeOutName("FadeOut");
    if (mapping->name == PauseOpacityName) {
        mapping->SetFloat(MenuBackdropOpacity());
    } else if (mapping->name == FadeOutName) {
        mapping->SetFloat(NRendererHost::Get().GetTitleFade());
    } else {
        return false;
    }
    return true;
}

DownsampleMaterial::DownsampleMaterial()
{
    // Both bloom materials load the same effect file and differ only by technique.
    LoadGameEffect(*this, kPostEffect, PostShaderKey(), "PostProcessDownsample");
}

DownsampleMaterial::~DownsampleMaterial()
{
    ReleaseGameEffect(PostShaderKey());
}

bool DownsampleMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                           NShaderParamInformant* requester)
{
    // The short-circuit lets bloom names win; NMaterial sees only the rest.
    return InformBloom(mapping, true) || NMaterial::InformShaderParam(mapping, passId, requester);
}

UpsampleMaterial::UpsampleMaterial()
{
    LoadGameEffect(*this, kPostEffect, PostShaderKey(), "PostProcessUpsample");
}

UpsampleMaterial::~UpsampleMaterial()
{
    ReleaseGameEffect(PostShaderKey());
}

bool UpsampleMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                         NShaderParamInformant* requester)
{
    return InformBloom(mapping, false) || NMaterial::InformShaderParam(mapping, passId, requester);
}

// ============================================================================
// The pre-HUD pass
// ============================================================================

QuorvanePreHUDPassMaterial::QuorvanePreHUDPassMaterial(int quality) : qualityIndex(QualityIndex(quality))
{
    // qualityIndex is already clamped by QualityIndex, so this row always exists.
    const PreHUDEffect& entry = kPreHUDEffects[qualityIndex];
    // Each quality has its own shader key, kept in the member because the destructor releases by
    // it.
    shaderKey = NHashedString(entry.shaderKey);
    LoadGameEffect(*this, entry.effect, shaderKey, "PreHUDPassTechnique");
    static const NHashedString SquareTechniqueName("PreHUDSquareTechnique");
    // The square technique is looked up in the shader just loaded. It stays null when loading gave
    // no default technique or the effect lacks it.
    if (defaultTechnique != nullptr && defaultTechnique->shader != nullptr)
        squareTechnique = defaultTechnique->shader->FindTechnique(SquareTechniqueName);
}

NTechnique* QuorvanePreHUDPassMaterial::GetTechniqueForPass(const NHashedString& passId)
{
    // The swap happens only when the base chose the default technique, so other per-pass choices
    // pass through. bloomPower must equal 2.0 exactly.
    NTechnique* technique = NRiftAwarePassMaterial::GetTechniqueForPass(passId);
    const bool squared = squareTechnique != nullptr && technique == defaultTechnique &&
                         GameSettings().bloomPower == 2.0f;
    return squared ? squareTechnique : technique;
}

QuorvanePreHUDPassMaterial::~QuorvanePreHUDPassMaterial()
{
    ReleaseGameEffect(shaderKey);
}

const char* QuorvanePreHUDPassMaterial::GetEffectName(int quality)
{
    // This only maps a quality to its file name; nothing is loaded.
    return kPreHUDEffects[QualityIndex(quality)].effect;
}

bool QuorvanePreHUDPassMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                                   NShaderParamInformant* requester)
{
    static const NHashedString BackbufferName("PreHUDPassBackbuffer");
    static const NHashedString UpsampledName("UpsampledBuffer");
    static const NHashedString BloomScalarName("BloomScalar");
    static const NHashedString BloomPowerName("BloomPower");
    static const NHashedString RcpFrameName("rcpFrame");
    static const NHashedString UseFXAAName("bUseFXAA");
    static const NHashedString PauseOpacityName("PauseOpacity");
    static const NHashedString FadeOutName("FadeOut");
    static const NTextureRef BackbufferKey(NHashedString("__YOTL_PreHUD_Pass_Texture"));
    static const NTextureRef UpsampledKey(NHashedString("Upsampled Buffer"));

    const QuorvaneSettings& settings = GameSettings();
    const NHashedString& name = mapping->name;
    if (name == BackbufferName) {
        mapping->SetTexture(BackbufferKey);
    } else if (name == UpsampledName) {
        mapping->SetTexture(UpsampledKey);
    } else if (name == BloomScalarName) {
        mapping->SetFloat(GlowStrength());
    } else if (name == BloomPowerName) {
        mapping->SetFloat(settings.bloomPower);
    } else if (name == RcpFrameName) {
        float width = 0.0f;
        float height = 0.0f;
        RenderSize(width, height);
        // Example: at 1280×720 this gives (0.00078125, 0.0013889), the size of one pixel in
        // texture units.
        mapping->SetVector(NVec4(1.0f / width, 1.0f / height, 0.0f, 0.0f));
    } else if (name == UseFXAAName) {
        // This is set true at every quality; whether edges are smoothed depends on the effect file
        // loaded.
        mapping->SetBool(true);
    } else if (name == PauseOpacityName || name == FadeOutName) {
        // Without the tube the picture comes finished (InformPictureFinish).
        if (settings.crtSim)
            InformPictureFinish(mapping);
        else
            mapping->SetFloat(name == PauseOpacityName ? 0.0f : 1.0f);
    } else {
        // Unmatched names go to NRiftAwarePassMaterial.
        return NRiftAwarePassMaterial::InformShaderParam(mapping, passId, requester);
    }
    return true;
}
