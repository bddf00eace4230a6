#pragma once
// Collision primitives: the records the collision world passes around, the
// controller interface through which a primitive learns where it is, and the
// two roots of every shape.
//
// A primitive never stores its position. It asks its controller (the spatial
// component of its entity) for position, rotation and scale; a primitive with
// no controller is a trace primitive, which can be swept but is never found.
// Each primitive is in the collision world's list (NGameOctree) from the end
// of its base constructor to the start of its base destructor.
//
// What a contact means is decided pair by pair by the primitive being hit,
// through five optional plain-function callbacks taking that primitive first:
//   Responds      -> PingsOther:        is the mover reported at all?
//   Blocks        -> BlocksOther:       does it stop the mover?
//   BlocksResult  -> BlocksOtherResult: refines Blocks for one contact
//   IHitOther, OtherHitMe:              told of touches by the users of sweep
//                                       and overlap results (never the sweep)
// A primitive without callbacks neither reports nor stops anything.
//
// A shape (subclass of NCollisionInstance) implements Expand, Overlaps,
// GetBounds and GetSweptBounds:
//   - Expand appends, in world coordinates, the narrow-phase pieces against
//     which the path of the other primitive's reference point gives its
//     contacts with this one; false only for a pair that never collides.
//   - GetBounds is relative to the controller's position; GetSweptBounds
//     covers the primitive at both positions, in world space.
//   - GetReachBounds may tell the sweep where its contacts can lie, so that
//     a leg that cannot reach them skips the narrow phase (any shape may).
//   - GetFootprint and GetReachMargin let the world file the primitive in
//     its grid (CollisionGrid.h), so that a query looks only near itself.
//     The rule that binds them: whatever the mover or probe M, every piece
//     this primitive expands against M, and every position at which it
//     overlaps M, lies within its footprint grown in x and y by M's reach
//     margin.

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Quaternion.h"
#include "engine/foundation/RTTI.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"

class NCollisionInterface;
class NSpatialComponent;

// An axis-aligned box.
struct CollisionBounds {
    NVec3 min;
    NVec3 max;
};

// The smallest box holding the points a and b.
inline CollisionBounds BoundsOfTwoPoints(const NVec3& a, const NVec3& b)
{
    return {NVec3(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z),
            NVec3(a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y, a.z < b.z ? b.z : a.z)};
}

// A wall piece meets a path at any height: its reach along z is unbounded.
inline CollisionBounds AtEveryHeight(CollisionBounds bounds)
{
    bounds.min.z = -INFINITY;
    bounds.max.z = INFINITY;
    return bounds;
}

// Where a primitive may be met, for the collision world's grid.
enum CollisionFootprint : uint8_t {
    FOOTPRINT_NONE,    // it cannot tell: every query looks at it
    FOOTPRINT_FIXED,   // a world-space box that never changes (room lines)
    // Follows the controller's position (x and y) alone: asked again when
    // that moves. Any other change of it (a new controller, new extents) the
    // primitive reports itself (FootprintChanged).
    FOOTPRINT_PLACED,
    // Follows the controller's position and scale: asked again before every
    // query.
    FOOTPRINT_SCALED,
};

// The box of no pieces at all: min above max.
inline CollisionBounds NoCollisionPieces()
{
    return {NVec3(1.0f, 1.0f, 1.0f), NVec3(-1.0f, -1.0f, -1.0f)};
}

// How a swept primitive moves on when something blocks it. Values are fixed;
// any value not listed acts as RESPONSE_STOP.
enum CollisionResponse : uint32_t {
    RESPONSE_STOP = 0,
    RESPONSE_SLIDE = 1,
    RESPONSE_SLIDE_ALT = 2,  // the same as RESPONSE_SLIDE wherever it is read
    RESPONSE_BOUNCE = 3,
    RESPONSE_PASS_THROUGH = 4,
};

// One record of a sweep or an overlap query.
struct NCollisionResult {
    // The primitive hit or overlapped; null in a sweep's closing record.
    NCollisionInterface* other = nullptr;
    // The mover's reference point at the contact (one skin width in front of
    // the surface), the final position in a closing record, zero in overlaps.
    NVec3 position;
    // Unit normal of the contact, zero when undefined; the mover's controller
    // may rewrite it (OnSweepHit).
    NVec3 normal;
    // The piece's own normal, taken before the controller saw the hit.
    NVec3 surfaceNormal;
    // Fraction of the sweep leg; +infinity in records that are not hits.
    float time = std::numeric_limits<float>::infinity();
    NHashedString name;
};

// Narrow-phase piece types.
enum ExpandedCollisionType : uint32_t {
    EXPANDED_SPHERE = 1,    // centre (3), radius (1)
    EXPANDED_CYLINDER = 2,  // end A (3), end B (3), radius (1)
    EXPANDED_TRIANGLE = 3,  // V0 (3), V1 (3), V2 (3)
    EXPANDED_SEGMENT = 5,   // V0 (3), V1 (3)
};

