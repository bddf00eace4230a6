#pragma once
// QuorvaneUnderlayMaterial: the menu panels' material that the game hands the
// engine's menus (the game's underlay picture, faded with the menus).
//
// Main thread only, with the renderer's GL context.

#include "engine/menus/MenuMaterials.h"

// "OpacityColor" (the menus' underlay colour), "TexSize" 256, "TexSplit"
// 0.25, "CenterScale" 3; others as NDefaultHUDMaterial_Menu.
class QuorvaneUnderlayMaterial : public NDefaultHUDMaterial_Menu {
public:
    QuorvaneUnderlayMaterial();

    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;
};
