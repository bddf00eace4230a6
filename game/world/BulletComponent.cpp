// The bullet emitter (see BulletComponent.h).

#include "game/world/BulletComponent.h"

#include <cmath>

#include "engine/collision/SpatialComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/Entity.h"
#include "engine/entities/LogicCore.h"
#include "engine/foundation/DefFile.h"
#include "game/world/QuorEntity.h"

namespace {

// Multiplies an angle in degrees into radians for Fire, the value of pi/180; an Angle of 90
// becomes about 1.5708.
constexpr float kDegreesToRadians = 0.017453292f;

}  // namespace

BulletComponent::BulletComponent() {}

BulletComponent::~BulletComponent()
{
    streams.free();
}

NHashedString BulletComponent::GetSerialDataTag() const
{
    // The tag is built once on first call and then returned by value each time.
    static const NHashedString Tag("Bullet");
    return Tag;
}

void BulletComponent::Serialize(NDefFileNode&) {}

void BulletComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString StreamTag("Stream");
    static const NHashedString RateKey("Rate");
    static const NHashedString PhaseKey("Phase");
    static const NHashedString SpeedKey("Speed");
    static const NHashedString AngleKey("Angle");
    static const NHashedString GravityKey("Gravity");
    static const NHashedString BouncesKey("Bounces");
    // The base reads its part first. Streams are then appended without clearing the list, so
    // reading a second node adds its streams after the ones already held.
    NSerialComponent::ReadDef(node);
    for (uint32_t i = 0; i < node.children.count; ++i) {
        const NDefFileNode& child = node.children[i];
        if (child.name != StreamTag)
            continue;
        // A missing key reads as empty text, that is 0.
        BulletStream stream;
        stream.rate = child.GetKeyValue(RateKey).ToFloat();
        stream.phase = child.GetKeyValue(PhaseKey).ToFloat();
        stream.speed = child.GetKeyValue(SpeedKey).ToFloat();
        stream.angle = child.GetKeyValue(AngleKey).ToFloat();
        stream.gravity = child.GetKeyValue(GravityKey).ToFloat();
        stream.bounces = child.GetKeyValue(BouncesKey).ToInt();
        // The countdown starts at Phase, so with Phase 0 the first shot fires in the first fixed
        // step, and with Phase 0.5 and Rate 2 shots fall due at 0.5 s, 2.5 s, 4.5 s and so on.
        stream.timer = stream.phase;
        streams.push(stream);
    }
}

void BulletComponent::PreTick(uint8_t mask, float timeStep)
{
    // Any other tick group returns before a timer moves, so the countdown runs in fixed-step time
    // only.
    if ((mask & TICKGROUP_GAME_FIXED) == 0)
        return;
    NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this);
    // Without a spatial component no stream fires and no timer advances.
    if (spatial == nullptr)
        return;
    for (uint32_t i = 0; i < streams.count; ++i) {
        BulletStream& stream = streams[i];
        // Without a positive rate the timer could never get past zero.
        if (!(stream.rate > 0.0f) || !std::isfinite(stream.rate))
            continue;
        stream.timer -= timeStep;
        uint32_t shots = 0;
        // Each pass pays one Rate back into the timer. With Rate 0.1, a step of 0.25 and timer
        // 0.05, the timer goes -0.2, -0.1, 0.0, 0.1: three shots in this step, all from the same
        // position.
        while (stream.timer <= 0.0f && shots < kMaxShotsPerStep) {
            stream.timer += stream.rate;
            ++shots;
            Fire(stream, spatial->GetCurrentState().position);
        }
        // What is still due after the cap is dropped, not carried into the next steps.
        if (stream.timer <= 0.0f)
            stream.timer = stream.rate;
    }
}

bool BulletComponent::Fire(const BulletStream& stream, const NVec3& position)
{
    static const NHashedString BulletDefinition("Bullet.ydd");
    static const NHashedString BouncesDatum("Bounces");
    NEntity* bullet = SpawnDefEntity(BulletDefinition, NHandle());
    // If the definition could not be spawned, nothing is set up and the stream's timer has already
    // moved on.
    if (bullet == nullptr)
        return false;
    NSpatialComponent* spatial = bullet->TryAddComponent<NSpatialComponent>();
    NDataComponent* data = bullet->TryAddComponent<NDataComponent>();
    // The datum is added before it is set, so SetDatum finds it even when the definition had none.
    data->AddDatum(BouncesDatum);
    data->SetDatum(BouncesDatum, GenericData::MakeInt(stream.bounces));

    SpatialState& state = spatial->GetCurrentState();
    // Only x and y come from the emitter; z keeps whatever the definition gave the bullet.
    state.position.x = position.x;
    state.position.y = position.y;
    const float radians = stream.angle * kDegreesToRadians;
    state.velocity.x = cosf(radians) * stream.speed;
    // The sine is negated so that 90 degrees points to -y; Angle 90 and Speed 100 give velocity
    // (about 0, -100).
    state.velocity.y = -sinf(radians) * stream.speed;
    state.velocity.z = stream.speed * state.velocity.z;
    state.acceleration.y = stream.gravity;
    // This comes after position and velocity are written, so the snapped history holds the spawn
    // state, not the definition's.
    spatial->SnapSpatialHistory();

    NEntitiesHost& host = NEntitiesHost::Get();
    // The host is told of the rebuilt entity before the bullet joins its listed entities.
    host.OnEntityRebuilt(bullet);
    host.GetListedEntities().push(bullet);
    return true;
}
