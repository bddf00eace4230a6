#pragma once
// A close-range swing in three timed phases: wind-up, strike, recovery.
// During the strike a collision sphere sweeps from the entity to a point on
// an arc in front of it and hurts the first entity with health it meets,
// unless that entity's raised shield faces the attacker. "Throw" sounds as
// the strike starts; a ramp lets the owner slow its movement while swinging;
// a weapon renderable, when code attaches one, is drawn along the same arc.
//
// The component does not tick: its owner calls StartSwing, then UpdateSwing
// and SweepHits every step. Reads no keys of its own; saves nothing.
//
//     melee->StartSwing();
//     ...each step:
//     melee->UpdateSwing(moveVelocity, dt);
//     melee->SweepHits(dt);

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/ShaderParams.h"

class NCollisionSphere;
class NRenderableInterface;

class NMeleeComponent : public NSerialComponent, public NShaderParamInformant {
    DECLARE_RTTI(NMeleeComponent, NSerialComponent)
public:
    enum Phase : int32_t { PHASE_IDLE = 0, PHASE_WIND_UP = 1, PHASE_STRIKE = 2, PHASE_RECOVERY = 3 };

    // Seconds of each phase of a swing.
    static constexpr float kWindUpTime = 0.05f;
    static constexpr float kStrikeTime = 0.125f;
    static constexpr float kRecoveryTime = 0.1f;
    static constexpr float kThrowVolume = 0.45f;
    static constexpr float kHitSphereRadius = 0.8f;
    // Every filter bit but 0x02 and 0x10.
    static constexpr uint64_t kHitMask = 0xFFFFFFEDu;

    // Idle, with the hit sphere in the collision world (radius 0.8,
    // pass-through response, filter type 1, no controller).
    NMeleeComponent();
    // Destroys the weapon renderable and the hit sphere.
    ~NMeleeComponent() override;

    // "Melee"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // Starts a swing when idle; a swing under way goes on unchanged.
    void StartSwing();
    // Advances the current phase by dt (time beyond a phase's end is not
    // carried over) and scales the vector by 1 - ramp: it fades out over the
    // wind-up, is zero in the strike and comes back over the recovery.
    void UpdateSwing(NVec3& vector, float dt);
    // In the strike only: the hit test (the step length is not used).
    void SweepHits(float dt);
    // Pose values for drawing or animating: progress through the current
    // phase (0 when idle), swing -1 .. 1 across the arc (left as it was when
    // idle) and extension of the weapon.
    void GetSwingPose(float& swing, float& progress, float& extension) const;
    // The weapon's world matrix; scaled to nothing outside the strike.
    NMatrix GetWeaponMatrix();
    // Where the strike's sweep ends, relative to the entity's position: 3
    // units times the reach, turned from +54 degrees at the strike's start
    // to -54 at its end, then by the entity's current rotation.
    NVec3 GetSwingOffset();

    // "wvpMat": the weapon matrix times the entity's camera's
    // view-projection; every other name goes up the parent chain.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // Owns the renderable (null removes the old one) and answers its
    // parameters first; the renderable it replaces is destroyed.
    void SetWeaponRenderable(NRenderableInterface* renderable);
    NRenderableInterface* GetWeaponRenderable() const { return weapon; }

    int32_t GetPhase() const { return phase; }
    // Seconds spent in a phase (1 to 3) of the current swing.
    float GetElapsed(int32_t ofPhase) const;
    NCollisionSphere* GetHitSphere() const { return hitSphere; }

private:
    // The arc position of the strike: d from -1 (start) to +1 (end), and
    // the reach, 0.35 at both ends and 1 in the middle.
    void GetStrikeArc(float& d, float& reach) const;

    int32_t phase;
    float durations[3];  // of phases 1 to 3
    float elapsed[3];
    NRenderableInterface* weapon;  // owned
    NCollisionSphere* hitSphere;   // owned
};
