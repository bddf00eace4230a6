#pragma once
// What the platformer-physics tests share: a fixture that runs whole frames
// of 1/60 s through the run loop's fixed tick with an injected frame clock
// (game time advancing by whole steps), a test owner that drives an entity's
// physics in the player's order with buttons the test sets, a record of the
// physics callbacks, and solid lines of room geometry.
//
// Up is (0, -1, 0) in these tests: y grows downward on screen.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/tests/MovementTestSupport.h"
#include "engine/collision/tests/TestLine.h"
#include "engine/shell/Subroutine.h"
#include "engine/shell/tests/ShellTestSupport.h"

namespace qvtest {

// The player's land table: heights, wall-jump speed, time to apex,
// minimum-jump factor, hard-landing factor.
constexpr float kLandHeights[] = {51.932159f, 33.38496f};
constexpr float kLandWallJumpSpeed = 88.32f;
constexpr float kLandTimeToApex = 0.39f;
constexpr float kLandMinimumJumpFactor = 0.5f;

inline void SetLandTable(NPhysicsComponent* physics, int32_t heights = 2)
{
    physics->SetJumpTable(kLandHeights, heights, kLandWallJumpSpeed, kLandTimeToApex, kLandMinimumJumpFactor, 0.0f);
}

// One physics callback as it arrived.
struct PhysicsCall {
    std::string kind;   // "Jump", "Land", "Slide", "Unground", "WallHug", "CanWallHug"
    int32_t index = 0;  // Jump: the jump index
    bool hard = false;  // Land, Slide
    NVec3 surfaceNormal;
    // The entity as the callback saw it.
    int32_t jumpsLeft = 0;
    float ledgeGraceTimer = 0.0f;
    NVec3 velocity;
};

// Every callback of the test so far, in order (plain function pointers
// cannot carry the fixture).
inline std::vector<PhysicsCall>& PhysicsCalls()
{
    static std::vector<PhysicsCall> calls;
    return calls;
}

inline void RecordPhysicsCall(const char* kind, NEntity* entity, const NCollisionResult* result = nullptr,
                              int32_t index = 0, bool hard = false)
{
    PhysicsCall call;
    call.kind = kind;
    call.index = index;
    call.hard = hard;
    if (result != nullptr)
        call.surfaceNormal = result->surfaceNormal;
    if (NPhysicsComponent* physics = entity->GetComponent<NPhysicsComponent>()) {
        call.jumpsLeft = physics->GetJumpsLeft();
        call.ledgeGraceTimer = physics->GetLedgeGraceTimer();
    }
    if (NSpatialComponent* spatial = entity->GetComponent<NSpatialComponent>())
        call.velocity = spatial->GetVelocity();
    PhysicsCalls().push_back(call);
}

inline std::vector<std::string> PhysicsCallKinds()
{
    std::vector<std::string> kinds;
    for (const PhysicsCall& call : PhysicsCalls())
        kinds.push_back(call.kind);
    return kinds;
}

// The calls of one kind, in order.
inline std::vector<PhysicsCall> PhysicsCallsOf(const char* kind)
{
    std::vector<PhysicsCall> calls;
    for (const PhysicsCall& call : PhysicsCalls()) {
        if (call.kind == kind)
            calls.push_back(call);
    }
    return calls;
}

// Sets every callback to one that records it; CanWallHug answers true.
inline void RecordEveryPhysicsCallback(NPhysicsComponent* physics)
{
    physics->SetJumpCallback([](NEntity* entity, int32_t index) { RecordPhysicsCall("Jump", entity, nullptr, index); });
    physics->SetLandCallback([](NEntity* entity, const NCollisionResult& result, bool hard) {
        RecordPhysicsCall("Land", entity, &result, 0, hard);
    });
    physics->SetSlideCallback([](NEntity* entity, const NCollisionResult& result, bool hard) {
        RecordPhysicsCall("Slide", entity, &result, 0, hard);
    });
    physics->SetUngroundCallback([](NEntity* entity) { RecordPhysicsCall("Unground", entity); });
    physics->SetWallHugCallback(
        [](NEntity* entity, const NCollisionResult& result) { RecordPhysicsCall("WallHug", entity, &result); });
    physics->SetCanWallHugCallback([](NEntity* entity, const NCollisionResult& result) {
        RecordPhysicsCall("CanWallHug", entity, &result);
        return true;
    });
}

// An entity's own fixed-step tick, in one of three ways:
//   kPlayer    pre-tick UpdateJumpHold, SetMoveVelocity, TryJump with this
//              step's buttons; tick UpdateWallJumpPush, UpdateSpatial,
//              ApplyGravity, UpdateTimers
//   kActor     pre-tick UpdateJumpHold (false), UpdateResponseType, TryJump
//              (false); tick the same with Move
//   kStepOnly  the spatial step alone (the test sets velocity and response)
// The test sets the buttons before the frame.
class PhysicsOwner : public NTickableGameFixed {
public:
    enum Drive { kPlayer, kActor, kStepOnly };

    PhysicsOwner(NEntity* owned, Drive how) : entity(owned), drive(how) {}

    void PreTick(uint8_t mask, float) override
    {
        if ((mask & TICKGROUP_GAME_FIXED) == 0)
            return;
        NPhysicsComponent* physics = entity->GetComponent<NPhysicsComponent>();
        if (drive == kPlayer) {
            physics->UpdateJumpHold(held);
            physics->SetMoveVelocity(pressed, held, move);
            physics->TryJump(pressed);
        } else if (drive == kActor) {
            physics->UpdateJumpHold(false);
            physics->UpdateResponseType();
            physics->TryJump(false);
        }
        velocityAfterPreTick = entity->GetComponent<NSpatialComponent>()->GetVelocity();
    }

