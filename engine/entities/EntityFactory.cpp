// The entity factory, its save side and the respawn component.

#include "engine/entities/EntityFactory.h"

#include "engine/entities/EntitiesHost.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/ScriptComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefMgr.h"
#include "engine/foundation/StringUtil.h"

namespace {

// Visits every serial component once per key of the entity's map, in key
// order. The keys are taken first and each is looked up again before its
// visit: a reader or hook may file more entries (a component found through a
// base class) while the walk runs.
template <typename Visit>
void ForEachSerialEntry(NEntity* entity, Visit visit)
{
    NUtilVector<NHashedString> keys;
    for (NUtilMapIter<NComponent*, NHashedString> it(entity->GetComponentMap()); it.isValid(); it.next())
        keys.push(it.current->key);
    for (uint32_t i = 0; i < keys.count; ++i) {
        const NUtilMapNode<NComponent*, NHashedString>* entry = entity->GetComponentMap().findDeleteNode(keys[i]);
        if (entry == nullptr)
            continue;
        if (NSerialComponent* serial = Cast<NSerialComponent>(entry->value))
            visit(serial);
    }
}

bool HalfDeadCreationAllowed(const NDefFileNode& deleteNode)
{
    // Without a game object the engine's own answer stands: not rebuilt.
    return NEntitiesHost::Get().HACK_AllowHalfDeadEntityCreation(deleteNode);
}

}  // namespace

// ============================================================================
// NEntityFactory
// ============================================================================

bool NEntityFactory::AllowEntityCreation(const NHashedString& definitionName)
{
    static const NHashedString GUIDTag("GUID");
    static const NHashedString GUIDKey("GUID");
    static const NHashedString DeleteTag("Delete");
    static const NHashedString DeadKey("Dead");
    static const NHashedString HalfDeadKey("HalfDead");

    const NDefFile& root = NDefMgr::GetInstance()->GetDefFile(definitionName);
    const NSerialResource* store = NSerialResource::GetInstance();
    bool allowed = true;
    for (NDefFileChildIter guid(root, GUIDTag); guid.IsValid(); guid.Next()) {
        if (!guid.Get().values.exists(GUIDKey))
            continue;
        const NDefFileNode& saved = store->GetSerialNode(ParseHexString(guid.Get().GetKeyValue(GUIDKey).c_str()));
        for (NDefFileChildIter deletion(saved, DeleteTag); deletion.IsValid(); deletion.Next()) {
            const NDefFileNode& state = deletion.Get();
            if (state.values.count == 0)
                continue;
            if (state.GetKeyValueBool(DeadKey))
                allowed = false;
            else if (state.GetKeyValueBool(HalfDeadKey))
                allowed = HalfDeadCreationAllowed(state);
        }
    }
    return allowed;
}

void NEntityFactory::PostBuildEntity(NEntity* entity, const NHashedString& definitionName, NHandle context)
{
    if (entity == nullptr)
        return;

    const NSerialResource* store = NSerialResource::GetInstance();
    if (NGUIDComponent* guid = entity->GetComponent<NGUIDComponent>()) {
        if (store->HasSerialNode(guid->GetGUID())) {
            // A copy: a reader's scripts may save entities, which replaces
            // stored nodes.
            const NDefFileNode saved(store->GetSerialNode(guid->GetGUID()));
            ForEachSerialEntry(entity, [&saved](NSerialComponent* serial) { serial->LoadSerialData(saved); });
        }
    }

    if (NScriptComponent* scripts = entity->GetComponent<NScriptComponent>())
        scripts->RunOnFullyLoaded(entity->GetHandle(), context);

    if (NRespawnComponent* respawn = entity->GetComponent<NRespawnComponent>())
        respawn->SetDefinitionName(definitionName);

    ForEachSerialEntry(entity, [](NSerialComponent* serial) { serial->OnPostBuild(); });
}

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

// ============================================================================
// NRespawnComponent
// ============================================================================

NRespawnComponent::NRespawnComponent() = default;
NRespawnComponent::~NRespawnComponent() = default;

NHashedString NRespawnComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagRespawn("Respawn");
    return StdTagRespawn;
}

void NRespawnComponent::Serialize(NDefFileNode&) {}

void NRespawnComponent::Respawn()
{
    if (GetOwner() == nullptr || definitionName == NHashedString())
        return;
    // DeleteComponents below deletes this component: from there on only
    // these copies are used.
    NEntity* const entity = GetOwner();
    const NHashedString name = definitionName;

    if (NRenderableComponent* renderables = entity->GetComponent<NRenderableComponent>())
        renderables->DestroyRenderables();
    // The primitives leave the collision world before the components go.
    entity->TearDownComponents();

    entity->DeleteComponents();
    BuildComponentsFromDef(entity, name);
    NEntityFactory::PostBuildEntity(entity, name, NHandle());
    NEntitiesHost::Get().OnEntityRebuilt(entity);
}
