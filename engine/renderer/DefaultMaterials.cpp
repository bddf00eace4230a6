// The engine's stock screen-space materials (see DefaultMaterials.h).

#include "engine/renderer/DefaultMaterials.h"

#include "engine/foundation/Clamp.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RendererHost.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/renderer/Texture.h"

namespace {

constexpr float kMenuAspect = 4.0f / 3.0f;  // the menu space is 1024 x 768
// The title picture never takes more than this share of the 4:3 area's width.
constexpr float kTitleMaxWidth = 0.9f;
// Golden-section points: the title is fully opaque at transition alpha 0.618
// while its brightness rises from 0.382 to 1.
constexpr float kTitleFadeStart = 0.381966f;
constexpr float kTitleFadeRate = 1.618034f;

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
    resourcesLoaded = true;
    NRenderer* renderer = NRenderer::GetInstance();
    NShader* shader = renderer->LoadShader(shaderFile, shaderKey);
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
        mapping->SetVector(NVec4(1.0f, 1.0f, 1.0f, 1.0f));
        return true;
    }
    if (name == xOffsetName || name == yOffsetName) {
        mapping->SetFloat(0.0f);
        return true;
    }
    if (name == invHalfScreenWidthName) {
        mapping->SetFloat(2.0f / GameWidth(NRendererHost::Get()));
        return true;
    }
    if (name == invHalfScreenHeightName) {
        mapping->SetFloat(2.0f / GameHeight(NRendererHost::Get()));
        return true;
    }
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}

// ---- NDefaultHUDMaterial_Menu ------------------------------------------------------

bool NDefaultHUDMaterial_Menu::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                                 NShaderParamInformant* requester) {
    static const NHashedString xOffsetName("xOffset");
    static const NHashedString yOffsetName("yOffset");
    static const NHashedString invHalfScreenWidthName("invHalfScreenWidth");
    static const NHashedString invHalfScreenHeightName("invHalfScreenHeight");

    const NHashedString& name = mapping->name;
    const bool menuName = name == xOffsetName || name == yOffsetName || name == invHalfScreenWidthName ||
                          name == invHalfScreenHeightName;
    if (!menuName)
        return NDefaultHUDMaterial::InformShaderParam(mapping, passId, requester);

    const NRendererHost& host = NRendererHost::Get();
    const NUIMapping& ui = host.GetUIMapping();
    if (name == invHalfScreenWidthName) {
        mapping->SetFloat(ui.scaleX);
    } else if (name == invHalfScreenHeightName) {
        mapping->SetFloat(ui.scaleY);
    } else if (name == xOffsetName) {
        float slide = host.GetMenuScrollOffset();
        const float aspect = host.GetBackBufferAspect();
        if (aspect > kMenuAspect)
            slide *= kMenuAspect / aspect;
        host.OverrideMenuXOffset(slide);
        mapping->SetFloat(ui.offsetX + slide);
    } else {
        float offset = 0.0f;
        host.OverrideMenuYOffset(offset);
        mapping->SetFloat(ui.offsetY + offset);
    }
    return true;
}

// ---- The engine's HUD materials ----------------------------------------------------

namespace {

const char* const kHUDEffect = "__YOTL_Default_HUD.fxo";
const char* const kGlyphEffect = "__YOTL_Default_Glyph.fxo";
const char* const kUnderlayEffect = "__YOTL_Default_Menu_Underlay.fxo";
const char* const kFontTexture = "Font_Tahoma_8_256.dds";
const char* const kModTexture = "mod_white.dds";

// Every HUD material of the engine shares the technique and the white
// modulation texture.
void SetHUDNames(NDefaultHUDMaterial& material, const char* effect, const char* shaderKey,
                 const char* elementTexture, const char* elementKey) {
    static const NHashedString techniqueName("HUD");
    static const NHashedString modKey("__Default_Mod");
    material.shaderFile = effect;
    material.shaderKey = NHashedString(shaderKey);
    material.techniqueName = techniqueName;
    material.elementTextureFile = elementTexture;
    material.elementTextureKey = NHashedString(elementKey);
    material.modTextureFile = kModTexture;
    material.modTextureKey = modKey;
}

}  // namespace

NDefaultFontMaterial::NDefaultFontMaterial() {
    SetHUDNames(*this, kHUDEffect, "__Default_Font Shader", kFontTexture, "__Default_Font_Tahoma_8");
}

NDefaultMenuFontMaterial::NDefaultMenuFontMaterial() {
    SetHUDNames(*this, kHUDEffect, "__Default_Font Shader", kFontTexture, "__Default_Font_Tahoma_8");
}

NXboxGlyphsMaterial::NXboxGlyphsMaterial() {
    SetHUDNames(*this, kGlyphEffect, "__Default_Glyph Shader", "xbox_dxt5.dds", "XBOX_BUTTONS_GLYPHS");
}

