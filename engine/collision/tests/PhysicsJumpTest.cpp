// The platformer physics' jumps: the values a jump table derives, the paths
// of held and tapped jumps, the jump count with the air jump, the press
// buffer, the ledge grace and the cooldown, the fall before any jump, and
// the hold fraction's rules, each driven by fixed steps of 1/60 s through
// the run loop with an owner that runs the player's order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/collision/tests/PhysicsTestSupport.h"

namespace {

using qvtest::ExpectWithinUlps;
using qvtest::PhysicsCall;
using qvtest::PhysicsCallKinds;
using qvtest::PhysicsCalls;
using qvtest::PhysicsCallsOf;
using qvtest::PhysicsOwner;
using qvtest::PhysicsTest;

class PhysicsJumpTest : public PhysicsTest {
protected:
    // A mover standing on the floor, its first landing behind it.
    NEntity* StandingMover(int32_t jumpCount = 1)
    {
        BuildFloor();
        NEntity* mover = BuildMover(NVec3(100, RestingY(), 0));
        Physics(mover)->SetJumpCount(jumpCount);
        Physics(mover)->SetJumpsLeft(jumpCount);
        RunSteps(5);
        EXPECT_TRUE(Physics(mover)->IsGrounded());
        PhysicsCalls().clear();
        return mover;
    }

    // One step with the buttons.
    void Step(bool pressed, bool held, const NVec3& move = NVec3())
    {
        Owner().pressed = pressed;
        Owner().held = held;
        Owner().move = move;
        RunSteps(1);
    }

