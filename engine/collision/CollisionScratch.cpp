// Walking query results while scripts run: looking primitives up again and
// per-nesting-level result storage (see CollisionScratch.h).

#include "engine/collision/CollisionScratch.h"

// noShrink on each vector keeps its storage when it is emptied to size zero, so a warmed-up level
// allocates nothing again.
struct NCollisionScratch::Level {
    Level()
    {
        results.noShrink = true;
        recorded.noShrink = true;
        handles.noShrink = true;
    }
    NUtilVector<NCollisionResult> results;
    NUtilVector<NRecordedPrimitive> recorded;
    NUtilVector<NHandle> handles;
};

// Levels are made as the nesting first reaches them and freed at exit; a
// level never moves once made, so an outer walk's references stay valid.
class NCollisionScratch::LevelList {
public:
    ~LevelList()
    {
        for (uint32_t i = 0; i < levels.count; ++i)
            delete levels[i];
        levels.free();
    }

    // depth counts levels in use. A level is made only when the nesting reaches a depth never
    // reached before: with two levels made and depth 2, a third is pushed. Each level lives on the
    // heap, so growing the pointer list moves no level.
    Level* Borrow()
    {
        if (levels.count <= depth)
            levels.push(new Level());
        return levels[depth++];
    }

    // Scratch objects are destroyed in reverse order of making, so the level given back is always
    // the deepest one borrowed.
    void GiveBack() { --depth; }

private:
    NUtilVector<Level*> levels;
    uint32_t depth = 0;
};

NCollisionScratch::LevelList& NCollisionScratch::Levels()
{
    // Made on first borrow and destroyed at process exit, which deletes every level.
    static LevelList list;
    return list;
}

NCollisionScratch::NCollisionScratch() : level(Levels().Borrow())
{
    // The level may still hold data from an earlier walk at the same depth.
    level->results.setSize(0);
    level->recorded.setSize(0);
    level->handles.setSize(0);
}

NCollisionScratch::~NCollisionScratch()
{
    level->results.setSize(0);
    level->recorded.setSize(0);
    level->handles.setSize(0);
    Levels().GiveBack();
}

NUtilVector<NCollisionResult>& NCollisionScratch::Results()
{
    return level->results;
}

NUtilVector<NHandle>& NCollisionScratch::Handles()
{
    return level->handles;
}

const NUtilVector<NRecordedPrimitive>& NCollisionScratch::RecordPrimitives()
{
    NUtilVector<NRecordedPrimitive>& recorded = level->recorded;
    // Results added after this call get no record, so call it once the results are filled.
    recorded.setSize(level->results.count);
    for (uint32_t i = 0; i < recorded.count; ++i)
        recorded[i] = NRecordedPrimitive(level->results[i].other);
    return recorded;
}

bool ResolveHit(const NRecordedPrimitive& selfRecord, const NRecordedPrimitive& otherRecord, NCollisionResult& result,
                NCollisionInterface*& self, NCollisionInterface*& other)
{
    // Both lookups run before the test, so result.other is updated, possibly to null, even when
    // the answer is false.
    self = selfRecord.Get();
    other = otherRecord.Get();
    result.other = other;
    return self != nullptr && other != nullptr;
}

void ReportTouch(const NRecordedPrimitive& selfRecord, const NRecordedPrimitive& otherRecord, NCollisionResult& result)
{
    NCollisionInterface* self = nullptr;
    NCollisionInterface* other = nullptr;
    if (!ResolveHit(selfRecord, otherRecord, result, self, other))
        return;
    if (CollisionHitCallback hitOther = self->GetIHitOtherCallback())
        hitOther(self, other, result);
    // The first callback may destroy either primitive, so both are looked up again before the
    // second one runs.
    if (!ResolveHit(selfRecord, otherRecord, result, self, other))
        return;
    if (CollisionHitCallback hitMe = other->GetOtherHitMeCallback())
        hitMe(other, self, result);
}
