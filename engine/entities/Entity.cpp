// The entity root: ownership and deletion of components.

#include "engine/entities/Entity.h"

#include "engine/entities/RenderableComponent.h"

NEntity::NEntity() = default;

NEntity::~NEntity()
{
    // The links from outside first: collision primitives in the collision
    // world lead to this entity's components through their controller and
    // callbacks.
    TearDownComponents();
    // So do the renderables while they are in render groups, through their
    // parent informants (a sprite's is the sprite component). They are the
    // entity's: a plain entity built from a definition has nobody else to
    // destroy them, and a subclass that keeps its own takes them out first.
    if (NRenderableComponent* renderables = GetComponent<NRenderableComponent>())
        renderables->DestroyRenderables();
    DeleteComponents();
}

void NEntity::TearDownComponents()
{
    NUtilVector<NComponent*> called;
    for (NUtilMapIter<NComponent*, NHashedString> it(components); it.isValid(); it.next()) {
        NComponent* component = it.current->value;
        if (component == nullptr)
            continue;
        const uint32_t before = called.count;
        called.pushUniqueElement(component);
        if (called.count != before)
            component->OnOwnerTearDown();
    }
    called.free();
}

void NEntity::DeleteComponents()
{
    // A component's destructor may still look its siblings up on the owner,
    // which can file a new alias and rebalance the map. So no iterator is kept
    // across a delete: each round walks the map afresh, takes the first live
    // component, clears every entry that holds it, and only then deletes it.
    for (;;) {
        NComponent* doomed = nullptr;
        for (NUtilMapIter<NComponent*, NHashedString> it(components); it.isValid(); it.next()) {
            NComponent*& entry = it.current->value;
            if (entry == nullptr)
                continue;
            if (doomed == nullptr)
                doomed = entry;
            if (entry == doomed)
                entry = nullptr;
        }
        if (doomed == nullptr)
            break;
        delete doomed;
    }
    components.clear();
    ++componentsVersion;
}

const char* GetGameModuleBanner()
{
    return "YOTL Game:  _NQEL _FINALRELEASE _PLAT_MAC\r\n";
}
