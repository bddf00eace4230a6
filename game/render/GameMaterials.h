#pragma once
// The materials of the game's own drawing in the frame:
//
//  - WorldMaterial: a tile mesh of the room world from the tile atlas
//    "Texture_WorldTiles", magenta keyed out; each tile moves sideways per
//    eye by its own depth (the mesh's TEXCOORD1) in the anaglyph view.
//
// Each loads its effect by key in its constructor and releases exactly that
// key in its destructor. What the shader needs beyond the material's own
// parameters (matrices, the anaglyph values) comes from the parent informants
// of the renderables drawn with it. Main thread only, with the renderer's GL
// context.

#include "engine/renderer/Material.h"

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

