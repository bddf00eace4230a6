#pragma once
// The engine's stock screen-space materials.
//
//  - NDefaultHUDMaterial: text and glyphs in HUD space (pixels of the game
//    picture). Subclasses only store names in their constructors: the effect,
//    its cache key and technique, the element texture (font sheet or glyph
//    atlas) and the modulation texture. NHUDMaterialFactory::BuildHUDMaterial
//    constructs one and loads those resources:
//
//        NDefaultFontMaterial* material = NHUDMaterialFactory::BuildHUDMaterial<NDefaultFontMaterial>();
//        font->material = material;
//        ...
//        delete material;  // releases the shader and both textures by key
//
//  - NDefaultHUDMaterial_Menu: the same in the 1024 x 768 menu space, which
//    the game shell's UI mapping places on the screen, shifted while the menus
//    slide.
//  - NMenuUnderlayMaterial: the nine-slice panels behind menu widgets.
//  - NDefaultTitleScreenMaterial and NDefaultCalibrationMaterial: one picture
//    each, sized to the screen's aspect and placed in clip space; both fade
//    with the menus.
//
// Shaders and textures are shared by key through the renderer's caches: each
// material releases exactly the references it took. A picture that failed to
// load (no GL texture, or no size) has aspect ratio 0 and is placed with a
// zero scale, so it draws nothing.
//
// Main thread only, with the renderer's GL context.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Material.h"

class NTexture;

// ---- HUD materials -----------------------------------------------------------------

class NDefaultHUDMaterial : public NMaterial {
public:
    // Keys at the null id, file names null: a subclass fills them in.
    NDefaultHUDMaterial();
    // Releases the shader and both textures by key when LoadResources took
    // them.
    ~NDefaultHUDMaterial() override;

    // "elemTex", "modTex" (textures by key), "modColor" (1, 1, 1, 1),
    // "xOffset" and "yOffset" (0), "invHalfScreenWidth" and
    // "invHalfScreenHeight" (2 / game width and height); others go up the
    // parent chain.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // Loads the shader and picks the technique, then loads both textures (no
    // palette); the results are not kept, textures are bound by key. Once per
    // material: a second call takes no more references.
    void LoadResources();

    const char* shaderFile = nullptr;  // ".fxo" effect name
    NHashedString shaderKey;
    NHashedString techniqueName;
    const char* elementTextureFile = nullptr;
    NHashedString elementTextureKey;
    const char* modTextureFile = nullptr;
    NHashedString modTextureKey;

private:
    bool resourcesLoaded = false;

    NDefaultHUDMaterial(const NDefaultHUDMaterial&) = delete;
    NDefaultHUDMaterial& operator=(const NDefaultHUDMaterial&) = delete;
};

// Menu space: "invHalfScreenWidth" and "invHalfScreenHeight" from the game
// shell's UI mapping; "xOffset" and "yOffset" its bars plus the menus' slide
// (narrowed by (4/3) / aspect on screens wider than 4:3) through the top
// menu's overrides. Everything else as NDefaultHUDMaterial.
class NDefaultHUDMaterial_Menu : public NDefaultHUDMaterial {
public:
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;
};

class NDefaultFontMaterial : public NDefaultHUDMaterial {
public:
    NDefaultFontMaterial();
};

class NDefaultMenuFontMaterial : public NDefaultHUDMaterial_Menu {
public:
    NDefaultMenuFontMaterial();
};

class NXboxGlyphsMaterial : public NDefaultHUDMaterial {
public:
    NXboxGlyphsMaterial();
};

class NXboxGlyphsMaterial_Menu : public NDefaultHUDMaterial_Menu {
public:
    NXboxGlyphsMaterial_Menu();
};

class NGenGlyphsMaterial : public NDefaultHUDMaterial {
public:
    NGenGlyphsMaterial();
};

class NGenGlyphsMaterial_Menu : public NDefaultHUDMaterial_Menu {
public:
    NGenGlyphsMaterial_Menu();
};

