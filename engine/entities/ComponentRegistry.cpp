// The creator list and the engine's word table.

#include "engine/entities/ComponentRegistry.h"

#include "engine/collision/BasingComponent.h"
#include "engine/collision/CollisionComponent.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/PusherComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/dialogue/DialogProviderComponent.h"
#include "engine/entities/AIComponent.h"
#include "engine/entities/AllegianceComponent.h"
#include "engine/entities/AnimComponent.h"
#include "engine/entities/AudioComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/CheckpointComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/DeleteComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/FacingComponent.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/HealthComponent.h"
#include "engine/entities/LifetimeComponent.h"
#include "engine/entities/LocProxyComponent.h"
#include "engine/entities/ManaComponent.h"
#include "engine/entities/MeleeComponent.h"
#include "engine/entities/NameComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/ScriptComponent.h"
#include "engine/entities/ShadowComponent.h"
#include "engine/entities/SpawnComponent.h"
#include "engine/entities/SpriteComponent.h"
#include "engine/entities/TimerComponent.h"
#include "engine/entities/WordTable.h"
#include "engine/foundation/DefMgr.h"

namespace {

NUtilVector<NComponentCreator>& Creators()
{
    static NUtilVector<NComponentCreator> creators;
    return creators;
}

NUtilMap<NClassComponentCreator, NHashedString>& EngineTable()
{
    static NUtilMap<NClassComponentCreator, NHashedString> table;
    return table;
}

// The engine's definition words, one a line, matched without case. A class's
// save tag is its own, whichever word created it.
const NWordEntry<NClassComponentCreator> kEngineComponentWords[] = {
    {"AI", &CreateComponentOfClass<NAIComponent>},
    {"Allegiance", &CreateComponentOfClass<NAllegianceComponent>},
    {"Alleg", &CreateComponentOfClass<NAllegianceComponent>},
    {"Anim", &CreateComponentOfClass<NAnimComponent>},
    {"Animate", &CreateComponentOfClass<NAnimComponent>},
    {"Animation", &CreateComponentOfClass<NAnimComponent>},
    {"Audio", &CreateComponentOfClass<NAudioComponent>},
    {"Base", &CreateComponentOfClass<NBasingComponent>},
    {"Basing", &CreateComponentOfClass<NBasingComponent>},
    {"Cam", &CreateComponentOfClass<NCameraComponent>},
    {"Camera", &CreateComponentOfClass<NCameraComponent>},
    {"Check", &CreateComponentOfClass<NCheckpointComponent>},
    {"Checkpoint", &CreateComponentOfClass<NCheckpointComponent>},
    {"Coll", &CreateComponentOfClass<NCollisionComponent>},
    {"Collision", &CreateComponentOfClass<NCollisionComponent>},
    {"Collide", &CreateComponentOfClass<NCollisionComponent>},
    {"Data", &CreateComponentOfClass<NDataComponent>},
    {"Delete", &CreateComponentOfClass<NDeleteComponent>},
    {"Deletion", &CreateComponentOfClass<NDeleteComponent>},
    {"DialogConsumer", &CreateComponentOfClass<NDialogConsumerComponent>},
    {"DialogProvider", &CreateComponentOfClass<NDialogProviderComponent>},
    {"Facing", &CreateComponentOfClass<NFacingComponent>},
    {"Gravity", &CreateComponentOfClass<NPhysicsComponent>},
    {"GUID", &CreateComponentOfClass<NGUIDComponent>},
    {"Health", &CreateComponentOfClass<NHealthComponent>},
    {"Jump", &CreateComponentOfClass<NPhysicsComponent>},
    {"Knockback", &CreateComponentOfClass<NKnockbackComponent>},
    {"Lifetime", &CreateComponentOfClass<NLifetimeComponent>},
    {"Light", &CreateComponentOfClass<NLightComponent>},
    {"Loc", &CreateComponentOfClass<NLocProxyComponent>},
    {"LocProxy", &CreateComponentOfClass<NLocProxyComponent>},
    {"Mana", &CreateComponentOfClass<NManaComponent>},
    {"Melee", &CreateComponentOfClass<NMeleeComponent>},
    {"Name", &CreateComponentOfClass<NNameComponent>},
    {"Physics", &CreateComponentOfClass<NPhysicsComponent>},
    {"Pusher", &CreateComponentOfClass<NPusherComponent>},
    {"Renderable", &CreateComponentOfClass<NRenderableComponent>},
    {"Render", &CreateComponentOfClass<NRenderableComponent>},
    {"Respawn", &CreateComponentOfClass<NRespawnComponent>},
    {"Script", &CreateComponentOfClass<NScriptComponent>},
    {"Shadow", &CreateComponentOfClass<NShadowComponent>},
    {"Shield", &CreateComponentOfClass<NShieldComponent>},
    {"SPI", &CreateComponentOfClass<NSPIComponent>},
    {"Space", &CreateComponentOfClass<NSpatialComponent>},
    {"Spatial", &CreateComponentOfClass<NSpatialComponent>},
    {"Spawn", &CreateComponentOfClass<NSpawnComponent>},
    {"Sprite", &CreateComponentOfClass<NSpriteComponent>},
    {"Timer", &CreateComponentOfClass<NTimerComponent>},
    {"Walk", &CreateComponentOfClass<NWalkComponent>},
};

}  // namespace

void RegisterComponentCreator(NComponentCreator creator)
{
    Creators().push(creator);
}

NDefinedComponent* CreateComponentByName(NEntity* entity, const NHashedString& word)
{
    // The count is read afresh: a creator may register another.
    NUtilVector<NComponentCreator>& creators = Creators();
    for (uint32_t i = 0; i < creators.count; ++i) {
        const NComponentCreator creator = creators[i];
        if (creator == nullptr)
            continue;
        if (NDefinedComponent* component = creator(entity, word))
            return component;
    }
    return nullptr;
}

void BuildComponentsFromDef(NEntity* entity, const NHashedString& definitionName)
{
    // Cached files stay where they are while others load, so the root may be
    // held across the readers.
    const NDefFile& root = NDefMgr::GetInstance()->GetDefFile(definitionName);
    for (uint32_t i = 0; i < root.children.count; ++i) {
        const NDefFileNode& child = root.children[i];
        if (NDefinedComponent* component = CreateComponentByName(entity, child.name))
            component->ReadDef(child);
    }
}

void BuildEngineComponentTable()
{
    FillWordTable(EngineTable(), kEngineComponentWords);
}

NDefinedComponent* CreateEngineComponentByName(NEntity* entity, const NHashedString& word)
{
    BuildEngineComponentTable();
    const NClassComponentCreator creator = FindInWordTable(EngineTable(), word);
    return creator != nullptr ? creator(entity) : nullptr;
}
