#pragma once
// NSprite: the renderable instance of one entity's picture. It is bound to
// the game's sprite mesh template and drawn with the game's sprite material
// (both chosen by the game object), and adds its own texture, which it hands
// to the shader as "DiffuseMap". Everything else it is asked goes up its
// parent informant chain (the sprite component answers the matrices).
//
// The texture is shared through the texture cache by key: the sprite holds
// one reference to the key it was given last and gives it back when the
// texture changes or the sprite is destroyed.
//
// Main thread only; setting a texture needs the renderer's GL context.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/Texture.h"

class NSprite : public NRenderableInst {
public:
    // No material, no template, no texture.
    NSprite();
    // Flushes the cached parameters of its material's shader and releases
    // its texture reference.
    ~NSprite() override;

    // "DiffuseMap": the texture registered under the sprite's key; other
    // names go to the parent informant.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // Loads (or references) the file under key and keeps it; the reference
    // held before is released afterwards, so setting the same key again
    // never reloads the file.
    virtual void SetTexture(const NString& fileName, const NHashedString& key);

    // Width and height in pixels; (0, 0) without a texture or when its file
    // could not be read.
    NVec2 GetTextureSize() const;

    NTextureRef textureKey;
    NTexture* texture;  // a counted reference in the texture cache, or null

private:
    NSprite(const NSprite&) = delete;
    NSprite& operator=(const NSprite&) = delete;
};
