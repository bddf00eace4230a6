// Sounds owned by an entity, and footsteps.

#include "engine/entities/AudioComponent.h"

#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioInterface.h"
#include "engine/audio/AudioMgr.h"
#include "engine/entities/EntityPlacement.h"
#include "engine/foundation/SineTable.h"

// ============================================================================
// NAudioComponent
// ============================================================================

NAudioComponent::NAudioComponent() = default;

NAudioComponent::~NAudioComponent()
{
    // The manager may be gone already at shutdown; its sounds went with it.
    if (NAudioMgr* audio = NAudioMgr::PeekInstance()) {
        // Unloads follow the list, so a name loaded twice is unloaded twice, in the order it was
        // loaded.
        for (uint32_t i = 0; i < loadedNames.count; ++i)
            audio->UnloadSound(loadedNames[i]);
    }
    loadedNames.setSize(0);
    loopingSounds.clear();
}

NHashedString NAudioComponent::GetSerialDataTag() const
{
    static const NHashedString AudioTag("Audio");
    return AudioTag;
}

void NAudioComponent::Serialize(NDefFileNode&) {}

NAudioInterface* NAudioComponent::LoadSound(const char* fileName, const NHashedString& soundName,
                                            const NHashedString& groupName, bool streamed)
{
    // The name is recorded before the load is tried, so a failed load is still unloaded at
    // destruction.
    loadedNames.push(soundName);
    return NAudioMgr::GetInstance()->LoadSound(fileName, soundName, groupName, streamed);
}

NAudioInterface* NAudioComponent::PlaySound(const NHashedString& soundName, bool loop, bool)
{
    NAudioInterface* sound = NAudioMgr::GetInstance()->PlaySound(soundName, loop);
    // Only a looping sound that actually started is recorded; one-shots and failed plays are not.
    if (sound != nullptr && loop)
        loopingSounds.insert(sound, soundName);
    return sound;
}

// ============================================================================
// NWalkComponent
// ============================================================================

NWalkComponent::NWalkComponent()
    : stepCountdown(-1.0f), stridePhase(0.0f), previousStepDistance(0.0f), stepVolume(1.0f), foot(0)
{
}

NWalkComponent::~NWalkComponent() = default;

NHashedString NWalkComponent::GetSerialDataTag() const
{
    static const NHashedString WalkTag("Walk");
    return WalkTag;
}

void NWalkComponent::Serialize(NDefFileNode&) {}

void NWalkComponent::Step(const NVec3& velocity, float dt)
{
    // The horizontal part is kept apart so that stopping can be tested on the ground plane alone.
    const float horizontalSquared = velocity.x * velocity.x + velocity.y * velocity.y;
    // The distance includes vertical motion. Example: velocity (3, 4, 0) over dt 0.5 covers 5 *
    // 0.5 = 2.5 units.
    const float distance = sqrtf(velocity.z * velocity.z + horizontalSquared) * dt;
    bool due = false;
    if (distance > 0.0f) {
        stepCountdown -= distance;
        // From the starting countdown of -1, any movement falls due at once. The fade is applied
        // before the step sounds, so that first step plays at 0.95, then 0.9025, and so on down to
        // 0.7.
        if (stepCountdown <= 0.0f) {
            due = true;
            stepCountdown = kStepDistance;
            stepVolume = fmaxf(stepVolume * kStepFade, kQuietestStep);
        }
        // The phase advances only while moving and wraps every 6 units.
        stridePhase = fmodf(stridePhase + distance, kStridePeriod);
    } else if (previousStepDistance > 0.0f && horizontalSquared <= 0.0f) {
        // Just stopped: one last step, and the next walk starts afresh.
        due = true;
        // A step can only count as the last one when the previous call moved. A dt of 0 with
        // horizontal velocity is not a stop.
        stepCountdown = -1.0f;
        stridePhase = 0.0f;
        stepVolume = 1.0f;
    }
    if (due) {
        // A step that falls due in the air is lost, but the countdown and volume still advance as
        // if it had sounded.
        if (NEntityPlacement::Get().IsGrounded(GetOwner()))
            PlayFootstep();
    }
    // This value is remembered so the next call can tell that the entity just stopped.
    previousStepDistance = distance;
}

void NWalkComponent::PlayFootstep()
{
    static const NHashedString Footsteps[2][4] = {
        {NHashedString("Footstep_Right_1"), NHashedString("Footstep_Right_2"), NHashedString("Footstep_Right_3"),
         NHashedString("Footstep_Right_4")},
        {NHashedString("Footstep_Left_1"), NHashedString("Footstep_Left_2"), NHashedString("Footstep_Left_3"),
         NHashedString("Footstep_Left_4")},
    };
    // Without a manager nothing plays and the foot does not switch.
    NAudioMgr* audio = NAudioMgr::PeekInstance();
    if (audio == nullptr)
        return;
    // rand() scaled into 0 .. 3.
    const int number = int((double(rand()) + 0.5) * (4.0 / 2147483648.0));
    // The foot alternates only when a sound starts, so a failed play leaves the same foot for the
    // next try.
    if (audio->PlaySound(Footsteps[foot][number], false, stepVolume) != nullptr)
        foot ^= 1;
}

void NWalkComponent::Reset()
{
    // The stride phase and the previous distance are kept, so the bob continues from where it was.
    stepCountdown = -1.0f;
    stepVolume = 1.0f;
}

float NWalkComponent::GetBob() const
{
    // The phase is scaled so 6 units cover the whole table. Phase 1.5 is a quarter turn, the
    // table's peak, so the bob is pi/2 there.
    return SampleSineTable(stridePhase * (float(kSineTableSize) / kStridePeriod)) * float(M_PI) * 0.5f;
}
