// The collision world: registration, the sweep and the overlap query (see
// GameOctree.h).

#include "engine/collision/GameOctree.h"

#include <cfloat>
#include <cmath>

#include "engine/collision/CollisionMath.h"
#include "engine/collision/NarrowPhase.h"
#include "engine/collision/BasingComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/Entity.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/UpVector.h"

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

// Same component, same entity, or a rider of the mover: a mover never meets
// its own entity, and a carrier passes through what rides on it. Only
// primitives placed by spatial components take part.
bool SharesOwner(const NGameOctree::MoverOwner& mover, NCollisionInterface* other)
{
    NSpatialComponent* otherOwner = mover.spatial != nullptr ? other->GetSpatialOwner() : nullptr;
    if (otherOwner == nullptr)
        return false;
    NEntity* otherEntity = otherOwner->GetOwner();
    if (mover.entity == nullptr || otherEntity == nullptr)
        return false;
    if (mover.spatial == otherOwner || mover.entity == otherEntity)
        return true;
    if (mover.basing == nullptr)
        return false;
    NBasingComponent* otherBasing = otherEntity->GetComponent<NBasingComponent>();
    return otherBasing != nullptr && otherBasing->GetBase() == mover.entity;
}

// What the owner tests ask of the mover, looked up once a query.
NGameOctree::MoverOwner FindMoverOwner(NCollisionInterface* mover)
{
    NGameOctree::MoverOwner owner;
    owner.spatial = mover->GetSpatialOwner();
    owner.entity = owner.spatial != nullptr ? owner.spatial->GetOwner() : nullptr;
    owner.basing = owner.entity != nullptr ? owner.entity->GetComponent<NBasingComponent>() : nullptr;
    return owner;
}

// Whether the segment from start to start + path passes through bounds
// grown by margin on every side. NaNs never rule anything out.
bool SegmentMeetsBox(const NVec3& start, const NVec3& path, const CollisionBounds& bounds, float margin)
{
    const float from[3] = {start.x, start.y, start.z};
    const float along[3] = {path.x, path.y, path.z};
    const float low[3] = {bounds.min.x - margin, bounds.min.y - margin, bounds.min.z - margin};
    const float high[3] = {bounds.max.x + margin, bounds.max.y + margin, bounds.max.z + margin};
    float enter = 0.0f;
    float leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (along[axis] == 0.0f)
        {
            if (from[axis] < low[axis] || from[axis] > high[axis])
                return false;
            continue;
        }
        const float t1 = (low[axis] - from[axis]) / along[axis];
        const float t2 = (high[axis] - from[axis]) / along[axis];
        const float nearer = t1 < t2 ? t1 : t2;
        const float farther = t1 < t2 ? t2 : t1;
        if (nearer > enter)
            enter = nearer;
        if (farther < leave)
            leave = farther;
    }
    return !(enter > leave);
}

// The larger of two magnitudes, which are never NaN: what fmaxf answers,
// without the call.
float Larger(float a, float b)
{
    return a < b ? b : a;
}

// The value's magnitude when finite, else 0. Compared, not tested with
// isfinite: a NaN fails the comparison.
float FiniteMagnitude(float value)
{
    const float magnitude = fabsf(value);
    return magnitude < INFINITY ? magnitude : 0.0f;
}

// The largest finite magnitude of the components (0 when none is finite),
// without branches: the reach test takes it for every candidate.
float LargestMagnitude(const NVec3& v)
{
    return Larger(Larger(FiniteMagnitude(v.x), FiniteMagnitude(v.y)), FiniteMagnitude(v.z));
}

