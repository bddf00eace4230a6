// The sprite component (see SpriteComponent.h).

#include "engine/entities/SpriteComponent.h"

#include "engine/entities/AnaglyphComponent.h"
#include "engine/entities/AnimComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/EntityPlacement.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/Matrix.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Sprite.h"

// Starts with no sprite and nothing to delete; only ReadDef creates a sprite and decides who owns
// it.
NSpriteComponent::NSpriteComponent() : sprite(nullptr), ownsSprite(false) {}

NSpriteComponent::~NSpriteComponent()
{
    // When the renderable component took the sprite it deletes it itself, so deleting it here as
    // well would free it twice.
    if (ownsSprite)
        DestroySprite();
}

void NSpriteComponent::DestroySprite()
{
    if (sprite == nullptr)
        return;
    // The sprite leaves every render group before it is freed, so no group keeps a pointer to
    // deleted memory; when PeekInstance gives null that step is skipped and the sprite is still
    // deleted.
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->RemoveFromAllRenderGroups(sprite);
    delete sprite;
    sprite = nullptr;
    ownsSprite = false;
}

void NSpriteComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString NameKey("Name");
    static const NHashedString SheetKey("Sheet");

    NSerialComponent::ReadDef(node);
    const NString& textureName = node.GetKeyValue(NameKey);
    const NString& sheet = node.GetKeyValue(SheetKey);
    // Either key missing or empty leaves any sprite already built untouched, bound and owned as
    // before.
    if (textureName.IsEmpty() || sheet.IsEmpty())
        return;

    // Looked up once: it is needed both to unhook the old sprite from its null-name slot and to
    // take the new one.
    NRenderableComponent* renderables = FindComponent<NRenderableComponent>(this);
    if (sprite != nullptr) {
        // The register must not keep the pointer about to be deleted.
        if (renderables != nullptr && renderables->GetRenderable(NHashedString()) == sprite)
            renderables->SetRenderable(nullptr, NHashedString());
        // Deleted here whoever owned it; clearing the null-name slot above keeps the renderable
        // component from holding the freed pointer.
        DestroySprite();
    }

    NEntitiesHost& host = NEntitiesHost::Get();
    sprite = new NSprite();
    sprite->SetTemplate(host.GetSpriteRenderableTemplate());
    sprite->material = host.GetSpriteRenderableMaterial();
    // Parented to this component, so the shader parameters the sprite itself cannot answer come to
    // InformShaderParam below.
    sprite->SetParentInformant(static_cast<NShaderParamInformant*>(this));
    NRenderer::GetInstance()->AddToRenderGroup(sprite, host.GetSpriteRenderableGroupName());

    // No renderable component: this component owns the sprite, and it never gets a texture, so
    // GetSheetSize reads (0, 0).
    if (renderables == nullptr) {
        ownsSprite = true;
        return;
    }
    // Handed over under the null name; the texture is bound only on this path, with the hashed
    // "Name" as cache key and "Sheet" as file.
    ownsSprite = false;
    renderables->SetRenderable(sprite, NHashedString());
    sprite->SetTexture(sheet, NHashedString(textureName.c_str()));
}

NHashedString NSpriteComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagSprite("Sprite");
    return StdTagSprite;
}

void NSpriteComponent::Serialize(NDefFileNode&) {}

NVec2 NSpriteComponent::GetSheetSize() const
{
    return sprite != nullptr ? sprite->GetTextureSize() : NVec2(0.0f, 0.0f);
}

// Example: a 64 x 64 sheet and an animation frame of (0.25, 0.25) of the sheet give 16 x 16
// pixels; without an animation component the fraction is (1, 1) and the whole sheet's size comes
// back.
NVec2 NSpriteComponent::GetFrameSizeInPixels() const
{
    const NVec2 sheet = GetSheetSize();
    // Untextured, the quad keeps its own size rather than collapsing.
    if (sheet.x <= 0.0f || sheet.y <= 0.0f)
        return NVec2(1.0f, 1.0f);
    NEntity* owner = GetOwner();
    const NAnimComponent* anim = owner != nullptr ? owner->GetComponent<NAnimComponent>() : nullptr;
    const NVec2 fraction = anim != nullptr ? anim->GetFrameSize() : NVec2(1.0f, 1.0f);
    return NVec2(fraction.x * sheet.x, fraction.y * sheet.y);
}