// One narrow-phase piece in world coordinates. Any type not listed above
// (4 included) never hits.
struct NExpandedCollision {
    uint32_t type = 0;
    float data[12] = {};

    NVec3 GetVec3(int first) const { return NVec3(data[first], data[first + 1], data[first + 2]); }
    void SetVec3(int first, const NVec3& v)
    {
        data[first] = v.x;
        data[first + 1] = v.y;
        data[first + 2] = v.z;
    }

    static NExpandedCollision Sphere(const NVec3& centre, float radius);
    static NExpandedCollision Cylinder(const NVec3& endA, const NVec3& endB, float radius);
    static NExpandedCollision Triangle(const NVec3& v0, const NVec3& v1, const NVec3& v2);
    static NExpandedCollision Segment(const NVec3& v0, const NVec3& v1);
};

using NExpandedCollisionList = NUtilVector<NExpandedCollision>;

// Where a primitive is and how its sweeps react; implemented by the spatial
// component. Primitives do not own their controller and never delete it
// through this interface.
class NCollisionInterfaceController {
public:
    virtual NVec3 GetPosition() = 0;
    virtual NQuaternion GetRotation() = 0;
    virtual NVec3 GetScale() = 0;
    // The object that owns the primitive (the spatial component).
    virtual NRTTIBase* GetCollisionOwner() = 0;
    // Called for each hit that becomes the earliest of a sweep step; may
    // rewrite the result's normal.
    virtual void OnSweepHit(NCollisionResult& result) = 0;
    // May change the two slide factors of a slide response (final: false
    // from the sweep itself).
    virtual void GetFrictionFactors(float& horizontal, float& vertical, bool final) = 0;
    // Where the value GetPosition answers is kept, when it is a stored value
    // that stays at that address for the controller's life; null otherwise.
    // The collision world reads the positions of the primitives it files
    // there before every query, without a call each.
    virtual const NVec3* GetPositionStorage() { return nullptr; }

protected:
    ~NCollisionInterfaceController() = default;
};

// Plain functions, the primitive asked first.
using CollisionHitCallback = bool (*)(NCollisionInterface* self, NCollisionInterface* other,
                                      const NCollisionResult& result);
using CollisionPairCallback = bool (*)(NCollisionInterface* self, NCollisionInterface* other);

// Every collision operation; holds no data. Construction registers the
// object in the collision world, destruction removes it.
class NCollisionInterface : public NRTTIBase {
    DECLARE_RTTI(NCollisionInterface, NRTTIBase)
public:
    NCollisionInterface();
    ~NCollisionInterface() override;

    // Appends the pieces of this primitive against other; mover is the
    // primitive being swept (no shape reads it).
    virtual bool Expand(NExpandedCollisionList& list, NCollisionInterface* other, NCollisionInterface* mover) = 0;
    virtual bool PassesFilter(uint64_t flags, uint64_t mask) = 0;
    // Whether this primitive overlaps other placed at otherPosition.
    virtual bool Overlaps(NCollisionInterface* other, const NVec3& otherPosition) = 0;
    virtual CollisionBounds GetBounds() = 0;
    virtual CollisionBounds GetSweptBounds(const NVec3& start, const NVec3& end) = 0;
    // For the sweep's reach test, which spares the narrow phase what a leg
    // cannot reach: a world-space box holding every contact point on the
    // pieces Expand would append against other (min above max when it
    // appends none; an axis a piece does not bound, such as a wall's height,
    // runs from -infinity to +infinity). False when the shape cannot tell
    // cheaply: its pieces are then always timed.
    virtual bool GetReachBounds(NCollisionInterface*, CollisionBounds&) { return false; }
    // The world-space box (x and y; z is not read) of this primitive's own
    // shape, and whether it moves with the controller. The kind never
    // changes for a primitive.
    virtual CollisionFootprint GetFootprint(CollisionBounds&) { return FOOTPRINT_NONE; }
    // As the mover or probe: how far, in x and y, what other primitives
    // expand against this one can reach beyond their footprints. False when
    // that has no bound: its queries then look at every primitive.
    virtual bool GetReachMargin(NVec3&) { return false; }
    virtual bool IsTracePrimitive() = 0;
    virtual bool PingsOther(NCollisionInterface* other) = 0;
    virtual bool BlocksOther(NCollisionInterface* other) = 0;
    virtual bool BlocksOtherResult(NCollisionInterface* other, const NCollisionResult& result) = 0;

