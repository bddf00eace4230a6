#pragma once
// What the Player's platform movement is made of: the jump tables, walking
// speeds, the main box and the powerups that change how it moves. Player.cpp
// feeds them to its physics; the content tool's reach solver moves by the
// same rows and the same steps (engine/collision/JumpMotion.h), so a room is
// judged by the movement the game has.
//
// The engine's physics derives the rest (launch speed, gravity, release
// gravity, fall cap) from a table in NPhysicsComponent::SetJumpTable.

#include <cstdint>
#include <cstring>
#include <strings.h>

namespace PlayerMovement {

// Units per second.
constexpr float kLandWalkSpeed = 88.32f;
constexpr float kWaterWalkSpeed = 44.16f;

// The land and water rows of the jump table. The times to the apex are the
// floats one step above those nearest 0.39 and 1.56, kept as they are.
constexpr int kJumpTableSize = 2;
constexpr float kLandJumpHeights[kJumpTableSize] = {51.932159f, 33.38496f};
constexpr float kWaterJumpHeights[kJumpTableSize] = {103.864319f, 66.76992f};
constexpr float kLandTimeToApex = 0.39000002f;
constexpr float kWaterTimeToApex = 1.5600001f;
constexpr float kLandReleaseDivisor = 0.5f;
constexpr float kWaterReleaseDivisor = 0.25f;
// Share of the way a fall speed moves toward the new cap's share when the
// table changes between land and water.
constexpr float kFallSpeedCarry = 0.65f;

// The row of the jump table the Player moves by, on land or in water, as
// its physics is given it (NPhysicsComponent::SetJumpTable: the walking
// speed is the wall jump's push too, no hard landings).
struct JumpRow {
    const float* heights;
    int count;
    float walkSpeed;
    float timeToApex;
    float releaseDivisor;
};

inline JumpRow MediumRow(bool inWater)
{
    if (inWater)
        return {kWaterJumpHeights, kJumpTableSize, kWaterWalkSpeed, kWaterTimeToApex, kWaterReleaseDivisor};
    return {kLandJumpHeights, kJumpTableSize, kLandWalkSpeed, kLandTimeToApex, kLandReleaseDivisor};
}

// A fall in progress when the row changes (fall speed vy, y down, under the
// old row's cap and the new's): most of the way to the same share of the
// new cap, so entering water slows it at once.
inline float CarryFallSpeed(float vy, float oldCap, float newCap)
{
    const float scaled = oldCap != 0.0f ? vy * newCap / oldCap : vy * newCap;
    return vy + (scaled - vy) * kFallSpeedCarry;
}

// Half extents of the main box in platform mode and on the overworld.
constexpr float kPlatformHalfWidth = 5.0f;
constexpr float kPlatformHalfHeight = 8.0f;
constexpr float kOverworldHalfExtent = 4.0f;

// The overworld moves in steps of a 16-unit cell; a step is refused when the
// main box, swept this far toward the next cell, meets something solid.
constexpr float kOverworldStepLength = 16.0f;
constexpr float kOverworldProbeLength = 12.5f;

// The Player pushes nothing: walking or jumping into a pushable block
// leaves it where it stands (the reach solver counts on it).
constexpr bool kPlayerCanPush = false;

// The half sizes of the box the Player moves in, in platform mode, before
// the camera follows it (the camera stays inside the region's bounds).
constexpr float kCameraDeadZoneX = 12.0f;
constexpr float kCameraDeadZonePlatformY = 28.0f;

// Powerups (make << 16 | model) that change movement.
constexpr uint32_t kDoubleJumpBoots = 0x20002u;
constexpr uint32_t kClimbingGloves = 0x30001u;
constexpr uint32_t kMask = 0x40001u;
constexpr uint32_t kSwimmingSuit = 0x60001u;
constexpr uint32_t kToxicSuit = 0x60002u;

// The aura powerups a custom tile's "Ghost" "Aura" names: while it is held
// the tile shows (and collides as) its second variant.
struct GhostAura {
    const char* name;
    uint32_t powerup;
};
constexpr GhostAura kGhostAuras[] = {
    {"red", 0x10001u},
    {"blue", 0x10002u},
    {"green", 0x10003u},
    {"yellow", 0x10004u},
};

// The powerup of an aura name (any letter case), 0 for none.
inline uint32_t GhostAuraPowerup(const char* aura)
{
    for (const GhostAura& entry : kGhostAuras) {
        if (aura != nullptr && strcasecmp(aura, entry.name) == 0)
            return entry.powerup;
    }
    return 0;
}

}  // namespace PlayerMovement
