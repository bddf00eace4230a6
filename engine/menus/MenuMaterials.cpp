// The menus' screen-space materials (see MenuMaterials.h).

#include "engine/menus/MenuMaterials.h"

#include "engine/foundation/Clamp.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenusHost.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RendererHost.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/renderer/Texture.h"

namespace {

// The threshold between narrow and wide screens, both here and in ComputeMenuImageTransform: a
// back buffer above 4:3 narrows the horizontal slide, while one below 4:3 shrinks the pictures.
constexpr float kMenuAspect = 4.0f / 3.0f;  // the menu space is 1024 x 768
// The title picture never takes more than this share of the 4:3 area's width.
constexpr float kTitleMaxWidth = 0.9f;
// Golden-section points: the title is fully opaque at transition alpha 0.618
// while its brightness rises from 0.382 to 1.
constexpr float kTitleFadeStart = 0.381966f;
constexpr float kTitleFadeRate = 1.618034f;

}  // namespace

// ---- NDefaultHUDMaterial_Menu ------------------------------------------------------

bool NDefaultHUDMaterial_Menu::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                                 NShaderParamInformant* requester) {
    // Each name is hashed once, on the first call; after that, every lookup only compares hashes.
    static const NHashedString xOffsetName("xOffset");
    static const NHashedString yOffsetName("yOffset");
    static const NHashedString invHalfScreenWidthName("invHalfScreenWidth");
    static const NHashedString invHalfScreenHeightName("invHalfScreenHeight");

    const NHashedString& name = mapping->name;
    const bool menuName = name == xOffsetName || name == yOffsetName || name == invHalfScreenWidthName ||
                          name == invHalfScreenHeightName;
    // Only these four names are menu-specific; every other parameter, and its return value, comes
    // from the plain HUD material.
    if (!menuName)
        return NDefaultHUDMaterial::InformShaderParam(mapping, passId, requester);

    const NRendererHost& host = NRendererHost::Get();
    const NUIMapping& ui = host.GetUIMapping();
    // PeekInstance rather than GetInstance, so drawing a menu material never creates a manager;
    // without one, the slide comes back as 0 and neither offset is overridden.
    const NMenuMgr* menus = NMenuMgr::PeekInstance();
    if (name == invHalfScreenWidthName) {
        mapping->SetFloat(ui.scaleX);
    } else if (name == invHalfScreenHeightName) {
        mapping->SetFloat(ui.scaleY);
    } else if (name == xOffsetName) {
        // On a wide screen the slide is scaled toward the 4:3 area: at 16:9 (aspect 1.778), a
        // slide of 0.4 becomes 0.4 × 1.333 / 1.778 = 0.3.
        float slide = GetMenuScrollOffset();
        const float aspect = host.GetBackBufferAspect();
        if (aspect > kMenuAspect)
            slide *= kMenuAspect / aspect;
        // The top page gets the slide by reference and may replace it; its value, not the
        // manager's, is added to the mapping's bar offset.
        if (menus != nullptr)
            menus->OverrideXOffset(slide);
        mapping->SetFloat(ui.offsetX + slide);
    } else {
        // The vertical offset has no slide of its own: it starts at 0 and only the top page's
        // override can move it.
        float offset = 0.0f;
        if (menus != nullptr)
            menus->OverrideYOffset(offset);
        mapping->SetFloat(ui.offsetY + offset);
    }
    // All four menu names are answered here, whether or not a manager exists.
    return true;
}

// ---- The menus' font and glyph materials --------------------------------------------

NDefaultMenuFontMaterial::NDefaultMenuFontMaterial() { SetEngineNames(kDefaultFontNames); }

NXboxGlyphsMaterial_Menu::NXboxGlyphsMaterial_Menu() { SetEngineNames(kXboxGlyphNames); }

NGenGlyphsMaterial_Menu::NGenGlyphsMaterial_Menu() { SetEngineNames(kGenGlyphNames); }

NUIGlyphsMaterial_Menu::NUIGlyphsMaterial_Menu() {
    // Shares the Xbox glyph effect and shader key and swaps in only the texture and its key.
    SetEngineNames({kXboxGlyphNames.shaderFile, kXboxGlyphNames.shaderKey, "uiglyphs.dds", "UI_GLYPHS"});
}

// ---- NMenuUnderlayMaterial ----------------------------------------------------------

