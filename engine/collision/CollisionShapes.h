#pragma once
// The simple collision shapes: box, point, sphere and quad. Their pairings:
//
//   this \ other | box                  | point            | sphere
//   box          | four walls, summed   | four walls, own  | four walls, own + radius
//   point        | the box's walls      | never (false)    | nothing
//   sphere       | nothing              | nothing          | one sphere
//   quad         | nothing              | nothing          | one fixed triangle
//
// Box tests are two-dimensional (x and y); the boxes' z extents only lift the
// height of their walls. A moving sphere meets a box as the square around
// it; a resting sphere is met only by spheres, and points let it through.

#include "engine/collision/CollisionInterface.h"

// Bounds that every position of a room lies within.
constexpr float kCollisionWorldExtent = 10000.0f;

class NCollisionBox : public NCollisionInstance {
    DECLARE_RTTI(NCollisionBox, NCollisionInstance)
public:
    NCollisionBox() = default;

    // Tells the collision world: the footprint changes with them.
    void SetExtents(const NVec3& halfExtents);
    const NVec3& GetExtents() const { return extents; }

    // Four EXPANDED_SEGMENT walls around this box's position, facing out, in
    // the order (-x,-y)->(+x,-y)->(+x,+y)->(-x,+y)->(-x,-y): the Minkowski
    // rectangle with another box or with the square around a sphere, or this
    // box itself against a point.
    bool Expand(NExpandedCollisionList& list, NCollisionInterface* other, NCollisionInterface* mover) override;
    // Inclusive 2-D overlap with a box or a point placed at otherPosition.
    bool Overlaps(NCollisionInterface* other, const NVec3& otherPosition) override;
    // The fixed room-covering box, whatever the extents: a sweep always takes
    // boxes to the narrow phase.
    CollisionBounds GetBounds() override;
    CollisionBounds GetSweptBounds(const NVec3& start, const NVec3& end) override;
    // The rectangle of the four walls.
    bool GetReachBounds(NCollisionInterface* other, CollisionBounds& bounds) override;
    // Its own rectangle at the controller's position.
    CollisionFootprint GetFootprint(CollisionBounds& bounds) override;
    // One and a half times its half extents: walls and lines grow by the
    // mover's extents, a slanted line by up to the square root of two times.
    bool GetReachMargin(NVec3& margin) override;

private:
    // The half extents of the wall rectangle against other and the lift of
    // its walls; false when other meets no walls (anything but a box, a
    // sphere or a point).
    bool WallReach(NCollisionInterface* other, float& halfWidth, float& halfHeight, float& lift);

    NVec3 extents;  // half extents
};

class NCollisionPoint : public NCollisionInstance {
    DECLARE_RTTI(NCollisionPoint, NCollisionInstance)
public:
    NCollisionPoint() = default;

    // False against a point; otherwise the other's pieces against this point.
    bool Expand(NExpandedCollisionList& list, NCollisionInterface* other, NCollisionInterface* mover) override;
    bool Overlaps(NCollisionInterface* other, const NVec3& otherPosition) override;
    CollisionBounds GetBounds() override;
    CollisionBounds GetSweptBounds(const NVec3& start, const NVec3& end) override;
    // Those of the other's pieces against this point.
    bool GetReachBounds(NCollisionInterface* other, CollisionBounds& bounds) override;
    // No footprint: its pieces are the other's, around the other. As a
    // mover it adds nothing to the others' reach.
    bool GetReachMargin(NVec3& margin) override;
};

class NCollisionSphere : public NCollisionInstance {
    DECLARE_RTTI(NCollisionSphere, NCollisionInstance)
public:
    NCollisionSphere() = default;

    void SetRadius(float newRadius) { radius = newRadius; }
    float GetRadius() const { return radius; }
    // The radius times the smallest component of the controller's scale (1
    // without a controller): the radius every test uses.
    float GetScaledRadius();

    bool Expand(NExpandedCollisionList& list, NCollisionInterface* other, NCollisionInterface* mover) override;
    bool Overlaps(NCollisionInterface* other, const NVec3& otherPosition) override;
    CollisionBounds GetBounds() override;
    CollisionBounds GetSweptBounds(const NVec3& start, const NVec3& end) override;
    // The box around the one sphere piece.
    bool GetReachBounds(NCollisionInterface* other, CollisionBounds& bounds) override;
    // The box around the sphere at the controller's position; it follows
    // the controller's scale as well.
    CollisionFootprint GetFootprint(CollisionBounds& bounds) override;
    // One and a half times its radius, as a box's.
    bool GetReachMargin(NVec3& margin) override;

private:
    float radius = 0.0f;
};

class NCollisionQuad : public NCollisionInstance {
    DECLARE_RTTI(NCollisionQuad, NCollisionInstance)
public:
    NCollisionQuad() = default;

    // Against a sphere only: the triangle (6, 0, r), (-6, 6, r), (-6, -6, r)
    // facing +z, r the sphere's unscaled radius; the quad's position is not used.
    bool Expand(NExpandedCollisionList& list, NCollisionInterface* other, NCollisionInterface* mover) override;
    bool Overlaps(NCollisionInterface* other, const NVec3& otherPosition) override;
    // The all-zero box, at rest and swept.
    CollisionBounds GetBounds() override;
    CollisionBounds GetSweptBounds(const NVec3& start, const NVec3& end) override;
};