    // Steps with the buttons until a call of the kind arrives; the steps taken.
    int StepUntil(const char* kind, bool held, const NVec3& move = NVec3(), int limit = 200)
    {
        const size_t before = PhysicsCallsOf(kind).size();
        for (int step = 1; step <= limit; ++step) {
            Step(false, held, move);
            if (PhysicsCallsOf(kind).size() > before)
                return step;
        }
        ADD_FAILURE() << "no " << kind << " within " << limit << " steps";
        return limit;
    }
};

// ---- The jump table ---------------------------------------------------------------

TEST_F(PhysicsJumpTest, TheTableDerivesLaunchGravityAndFallSpeed)
{
    struct Case {
        const char* name;
        std::vector<float> heights;
        float wallJumpSpeed, timeToApex, minimumJumpFactor, hardLandingFactor;
        float launch, gravity, releaseGravity, maximumFall, threshold;
    };
    const Case cases[] = {
        {"one jump of 32", {32.0f}, 0.0f, 0.3f, 1.0f, 0.0f, 213.3333f, 711.1111f, 711.1111f, 213.3333f, 0.0f},
        {"the land table", {51.932159f, 33.38496f}, 88.32f, 0.39f, 0.5f, 0.0f, 266.3188f, 682.8686f, 1365.7372f,
         341.3514f, 0.0f},
        // Only the factor's size counts.
        {"a hard-landing factor of -0.5", {32.0f}, 0.0f, 0.3f, 1.0f, -0.5f, 213.3333f, 711.1111f, 711.1111f,
         213.3333f, -106.66666f},
        {"no time to apex", {32.0f}, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"no minimum-jump factor", {32.0f}, 0.0f, 0.3f, 0.0f, 0.0f, 213.3333f, 711.1111f, 0.0f, 213.3333f, 0.0f},
        {"an empty table", {}, 88.32f, 0.39f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        NEntity* mover = BuildMover(NVec3(100, 100, 0));
        NPhysicsComponent* physics = Physics(mover);
        physics->SetJumpTable(row.heights.data(), int32_t(row.heights.size()), row.wallJumpSpeed, row.timeToApex,
                              row.minimumJumpFactor, row.hardLandingFactor);
        // The decimals are those of exact arithmetic; single precision lies
        // within two units in the last place of them.
        const auto near = [](float actual, float expected, const char* what) {
            EXPECT_NEAR(actual, expected, 2e-7f * fabsf(expected) + 1e-6f) << what;
        };
        near(physics->GetFirstLaunchSpeed(), row.launch, "launch speed");
        near(physics->GetGravity(), row.gravity, "gravity");
        near(physics->GetReleaseGravity(), row.releaseGravity, "release gravity");
        near(physics->GetMaximumFallSpeed(), row.maximumFall, "maximum fall speed");
        near(physics->GetHardLandingThreshold(), row.threshold, "hard-landing threshold");
        EXPECT_EQ(physics->GetWallJumpSpeed(), row.wallJumpSpeed);
        EXPECT_EQ(physics->GetPushDuration(), 0.4f);
        EXPECT_EQ(physics->GetJumpTableSize(), int32_t(row.heights.size()));
        ClearScene();
    }
}

TEST_F(PhysicsJumpTest, TheLandTableInSinglePrecision)
{
    NEntity* mover = BuildMover(NVec3(100, 100, 0));
    NPhysicsComponent* physics = Physics(mover);
    // Float arithmetic gives these; the same formulas in double give
    // gravity 682.868652, release gravity 1365.7373 and a second launch of
    // 213.53006, and a float square root gives a fall speed of 341.35144.
    ExpectWithinUlps(physics->GetFirstLaunchSpeed(), 266.318787f, "launch speed", 0);
    ExpectWithinUlps(physics->GetGravity(), 682.868713f, "gravity", 0);
    ExpectWithinUlps(physics->GetReleaseGravity(), 1365.73743f, "release gravity", 0);
    ExpectWithinUlps(physics->GetMaximumFallSpeed(), 341.35141f, "maximum fall speed (double square root)", 0);

    // Each jump of the table: its launch speed and its minimum rise.
    const float launches[] = {266.318787f, 213.530075f};
    const float minimumRises[] = {25.96608f, 16.69248f};
    for (int32_t index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        physics->StartJump(index);
        ExpectWithinUlps(physics->GetLaunchSpeed(), launches[index], "launch speed", 0);
        ExpectWithinUlps(physics->GetMinimumRise(), minimumRises[index], "minimum rise", 1);
        EXPECT_EQ(physics->GetJumpHeight(), qvtest::kLandHeights[index]);
    }
}

TEST_F(PhysicsJumpTest, AnEmptyTableGivesNoGravityAndNoFall)
{
    NEntity* mover = BuildMover(NVec3(100, 100, 0));
    NPhysicsComponent* physics = Physics(mover);
    physics->SetJumpTable(nullptr, 0, 88.32f, 0.39f, 0.5f, 0.0f);
    Spatial(mover)->SetVelocity(NVec3(0, 50, 0));
    Owner().move = NVec3(30, 0, 0);
    RunSteps(1);
    EXPECT_EQ(Spatial(mover)->GetAcceleration().y, 0.0f) << "no gravity";
    EXPECT_EQ(Spatial(mover)->GetVelocity().y, 0.0f) << "the fall limit of 0 removes the fall";
    EXPECT_EQ(Spatial(mover)->GetVelocity().x, 30.0f);
    // Rising is no fall: it stays.
    Spatial(mover)->SetVelocity(NVec3(0, -50, 0));
    physics->ApplyGravity();
    EXPECT_EQ(Spatial(mover)->GetVelocity().y, -50.0f);
}

// ---- Jump paths -------------------------------------------------------------------

TEST_F(PhysicsJumpTest, HeldAndTappedJumpsTopOutAtTheirHeights)
{
    struct Case {
        const char* name;
        int releaseStep;  // the first step with the button up (1: the launch step)
        float apex;       // above the standing height
        int apexStep;     // counted from the launch step as 1
    };
    // Held: the steps' apex at step 23 (0.383 s); the table's 51.93 at
    // 0.39 s is the continuous top. Tapped: released the step after launch,
    // the release gravity (twice the gravity) stops it at about half.
    const Case cases[] = {
        {"held", 1000, 51.92f, 23},
        {"tapped", 2, 29.17f, 12},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        NEntity* mover = StandingMover();
        NPhysicsComponent* physics = Physics(mover);
        const float standingY = Spatial(mover)->GetPosition().y;
        Owner().positions.clear();
        int step = 1;
        for (; step <= 120 && PhysicsCallsOf("Land").empty(); ++step)
            Step(step == 1, step < row.releaseStep);
        const std::vector<NVec3>& path = Owner().positions;
        const auto top = std::min_element(path.begin(), path.end(),
                                          [](const NVec3& a, const NVec3& b) { return a.y < b.y; });
        EXPECT_NEAR(standingY - top->y, row.apex, 0.01f);
        EXPECT_EQ(int(top - path.begin()) + 1, row.apexStep);

        EXPECT_EQ(PhysicsCallKinds(), (std::vector<std::string>{"Jump", "Unground", "Land"}));
        const PhysicsCall land = PhysicsCallsOf("Land")[0];
        EXPECT_TRUE(land.hard) << "every landing after a fall is hard with a threshold of 0";
        EXPECT_EQ(land.jumpsLeft, 0) << "the callback sees the component before the landing";
        EXPECT_EQ(physics->GetJumpsLeft(), 1) << "restored";
        EXPECT_EQ(physics->GetHoldFraction(), 1.0f);
        EXPECT_EQ(physics->GetJumpStartTime(), -1.0f);
        EXPECT_EQ(physics->GetLedgeGraceTimer(), -1.0f);
        EXPECT_EQ(physics->GetJumpCooldownTimer(), -1.0f);
        EXPECT_NEAR(Spatial(mover)->GetPosition().y, standingY, 1e-4f);
        ClearScene();
    }
}

TEST_F(PhysicsJumpTest, TheGroundJumpIsCountedWhenTheMoveFindsNoGround)
{
    NEntity* mover = StandingMover();
    NPhysicsComponent* physics = Physics(mover);
    Step(true, true);
    ASSERT_EQ(PhysicsCallKinds(), (std::vector<std::string>{"Jump", "Unground"}));
    EXPECT_EQ(PhysicsCalls()[0].index, 0);
    EXPECT_FLOAT_EQ(PhysicsCalls()[0].velocity.y, -266.318787f) << "launched up (-y)";
    EXPECT_EQ(PhysicsCalls()[0].jumpsLeft, 1) << "not counted by the jump";
    EXPECT_EQ(PhysicsCalls()[1].ledgeGraceTimer, -1.0f) << "moving away from the ground: no grace";
    EXPECT_EQ(physics->GetJumpsLeft(), 0) << "counted by the step that left the ground";
    EXPECT_TRUE(physics->IsAirborne());
}

TEST_F(PhysicsJumpTest, AJumpInTheAirTheBufferedPressAndTheJumpOnLanding)
{
    NEntity* mover = StandingMover(2);
    NPhysicsComponent* physics = Physics(mover);
    Step(true, true);
    for (int step = 0; step < 15; ++step)
        Step(false, true);
    Step(true, true);
    std::vector<PhysicsCall> jumps = PhysicsCallsOf("Jump");
    ASSERT_EQ(jumps.size(), 2u);
    EXPECT_EQ(jumps[1].index, 1) << "the air jump is the table's second";
    EXPECT_FLOAT_EQ(jumps[1].velocity.y, -213.530075f);
    EXPECT_EQ(physics->GetJumpsLeft(), 0) << "a jump in the air is counted at once";
    EXPECT_EQ(physics->GetJumpHeight(), qvtest::kLandHeights[1]);

    // Falling: a third press a few steps before the landing finds no jump
    // and only starts the buffer.
    for (int step = 0; step < 200; ++step) {
        const NVec3& at = Spatial(mover)->GetPosition();
        const float fall = Spatial(mover)->GetVelocity().y;
        if (fall > 0.0f && RestingY() - at.y < 3.0f * fall * kStep)
            break;
        Step(false, true);
    }
    ASSERT_TRUE(PhysicsCallsOf("Land").empty());
    Step(true, true);
    EXPECT_EQ(PhysicsCallsOf("Jump").size(), 2u);
    EXPECT_FLOAT_EQ(physics->GetJumpBufferTimer(), 0.1f - kStep) << "0.1 s, counted down once";

    StepUntil("Land", true);
    EXPECT_TRUE(physics->IsJumpOnLanding());
    EXPECT_EQ(PhysicsCallsOf("Jump").size(), 2u);
    // The pending jump goes even while the cooldown runs.
    physics->SetJumpCooldownTimer(0.05f);
    Step(false, true);
    jumps = PhysicsCallsOf("Jump");
    ASSERT_EQ(jumps.size(), 3u);
    EXPECT_EQ(jumps[2].index, 0);
    EXPECT_FLOAT_EQ(jumps[2].velocity.y, -266.318787f);
    EXPECT_FALSE(physics->IsJumpOnLanding());
}

TEST_F(PhysicsJumpTest, APressDuringTheCooldownOnlyBuffersAndTheBufferLapsesBeforeALateLanding)
{
    NEntity* mover = StandingMover(2);
    NPhysicsComponent* physics = Physics(mover);
    Step(true, true);
    Step(false, true);
    Step(false, true);
    EXPECT_EQ(physics->GetJumpsLeft(), 1) << "the air jump is there";
    Step(true, true);  // 0.05 s after the jump
    EXPECT_EQ(PhysicsCallsOf("Jump").size(), 1u) << "the cooldown is 0.1 s";
    EXPECT_FLOAT_EQ(physics->GetJumpBufferTimer(), 0.1f - kStep);
    StepUntil("Land", true);
    EXPECT_FALSE(physics->IsJumpOnLanding()) << "the buffer ran out long before";
    Step(false, true);
    EXPECT_EQ(PhysicsCallsOf("Jump").size(), 1u);
}

TEST_F(PhysicsJumpTest, WalkingOffALedgeOpensTheGraceForTheGroundJump)
{
    // A floor line ending at x 120; the mover walks right off it.
    AddLine(NVec3(0, 200, 0), NVec3(120, 200, 0));
    NEntity* mover = BuildMover(NVec3(100, RestingY(), 0));
    NPhysicsComponent* physics = Physics(mover);
    physics->SetJumpCount(2);
    physics->SetJumpsLeft(2);
    RunSteps(3);
    PhysicsCalls().clear();
    const NVec3 walk(88.32f, 0, 0);
    StepUntil("Unground", false, walk);
    ASSERT_EQ(PhysicsCallKinds(), (std::vector<std::string>{"Unground"}));
    EXPECT_EQ(PhysicsCalls()[0].ledgeGraceTimer, 0.1f);
    EXPECT_EQ(PhysicsCalls()[0].jumpsLeft, 2) << "told before the jump is taken";
    EXPECT_EQ(physics->GetJumpsLeft(), 1);
    EXPECT_GT(Spatial(mover)->GetPosition().x, 124.0f) << "past the line's end by the box's half width";

    Step(true, true, walk);
    const std::vector<PhysicsCall> jumps = PhysicsCallsOf("Jump");
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(jumps[0].index, 0) << "the full ground jump";
    EXPECT_FLOAT_EQ(jumps[0].velocity.y, -266.318787f);
    EXPECT_EQ(physics->GetJumpsLeft(), 1) << "the double jump is kept";
    EXPECT_EQ(physics->GetLedgeGraceTimer(), -1.0f);
    for (int step = 0; step < 6; ++step)
        Step(false, true, walk);
    Step(true, true, walk);
    ASSERT_EQ(PhysicsCallsOf("Jump").size(), 2u);
    EXPECT_EQ(PhysicsCallsOf("Jump")[1].index, 1);
}

TEST_F(PhysicsJumpTest, AJumpIndexOutsideTheTableLoadsNothingButIsTold)
{
    NEntity* mover = StandingMover(3);
    NPhysicsComponent* physics = Physics(mover);
    Step(true, true);
    for (int step = 0; step < 8; ++step)
        Step(false, true);
    Step(true, true);
    const float secondStart = physics->GetJumpStartTime();
    for (int step = 0; step < 8; ++step)
        Step(false, true);
    Step(true, true);
    const std::vector<PhysicsCall> jumps = PhysicsCallsOf("Jump");
    ASSERT_EQ(jumps.size(), 3u);
    EXPECT_EQ(jumps[2].index, 2);
    EXPECT_EQ(physics->GetJumpHeight(), qvtest::kLandHeights[1]) << "the second jump's, still";
    EXPECT_FLOAT_EQ(jumps[2].velocity.y, -213.530075f);
    EXPECT_EQ(physics->GetJumpStartTime(), secondStart);
}

// ---- Gravity before and after jumps ---------------------------------------------------

TEST_F(PhysicsJumpTest, BeforeAnyJumpAnEntityAboveTheOriginFallsAtTheReleaseGravity)
{
    BuildFloor();
    NEntity* mover = BuildMover(NVec3(100, 100, 0));
    NPhysicsComponent* physics = Physics(mover);
    int steps = 0;
    while (PhysicsCallsOf("Land").empty() && steps < 100) {
        Step(false, false);
        ++steps;
        if (PhysicsCallsOf("Land").empty()) {
            EXPECT_EQ(Spatial(mover)->GetAcceleration().y, physics->GetReleaseGravity()) << "step " << steps;
        }
    }
    ASSERT_EQ(PhysicsCallsOf("Land").size(), 1u);
    // 96 units at 1365.7 (to the fall cap) take 25 steps; at the full
    // gravity they would take 33.
    EXPECT_EQ(steps, 25);
    EXPECT_FALSE(PhysicsCallsOf("Land")[0].hard) << "never off the ground, so not airborne";
    EXPECT_EQ(physics->GetHoldFraction(), 1.0f);
    Step(false, false);
    EXPECT_EQ(Spatial(mover)->GetAcceleration().y, physics->GetGravity());
}

TEST_F(PhysicsJumpTest, TheHoldFractionOnRelease)
{
    struct Case {
        const char* name;
        float y;           // where the button is let go
        bool jumpFirst;    // a jump of 32 with a minimum-jump factor of 1 started at y 100
        bool heldPastApex; // held for longer than the time to apex before
        float holdFraction;
    };
    // Before any jump the jump height and the minimum rise are 0, as after
    // a jump whose table has a minimum-jump factor of 1: the quotient is an
    // infinity of the sign of the height risen, or NaN when it is 0.
    const Case cases[] = {
        {"no jump, below the origin (-infinity)", 5.0f, false, false, 0.0f},
        {"no jump, above the origin (+infinity)", -5.0f, false, false, 1.0f},
        {"no jump, at the origin (NaN)", 0.0f, false, false, 0.0f},
        {"factor 1, risen short of the height", 90.0f, true, false, 0.0f},
        {"factor 1, risen past the height", 60.0f, true, false, 1.0f},
        {"factor 1, risen exactly the height (NaN)", 68.0f, true, false, 0.0f},
        {"held past the apex", 99.0f, true, true, 1.0f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        NEntity* mover = BuildMover(NVec3(100, 100, 0));
        NPhysicsComponent* physics = Physics(mover);
        const float heights[] = {32.0f};
        physics->SetJumpTable(heights, 1, 0.0f, 0.3f, 1.0f, 0.0f);
        if (row.jumpFirst)
            physics->StartJump(0);
        if (row.heldPastApex) {
            Owner().held = true;
            RunSteps(20);  // 0.33 s
        }
        Spatial(mover)->SetPosition(NVec3(100, row.y, 0));
        physics->UpdateJumpHold(false);
        EXPECT_EQ(physics->GetHoldFraction(), row.holdFraction);
        EXPECT_TRUE(physics->IsReleased());
        ClearScene();
    }
}

// ---- Resets, timers and the definition words -------------------------------------------

TEST_F(PhysicsJumpTest, ResetPhysicsAndTheTimersFloor)
{
    NEntity* mover = StandingMover(2);
    NPhysicsComponent* physics = Physics(mover);
    Spatial(mover)->SetVelocity(NVec3(5, 6, 0));
    physics->ResetPhysics(true);
    EXPECT_EQ(physics->GetJumpsLeft(), 1);
    EXPECT_FALSE(physics->IsGrounded());
    EXPECT_FALSE(physics->WasGroundedLastStep());
    EXPECT_EQ(Spatial(mover)->GetVelocity().x, 0.0f);
    EXPECT_EQ(Spatial(mover)->GetAcceleration().y, 0.0f);
    EXPECT_EQ(Spatial(mover)->GetPreviousState().position.y, Spatial(mover)->GetPosition().y) << "snapped";
    physics->ResetPhysics(false);
    EXPECT_EQ(physics->GetJumpsLeft(), 2);
    EXPECT_TRUE(physics->IsGrounded());

    Step(true, true);
    for (int step = 0; step < 30; ++step)
        Step(false, false);
    EXPECT_EQ(physics->GetLedgeGraceTimer(), -1.0f);
    EXPECT_EQ(physics->GetJumpCooldownTimer(), -1.0f);
    EXPECT_EQ(physics->GetJumpBufferTimer(), -1.0f);
    EXPECT_EQ(physics->GetWallTimer(), -1.0f);
    physics->SetWallTimer(0.15f);
    physics->UpdateTimers(10.0f);
    EXPECT_EQ(physics->GetWallTimer(), -1.0f);
}

TEST_F(PhysicsJumpTest, ThreeDefinitionWordsMakeTheComponent)
{
    for (const char* word : {"Physics", "Jump", "GRAVITY"}) {
        SCOPED_TRACE(word);
        NEntity* mover = BuildMover(NVec3(0, 0, 0), PhysicsOwner::kPlayer, word);
        NPhysicsComponent* physics = Physics(mover);
        ASSERT_NE(physics, nullptr);
        EXPECT_EQ(physics->GetSerialDataTag(), NHashedString("Physics"));
        EXPECT_EQ(physics->GetJumpCount(), 1);
        EXPECT_EQ(physics->GetJumpStartTime(), -1.0f);
        NDefFileNode saved;
        physics->Serialize(saved);
        EXPECT_EQ(saved.values.count, 0u) << "movement is never saved";
        EXPECT_EQ(saved.children.count, 0u);
        ClearScene();
    }
}

}  // namespace
