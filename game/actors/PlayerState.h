#pragma once
// PlayerState: what the Player keeps between steps. The Player holds it as a
// private base, so its own files use the fields by name and nobody else
// reaches them; the Player's tests open it through PlayerInternal.h.
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/DefFile.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/Vector.h"

class NBasingComponent;
class NCameraComponent;
class NCollisionBox;
class NCollisionComponent;
class NPhysicsComponent;
class NPlayerControllerComponent;
class NRenderableComponent;
class NSpatialComponent;
class PlayerSprite;

struct PlayerState {
    // The starting values of the timers below (seconds).
    static constexpr float kWallContactHold = 0.15f;
    static constexpr float kOverworldStepTime = 0.25f;
    static constexpr float kAutoWalkTime = 0.3f;

    // The last place the player stood safely, with the engine clock then.
    struct SafeSpot {
        NVec2 position;
        NHashedString campaign;
        NHashedString map;
        int32_t roomX = 0;
        int32_t roomY = 0;
        float time = -1000.0f;
    };

    // Cached components, owned by the entity.
    NRenderableComponent* renderable = nullptr;
    NSpatialComponent* spatial = nullptr;
    NPhysicsComponent* physics = nullptr;
    NCameraComponent* camera = nullptr;
    NCollisionComponent* collision = nullptr;
    NBasingComponent* basing = nullptr;
    NPlayerControllerComponent* controller = nullptr;
    // The sprite, owned through the renderable component; the main box and
    // the "FrobSweep" point, owned through the collision component.
    PlayerSprite* sprite = nullptr;
    NCollisionBox* mainBox = nullptr;

    SafeSpot safeSpot;
    bool facingLeft = false;
    float walkPhase = 0.0f;       // [0, 6)
    float landingTimer = 0.0f;    // counts down from 0.2
    float deathTimer = 0.0f;      // counts down from 0.6 after a death
    float idleAnimTimer = 0.0f;   // wraps at 8
    float idleInputTime = 0.0f;   // seconds without input, for demo mode
    float overworldAnimTimer = 0.0f;  // wraps at 8
    bool crouching = false;
    float dropThroughTimer = 0.0f;
    NVec2 facing = NVec2(0.0f, 1.0f);          // overworld, y down
    NVec2 previousFacing = NVec2(0.0f, 1.0f);  // before the last turn of 45 degrees or more
    NVec3 stepDirection;
    int32_t stepState = 0;        // 0 idle, 1 stepping
    NVec2 stepStart;
    NVec2 stepTarget;
    float stepDuration = kOverworldStepTime;
    float stepElapsed = 0.0f;
    float smoothedSpeed = 0.0f;   // horizontal, for icy floors
    bool catchUp = false;
    // Where the player stood before the last room hand-off.
    NVec3 storedPosition;
    // The direction (-1, 0 or 1 per axis) that carried the player through
    // its last link into another map, as long as it stays held: an edge that
    // way is the way back out and stays shut until the direction is let go.
    int32_t arrivalDirectionX = 0;
    int32_t arrivalDirectionY = 0;
    float autoWalkDuration = kAutoWalkTime;
    float autoWalkTimer = -1.0f;  // negative: off
    NVec3 autoWalkDirection;
    NString musicTune;
    // The room the player is in counts as safe to resume from.
    bool safeRegion = false;
    bool inLiquid = false;
    bool toxicLiquid = false;
    bool underwaterRegion = false;
    bool toxicRegion = false;
    float overworldInputLockout = -1.0f;
    float wallContactTimer = kWallContactHold;
    NDefFileNode statusDef;
    NDefFileNode speedrunStatusDef;
    NDefFileNode fullMapStatusDef;
    // In play: set once a campaign is entered and after each respawn; Kill
    // acts only while it is set.
    bool alive = false;
    float musicDelay = -1.0f;
    bool rejumpQueued = false;
    float bubbleTimer = -1.0f;

    // Movement state (one Player exists, so these are the game's).
    bool overworldMode = false;
    bool inWater = false;   // halves the walking speed, water jump table
    bool icyFloor = false;

    // Engine clock at the last write of the save file; -1 before the first.
    float lastSaveTime = -1.0f;
    // Set by the title screen when its secret input code is entered.
    bool enteredCode = false;
    // The out-of-range saved play time last logged, by its bits (a NaN too):
    // every reload reads the save's value again until a save writes the held
    // one back, and one value is said once.
    bool playTimeSaid = false;
    uint32_t playTimeSaidBits = 0;
};
