#pragma once
// An entity's picture:
//
//     Sprite  Name="Slime" Sheet="Sprites/slime.bmp"
//
// Reading the definition builds one NSprite bound to the game's sprite mesh
// and material, puts it into the game's sprite group and parents it to this
// component, which answers what the sprite does not: the pixel-snapped
// world-view-projection matrix (the quad drawn at the frame's size in pixels
// times the spatial scale), the animation frame's UV matrix and the
// anaglyph parameters. "Name" is the texture's cache key (letter case
// ignored), "Sheet" the file, read through the data sources like every
// texture; both must be given. The animation component reads the sheet size,
// so "Sprite" comes before "Anim" in a definition.
//
// Ownership: the entity's renderable component takes the sprite (under the
// null name) and deletes it when the entity's renderables are destroyed.
// Without a renderable component the sprite stays untextured, and this
// component deletes it when it goes. Nothing is saved.

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/ShaderParams.h"

class NSprite;

class NSpriteComponent : public NSerialComponent, public NShaderParamInformant {
    DECLARE_RTTI(NSpriteComponent, NSerialComponent)
public:
    NSpriteComponent();
    // Deletes the sprite only when no renderable component took it.
    ~NSpriteComponent() override;

    // Builds the sprite when "Name" and "Sheet" are both there, replacing one
    // built before; otherwise keeps what there is.
    void ReadDef(const NDefFileNode& node) override;
    // "Sprite"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // "AnaglyphDistance", "AnaglyphDistanceOffset", "AnaglyphColor",
    // "AnaglyphSilhFix", "AnaglyphDesat", "AnaglyphGamma", "wvpMat" and
    // "uvMat"; other names go to the parent informant.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // The sheet's width and height in pixels; (0, 0) without a textured sprite.
    NVec2 GetSheetSize() const;
    // The current animation frame's width and height in pixels (the whole
    // sheet without an animation); (1, 1) without a textured sprite.
    NVec2 GetFrameSizeInPixels() const;

    NSprite* GetSprite() const { return sprite; }

private:
    // Out of every render group, and deleted.
    void DestroySprite();

    NSprite* sprite;
    // True while the sprite is this component's to delete (no renderable
    // component took it).
    bool ownsSprite;
};
