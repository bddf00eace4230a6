#pragma once
// CollisionLineDef: one straight, one-sided piece of the active region's
// solid geometry, made from a room activation's CollisionSegment by the
// world entity and kept in its collision component ("LD_%d").
//
// A line stops only what comes at it from its open side: with u its
// direction, its facing n = (u.y, -u.x) points to the open side, and the
// cell whose type it carries lies behind it. Its collision type alone
// decides the sweep's three questions:
//
//   type                      PingsOther    BlocksOther   BlocksOtherResult
//   1, 5, 7, 8 (solid)        true          true          true
//   4, 6, 0x80 (liquids)      true          false         false
//   2 (hazard)                not the player; any other owned mover; true
//   3 (platform)              false for the player while it drops through
//   anything else             false         false         false
//
// The end points are world positions already: the controller's position is
// not read. Hazard and liquid lines sit 2 units inside their cells and 2
// units shorter at each end.
//
// Main thread only.

#include <cstdint>

#include "engine/collision/CollisionInterface.h"

struct CollisionSegment;

class CollisionLineDef : public NCollisionInstance {
    DECLARE_RTTI(CollisionLineDef, NCollisionInstance)
public:
    // The world entity's settings: no callbacks but one that ignores other
    // hits, slide response, filter type 2.
    explicit CollisionLineDef(const CollisionSegment& segment);

    // Against a box: the line grown by its extents at both ends and moved
    // toward the open side by them (an open liquid side: shrunk and moved
    // away, so the box crosses only when all of it has); against a sphere
    // the same with its radius as every extent. Against a point: the line
    // itself. Against anything else: nothing. Always true.
    bool Expand(NExpandedCollisionList& list, NCollisionInterface* other, NCollisionInterface* mover) override;
    bool Overlaps(NCollisionInterface*, const NVec3&) override { return false; }
    // A fixed box around every room position, wherever a sweep goes.
    CollisionBounds GetBounds() override;
    CollisionBounds GetSweptBounds(const NVec3& start, const NVec3& end) override;
    // The expanded line's box, at every height.
    bool GetReachBounds(NCollisionInterface* other, CollisionBounds& bounds) override;
    // The line's own box: it never moves.
    CollisionFootprint GetFootprint(CollisionBounds& bounds) override;
    bool PingsOther(NCollisionInterface* other) override;
    bool BlocksOther(NCollisionInterface* other) override;
    bool BlocksOtherResult(NCollisionInterface* other, const NCollisionResult& result) override;

    // Hazard and liquid lines sit this far inside their cells.
    static constexpr float kInset = 2.0f;
    static bool IsInset(int32_t type);
    // Whether a line of this type stops the Player's sweep where it meets it
    // (PingsOther for the Player, not dropping through a one-way floor):
    // solid faces, one-way floors, water, toxic water and their open sides;
    // not a hazard's, which the Player dies by touching. The overworld's
    // step is refused by exactly these (Player::UpdateOverworldStep probes
    // with the sweep), whatever the Player holds, and so is the reach
    // solver's.
    static bool StopsPlayer(int32_t type);

    // The collision type, or kCollisionLiquidSide.
    int32_t GetCollisionType() const { return type; }
    const NVec3& GetStart() const { return start; }
    const NVec3& GetEnd() const { return end; }

    // Unit direction, zero for a line of no (or no finite) length.
    NVec3 GetDirection() const;

    // Does nothing and answers false.
    static bool IgnoreOtherHit(NCollisionInterface* self, NCollisionInterface* other, const NCollisionResult& result);

private:
    // The type rule behind the three questions, told apart by the flags:
    // neither for PingsOther, blocks for BlocksOther, both for the result.
    bool Answer(NCollisionInterface* other, bool blocks, bool result);
    // The part of it that does not depend on the mover: every type but
    // hazards and one-way floors.
    static bool TypeAnswer(int32_t type, bool blocks, bool result);
    // The piece Expand makes against other; false for none.
    bool ExpandedPiece(NCollisionInterface* other, NVec3& v0, NVec3& v1);

    NVec3 start;
    NVec3 end;
    int32_t type = 0;
};
