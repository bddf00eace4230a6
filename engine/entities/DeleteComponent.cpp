/*
 * Marks an entity for removal, hides it, and keeps a count of marked delete components across all
 * entities. It also keeps two-way watch links between entities. Delete raises the count only when
 * a component first leaves state 0, and the destructor lowers it. ReadDef and Serialize carry the
 * "Dead" mark through definitions and saves. NotifyDeleted runs each watcher's callback before it
 * unlinks both sides, and the destructor unlinks whatever is left.
 */
#include "engine/entities/DeleteComponent.h"

#include "engine/entities/Entity.h"
#include "engine/entities/RenderableComponent.h"

namespace {

NDeleteComponent* DeleteComponentOf(NEntity* entity)
{
    // This returns null both for a null entity and for one without a delete component, and every
    // list walk checks for it.
    return entity != nullptr ? entity->GetComponent<NDeleteComponent>() : nullptr;
}

}  // namespace

uint32_t NDeleteComponent::markedCount = 0;

NDeleteComponent::NDeleteComponent() : notifyCallback(nullptr), deleteState(DELETE_NONE) {}

NDeleteComponent::~NDeleteComponent()
{
    // Delete never sets state 0, so each counted component leaves the count exactly once, here.
    if (deleteState != DELETE_NONE)
        --markedCount;
    // A watcher or watched entity that outlives this one must not keep a
    // pointer to it. Its siblings may already be gone, so only the other
    // side's lists are touched.
    NEntity* self = GetOwner();
    for (uint32_t i = 0; i < notifyList.count; ++i) {
        if (NDeleteComponent* watcher = DeleteComponentOf(notifyList[i]))
            watcher->watchedList.eraseElement(self);
    }
    for (uint32_t i = 0; i < watchedList.count; ++i) {
        if (NDeleteComponent* watched = DeleteComponentOf(watchedList[i]))
            watched->notifyList.eraseElement(self);
    }
}

void NDeleteComponent::ReadDef(const NDefFileNode& node)
{
    NSerialComponent::ReadDef(node);
    static const NHashedString DeadKey("Dead");
    // The same reader also loads saves, so a saved "Dead" comes back. Kind 3 ignores the
    // replacement, so the dummy node is enough.
    if (node.GetKeyValue(DeadKey).EqualsNoCase("true"))
        Delete(DELETE_DEAD, NDefFileNode::GetDummyNode());
}

NHashedString NDeleteComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagDelete("Delete");
    return StdTagDelete;
}

void NDeleteComponent::Serialize(NDefFileNode& node)
{
    static const NHashedString HalfDeadKey("HalfDead");
    static const NHashedString DeadKey("Dead");
    if (deleteState == DELETE_HALFDEAD) {
        node.values.insert(NString("true"), HalfDeadKey);
        if (!replacementNode.dummy)
            node.children.push(replacementNode);
    } else if (deleteState == DELETE_DEAD) {
        node.values.insert(NString("true"), DeadKey);
    }
}

void NDeleteComponent::SetDeleteNotifyCallback(NDeleteNotifyCallback callback)
{
    notifyCallback = callback;
}

NDeleteNotifyCallback NDeleteComponent::GetDeleteNotifyCallback() const
{
    return notifyCallback;
}

void NDeleteComponent::Delete(int kind, const NDefFileNode& replacement)
{
    if (kind == DELETE_NONE)
        return;
    // Marking twice, for example kind 1 and then kind 2, raises the count once; the state becomes
    // 2 and the replacement is copied.
    if (deleteState == DELETE_NONE)
        ++markedCount;
    deleteState = kind;
    // Only kind 2 stores the replacement. An older copy may remain after a later kind 3, but
    // Serialize writes it only in state 2.
    if (kind == DELETE_HALFDEAD)
        replacementNode = replacement;
    // The entity is hidden at once, although it is destroyed later.
    if (NEntity* owner = GetOwner()) {
        if (NRenderableComponent* renderables = owner->GetComponent<NRenderableComponent>())
            renderables->SetVisible(false);
    }
}

void NDeleteComponent::NotifyDeleted()
{
    NEntity* self = GetOwner();
    // Copied: a callback may link or unlink while it runs.
    NUtilVector<NEntity*> watchers(notifyList);
    // Each callback gets the watcher, then this entity. Watchers that lack a delete component or a
    // callback are skipped.
    for (uint32_t i = 0; i < watchers.count; ++i) {
        NDeleteComponent* watcher = DeleteComponentOf(watchers[i]);
        if (watcher != nullptr && watcher->notifyCallback != nullptr)
            watcher->notifyCallback(watchers[i], self);
    }
    // Unlinking waits until every callback has run, so the links still stand while callbacks run.
    for (uint32_t i = 0; i < watchedList.count; ++i) {
        if (NDeleteComponent* watched = DeleteComponentOf(watchedList[i]))
            watched->notifyList.eraseElement(self);
    }
    watchedList.setSize(0);
    // This walks the copy taken before the callbacks ran.
    for (uint32_t i = 0; i < watchers.count; ++i) {
        if (NDeleteComponent* watcher = DeleteComponentOf(watchers[i]))
            watcher->watchedList.eraseElement(self);
    }
    notifyList.setSize(0);
}

void NDeleteComponent::AddDeleteWatcher(NEntity* watcher)
{
    NDeleteComponent* watcherComponent = DeleteComponentOf(watcher);
    if (watcherComponent == nullptr || watcherComponent->notifyCallback == nullptr)
        return;
    // Nothing checks for duplicates. The same watcher added twice is listed twice, and
    // NotifyDeleted then calls its callback twice.
    notifyList.push(watcher);
    watcherComponent->watchedList.push(GetOwner());
}

void NDeleteComponent::RemoveDeleteWatcher(NEntity* watcher)
{
    if (watcher == nullptr)
        return;
    // This side is unlinked even when the watcher has no delete component.
    notifyList.eraseElement(watcher);
    if (NDeleteComponent* watcherComponent = DeleteComponentOf(watcher))
        watcherComponent->watchedList.eraseElement(GetOwner());
}
