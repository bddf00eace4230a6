// Narrow-phase piece tests (see NarrowPhase.h).

#include "engine/collision/NarrowPhase.h"

#include <cmath>

#include "engine/collision/CollisionMath.h"

using namespace collision;

namespace {

// The perpendicular part of v against an axis whose squared length is above 0.
NVec3 PerpendicularTo(const NVec3& v, const NVec3& axis, float axisLengthSquared)
{
    // This subtracts v's projection onto the axis. An axis of zero length would divide by zero,
    // which is why callers guard it.
    return Sub(v, Scale(axis, Dot(v, axis) / axisLengthSquared));
}

// Backs the contact off and, on a hit, stores the pulled-back position.
bool FinishHit(NCollisionResult& result, const NVec3& start, const NVec3& end, const NVec3& contact,
               const NVec3& normal, float time, float skinWidth)
{
    // Callers only check that the raw time is at least 0. Here a contact past the path's end,
    // after the back-off, is turned down by returning false.
    if (!BackOffBySkin(start, end, contact, normal, time, skinWidth))
        return false;
    // The stored position is the backed-off point on the path, not the contact itself.
    result.position = Add(start, Scale(Sub(end, start), time));
    result.normal = normal;
    result.time = time;
    return true;
}

}  // namespace

bool BackOffBySkin(const NVec3& start, const NVec3& end, const NVec3& contact, const NVec3& normal, float& time,
                   float skinWidth)
{
    // The new time is when the moving point lies skinWidth in front of the plane through the
    // contact. For start y 5, end y -5, normal +y, contact y 0 and skin 0.1: approach is -10, so
    // (0 + 0.1 - 5) / -10 = 0.49, which replaces 0.5.
    const float approach = Dot(Sub(end, start), normal);
    // A path parallel to the plane (approach 0 or NaN) keeps its time unchanged.
    if (approach != 0.0f && !std::isnan(approach))
    {
        const float backedOff = (Dot(normal, contact) + skinWidth - Dot(normal, start)) / approach;
        // The back-off only moves the time earlier, never later.
        if (backedOff < time)
            time = backedOff;
        if (!(time > 0.0f))  // also turns a NaN into 0
            time = 0.0f;
    }
    return time <= 1.0f;
}

bool SphereTimeOfImpact(const NExpandedCollision& piece, NCollisionResult& result, const NVec3& start,
                        const NVec3& end, float skinWidth)
{
    // The data holds the centre in slots 0 to 2 and the radius in slot 3.
    const NVec3 centre = piece.GetVec3(0);
    const float radius = piece.data[3];
    const NVec3 path = Sub(end, start);
    const NVec3 toCentre = Sub(centre, start);
    // These solve h t^2 - 2 g t + (|toCentre|^2 - r^2) = 0. For start 0, end x 10, centre x 5 and
    // r 1: g = 50, h = 100, the discriminant is 100, the roots are 0.6 and 0.4, and the contact is
    // at x = 4.
    const float g = Dot(path, toCentre);
    const float h = Dot(path, path);
    const float discriminant = g * g - (Dot(toCentre, toCentre) - radius * radius) * h;
    const float root = sqrtf(discriminant);
    const float far = (g + root) / h;
    const float near = (g - root) / h;
    const float time = far < near ? far : near;
    // A start inside, no real root, a NaN and a zero-length path all miss here.
    if (!(time >= 0.0f))
        return false;
    const NVec3 contact = Add(start, Scale(path, time));
    // The normal points from the centre out through the contact.
    const NVec3 normal = NormalizeOrZero(Sub(contact, centre));
    return FinishHit(result, start, end, contact, normal, time, skinWidth);
}

bool CylinderTimeOfImpact(const NExpandedCollision& piece, NCollisionResult& result, const NVec3& start,
                          const NVec3& end, float skinWidth)
{
    // The data holds the ends in slots 0 and 3 and the radius in slot 6.
    const NVec3 endA = piece.GetVec3(0);
    const NVec3 endB = piece.GetVec3(3);
    const float radius = piece.data[6];
    const NVec3 axis = Sub(endB, endA);
    const float axisLengthSquared = Dot(axis, axis);
    const NVec3 path = Sub(end, start);
    NVec3 startPerp;
    NVec3 pathPerp;
    if (axisLengthSquared > 0.0f)
    {
        startPerp = PerpendicularTo(Sub(start, endA), axis, axisLengthSquared);
        pathPerp = PerpendicularTo(path, axis, axisLengthSquared);
    }
    // The quadratic in t is for the distance to the infinite axis line. a = 0 means the path is
    // parallel to the axis, or the axis is degenerate, and it misses.
    const float a = Dot(pathPerp, pathPerp);
    const float b = 2.0f * Dot(startPerp, pathPerp);
    const float c = Dot(startPerp, startPerp) - radius * radius;
    const float discriminant = b * b - 4.0f * a * c;
    if (!(discriminant >= 0.0f) || a == 0.0f)
        return false;
    const float root = sqrtf(discriminant);
    const float far = (root - b) / (2.0f * a);
    const float near = (-b - root) / (2.0f * a);
    // The smaller root is taken, so a start inside the radius gives a negative time and misses.
    const float time = far < near ? far : near;
    if (!(time >= 0.0f))
        return false;
    const NVec3 contact = Add(start, Scale(path, time));
    // The normal points radially out from the axis.
    const NVec3 normal = NormalizeOrZero(PerpendicularTo(Sub(contact, endA), axis, axisLengthSquared));
    // The ends are tested with the contact from before the back-off.
    if (Dot(Sub(contact, endB), Sub(endA, endB)) < 0.0f || Dot(Sub(contact, endA), axis) < 0.0f)
        return false;
    return FinishHit(result, start, end, contact, normal, time, skinWidth);
}

