// Box, point, sphere and quad collision shapes (see CollisionShapes.h).

#include "engine/collision/CollisionShapes.h"

#include <cmath>

#include "engine/collision/CollisionMath.h"

using namespace collision;

namespace {

// A margin of one and a half half-sizes covers every pairing: boxes and
// straight lines grow by the mover's half size, a line at a slant by up to
// the square root of two times it.
constexpr float kReachMarginScale = 1.5f;

CollisionBounds WorldBounds()
{
    return {NVec3(-kCollisionWorldExtent, -kCollisionWorldExtent, -kCollisionWorldExtent),
            NVec3(kCollisionWorldExtent, kCollisionWorldExtent, kCollisionWorldExtent)};
}

}  // namespace

// ---- Box ------------------------------------------------------------------------

void NCollisionBox::SetExtents(const NVec3& halfExtents)
{
    extents = halfExtents;
    FootprintChanged();
}

bool NCollisionBox::WallReach(NCollisionInterface* other, float& halfWidth, float& halfHeight, float& lift)
{
    halfWidth = extents.x;
    halfHeight = extents.y;
    lift = extents.z;
    if (const NCollisionBox* otherBox = Cast<NCollisionBox>(other))
    {
        halfWidth += otherBox->extents.x;
        halfHeight += otherBox->extents.y;
        lift += otherBox->extents.z;
        return true;
    }
    // A sphere meets the box as the square around it, as it meets a
    // collision line: the walls stay one-sided, so a sweep that starts
    // inside (a swing from its own body) never meets them.
    if (NCollisionSphere* sphere = Cast<NCollisionSphere>(other))
    {
        const float radius = fabsf(sphere->GetScaledRadius());
        halfWidth += radius;
        halfHeight += radius;
        lift += radius;
        return true;
    }
    return Cast<NCollisionPoint>(other) != nullptr;
}

bool NCollisionBox::Expand(NExpandedCollisionList& list, NCollisionInterface* other, NCollisionInterface*)
{
    float halfWidth, halfHeight, lift;
    if (!WallReach(other, halfWidth, halfHeight, lift))
        return true;
    const NVec3 centre = GetPlacedPosition();
    const float z = centre.z + lift;
    const NVec3 corners[4] = {
        NVec3(centre.x - halfWidth, centre.y - halfHeight, z),
        NVec3(centre.x + halfWidth, centre.y - halfHeight, z),
        NVec3(centre.x + halfWidth, centre.y + halfHeight, z),
        NVec3(centre.x - halfWidth, centre.y + halfHeight, z),
    };
    // Each wall's normal (V1 - V0) x z points away from the box.
    for (int wall = 0; wall < 4; ++wall)
        list.push(NExpandedCollision::Segment(corners[wall], corners[(wall + 1) % 4]));
    return true;
}

bool NCollisionBox::GetReachBounds(NCollisionInterface* other, CollisionBounds& bounds)
{
    float halfWidth, halfHeight, lift;  // the lift does not bound a wall
    if (!WallReach(other, halfWidth, halfHeight, lift))
    {
        bounds = NoCollisionPieces();
        return true;
    }
    // The same arithmetic as the corners of Expand; the walls are vertical.
    const NVec3 centre = GetPlacedPosition();
    bounds = AtEveryHeight(BoundsOfTwoPoints(NVec3(centre.x - halfWidth, centre.y - halfHeight, 0.0f),
                                             NVec3(centre.x + halfWidth, centre.y + halfHeight, 0.0f)));
    return true;
}

CollisionFootprint NCollisionBox::GetFootprint(CollisionBounds& bounds)
{
    const NVec3 centre = GetPlacedPosition();
    const NVec3 half(fabsf(extents.x), fabsf(extents.y), 0.0f);
    bounds = AtEveryHeight({Sub(centre, half), Add(centre, half)});
    return FOOTPRINT_PLACED;
}

bool NCollisionBox::GetReachMargin(NVec3& margin)
{
    margin = NVec3(kReachMarginScale * fabsf(extents.x), kReachMarginScale * fabsf(extents.y), 0.0f);
    return true;
}

bool NCollisionBox::Overlaps(NCollisionInterface* other, const NVec3& otherPosition)
{
    const NVec3 centre = GetPlacedPosition();
    NVec3 otherExtents;
    if (const NCollisionBox* otherBox = Cast<NCollisionBox>(other))
        otherExtents = otherBox->extents;
    else if (Cast<NCollisionPoint>(other) == nullptr)
        return false;
    // Inclusive on every side: boxes that only touch overlap.
    return otherPosition.x + otherExtents.x >= centre.x - extents.x
        && centre.x + extents.x >= otherPosition.x - otherExtents.x
        && otherPosition.y + otherExtents.y >= centre.y - extents.y
        && centre.y + extents.y >= otherPosition.y - otherExtents.y;
}

CollisionBounds NCollisionBox::GetBounds()
{
    return WorldBounds();
}

CollisionBounds NCollisionBox::GetSweptBounds(const NVec3&, const NVec3&)
{
    return WorldBounds();
}

