#pragma once
// The collision world: one process-wide list of every collision primitive, in
// registration order, and the skin width that keeps movers off surfaces. The
// list is scanned in full, in order, by every query: the order is the
// tie-break between contacts at the same time, so any faster structure must
// keep it (and every reject test below). After the reject tests, which ask
// the callbacks, a primitive that tells where its contacts can lie
// (GetReachBounds) is skipped when the leg's ray cannot get there; the
// answers stay exactly those of timing every piece.
//
// SweepCollision moves a primitive (the mover) along a straight path, finds
// the earliest contact, lets the primitive hit decide whether it is only
// touched or stops the mover, and moves on by the mover's response (stop,
// slide, bounce, pass through) for up to five blocking contacts. Records go
// to the caller's list, which the caller empties first:
//
//     results.setSize(0);
//     world->SweepCollision(results, primitive, from, to, 0, mask);
//     // results: one record per earliest hit (blocking or touching), then a
//     // closing record {other null, position = where the mover ended}
//
// QueryOverlaps lists the primitives that a probe placed at a point overlaps.
// Neither calls the IHitOther and OtherHitMe callbacks: their callers do.
//
// Not re-entrant: the narrow phase shares one scratch list, so callbacks must
// not start another sweep or query. Main thread only.

#include <cstdint>

#include "engine/collision/CollisionInterface.h"
#include "engine/foundation/UtilVector.h"

class NSpatialComponent;

// Sweep flags: bit 0 ends the motion at the first blocking contact; the other
// bits are handed to PassesFilter.
constexpr uint64_t SWEEP_STOP_AT_HIT = 1;

// The slide factors every slide response starts from; a mover's controller
// may change its own copies per hit. Nothing changes these.
constexpr float kDefaultHorizontalSlideFactor = 0.0f;
constexpr float kDefaultVerticalSlideFactor = 0.0f;

class NGameOctree {
public:
    static constexpr float kSkinWidth = 0.015f;
    // Blocking contacts after which a sweep ends at the last one.
    static constexpr int kMaxBlockingHits = 5;

    // The world, made with an empty list on first use.
    static NGameOctree* GetInstance();
    // Deletes the world (not the primitives); safe to call again. A later
    // GetInstance makes a new, empty one.
    static void DestroyInstance();
    // The world if it exists; creates nothing.
    static NGameOctree* PeekInstance();

    float GetSkinWidth() const { return skinWidth; }
    const NUtilVector<NCollisionInterface*>& GetPrimitives() const { return primitives; }

    // Called by the primitives themselves: appends unless present; removes
    // keeping the order of the others.
    void AddPrimitive(NCollisionInterface* primitive);
    void RemovePrimitive(NCollisionInterface* primitive);

    // True when results holds exactly one record afterwards: for an emptied
    // list, nothing was hit or touched. The mover need not be findable itself.
    bool SweepCollision(NUtilVector<NCollisionResult>& results, NCollisionInterface* mover, const NVec3& start,
                        const NVec3& end, uint64_t flags, uint64_t mask);
    // Appends {other, zeros, time +infinity} per primitive that overlaps the
    // probe at position, in list order; true when results is not empty.
    bool QueryOverlaps(NUtilVector<NCollisionResult>& results, NCollisionInterface* probe, const NVec3& position,
                       uint64_t flags, uint64_t mask);

private:
    NGameOctree();
    ~NGameOctree() = default;
    NGameOctree(const NGameOctree&) = delete;
    NGameOctree& operator=(const NGameOctree&) = delete;

    // True to skip other: itself, trace, filtered, same owner, an already
    // recorded touch, or bounds outside the broad-phase box.
    // moverOwner: the mover's spatial component, if a spatial component places it.
    bool RejectCandidate(const NUtilVector<NCollisionResult>& results, NCollisionInterface* mover,
                         NSpatialComponent* moverOwner, NCollisionInterface* other, const CollisionBounds& box,
                         uint64_t flags, uint64_t mask);
    // Times other's pieces from start to end; an accepted earlier contact
    // replaces best.
    void NarrowPhase(NCollisionInterface* mover, NCollisionInterface* other, NCollisionResult& best,
                     const NVec3& start, const NVec3& end);
    // Records best and moves the leg on by the mover's response.
    void RespondToHit(NUtilVector<NCollisionResult>& results, NCollisionInterface* mover, int& blockingHits,
                      const NCollisionResult& best, NVec3& start, NVec3& end, bool& done, uint64_t flags);
    // The remaining motion along the contact plane, by the global up vector
    // and the mover's slide factors.
    NVec3 SlideVector(NCollisionInterface* mover, const NVec3& remaining, const NVec3& normal,
                      const NVec3& normalPart, float normalLengthSquared);

    NUtilVector<NCollisionInterface*> primitives;  // not owned
    float skinWidth;
};
