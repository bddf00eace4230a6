// The melee swing: phase clock, hit sweep and weapon placement.

#include "engine/collision/MeleeComponent.h"

#include <cmath>

#include "engine/audio/AudioInterface.h"
#include "engine/audio/AudioMgr.h"
#include "engine/collision/CollisionMath.h"
#include "engine/collision/CollisionScratch.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/GameOctree.h"
#include "engine/collision/HealthComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/ComponentDrawing.h"
#include "engine/entities/LogicCore.h"
#include "engine/foundation/Clamp.h"

using namespace collision;

namespace {

// The strike's arc spans 0.3 pi (54 degrees) to either side of straight ahead.
constexpr float kArcHalfAngle = 0.3f * float(M_PI);
// The swing point lies this far out at full reach.
constexpr float kSwingLength = 3.0f;

}  // namespace

NMeleeComponent::NMeleeComponent() : phase(PHASE_IDLE), durations{}, elapsed{}, weapon(nullptr)
{
    hitSphere = new NCollisionSphere();
    hitSphere->SetRadius(kHitSphereRadius);
    hitSphere->SetCollisionResponseType(RESPONSE_PASS_THROUGH);
    hitSphere->SetCollisionFilterType(1);
    hitSphere->SetCollision(true);
}

NMeleeComponent::~NMeleeComponent()
{
    DestroyOwnedRenderable(weapon);
    delete hitSphere;
}

NHashedString NMeleeComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagMelee("Melee");
    return StdTagMelee;
}

void NMeleeComponent::Serialize(NDefFileNode&) {}

void NMeleeComponent::StartSwing()
{
    // A call during a swing returns here, so a new request cannot restart or lengthen the swing
    // under way.
    if (phase != PHASE_IDLE)
        return;
    phase = PHASE_WIND_UP;
    // The phase lengths are copied in at every start, and all three elapsed clocks go back to 0.
    durations[0] = kWindUpTime;
    durations[1] = kStrikeTime;
    durations[2] = kRecoveryTime;
    elapsed[0] = elapsed[1] = elapsed[2] = 0.0f;
}

void NMeleeComponent::UpdateSwing(NVec3& vector, float dt)
{
    static const NHashedString ThrowSound("Throw");
    if (phase == PHASE_IDLE)
        return;
    // Phases 1 to 3 index slots 0 to 2. Time past a phase's end is dropped: with dt 0.04 the
    // wind-up reaches 0.08 against 0.05, and the strike then starts with elapsed[1] still at 0.
    elapsed[phase - 1] += dt;
    if (elapsed[phase - 1] >= durations[phase - 1]) {
        // Stepping past the recovery gives 4, which is turned back into idle. The elapsed values
        // stay, so GetStrikeArc still sees the last strike as finished.
        ++phase;
        if (phase == PHASE_STRIKE) {
            // The sound plays only in the step that enters the strike, and only when an audio
            // manager exists.
            if (NAudioMgr* audio = NAudioMgr::PeekInstance())
                audio->PlaySound(ThrowSound, false, kThrowVolume);
        } else if (phase > PHASE_RECOVERY) {
            phase = PHASE_IDLE;
        }
    }
    // The ramp is read after any phase change, so the step that enters the strike already zeroes
    // the vector. When idle the ramp is 0 and the vector is left as it was. For example, halfway
    // through the wind-up (0.025 of 0.05) the ramp is 0.5 and the vector is halved.
    float ramp = 0.0f;
    if (phase == PHASE_WIND_UP)
        ramp = Clamp01(elapsed[0] / durations[0]);
    else if (phase == PHASE_STRIKE)
        ramp = 1.0f;
    else if (phase == PHASE_RECOVERY)
        ramp = 1.0f - Clamp01(elapsed[2] / durations[2]);
    vector = Scale(vector, 1.0f - ramp);
}

float NMeleeComponent::GetElapsed(int32_t ofPhase) const
{
    return ofPhase >= PHASE_WIND_UP && ofPhase <= PHASE_RECOVERY ? elapsed[ofPhase - 1] : 0.0f;
}

void NMeleeComponent::GetStrikeArc(float& d, float& reach) const
{
    // After a strike ends, elapsed[1] stays at or above its duration, so t clamps to 1.
    float t = elapsed[1] / durations[1];
    // Before the first swing the duration is 0: 0 / 0 counts as the start.
    t = std::isnan(t) ? 0.0f : Clamp01(t);
    // t = 0 gives d = -1, t = 0.5 gives 2 * 0.5946 - 1 = 0.189, and t = 1 gives 1. At d = 0.189
    // the reach is 0.35 + 0.65 * sqrt(0.811), which is about 0.935.
    d = 2.0f * powf(t, 0.75f) - 1.0f;
    reach = 0.35f + 0.65f * sqrtf(1.0f - fabsf(d));
}

NVec3 NMeleeComponent::GetSwingOffset()
{
    float d = 0.0f;
    float reach = 0.0f;
    GetStrikeArc(d, reach);
    // d = -1 gives +54 degrees and d = +1 gives -54 degrees.
    const float angle = -kArcHalfAngle * d;
    // At the strike's start the reach is 0.35, so the point lies 1.05 out at 54 degrees, about
    // (0.617, 0.849, 0).
    const NVec3 point(kSwingLength * reach * cosf(angle), kSwingLength * reach * sinf(angle), 0.0f);
    NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this);
    if (spatial == nullptr)
        return point;
    NQuaternion rotation = spatial->GetCurrentState().rotation;
    // Without a spatial component the point is returned unturned, as if the entity faced +x.
    return TransformPoint(rotation.ToMatrix(false), point);
}

