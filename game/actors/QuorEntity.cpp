/*
 * Releases renderables and primitives in the destructor body, which runs before the base NEntity
 * destructor tears down the components, and builds spawned entities as this class.
 */
#include "game/actors/QuorEntity.h"

#include "engine/collision/CollisionComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/RenderableComponent.h"

QuorEntity::~QuorEntity()
{
    if (NRenderableComponent* renderable = GetComponent<NRenderableComponent>())
        renderable->DestroyRenderables();
    if (NCollisionComponent* collision = GetComponent<NCollisionComponent>())
        collision->DestroyPrimitives();
}

NEntity* SpawnDefEntity(const NHashedString& definitionName, NHandle context)
{
    return NEntityFactory::BuildEntity<QuorEntity>(definitionName, context);
}
