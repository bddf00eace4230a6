// Riding: the links between riders and their bases, their events, and the
// rules that start riding on contact (see BasingComponent.h).

#include "engine/collision/BasingComponent.h"

#include "engine/collision/CollisionInterface.h"
#include "engine/collision/CollisionMath.h"
#include "engine/entities/DeleteComponent.h"
#include "engine/entities/Entity.h"
#include "engine/entities/LogicCore.h"
#include "engine/foundation/UpVector.h"

using namespace collision;

namespace {

// A contact normal counts as "from above" beyond this dot product with up.
constexpr float kBaseOnContactMinUp = 0.8f;

NBasingComponent* BasingComponentOf(NEntity* entity)
{
    return entity != nullptr ? entity->GetComponent<NBasingComponent>() : nullptr;
}

}  // namespace

NBasingComponent::NBasingComponent()
    : base(nullptr),
      attached(false),
      parent(false),
      child(false),
      impart(0.0f),
      afterDrag(nullptr),
      beforeDrag(nullptr)
{
}

NBasingComponent::~NBasingComponent()
{
    // No events: scripts must not run on entities being torn down.
    if (NBasingComponent* baseComponent = BasingComponentOf(base))
        baseComponent->children.eraseElement(GetOwner());
    base = nullptr;
    attached = false;
    for (uint32_t i = 0; i < children.count; ++i) {
        NBasingComponent* rider = BasingComponentOf(children[i]);
        if (rider != nullptr && rider->base == GetOwner()) {
            rider->base = nullptr;
            rider->attached = false;
        }
    }
    children.free();
}

void NBasingComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString RoleKey("Role");
    static const NHashedString ImpartKey("Impart");
    NSerialComponent::ReadDef(node);
    if (node.values.count == 0)
        return;
    if (node.values.exists(RoleKey)) {
        const NString& role = node.GetKeyValue(RoleKey);
        if (role.EqualsNoCase("parent"))
            parent = true;
        else if (role.EqualsNoCase("child"))
            child = true;
    }
    if (node.values.exists(ImpartKey))
        impart = node.GetKeyValue(ImpartKey).ToFloat();
}

NHashedString NBasingComponent::GetSerialDataTag() const
{
    static const NHashedString BasingTag("Basing");
    return BasingTag;
}

void NBasingComponent::Serialize(NDefFileNode&) {}

void NBasingComponent::SetBase(const NHandle& baseHandle)
{
    NRTTIBase* object = baseHandle.Get();
    NBasingComponent* baseComponent = FindComponent<NBasingComponent>(object);
    NEntity* newBase = FindComponent<NEntity>(object);
    // An entity never rides on itself: its own step would drag it.
    if (baseComponent == nullptr || newBase == nullptr || newBase == GetOwner())
        return;
    if (NDeleteComponent* deletion = FindComponent<NDeleteComponent>(object)) {
        if (deletion->GetDeleteState() != NDeleteComponent::DELETE_NONE)
            return;
    }
    if (base != nullptr && base != newBase)
        Unbase(true);
    base = newBase;
    baseComponent->AddChild(GetOwner());
}

void NBasingComponent::Unbase(bool force)
{
    if (base == nullptr || (attached && !force))
        return;
    NBasingComponent* baseComponent = BasingComponentOf(base);
    if (baseComponent == nullptr)
        return;
    // Cleared before the base's "OnUnbased" runs, so a script that bases this
    // entity again is not undone afterwards.
    base = nullptr;
    attached = false;
    baseComponent->RemoveChild(GetOwner());
}

void NBasingComponent::UnbaseChildren(bool force)
{
    // Each Unbase takes its rider off this list and fires a script, which may
    // change the list or delete entities: walk handles taken beforehand.
    NUtilVector<NHandle> riders;
    for (uint32_t i = 0; i < children.count; ++i)
        riders.push(children[i] != nullptr ? children[i]->GetHandle() : NHandle());
    for (uint32_t i = 0; i < riders.count; ++i) {
        NEntity* rider = Cast<NEntity>(riders[i].Get());
        NBasingComponent* riderComponent = BasingComponentOf(rider);
        if (riderComponent == nullptr)
            continue;
        if (riderComponent->base == GetOwner())
            riderComponent->Unbase(force);
        else if (force)
            children.eraseElement(rider);  // a stale entry: it rides elsewhere
    }
}

void NBasingComponent::AddChild(NEntity* rider)
{
    if (rider == nullptr)
        return;
    for (uint32_t i = 0; i < children.count; ++i) {
        if (children[i] == rider)
            return;
    }
    children.push(rider);
    static const NHashedString OnBasedEvent("OnBased");
    FireEvent(OnBasedEvent, GetHandle(), rider->GetHandle());
}

void NBasingComponent::RemoveChild(NEntity* rider)
{
    for (uint32_t i = 0; i < children.count; ++i) {
        if (children[i] != rider)
            continue;
        children.erase(i, 1);
        static const NHashedString OnUnbasedEvent("OnUnbased");
        FireEvent(OnUnbasedEvent, GetHandle(), rider != nullptr ? rider->GetHandle() : NHandle());
        return;
    }
}

bool NBasingComponent::TryBaseOn(NBasingComponent* other, const NVec3& normal)
{
    if (other == nullptr || !child || !other->parent)
        return false;
    if (!(Dot(normal, GlobalUpVector) > kBaseOnContactMinUp))
        return false;
    SetBase(other->GetHandle());
    return true;
}

void NBasingComponent::BaseOnContact(NBasingComponent* mover, NBasingComponent* hit, const NCollisionResult& result)
{
    if (mover == nullptr || hit == nullptr)
        return;
    if (!mover->TryBaseOn(hit, result.normal))
        hit->TryBaseOn(mover, Scale(result.normal, -1.0f));
}