NXboxGlyphsMaterial_Menu::NXboxGlyphsMaterial_Menu() {
    SetHUDNames(*this, kGlyphEffect, "__Default_Glyph Shader", "xbox_dxt5.dds", "XBOX_BUTTONS_GLYPHS");
}

NGenGlyphsMaterial::NGenGlyphsMaterial() {
    SetHUDNames(*this, kGlyphEffect, "__Default_Glyph Shader", "gen_dxt5.dds", "GEN_BUTTONS_GLYPHS");
}

NGenGlyphsMaterial_Menu::NGenGlyphsMaterial_Menu() {
    SetHUDNames(*this, kGlyphEffect, "__Default_Glyph Shader", "gen_dxt5.dds", "GEN_BUTTONS_GLYPHS");
}

NUIGlyphsMaterial_Menu::NUIGlyphsMaterial_Menu() {
    SetHUDNames(*this, kGlyphEffect, "__Default_Glyph Shader", "uiglyphs.dds", "UI_GLYPHS");
}

NMenuUnderlayMaterial::NMenuUnderlayMaterial() {
    SetHUDNames(*this, kUnderlayEffect, "__Default_Menu_Underlay Shader", "menu_underlay.dds",
                "MENU_UNDERLAY_TEXTURE");
}

bool NMenuUnderlayMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                              NShaderParamInformant* requester) {
    static const NHashedString opacityColorName("OpacityColor");
    static const NHashedString texSizeName("TexSize");
    static const NHashedString texSplitName("TexSplit");
    static const NHashedString centerScaleName("CenterScale");
    // The underlay texture: 64 texels square, corners a quarter of it, the
    // centre repeated every three corner sizes.
    constexpr float kTexSize = 64.0f;
    constexpr float kTexSplit = 0.25f;
    constexpr float kCenterScale = 3.0f;

    const NHashedString& name = mapping->name;
    if (name == opacityColorName) {
        mapping->SetVector(NRendererHost::Get().GetMenuFadeColor());
        return true;
    }
    if (name == texSizeName) {
        mapping->SetFloat(kTexSize);
        return true;
    }
    if (name == texSplitName) {
        mapping->SetFloat(kTexSplit);
        return true;
    }
    if (name == centerScaleName) {
        mapping->SetFloat(kCenterScale);
        return true;
    }
    return NDefaultHUDMaterial_Menu::InformShaderParam(mapping, passId, requester);
}

// ---- Menu pictures -------------------------------------------------------------------

NMatrix ComputeMenuImageTransform(float screenAspect, float imageAspect, float scale, float x, float y,
                                  bool fitWithin) {
    // Not a finite positive aspect (a picture that did not load, a screen not
    // set up yet): collapse the quad instead of dividing into NaN.
    if (!(screenAspect > 0.0f) || !(imageAspect > 0.0f) || imageAspect > 1.0e30f || screenAspect > 1.0e30f)
        return MatrixMultiply(MatrixScale(NVec3(0.0f, 0.0f, 0.0f)), MatrixTranslation(NVec3(x, y, 0.0f)));

    const float ratio = imageAspect / screenAspect;
    float scaleX;
    float scaleY;
    if (screenAspect < kMenuAspect) {
        const float narrowing = screenAspect / kMenuAspect;
        scaleX = ratio * narrowing;
        scaleY = narrowing;
        y *= narrowing;
    } else {
        scaleX = ratio;
        scaleY = 1.0f;
        x *= kMenuAspect / screenAspect;
    }
    if (fitWithin) {
        const float width = imageAspect * scale / kTitleMaxWidth;
        if (width > 1.0f) {
            scaleX /= width;
            scaleY /= width;
        }
    }
    return MatrixMultiply(MatrixScale(NVec3(scaleX * scale, scaleY * scale, scale)),
                          MatrixTranslation(NVec3(x, y, 0.0f)));
}

NVec4 ComputeTitleOpacityColor(float transitionAlpha) {
    const float brightness = Clamp01((transitionAlpha - kTitleFadeStart) * kTitleFadeRate);
    return NVec4(brightness, brightness, brightness, Clamp01(transitionAlpha * kTitleFadeRate));
}

float GetTextureAspectRatio(const NTexture* texture) {
    if (texture == nullptr || texture->glTexture == nullptr || texture->width <= 0 || texture->height <= 0)
        return 0.0f;
    return float(texture->width) / float(texture->height);
}

