/*
 * Works out the room transition's camera paths when it is made and plays them back. The
 * constructor turns the second 2-D camera's place, the player's camera target and the wrap offsets
 * into the second camera's points a0, a1 and a2 and the first camera's points b3, b2 and b1, then
 * times the two phases from the distances. Step places both cameras for a given time. Over each
 * phase the first camera's points differ by the same amount as the second's, so the two cameras
 * move in step. Init and Deinit each record a ghost sample; Deinit also parks the cameras at their
 * ends, hides the old room's meshes and spawns the room's entity instances.
 */
#include "game/world/Transition.h"

#include <cmath>

#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Camera.h"
#include "game/render/GameRenderObjects.h"
#include "game/render/QuorvaneSettings.h"
#include "game/render/RenderHost.h"
#include "game/world/MapFormat.h"
#include "game/world/WorldEntity.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldPlayer.h"

namespace {

constexpr float kRoomWidth = float(MapFormat::kRoomWidth);
constexpr float kRoomHeight = float(MapFormat::kRoomHeight);
// Seconds per unit scrolled at "TransitionSpeed" 1 (5/1024).
constexpr float kSecondsPerUnit = 0.0048828125f;
// Below this squared misalignment (units) the rooms count as lined up.
constexpr float kAlignedSquared = 0.01f;

NCamera* Camera2D(int index)
{
    return GameRenderHost::Get().GetRenderObjects().cameras2D[index];
}

NVec3 Lerp(const NVec3& from, const NVec3& to, float s)
{
    return NVec3(from.x + (to.x - from.x) * s, from.y + (to.y - from.y) * s, from.z + (to.z - from.z) * s);
}

// t / length clamped to [0, 1]; 1 for a phase without length.
float PhaseFraction(float t, float length)
{
    // The negated test also catches a zero, negative or NaN length. In mode 0 both phases are 0
    // long, so Step lands on the end points at once.
    if (!(length > 0.0f))
        return 1.0f;
    const float s = t / length;
    return s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
}

// The world entities' other meshes, which showed the room just left.
void HideOldRoomMeshes(WorldHost& host)
{
    if (WorldEntity* world = host.GetWorldEntity())
        world->HideOtherMeshes();
    if (DynWorldEntity* dynWorld = host.GetDynWorldEntity())
        dynWorld->HideOtherMeshes();
}

void RecordGhostSample()
{
    WorldHost::Get().RecordPlayerGhostSample();
}

}  // namespace

const NHashedString& Transition::ChannelName()
{
    static const NHashedString Name("Room Transition");
    return Name;
}

Transition::Transition(int32_t mode, int32_t dx, int32_t dy, const NVec2& offset) : mode(mode), dx(dx), dy(dy)
{
    if (mode != 0 && mode != 1) {
        // Left as it is it would never end, and the player would stay frozen.
        NLogger::Log(FormatTempString("Room transition of kind %d runs as kind 0", mode));
        this->mode = 0;
    }
    WorldPlayer* player = FindWorldPlayer();
    NCamera* second = Camera2D(1);
    a0 = second != nullptr ? second->position : NVec3();
    b0 = player != nullptr ? player->GetCameraTarget(false, nullptr) : a0;

    const bool wraps = this->mode == 1;
    NVec2 wrapA;
    NVec2 wrapB;
    if (player != nullptr) {
        wrapA = player->GetRoomWrapOffset(NVec2(a0.x, a0.y), true, wraps);
        wrapB = player->GetRoomWrapOffset(NVec2(b0.x, b0.y), false, wraps);
    }
    // Only the part across the direction of travel counts.
    NVec2 misalignment(a0.x + offset.x - b0.x, a0.y + offset.y - b0.y);
    if (dy == 0)
        misalignment.x = 0.0f;
    if (dx == 0)
        misalignment.y = 0.0f;
    // Rooms that are already lined up skip phase 1: with both wraps zero, a1 equals a0 and
    // phase1Time comes out 0.
    if (misalignment.x * misalignment.x + misalignment.y * misalignment.y < kAlignedSquared) {
        wrapA = NVec2();
        wrapB = NVec2();
    }

    const NVec3 roomStep(float(dx) * kRoomWidth, float(dy) * kRoomHeight, 0.0f);
    a1 = a0;
    b1 = b0;
    if (dy == 0) {
        a1.y += wrapA.y;
        b1.y += wrapB.y;
    }
    if (dx == 0) {
        a1.x += wrapA.x;
        b1.x += wrapB.x;
    }
    // The second camera ends one room along the travel, and the first starts one room back from
    // its (wrapped) rest, so both cover the same room step in phase 2.
    a2 = NVec3(a1.x + roomStep.x, a1.y + roomStep.y, a1.z + roomStep.z);
    b2 = NVec3(b1.x - roomStep.x, b1.y - roomStep.y, b1.z - roomStep.z);
    b3 = b2;
    // b3 takes the second camera's wrap off the first camera, so in phase 1 both cameras move by
    // wrapA.
    if (dy == 0)
        b3.y -= wrapA.y;
    if (dx == 0)
        b3.x -= wrapA.x;

    const float speed = GameRenderHost::Get().GetSettings().transitionSpeed;
    const float secondsPerUnit = speed * kSecondsPerUnit;
    if (this->mode == 1) {
        // A larger TransitionSpeed means more seconds per unit, so a slower scroll. Example: dx =
        // 1 in a 256-unit-wide room at speed 1 gives 256 x 5/1024 = 1.25 s for phase 2, and a
        // 16-unit wrap adds 0.078125 s of phase 1.
        phase2Time = (fabsf(roomStep.x) + fabsf(roomStep.y)) * secondsPerUnit;
        phase1Time = (fabsf(a1.x - a0.x) + fabsf(a1.y - a0.y)) * secondsPerUnit;
        duration = phase1Time + phase2Time;
    } else {
        // Both phase times stay 0, so Step's second branch puts the cameras straight at a2 and b1.
        duration = 0.0f;
    }
}

void Transition::Init()
{
    NTimedSubroutine::Init();
    RecordGhostSample();
}

bool Transition::Update(float time, float dt)
{
    const bool running = NTimedSubroutine::Update(time, dt);
    Step(elapsed);
    return running;
}

void Transition::Deinit()
{
    NTimedSubroutine::Deinit();
    // Whatever time the last update reached, this leaves the cameras exactly on a2 and b1 before
    // the old room's meshes are hidden.
    Step(duration);
    WorldHost& host = WorldHost::Get();
    HideOldRoomMeshes(host);
    host.SpawnEntityInstances(false);

    RecordGhostSample();
}

void Transition::Step(float time)
{
    NCamera* first = Camera2D(0);
    NCamera* second = Camera2D(1);
    NVec3 secondPlace;
    NVec3 firstPlace;
    // A time equal to phase1Time falls into phase 2 at s = 0, which is the same a1/b2 point where
    // phase 1 ends.
    if (time < phase1Time) {
        const float s = PhaseFraction(time, phase1Time);
        secondPlace = Lerp(a0, a1, s);
        firstPlace = Lerp(b3, b2, s);
    } else {
        const float s = PhaseFraction(time - phase1Time, phase2Time);
        secondPlace = Lerp(a1, a2, s);
        firstPlace = Lerp(b2, b1, s);
    }
    if (second != nullptr)
        second->SetPosition(secondPlace);
    if (first != nullptr)
        first->SetPosition(firstPlace);
}
