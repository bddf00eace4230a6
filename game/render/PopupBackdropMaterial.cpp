// The popup notices' panel (see PopupBackdropMaterial.h).

#include "game/render/PopupBackdropMaterial.h"

#include "engine/dialogue/DialogBackdrop.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Matrix.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RendererHost.h"
#include "engine/renderer/ShaderParams.h"

namespace {

// The screen the dialogue frame's corner size is given on.
constexpr float kFrameScreenLines = 224.0f;

}  // namespace

// The effect is loaded under DialogBackdropMaterial's shader key, so this panel and the dialogue
// panel use one program. A missing "BackdropTech" is only logged: construction goes on and the
// frame texture is still loaded.
PopupBackdropMaterial::PopupBackdropMaterial()
{
    static const NHashedString TechniqueName("BackdropTech");
    NRenderer* renderer = NRenderer::GetInstance();
    if (SetTechnique(renderer->LoadShader("anag_backdrop.fxo", DialogBackdropMaterial::ShaderKey()), TechniqueName) ==
        nullptr)
        NLogger::Log("PopupBackdropMaterial: no technique \"BackdropTech\"; the popup panel draws nothing");
    // The texture goes under the dialogue panel's texture key, which is the same key the
    // destructor releases.
    renderer->LoadTexture("quor_textbox.bmp", DialogBackdropMaterial::TextureKey());
}

PopupBackdropMaterial::~PopupBackdropMaterial()
{
    // PeekInstance is used rather than GetInstance, so a material destroyed after the renderer is
    // gone releases nothing.
    if (NRenderer* renderer = NRenderer::PeekInstance()) {
        renderer->ReleaseShader(DialogBackdropMaterial::ShaderKey());
        renderer->ReleaseTexture(DialogBackdropMaterial::TextureKey());
    }
}

bool PopupBackdropMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                              NShaderParamInformant* requester)
{
    static const NHashedString WvpMat("wvpMat");
    static const NHashedString AnaglyphColor("AnaglyphColor");
    static const NHashedString AnaglyphGamma("AnaglyphGamma");
    static const NHashedString AnaglyphDesat("AnaglyphDesat");
    static const NHashedString AnaglyphDistance("AnaglyphDistance");
    static const NHashedString AnaglyphDistanceOffset("AnaglyphDistanceOffset");
    static const NHashedString AnaglyphSilhFix("AnaglyphSilhFix");

    const NRendererHost& host = NRendererHost::Get();
    // The back buffer's pixel size turns the width and height fractions into the pixel measures
    // the frame parameters take.
    const float screenWidth = float(host.GetBackBufferWidth());
    const float screenHeight = float(host.GetBackBufferHeight());
    const NHashedString& name = mapping->name;
    // Example: with widthFraction 0.5 and heightFraction 0.25, the scale maps the quad to x
    // -0.5..0.5 and y -0.25..0.25. The shift of -0.75 then puts y at -1..-0.5, which lands the
    // bottom edge on the screen's.
    if (name == WvpMat) {
        // The quad spans -1..1: scaled to the fractions, its bottom edge
        // moved onto the screen's.
        mapping->SetMatrix(MatrixMultiply(MatrixScale(NVec3(widthFraction, heightFraction, 1.0f)),
                                          MatrixTranslation(NVec3(0.0f, heightFraction - 1.0f, 0.0f))));
        return true;
    }
    // The corner size scales with the screen's height. At 720 lines it is kCornerUnits × 720 /
    // 224, about 3.2 × kCornerUnits, so the corners keep the dialogue panel's proportion. Names
    // the frame helper answers stop here.
    if (DialogBackdropMaterial::InformFrameParam(mapping, widthFraction * screenWidth, heightFraction * screenHeight,
                                                 DialogBackdropMaterial::kCornerUnits * screenHeight /
                                                     kFrameScreenLines))
        return true;
    // The effect's program is shared with the dialogue panel, which may have
    // left an eye's values in it: the merged picture takes none.
    if (name == AnaglyphColor) {
        // A zero colour takes out any eye's tint left in the shared program.
        mapping->SetVector(NVec4(0.0f, 0.0f, 0.0f, 0.0f));
        return true;
    }
    if (name == AnaglyphGamma) {
        // A gamma of 1 on every channel leaves the colours unchanged.
        mapping->SetVector(NVec4(1.0f, 1.0f, 1.0f, 1.0f));
        return true;
    }
    if (name == AnaglyphDesat) {
        mapping->SetFloat(1.0f);
        return true;
    }
    if (name == AnaglyphDistance || name == AnaglyphDistanceOffset || name == AnaglyphSilhFix) {
        mapping->SetFloat(0.0f);
        return true;
    }
    // Anything not answered above goes to the base class, including the notice's opacity.
    return NPopupBackdropMaterial::InformShaderParam(mapping, passId, requester);
}
