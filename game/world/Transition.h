#pragma once
// The room transition: when the player walks off a room's edge, the picture
// scrolls from the old room to the new one. The starter (the Player's
// room-edge hand-off) has swapped the world entities' meshes, put the second
// 2-D camera (which draws the old room's meshes) on the first, activated the
// new room, moved the player into its frame and the first camera by the
// offset it passes here. The transition then moves both cameras in step:
// first across the direction of travel to line the two rooms up (phase 1),
// then one room along it (phase 2), at "TransitionSpeed" x 5/1024 seconds
// per unit. Mode 1 scrolls; mode 0 ends at its first update. Any other mode
// (the kind is a byte of the map file) runs as mode 0, logged.
//
// It runs on the subroutine channel "Room Transition" in the fixed game step.
// Main thread only.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Vector.h"
#include "engine/shell/Subroutine.h"

class Transition : public NTimedSubroutine {
public:
    static const NHashedString& ChannelName();  // "Room Transition"

    // dx, dy: the room step (-1, 0 or 1 each); offset: how far the starter
    // moved the first camera.
    Transition(int32_t mode, int32_t dx, int32_t dy, const NVec2& offset);

    // A forced ghost sample on a speedrun course.
    void Init() override;
    // Both cameras to their ends, the old room's meshes hidden, the held-back
    // entities spawned, and another ghost sample.
    void Deinit() override;
    bool Update(float time, float dt) override;

    // The cameras' places at time t.
    void Step(float time);

    int32_t mode;
    int32_t dx;
    int32_t dy;
    // The second 2-D camera: start, after phase 1, end.
    NVec3 a0, a1, a2;
    // The first 2-D camera's rest in the new room, then its end, the start of
    // phase 2 and its start.
    NVec3 b0, b1, b2, b3;
    float phase1Time = 0.0f;  // seconds
    float phase2Time = 0.0f;  // seconds
};
