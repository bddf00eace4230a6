// Actor and plain entities (see ActorEntity.h).

#include "engine/collision/ActorEntity.h"

#include "engine/collision/SpatialComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/Renderer.h"

// ============================================================================
// NActorEntity
// ============================================================================

NActorEntity::NActorEntity() = default;

// Defaulted here, in the file that includes the component and renderer headers, rather than inline
// in the header.
NActorEntity::~NActorEntity() = default;

// ============================================================================
// NPlainEntity
// ============================================================================

NPlainEntity::NPlainEntity()
{
    // Only the camera component's pointer is kept, and only to hand it the host's camera; the
    // other two components are fetched again by type wherever they are used.
    AddComponent<NRenderableComponent>();
    NCameraComponent* view = AddComponent<NCameraComponent>();
    AddComponent<NSpatialComponent>();
    view->SetCamera(NEntitiesHost::Get().GetCamera());
}

NPlainEntity::~NPlainEntity()
{
    // An entity whose renderable component is gone has nothing to detach.
    NRenderableComponent* renderables = GetComponent<NRenderableComponent>();
    if (renderables == nullptr)
        return;
    // The meshes outlive the entity: they must not keep asking it.
    NShaderParamInformant* self = this;
    // Only renderables whose parent informant is still this entity are cleared; one given another
    // informant since AddRenderable keeps it.
    for (NUtilMapIter<NRenderableInterface*, NHashedString> it(renderables->GetRenderables()); it.isValid();
         it.next()) {
        NRenderableInterface* renderable = it.current->value;
        if (renderable != nullptr && renderable->GetParentInformant() == self)
            renderable->SetParentInformant(nullptr);
    }
    // Called after the walk so the component's map does not change while it is being iterated.
    renderables->RemoveRenderables();
}

// The counter is static, so names are unique across all plain entities: the first renderable of
// the run is stored as "__PLAIN_0", the next, on any entity, as "__PLAIN_1". A null renderable
// returns before the counter or renderGroup change.
void NPlainEntity::AddRenderable(NRenderableInterface* renderable, NMaterial* material, const NHashedString& group)
{
    if (renderable == nullptr)
        return;
    renderGroup = group;
    // The cast picks the NShaderParamInformant base, so the renderable's shader parameters are
    // asked of this entity's InformShaderParam.
    renderable->SetParentInformant(static_cast<NShaderParamInformant*>(this));
    if (material != nullptr)
        renderable->material = material;
    NRenderer::GetInstance()->AddToRenderGroup(renderable, group);
    const NHashedString name(FormatTempString("__PLAIN_%d", nextRenderableNumber));
    GetComponent<NRenderableComponent>()->SetRenderable(renderable, name);
    ++nextRenderableNumber;
}

void NPlainEntity::Tick(uint8_t mask, float timeStep)
{
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>();
    if (spatial == nullptr)
        return;
    // Both bits may be set in one call; the fixed step then runs first, so the blend works from
    // the state just stepped.
    if ((mask & TICKGROUP_GAME_FIXED) != 0)
        spatial->UpdateSpatial(timeStep);
    if ((mask & TICKGROUP_GAME_FRAME) != 0) {
        spatial->InterpolateSpatial(NEntitiesHost::Get().GetBlendFactor());
    }
}

bool NPlainEntity::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                     NShaderParamInformant* requester)
{
    static const NHashedString WvpMatName("wvpMat");
    static const NHashedString WorldMatName("worldMat");

    const NHashedString& name = mapping->name;
    // Every other name goes to the base informant unchanged.
    if (name != WvpMatName && name != WorldMatName)
        return NShaderParamInformant::InformShaderParam(mapping, passId, requester);

    const NSpatialComponent* spatial = GetComponent<NSpatialComponent>();
    // Without a spatial component the world matrix is identity.
    const NMatrix world = spatial != nullptr ? spatial->GetWorldMatrix() : MatrixIdentity();
    if (name == WorldMatName) {
        mapping->SetMatrix(world);
        return true;
    }
    NCamera* camera = NEntitiesHost::Get().GetCameraForPass(passId);
    // Without a camera for the pass the view-projection is identity, so "wvpMat" comes out equal
    // to "worldMat".
    const NMatrix viewProjection = camera != nullptr ? camera->GetViewProjectionMatrix() : MatrixIdentity();
    mapping->SetMatrix(MatrixMultiply(world, viewProjection));
    return true;
}
