// The active region's collision lines (see CollisionLineDef.h).

#include "game/world/CollisionLineDef.h"

#include <cmath>

#include "engine/collision/CollisionMath.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/entities/Component.h"
#include "engine/entities/Entity.h"
#include "game/world/MapFormat.h"
#include "game/world/WorldMap.h"
#include "game/world/WorldPlayer.h"

using namespace collision;

namespace {

// Lines are found by filter type 2, not the default 1.
constexpr uint64_t kLineFilterType = 2;

// The facing of a direction: the sweep's segment normal, toward the open side.
NVec3 Facing(const NVec3& direction) { return NVec3(direction.y, -direction.x, 0.0f); }

// The entity that owns the mover, through its controller and the controller's
// owning component; null when a link is missing.
NEntity* MoverEntity(NCollisionInterface* other)
{
    // Each link may be missing; a null mover, controller or owning component gives null instead of
    // a crash.
    NCollisionInterfaceController* controller = other != nullptr ? other->GetController() : nullptr;
    NComponent* owner = controller != nullptr ? Cast<NComponent>(controller->GetCollisionOwner()) : nullptr;
    return owner != nullptr ? owner->GetOwner() : nullptr;
}

// The half extents a mover meets a line with: a box's own; a sphere's radius
// on every axis, the square around it. False for any other primitive.
bool MoverExtents(NCollisionInterface* other, NVec3& extents)
{
    if (const NCollisionBox* box = Cast<NCollisionBox>(other)) {
        extents = box->GetExtents();
        return true;
    }
    if (NCollisionSphere* sphere = Cast<NCollisionSphere>(other)) {
        // The absolute value keeps the square the right way out when the scaled radius is
        // negative; radius -3 gives extents (3, 3, 3).
        const float radius = fabsf(sphere->GetScaledRadius());
        extents = NVec3(radius, radius, radius);
        return true;
    }
    // Any other primitive gets no extents here; ExpandedPiece then tries it as a point.
    return false;
}

}  // namespace

bool CollisionLineDef::IsInset(int32_t type)
{
    return type == MapFormat::kCollisionHazard || type == MapFormat::kCollisionWater ||
           type == MapFormat::kCollisionToxic;
}

CollisionLineDef::CollisionLineDef(const CollisionSegment& segment)
    : start(float(segment.x0), float(segment.y0), 0.0f), end(float(segment.x1), float(segment.y1), 0.0f),
      type(segment.type)
{
    // Other shapes hitting the line get the ignoring callback, which answers false every time.
    SetOtherHitMeCallback(&CollisionLineDef::IgnoreOtherHit);
    SetCollisionResponseType(RESPONSE_SLIDE);
    SetCollisionFilterType(kLineFilterType);
    // For inset types each end is pulled in by kInset along the line and the whole line moves
    // kInset behind its facing. With k standing for kInset, the line (0,0)-(10,0) becomes
    // (k,k)-(10-k,k).
    if (IsInset(type)) {
        const NVec3 direction = GetDirection();
        const NVec3 back = Scale(Facing(direction), -kInset);
        start = Add(Add(start, Scale(direction, kInset)), back);
        end = Add(Sub(end, Scale(direction, kInset)), back);
    }
}

// A zero-length line gives a zero direction, so the inset and the expansion then add nothing along
// or across it.
NVec3 CollisionLineDef::GetDirection() const { return NormalizeOrZero(Sub(end, start)); }

bool CollisionLineDef::IgnoreOtherHit(NCollisionInterface*, NCollisionInterface*, const NCollisionResult&)
{
    return false;
}

// ---- Geometry -------------------------------------------------------------------

bool CollisionLineDef::ExpandedPiece(NCollisionInterface* other, NVec3& v0, NVec3& v1)
{
    NVec3 extents;
    if (MoverExtents(other, extents)) {
        const NVec3 direction = GetDirection();
        // Take the line (0,0)-(10,0) and a box with extents (2,3). Along is (2,0) and out is
        // (0,-3). A normal line becomes (-2,-3)-(12,-3): longer, and pushed to the open side. A
        // liquid side becomes (2,3)-(8,3): shorter, and on the back.
        const NVec3 along = MulPerAxis(direction, extents);
        const NVec3 out = MulPerAxis(Facing(direction), extents);
        if (type == kCollisionLiquidSide) {
            v0 = Sub(Add(start, along), out);
            v1 = Sub(Sub(end, along), out);
        } else {
            v0 = Add(Sub(start, along), out);
            v1 = Add(Add(end, along), out);
        }
        return true;
    }
    if (Cast<NCollisionPoint>(other) != nullptr) {
        // A point mover meets the line as it stands.
        v0 = start;
        v1 = end;
        return true;
    }
    return false;
}

