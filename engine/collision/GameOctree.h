#pragma once
// The collision world: every collision primitive, in registration order, and
// the skin width that keeps movers off surfaces. The primitives are filed in
// a grid over the active region (CollisionGrid.h); each leg of a sweep, and
// each overlap query, gathers those filed near it, and visits them in
// registration order: the order is the tie-break between contacts at the
// same time. A visited primitive goes through every reject test below, in
// order, and then, when it tells where its contacts can lie
// (GetReachBounds), is skipped unless the leg comes within the skin width of
// there. So a primitive that a leg cannot reach is never asked its
// callbacks, and every answer is that of timing every piece of every
// primitive whose contacts lie within the skin width of the leg. Where the
// boxes and spheres stand is read at the start of each query (each is still
// tested where it then stands): one that a callback moves far during a
// sweep is found at its new place from the next query on.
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

#include "engine/collision/CollisionGrid.h"
#include "engine/collision/CollisionInterface.h"
#include "engine/foundation/UtilVector.h"

class NBasingComponent;
class NEntity;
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
    // Every primitive in registration order (made afresh after a change).
    const NUtilVector<NCollisionInterface*>& GetPrimitives() { return grid.GetInOrder(); }
    uint32_t GetPrimitiveCount() const { return grid.GetCount(); }

    // Called by the primitives themselves: appends unless present; removes
    // keeping the order of the others. Constant time (removal: in the
    // cells the primitive spans).
    void AddPrimitive(NCollisionInterface* primitive);
    void RemovePrimitive(NCollisionInterface* primitive);

    // With false every query visits every primitive, as a flat list would:
    // the baseline of the benchmarks and the tests. True from the start.
    void SetIndexed(bool useGrid) { indexed = useGrid; }
    const NCollisionGrid& GetGrid() const { return grid; }

    // What the owner tests of a query ask of its mover, looked up once.
    struct MoverOwner {
        NSpatialComponent* spatial = nullptr;
        NEntity* entity = nullptr;
        NBasingComponent* basing = nullptr;
    };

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
    // moverOwner: the mover's spatial component, if one places it, with its
    // entity and that entity's basing component.
    bool RejectCandidate(const NUtilVector<NCollisionResult>& results, NCollisionInterface* mover,
                         const MoverOwner& moverOwner, NCollisionInterface* other, const CollisionBounds& box,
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

    // The candidates of the query at this depth of nesting: a callback may
    // run a query of its own without spoiling the one that called it. Kept
    // lists up to kKeptCandidateLists deep; deeper ones are made and freed.
    NUtilVector<NCollisionCandidate>* BeginCandidates();
    void EndCandidates(NUtilVector<NCollisionCandidate>* candidates);
    // Gathers what the leg (or, with start = end, the position) may reach for
    // a mover or probe whose reach margin is known; everything otherwise.
    void GatherCandidates(NCollisionInterface* mover, const NVec3& start, const NVec3& end,
                          NUtilVector<NCollisionCandidate>& candidates);

    static constexpr uint32_t kKeptCandidateLists = 4;

    NCollisionGrid grid;  // the primitives, not owned
    NUtilVector<NCollisionCandidate> candidateLists[kKeptCandidateLists];
    uint32_t queryDepth = 0;
    bool indexed = true;
    float skinWidth;
};
