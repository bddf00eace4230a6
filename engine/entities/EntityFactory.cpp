#include "engine/entities/EntityFactory.h"

#include "engine/entities/DefinedComponent.h"
#include "engine/entities/Entity.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/SerialResource.h"

void NEntityFactory::SaveEntity(NEntity* entity)
{
    if (entity == nullptr)
        return;
    NGUIDComponent* guidComponent = entity->GetComponent<NGUIDComponent>();
    if (guidComponent == nullptr)
        return;

    NDefFileNode node;
    node.dummy = false;
    // A component filed under several names is visited once per name, as the
    // map stands; each visit appends only what the component writes.
    for (NUtilMapIter<NComponent*, NHashedString> it(entity->GetComponentMap()); it.isValid(); it.next()) {
        if (NSerialComponent* serial = Cast<NSerialComponent>(it.current->value))
            serial->SaveSerialData(node);
    }
    NSerialResource::GetInstance()->SetSerialNode(guidComponent->GetGUID(), node);
}
