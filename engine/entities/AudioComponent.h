#pragma once
// The entity's ties to the audio manager.
//
// NAudioComponent lets an entity own named sounds: every load through it is
// remembered, and its destruction releases each load once (a name loaded
// twice is released twice).
//
// NWalkComponent keeps footstep state for a walking entity: a step sounds
// at once when it starts walking, then one every 3 units, each 5 % softer
// down to 70 %, and a last one at full level when it stops; only on the
// ground. The footsteps are the sounds "Footstep_Right_1" .. "_4" and
// "Footstep_Left_1" .. "_4", the feet in turn, the number drawn with rand().
//
// Neither reads keys of its own or saves anything.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"

class NAudioInterface;

class NAudioComponent : public NSerialComponent {
    DECLARE_RTTI(NAudioComponent, NSerialComponent)
public:
    NAudioComponent();
    // Releases every load made through this component, in load order.
    ~NAudioComponent() override;

    // "Audio"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // Remembers the name, then NAudioMgr::LoadSound with the same arguments.
    NAudioInterface* LoadSound(const char* fileName, const NHashedString& soundName, const NHashedString& groupName,
                               bool streamed);
    // NAudioMgr::PlaySound; a looping sound that started is remembered under
    // its name. The positional flag changes nothing.
    NAudioInterface* PlaySound(const NHashedString& soundName, bool loop, bool positional);

    const NUtilVector<NHashedString>& GetLoadedNames() const { return loadedNames; }
    const NUtilMap<NAudioInterface*, NHashedString>& GetLoopingSounds() const { return loopingSounds; }

private:
    NUtilVector<NHashedString> loadedNames;  // in load order, repeats kept
    NUtilMap<NAudioInterface*, NHashedString> loopingSounds;  // not owned
};

class NWalkComponent : public NSerialComponent {
    DECLARE_RTTI(NWalkComponent, NSerialComponent)
public:
    // Units walked between footsteps, and the period of the stride's bob.
    static constexpr float kStepDistance = 3.0f;
    static constexpr float kStridePeriod = 6.0f;
    // Each footstep is this much softer than the one before, down to the floor.
    static constexpr float kStepFade = 0.95f;
    static constexpr float kQuietestStep = 0.7f;

    NWalkComponent();
    ~NWalkComponent() override;

    // "Walk"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // Advances the footsteps by the distance the velocity covers in dt, and
    // plays the step that falls due while the entity stands on the ground.
    void Step(const NVec3& velocity, float dt);
    // The next movement sounds a step at once, at full level.
    void Reset();
    // The stride's bob: sin(phase x 2 pi / 6) x pi / 2, from the sine table.
    float GetBob() const;

    float GetStepCountdown() const { return stepCountdown; }
    float GetStridePhase() const { return stridePhase; }
    float GetStepVolume() const { return stepVolume; }
    // 0: the right foot sounds next.
    int32_t GetFoot() const { return foot; }

private:
    void PlayFootstep();

    float stepCountdown;         // units left to the next step; below 0: at once
    float stridePhase;           // units walked, modulo 6
    float previousStepDistance;  // units moved in the previous step
    float stepVolume;
    int32_t foot;
};