namespace {

const NHashedString& TitleShaderKey() {
    static const NHashedString key("__Default_Title Shader");
    return key;
}

const NHashedString& TitleTextureKey() {
    static const NHashedString key("__Default_Title Texture");
    return key;
}

const NHashedString& CalibrationShaderKey() {
    static const NHashedString key("__Default_Calibration Shader");
    return key;
}

const NHashedString& CalibrationTextureKey() {
    static const NHashedString key("__Default_Calibration Texture");
    return key;
}

// Loads the effect under the key and picks the technique; loads the picture.
NTexture* LoadMenuPicture(NMaterial& material, const char* effect, const NHashedString& shaderKey,
                          const char* technique, const char* textureFile, const NHashedString& textureKey) {
    NRenderer* renderer = NRenderer::GetInstance();
    NShader* shader = renderer->LoadShader(effect, shaderKey);
    if (material.SetTechnique(shader, NHashedString(technique)) == nullptr)
        NLogger::Log(FormatTempString("Menu picture material: no technique \"%s\" in %s", technique, effect));
    NTexture* texture = renderer->LoadTexture(textureFile, textureKey, nullptr);
    if (GetTextureAspectRatio(texture) <= 0.0f)
        NLogger::Log(FormatTempString("Menu picture material: \"%s\" did not load; the picture is not drawn",
                                      textureFile != nullptr ? textureFile : "(no file)"));
    return texture;
}

void ReleaseMenuPicture(const NHashedString& shaderKey, const NHashedString& textureKey) {
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->ReleaseShader(shaderKey);
    renderer->ReleaseTexture(textureKey);
}

}  // namespace

// ---- NDefaultTitleScreenMaterial -----------------------------------------------------

NDefaultTitleScreenMaterial::NDefaultTitleScreenMaterial() {
    imageTexture = LoadMenuPicture(*this, "__YOTL_Default_Title.fxo", TitleShaderKey(), "TitleTech",
                                   NRendererHost::Get().GetDefaultTitleScreenTextureFilename(),
                                   TitleTextureKey());
}

NDefaultTitleScreenMaterial::~NDefaultTitleScreenMaterial() {
    ReleaseMenuPicture(TitleShaderKey(), TitleTextureKey());
}

bool NDefaultTitleScreenMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                                    NShaderParamInformant* requester) {
    static const NHashedString wvpMatName("wvpMat");
    static const NHashedString opacityColorName("OpacityColor");
    static const NHashedString titleTexName("TitleTex");

    const NHashedString& name = mapping->name;
    if (name == wvpMatName) {
        NRendererHost& host = NRendererHost::Get();
        const float scale = host.GetDefaultTitleScreenScale();
        const float offset = host.GetDefaultTitleScreenOffset();
        float titleOffset = 0.0f;
        host.OverrideMenuTitleYOffset(titleOffset);
        mapping->SetMatrix(ComputeMenuImageTransform(host.GetBackBufferAspect(), GetTextureAspectRatio(imageTexture),
                                                     scale, host.GetMenuScrollOffset(), offset + titleOffset, true));
        return true;
    }
    if (name == opacityColorName) {
        mapping->SetVector(ComputeTitleOpacityColor(NRendererHost::Get().GetMenuFadeColor().w));
        return true;
    }
    if (name == titleTexName) {
        mapping->SetTexture(TitleTextureKey());
        return true;
    }
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}

// ---- NDefaultCalibrationMaterial -----------------------------------------------------

NDefaultCalibrationMaterial::NDefaultCalibrationMaterial() {
    imageTexture = LoadMenuPicture(*this, "__YOTL_Default_Calibration.fxo", CalibrationShaderKey(),
                                   "CalibrationTech",
                                   NRendererHost::Get().GetDefaultCalibrationTextureFilename(),
                                   CalibrationTextureKey());
}

NDefaultCalibrationMaterial::~NDefaultCalibrationMaterial() {
    ReleaseMenuPicture(CalibrationShaderKey(), CalibrationTextureKey());
}

float NDefaultCalibrationMaterial::GetImageAspectRatio() { return GetTextureAspectRatio(imageTexture); }

bool NDefaultCalibrationMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                                    NShaderParamInformant* requester) {
    static const NHashedString wvpMatName("wvpMat");
    static const NHashedString opacityColorName("OpacityColor");
    static const NHashedString calibrationTexName("CalibrationTex");

    const NHashedString& name = mapping->name;
    if (name == wvpMatName) {
        NRendererHost& host = NRendererHost::Get();
        const float scale = host.GetDefaultCalibrationScale();
        const float y = host.GetDefaultCalibrationOffset();
        mapping->SetMatrix(ComputeMenuImageTransform(host.GetBackBufferAspect(), GetImageAspectRatio(), scale,
                                                     host.GetMenuScrollOffset(), y, false));
        return true;
    }
    if (name == opacityColorName) {
        mapping->SetVector(NRendererHost::Get().GetMenuFadeColor());
        return true;
    }
    if (name == calibrationTexName) {
        mapping->SetTexture(CalibrationTextureKey());
        return true;
    }
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}