bool NSpriteComponent::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                         NShaderParamInformant* requester)
{
    static const NHashedString AnaglyphDistanceName("AnaglyphDistance");
    static const NHashedString AnaglyphDistanceOffsetName("AnaglyphDistanceOffset");
    static const NHashedString AnaglyphColorName("AnaglyphColor");
    static const NHashedString AnaglyphSilhFixName("AnaglyphSilhFix");
    static const NHashedString AnaglyphDesatName("AnaglyphDesat");
    static const NHashedString AnaglyphGammaName("AnaglyphGamma");
    static const NHashedString WvpMatName("wvpMat");
    static const NHashedString UvMatName("uvMat");

    // Each name this component answers sets the mapping and returns true; only an unmatched name
    // falls through to the base informant.
    const NHashedString& name = mapping->name;
    // The game's anaglyph settings are read afresh at every draw: the
    // anaglyph page changes them while sprites are on screen. Without a host
    // they are all 0.
    NEntitiesHost& host = NEntitiesHost::Get();
    if (name == AnaglyphDistanceName) {
        const AnaglyphComponent* anaglyph = FindComponent<AnaglyphComponent>(this);
        const float depth = anaglyph != nullptr ? anaglyph->depth : 0.0f;
        // Half the anaglyph component's depth times the game's distance: depth 2 with a distance
        // of 3 gives 3; no anaglyph component gives 0.
        mapping->SetFloat(depth * 0.5f * host.HACK_GetAnaglyphDistance());
        return true;
    }
    if (name == AnaglyphDistanceOffsetName) {
        mapping->SetFloat(host.HACK_GetAnaglyphDistanceOffset());
        return true;
    }
    if (name == AnaglyphColorName) {
        mapping->SetVector(host.HACK_GetAnaglyphColor());
        return true;
    }
    if (name == AnaglyphSilhFixName) {
        // Plain sprites never take the game's silhouette setting.
        mapping->SetFloat(0.0f);
        return true;
    }
    if (name == AnaglyphDesatName) {
        mapping->SetFloat(host.HACK_GetAnaglyphDesat());
        return true;
    }
    if (name == AnaglyphGammaName) {
        mapping->SetVector(host.HACK_GetAnaglyphGamma());
        return true;
    }
    if (name == WvpMatName) {
        // Stays default-constructed, and is sent as such, when the owner is missing or not placed
        // or no camera component is found.
        NMatrix worldViewProjection;
        NEntity* owner = GetOwner();
        NEntityPlacement& placement = NEntityPlacement::Get();
        const bool placed = owner != nullptr && placement.IsPlaced(owner);
        NCameraComponent* view = FindComponent<NCameraComponent>(this);
        if (placed && view != nullptr) {
            // Snapped the way the camera rounds, so sprites stay on the pixel
            // grid while the view scrolls. The game's sprite quad is one unit
            // across: the frame's size in pixels makes it one texel a unit,
            // and the spatial scale is a factor on top.
            const NCamera* camera = view->GetCamera();
            // With no camera the snap reference is a default-constructed vector.
            const NVec3 reference = camera != nullptr ? camera->position : NVec3();
            const NVec2 frame = GetFrameSizeInPixels();
            // Scale first, then the snapped world matrix, then the camera's: a 16 x 16 frame
            // stretches the one-unit quad to 16 x 16 units before it is placed and viewed.
            worldViewProjection = MatrixMultiply(MatrixMultiply(MatrixScale(NVec3(frame.x, frame.y, 1.0f)),
                                                                placement.GetSnappedWorldMatrix(owner, true, reference)),
                                                 view->GetCameraMatrix());
        }
        mapping->SetMatrix(worldViewProjection);
        return true;
    }
    if (name == UvMatName) {
        const NAnimComponent* anim = FindComponent<NAnimComponent>(this);
        // No animation component: the identity UV matrix, so the whole sheet is mapped.
        mapping->SetMatrix(anim != nullptr ? anim->GetUVMatrix() : MatrixIdentity());
        return true;
    }
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}
