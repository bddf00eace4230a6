// The game's sprite template and sprite instances (see GameSprites.h).

#include "game/render/GameSprites.h"

#include "engine/foundation/Log.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/VertexStream.h"

// ============================================================================
// QuorvaneSprite
// ============================================================================

QuorvaneSprite::QuorvaneSprite()
{
    static const float Positions[4][3] = {
        {-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
    static const float TexCoords[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    static const uint16_t Indices[6] = {0, 2, 1, 1, 2, 3};
    NVertStr streams[2];
    streams[0] = {Positions, 12, STREAM_USAGE_POSITION, false};
    streams[1] = {TexCoords, 8, STREAM_USAGE_TEXCOORD0, false};
    primitiveType = MESH_PRIMITIVE_TRIANGLES;
    if (!CreateBuffers(streams, 2, 4, Indices, 6))
        NLogger::Log("QuorvaneSprite: the renderer refused the sprite quad; sprites draw nothing");
}

QuorvaneSprite::~QuorvaneSprite()
{
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->RemoveFromAllRenderGroups(this);
    ReleaseBuffers();
}

void QuorvaneSprite::RenderWith(NRenderer* renderer, NRenderableInst* instance)
{
    if (instance != nullptr && !instance->IsReadyToDraw())
        return;
    NMesh::RenderWith(renderer, instance);
}

// ============================================================================
// SheetSprite
// ============================================================================

SheetSprite::~SheetSprite()
{
    // The shader's cached values may still name this sprite's sheet. A
    // sprite that never got a material or a template has nothing to flush.
    NMaterialInterface* spriteMaterial = GetMaterial();
    NTechnique* technique = spriteMaterial != nullptr ? spriteMaterial->GetTechniqueForPass(NHashedString()) : nullptr;
    if (technique != nullptr && technique->shader != nullptr && NRenderer::PeekInstance() != nullptr)
        technique->shader->FlushParams();

    NRenderer* renderer = NRenderer::PeekInstance();
    for (NUtilMapIter<NTexture*, NHashedString> it(ownedTextures); it.isValid(); it.next()) {
        if (renderer != nullptr)
            renderer->ReleaseTexture(it.current->key);
    }
    ownedTextures.clear();
}

bool SheetSprite::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                    NShaderParamInformant* requester)
{
    static const NHashedString DiffuseMapName("DiffuseMap");
    if (mapping->name == DiffuseMapName) {
        mapping->SetTexture(currentTexture);
        return true;
    }
    return NRenderableInst::InformShaderParam(mapping, passId, requester);
}

void SheetSprite::SetTexture(const char* fileName, const NHashedString& key)
{
    currentTexture = key;
    if (const NUtilMapNode<NTexture*, NHashedString>* owned = ownedTextures.findDeleteNode(key)) {
        currentSheet = owned->value;
        return;
    }
    currentSheet = nullptr;
    // Game objects built before the renderer (the rules' tests) have no GL
    // to make a texture in; the sheet loads once a call finds it running.
    NRenderer* renderer = NRenderer::PeekInstance();
    if (renderer == nullptr || !renderer->IsInitialised())
        return;
    // A sheet that does not load still takes its reference: the key is
    // owned and released like any other, and draws nothing meanwhile.
    currentSheet = renderer->LoadTexture(fileName, key);
    ownedTextures.insert(currentSheet, key);
}

bool SheetSprite::IsSheetLoaded() const
{
    NTexMgr* cache = NTexMgr::PeekInstance();
    if (cache == nullptr)
        return false;
    // Asked every frame: the sheet this sprite holds is known without a look-up.
    if (currentSheet != nullptr)
        return currentSheet->glTexture != nullptr;
    // A key set before the renderer ran may be cached by another owner.
    const NTexture* cached = currentTexture.GetTexture();
    return cached != nullptr && cached->glTexture != nullptr;
}

PlayerSprite::PlayerSprite()
{
    SetTexture("rozavosheetredux.bmp", NHashedString("Texture_PlayerSprite_Default"));
}

GhostSprite::GhostSprite()
{
    SetTexture("rozavosheet_ghost.bmp", NHashedString("Texture_GhostSprite_Default"));
}
