// The materials of the full-screen passes (see PassMaterials.h).

#include "engine/renderer/PassMaterials.h"

#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RendererHost.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/renderer/Texture.h"

namespace {

// One row of the quality table: the effect file to load and the key its shader is registered
// under, so the load and the later release use the same key.
struct PreHUDEffect {
    const char* effect;
    const char* shaderKey;
};

// By FXAA quality, 0 (None) to 4 (Ultra).
const PreHUDEffect kPreHUDEffects[NPreHUDPassMaterial::kQualityCount] = {
    {"__YOTL_FXAA_None.fxo", "__PreHUD_Pass Shader (FXAA: None)"},
    {"__YOTL_FXAA_Low.fxo", "__PreHUD_Pass Shader (FXAA: Low)"},
    {"__YOTL_FXAA_Medium.fxo", "__PreHUD_Pass Shader (FXAA: Medium)"},
    {"__YOTL_FXAA_High.fxo", "__PreHUD_Pass Shader (FXAA: High)"},
    {"__YOTL_FXAA_Ultra.fxo", "__PreHUD_Pass Shader (FXAA: Ultra)"},
};

// Keeps any int inside the table: -3 gives 0, 2 stays 2, 7 gives kQualityCount - 1 = 4. Both the
// constructor and GetEffectName index through it, so an out-of-range setting never reads past
// kPreHUDEffects.
int ClampQuality(int quality) {
    if (quality <= 0)
        return 0;
    return quality >= NPreHUDPassMaterial::kQualityCount ? NPreHUDPassMaterial::kQualityCount - 1 : quality;
}

// A function-local static, so the key is built on first use and the constructor's load and the
// destructor's release refer to the same key.
const NHashedString& FinalShaderKey() {
    static const NHashedString key("__Final_Pass Shader");
    return key;
}

// Loads the effect under the key and picks the technique, logging a missing one.
void LoadPassShader(NMaterial& material, const char* effect, const NHashedString& key, const char* technique) {
    // The shader is loaded under the key; each pass material's destructor releases that same key,
    // so every constructor call is matched by one release.
    NShader* shader = NRenderer::GetInstance()->LoadShader(effect, key);
    if (material.SetTechnique(shader, NHashedString(technique)) == nullptr)
        NLogger::Log(FormatTempString("Pass material: no technique \"%s\" in %s; the pass draws nothing",
                                      technique, effect));
}

// The identity with the given upper-left 2 x 2 block (rows).
NMatrix QuarterTurn(float m00, float m01, float m10, float m11) {
    // Starting from the identity keeps the z and w rows and the translation untouched, so only x
    // and y are mixed; elements 0, 1, 4 and 5 are the upper-left block of a row-major 4 x 4
    // matrix.
    NMatrix turn = MatrixIdentity();
    turn[0] = m00;
    turn[1] = m01;
    turn[4] = m10;
    turn[5] = m11;
    return turn;
}

}  // namespace

// ---- NRiftAwarePassMaterial ----------------------------------------------------------

bool NRiftAwarePassMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                               NShaderParamInformant* requester) {
    // Built once on the first call; after that each mapping is matched only by comparing hashed
    // names.
    static const NHashedString lensCenterName("LensCenter");
    static const NHashedString riftScaleName("Rift_Scale");
    static const NHashedString riftOffsetName("Rift_Offset");
    static const NHashedString vertScaleName("VertScale");
    static const NHashedString fovScaleName("FOVScale");
    static const NHashedString hmdWarpParamName("HmdWarpParam");

    const NHashedString& name = mapping->name;
    // A handled name returns true and the request stops here. An unmatched name falls through to
    // NShaderParamInformant, which the two pass materials below also reach after checking their
    // own names.
    if (name == lensCenterName || name == riftOffsetName) {
        mapping->SetFloat(0.0f);
        return true;
    }
    if (name == riftScaleName || name == vertScaleName || name == fovScaleName) {
        mapping->SetFloat(1.0f);
        return true;
    }
    if (name == hmdWarpParamName) {
        mapping->SetVector(NVec4(1.0f, 0.0f, 0.0f, 0.0f));
        return true;
    }
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}

// ---- NPreHUDPassMaterial -------------------------------------------------------------

NPreHUDPassMaterial::NPreHUDPassMaterial(int quality) {
    // Quality 7, for example, is clamped to 4 and loads the Ultra effect under the Ultra key.
    // shaderKey is kept so the destructor releases exactly the key that was loaded.
    const PreHUDEffect& entry = kPreHUDEffects[ClampQuality(quality)];
    shaderKey = NHashedString(entry.shaderKey);
    LoadPassShader(*this, entry.effect, shaderKey, "PreHUDPassTechnique");
}

