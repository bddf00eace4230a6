// The per-entity sprite renderable (see Sprite.h).

#include "engine/renderer/Sprite.h"

#include "engine/renderer/Material.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"

NSprite::NSprite() : texture(nullptr) {}

NSprite::~NSprite() {
    // The shader's cached values may still point at this sprite's texture.
    if (NMaterialInterface* spriteMaterial = GetMaterial()) {
        // The empty pass id asks the material for its default technique, whose shader may still
        // hold this sprite's texture.
        NTechnique* technique = spriteMaterial->GetTechniqueForPass(NHashedString());
        // The flush is skipped once the renderer is gone, for example when sprites outlive it at
        // shutdown.
        if (technique != nullptr && technique->shader != nullptr && NRenderer::PeekInstance() != nullptr)
            technique->shader->FlushParams();
    }
    // Goes through PeekInstance and not NRenderer::ReleaseTexture. That path calls
    // NTexMgr::GetInstance, which would create a new, empty cache after it had been destroyed.
    if (texture != nullptr && NTexMgr::PeekInstance() != nullptr)
        NTexMgr::GetInstance()->ReleaseTexture(textureKey);
    texture = nullptr;
}

bool NSprite::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                NShaderParamInformant* requester) {
    // Hashed once, on the first call.
    static const NHashedString DiffuseMapName("DiffuseMap");
    if (mapping->name == DiffuseMapName) {
        // The shader gets the texture through the key's shared slot, so it sees whatever the cache
        // currently publishes under that key.
        mapping->SetTexture(textureKey);
        return true;
    }
    return NRenderableInst::InformShaderParam(mapping, passId, requester);
}

void NSprite::SetTexture(const NString& fileName, const NHashedString& key) {
    const NHashedString oldKey = textureKey;
    NTexture* const oldTexture = texture;
    // The new reference first: with the same key the count never reaches 0.
    textureKey = key;
    // With the same key, LoadTexture raises the count from 1 to 2 and the release below brings it
    // back to 1. The file is not read again and the texture is never deleted in between.
    texture = NRenderer::GetInstance()->LoadTexture(fileName.c_str(), key);
    if (oldTexture != nullptr)
        NRenderer::GetInstance()->ReleaseTexture(oldKey);
}

NVec2 NSprite::GetTextureSize() const {
    // A texture object exists even when its file could not be read, so its size, not the pointer,
    // decides the result.
    if (texture == nullptr || texture->width < 1 || texture->height < 1)
        return NVec2(0.0f, 0.0f);
    return NVec2(float(texture->width), float(texture->height));
}