// ---- Point ----------------------------------------------------------------------

bool NCollisionPoint::Expand(NExpandedCollisionList& list, NCollisionInterface* other, NCollisionInterface* mover)
{
    if (Cast<NCollisionPoint>(other) != nullptr)
        return false;
    // The other shape expanded against a point at the other's own position:
    // a moving box gets walls around itself, a moving sphere nothing.
    return other->Expand(list, this, mover);
}

bool NCollisionPoint::GetReachBounds(NCollisionInterface* other, CollisionBounds& bounds)
{
    if (Cast<NCollisionPoint>(other) != nullptr)
    {
        bounds = NoCollisionPieces();
        return true;
    }
    return other->GetReachBounds(this, bounds);
}

bool NCollisionPoint::GetReachMargin(NVec3& margin)
{
    margin = NVec3();
    return true;
}

bool NCollisionPoint::Overlaps(NCollisionInterface*, const NVec3&)
{
    return false;
}

CollisionBounds NCollisionPoint::GetBounds()
{
    return WorldBounds();
}

CollisionBounds NCollisionPoint::GetSweptBounds(const NVec3&, const NVec3&)
{
    return WorldBounds();
}

// ---- Sphere ---------------------------------------------------------------------

float NCollisionSphere::GetScaledRadius()
{
    return radius * SmallestComponent(GetPlacedScale());
}

bool NCollisionSphere::Expand(NExpandedCollisionList& list, NCollisionInterface* other, NCollisionInterface*)
{
    // A box moving into a resting sphere meets nothing: the box's walls
    // against a sphere stand around the box itself.
    if (NCollisionSphere* otherSphere = Cast<NCollisionSphere>(other))
        list.push(NExpandedCollision::Sphere(GetPlacedPosition(), otherSphere->GetScaledRadius() + GetScaledRadius()));
    return true;
}

bool NCollisionSphere::GetReachBounds(NCollisionInterface* other, CollisionBounds& bounds)
{
    NCollisionSphere* otherSphere = Cast<NCollisionSphere>(other);
    if (otherSphere == nullptr)
    {
        bounds = NoCollisionPieces();
        return true;
    }
    const NVec3 centre = GetPlacedPosition();
    // The test squares the radius, so a negative one reaches as far.
    const float reach = fabsf(otherSphere->GetScaledRadius() + GetScaledRadius());
    bounds = {Sub(centre, NVec3(reach, reach, reach)), Add(centre, NVec3(reach, reach, reach))};
    return true;
}

CollisionFootprint NCollisionSphere::GetFootprint(CollisionBounds& bounds)
{
    const NVec3 centre = GetPlacedPosition();
    const float reach = fabsf(GetScaledRadius());
    bounds = {Sub(centre, NVec3(reach, reach, reach)), Add(centre, NVec3(reach, reach, reach))};
    return FOOTPRINT_SCALED;
}

bool NCollisionSphere::GetReachMargin(NVec3& margin)
{
    const float reach = kReachMarginScale * fabsf(GetScaledRadius());
    margin = NVec3(reach, reach, reach);
    return true;
}

bool NCollisionSphere::Overlaps(NCollisionInterface*, const NVec3&)
{
    return false;
}

CollisionBounds NCollisionSphere::GetBounds()
{
    const float scaledRadius = GetScaledRadius();
    return {NVec3(-scaledRadius, -scaledRadius, -scaledRadius), NVec3(scaledRadius, scaledRadius, scaledRadius)};
}

CollisionBounds NCollisionSphere::GetSweptBounds(const NVec3& start, const NVec3& end)
{
    const float r = GetScaledRadius();
    // Per axis min(extent, start - r, end - r) and max(-extent, start + r, end + r).
    auto low = [r](float a, float b) { return fminf(fminf(kCollisionWorldExtent, a - r), b - r); };
    auto high = [r](float a, float b) { return fmaxf(fmaxf(-kCollisionWorldExtent, a + r), b + r); };
    return {NVec3(low(start.x, end.x), low(start.y, end.y), low(start.z, end.z)),
            NVec3(high(start.x, end.x), high(start.y, end.y), high(start.z, end.z))};
}

// ---- Quad -----------------------------------------------------------------------

bool NCollisionQuad::Expand(NExpandedCollisionList& list, NCollisionInterface* other, NCollisionInterface*)
{
    if (const NCollisionSphere* sphere = Cast<NCollisionSphere>(other))
    {
        const float lift = sphere->GetRadius();
        list.push(NExpandedCollision::Triangle(NVec3(6.0f, 0.0f, lift), NVec3(-6.0f, 6.0f, lift),
                                               NVec3(-6.0f, -6.0f, lift)));
    }
    return true;
}

bool NCollisionQuad::Overlaps(NCollisionInterface*, const NVec3&)
{
    return false;
}

CollisionBounds NCollisionQuad::GetBounds()
{
    return {};
}

CollisionBounds NCollisionQuad::GetSweptBounds(const NVec3&, const NVec3&)
{
    return {};
}
