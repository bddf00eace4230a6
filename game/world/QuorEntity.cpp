/*
 * Caches the entity's physics and spatial component pointers, looked up again only when its
 * component version changes, and drives them from the two tick groups. On a fixed step PreTick
 * releases jump hold, refreshes the response type and tries no jump; Tick then applies the wall
 * jump push, moves, applies gravity and advances timers. An entity without physics gets a plain
 * spatial update instead. On the frame pass only the drawn position is blended. SpawnDefEntity
 * builds every definition as this type.
 */
#include "game/world/QuorEntity.h"

#include "engine/collision/CollisionComponent.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/RenderableComponent.h"

QuorEntity::QuorEntity() {}

QuorEntity::~QuorEntity()
{
    if (NRenderableComponent* renderable = GetComponent<NRenderableComponent>())
        renderable->DestroyRenderables();
    if (NCollisionComponent* collision = GetComponent<NCollisionComponent>())
        collision->DestroyPrimitives();
}

void QuorEntity::FindStepComponents()
{
    // The UINT32_MAX starting version never matches, so the first call always looks up; later
    // calls skip the lookup while the recorded version still matches.
    if (stepComponentsVersion == GetComponentsVersion())
        return;
    physics = GetComponent<NPhysicsComponent>();
    spatial = GetComponent<NSpatialComponent>();
    stepComponentsVersion = GetComponentsVersion();
}

void QuorEntity::PreTick(uint8_t mask, float)
{
    if ((mask & TICKGROUP_GAME_FIXED) == 0)
        return;
    FindStepComponents();
    if (physics == nullptr)
        return;
    // Hold released and TryJump(false) on every fixed step: nothing here ever holds or starts a
    // jump, but the response type is still refreshed before Tick's Move.
    physics->UpdateJumpHold(false);
    physics->UpdateResponseType();
    physics->TryJump(false);
}

void QuorEntity::Tick(uint8_t mask, float timeStep)
{
    // Looked up before the mask checks, so the frame pass also sees current pointers.
    FindStepComponents();
    if ((mask & TICKGROUP_GAME_FIXED) != 0) {
        if (physics != nullptr) {
            // Steps in this order: push, move, gravity after the move, timers last.
            physics->UpdateWallJumpPush(timeStep);
            physics->Move(timeStep);
            physics->ApplyGravity();
            physics->UpdateTimers(timeStep);
        } else if (spatial != nullptr) {
            spatial->UpdateSpatial(timeStep);
        }
    }
    // Checked after the fixed block, so a mask with both bits blends from the state just stepped.
    if ((mask & TICKGROUP_GAME_FRAME) != 0 && spatial != nullptr)
        spatial->InterpolateSpatial(NEntitiesHost::Get().GetBlendFactor());
}

bool QuorEntity::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                   NShaderParamInformant* requester)
{
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}

_SampleComponent::_SampleComponent() {}
_SampleComponent::~_SampleComponent() {}

NHashedString _SampleComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("_Sample");
    return Tag;
}

void _SampleComponent::Serialize(NDefFileNode&) {}

NEntity* SpawnDefEntity(const NHashedString& definitionName, NHandle context)
{
    return NEntityFactory::BuildEntity<QuorEntity>(definitionName, context);
}