void NMeleeComponent::SweepHits(float)
{
    if (phase != PHASE_STRIKE)
        return;
    NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this);
    if (spatial == nullptr)
        return;
    // The sweep starts from the current state, while GetWeaponMatrix draws from the render state.
    const NVec3 from = spatial->GetCurrentState().position;
    NCollisionScratch scratch;
    NUtilVector<NCollisionResult>& results = scratch.Results();
    // When the sweep returns true, no target is looked at. Otherwise the first result is taken as
    // the one hit.
    if (NGameOctree::GetInstance()->SweepCollision(results, hitSphere, from, Add(from, GetSwingOffset()),
                                                    SWEEP_STOP_AT_HIT, kHitMask))
        return;
    // Only the first hit counts; the target's invulnerability decides about
    // repeated sweeps of one strike.
    NHealthComponent* target = FindComponent<NHealthComponent>(results[0].other);
    NSpatialComponent* targetSpatial = FindComponent<NSpatialComponent>(target);
    if (target == nullptr || targetSpatial == nullptr)
        return;
    // The direction runs from the target to the attacker. Its z is dropped before normalizing, so
    // shields judge only in the xy plane.
    const NVec3 towardsAttacker = Sub(from, targetSpatial->GetCurrentState().position);
    NShieldComponent* shield = FindComponent<NShieldComponent>(target);
    if (shield == nullptr || !shield->BlocksHit(NormalizeOrZero(NVec3(towardsAttacker.x, towardsAttacker.y, 0.0f))))
        target->ApplyDamage(1, GetHandle());
}

void NMeleeComponent::GetSwingPose(float& swing, float& progress, float& extension) const
{
    // For example, 0.06 into the 0.125 strike gives a progress of 0.48, a swing of -0.04 and an
    // extension of 1.
    progress = phase == PHASE_IDLE ? 0.0f : Clamp01(elapsed[phase - 1] / durations[phase - 1]);
    extension = progress;
    if (phase == PHASE_WIND_UP) {
        swing = -progress;
    } else if (phase == PHASE_STRIKE) {
        swing = 2.0f * progress - 1.0f;
        extension = 1.0f;
    } else if (phase == PHASE_RECOVERY) {
        swing = 1.0f - progress;
        extension = 1.0f - progress;
    }
}

NMatrix NMeleeComponent::GetWeaponMatrix()
{
    float d = 0.0f;
    float reach = 0.0f;
    GetStrikeArc(d, reach);
    NVec3 scale(1.0f, 1.0f, 1.0f);
    NQuaternion rotation;
    NVec3 position;
    if (NSpatialComponent* spatial = FindComponent<NSpatialComponent>(this)) {
        // Drawing follows the render state's scale, rotation and position.
        const SpatialState& drawn = spatial->GetRenderState();
        scale = drawn.scale;
        rotation = drawn.rotation;
        position = drawn.position;
    }
    // Blade one unit long from its hilt, stretched to 2 x 0.8 x 0.8, shown
    // only in the strike, pushed out by the reach and turned along the arc.
    NMatrix weaponMatrix = MatrixScale(scale);
    weaponMatrix = MatrixMultiply(weaponMatrix, MatrixTranslation(NVec3(1.0f, 0.0f, 0.0f)));
    weaponMatrix = MatrixMultiply(weaponMatrix, MatrixScale(NVec3(2.0f, 0.8f, 0.8f)));
    // Outside the strike this collapses the blade to a point, so it vanishes without the
    // renderable being removed.
    weaponMatrix = MatrixMultiply(weaponMatrix, MatrixScaleUniform(phase == PHASE_STRIKE ? 1.0f : 0.0f));
    weaponMatrix = MatrixMultiply(weaponMatrix, MatrixScaleUniform(reach));
    weaponMatrix = MatrixMultiply(weaponMatrix, MatrixTranslation(NVec3(1.0f, 0.0f, 0.0f)));
    // The turn is d * 0.3 pi, up to 54 degrees either way.
    weaponMatrix = MatrixMultiply(weaponMatrix, MatrixRotationZ(d * 2.0f * float(M_PI) * 0.15f));
    weaponMatrix = MatrixMultiply(weaponMatrix, rotation.ToMatrix(true));
    return MatrixMultiply(weaponMatrix, MatrixTranslation(position));
}

bool NMeleeComponent::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                        NShaderParamInformant* requester)
{
    // Only the world-view-projection matrix is answered here; it is built from the weapon matrix.
    if (mapping->name == WorldViewProjectionParamName()) {
        mapping->SetMatrix(WorldViewProjection(this, GetWeaponMatrix()));
        return true;
    }
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}

void NMeleeComponent::SetWeaponRenderable(NRenderableInterface* renderable)
{
    // The old renderable is destroyed by the replacement.
    ReplaceOwnedRenderable(weapon, renderable, this);
}
