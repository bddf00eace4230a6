// The collision world: registration, the sweep and the overlap query (see
// GameOctree.h).

#include "engine/collision/GameOctree.h"

#include <cmath>

#include "engine/collision/CollisionMath.h"
#include "engine/collision/NarrowPhase.h"
#include "engine/collision/BasingComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/Entity.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Camera.h"

using namespace collision;

namespace {

NGameOctree* gGameOctree = nullptr;

// The narrow phase's one list of pieces, kept for the life of the process so
// that sweeps stop allocating once it has grown.
NExpandedCollisionList& ExpansionScratch()
{
    static NExpandedCollisionList scratch;
    scratch.noShrink = true;
    return scratch;
}

CollisionBounds Grow(const CollisionBounds& bounds, float margin)
{
    const NVec3 grow(margin, margin, margin);
    return {Sub(bounds.min, grow), Add(bounds.max, grow)};
}

// The spatial component that places a primitive, when it has one: only
// primitives placed by spatial components take part in the owner tests.
NSpatialComponent* GetSpatialOwner(NCollisionInterface* primitive)
{
    if (Cast<NCollisionInstance>(primitive) == nullptr)
        return nullptr;
    NCollisionInterfaceController* controller = primitive->GetController();
    return controller != nullptr ? Cast<NSpatialComponent>(controller->GetCollisionOwner()) : nullptr;
}

// Same component, same entity, or a rider of the mover: a mover never meets
// its own entity, and a carrier passes through what rides on it.
bool SharesOwner(NCollisionInterface* mover, NCollisionInterface* other)
{
    NSpatialComponent* moverOwner = GetSpatialOwner(mover);
    NSpatialComponent* otherOwner = moverOwner != nullptr ? GetSpatialOwner(other) : nullptr;
    if (otherOwner == nullptr)
        return false;
    NEntity* moverEntity = moverOwner->GetOwner();
    NEntity* otherEntity = otherOwner->GetOwner();
    if (moverEntity == nullptr || otherEntity == nullptr)
        return false;
    if (moverOwner == otherOwner || moverEntity == otherEntity)
        return true;
    NBasingComponent* moverBasing = moverEntity->GetComponent<NBasingComponent>();
    NBasingComponent* otherBasing = otherEntity->GetComponent<NBasingComponent>();
    return moverBasing != nullptr && otherBasing != nullptr && otherBasing->GetBase() == moverEntity;
}

}  // namespace

// ---- Lifetime and list ----------------------------------------------------------

NGameOctree::NGameOctree() : skinWidth(kSkinWidth) {}

NGameOctree* NGameOctree::GetInstance()
{
    if (gGameOctree == nullptr)
        gGameOctree = new NGameOctree();
    return gGameOctree;
}

void NGameOctree::DestroyInstance()
{
    NGameOctree* world = gGameOctree;
    gGameOctree = nullptr;
    delete world;
}

NGameOctree* NGameOctree::PeekInstance()
{
    return gGameOctree;
}

void NGameOctree::AddPrimitive(NCollisionInterface* primitive)
{
    primitives.pushUniqueElement(primitive);
}

void NGameOctree::RemovePrimitive(NCollisionInterface* primitive)
{
    primitives.eraseElement(primitive);
}

// ---- Sweep ----------------------------------------------------------------------

bool NGameOctree::SweepCollision(NUtilVector<NCollisionResult>& results, NCollisionInterface* mover,
                                 const NVec3& start, const NVec3& end, uint64_t flags, uint64_t mask)
{
    NVec3 legStart = start;
    NVec3 legEnd = end;
    int blockingHits = 0;
    bool done = false;
    // The caller's whole path, not the current leg: a leg that slides or
    // bounces out of it does not find what lies wholly outside.
    const CollisionBounds box = Grow(mover->GetSweptBounds(start, end), skinWidth);
    // Each primitive is touched at most once and blocks at most five times, so
    // consistent answers never need more hits than this. Answers that change
    // within one sweep could bring the same contact back for ever.
    const uint32_t hitLimit = uint32_t(kMaxBlockingHits) + primitives.count;
    uint32_t hitCount = 0;
    while (!done)
    {
        NCollisionResult best;
        for (uint32_t i = 0; i < primitives.count; ++i)
        {
            NCollisionInterface* other = primitives[i];
            if (!RejectCandidate(results, mover, other, box, flags, mask))
                NarrowPhase(mover, other, best, legStart, legEnd);
        }
        if (!(best.time <= 1.0f))
            break;
        RespondToHit(results, mover, blockingHits, best, legStart, legEnd, done, flags);
        if (!done && ++hitCount >= hitLimit)
        {
            NLogger::Log(FormatTempString("Collision: sweep stopped after %u contacts: a primitive's answers changed "
                                          "within one sweep.",
                                          hitCount));
            legEnd = legStart;
            done = true;
        }
    }
    NCollisionResult closing;
    closing.position = legEnd;
    results.push(closing);
    return results.count == 1;
}

bool NGameOctree::RejectCandidate(const NUtilVector<NCollisionResult>& results, NCollisionInterface* mover,
                                  NCollisionInterface* other, const CollisionBounds& box, uint64_t flags,
                                  uint64_t mask)
{
    // Cheap tests first: only then the owners, the callbacks and the bounds.
    if (other == mover || other->IsTracePrimitive() || !other->PassesFilter(flags, mask))
        return true;
    if (SharesOwner(mover, other))
        return true;
    // A touch is reported once per sweep or query.
    if (!other->BlocksOther(mover))
    {
        for (uint32_t i = 0; i < results.count; ++i)
            if (results[i].other == other)
                return true;
    }
    const NVec3 position = other->GetController()->GetPosition();
    const CollisionBounds grown = Grow(other->GetBounds(), skinWidth);
    const NVec3 otherMin = Add(grown.min, position);
    const NVec3 otherMax = Add(grown.max, position);
    // Written so that a comparison with NaN never skips.
    return otherMin.x > box.max.x || otherMin.y > box.max.y || otherMin.z > box.max.z || box.min.x > otherMax.x
        || box.min.y > otherMax.y || box.min.z > otherMax.z;
}

