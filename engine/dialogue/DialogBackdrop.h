#pragma once
// The dialogue box's panel: one quad placed directly in clip space and drawn
// with the nine-slice effect "anag_backdrop.fxo" over the 32-pixel frame
// "quor_textbox.bmp", also right in the red/blue anaglyph mode.
//
// The game makes one NDialogBackdrop at start-up in its HUD backdrop group
// and files it in its named entities as "Dialog Backdrop"; the dialogue
// consumer finds it there once, keeps its handle, and every frame shows or
// hides its panel and writes the panel material's size and placement.
//
// Placement (w, h the width and height fractions of the 256 x 224 screen):
// the panel's right edge stays at x 240, its width is w x 256 units; with
// placement 0 its top edge is 16 units below the top of the screen, with
// placement 1 its bottom edge 16 units above the bottom; its height is
// h x 224 units. Any other placement leaves "wvpMat" as it was.
//
// Main thread only, with the renderer's GL context.

#include "engine/entities/Entity.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/Matrix.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Mesh.h"

class DialogBackdropMaterial : public NMaterial {
public:
    // Frame texture size and where its corners end (fraction of the size),
    // corner height in screen units, centre tiling, and the colour keyed out.
    static constexpr float kTextureSize = 32.0f;
    static constexpr float kTextureSplit = 0.25f;
    static constexpr float kCornerUnits = 8.0f;
    static constexpr float kCenterScale = 3.0f;

    // Loads "anag_backdrop.fxo" (technique "BackdropTech") and
    // "quor_textbox.bmp" under their keys.
    DialogBackdropMaterial();
    // Releases both keys.
    ~DialogBackdropMaterial() override;

    // The placement, the nine-slice measures, "BackdropOpacity" (1 with
    // "OpaqueDialogBoxes", else 0) and the game's anaglyph values; other
    // names go to the material's own answers.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // The nine-slice frame's answers for a panel of that size ("BackdropTexture",
    // "AspectRatio", "TexSize", "TexSplit", "CornerScale", "CenterScale",
    // "MaskColor"), all three lengths in one unit; false for other names.
    // Other panels drawn with the same frame answer through it too.
    static bool InformFrameParam(NShaderParamMapping* mapping, float panelWidth, float panelHeight,
                                 float cornerHeight);

    // The quad's transform for a placement; false for a placement other
    // than 0 or 1.
    static bool BuildTransform(float widthFraction, float heightFraction, int placement, NMatrix& out);

    static const NHashedString& ShaderKey();
    static const NHashedString& TextureKey();

    float widthFraction;
    float heightFraction;
    int placement;

private:
    DialogBackdropMaterial(const DialogBackdropMaterial&) = delete;
    DialogBackdropMaterial& operator=(const DialogBackdropMaterial&) = delete;
};

class DialogBackdropQuad : public NMesh {
public:
    static constexpr int kVertexCount = 4;
    static constexpr int kIndexCount = 6;

    // Positions (-1, 1), (1, 1), (-1, -1), (1, -1) with texture coordinates
    // (0, 0), (1, 0), (0, 1), (1, 1); indices 0, 2, 1, 1, 2, 3; a new
    // DialogBackdropMaterial, owned.
    DialogBackdropQuad();
    // The same quad with another panel's material, owned (the game's popup
    // panel is drawn with the same frame).
    explicit DialogBackdropQuad(NMaterial* ownedMaterial);
    // Deletes the material, then the buffers.
    ~DialogBackdropQuad() override;

private:
    DialogBackdropQuad(const DialogBackdropQuad&) = delete;
    DialogBackdropQuad& operator=(const DialogBackdropQuad&) = delete;
};

class NDialogBackdrop : public NEntity {
    DECLARE_RTTI(NDialogBackdrop, NEntity)
public:
    // A quad in the render group of that name, stored in the entity's
    // renderable component under the null name.
    explicit NDialogBackdrop(const NHashedString& renderGroup);
    // Takes the quad out of its groups and deletes it.
    ~NDialogBackdrop() override;

    // The quad and its material, as made.
    DialogBackdropQuad* GetPanel() const { return panel; }
    DialogBackdropMaterial* GetPanelMaterial() const { return panelMaterial; }

private:
    DialogBackdropQuad* panel;
    DialogBackdropMaterial* panelMaterial;
};
