#pragma once
// The game's fonts, glyph sets and HUD materials, made once at start-up by
// LoadGameFonts (from QuorvaneGame::PreLoadEngineAssets), after the engine's
// own:
//
//  - GameFont ("PressStart2P_6.uv", "Font Group"): HUD and prompt text in
//    the game's 256 x 224 frame, two line heights a line, with the game's
//    controller glyphs ("xbox_pixel", "gen_pixel") and the status glyphs
//    ("stat_glyphs").
//  - FuturaFont ("ProbaPro_40_1024.uv", the menu group): the menus' font.
//  - DemoHashtagFont (the same sheet): the demo-mode hashtag.
//  - StatusGlyphs: the status bar's 16 pictures, a 4 x 4 grid.
//
// The frame HUD materials (GameFontMaterial and the three *_Screen glyph
// materials) draw into the frame rather than the window: their binder
// answers the frame's half size and the anaglyph values, so HUD text takes
// part in the anaglyph view like the world.
//
// Main thread only, with the renderer's GL context.

#include "engine/menus/MenuMaterials.h"
#include "engine/renderer/DefaultMaterials.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/GlyphSet.h"

// A new T with its shader and textures loaded; the caller owns it.
template <class T>
T* NewHUDMaterial()
{
    return NHUDMaterialFactory::BuildHUDMaterial<T>();
}

class GameFont : public NFont {
public:
    GameFont();
};

class FuturaFont : public NFont {
public:
    FuturaFont();
};

class DemoHashtagFont : public NFont {
public:
    DemoHashtagFont();
};

class StatusGlyphs : public NGlyphSet {
public:
    // "empty", "keys", "smcubes", "bgcubes", "redaura", "blueaura",
    // "swimsuit", "toxicsuit", "boots", "gloves", "mkey", "mask", "badge",
    // "arcpass", "styxpass", "necklace": row by row, each a quarter of the
    // texture square, drawn two line heights square, half a line up.
    StatusGlyphs();
};

// The frame binder: "invHalfScreenWidth" 1/128 and "invHalfScreenHeight"
// 1/112 (half the frame, whatever the window), "xOffset" and "yOffset" 0 and
// the anaglyph values of the HUD (the full eye distance, negated; no
// silhouette fix); others as NDefaultHUDMaterial.
class FrameHUDMaterial : public NDefaultHUDMaterial {
public:
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;
};

class GameFontMaterial : public FrameHUDMaterial {
public:
    GameFontMaterial();
};

class XboxGlyphsMaterial_Screen : public FrameHUDMaterial {
public:
    XboxGlyphsMaterial_Screen();
};

class GenGlyphsMaterial_Screen : public FrameHUDMaterial {
public:
    GenGlyphsMaterial_Screen();
};

class StatusGlyphsMaterial_Screen : public FrameHUDMaterial {
public:
    StatusGlyphsMaterial_Screen();
};

class DemoHashtagFontMaterial : public NDefaultHUDMaterial {
public:
    DemoHashtagFontMaterial();
};

class FuturaFontMaterial : public NDefaultHUDMaterial_Menu {
public:
    FuturaFontMaterial();
};

// What LoadGameFonts made, in making order; deleted (each with its
// material) by ReleaseGameFonts.
struct GameFontObjects {
    NGlyphSet* xboxGlyphs = nullptr;
    NGlyphSet* genGlyphs = nullptr;
    NGlyphSet* statusGlyphs = nullptr;
    NFont* menuFont = nullptr;
    NFont* demoHashtagFont = nullptr;
    NFont* gameFont = nullptr;
};

// Sets a game HUD material's effect and element texture, with technique
// "HUD" and the engine's white modulation texture.
void SetGameHUDNames(NDefaultHUDMaterial& material, const char* effect, const char* shaderKey,
                     const char* elementTexture, const char* elementKey);

// Makes the glyph sets and fonts, the menus' font and the hashtag's in the
// menu group.
void LoadGameFonts(GameFontObjects& made, const NHashedString& menuGroup);

// Deletes the glyph sets and fonts with their materials; each pointer null
// afterwards.
void ReleaseGameFonts(GameFontObjects& fonts);
