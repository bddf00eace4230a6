#pragma once
// Narrow-phase piece tests: the path of the mover's reference point from S to
// E timed against one expanded piece. A hit writes the time (fraction of the
// path), the contact position pulled back so that it stands one skin width in
// front of the surface, and the contact normal; other, surface normal and
// name are left to the caller. Every test is one-sided or convex, so a path
// that starts inside a piece or moves away from it never hits. All in
// 32-bit floats.

#include "engine/collision/CollisionInterface.h"

// Dispatches on the piece type; types other than 1, 2, 3 and 5 miss.
bool TimeOfImpact(const NExpandedCollision& piece, NCollisionResult& result, const NVec3& start, const NVec3& end,
                  float skinWidth);

bool SphereTimeOfImpact(const NExpandedCollision& piece, NCollisionResult& result, const NVec3& start,
                        const NVec3& end, float skinWidth);
// An infinite cylinder around the line AB, cut at both ends.
bool CylinderTimeOfImpact(const NExpandedCollision& piece, NCollisionResult& result, const NVec3& start,
                          const NVec3& end, float skinWidth);
// Front face only (counter-clockwise V0, V1, V2); points on an edge count.
bool TriangleTimeOfImpact(const NExpandedCollision& piece, NCollisionResult& result, const NVec3& start,
                          const NVec3& end, float skinWidth);
// A vertical one-sided wall facing normalise(V1 - V0) x (0, 0, 1).
bool SegmentTimeOfImpact(const NExpandedCollision& piece, NCollisionResult& result, const NVec3& start,
                         const NVec3& end, float skinWidth);

// Pulls the time back so that the contact point stands skinWidth in front of
// the plane through contact with the given normal (measured along the
// normal), not below 0. Answers whether the time is still at most 1.
bool BackOffBySkin(const NVec3& start, const NVec3& end, const NVec3& contact, const NVec3& normal, float& time,
                   float skinWidth);