// Whether a leg of a sweep comes within the skin width of a piece of a
// candidate against the mover. The narrow phase alone would also take a
// contact far beyond the leg's end, where a path grazing a surface's plane
// meets another piece in the same plane: the mover then stopped, within the
// skin of that plane, over nothing (beside a gap, say) because of a piece
// it never came near. Such contacts are not contacts: a piece must be
// within the skin width of the leg to stop it. The margin also covers the
// rounding of the backed-off points. What depends on the leg alone is
// worked out once a leg.
class LegReach {
public:
    LegReach(const NVec3& legStart, const NVec3& legEnd, float skin)
        : start(legStart), path(Sub(legEnd, legStart)), skinWidth(skin),
          legMagnitude(Larger(LargestMagnitude(legStart), LargestMagnitude(legEnd)))
    {
    }

    bool Reaches(NCollisionInterface* mover, NCollisionInterface* other) const
    {
        CollisionBounds reach;
        if (!other->GetReachBounds(mover, reach))
            return true;
        if (reach.min.x > reach.max.x || reach.min.y > reach.max.y || reach.min.z > reach.max.z)
            return false;
        const float magnitude = Larger(legMagnitude, Larger(LargestMagnitude(reach.min), LargestMagnitude(reach.max)));
        const float margin = skinWidth + 1e-5f * (1.0f + magnitude);
        return SegmentMeetsBox(start, path, reach, margin);
    }

private:
    NVec3 start;
    NVec3 path;
    float skinWidth;
    float legMagnitude;  // of the start and the end
};

// The end of a slide leg, lifted off the contact plane when rounding left
// the leg heading into it. The slide removes the motion along the normal,
// but the leg is measured between rounded coordinates: on a slanted surface
// it may still approach by a hair (1e-6 at a room's coordinates). A leg
// that starts within the skin (as a step along a slope does: its first leg
// meets the slope at time 0) then meets the same surface again at once,
// and again, until the fifth blocking hit ends the sweep where it began:
// the mover stalls. Lifted by the least that makes the narrow phase's own
// approach (path . normal) not negative, the leg runs along the surface
// instead; the next leg into it restores the skin.
NVec3 KeepOffThePlane(const NVec3& start, NVec3 end, const NVec3& normal, float normalLengthSquared)
{
    float approach = Dot(Sub(end, start), normal);
    if (!(approach < 0.0f) || !(normalLengthSquared > 0.0f))
        return end;
    // The missing part, or at least a rounding step of the end's coordinates.
    float lift = fmaxf(-approach / normalLengthSquared, FLT_EPSILON * LargestMagnitude(end));
    for (int attempt = 0; attempt < 8 && approach < 0.0f; ++attempt)
    {
        end = Add(end, Scale(normal, lift));
        approach = Dot(Sub(end, start), normal);
        lift *= 2.0f;
    }
    return end;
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
    grid.Add(primitive);
}

void NGameOctree::RemovePrimitive(NCollisionInterface* primitive)
{
    grid.Remove(primitive);
}

NUtilVector<NCollisionCandidate>* NGameOctree::BeginCandidates()
{
    NUtilVector<NCollisionCandidate>* candidates =
        queryDepth < kKeptCandidateLists ? &candidateLists[queryDepth] : new NUtilVector<NCollisionCandidate>();
    ++queryDepth;
    candidates->noShrink = true;
    candidates->setSize(0);
    return candidates;
}

void NGameOctree::EndCandidates(NUtilVector<NCollisionCandidate>* candidates)
{
    --queryDepth;
    if (queryDepth >= kKeptCandidateLists)
        delete candidates;
}

