// The menu panels' material (see UnderlayMaterial.h).

#include "game/menus/UnderlayMaterial.h"

#include "engine/menus/MenuMgr.h"
#include "engine/renderer/ShaderParams.h"
#include "game/render/GameFonts.h"

QuorvaneUnderlayMaterial::QuorvaneUnderlayMaterial()
{
    // Hands the HUD helper this material's effect file, shader name, texture file and texture
    // parameter name.
    SetGameHUDNames(*this, "__YOTL_Default_Menu_Underlay.fxo", "__Default_Menu_Underlay Shader", "quor_underlay.dds",
                    "MENU_UNDERLAY_TEXTURE");
}

bool QuorvaneUnderlayMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                                 NShaderParamInformant* requester)
{
    static const NHashedString OpacityColorName("OpacityColor");
    static const NHashedString TexSizeName("TexSize");
    static const NHashedString TexSplitName("TexSplit");
    static const NHashedString CenterScaleName("CenterScale");
    const NHashedString& name = mapping->name;
    if (name == OpacityColorName) {
        // GetMenuFadeColor supplies the colour, so the panels fade together with the menus.
        mapping->SetVector(GetMenuFadeColor());
    } else if (name == TexSizeName) {
        // The game's underlay picture: 256 texels square, corners a quarter
        // of it, the centre repeated every three corner sizes.
        mapping->SetFloat(256.0f);
    } else if (name == TexSplitName) {
        // A quarter of 256 texels, so each corner is 64 texels.
        mapping->SetFloat(0.25f);
    } else if (name == CenterScaleName) {
        mapping->SetFloat(3.0f);
    } else {
        // Every handled name returns true; only names not handled here reach the base material.
        return NDefaultHUDMaterial_Menu::InformShaderParam(mapping, passId, requester);
    }
    return true;
}
