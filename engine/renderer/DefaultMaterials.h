#pragma once
// The engine's stock HUD-space materials.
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
//  - The menu variants (menu space, underlays, the title and calibration
//    pictures) live with the menus (engine/menus/MenuMaterials.h).
//
// Shaders and textures are shared by key through the renderer's caches: each
// material releases exactly the references it took.
//
// Main thread only, with the renderer's GL context.

#include "engine/foundation/HashedString.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Texture.h"

// ---- HUD materials -----------------------------------------------------------------

// The names of one of the engine's HUD materials: its effect and shader key,
// and its element texture and key. All of them share the technique "HUD"
// and the white modulation texture "mod_white.dds" under "__Default_Mod".
struct NHUDMaterialNames {
    const char* shaderFile;
    const char* shaderKey;
    const char* elementTextureFile;
    const char* elementTextureKey;
};

inline constexpr NHUDMaterialNames kDefaultFontNames = {"__YOTL_Default_HUD.fxo", "__Default_Font Shader",
                                                        "Font_Tahoma_8_256.dds", "__Default_Font_Tahoma_8"};
inline constexpr NHUDMaterialNames kXboxGlyphNames = {"__YOTL_Default_Glyph.fxo", "__Default_Glyph Shader",
                                                      "xbox_dxt5.dds", "XBOX_BUTTONS_GLYPHS"};
inline constexpr NHUDMaterialNames kGenGlyphNames = {"__YOTL_Default_Glyph.fxo", "__Default_Glyph Shader",
                                                     "gen_dxt5.dds", "GEN_BUTTONS_GLYPHS"};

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
    // palette); the results are not kept, textures are bound through their keys' slots. Once per
    // material: a second call takes no more references.
    void LoadResources();

    // Stores the names of one of the engine's HUD materials (see
    // NHUDMaterialNames); a game's own materials fill the fields instead.
    void SetEngineNames(const NHUDMaterialNames& names);

    const char* shaderFile = nullptr;  // ".fxo" effect name
    NHashedString shaderKey;
    NHashedString techniqueName;
    const char* elementTextureFile = nullptr;
    NTextureRef elementTextureKey;
    const char* modTextureFile = nullptr;
    NTextureRef modTextureKey;

private:
    bool resourcesLoaded = false;

    NDefaultHUDMaterial(const NDefaultHUDMaterial&) = delete;
    NDefaultHUDMaterial& operator=(const NDefaultHUDMaterial&) = delete;
};

class NDefaultFontMaterial : public NDefaultHUDMaterial {
public:
    NDefaultFontMaterial();
};

class NXboxGlyphsMaterial : public NDefaultHUDMaterial {
public:
    NXboxGlyphsMaterial();
};

class NGenGlyphsMaterial : public NDefaultHUDMaterial {
public:
    NGenGlyphsMaterial();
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
