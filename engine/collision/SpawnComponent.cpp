// The test spawner (see SpawnComponent.h).

#include "engine/collision/SpawnComponent.h"

#include <cmath>
#include <cstdlib>

#include "engine/collision/BasingComponent.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/DeleteComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/EntityFactory.h"

namespace {

// Draw scale for the azimuth in Spawn: a draw of 0.25 gives a quarter turn.
constexpr float kTwoPi = 6.28318530718f;
constexpr float kLaunchSpeed = 10.0f;  // units per second
constexpr float kLaunchHeight = 15.0f;  // units above the spawner

// Shared by every spawner and never reset here, so once seven blobs exist in a run no spawner
// makes another.
int32_t gRunSpawnCount = 0;

// rand() scaled to [0, 1).
float RandomUnit()
{
    return float(std::rand()) * (1.0f / 2147483648.0f);
}

}  // namespace

NSpawnComponent::NSpawnComponent() : countdown(kFirstDelay), spawned(0) {}

NSpawnComponent::~NSpawnComponent() = default;

NHashedString NSpawnComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagSpawn("Spawn");
    return StdTagSpawn;
}

void NSpawnComponent::Serialize(NDefFileNode&) {}

int32_t NSpawnComponent::GetRunSpawnCount()
{
    return gRunSpawnCount;
}

void NSpawnComponent::PreTick(uint8_t mask, float timeStep)
{
    // Only the fixed-step group counts down. Once either cap is reached the countdown stops, so a
    // capped spawner returns here on every later tick.
    if ((mask & TICKGROUP_GAME_FIXED) == 0 || spawned >= kMaxPerSpawner || gRunSpawnCount >= kMaxInRun)
        return;
    countdown -= timeStep;
    if (countdown > 0.0f)
        return;
    // The countdown is reset to the interval, not added to, so any overshoot of the step is
    // dropped. A failed build in Spawn still waits a full interval before the next try.
    countdown = kInterval;
    Spawn();
}

void NSpawnComponent::Spawn()
{
    static const NHashedString BlobName("Blob.ydd");
    NEntity* blob = NEntityFactory::BuildEntity<NEntity>(BlobName, NHandle());
    if (blob == nullptr)
        return;

    // The two draws in this order: azimuth first, then the cosine of the polar angle.
    const float azimuthDraw = RandomUnit();
    const float polarDraw = RandomUnit();
    // Taking acos of a value uniform in [-1, 1] spreads the directions evenly over the sphere. A
    // polar draw of 0.5 gives acos(0), a direction with no z part.
    const float polar = std::acos(2.0f * polarDraw - 1.0f);
    const float azimuth = kTwoPi * azimuthDraw;

    // A spawner whose owner has no spatial component throws from the origin.
    NSpatialComponent* mine = GetOwner() != nullptr ? GetOwner()->GetComponent<NSpatialComponent>() : nullptr;
    const NVec3 origin = mine != nullptr ? mine->GetCurrentState().position : NVec3();
    if (NSpatialComponent* spatial = blob->GetComponent<NSpatialComponent>()) {
        // A unit direction times kLaunchSpeed, so the launch speed is always 10 whatever the
        // draws.
        spatial->SetVelocity(NVec3(kLaunchSpeed * std::cos(azimuth) * std::sin(polar),
                                   kLaunchSpeed * std::sin(azimuth) * std::sin(polar),
                                   kLaunchSpeed * std::cos(polar)));
        spatial->SetPosition(NVec3(origin.x, origin.y, origin.z + kLaunchHeight));
        // Without this snap the blob would be drawn blending from its definition position to the
        // launch point.
        spatial->SnapSpatialHistory();
    }
    if (NBasingComponent* basing = blob->GetComponent<NBasingComponent>())
        basing->Unbase(true);
    if (NPhysicsComponent* physics = blob->GetComponent<NPhysicsComponent>())
        physics->SetBounceCount(1);
    if (NDeleteComponent* deletion = blob->GetComponent<NDeleteComponent>())
        deletion->AddDeleteWatcher(GetOwner());

    // The world's entities go at a reset; without a host nobody lists them.
    NEntitiesHost::Get().GetListedEntities().push(blob);
    // Both counts grow only after a successful build, so a null build uses up no quota.
    ++spawned;
    ++gRunSpawnCount;
}
