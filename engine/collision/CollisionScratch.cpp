// Walking query results while scripts run: looking primitives up again and
// per-nesting-level result storage (see CollisionScratch.h).

#include "engine/collision/CollisionScratch.h"

struct NCollisionScratch::Level {
    Level()
    {
        results.noShrink = true;
        handles.noShrink = true;
    }
    NUtilVector<NCollisionResult> results;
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

    Level* Borrow()
    {
        if (levels.count <= depth)
            levels.push(new Level());
        return levels[depth++];
    }

    void GiveBack() { --depth; }

private:
    NUtilVector<Level*> levels;
    uint32_t depth = 0;
};

NCollisionScratch::LevelList& NCollisionScratch::Levels()
{
    static LevelList list;
    return list;
}

NCollisionScratch::NCollisionScratch() : level(Levels().Borrow())
{
    level->results.setSize(0);
    level->handles.setSize(0);
}

NCollisionScratch::~NCollisionScratch()
{
    level->results.setSize(0);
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

const NUtilVector<NHandle>& NCollisionScratch::RecordHandles()
{
    NUtilVector<NHandle>& handles = level->handles;
    handles.setSize(level->results.count);
    for (uint32_t i = 0; i < handles.count; ++i) {
        const NCollisionInterface* other = level->results[i].other;
        handles[i] = other != nullptr ? other->GetHandle() : NHandle();
    }
    return handles;
}

bool ResolveHit(const NHandle& selfHandle, const NHandle& otherHandle, NCollisionResult& result,
                NCollisionInterface*& self, NCollisionInterface*& other)
{
    self = Cast<NCollisionInterface>(selfHandle.Get());
    other = Cast<NCollisionInterface>(otherHandle.Get());
    result.other = other;
    return self != nullptr && other != nullptr;
}

void ReportTouch(const NHandle& selfHandle, const NHandle& otherHandle, NCollisionResult& result)
{
    NCollisionInterface* self = nullptr;
    NCollisionInterface* other = nullptr;
    if (!ResolveHit(selfHandle, otherHandle, result, self, other))
        return;
    if (CollisionHitCallback hitOther = self->GetIHitOtherCallback())
        hitOther(self, other, result);
    if (!ResolveHit(selfHandle, otherHandle, result, self, other))
        return;
    if (CollisionHitCallback hitMe = other->GetOtherHitMeCallback())
        hitMe(other, self, result);
}