bool CollisionLineDef::Expand(NExpandedCollisionList& list, NCollisionInterface* other, NCollisionInterface*)
{
    NVec3 v0, v1;
    if (ExpandedPiece(other, v0, v1))
        list.push(NExpandedCollision::Segment(v0, v1));
    // This reports true even when the mover's shape got no piece and nothing was pushed.
    return true;
}

CollisionBounds CollisionLineDef::GetBounds()
{
    // The line claims the whole world in every axis, so broad tests never leave it out.
    return {NVec3(-kCollisionWorldExtent, -kCollisionWorldExtent, -kCollisionWorldExtent),
            NVec3(kCollisionWorldExtent, kCollisionWorldExtent, kCollisionWorldExtent)};
}

CollisionBounds CollisionLineDef::GetSweptBounds(const NVec3&, const NVec3&) { return GetBounds(); }

bool CollisionLineDef::GetReachBounds(NCollisionInterface* other, CollisionBounds& bounds)
{
    NVec3 v0, v1;
    // Reach bounds come from the expanded piece at every height; shapes with no piece get
    // NoCollisionPieces, and the call still returns true.
    bounds = ExpandedPiece(other, v0, v1) ? AtEveryHeight(BoundsOfTwoPoints(v0, v1)) : NoCollisionPieces();
    return true;
}

CollisionFootprint CollisionLineDef::GetFootprint(CollisionBounds& bounds)
{
    // The footprint uses the stored endpoints, after any inset.
    bounds = AtEveryHeight(BoundsOfTwoPoints(start, end));
    return FOOTPRINT_FIXED;
}

// ---- The type rule --------------------------------------------------------------

bool CollisionLineDef::TypeAnswer(int32_t type, bool blocks, bool result)
{
    // The three queries pass (blocks, result) as (false,false) for a ping, (true,false) for
    // blocking and (true,true) for blocking a result. Solid-like types answer true to all three.
    // Liquid types answer only the ping, and unknown types answer none.
    switch (type) {
    case MapFormat::kCollisionSolid:
    case MapFormat::kCollisionLowGrip:
    case MapFormat::kCollisionNoHug:
    case MapFormat::kCollisionSilent: return true;
    case MapFormat::kCollisionWater:
    case MapFormat::kCollisionToxic:
    case kCollisionLiquidSide: return !blocks && !result;
    default: return false;
    }
}

bool CollisionLineDef::StopsPlayer(int32_t type)
{
    switch (type) {
    // A hazard never stops the player, and a platform always does here, with no drop-through
    // check. Every other type follows the ping answer.
    case MapFormat::kCollisionHazard: return false;
    case MapFormat::kCollisionPlatform: return true;
    default: return TypeAnswer(type, false, false);
    }
}

bool CollisionLineDef::Answer(NCollisionInterface* other, bool blocks, bool result)
{
    switch (type) {
    case MapFormat::kCollisionHazard: {
        // Hazards stop every mover's result, but only actors other than the
        // player are told and blocked: the player dies by touching instead.
        if (result)
            return true;
        NEntity* entity = MoverEntity(other);
        // A mover with no entity gets false; a non-player actor is both pinged and blocked.
        return entity != nullptr && WorldPlayerOf(entity) == nullptr;
    }
    case MapFormat::kCollisionPlatform: {
        const WorldPlayer* player = WorldPlayerOf(MoverEntity(other));
        // A platform holds any non-player, and holds the player unless the drop-through timer is
        // above zero. A NaN timer also blocks.
        return player == nullptr || !(player->GetDropThroughTimer() > 0.0f);
    }
    default: return TypeAnswer(type, blocks, result);
    }
}

bool CollisionLineDef::PingsOther(NCollisionInterface* other) { return Answer(other, false, false); }

bool CollisionLineDef::BlocksOther(NCollisionInterface* other) { return Answer(other, true, false); }

bool CollisionLineDef::BlocksOtherResult(NCollisionInterface* other, const NCollisionResult&)
{
    return Answer(other, true, true);
}