NMenuUnderlayMaterial::NMenuUnderlayMaterial() {
    SetEngineNames({"__YOTL_Default_Menu_Underlay.fxo", "__Default_Menu_Underlay Shader", "menu_underlay.dds",
                    "MENU_UNDERLAY_TEXTURE"});
}

// Parameters not answered here fall through to NDefaultHUDMaterial_Menu, so underlays also follow
// the menus' slide and offsets.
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
        // The transition colour: white with the manager's current menu opacity as alpha, or plain
        // white when no manager exists.
        mapping->SetVector(GetMenuFadeColor());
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

    // Worked example on a 16:9 screen (aspect 1.778) with a 2:1 picture, scale 0.5 and fitWithin:
    // ratio = 1.125, giving scaleX 1.125 and scaleY 1, and x is multiplied by 0.75. Width = 2 ×
    // 0.5 / 0.9 = 1.111, so the scales become 1.0125 and 0.9. The final scale is (0.506, 0.45,
    // 0.5).
    const float ratio = imageAspect / screenAspect;
    float scaleX;
    float scaleY;
    // Narrow case, e.g. 5:4 (1.25): narrowing = 0.9375 shrinks both axes and the vertical position
    // alike, while x keeps its value.
    if (screenAspect < kMenuAspect) {
        const float narrowing = screenAspect / kMenuAspect;
        scaleX = ratio * narrowing;
        scaleY = narrowing;
        y *= narrowing;
    } else {
        scaleX = ratio;
        scaleY = 1.0f;
        // Wide case: the picture keeps its height, and only the horizontal slide is pulled in
        // toward the 4:3 area.
        x *= kMenuAspect / screenAspect;
    }
    if (fitWithin) {
        // Width is measured in units of 0.9 of the 4:3 width; pictures already within it (width ≤
        // 1) are left as they are.
        const float width = imageAspect * scale / kTitleMaxWidth;
        if (width > 1.0f) {
            scaleX /= width;
            scaleY /= width;
        }
    }
    // Both axes and z are multiplied by scale; the translation takes x and y as adjusted above,
    // without scale.
    return MatrixMultiply(MatrixScale(NVec3(scaleX * scale, scaleY * scale, scale)),
                          MatrixTranslation(NVec3(x, y, 0.0f)));
}

NVec4 ComputeTitleOpacityColor(float transitionAlpha) {
    // At alpha 0.5, brightness is (0.5 − 0.381966) × 1.618 ≈ 0.19 and the fourth component is ≈
    // 0.81. At alpha 1, brightness reaches 1.
    const float brightness = Clamp01((transitionAlpha - kTitleFadeStart) * kTitleFadeRate);
    return NVec4(brightness, brightness, brightness, Clamp01(transitionAlpha * kTitleFadeRate));
}

float GetTextureAspectRatio(const NTexture* texture) {
    // Any of these cases gives 0, which ComputeMenuImageTransform turns into a zero-size quad; a
    // 512 × 256 texture gives 2.
    if (texture == nullptr || texture->glTexture == nullptr || texture->width <= 0 || texture->height <= 0)
        return 0.0f;
    return float(texture->width) / float(texture->height);
}

namespace {

// Function-local statics, so each key is built on first use. The same key serves loading,
// releasing and the texture parameter.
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
    // A missing technique is only logged; loading continues and the picture is still requested.
    if (material.SetTechnique(shader, NHashedString(technique)) == nullptr)
        NLogger::Log(FormatTempString("Menu picture material: no technique \"%s\" in %s", technique, effect));
    NTexture* texture = renderer->LoadTexture(textureFile, textureKey, nullptr);
    // A failed picture is logged but the pointer is still returned and stored; its zero aspect
    // keeps the quad collapsed when drawn.
    if (GetTextureAspectRatio(texture) <= 0.0f)
        NLogger::Log(FormatTempString("Menu picture material: \"%s\" did not load; the picture is not drawn",
                                      textureFile != nullptr ? textureFile : "(no file)"));
    return texture;
}

// Releases by the same keys used to load, so it needs no pointer and works even when the load
// failed.
void ReleaseMenuPicture(const NHashedString& shaderKey, const NHashedString& textureKey) {
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->ReleaseShader(shaderKey);
    renderer->ReleaseTexture(textureKey);
}

}  // namespace

// ---- NDefaultTitleScreenMaterial -----------------------------------------------------

