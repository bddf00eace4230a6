/*
 * Builds a sprite actor whose placement each tick comes from a linked speedrun component and whose
 * shader values come from its own components. The constructor adds the components and gives the
 * renderable component a sprite that asks this entity for its shader parameters, then hides it.
 * Tick hands the position to the linked component. InformShaderParam answers anaglyph values
 * first. It then answers the world-view-projection matrix from the snapped world and camera
 * matrices, then a UV matrix that picks the walk frame from the render time and the row from the
 * facing.
 */
#include "game/modes/Ghost.h"

#include <cmath>

#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/AnaglyphComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/FacingComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/Matrix.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Renderer.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/render/AnaglyphParams.h"
#include "game/render/GameSprites.h"

namespace {

// Frames of the sheet, and the walk's pace.
constexpr float kCellWidth = 0.25f;
constexpr float kCellHeight = 0.375f;
constexpr float kFramesPerSecond = 6.0f;
constexpr int kWalkFrames = 3;
constexpr float kLeftFacingRow = 0.5f;

}  // namespace

Ghost::Ghost()
{
    SetPriority(kTickPriority);
    NRenderableComponent* renderable = AddComponent<NRenderableComponent>();
    AddComponent<NSpatialComponent>();
    AddComponent<NPhysicsComponent>();
    NCameraComponent* camera = AddComponent<NCameraComponent>();
    AddComponent<NFacingComponent>()->facing = NFacingComponent::FACING_RIGHT;
    AddComponent<AnaglyphComponent>()->depth = 0.0f;

    NEntitiesHost& host = NEntitiesHost::Get();
    sprite = new GhostSprite();
    sprite->SetTemplate(host.GetSpriteRenderableTemplate());
    sprite->material = host.GetSpriteRenderableMaterial();
    camera->SetCamera(host.GetDefaultCameraForComponents());
    // Shader parameters the sprite asks for come back to InformShaderParam on this entity.
    sprite->SetParentInformant(static_cast<NShaderParamInformant*>(this));
    if (NRenderer* renderer = NRenderer::PeekInstance()) {
        static const NHashedString WorldSpritesGroup("World Sprites Group");
        renderer->AddToRenderGroup(sprite, WorldSpritesGroup);
    }
    renderable->SetRenderable(sprite, NHashedString());
    renderable->SetVisible(false);
}

Ghost::~Ghost()
{
    if (NRenderableComponent* renderables = GetComponent<NRenderableComponent>())
        renderables->DestroyRenderables();
    sprite = nullptr;
}

void Ghost::Tick(uint8_t, float)
{
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>();
    // Does nothing until the speedrun component links itself, or when the spatial component is
    // absent.
    if (speedrun != nullptr && spatial != nullptr)
        speedrun->PlaceGhostForPlayback(*spatial);
}

bool Ghost::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId, NShaderParamInformant* requester)
{
    static const NHashedString WvpMatName("wvpMat");
    static const NHashedString UvMatName("uvMat");

    const AnaglyphComponent* anaglyph = GetComponent<AnaglyphComponent>();
    AnaglyphStyle style;
    // The anaglyph offset is half the component's depth, which the constructor sets to 0, or 0
    // when the component is absent.
    style.distanceScale = 0.5f * (anaglyph != nullptr ? anaglyph->depth : 0.0f);
    if (InformAnaglyphParam(mapping, style))
        return true;

    const NHashedString& name = mapping->name;
    if (name == WvpMatName) {
        NSpatialComponent* spatial = GetComponent<NSpatialComponent>();
        NCameraComponent* camera = GetComponent<NCameraComponent>();
        if (spatial == nullptr || camera == nullptr)
            return false;
        const NCamera* view = camera->GetCamera();
        // With no camera object, the snapping reference is the origin.
        const NVec3 reference = view != nullptr ? view->position : NVec3();
        mapping->SetMatrix(MatrixMultiply(spatial->GetSnappedWorldMatrix(true, reference), camera->GetCameraMatrix()));
        return true;
    }
    if (name == UvMatName) {
        const float clock = NEntitiesHost::Get().GetRenderTime();
        // The frame is the count of whole sixths of a second, mod 3: a render time of 0.4 s gives
        // 2.4, truncated to 2, which is frame 2, so u is 0.5.
        const int frame = int(int64_t(truncf(clock * kFramesPerSecond)) % kWalkFrames);
        const NFacingComponent* facing = GetComponent<NFacingComponent>();
        // C++ % keeps the clock's sign, so a negative time such as -0.2 s gives frame -1, which is
        // shifted to 2.
        const float u = float(frame < 0 ? frame + kWalkFrames : frame) * kCellWidth;
        const float v = facing != nullptr && facing->facing == NFacingComponent::FACING_LEFT ? kLeftFacingRow : 0.0f;
        mapping->SetMatrix(
            MatrixMultiply(MatrixScale(NVec3(kCellWidth, kCellHeight, 1.0f)), MatrixTranslation(NVec3(u, v, 0.0f))));
        return true;
    }
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}