NPreHUDPassMaterial::~NPreHUDPassMaterial() { NRenderer::GetInstance()->ReleaseShader(shaderKey); }

const char* NPreHUDPassMaterial::GetEffectName(int quality) { return kPreHUDEffects[ClampQuality(quality)].effect; }

bool NPreHUDPassMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                            NShaderParamInformant* requester) {
    static const NHashedString backbufferName("PreHUDPassBackbuffer");
    static const NHashedString rcpFrameName("rcpFrame");
    static const NHashedString useFXAAName("bUseFXAA");
    static const NHashedString fadeOutName("FadeOut");
    // Also a function-local static: the backbuffer texture reference is made once and handed to
    // every mapping that asks for it.
    static const NTextureRef backbufferKey(NHashedString("__YOTL_PreHUD_Pass_Texture"));

    const NHashedString& name = mapping->name;
    if (name == backbufferName) {
        mapping->SetTexture(backbufferKey);
        return true;
    }
    if (name == rcpFrameName) {
        const NRendererHost& host = NRendererHost::Get();
        // At least one pixel each, before the game shell has a resolution.
        const float width = host.GetBackBufferWidth() > 0 ? float(host.GetBackBufferWidth()) : 1.0f;
        const float height =
            host.GetBackBufferHeight() > 0 ? float(host.GetBackBufferHeight()) : 1.0f;
        // A 1920 x 1080 back buffer gives (0.000521, 0.000926, 0, 0), the size of one pixel in
        // texture coordinates.
        mapping->SetVector(NVec4(1.0f / width, 1.0f / height, 0.0f, 0.0f));
        return true;
    }
    if (name == useFXAAName) {
        mapping->SetBool(true);
        return true;
    }
    if (name == fadeOutName) {
        // Without a game object nothing fades: 1 is the whole picture.
        mapping->SetFloat(NRendererHost::Get().GetTitleFade());
        return true;
    }
    // Names not matched here go to NRiftAwarePassMaterial, which answers the lens values and
    // passes anything else further up.
    return NRiftAwarePassMaterial::InformShaderParam(mapping, passId, requester);
}

// ---- NFinalPassMaterial --------------------------------------------------------------

NFinalPassMaterial::NFinalPassMaterial() {
    LoadPassShader(*this, "__YOTL_Final_Pass.fxo", FinalShaderKey(), "FinalPassTechnique");
    // The table is filled once here and only read afterwards by GetTateMatrix.
    tateMatrices[0] = MatrixIdentity();
    tateMatrices[1] = QuarterTurn(0.0f, -1.0f, 1.0f, 0.0f);
    tateMatrices[2] = QuarterTurn(-1.0f, 0.0f, 0.0f, -1.0f);
    tateMatrices[3] = QuarterTurn(0.0f, 1.0f, -1.0f, 0.0f);
}

NFinalPassMaterial::~NFinalPassMaterial() { NRenderer::GetInstance()->ReleaseShader(FinalShaderKey()); }

// Example: -1 or 4 returns matrix 0, the identity, while 2 returns the half turn.
const NMatrix& NFinalPassMaterial::GetTateMatrix(int tate) const {
    // The game shell keeps "Tate" within 0..3; anything else must not index
    // past the table.
    return tate >= 0 && tate < kTateCount ? tateMatrices[tate] : tateMatrices[0];
}

bool NFinalPassMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                           NShaderParamInformant* requester) {
    static const NHashedString backbufferName("FinalPassBackbuffer");
    static const NHashedString tateMatName("tateMat");
    static const NHashedString brightnessName("Brightness");
    static const NTextureRef backbufferKey(NHashedString("__YOTL_Final_Pass_Texture"));

    const NHashedString& name = mapping->name;
    if (name == backbufferName) {
        mapping->SetTexture(backbufferKey);
        return true;
    }
    if (name == tateMatName) {
        const NRendererHost& host = NRendererHost::Get();
        // The value is read from the host every time the parameter is asked for, so a changed
        // setting shows at the next informed draw without rebuilding the material.
        mapping->SetMatrix(GetTateMatrix(host.GetTate()));
        return true;
    }
    if (name == brightnessName) {
        mapping->SetFloat(NRendererHost::Get().GetBrightnessFactor());
        return true;
    }
    return NRiftAwarePassMaterial::InformShaderParam(mapping, passId, requester);
}
