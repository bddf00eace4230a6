// The engine's word table of components: the host registers it, as it
// knows every module that makes components (see EngineComponents.h).

#include "engine/shell/EngineComponents.h"

#include "engine/collision/AIComponent.h"
#include "engine/collision/BasingComponent.h"
#include "engine/collision/CollisionComponent.h"
#include "engine/collision/FrobComponent.h"
#include "engine/collision/HealthComponent.h"
#include "engine/collision/MeleeComponent.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/PickupComponent.h"
#include "engine/collision/PusherComponent.h"
#include "engine/collision/ShadowComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/collision/SpawnComponent.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/dialogue/DialogProviderComponent.h"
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
#include "engine/entities/LifetimeComponent.h"
#include "engine/entities/LocProxyComponent.h"
#include "engine/entities/ManaComponent.h"
#include "engine/entities/NameComponent.h"
#include "engine/entities/PopupComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/ScriptComponent.h"
#include "engine/entities/SpriteComponent.h"
#include "engine/entities/TimerComponent.h"
#include "engine/entities/WordTable.h"

namespace {

// The table is a function-local static, so it is built on first use whatever order file-level
// objects are set up in, and it lasts for the program's life.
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
    {"Frob", &CreateComponentOfClass<NFrobComponent>},
    {"Gravity", &CreateComponentOfClass<NPhysicsComponent>},
    {"GUID", &CreateComponentOfClass<NGUIDComponent>},
    {"Health", &CreateComponentOfClass<NHealthComponent>},
    {"Inventory", &CreateComponentOfClass<NInventoryComponent>},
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
    {"Pickup", &CreateComponentOfClass<NPickupComponent>},
    {"Popup", &CreateComponentOfClass<NPopupComponent>},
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

// Called by the host at start-up and again by every lookup; per the header, repeat calls add
// nothing.
void BuildEngineComponentTable()
{
    // Puts every word of the array into the table, each word pointing at the creator listed beside
    // it; several words share a creator, as "Gravity", "Jump" and "Physics" all make
    // NPhysicsComponent.
    FillWordTable(EngineTable(), kEngineComponentWords);
}

// Looks a definition word up in the engine's table and, when it is found, builds the matching
// component for the given entity.
NDefinedComponent* CreateEngineComponentByName(NEntity* entity, const NHashedString& word)
{
    // Filling here lets a lookup work even before the host has registered the table; after the
    // first fill the call changes nothing.
    BuildEngineComponentTable();
    // Matching ignores case, so "camera" and "CAMERA" both find the creator listed for "Camera".
    const NClassComponentCreator creator = FindInWordTable(EngineTable(), word);
    // An unknown word yields null without building anything, which leaves the word free for the
    // game's own table that comes after the engine's.
    return creator != nullptr ? creator(entity) : nullptr;
}
