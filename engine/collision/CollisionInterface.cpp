// Collision primitive roots: world registration and the shared decisions.

#include "engine/collision/CollisionInterface.h"

#include "engine/collision/GameOctree.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/LogicCore.h"

// ---- Pieces ---------------------------------------------------------------------

NExpandedCollision NExpandedCollision::Sphere(const NVec3& centre, float radius)
{
    NExpandedCollision piece;
    piece.type = EXPANDED_SPHERE;
    piece.SetVec3(0, centre);
    piece.data[3] = radius;
    return piece;
}

NExpandedCollision NExpandedCollision::Cylinder(const NVec3& endA, const NVec3& endB, float radius)
{
    NExpandedCollision piece;
    piece.type = EXPANDED_CYLINDER;
    piece.SetVec3(0, endA);
    piece.SetVec3(3, endB);
    piece.data[6] = radius;
    return piece;
}

NExpandedCollision NExpandedCollision::Triangle(const NVec3& v0, const NVec3& v1, const NVec3& v2)
{
    NExpandedCollision piece;
    piece.type = EXPANDED_TRIANGLE;
    piece.SetVec3(0, v0);
    piece.SetVec3(3, v1);
    piece.SetVec3(6, v2);
    return piece;
}

NExpandedCollision NExpandedCollision::Segment(const NVec3& v0, const NVec3& v1)
{
    NExpandedCollision piece;
    piece.type = EXPANDED_SEGMENT;
    piece.SetVec3(0, v0);
    piece.SetVec3(3, v1);
    return piece;
}

// ---- Registration ---------------------------------------------------------------

namespace {

// A primitive acts for the object that owns its controller (the spatial
// component), so a touch or a sweep hit leads the logic core to the entity.
NRTTIBase* OwnerOfPrimitive(NRTTIBase* object)
{
    NCollisionInterface* primitive = Cast<NCollisionInterface>(object);
    NCollisionInterfaceController* controller = primitive != nullptr ? primitive->GetController() : nullptr;
    return controller != nullptr ? controller->GetCollisionOwner() : nullptr;
}

}  // namespace

NCollisionInterface::NCollisionInterface()
{
    // Only an existing primitive needs resolving: making one installs it.
    SetStandInResolver(&OwnerOfPrimitive);
    NGameOctree::GetInstance()->AddPrimitive(this);
}

NCollisionInterface::~NCollisionInterface()
{
    // After the world's teardown there is no list to leave, and making a new
    // world here would outlive the shutdown.
    if (NGameOctree* world = NGameOctree::PeekInstance())
        world->RemovePrimitive(this);
}

void NCollisionInterface::FootprintChanged()
{
    if (NGameOctree* world = NGameOctree::PeekInstance())
        world->FootprintChanged(this);
}

// ---- Shared decisions -----------------------------------------------------------

void NCollisionInstance::SetController(NCollisionInterfaceController* newController)
{
    if (newController == controller)
        return;
    controller = newController;
    FootprintChanged();
}

NSpatialComponent* NCollisionInstance::GetSpatialOwner()
{
    return controller != nullptr ? Cast<NSpatialComponent>(controller->GetCollisionOwner()) : nullptr;
}

bool NCollisionInstance::PassesFilter(uint64_t, uint64_t mask)
{
    return (filterType & mask) != 0 && collisionEnabled;
}

bool NCollisionInstance::IsTracePrimitive()
{
    return controller == nullptr;
}

bool NCollisionInstance::PingsOther(NCollisionInterface* other)
{
    return responds != nullptr && responds(this, other);
}

bool NCollisionInstance::BlocksOther(NCollisionInterface* other)
{
    return blocks != nullptr && blocks(this, other);
}

bool NCollisionInstance::BlocksOtherResult(NCollisionInterface* other, const NCollisionResult& result)
{
    // Through the virtual table, so a shape that overrides BlocksOther alone
    // changes both answers.
    if (!BlocksOther(other))
        return false;
    return blocksResult == nullptr || blocksResult(this, other, result);
}

NVec3 NCollisionInstance::GetPlacedPosition()
{
    return controller != nullptr ? controller->GetPosition() : NVec3();
}

NVec3 NCollisionInstance::GetPlacedScale()
{
    return controller != nullptr ? controller->GetScale() : NVec3(1.0f, 1.0f, 1.0f);
}
