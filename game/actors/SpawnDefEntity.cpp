/*
 * Builds a plain NEntity from the named definition through the entity factory.
 */
#include "game/actors/SpawnDefEntity.h"

#include "engine/entities/EntityFactory.h"

NEntity* SpawnDefEntity(const NHashedString& definitionName, NHandle context)
{
    return NEntityFactory::BuildEntity<NEntity>(definitionName, context);
}
