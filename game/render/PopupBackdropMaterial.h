#pragma once
// The panel behind the popup notices: the dialogue box's nine-slice frame
// ("anag_backdrop.fxo" over "quor_textbox.bmp"), drawn after the finished
// picture and before the screen-space HUD text, along the bottom of the
// screen, on the dialogue panel's quad (DialogBackdropQuad with this
// material). The popup component (engine) writes the width and height
// fractions and is the material's parent informant, which answers
// "BackdropOpacity" with the notice's fade.
//
// Main thread only, with the renderer's GL context.

#include "engine/entities/PopupComponent.h"

class PopupBackdropMaterial : public NPopupBackdropMaterial {
public:
    // Shares the dialogue panel's effect and frame texture by their keys.
    PopupBackdropMaterial();
    ~PopupBackdropMaterial() override;

    // "wvpMat" (centred, on the screen's bottom edge), the frame's measures
    // with corners as tall as the dialogue panel's on the 224-line screen,
    // and neutral anaglyph values (the panel is drawn after the eyes are
    // merged); others go to the parent informant.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

private:
    PopupBackdropMaterial(const PopupBackdropMaterial&) = delete;
    PopupBackdropMaterial& operator=(const PopupBackdropMaterial&) = delete;
};
