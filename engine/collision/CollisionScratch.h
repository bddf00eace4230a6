#pragma once
// For code that walks a query's results and calls scripts on the way (the
// collide-and-slide step, switching collision on).
//
// A callback may delete primitives at once (a room swap that scripts ask
// for waits for the end of the fixed step, code is not held back), so the
// walk records the primitives its results name and looks each up again
// before use (ResolveHit, ReportTouch).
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

// A primitive as a walk recorded it: its handle, which says whether it still
// exists, and its address. A handle id is never given again, so while the
// handle finds an object that object is the one recorded: looked up again,
// the primitive costs the handle's lookup alone.
class NRecordedPrimitive {
public:
    NRecordedPrimitive() = default;
    explicit NRecordedPrimitive(NCollisionInterface* primitive)
        : handle(primitive != nullptr ? primitive->GetHandle() : NHandle()), primitive(primitive)
    {
    }

    // The primitive, or null once it was destroyed.
    NCollisionInterface* Get() const { return handle.Get() != nullptr ? primitive : nullptr; }

private:
    NHandle handle;
    NCollisionInterface* primitive = nullptr;
};

// Looks a hit's two primitives up again and points the result's other at
// the second; false when either is gone.
bool ResolveHit(const NRecordedPrimitive& selfRecord, const NRecordedPrimitive& otherRecord, NCollisionResult& result,
                NCollisionInterface*& self, NCollisionInterface*& other);
// Tells both primitives of a hit: self's IHitOther callback, then other's
// OtherHitMe, each only while both primitives still exist.
void ReportTouch(const NRecordedPrimitive& selfRecord, const NRecordedPrimitive& otherRecord, NCollisionResult& result);

class NCollisionScratch {
public:
    NCollisionScratch();
    // Gives the level back (emptied).
    ~NCollisionScratch();

    NCollisionScratch(const NCollisionScratch&) = delete;
    NCollisionScratch& operator=(const NCollisionScratch&) = delete;

    NUtilVector<NCollisionResult>& Results();
    // Records, in result order, the primitive each result names (an empty
    // record where none) and answers them.
    const NUtilVector<NRecordedPrimitive>& RecordPrimitives();
    // Storage for handles of the caller's choosing (emptied on borrowing).
    NUtilVector<NHandle>& Handles();

private:
    struct Level;
    class LevelList;
    static LevelList& Levels();

    Level* level;
};
