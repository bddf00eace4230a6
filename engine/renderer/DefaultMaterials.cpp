// The engine's stock HUD-space materials (see DefaultMaterials.h).

#include "engine/renderer/DefaultMaterials.h"

#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RendererHost.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/ShaderParams.h"

namespace {

// The game dimensions in pixels; at least 1 each, so nothing divides by zero
// before the game shell has worked out its resolution.
float GameWidth(const NRendererHost& host) {
    return host.GetBackBufferWidth() > 0 ? float(host.GetBackBufferWidth()) : 1.0f;
}

float GameHeight(const NRendererHost& host) {
    return host.GetBackBufferHeight() > 0 ? float(host.GetBackBufferHeight()) : 1.0f;
}

}  // namespace

// ---- NDefaultHUDMaterial -----------------------------------------------------------

NDefaultHUDMaterial::NDefaultHUDMaterial() = default;

// Releases only what LoadResources asked for; a material never loaded holds no references to give
// back.
NDefaultHUDMaterial::~NDefaultHUDMaterial() {
    if (!resourcesLoaded)
        return;
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->ReleaseShader(shaderKey);
    renderer->ReleaseTexture(elementTextureKey);
    renderer->ReleaseTexture(modTextureKey);
}

void NDefaultHUDMaterial::LoadResources() {
    if (resourcesLoaded)
        return;
    // Set before loading, so a load whose technique is missing is not retried, and the destructor
    // still releases the keys that were requested.
    resourcesLoaded = true;
    NRenderer* renderer = NRenderer::GetInstance();
    NShader* shader = renderer->LoadShader(shaderFile, shaderKey);
    // A null shader or a missing technique is logged, not fatal; the textures are still requested.
    if (SetTechnique(shader, techniqueName) == nullptr)
        NLogger::Log(FormatTempString("HUD material: no technique \"%s\" in %s", techniqueName.GetString(),
                                      shaderFile != nullptr ? shaderFile : "(no effect)"));
    renderer->LoadTexture(elementTextureFile, elementTextureKey, nullptr);
    renderer->LoadTexture(modTextureFile, modTextureKey, nullptr);
}

bool NDefaultHUDMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                            NShaderParamInformant* requester) {
    static const NHashedString elemTexName("elemTex");
    static const NHashedString modTexName("modTex");
    static const NHashedString modColorName("modColor");
    static const NHashedString xOffsetName("xOffset");
    static const NHashedString yOffsetName("yOffset");
    static const NHashedString invHalfScreenWidthName("invHalfScreenWidth");
    static const NHashedString invHalfScreenHeightName("invHalfScreenHeight");

    const NHashedString& name = mapping->name;
    if (name == elemTexName) {
        mapping->SetTexture(elementTextureKey);
        return true;
    }
    if (name == modTexName) {
        mapping->SetTexture(modTextureKey);
        return true;
    }
    if (name == modColorName) {
        // White modulation and zero offsets draw the element texture unchanged and unshifted.
        mapping->SetVector(NVec4(1.0f, 1.0f, 1.0f, 1.0f));
        return true;
    }
    if (name == xOffsetName || name == yOffsetName) {
        mapping->SetFloat(0.0f);
        return true;
    }
    if (name == invHalfScreenWidthName) {
        // Example: a 1280-pixel-wide game gives 2 / 1280 = 0.0015625, one pixel's width in clip
        // units.
        mapping->SetFloat(2.0f / GameWidth(NRendererHost::Get()));
        return true;
    }
    if (name == invHalfScreenHeightName) {
        mapping->SetFloat(2.0f / GameHeight(NRendererHost::Get()));
        return true;
    }
    // Names this material does not answer go to NShaderParamInformant's handling, not to
    // NMaterial's.
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}

// ---- The engine's HUD materials ----------------------------------------------------

void NDefaultHUDMaterial::SetEngineNames(const NHUDMaterialNames& names) {
    // Statics shared by every HUD material: each uses the HUD technique and loads the same white
    // mod texture under one key.
    static const NHashedString hudTechnique("HUD");
    static const NHashedString modKey("__Default_Mod");
    shaderFile = names.shaderFile;
    // The engine names become hashed keys here; LoadResources reads these fields, so
    // SetEngineNames must run before it.
    shaderKey = NHashedString(names.shaderKey);
    techniqueName = hudTechnique;
    elementTextureFile = names.elementTextureFile;
    elementTextureKey = NHashedString(names.elementTextureKey);
    modTextureFile = "mod_white.dds";
    modTextureKey = modKey;
}

// Each subclass only picks its name set; nothing is loaded until LoadResources is called.
NDefaultFontMaterial::NDefaultFontMaterial() { SetEngineNames(kDefaultFontNames); }

NXboxGlyphsMaterial::NXboxGlyphsMaterial() { SetEngineNames(kXboxGlyphNames); }

NGenGlyphsMaterial::NGenGlyphsMaterial() { SetEngineNames(kGenGlyphNames); }
