#pragma once
// The materials of the game's own drawing in the frame:
//
//  - SpriteMaterial: the sprites of the player, the ghost and the sprite
//    entities, magenta keyed out (NPCMaterial in NPCMaterial.h is one too).
//  - WorldMaterial: a tile mesh of the room world from the tile atlas
//    "Texture_WorldTiles", magenta keyed out; each tile moves sideways per
//    eye by its own depth (the mesh's TEXCOORD1) in the anaglyph view.
//  - WipeMaterial: the door transition's black wipe, moved by its offset.
//
// Each loads its effect by key in its constructor and releases exactly that
// key in its destructor. What the shader needs beyond the material's own
// parameters (matrices, the anaglyph values) comes from the parent informants
// of the renderables drawn with it. Main thread only, with the renderer's GL
// context.

#include "engine/renderer/Material.h"

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Vector.h"

class SpriteMaterial : public NMaterial {
public:
    // "sprites.fxo" as "Sprites Shader", technique "SpriteTech".
    SpriteMaterial();
    ~SpriteMaterial() override;

    // "MaskColor" (1, 0, 1, 1); others as NMaterial.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

private:
    SpriteMaterial(const SpriteMaterial&) = delete;
    SpriteMaterial& operator=(const SpriteMaterial&) = delete;
};

// The name of the tile atlas texture a map load builds, which the world's
// material draws with.
const NHashedString& WorldTilesTextureName();

class WorldMaterial : public NMaterial {
public:
    // "world.fxo" as "World Shader", technique "WorldTech".
    WorldMaterial();
    ~WorldMaterial() override;

    // "MaskColor" (1, 0, 1, 1) and "DiffuseMap" (the texture of the key
    // "Texture_WorldTiles", so a map load's new atlas is used once the
    // cached parameters are flushed); others as NMaterial.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

private:
    WorldMaterial(const WorldMaterial&) = delete;
    WorldMaterial& operator=(const WorldMaterial&) = delete;
};

class WipeMaterial : public NMaterial {
public:
    // "wipe.fxo" as "Wipe Shader", technique "WipeTech"; offset 0.
    WipeMaterial();
    ~WipeMaterial() override;

    // "Offset": the offset; others as NMaterial.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // y moves the wipe in clip units: 0 covers the frame, -2 and 2 leave it
    // just off either edge (the door transition writes it).
    NVec4 offset;

private:
    WipeMaterial(const WipeMaterial&) = delete;
    WipeMaterial& operator=(const WipeMaterial&) = delete;
};
