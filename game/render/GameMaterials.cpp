// The game's frame materials (see GameMaterials.h).

#include "game/render/GameMaterials.h"

#include "engine/foundation/Vector.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/renderer/Texture.h"
#include "game/render/MaterialSupport.h"

namespace {

// The colour every sprite sheet and tile set keys out: opaque magenta.
bool InformMaskColor(NShaderParamMapping* mapping)
{
    // Returns false for any other name, so callers chain it with || ahead of their own checks.
    static const NHashedString MaskColorName("MaskColor");
    if (mapping->name != MaskColorName)
        return false;
    mapping->SetVector(NVec4(1.0f, 0.0f, 1.0f, 1.0f));
    return true;
}

}  // namespace

// ============================================================================
// SpriteMaterial
// ============================================================================

namespace {

const NHashedString& SpritesShaderKey()
{
    static const NHashedString Key("Sprites Shader");
    return Key;
}

}  // namespace

SpriteMaterial::SpriteMaterial()
{
    // The effect is loaded under a shared key, and the destructor releases that same key.
    LoadGameEffect(*this, "sprites.fxo", SpritesShaderKey(), "SpriteTech");
}

SpriteMaterial::~SpriteMaterial()
{
    ReleaseGameEffect(SpritesShaderKey());
}

bool SpriteMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                       NShaderParamInformant* requester)
{
    // The mask colour is checked first; every other name goes to NMaterial.
    return InformMaskColor(mapping) || NMaterial::InformShaderParam(mapping, passId, requester);
}

// ============================================================================
// WorldMaterial
// ============================================================================

namespace {

const NHashedString& WorldShaderKey()
{
    static const NHashedString Key("World Shader");
    return Key;
}

}  // namespace

WorldMaterial::WorldMaterial()
{
    LoadGameEffect(*this, "world.fxo", WorldShaderKey(), "WorldTech");
}

WorldMaterial::~WorldMaterial()
{
    ReleaseGameEffect(WorldShaderKey());
}

// This function is not file-local, so code outside this material can name the same atlas key.
const NHashedString& WorldTilesTextureName()
{
    static const NHashedString Name("Texture_WorldTiles");
    return Name;
}

bool WorldMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                      NShaderParamInformant* requester)
{
    static const NHashedString DiffuseMapName("DiffuseMap");
    if (InformMaskColor(mapping))
        return true;
    if (mapping->name == DiffuseMapName) {
        // Built once, on the first "DiffuseMap" request, as a reference to the key; the texture is
        // not loaded here.
        static const NTextureRef Tiles(WorldTilesTextureName());
        mapping->SetTexture(Tiles);
        return true;
    }
    return NMaterial::InformShaderParam(mapping, passId, requester);
}

// ============================================================================
// WipeMaterial
// ============================================================================

namespace {

const NHashedString& WipeShaderKey()
{
    static const NHashedString Key("Wipe Shader");
    return Key;
}

}  // namespace

// The offset starts at zero in all four components before the effect is loaded.
WipeMaterial::WipeMaterial() : offset(0.0f, 0.0f, 0.0f, 0.0f)
{
    LoadGameEffect(*this, "wipe.fxo", WipeShaderKey(), "WipeTech");
}

WipeMaterial::~WipeMaterial()
{
    ReleaseGameEffect(WipeShaderKey());
}

bool WipeMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                     NShaderParamInformant* requester)
{
    static const NHashedString OffsetName("Offset");
    if (mapping->name == OffsetName) {
        // Sends whatever the public offset field holds at the moment the renderer asks for this
        // parameter.
        mapping->SetVector(offset);
        return true;
    }
    // Any name other than "Offset" goes to NMaterial.
    return NMaterial::InformShaderParam(mapping, passId, requester);
}
