// The game's fonts, glyph sets and HUD materials (see GameFonts.h).

#include "game/render/GameFonts.h"

#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderParams.h"
#include "game/render/AnaglyphParams.h"

namespace {


// The frame HUD materials use the first two effects; the two menu-style font materials use the
// third.
const char* const kFontEffect = "anag_font.fxo";
const char* const kGlyphEffect = "anag_glyph.fxo";
const char* const kMenuEffect = "__YOTL_Default_HUD.fxo";

void LoadGlyphs(NFont& font, const char* file)
{
    // A failed load is only logged; the font object stays and is grouped and released as usual.
    if (!font.LoadGlyphFile(file))
        NLogger::Log(FormatTempString("Game font: \"%s\" did not load; the font draws nothing", file));
}

// Half the frame: HUD positions are pixels of the 256 x 224 frame.
constexpr float kInvHalfFrameWidth = 1.0f / 128.0f;
// Fixed reciprocals of half of 256 and half of 224, not values taken from the window size.
constexpr float kInvHalfFrameHeight = 1.0f / 112.0f;

// A glyph set of the frame: material, "Glyph Group", registered.
NGlyphSet* AddFrameGlyphSet(NGlyphSet* set, NMaterial* material, const char* family, const char* name)
{
    // The material is set before the set is grouped and registered. The family and name given here
    // are what the fonts' family maps point at, for example "xbox" and "xbox_pixel".
    static const NHashedString GlyphGroup("Glyph Group");
    set->material = material;
    NRenderer::GetInstance()->AddToRenderGroup(set, GlyphGroup);
    NGlyphSetMgr::GetInstance()->RegisterGlyphSet(set, NHashedString(family), NHashedString(name));
    return set;
}

// Takes the pointer by reference so that the caller's field is null afterwards. A null pointer
// returns at once, so a field that was never made, or was already deleted, is skipped.
template <class T>
void DeleteRenderable(T*& renderable)
{
    if (renderable == nullptr)
        return;
    // The renderable leaves every render group before it is deleted, so no group keeps a pointer
    // to it. This is skipped when no renderer exists.
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->RemoveFromAllRenderGroups(renderable);
    // The renderable's material is deleted with it, because LoadGameFonts gives each renderable
    // its own new material.
    delete renderable->material;
    renderable->material = nullptr;
    delete renderable;
    renderable = nullptr;
}

}  // namespace

void SetGameHUDNames(NDefaultHUDMaterial& material, const char* effect, const char* shaderKey,
                     const char* elementTexture, const char* elementKey)
{
    // Every game HUD material shares this technique name and this modulation key.
    static const NHashedString TechniqueName("HUD");
    static const NHashedString ModKey("__Default_Mod");
    material.shaderFile = effect;
    material.shaderKey = NHashedString(shaderKey);
    material.techniqueName = TechniqueName;
    material.elementTextureFile = elementTexture;
    material.elementTextureKey = NHashedString(elementKey);
    material.modTextureFile = "mod_white.dds";
    material.modTextureKey = ModKey;
}

// ============================================================================
// Fonts and glyphs
// ============================================================================

GameFont::GameFont() { LoadGlyphs(*this, "PressStart2P_6.uv"); }
FuturaFont::FuturaFont() { LoadGlyphs(*this, "ProbaPro_40_1024.uv"); }
DemoHashtagFont::DemoHashtagFont() { LoadGlyphs(*this, "ProbaPro_40_1024.uv"); }

StatusGlyphs::StatusGlyphs()
{
    static const char* const Names[16] = {"empty",    "keys",     "smcubes", "bgcubes",  "redaura", "blueaura",
                                          "swimsuit", "toxicsuit", "boots",   "gloves",   "mkey",    "mask",
                                          "badge",    "arcpass",  "styxpass", "necklace"};
    // Cell i sits in column i % 4 and row i / 4. For example, i = 6 ("swimsuit") gives u = 2 ×
    // 0.25 = 0.5 and v = 1 × 0.25 = 0.25, which is the third cell of the second row.
    for (int i = 0; i < 16; ++i) {
        NGlyph glyph;
        glyph.u = float(i % 4) * 0.25f;
        glyph.v = float(i / 4) * 0.25f;
        glyph.width = 0.25f;
        glyph.height = 0.25f;
        glyph.widthFactor = 2.0f;
        glyph.heightFactor = 2.0f;
        glyph.xOffsetFactor = 0.0f;
        glyph.yOffsetFactor = -0.5f;
        // Each glyph is added under its name, so the status bar looks it up by name rather than by
        // index.
        AddGlyph(glyph, NHashedString(Names[i]));
    }
}

// ============================================================================
// HUD materials
// ============================================================================

bool FrameHUDMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                         NShaderParamInformant* requester)
{
    static const NHashedString InvHalfWidthName("invHalfScreenWidth");
    static const NHashedString InvHalfHeightName("invHalfScreenHeight");
    static const NHashedString XOffsetName("xOffset");
    static const NHashedString YOffsetName("yOffset");
    const NHashedString& name = mapping->name;
    // The four frame names return true below. Only a name that matches none of them goes to the
    // anaglyph values, and then to the base class.
    if (name == InvHalfWidthName) {
        mapping->SetFloat(kInvHalfFrameWidth);
    } else if (name == InvHalfHeightName) {
        mapping->SetFloat(kInvHalfFrameHeight);
    } else if (name == XOffsetName || name == YOffsetName) {
        mapping->SetFloat(0.0f);
    } else {
        // The HUD lies in front of the world: the full eye distance, negated.
        return InformAnaglyphParam(mapping, AnaglyphStyle{-1.0f, false, true}) ||
               NDefaultHUDMaterial::InformShaderParam(mapping, passId, requester);
    }
    return true;
}

