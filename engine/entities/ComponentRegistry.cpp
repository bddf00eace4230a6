// The creator list: definition words to components.

#include "engine/entities/ComponentRegistry.h"

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/DefMgr.h"

namespace {

NUtilVector<NComponentCreator>& Creators()
{
    static NUtilVector<NComponentCreator> creators;
    return creators;
}

}  // namespace

void RegisterComponentCreator(NComponentCreator creator)
{
    Creators().push(creator);
}

void ClearComponentCreators()
{
    Creators().free();
}

uint32_t GetComponentCreatorCount()
{
    return Creators().count;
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
