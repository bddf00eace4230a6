#pragma once
// A small brain for simple creatures. It rests, turns toward a random new
// heading, walks along it as far as the way is clear, rests again, and so
// on; a sight check, four times a second, may switch it into chasing the
// candidate that owner code named (the player, say). It moves nothing
// itself and does not tick: its owner calls Update every step and asks it
// which way to move and turn and whether to attack.
//
//     ai->SetCandidate(player->GetHandle());
//     ...each step:
//     ai->Update(dt);
//     velocity = ai->GetMoveDirection() * speed;  turn by ai->GetTurnRate();
//     if (ai->WantsToAttack()) { melee->StartSwing(); ai->ResetAttackTimer(); }
//
// Reads no keys of its own; saves nothing. Directions toward another entity
// are horizontal (their z difference is dropped); the entity's forward axis
// is its spatial rotation's x axis.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/Vector.h"

class NCollisionPoint;

class NAIComponent : public NSerialComponent {
    DECLARE_RTTI(NAIComponent, NSerialComponent)
public:
    enum State : int32_t { STATE_REST = 1, STATE_TURN = 2, STATE_MOVE = 3, STATE_CHASE = 4 };

    // Seconds between sight checks.
    static constexpr float kSightInterval = 0.25f;
    // Length of a wander move's path.
    static constexpr float kMoveReach = 20.0f;

    // Resting, due to decide at the first update; the sight and attack
    // timers start at random (rand()) so that creatures do not act in step.
    NAIComponent();
    // Deletes the probe.
    ~NAIComponent() override;

    // "AI"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // One step of dt seconds: timers, a decision when one is due, and the
    // sight check when its timer runs out (one check however long the step).
    void Update(float dt);
    // Not chasing and the state's time is up.
    bool IsDecisionDue() const;
    // Unit and horizontal: toward the target while chasing, when it is more
    // than 4 units away and within 60 degrees of forward; the wander
    // direction while moving; otherwise zero.
    NVec3 GetMoveDirection();
    // Which way to turn, -1 .. 1 (z of the unit cross product of forward
    // and the wanted direction: the target's while chasing, the wander
    // direction while turning); 0 otherwise.
    float GetTurnRate();
    // Chasing and not knocked back, the attack timer run out, and the
    // candidate within 4 units and 15 degrees of forward.
    bool WantsToAttack();
    void ResetAttackTimer() { attackTimer = 1.0f; }

    // What the sight check looks for and the attack test aims at; the null
    // handle (the default) sees and attacks nothing.
    void SetCandidate(NHandle entity) { candidate = entity; }
    NHandle GetCandidate() const { return candidate; }

    int32_t GetState() const { return state; }
    int32_t GetPreviousState() const { return previousState; }
    float GetStateTimer() const { return stateTimer; }
    float GetSightTimer() const { return sightTimer; }
    float GetAttackTimer() const { return attackTimer; }
    const NVec3& GetWanderDirection() const { return wanderDirection; }
    const NVec3& GetMoveGoal() const { return moveGoal; }
    NHandle GetTarget() const { return target; }
    bool maySeek;  // sight checks run only while set

private:
    void Decide();
    // Sees the candidate: near, or farther within the view cone, with a
    // clear line to it.
    bool CanSee(NEntity* seen);
    // Whether this entity is knocked back (no knockback component: no).
    bool IsKnockedBack();
    // Changes state, remembering the one left.
    void SetState(int32_t newState);

    NVec3 wanderDirection;  // unit heading chosen by the last turn
    NVec3 moveGoal;         // 20 units ahead along it
    NHandle target;         // chased in STATE_CHASE
    NHandle candidate;
    float stateTimer;       // seconds left in the state
    float sightTimer;       // seconds to the next sight check
    float attackTimer;      // counts down while the target is close and ahead
    int32_t previousState;
    int32_t state;
    NCollisionPoint* probe;  // owned; the shape of the path and sight sweeps
};