void NGameOctree::GatherCandidates(NCollisionInterface* mover, const NVec3& start, const NVec3& end,
                                   NUtilVector<NCollisionCandidate>& candidates)
{
    candidates.setSize(0);
    grid.FileNewcomers();
    NVec3 reachMargin;
    if (!indexed || !mover->GetReachMargin(reachMargin))
    {
        grid.GatherAll(candidates);
        return;
    }
    // Wider than the reach test by a rounding step of the coordinates, so
    // that the grid never leaves out what the test would keep.
    CollisionBounds box = BoundsOfTwoPoints(start, end);
    const float magnitude = Larger(LargestMagnitude(start), LargestMagnitude(end));
    const float rounding = skinWidth + 1e-3f * (1.0f + magnitude);
    box.min = Sub(box.min, NVec3(reachMargin.x + rounding, reachMargin.y + rounding, 0.0f));
    box.max = Add(box.max, NVec3(reachMargin.x + rounding, reachMargin.y + rounding, 0.0f));
    grid.Gather(box, candidates);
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
    const uint32_t hitLimit = uint32_t(kMaxBlockingHits) + grid.GetCount();
    uint32_t hitCount = 0;
    const MoverOwner moverOwner = FindMoverOwner(mover);
    NUtilVector<NCollisionCandidate>* candidates = BeginCandidates();
    // Where the placed primitives stand is read once a query: every leg
    // finds them there (and tests each where it then stands).
    grid.Update();
    while (!done)
    {
        NCollisionResult best;
        GatherCandidates(mover, legStart, legEnd, *candidates);
        const LegReach leg(legStart, legEnd, skinWidth);
        for (uint32_t i = 0; i < candidates->count; ++i)
        {
            // Gone when a callback removed it since the gather.
            NCollisionInterface* other = grid.Resolve((*candidates)[i]);
            if (other == nullptr)
                continue;
            // The reach test before the owners and the callbacks: most
            // candidates fail it, and a primitive the leg cannot reach is not
            // asked whether it blocks.
            if (RejectUnseen(mover, other, flags, mask) || !leg.Reaches(mover, other)
                || RejectByOwnerTouchOrBounds(results, mover, moverOwner, other, box))
                continue;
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
    EndCandidates(candidates);
    NCollisionResult closing;
    closing.position = legEnd;
    results.push(closing);
    return results.count == 1;
}

bool NGameOctree::RejectCandidate(const NUtilVector<NCollisionResult>& results, NCollisionInterface* mover,
                                  const MoverOwner& moverOwner, NCollisionInterface* other,
                                  const CollisionBounds& box, uint64_t flags, uint64_t mask)
{
    return RejectUnseen(mover, other, flags, mask) ||
           RejectByOwnerTouchOrBounds(results, mover, moverOwner, other, box);
}

bool NGameOctree::RejectUnseen(NCollisionInterface* mover, NCollisionInterface* other, uint64_t flags,
                               uint64_t mask)
{
    return other == mover || other->IsTracePrimitive() || !other->PassesFilter(flags, mask);
}

bool NGameOctree::RejectByOwnerTouchOrBounds(const NUtilVector<NCollisionResult>& results,
                                             NCollisionInterface* mover, const MoverOwner& moverOwner,
                                             NCollisionInterface* other, const CollisionBounds& box)
{
    if (SharesOwner(moverOwner, other))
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
        // One record for every piece: a hit writes every field a candidate
        // is read by, and a miss is not read.
        NCollisionResult candidate;
        for (uint32_t i = 0; i < pieces.count; ++i)
        {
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
    // The contact as the mover's controller left it: a grounded platformer
    // meets a slope too steep to stand on as a vertical wall, and must not
    // slide up it here while its velocity stops. (The piece's own normal
    // stays in surfaceNormal for the contact reports.)
    const NVec3& normal = best.normal;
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
        newEnd = KeepOffThePlane(newStart,
                                 Add(newStart, SlideVector(mover, remaining, normal, normalPart, normalLengthSquared)),
                                 normal, normalLengthSquared);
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
    const MoverOwner probeOwner = FindMoverOwner(probe);
    NUtilVector<NCollisionCandidate>* candidates = BeginCandidates();
    grid.Update();
    GatherCandidates(probe, position, position, *candidates);
    for (uint32_t i = 0; i < candidates->count; ++i)
    {
        NCollisionInterface* entry = grid.Resolve((*candidates)[i]);
        if (entry == nullptr || RejectCandidate(results, probe, probeOwner, entry, box, flags, mask) ||
            !entry->Overlaps(probe, position))
            continue;
        NCollisionResult overlap;
        overlap.other = entry;
        results.push(overlap);
    }
    EndCandidates(candidates);
    return results.count > 0;
}
