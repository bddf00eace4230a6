#pragma once
// Townsfolk share one sprite material, NPCMaterial (a SpriteMaterial whose
// default technique is the NPC effect's), and each draws through its own
// NPCMaterialInst carrying the three colours its sheet's pure red, green and
// blue texels take. The NPC behaviour makes the shared material with the
// first NPC, binds each instance to it (SetTemplate) and writes the colours.
//
// Main thread only, with the renderer's GL context.

#include "engine/foundation/Vector.h"
#include "engine/renderer/Material.h"
#include "game/render/GameMaterials.h"

class NPCMaterial : public SpriteMaterial {
public:
    // The sprite material's construction, then "npc.fxo" as "NPC Shader"
    // with technique "NPCTech" as the default; both shaders stay referenced.
    NPCMaterial();
    // Releases "NPC Shader", then the sprite material releases its own.
    ~NPCMaterial() override;

    // One reference on "NPC Shader" beside the materials' (loaded if need
    // be), and its release: a holder keeps the effect compiled while no
    // townsfolk is about.
    static void HoldEffect();
    static void ReleaseHeldEffect();
};

class NPCMaterialInst : public NMaterialInst {
public:
    // The three colours opaque black; no template.
    NPCMaterialInst();

    // "RedColor", "GreenColor", "BlueColor", and the anaglyph values of an
    // NPC: half the eye distance, with silhouette fix, desaturation and
    // gamma fixed at zero; others go up the parent chain.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    NVec4 redColor;
    NVec4 greenColor;
    NVec4 blueColor;
};