    void Tick(uint8_t mask, float timeStep) override
    {
        if ((mask & TICKGROUP_GAME_FIXED) == 0)
            return;
        NPhysicsComponent* physics = entity->GetComponent<NPhysicsComponent>();
        NSpatialComponent* spatial = entity->GetComponent<NSpatialComponent>();
        if (drive == kStepOnly) {
            spatial->UpdateSpatial(timeStep);
        } else {
            physics->UpdateWallJumpPush(timeStep);
            if (drive == kPlayer)
                spatial->UpdateSpatial(timeStep);
            else
                physics->Move(timeStep);
            wallTimerAfterMove = physics->GetWallTimer();
            physics->ApplyGravity();
            physics->UpdateTimers(timeStep);
        }
        positions.push_back(spatial->GetPosition());
        velocities.push_back(spatial->GetVelocity());
    }

    NEntity* entity;
    Drive drive;
    // This step's buttons.
    bool pressed = false;
    bool held = false;
    NVec3 move;
    // What the last step left.
    NVec3 velocityAfterPreTick;
    float wallTimerAfterMove = 0.0f;
    std::vector<NVec3> positions;
    std::vector<NVec3> velocities;
};

class PhysicsTest : public MovementTest {
protected:
    void SetUp() override
    {
        MovementTest::SetUp();
        // The frame's input update needs SDL's event state; nothing else of SDL.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        game.UseFixedSteps(60.0f, &clock);
        PhysicsCalls().clear();
    }

    void TearDown() override
    {
        owners.clear();
        lines.clear();
        MovementTest::TearDown();
        NSubroutineMgr::DestroyInstance();
        NMenuMgr::DestroyInstance();
        NAudioMgr::DestroyInstance();
        NControlConfig::DestroyInstance();
        NInputHandler::DestroyInstance();
        NTickableManager::DestroyInstance();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        PhysicsCalls().clear();
    }

public:
    // Frames of one fixed step each, as the run loop takes them.
    void RunSteps(int steps)
    {
        for (int step = 0; step < steps; ++step) {
            clock.nextDelta = kStep;
            game.BeginFrame();
            game.RunFixedTicks();
        }
    }

    // A mover with a square box (half extents 4 x 4), a child basing
    // component and physics with the land table and every callback
    // recorded, made through the engine's word table; driven each step by
    // an owner (the player's way unless told otherwise).
    NEntity* BuildMover(const NVec3& at, PhysicsOwner::Drive drive = PhysicsOwner::kPlayer,
                        const char* physicsWord = "Physics")
    {
        NEntity* entity = Build({ComponentNode("Spatial", {}, {VectorNode("Position", at)}),
                                 ComponentNode("Collision", {{"Blocker", "True"}}, {BoxNode(kMoverExtents)}),
                                 ComponentNode("Basing", {{"Role", "child"}}),
                                 ComponentNode(physicsWord)});
        NPhysicsComponent* physics = entity->GetComponent<NPhysicsComponent>();
        SetLandTable(physics);
        RecordEveryPhysicsCallback(physics);
        owners.push_back(std::make_unique<PhysicsOwner>(entity, drive));
        return entity;
    }

    PhysicsOwner& Owner(size_t index = 0) { return *owners[index]; }

    // Everything the test built so far goes, for the next row of a table.
    void ClearScene()
    {
        owners.clear();
        for (NEntity* entity : entities)
            delete entity;
        entities.clear();
        lines.clear();
        PhysicsCalls().clear();
    }
    static NPhysicsComponent* Physics(NEntity* entity) { return entity->GetComponent<NPhysicsComponent>(); }

    // A solid box.
    NEntity* BuildBlock(const NVec3& at, const NVec3& halfExtents, KeyValues basingKeys = {})
    {
        if (basingKeys.size() == 0)
            return BuildBox(at, halfExtents, {{"Blocker", "True"}});
        return BuildBox(at, halfExtents, {{"Blocker", "True"}}, {}, {ComponentNode("Basing", basingKeys)});
    }

    // A solid line of room geometry.
    TestLine* AddLine(const NVec3& from, const NVec3& to)
    {
        lines.push_back(std::make_unique<TestLine>(from, to));
        TestLine* line = lines.back().get();
        line->SetController(&linePlace);
        line->SetRespondsCallback(Always);
        line->SetBlocksCallback(Always);
        return line;
    }

    // A slope line from its foot whose open side's normal has the up
    // component up (y grows down): rising to the right it faces up and left,
    // rising to the left up and right.
    TestLine* AddSlope(const NVec3& foot, float up, float length, bool risesToTheRight)
    {
        const float across = sqrtf(1.0f - up * up);
        if (risesToTheRight)
            return AddLine(foot, NVec3(foot.x + up * length, foot.y - across * length, 0.0f));
        return AddLine(NVec3(foot.x - up * length, foot.y - across * length, 0.0f), foot);
    }

    // The floor used by most tests: its top at y 200.
    NEntity* BuildFloor() { return BuildBlock(NVec3(128, 208, 0), NVec3(128, 8, 1)); }

    // Where a mover stands on that floor, one skin width above it.
    static float RestingY() { return 200.0f - kMoverExtents.y - NGameOctree::kSkinWidth; }

    // Square, so that a slanted line keeps its slope against it (a line grows
    // at its ends by its direction times the box's extents, axis by axis).
    static constexpr NVec3 kMoverExtents = NVec3(4, 4, 1);

    static bool Always(NCollisionInterface*, NCollisionInterface*) { return true; }

    ManualClock clock;
    std::vector<std::unique_ptr<PhysicsOwner>> owners;
    // Lines give their position by their ends; the controller only makes
    // them findable.
    TestController linePlace;
    std::vector<std::unique_ptr<TestLine>> lines;
};

}  // namespace qvtest
