#pragma once
// A line of room geometry, one-sided: the stand-in for the room's collision
// lines (which belong to the room world built on top of this module) in the
// physics tests and the collision benchmark. Against a box the line grows by
// the box's extents at both ends and moves toward its open side by them
// (axis by axis), so the box's centre meets it when the box's face meets the
// line; against a point it is itself; against anything else it is nothing.
// It tells the sweep where its segment lies (GetReachBounds, GetFootprint),
// as room lines do, so that a leg that cannot reach it skips its narrow
// phase and a query far from it never gathers it.
// It faces (u.y, -u.x) for the direction u from start to end: with y down a
// line drawn left to right is a floor. Its bounds cover every room, as the
// room's lines do. Whoever makes it gives it a controller (only so that it
// is not a trace primitive) and the callbacks that make it solid.

#include <cmath>

#include "engine/collision/CollisionShapes.h"

class TestLine : public NCollisionInstance {
public:
    TestLine(const NVec3& from, const NVec3& to) : start(from), end(to)
    {
        const float length = sqrtf((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y));
        direction = NVec3((to.x - from.x) / length, (to.y - from.y) / length, 0.0f);
        facing = NVec3(direction.y, -direction.x, 0.0f);
    }

    bool Expand(NExpandedCollisionList& list, NCollisionInterface* other, NCollisionInterface*) override
    {
        NVec3 from, to;
        if (PieceEnds(other, from, to))
            list.push(NExpandedCollision::Segment(from, to));
        return true;
    }
    bool GetReachBounds(NCollisionInterface* other, CollisionBounds& bounds) override
    {
        NVec3 from, to;
        bounds = PieceEnds(other, from, to) ? AtEveryHeight(BoundsOfTwoPoints(from, to)) : NoCollisionPieces();
        return true;
    }
    // Where it lies, for good: the world files it once.
    CollisionFootprint GetFootprint(CollisionBounds& bounds) override
    {
        bounds = AtEveryHeight(BoundsOfTwoPoints(start, end));
        return FOOTPRINT_FIXED;
    }
    bool Overlaps(NCollisionInterface*, const NVec3&) override { return false; }
    CollisionBounds GetBounds() override { return Everywhere(); }
    CollisionBounds GetSweptBounds(const NVec3&, const NVec3&) override { return Everywhere(); }

    // The unit normal of the open side.
    const NVec3& GetFacing() const { return facing; }

private:
    // The ends of the one segment against other; false when there is none.
    bool PieceEnds(NCollisionInterface* other, NVec3& from, NVec3& to) const
    {
        if (const NCollisionBox* box = Cast<NCollisionBox>(other)) {
            const NVec3& e = box->GetExtents();
            const NVec3 grow(direction.x * e.x, direction.y * e.y, 0.0f);
            const NVec3 out(facing.x * e.x, facing.y * e.y, 0.0f);
            from = NVec3(start.x - grow.x + out.x, start.y - grow.y + out.y, 0.0f);
            to = NVec3(end.x + grow.x + out.x, end.y + grow.y + out.y, 0.0f);
            return true;
        }
        if (Cast<NCollisionPoint>(other) != nullptr) {
            from = start;
            to = end;
            return true;
        }
        return false;
    }

    static CollisionBounds Everywhere()
    {
        return {NVec3(-kCollisionWorldExtent, -kCollisionWorldExtent, -kCollisionWorldExtent),
                NVec3(kCollisionWorldExtent, kCollisionWorldExtent, kCollisionWorldExtent)};
    }

    NVec3 start;
    NVec3 end;
    NVec3 direction;
    NVec3 facing;
};
