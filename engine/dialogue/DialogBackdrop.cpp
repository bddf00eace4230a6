// The dialogue backdrop entity, its quad and its material (see
// DialogBackdrop.h).

#include "engine/dialogue/DialogBackdrop.h"

#include <cstdint>

#include "engine/dialogue/DialogueHost.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/renderer/Texture.h"

namespace {

// Screen size in the units the panel is measured in. InformShaderParam multiplies the width and
// height fractions by these, so the frame's aspect ratio and corner scale come out in the same
// unit as kCornerUnits. For example, fractions 0.875 and 0.25 give a panel of 224 x 56.
constexpr float kScreenWidth = 256.0f;
constexpr float kScreenHeight = 224.0f;
// The panel's right edge, as a fraction of the half-width from the centre.
constexpr float kRightEdge = 0.875f;
// The gap to the top or bottom edge of the screen: 16 of the 112 units of
// the half-height.
constexpr float kEdgeGap = 1.0f / 7.0f;

}  // namespace

// ---- DialogBackdropMaterial ------------------------------------------------------

const NHashedString& DialogBackdropMaterial::ShaderKey()
{
    // A function-local static is built once on first use, so the constructor's load and the
    // destructor's release name the very same key object.
    static const NHashedString key("Anaglyph Backdrop Shader");
    return key;
}

const NHashedString& DialogBackdropMaterial::TextureKey()
{
    static const NHashedString key("__Default_HUD_Backdrop Texture");
    return key;
}

// The fractions start at 0. Until the consumer writes them, the transform scales the quad to
// nothing, and the frame's divisions by the panel height are guarded to 0.
DialogBackdropMaterial::DialogBackdropMaterial() : widthFraction(0.0f), heightFraction(0.0f), placement(0)
{
    static const NHashedString techniqueName("BackdropTech");
    NRenderer* renderer = NRenderer::GetInstance();
    // The shader is loaded under ShaderKey and the destructor releases that key, so each material
    // pairs one load with one release.
    NShader* shader = renderer->LoadShader("anag_backdrop.fxo", ShaderKey());
    // A missing technique is only logged; construction goes on and the texture is still loaded.
    if (SetTechnique(shader, techniqueName) == nullptr)
        NLogger::Log("DialogBackdropMaterial: no technique \"BackdropTech\"; the dialogue panel draws nothing");
    renderer->LoadTexture("quor_textbox.bmp", TextureKey());
}

DialogBackdropMaterial::~DialogBackdropMaterial()
{
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->ReleaseShader(ShaderKey());
    renderer->ReleaseTexture(TextureKey());
}

bool DialogBackdropMaterial::BuildTransform(float widthFraction, float heightFraction, int placement, NMatrix& out)
{
    // Worked example for w 0.5, h 0.25. Placement 0 gives shiftY 1 - 0.25 - 1/7 ≈ 0.607, so the
    // top edge sits at 0.25 + 0.607 ≈ 0.857, which is 16 of 112 units below 1. The x shift of
    // 0.375 puts the right edge at 0.5 + 0.375 = 0.875, for any w.
    float shiftY = 0.0f;
    if (placement == 0)
        shiftY = 1.0f - heightFraction - kEdgeGap;
    else if (placement == 1)
        shiftY = heightFraction - 1.0f + kEdgeGap;
    else
        return false;
    // Scaled first, then moved; the right edge stays put.
    out = MatrixMultiply(MatrixMultiply(MatrixScale(NVec3(widthFraction, heightFraction, 1.0f)),
                                        MatrixTranslation(NVec3(0.0f, shiftY, 0.0f))),
                         MatrixTranslation(NVec3(kRightEdge - widthFraction, 0.0f, 0.0f)));
    return true;
}

bool DialogBackdropMaterial::InformFrameParam(NShaderParamMapping* mapping, float panelWidth, float panelHeight,
                                              float cornerHeight)
{
    static const NHashedString BackdropTexture("BackdropTexture");
    static const NHashedString AspectRatio("AspectRatio");
    static const NHashedString TexSize("TexSize");
    static const NHashedString TexSplit("TexSplit");
    static const NHashedString CornerScale("CornerScale");
    static const NHashedString CenterScale("CenterScale");
    static const NHashedString MaskColor("MaskColor");

    const NHashedString& name = mapping->name;
    // A panel not sized yet has no height: no division by zero reaches the
    // shader.
    static const NTextureRef Texture(TextureKey());
    // The texture reference is a function static made on the first call, bound to TextureKey. For
    // a 224 x 56 panel, AspectRatio is 4 and CornerScale is 8 / 56 ≈ 0.143.
    if (name == BackdropTexture)
        mapping->SetTexture(Texture);
    else if (name == AspectRatio)
        mapping->SetFloat(panelHeight > 0.0f ? panelWidth / panelHeight : 0.0f);
    else if (name == TexSize)
        mapping->SetFloat(kTextureSize);
    else if (name == TexSplit)
        mapping->SetFloat(kTextureSplit);
    else if (name == CornerScale)
        mapping->SetFloat(panelHeight > 0.0f ? cornerHeight / panelHeight : 0.0f);
    else if (name == CenterScale)
        mapping->SetFloat(kCenterScale);
    else if (name == MaskColor)
        mapping->SetVector(NVec4(1.0f, 0.0f, 1.0f, 1.0f));
    else
        return false;
    return true;
}

