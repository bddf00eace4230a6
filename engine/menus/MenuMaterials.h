#pragma once
// The menus' screen-space materials.
//
//  - NDefaultHUDMaterial_Menu: a HUD material in the 1024 x 768 menu space,
//    which the game shell's UI mapping places on the screen, shifted while the
//    menus slide. The menu font and glyph materials are its kin.
//  - NMenuUnderlayMaterial: the nine-slice panels behind menu widgets.
//  - NDefaultTitleScreenMaterial and NDefaultCalibrationMaterial: one picture
//    each, sized to the screen's aspect and placed in clip space; both fade
//    with the menus. A picture that failed to load (no GL texture, or no
//    size) has aspect ratio 0 and is placed with a zero scale, so it draws
//    nothing.
//  - NMenuBackdropMaterial: the console's backdrop material fading with the
//    menu manager's backdrop opacity.
//
// What they read of the menus (slide, fade colour, the top page's offsets)
// comes from the menu manager, menus at rest before it exists. Main thread
// only, with the renderer's GL context.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Backdrop.h"
#include "engine/renderer/DefaultMaterials.h"
#include "engine/renderer/Material.h"

class NTexture;

// ---- Menu-space HUD materials --------------------------------------------------------

// Menu space: "invHalfScreenWidth" and "invHalfScreenHeight" from the game
// shell's UI mapping; "xOffset" and "yOffset" its bars plus the menus' slide
// (narrowed by (4/3) / aspect on screens wider than 4:3) through the top
// menu's overrides. Everything else as NDefaultHUDMaterial.
class NDefaultHUDMaterial_Menu : public NDefaultHUDMaterial {
public:
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;
};

class NDefaultMenuFontMaterial : public NDefaultHUDMaterial_Menu {
public:
    NDefaultMenuFontMaterial();
};

class NXboxGlyphsMaterial_Menu : public NDefaultHUDMaterial_Menu {
public:
    NXboxGlyphsMaterial_Menu();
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

// The title picture named by the menus' host.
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

// The brightness calibration picture named by the menus' host.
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

// ---- Backdrop ------------------------------------------------------------------------

// "BackdropOpacity" is the menu manager's backdrop opacity (0 without a
// manager: no page is open); everything else as NConsoleBackdropMaterial.
class NMenuBackdropMaterial : public NConsoleBackdropMaterial {
public:
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;
};
