#pragma once
// For code that walks a query's results and calls scripts on the way (the
// collide-and-slide step, switching collision on).
//
// A callback may delete primitives at once (a room swap that scripts ask
// for waits for the end of the fixed step, code is not held back), so the
// walk records the handles of the primitives its results name and looks
// each up again before use (ResolveHit, ReportTouch).
//
// A script may also start another such walk, so each nesting level borrows
// result storage of its own (NCollisionScratch). The storage of every level
// is made on first use, never shrinks and is kept for the life of the
// process, so a warmed-up step allocates nothing.
//
//     NCollisionScratch scratch;          // borrows the next free level
//     NUtilVector<NCollisionResult>& results = scratch.Results();
//     ...                                  // emptied on borrowing
//
// Main thread only.

#include "engine/collision/CollisionInterface.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/UtilVector.h"

// Looks a hit's two primitives up again by handle and points the result's
// other at the second; false when either is gone.
bool ResolveHit(const NHandle& selfHandle, const NHandle& otherHandle, NCollisionResult& result,
                NCollisionInterface*& self, NCollisionInterface*& other);
// Tells both primitives of a hit: self's IHitOther callback, then other's
// OtherHitMe, each only while both primitives still exist.
void ReportTouch(const NHandle& selfHandle, const NHandle& otherHandle, NCollisionResult& result);

class NCollisionScratch {
public:
    NCollisionScratch();
    // Gives the level back (emptied).
    ~NCollisionScratch();

    NCollisionScratch(const NCollisionScratch&) = delete;
    NCollisionScratch& operator=(const NCollisionScratch&) = delete;

    NUtilVector<NCollisionResult>& Results();
    // Records, in result order, the handle of the primitive each result names
    // (the empty handle where none) and answers them.
    const NUtilVector<NHandle>& RecordHandles();
    // The same storage, for handles of the caller's choosing (emptied on
    // borrowing).
    NUtilVector<NHandle>& Handles();

private:
    struct Level;
    class LevelList;
    static LevelList& Levels();

    Level* level;
};