bool DialogBackdropMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                               NShaderParamInformant* requester)
{
    static const NHashedString WvpMat("wvpMat");
    static const NHashedString BackdropOpacity("BackdropOpacity");
    static const NHashedString AnaglyphDistance("AnaglyphDistance");
    static const NHashedString AnaglyphDistanceOffset("AnaglyphDistanceOffset");
    static const NHashedString AnaglyphColor("AnaglyphColor");
    static const NHashedString AnaglyphSilhFix("AnaglyphSilhFix");
    static const NHashedString AnaglyphDesat("AnaglyphDesat");
    static const NHashedString AnaglyphGamma("AnaglyphGamma");

    const NHashedString& name = mapping->name;
    // The answer is true even when BuildTransform refuses the placement. The matrix is then not
    // set and the base material is not asked, so "wvpMat" keeps its last value.
    if (name == WvpMat) {
        NMatrix transform;
        if (BuildTransform(widthFraction, heightFraction, placement, transform))
            mapping->SetMatrix(transform);
        return true;
    }
    // Frame names are tried only after "wvpMat", and before the dialogue and anaglyph names.
    // Anything none of them claims falls through to NMaterial at the end.
    if (InformFrameParam(mapping, widthFraction * kScreenWidth, heightFraction * kScreenHeight, kCornerUnits))
        return true;

    if (name == BackdropOpacity) {
        // Opacity comes from the host each time it is asked. A host answering false makes the
        // backdrop 0.
        mapping->SetFloat(NDialogueHost::Get().GetOpaqueDialogBoxes() ? 1.0f : 0.0f);
        return true;
    }
    if (name == AnaglyphSilhFix) {
        mapping->SetFloat(0.0f);
        return true;
    }
    NEntitiesHost& host = NEntitiesHost::Get();
    if (name == AnaglyphDistance) {
        // The host's distance is halved and negated; a distance of 2 becomes -1.
        mapping->SetFloat(-0.5f * host.HACK_GetAnaglyphDistance());
        return true;
    }
    if (name == AnaglyphDistanceOffset) {
        mapping->SetFloat(host.HACK_GetAnaglyphDistanceOffset());
        return true;
    }
    if (name == AnaglyphColor) {
        mapping->SetVector(host.HACK_GetAnaglyphColor());
        return true;
    }
    if (name == AnaglyphDesat) {
        mapping->SetFloat(host.HACK_GetAnaglyphDesat());
        return true;
    }
    if (name == AnaglyphGamma) {
        mapping->SetVector(host.HACK_GetAnaglyphGamma());
        return true;
    }

    return NMaterial::InformShaderParam(mapping, passId, requester);
}

// ---- DialogBackdropQuad ------------------------------------------------------------

DialogBackdropQuad::DialogBackdropQuad() : DialogBackdropQuad(new DialogBackdropMaterial()) {}

DialogBackdropQuad::DialogBackdropQuad(NMaterial* ownedMaterial)
{
    // A refused mesh is only logged. The material is still stored below, so the destructor deletes
    // it either way.
    if (!BuildClipQuadMesh(this, 0.0f))
        NLogger::Log("DialogBackdropQuad: the quad's buffers were refused; it draws nothing");
    material = ownedMaterial;
}

DialogBackdropQuad::~DialogBackdropQuad()
{
    // The material goes before the buffers, and the pointer is nulled after the delete.
    delete material;
    material = nullptr;
    ReleaseBuffers();
}

// ---- NDialogBackdrop -----------------------------------------------------------------

NDialogBackdrop::NDialogBackdrop(const NHashedString& renderGroup)
    : panel(nullptr), panelMaterial(new DialogBackdropMaterial())
{
    NRenderableComponent* renderables = AddComponent<NRenderableComponent>();
    // The quad is handed panelMaterial and deletes it in its own destructor. This entity keeps
    // only a borrowed pointer for GetPanelMaterial and never deletes it.
    panel = new DialogBackdropQuad(panelMaterial);
    NRenderer::GetInstance()->AddToRenderGroup(panel, renderGroup);
    // The quad is handed to the renderable component, whose DestroyRenderables the destructor
    // calls.
    renderables->SetRenderable(panel, NHashedString());
}

NDialogBackdrop::~NDialogBackdrop()
{
    // Without a renderable component, nothing is released here.
    if (NRenderableComponent* renderables = GetComponent<NRenderableComponent>())
        renderables->DestroyRenderables();
}