NDefaultTitleScreenMaterial::NDefaultTitleScreenMaterial() {
    // The filename comes from the menus' host; a null name is reported as "(no file)" in the log.
    imageTexture = LoadMenuPicture(*this, "__YOTL_Default_Title.fxo", TitleShaderKey(), "TitleTech",
                                   NMenusHost::Get().GetDefaultTitleScreenTextureFilename(),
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
        NMenusHost& host = NMenusHost::Get();
        const float scale = host.GetDefaultTitleScreenScale();
        const float offset = host.GetDefaultTitleScreenOffset();
        // The top page may move the title vertically; its override is added to the host's offset,
        // and it stays 0 without a manager.
        float titleOffset = 0.0f;
        if (const NMenuMgr* menus = NMenuMgr::PeekInstance())
            menus->OverrideTitleYOffset(titleOffset);
        // The slide from GetMenuScrollOffset is the x position, so the title moves with the
        // sliding menus.
        mapping->SetMatrix(ComputeMenuImageTransform(NRendererHost::Get().GetBackBufferAspect(),
                                                     GetTextureAspectRatio(imageTexture), scale,
                                                     GetMenuScrollOffset(), offset + titleOffset, true));
        return true;
    }
    if (name == opacityColorName) {
        // Only the alpha of the transition colour is used; its RGB is ignored in favour of the
        // staged fade.
        mapping->SetVector(ComputeTitleOpacityColor(GetMenuFadeColor().w));
        return true;
    }
    if (name == titleTexName) {
        // Built once, on the first call, from the texture key rather than from imageTexture, so it
        // refers to whatever the cache holds under that key.
        static const NTextureRef Texture(TitleTextureKey());
        mapping->SetTexture(Texture);
        return true;
    }
    // Unmatched names go to NShaderParamInformant's handler.
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}

// ---- NDefaultCalibrationMaterial -----------------------------------------------------

NDefaultCalibrationMaterial::NDefaultCalibrationMaterial() {
    imageTexture = LoadMenuPicture(*this, "__YOTL_Default_Calibration.fxo", CalibrationShaderKey(),
                                   "CalibrationTech",
                                   NMenusHost::Get().GetDefaultCalibrationTextureFilename(),
                                   CalibrationTextureKey());
}

NDefaultCalibrationMaterial::~NDefaultCalibrationMaterial() {
    ReleaseMenuPicture(CalibrationShaderKey(), CalibrationTextureKey());
}

// 0 when the picture did not load, which the placement turns into a quad that draws nothing.
float NDefaultCalibrationMaterial::GetImageAspectRatio() { return GetTextureAspectRatio(imageTexture); }

bool NDefaultCalibrationMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                                    NShaderParamInformant* requester) {
    static const NHashedString wvpMatName("wvpMat");
    static const NHashedString opacityColorName("OpacityColor");
    static const NHashedString calibrationTexName("CalibrationTex");

    const NHashedString& name = mapping->name;
    if (name == wvpMatName) {
        NMenusHost& host = NMenusHost::Get();
        const float scale = host.GetDefaultCalibrationScale();
        const float y = host.GetDefaultCalibrationOffset();
        // fitWithin is false, so a wide calibration picture is never shrunk to 0.9 of the 4:3
        // width.
        mapping->SetMatrix(ComputeMenuImageTransform(NRendererHost::Get().GetBackBufferAspect(),
                                                     GetImageAspectRatio(), scale, GetMenuScrollOffset(), y, false));
        return true;
    }
    if (name == opacityColorName) {
        // The transition colour goes to the shader as it is: white RGB, with alpha following the
        // menus' fade.
        mapping->SetVector(GetMenuFadeColor());
        return true;
    }
    if (name == calibrationTexName) {
        // Like the title texture: a reference looked up once by key, shared by every calibration
        // material.
        static const NTextureRef Texture(CalibrationTextureKey());
        mapping->SetTexture(Texture);
        return true;
    }
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}

// ---- NMenuBackdropMaterial -----------------------------------------------------------

bool NMenuBackdropMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                              NShaderParamInformant* requester) {
    static const NHashedString backdropOpacityName("BackdropOpacity");
    if (mapping->name == backdropOpacityName) {
        const NMenuMgr* menus = NMenuMgr::PeekInstance();
        // With a manager, the opacity is 1 while pages are open, fades only for the first or last
        // page, and the top page may override it.
        mapping->SetFloat(menus != nullptr ? menus->GetBackdropOpacity() : 0.0f);
        return true;
    }
    // Every other parameter is answered by the console backdrop material.
    return NConsoleBackdropMaterial::InformShaderParam(mapping, passId, requester);
}