bool TriangleTimeOfImpact(const NExpandedCollision& piece, NCollisionResult& result, const NVec3& start,
                          const NVec3& end, float skinWidth)
{
    // The corners sit in slots 0, 3 and 6. The normal comes from the cross product of the two edge
    // directions, so the winding decides which face is the front.
    const NVec3 corners[3] = {piece.GetVec3(0), piece.GetVec3(3), piece.GetVec3(6)};
    const NVec3 normal = NormalizeOrZero(
        Cross(NormalizeOrZero(Sub(corners[1], corners[0])), NormalizeOrZero(Sub(corners[2], corners[0]))));
    const NVec3 path = Sub(end, start);
    const float approach = Dot(path, normal);
    if (!(approach < 0.0f))  // only motion against the front face counts
        return false;
    // This is the time the path crosses the triangle's plane.
    const float time = (Dot(corners[0], normal) - Dot(start, normal)) / approach;
    if (!(time >= 0.0f))
        return false;
    const NVec3 contact = Add(start, Scale(path, time));
    for (int edge = 0; edge < 3; ++edge)
    {
        const NVec3& from = corners[edge];
        const NVec3& to = corners[(edge + 1) % 3];
        // The contact must lie on the inner side of each edge (normal x edge points inward). A
        // contact exactly on an edge counts as inside.
        if (Dot(Sub(contact, from), Cross(normal, Sub(to, from))) < 0.0f)
            return false;
    }
    return FinishHit(result, start, end, contact, normal, time, skinWidth);
}

bool SegmentTimeOfImpact(const NExpandedCollision& piece, NCollisionResult& result, const NVec3& start,
                         const NVec3& end, float skinWidth)
{
    const NVec3 v0 = piece.GetVec3(0);
    const NVec3 v1 = piece.GetVec3(3);
    const NVec3 along = Sub(v1, v0);
    // The segment is treated as a wall unbounded in z. Along +x gives the normal (0, -1, 0), so
    // only paths with positive y approach it.
    const NVec3 normal = Cross(NormalizeOrZero(along), NVec3(0.0f, 0.0f, 1.0f));
    const NVec3 path = Sub(end, start);
    const float approach = Dot(path, normal);
    if (!(approach < 0.0f))
        return false;
    float time = (Dot(v0, normal) - Dot(start, normal)) / approach;
    if (!(time >= 0.0f))
        return false;
    const NVec3 contact = Add(start, Scale(path, time));
    // Unlike the cylinder, the back-off is applied before the end tests, because those tests also
    // need the backed-off point.
    if (!BackOffBySkin(start, end, contact, normal, time, skinWidth))
        return false;
    const NVec3 backedOff = Add(start, Scale(path, time));
    // Past an end only when the contact and the backed-off point both are, so
    // a slanted path that grazes an end still stops.
    const NVec3 back = Sub(v0, v1);
    const bool beforeV0 = Dot(Sub(contact, v0), along) < 0.0f && Dot(Sub(backedOff, v0), along) < 0.0f;
    const bool beyondV1 = Dot(Sub(contact, v1), back) < 0.0f && Dot(Sub(backedOff, v1), back) < 0.0f;
    if (beforeV0 || beyondV1)
        return false;
    // The stored result is the same as in FinishHit, reusing the point already backed off.
    result.position = backedOff;
    result.normal = normal;
    result.time = time;
    return true;
}

bool TimeOfImpact(const NExpandedCollision& piece, NCollisionResult& result, const NVec3& start, const NVec3& end,
                  float skinWidth)
{
    switch (piece.type)
    {
    case EXPANDED_SPHERE: return SphereTimeOfImpact(piece, result, start, end, skinWidth);
    case EXPANDED_CYLINDER: return CylinderTimeOfImpact(piece, result, start, end, skinWidth);
    case EXPANDED_TRIANGLE: return TriangleTimeOfImpact(piece, result, start, end, skinWidth);
    case EXPANDED_SEGMENT: return SegmentTimeOfImpact(piece, result, start, end, skinWidth);
    // Piece types not listed never hit.
    default: return false;
    }
}