    virtual void SetIHitOtherCallback(CollisionHitCallback callback) = 0;
    virtual CollisionHitCallback GetIHitOtherCallback() = 0;
    virtual void SetOtherHitMeCallback(CollisionHitCallback callback) = 0;
    virtual CollisionHitCallback GetOtherHitMeCallback() = 0;
    virtual void SetBlocksCallback(CollisionPairCallback callback) = 0;
    virtual CollisionPairCallback GetBlocksCallback() = 0;
    virtual void SetBlocksResultCallback(CollisionHitCallback callback) = 0;
    virtual CollisionHitCallback GetBlocksResultCallback() = 0;
    virtual void SetRespondsCallback(CollisionPairCallback callback) = 0;
    virtual CollisionPairCallback GetRespondsCallback() = 0;

    virtual void SetController(NCollisionInterfaceController* controller) = 0;
    virtual NCollisionInterfaceController* GetController() = 0;
    // The spatial component that places this primitive, when it is one that
    // takes part in the collision world's owner tests; null otherwise.
    virtual NSpatialComponent* GetSpatialOwner() { return nullptr; }
    virtual void SetCollisionResponseType(CollisionResponse response) = 0;
    virtual CollisionResponse GetCollisionResponseType() = 0;
    virtual void SetCollisionFilterType(uint64_t filter) = 0;
    virtual uint64_t GetCollisionFilterType() = 0;
    // Enabled or hidden from every query; nothing else.
    virtual void SetCollision(bool enabled) = 0;

protected:
    // Tells the collision world that the footprint changed otherwise than by
    // the controller's moving (see FOOTPRINT_PLACED).
    void FootprintChanged();

private:
    friend class NCollisionGrid;
    // Where the collision world's grid keeps this primitive; checked against
    // the grid's own record, so a stale value (a world made anew) is harmless.
    uint32_t collisionWorldSlot = UINT32_MAX;
};

// The state and decisions every shape shares.
class NCollisionInstance : public NCollisionInterface {
    DECLARE_RTTI(NCollisionInstance, NCollisionInterface)
public:
    NCollisionInstance() = default;

    // True when (filter type AND mask) is not zero and collision is enabled;
    // the flags are not read.
    bool PassesFilter(uint64_t flags, uint64_t mask) override;
    // True exactly when there is no controller.
    bool IsTracePrimitive() override;
    // The Responds callback's answer; false without one.
    bool PingsOther(NCollisionInterface* other) override;
    // The Blocks callback's answer; false without one.
    bool BlocksOther(NCollisionInterface* other) override;
    // False unless the (virtual) BlocksOther holds; then the BlocksResult
    // callback's answer, or true without one.
    bool BlocksOtherResult(NCollisionInterface* other, const NCollisionResult& result) override;

    void SetIHitOtherCallback(CollisionHitCallback callback) override { iHitOther = callback; }
    CollisionHitCallback GetIHitOtherCallback() override { return iHitOther; }
    void SetOtherHitMeCallback(CollisionHitCallback callback) override { otherHitMe = callback; }
    CollisionHitCallback GetOtherHitMeCallback() override { return otherHitMe; }
    void SetBlocksCallback(CollisionPairCallback callback) override { blocks = callback; }
    CollisionPairCallback GetBlocksCallback() override { return blocks; }
    void SetBlocksResultCallback(CollisionHitCallback callback) override { blocksResult = callback; }
    CollisionHitCallback GetBlocksResultCallback() override { return blocksResult; }
    void SetRespondsCallback(CollisionPairCallback callback) override { responds = callback; }
    CollisionPairCallback GetRespondsCallback() override { return responds; }

    // A placed primitive's footprint moves with it.
    void SetController(NCollisionInterfaceController* newController) override;
    NCollisionInterfaceController* GetController() override { return controller; }
    // The controller's collision owner when that is a spatial component.
    NSpatialComponent* GetSpatialOwner() override;
    void SetCollisionResponseType(CollisionResponse response) override { responseType = response; }
    CollisionResponse GetCollisionResponseType() override { return responseType; }
    void SetCollisionFilterType(uint64_t filter) override { filterType = filter; }
    uint64_t GetCollisionFilterType() override { return filterType; }
    void SetCollision(bool enabled) override { collisionEnabled = enabled; }

protected:
    // The controller's position, or the origin without one.
    NVec3 GetPlacedPosition();
    // The controller's scale, or (1, 1, 1) without one.
    NVec3 GetPlacedScale();

private:
    CollisionHitCallback iHitOther = nullptr;
    CollisionHitCallback otherHitMe = nullptr;
    CollisionPairCallback blocks = nullptr;
    CollisionHitCallback blocksResult = nullptr;
    CollisionPairCallback responds = nullptr;
    NCollisionInterfaceController* controller = nullptr;  // not owned
    CollisionResponse responseType = RESPONSE_SLIDE;
    uint64_t filterType = 1;
    bool collisionEnabled = true;
};
