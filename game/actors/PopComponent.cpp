/*
 * Gives a block its pop behaviour in three steps: each build sets visibility from the saved state
 * and installs PopBlocksResultCallback on the main collision primitive, the callback decides per
 * hit whether the block is solid, and a hit from below calls Pop. Pop and IsPopped share one
 * boolean datum in the entity's data component, which OnPostBuild reads again after every rebuild.
 * IsPopped creates that datum as false on first read, so it exists before Pop ever writes it.
 */
#include "game/actors/PopComponent.h"

#include "engine/collision/CollisionComponent.h"
#include "engine/collision/CollisionInterface.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/Entity.h"
#include "engine/entities/GenericData.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/renderer/Camera.h"

namespace {

// A function-local static, so the hashed name is built once on first use and every read and write
// of the datum shares it.
const NHashedString& PoppedDatum()
{
    static const NHashedString Name("POPCOMPVIS");
    return Name;
}

}  // namespace

PopComponent::PopComponent() {}
PopComponent::~PopComponent() {}

NHashedString PopComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Pop");
    return Tag;
}

void PopComponent::Serialize(NDefFileNode&) {}

void PopComponent::OnPostBuild()
{
    // IsPopped may add the datum here, so after the first build an entity with data always carries
    // it.
    if (NRenderableComponent* renderables = FindComponent<NRenderableComponent>(this))
        renderables->SetVisible(IsPopped());
    // A rebuilt room brings a new primitive: it is hooked again here.
    NCollisionComponent* collision = FindComponent<NCollisionComponent>(this);
    // The empty NHashedString selects the unnamed main primitive; with no collision component
    // nothing is hooked and the block never runs this callback.
    NCollisionInstance* primitive = collision != nullptr ? collision->GetPrimitive(NHashedString()) : nullptr;
    if (primitive != nullptr)
        primitive->SetBlocksResultCallback(&PopBlocksResultCallback);
}

bool PopComponent::IsPopped()
{
    NDataComponent* data = FindComponent<NDataComponent>(this);
    if (data == nullptr)
        return false;
    GenericData value;
    // Both calls must succeed; otherwise the datum is added and set to false so the next read
    // finds it.
    if (data->HasDatum(PoppedDatum()) && data->GetDatum(PoppedDatum(), value))
        return value.data.boolValue != 0;
    data->AddDatum(PoppedDatum());
    data->SetDatum(PoppedDatum(), GenericData::MakeBool(false));
    return false;
}

void PopComponent::Pop()
{
    if (NDataComponent* data = FindComponent<NDataComponent>(this)) {
        // Added before it is set, so this works whether or not IsPopped ran first.
        data->AddDatum(PoppedDatum());
        data->SetDatum(PoppedDatum(), GenericData::MakeBool(true));
    }
    if (NRenderableComponent* renderables = FindComponent<NRenderableComponent>(this))
        renderables->SetVisible(true);
    static const NHashedString OnPopEvent("OnPop");
    // Fired after the datum and visibility change, so OnPop's actions see a popped block.
    FireEvent(OnPopEvent, GetHandle(), NHandle());
}

bool PopBlocksResultCallback(NCollisionInterface* self, NCollisionInterface*, const NCollisionResult& result)
{
    PopComponent* pop = FindComponent<PopComponent>(self);
    // A primitive whose entity has no PopComponent blocks as usual.
    if (pop == nullptr)
        return true;
    if (pop->IsPopped())
        return true;
    const NVec3& normal = result.normal;
    // Dot product of up and the contact normal: a normal opposite a unit up gives -1, below
    // -0.707107, so it pops; a side normal gives 0 and the hit passes through.
    const float facing = GlobalUpVector.x * normal.x + GlobalUpVector.y * normal.y + GlobalUpVector.z * normal.z;
    if (facing < PopComponent::kStruckFromBelow) {
        pop->Pop();
        // The striking hit itself blocks.
        return true;
    }
    return false;
}
