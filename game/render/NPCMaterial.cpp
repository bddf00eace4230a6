// The townsfolk's palette-swap material (see NPCMaterial.h).

#include "game/render/NPCMaterial.h"

#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderParams.h"
#include "game/render/AnaglyphParams.h"
#include "game/render/MaterialSupport.h"

namespace {

const char* const kNPCEffect = "npc.fxo";

const NHashedString& NPCShaderKey()
{
    // A function-local static builds the key on first use, so it never depends on the order of
    // static initialisation.
    static const NHashedString Key("NPC Shader");
    return Key;
}

}  // namespace

NPCMaterial::NPCMaterial()
{
    // The SpriteMaterial base is already constructed here, so this reference on "NPC Shader" comes
    // on top of the base's own shader.
    LoadGameEffect(*this, kNPCEffect, NPCShaderKey(), "NPCTech");
}

NPCMaterial::~NPCMaterial()
{
    // Balances the LoadGameEffect of the constructor: one release for each material built.
    ReleaseGameEffect(NPCShaderKey());
}

void NPCMaterial::HoldEffect()
{
    // Uses GetInstance, so it needs a renderer; each call adds one reference that only one
    // ReleaseHeldEffect drops.
    NRenderer::GetInstance()->LoadShader(kNPCEffect, NPCShaderKey());
}

void NPCMaterial::ReleaseHeldEffect()
{
    ReleaseGameEffect(NPCShaderKey());
}

// Colour channels zero with alpha 1.
NPCMaterialInst::NPCMaterialInst()
    : redColor(0.0f, 0.0f, 0.0f, 1.0f), greenColor(0.0f, 0.0f, 0.0f, 1.0f), blueColor(0.0f, 0.0f, 0.0f, 1.0f)
{
}

bool NPCMaterialInst::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                        NShaderParamInformant* requester)
{
    static const NHashedString RedColorName("RedColor");
    static const NHashedString GreenColorName("GreenColor");
    static const NHashedString BlueColorName("BlueColor");
    const NHashedString& name = mapping->name;
    if (name == RedColorName) {
        mapping->SetVector(redColor);
        return true;
    }
    if (name == GreenColorName) {
        mapping->SetVector(greenColor);
        return true;
    }
    if (name == BlueColorName) {
        mapping->SetVector(blueColor);
        return true;
    }
    // Checked in order: the three colours, then the NPC anaglyph values, then the base informant
    // with the pass and requester.
    return InformAnaglyphParam(mapping, AnaglyphStyle{0.5f, false, false}) ||
           NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}
