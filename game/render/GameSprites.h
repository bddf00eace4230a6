#pragma once
// The game's sprites:
//
//  - QuorvaneSprite: the unit quad (-0.5..0.5, v 0 at y -0.5) every sprite
//    instance draws; the game object keeps one as its sprite template.
//  - PlayerSprite, GhostSprite: the instances of the player and of the replay
//    ghost. Each keeps every sprite sheet it has shown, by texture key, and
//    binds the current one as "DiffuseMap"; switching sheets back and forth
//    never loads a file twice and never lets go of one early.
//
// The owner binds the instance to the template (SetTemplate), gives it the
// game's SpriteMaterial, makes itself the parent informant (matrices, frame
// and the anaglyph values) and adds it to "Player Sprite Group" (the
// player's) or "World Sprites Group" (the ghost's).
//
// Main thread only, with the renderer's GL context.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/Texture.h"

class NTexture;

class QuorvaneSprite : public NMesh {
public:
    // Positions (-0.5, -0.5) (0.5, -0.5) (-0.5, 0.5) (0.5, 0.5) with texture
    // coordinates (0, 0) (1, 0) (0, 1) (1, 1); indices 0, 2, 1, 1, 2, 3.
    QuorvaneSprite();
    // Releases the buffers.
    ~QuorvaneSprite() override;

    // Draws the quad, except for an instance not ready to draw (a sheet
    // sprite whose sheet did not load).
    void RenderWith(NRenderer* renderer, NRenderableInst* instance) override;

private:
    QuorvaneSprite(const QuorvaneSprite&) = delete;
    QuorvaneSprite& operator=(const QuorvaneSprite&) = delete;
};

// What PlayerSprite and GhostSprite share.
class SheetSprite : public NRenderableInst {
public:
    // Flushes the cached parameters of the material's shader (when there is
    // a material to ask), then releases every owned texture once.
    ~SheetSprite() override;

    // "DiffuseMap": the current texture; others go to the parent informant.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // Makes the texture of the key current, loading the file under the key
    // only when this sprite has not loaded that key before. Without a
    // running renderer nothing is loaded or owned: the key is current, the
    // sprite draws nothing, and a later call with the renderer up loads it.
    void SetTexture(const char* fileName, const NHashedString& key);
    void SetTexture(const NString& fileName, const NHashedString& key) { SetTexture(fileName.c_str(), key); }
    // The current sheet is in the texture cache with a GL texture.
    bool IsSheetLoaded() const;
    // A missing sheet draws nothing rather than a black square.
    bool IsReadyToDraw() const override { return IsSheetLoaded(); }

    // The NULL name until the first SetTexture.
    NTextureRef currentTexture;
    // Keys this sprite has loaded (one reference each), with their textures.
    NUtilMap<NTexture*, NHashedString> ownedTextures;

private:
    // The current key's texture when this sprite holds a reference on it
    // (which keeps it cached), else null.
    NTexture* currentSheet = nullptr;

protected:
    SheetSprite() = default;

private:
    SheetSprite(const SheetSprite&) = delete;
    SheetSprite& operator=(const SheetSprite&) = delete;
};

class PlayerSprite : public SheetSprite {
public:
    // Shows "rozavosheetredux.bmp" as "Texture_PlayerSprite_Default".
    PlayerSprite();
};

class GhostSprite : public SheetSprite {
public:
    // Shows "rozavosheet_ghost.bmp" as "Texture_GhostSprite_Default".
    GhostSprite();
};