GameFontMaterial::GameFontMaterial()
{
    // Each frame material gets its own effect file, shader key, element texture file and texture
    // key.
    SetGameHUDNames(*this, kFontEffect, "Anaglyph Font Shader", "PressStart2P_6.dds", "Game Font Texture");
}

XboxGlyphsMaterial_Screen::XboxGlyphsMaterial_Screen()
{
    SetGameHUDNames(*this, kGlyphEffect, "Anaglyph Glyph Shader", "xbox_pixel.dds", "XBOX_BUTTONS_GLYPHS_PIXEL");
}

GenGlyphsMaterial_Screen::GenGlyphsMaterial_Screen()
{
    SetGameHUDNames(*this, kGlyphEffect, "Anaglyph Glyph Shader", "gen_pixel.dds", "GEN_BUTTONS_GLYPHS_PIXEL");
}

StatusGlyphsMaterial_Screen::StatusGlyphsMaterial_Screen()
{
    SetGameHUDNames(*this, kGlyphEffect, "Anaglyph Glyph Shader", "status_glyphs.dds", "STATUS_GLYPHS");
}

DemoHashtagFontMaterial::DemoHashtagFontMaterial()
{
    SetGameHUDNames(*this, kMenuEffect, "__Default_Font Shader", "ProbaPro_40_1024.dds", "FONT_ProbaPro_40_1024");
}

FuturaFontMaterial::FuturaFontMaterial()
{
    // This uses the same effect, keys and texture as DemoHashtagFontMaterial; only the base class
    // differs.
    SetGameHUDNames(*this, kMenuEffect, "__Default_Font Shader", "ProbaPro_40_1024.dds", "FONT_ProbaPro_40_1024");
}

// ============================================================================
// Start-up and shutdown
// ============================================================================

void LoadGameFonts(GameFontObjects& made, const NHashedString& menuGroup)
{
    static const NHashedString FontGroup("Font Group");
    NRenderer* renderer = NRenderer::GetInstance();

    // The three glyph sets are registered under the families "xbox", "gen" and "stat", which the
    // family maps of the menu font and the game font refer to below.
    made.xboxGlyphs =
        AddFrameGlyphSet(new NXboxGlyphs(), NewHUDMaterial<XboxGlyphsMaterial_Screen>(), "xbox", "xbox_pixel");
    made.genGlyphs =
        AddFrameGlyphSet(new NGenGlyphs(), NewHUDMaterial<GenGlyphsMaterial_Screen>(), "gen", "gen_pixel");
    made.statusGlyphs =
        AddFrameGlyphSet(new StatusGlyphs(), NewHUDMaterial<StatusGlyphsMaterial_Screen>(), "stat", "stat_glyphs");

    made.menuFont = new FuturaFont();
    made.menuFont->material = NewHUDMaterial<FuturaFontMaterial>();
    renderer->AddToRenderGroup(made.menuFont, menuGroup);
    made.menuFont->familyMap.insert(NHashedString("xbox_menu"), NHashedString("xbox"));
    made.menuFont->familyMap.insert(NHashedString("gen_menu"), NHashedString("gen"));
    // Maps "ui_menu" to the family "ui", which is not one of the three sets registered in this
    // function.
    made.menuFont->familyMap.insert(NHashedString("ui_menu"), NHashedString("ui"));

    made.demoHashtagFont = new DemoHashtagFont();
    made.demoHashtagFont->material = NewHUDMaterial<DemoHashtagFontMaterial>();
    renderer->AddToRenderGroup(made.demoHashtagFont, menuGroup);

    made.gameFont = new GameFont();
    // The game font is the only font here with a line spacing set.
    made.gameFont->lineSpacing = 2.0f;
    made.gameFont->material = NewHUDMaterial<GameFontMaterial>();
    // The game font goes into "Font Group"; the menu and hashtag fonts go into the group the
    // caller passes.
    renderer->AddToRenderGroup(made.gameFont, FontGroup);
    made.gameFont->familyMap.insert(NHashedString("xbox_pixel"), NHashedString("xbox"));
    made.gameFont->familyMap.insert(NHashedString("gen_pixel"), NHashedString("gen"));
    made.gameFont->familyMap.insert(NHashedString("stat_glyphs"), NHashedString("stat"));
}

void ReleaseGameFonts(GameFontObjects& fonts)
{
    // Each call removes one object from its groups, deletes it with its material and nulls its
    // field, so calling this twice leaves nothing more to do.
    DeleteRenderable(fonts.xboxGlyphs);
    DeleteRenderable(fonts.genGlyphs);
    DeleteRenderable(fonts.statusGlyphs);
    DeleteRenderable(fonts.demoHashtagFont);
    DeleteRenderable(fonts.menuFont);
    DeleteRenderable(fonts.gameFont);
}
