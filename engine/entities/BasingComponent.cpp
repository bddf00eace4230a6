#include "engine/entities/BasingComponent.h"

#include "engine/entities/DeleteComponent.h"
#include "engine/entities/Entity.h"

namespace {

NBasingComponent* BasingComponentOf(NEntity* entity)
{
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
    if (baseComponent == nullptr || baseComponent == this)
        return;
    if (NDeleteComponent* deletion = newBase->GetComponent<NDeleteComponent>()) {
        if (deletion->GetDeleteState() != NDeleteComponent::DELETE_NONE)
            return;
    }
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
    base = nullptr;
    if (NBasingComponent* baseComponent = BasingComponentOf(oldBase))
        baseComponent->RemoveChild(GetOwner());
}

void NBasingComponent::UnbaseChildren(bool force)
{
    // Each rider's Unbase removes it from the list, so take from the back.
    while (children.count > 0) {
        NEntity* child = children[children.count - 1];
        NBasingComponent* childComponent = BasingComponentOf(child);
        if (childComponent != nullptr && childComponent->base == GetOwner())
            childComponent->Unbase(force);
        else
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
