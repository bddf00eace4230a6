/*
 * Keeps two-way riding links between entities: each basing component records the entity it rides
 * and the riders on it. SetBase and Unbase keep both sides in step by calling AddChild and
 * RemoveChild on the base's component. The links are raw entity pointers, so the destructor first
 * releases the riders and then leaves its own base.
 */
#include "engine/entities/BasingComponent.h"

#include "engine/entities/DeleteComponent.h"
#include "engine/entities/Entity.h"

namespace {

NBasingComponent* BasingComponentOf(NEntity* entity)
{
    // This gives null for a null entity or for one without a basing component.
    return entity != nullptr ? entity->GetComponent<NBasingComponent>() : nullptr;
}

}  // namespace

NBasingComponent::NBasingComponent() : base(nullptr) {}

NBasingComponent::~NBasingComponent()
{
    UnbaseChildren(true);
    Unbase(true);
}

NHashedString NBasingComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagBasing("Basing");
    return StdTagBasing;
}

void NBasingComponent::Serialize(NDefFileNode& node) {}

void NBasingComponent::SetBase(const NHandle& baseHandle)
{
    NEntity* newBase = Cast<NEntity>(baseHandle.Get());
    NBasingComponent* baseComponent = BasingComponentOf(newBase);
    // A handle that is gone, names no entity, names an entity without basing, or names this
    // component's own owner changes nothing.
    if (baseComponent == nullptr || baseComponent == this)
        return;
    if (NDeleteComponent* deletion = newBase->GetComponent<NDeleteComponent>()) {
        if (deletion->GetDeleteState() != NDeleteComponent::DELETE_NONE)
            return;
    }
    // Basing again on the current base does nothing, so the rider is neither unbased nor listed
    // twice.
    if (base == newBase)
        return;
    if (base != nullptr)
        Unbase(true);
    base = newBase;
    baseComponent->AddChild(GetOwner());
}

void NBasingComponent::Unbase(bool force)
{
    if (base == nullptr)
        return;
    NEntity* oldBase = base;
    // The link is cleared before the base is told, and the base's component is looked up afresh in
    // case the old base lost it.
    base = nullptr;
    if (NBasingComponent* baseComponent = BasingComponentOf(oldBase))
        baseComponent->RemoveChild(GetOwner());
}

void NBasingComponent::UnbaseChildren(bool force)
{
    // A rider's Unbase takes it off this list through the owner; when that
    // cannot happen (the owner is tearing down its components) it is dropped
    // here, so the walk always ends.
    while (children.count > 0) {
        const uint32_t before = children.count;
        // The walk takes riders from the back of the list; a rider whose base is elsewhere is only
        // dropped from this list.
        NBasingComponent* childComponent = BasingComponentOf(children[before - 1]);
        if (childComponent != nullptr && childComponent->base == GetOwner())
            childComponent->Unbase(force);
        if (children.count == before)
            children.pop();
    }
}

void NBasingComponent::AddChild(NEntity* child)
{
    if (child != nullptr)
        children.pushUniqueElement(child);
}

void NBasingComponent::RemoveChild(NEntity* child)
{
    children.eraseElement(child);
}