void NGameOctree::NarrowPhase(NCollisionInterface* mover, NCollisionInterface* other, NCollisionResult& best,
                              const NVec3& start, const NVec3& end)
{
    NExpandedCollisionList& pieces = ExpansionScratch();
    pieces.setSize(0);
    if (other->Expand(pieces, mover, mover))
    {
        for (uint32_t i = 0; i < pieces.count; ++i)
        {
            NCollisionResult candidate;
            if (!TimeOfImpact(pieces[i], candidate, start, end, skinWidth))
                continue;
            candidate.surfaceNormal = candidate.normal;
            // Strictly earlier: on equal times the earlier primitive or piece wins.
            if (!(best.time > candidate.time))
                continue;
            candidate.other = other;
            const bool touch = other->PingsOther(mover) && !other->BlocksOther(mover);
            if (!touch && !other->BlocksOtherResult(mover, candidate))
                continue;
            best = candidate;
            if (NCollisionInterfaceController* controller = mover->GetController())
                controller->OnSweepHit(best);
        }
    }
    pieces.setSize(0);
}

void NGameOctree::RespondToHit(NUtilVector<NCollisionResult>& results, NCollisionInterface* mover,
                               int& blockingHits, const NCollisionResult& best, NVec3& start, NVec3& end, bool& done,
                               uint64_t flags)
{
    NCollisionInterface* hit = best.other;
    results.push(best);
    // The callbacks are asked again here, as often as before: answers with
    // side effects see the same sequence of questions.
    if (hit->BlocksOtherResult(mover, best))
        ++blockingHits;
    else if (hit->BlocksOther(mover))
        hit->BlocksOtherResult(mover, best);
    const NVec3 path = Sub(end, start);
    if (blockingHits >= kMaxBlockingHits)
    {
        // The last blocking contact ends the sweep without its response.
        done = true;
        end = Add(start, Scale(path, best.time));
        return;
    }
    // A touch: the next iteration skips this primitive and looks further
    // along the same leg.
    if (!hit->BlocksOtherResult(mover, best))
        return;

    const NVec3 moved = Scale(path, best.time);
    const NVec3 remaining = Sub(path, moved);
    const NVec3& normal = best.surfaceNormal;
    const float normalLengthSquared = LengthSquared(normal);
    const NVec3 normalPart = normalLengthSquared > 0.0f
                                 ? Scale(normal, Dot(remaining, normal) / normalLengthSquared)
                                 : remaining;
    NVec3 newStart = Add(start, moved);
    NVec3 newEnd = newStart;
    switch (mover->GetCollisionResponseType())
    {
    case RESPONSE_PASS_THROUGH: {
        // Two skin widths past the contact: behind the surface, which is
        // one-sided, so the next leg does not meet it again.
        const float length = sqrtf(LengthSquared(path));
        if (length > 0.0f)
            newStart = Add(newStart, Scale(path, 2.0f * skinWidth / length));
        newEnd = end;
        break;
    }
    case RESPONSE_BOUNCE:
        newEnd = Sub(Add(newStart, remaining), Scale(normalPart, 2.0f));
        break;
    case RESPONSE_SLIDE:
    case RESPONSE_SLIDE_ALT:
        newEnd = Add(newStart, SlideVector(mover, remaining, normal, normalPart, normalLengthSquared));
        break;
    default:
        break;
    }
    if ((flags & SWEEP_STOP_AT_HIT) != 0)
        newEnd = newStart;
    start = newStart;
    end = newEnd;
}

NVec3 NGameOctree::SlideVector(NCollisionInterface* mover, const NVec3& remaining, const NVec3& normal,
                               const NVec3& normalPart, float normalLengthSquared)
{
    // T: the remainder along the contact plane; Tn: the same direction with
    // the whole remaining length. The slide factors blend between the two.
    const NVec3 planar = Sub(remaining, normalPart);
    const float planarLength = sqrtf(LengthSquared(planar));
    const NVec3 fullLength =
        planarLength > 0.0f ? Scale(planar, sqrtf(LengthSquared(remaining)) / planarLength) : NVec3();
    float horizontal = kDefaultHorizontalSlideFactor;
    float vertical = kDefaultVerticalSlideFactor;
    if (NCollisionInterfaceController* controller = mover->GetController())
        controller->GetFrictionFactors(horizontal, vertical, false);
    NVec3 slide = BlendSlideFactors(planar, fullLength, GlobalUpVector, horizontal, vertical);
    if (normalLengthSquared > 0.0f)
        slide = Sub(slide, Scale(normal, Dot(slide, normal) / normalLengthSquared));
    return slide;
}

// ---- Overlaps -------------------------------------------------------------------

bool NGameOctree::QueryOverlaps(NUtilVector<NCollisionResult>& results, NCollisionInterface* probe,
                                const NVec3& position, uint64_t flags, uint64_t mask)
{
    const CollisionBounds box = Grow(probe->GetSweptBounds(position, position), skinWidth);
    for (uint32_t i = 0; i < primitives.count; ++i)
    {
        NCollisionInterface* entry = primitives[i];
        if (RejectCandidate(results, probe, entry, box, flags, mask) || !entry->Overlaps(probe, position))
            continue;
        NCollisionResult overlap;
        overlap.other = entry;
        results.push(overlap);
    }
    return results.count > 0;
}
