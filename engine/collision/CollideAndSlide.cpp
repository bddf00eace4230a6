// The collide-and-slide step of the spatial component: one sweep of the
// entity's main primitive, then its hits settled in the order they happened.
//
// Scripts run on the way (touch events, "OnBased"). A room swap they ask
// for waits for the end of the fixed step, but code callbacks may still
// delete primitives at once; so every hit's primitive is looked up again
// before each use, and a nested step started from a script borrows
// result storage of its own (NCollisionScratch).

#include "engine/collision/SpatialComponent.h"

#include <cmath>

#include "engine/collision/BasingComponent.h"
#include "engine/collision/CollisionComponent.h"
#include "engine/collision/CollisionMath.h"
#include "engine/collision/CollisionScratch.h"
#include "engine/collision/GameOctree.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/PusherComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/Entity.h"
#include "engine/entities/LogicCore.h"
#include "engine/foundation/UpVector.h"

using namespace collision;

namespace {

// The fixed step the run loop is taking, in seconds; 0 without a game.
float FixedStepLength()
{
    return NEntitiesHost::Get().GetStepLength();
}

}  // namespace

void NSpatialComponent::CollideAndSlide(const NVec3& start, const NVec3& target)
{
    NEntity* owner = GetOwner();
    NCollisionComponent* collision = owner != nullptr ? owner->GetComponent<NCollisionComponent>() : nullptr;
    if (collision == nullptr)
        return;
    NCollisionInstance* mainPrimitive = collision->GetPrimitive(NHashedString());
    if (mainPrimitive == nullptr)
        return;
    const NRecordedPrimitive mainRecord(mainPrimitive);

    NCollisionScratch scratch;
    NUtilVector<NCollisionResult>& results = scratch.Results();
    NGameOctree::GetInstance()->SweepCollision(results, mainPrimitive, start, target, 0, collision->GetSweepMask());
    // The closing record names nothing; every record before it is a hit.
    const uint32_t hitCount = results.count - 1;
    if (hitCount == 0) {
        current.position = target;
        return;
    }
    const NUtilVector<NRecordedPrimitive>& hits = scratch.RecordPrimitives();

    // Touch callbacks and riding, hit by hit.
    for (uint32_t i = 0; i < hitCount; ++i) {
        ReportTouch(mainRecord, hits[i], results[i]);
        NCollisionInterface* main = nullptr;
        NCollisionInterface* other = nullptr;
        if (!ResolveHit(mainRecord, hits[i], results[i], main, other))
            continue;
        NBasingComponent* mine = FindPlacedComponent<NBasingComponent>(main);
        NBasingComponent* theirs = FindPlacedComponent<NBasingComponent>(other);
        if (mine == nullptr || theirs == nullptr)
            continue;
        NPhysicsComponent* theirPhysics = FindPlacedComponent<NPhysicsComponent>(other);
        if (theirPhysics == nullptr || theirPhysics->CanBaseOn(mine, theirs, results[i]))
            NBasingComponent::BaseOnContact(mine, theirs, results[i]);
    }

    current.position = results[hitCount].position;

    // The velocity responds to every blocking hit, by the mover's response.
    for (uint32_t i = 0; i < hitCount; ++i) {
        NCollisionInterface* main = nullptr;
        NCollisionInterface* other = nullptr;
        if (!ResolveHit(mainRecord, hits[i], results[i], main, other) || !other->BlocksOtherResult(main, results[i]))
            continue;
        NVec3& velocity = current.velocity;
        const NVec3& normal = results[i].normal;
        switch (main->GetCollisionResponseType()) {
        case RESPONSE_SLIDE:
        case RESPONSE_SLIDE_ALT: {
            // The part along the normal goes; the slide factors may keep some
            // of it, across and along up separately.
            const NVec3 tangent = Sub(velocity, PartAlong(velocity, normal));
            float horizontal = kDefaultHorizontalSlideFactor;
            float vertical = kDefaultVerticalSlideFactor;
            if (NCollisionInterfaceController* controller = main->GetController())
                controller->GetFrictionFactors(horizontal, vertical, true);
            velocity = BlendSlideFactors(tangent, velocity, GlobalUpVector, horizontal, vertical);
            break;
        }
        case RESPONSE_BOUNCE: {
            velocity = Sub(velocity, Scale(PartAlong(velocity, normal), 2.0f));
            NPhysicsComponent* physics = owner->GetComponent<NPhysicsComponent>();
            if (physics != nullptr && physics->GetBounceCount() > 0) {
                physics->SetBounceCount(physics->GetBounceCount() - 1);
                velocity = Scale(velocity, 0.5f);
            }
            break;
        }
        case RESPONSE_STOP:
            velocity = NVec3();
            break;
        default:
            break;
        }
    }

    // Contact reports: every ground contact of the sweep, then every wall.
    if (NPhysicsComponent* physics = owner->GetComponent<NPhysicsComponent>()) {
        for (int pass = 0; pass < 2; ++pass) {
            for (uint32_t i = 0; i < hitCount; ++i) {
                NCollisionInterface* main = nullptr;
                NCollisionInterface* other = nullptr;
                if (!ResolveHit(mainRecord, hits[i], results[i], main, other)
                    || !other->BlocksOtherResult(main, results[i]))
                    continue;
                const float up = Dot(results[i].surfaceNormal, GlobalUpVector);
                if (pass == 0 && up > 0.0f)
                    physics->OnLand(results[i]);
                else if (pass == 1 && fabsf(up) < NPhysicsComponent::kWallMaxUp)
                    physics->WallHug(results[i]);
            }
        }
    }

    // Hit reports and pushes. The collision callback may destroy entities; a
    // hit whose primitive is gone by then is not reported. The mover's own
    // pusher is looked up once, at the first hit that could push: an
    // entity's components are made with it, and most movers have none.
    NPusherComponent* pusher = nullptr;
    bool pusherFound = false;
    for (uint32_t i = 0; i < hitCount; ++i) {
        NCollisionInterface* main = nullptr;
        NCollisionInterface* other = hits[i].Get();
        if (other == nullptr)
            continue;
        results[i].other = other;
        if (collisionCallback != nullptr)
            collisionCallback(owner, results[i]);
        if (!ResolveHit(mainRecord, hits[i], results[i], main, other) || !other->PingsOther(main))
            continue;
        if (!pusherFound) {
            pusher = FindOwnerComponent<NPusherComponent>();
            pusherFound = true;
        }
        if (pusher == nullptr || !pusher->CanPush())
            continue;
        NEntity* pushedEntity = FindComponent<NEntity>(other);
        NPusherComponent* pushable = pushedEntity != nullptr ? pushedEntity->GetComponent<NPusherComponent>() : nullptr;
        if (pushable == nullptr || !pushable->CanBePushed())
            continue;
        // The rest of this step's travel at the speed left after the response.
        const float remaining = 1.0f - results[i].time;
        const float speed = sqrtf(LengthSquared(current.velocity));
        const NVec3 push = Scale(results[i].normal, remaining * FixedStepLength() * speed);
        if (LengthSquared(push) > 0.0f)
            pusher->AddPushAttempt(pushedEntity->GetHandle(), -push.x, -push.y, -push.z);
    }
}