class NUIGlyphsMaterial_Menu : public NDefaultHUDMaterial_Menu {
public:
    NUIGlyphsMaterial_Menu();
};

// The menu panels: "OpacityColor" (the menus' transition colour), "TexSize"
// 64, "TexSplit" 0.25 and "CenterScale" 3 for the nine-slice evaluation;
// everything else as NDefaultHUDMaterial_Menu. Each underlay answers its own
// "wvpMat", "AspectRatio" and "CornerScale".
class NMenuUnderlayMaterial : public NDefaultHUDMaterial_Menu {
public:
    NMenuUnderlayMaterial();

    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;
};

class NHUDMaterialFactory {
public:
    // A new T with its resources loaded; the caller owns it.
    template <class T>
    static T* BuildHUDMaterial() {
        T* material = new T();
        material->LoadResources();
        return material;
    }
};

// ---- Title and calibration pictures ------------------------------------------------

// Where a menu picture goes: the -1..1 quad scaled to the picture's aspect
// (image aspect / screen aspect) times scale, then moved to (x, y) in clip
// units. Below 4:3 the picture shrinks with the screen's width (and y with
// it); above 4:3 the slide x narrows by (4/3) / aspect. With fitWithin, a
// picture wider than 0.9 of the 4:3 area (image aspect x scale / 0.9 > 1)
// shrinks to fit. A screen or image aspect of 0 or less (a picture that did
// not load) gives a zero scale at (x, y): nothing is drawn.
NMatrix ComputeMenuImageTransform(float screenAspect, float imageAspect, float scale, float x, float y,
                                  bool fitWithin);

// The title's "OpacityColor" for the menus' transition alpha: red, green and
// blue clamp((alpha - 0.381966) x 1.618034), the fourth clamp(alpha x
// 1.618034), each clamped to 0..1.
NVec4 ComputeTitleOpacityColor(float transitionAlpha);

// Width / height of a loaded texture; 0 without a texture, without a GL
// texture or without a positive size.
float GetTextureAspectRatio(const NTexture* texture);

// The title picture named by NBaseGame::GetDefaultTitleScreenTextureFilename.
class NDefaultTitleScreenMaterial : public NMaterial {
public:
    // Loads the shader, picks "TitleTech" and loads the picture.
    NDefaultTitleScreenMaterial();
    // Releases the shader and the picture by key.
    ~NDefaultTitleScreenMaterial() override;

    // "wvpMat" (the placement, fitted within 0.9 of the 4:3 width),
    // "OpacityColor" (full opacity at transition alpha 0.618, brightness
    // rising from 0.382 to 1), "TitleTex"; others go up the parent chain,
    // which may answer "ExtraScaleMat", "ExtraTransMat", "BackdropColor" and
    // "TimeIn" for the effect.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    NTexture* imageTexture = nullptr;  // held through the texture cache

private:
    NDefaultTitleScreenMaterial(const NDefaultTitleScreenMaterial&) = delete;
    NDefaultTitleScreenMaterial& operator=(const NDefaultTitleScreenMaterial&) = delete;
};

class NCalibrationImageInterface : public NMaterial {
public:
    // The picture's width / height; 0 when it did not load.
    virtual float GetImageAspectRatio() = 0;
};

// The brightness calibration picture named by
// NBaseGame::GetDefaultCalibrationTextureFilename.
class NDefaultCalibrationMaterial : public NCalibrationImageInterface {
public:
    NDefaultCalibrationMaterial();
    ~NDefaultCalibrationMaterial() override;

    float GetImageAspectRatio() override;
    // "wvpMat" (the placement, not fitted), "OpacityColor" (the transition
    // colour as it is), "CalibrationTex"; others go up the parent chain.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    NTexture* imageTexture = nullptr;  // held through the texture cache

private:
    NDefaultCalibrationMaterial(const NDefaultCalibrationMaterial&) = delete;
    NDefaultCalibrationMaterial& operator=(const NDefaultCalibrationMaterial&) = delete;
};
