// Ground and wall contact through whole movement steps: walls with and
// without climbing, the wall jump and its push, the fall caps, slopes too
// steep to stand on, walking along a slope, the order of the collide-and-
// slide step's contact reports, the bounce count, and riding.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/collision/tests/PhysicsTestSupport.h"

namespace {

using qvtest::ExpectVec3Near;
using qvtest::PhysicsCall;
using qvtest::PhysicsCallKinds;
using qvtest::PhysicsCalls;
using qvtest::PhysicsCallsOf;
using qvtest::PhysicsOwner;
using qvtest::PhysicsTest;

// Every hit the mover's own sweeps report, as the collision callback sees it.
std::vector<NCollisionResult> gHits;

void RecordHit(NEntity*, const NCollisionResult& result)
{
    gHits.push_back(result);
}

// The kinds of calls, the question CanWallHug left out.
std::vector<std::string> ReportKinds()
{
    std::vector<std::string> kinds;
    for (const std::string& kind : PhysicsCallKinds()) {
        if (kind != "CanWallHug")
            kinds.push_back(kind);
    }
    return kinds;
}

class PhysicsContactTest : public PhysicsTest {
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        gHits.clear();
    }

    // A wall whose face is at x 150, from y 0 to 200.
    NEntity* BuildWall() { return BuildBlock(NVec3(154, 100, 0), NVec3(4, 100, 1)); }

    // A mover in the air left of that wall, walking right into it.
    NEntity* MoverAtTheWall(bool canClimb, int32_t jumpsLeft)
    {
        BuildWall();
        NEntity* mover = BuildMover(NVec3(140, 60, 0));
        Physics(mover)->SetJumpCount(2);
        Physics(mover)->SetJumpsLeft(jumpsLeft);
        Physics(mover)->SetCanClimbWalls(canClimb);
        Owner().move = NVec3(88.32f, 0, 0);
        return mover;
    }

    static NVec3 SlopeNormal(float up, bool risesToTheRight)
    {
        const float across = sqrtf(1.0f - up * up);
        return NVec3(risesToTheRight ? -across : across, -up, 0.0f);
    }
};

// ---- Walls --------------------------------------------------------------------------

TEST_F(PhysicsContactTest, AWallInTheAirWithoutClimbingIsOnlyNoted)
{
    NEntity* mover = MoverAtTheWall(false, 1);
    NPhysicsComponent* physics = Physics(mover);
    RunSteps(20);
    EXPECT_TRUE(physics->IsOnWall());
    ExpectVec3Near(physics->GetWallNormal(), NVec3(-1, 0, 0), 0.0f, "wall normal");
    EXPECT_FALSE(PhysicsCallsOf("CanWallHug").empty()) << "asked at every contact";
    EXPECT_TRUE(PhysicsCallsOf("WallHug").empty());
    EXPECT_EQ(physics->GetJumpsLeft(), 1);
    EXPECT_EQ(physics->GetWallTimer(), -1.0f);
    EXPECT_GT(Spatial(mover)->GetVelocity().y, 200.0f) << "falls freely";
}

TEST_F(PhysicsContactTest, ClimbingHoldsTheEntityOnTheWallAndAWallJumpPushesAway)
{
    NEntity* mover = MoverAtTheWall(true, 0);
    NPhysicsComponent* physics = Physics(mover);
    const float slide = physics->GetMaximumFallSpeed() * NPhysicsComponent::kWallSlideShare;
    EXPECT_FLOAT_EQ(slide, 68.27027f);
    int stepsOnWall = 0;
    for (int step = 0; step < 30; ++step) {
        RunSteps(1);
        if (!physics->IsOnWall())
            continue;
        ++stepsOnWall;
        EXPECT_GE(physics->GetJumpsLeft(), 1) << "all jumps but one at least";
        EXPECT_EQ(Owner().wallTimerAfterMove, 0.15f);
        EXPECT_LE(Spatial(mover)->GetVelocity().y, slide * 1.000001f);
    }
    EXPECT_GT(stepsOnWall, 20);
    EXPECT_EQ(PhysicsCallsOf("WallHug").size(), 1u) << "when the contact begins";
    EXPECT_FLOAT_EQ(Spatial(mover)->GetVelocity().y, slide) << "slides down at a fifth of the fall speed";
    ExpectVec3Near(physics->GetPushDirection(), NVec3(-1, 0, 0), 0.0f, "away from the wall");

    // The wall jump: all jumps back, then the ground jump, counted at once
    // (in the air), pushed away at the wall-jump speed; the push then fades
    // linearly over 0.4 s while the owner steers nothing across.
    PhysicsCalls().clear();
    Owner().move = NVec3();
    Owner().pressed = true;
    Owner().held = true;
    RunSteps(1);
    Owner().pressed = false;
    EXPECT_EQ(ReportKinds(), (std::vector<std::string>{"Unground", "Jump"}));
    EXPECT_EQ(PhysicsCallsOf("Unground")[0].jumpsLeft, 2);
    const PhysicsCall jump = PhysicsCallsOf("Jump")[0];
    EXPECT_EQ(jump.index, 0);
    EXPECT_EQ(jump.jumpsLeft, 1);
    EXPECT_EQ(jump.velocity.x, -88.32f);
    EXPECT_FLOAT_EQ(jump.velocity.y, -266.318787f);
    EXPECT_EQ(physics->GetWallTimer(), -1.0f);
    EXPECT_FLOAT_EQ(Spatial(mover)->GetVelocity().x, -88.32f) << "fully pushed in the jump's own step";
    for (int step = 2; step <= 26; ++step) {
        SCOPED_TRACE(step);
        RunSteps(1);
        const float left = 0.4f - float(step) / 60.0f;
        EXPECT_NEAR(Spatial(mover)->GetVelocity().x, left > -0.01f ? -88.32f * left / 0.4f : 0.0f, 2e-3f);
    }
    EXPECT_LE(physics->GetPushTimeLeft(), 0.0f);
    EXPECT_EQ(Spatial(mover)->GetVelocity().x, 0.0f);
}

TEST_F(PhysicsContactTest, TheFallIsCappedAtTheMaximumFallSpeed)
{
    NEntity* mover = BuildMover(NVec3(100, 0, 0));
    Spatial(mover)->SetVelocity(NVec3(0, 400, 0));
    Owner().move = NVec3(30, 0, 0);
    RunSteps(1);
    EXPECT_NEAR(Spatial(mover)->GetVelocity().y, 341.3514f, 1e-4f);
    EXPECT_EQ(Spatial(mover)->GetVelocity().x, 30.0f) << "only the fall is scaled";
}

// ---- Ground and slopes --------------------------------------------------------------------

TEST_F(PhysicsContactTest, StandingStillLandsEveryStepButTellsTheLandingOnce)
{
    BuildFloor();
    NEntity* mover = BuildMover(NVec3(100, RestingY() - 2.0f, 0));
    NPhysicsComponent* physics = Physics(mover);
    Owner().held = true;
    RunSteps(10);
    ASSERT_EQ(ReportKinds(), (std::vector<std::string>{"Land"}));
    for (int step = 0; step < 30; ++step) {
        RunSteps(1);
        EXPECT_TRUE(physics->IsGrounded()) << "a landing in step " << step;
        EXPECT_TRUE(physics->WasGroundedLastStep());
    }
    EXPECT_EQ(PhysicsCallsOf("Land").size(), 1u);
    // Standing still on flat ground with the jump held: stopped dead.
    EXPECT_EQ(MainPrimitive(mover)->GetCollisionResponseType(), RESPONSE_STOP);
    ExpectVec3Near(Owner().velocityAfterPreTick, NVec3(), 0.0f, "velocity set");
    EXPECT_NEAR(Spatial(mover)->GetPosition().y, RestingY(), 1e-4f);
}

TEST_F(PhysicsContactTest, ASlopeTooSteepToStandOnIsASlideNotGround)
{
    // Up component 0.4, rising to the right; the mover falls onto it.
    AddSlope(NVec3(100, 200, 0), 0.4f, 100, true);
    NEntity* mover = BuildMover(NVec3(105, 150, 0));
    NPhysicsComponent* physics = Physics(mover);
    for (int step = 0; step < 60 && PhysicsCallsOf("Slide").empty(); ++step)
        RunSteps(1);
    ASSERT_FALSE(PhysicsCallsOf("Slide").empty());
    const PhysicsCall slide = PhysicsCallsOf("Slide")[0];
    ExpectVec3Near(slide.surfaceNormal, SlopeNormal(0.4f, true), 1e-5f, "slope");
    EXPECT_FALSE(slide.hard) << "no landing since the last slide";
    EXPECT_TRUE(PhysicsCallsOf("Land").empty());
    EXPECT_TRUE(physics->IsSliding());
    EXPECT_FALSE(physics->IsGrounded());
    // The next step's walking velocity comes with the other slide response.
    EXPECT_EQ(MainPrimitive(mover)->GetCollisionResponseType(), RESPONSE_SLIDE);
    RunSteps(1);
    EXPECT_EQ(MainPrimitive(mover)->GetCollisionResponseType(), RESPONSE_SLIDE_ALT);
}

TEST_F(PhysicsContactTest, WhileGroundedASteepSlopeInTheWayStopsTheMoverLikeAWall)
{
    BuildFloor();
    AddSlope(NVec3(150, 200, 0), 0.3f, 60, true);
    NEntity* mover = BuildMover(NVec3(130, RestingY(), 0));
    Spatial(mover)->SetCollisionCallback(RecordHit);
    RunSteps(3);
    Owner().move = NVec3(88.32f, 0, 0);
    for (int step = 0; step < 30 && PhysicsCallsOf("Slide").empty(); ++step)
        RunSteps(1);
    ASSERT_FALSE(PhysicsCallsOf("Slide").empty());
    // In the step that meets it, the sweep took the slope for a vertical
    // wall; the reports still see the slope itself.
    bool metAsWall = false;
    for (const NCollisionResult& hit : gHits) {
        if (hit.surfaceNormal.x < -0.9f) {
            ExpectVec3Near(hit.surfaceNormal, SlopeNormal(0.3f, true), 1e-5f, "surface");
            ExpectVec3Near(hit.normal, NVec3(-1, 0, 0), 0.0f, "met as");
            metAsWall = true;
        }
    }
    EXPECT_TRUE(metAsWall);
    EXPECT_EQ(Spatial(mover)->GetVelocity().x, 0.0f) << "the walk is stopped";
    EXPECT_EQ(Spatial(mover)->GetVelocity().y, 0.0f) << "and not turned up the slope";
    EXPECT_LT(Spatial(mover)->GetPosition().x, 150.0f - 2.0f);
    EXPECT_NEAR(Spatial(mover)->GetPosition().y, RestingY(), 1e-4f);
    EXPECT_TRUE(Physics(mover)->IsGrounded());
    EXPECT_TRUE(Physics(mover)->IsSliding()) << "the contact was reported as a slide";
}

TEST_F(PhysicsContactTest, WalkingAlongAStandableSlopeKeepsTheMovesLength)
{
    // Up component 0.6: ground to stand on.
    AddSlope(NVec3(100, 200, 0), 0.6f, 100, true);
    NEntity* mover = BuildMover(NVec3(130, 150, 0));
    NPhysicsComponent* physics = Physics(mover);
    RunSteps(30);
    ASSERT_TRUE(physics->IsGrounded());
    const NVec3 slope = SlopeNormal(0.6f, true);
    ExpectVec3Near(physics->GetGroundNormal(), slope, 1e-5f, "ground normal");
    EXPECT_EQ(MainPrimitive(mover)->GetCollisionResponseType(), RESPONSE_STOP) << "standing still on it";
    ExpectVec3Near(Spatial(mover)->GetVelocity(), NVec3(), 0.0f, "standing still on it");
    Owner().move = NVec3(88.32f, 0, 0);
    RunSteps(1);
    const NVec3 velocity = Owner().velocityAfterPreTick;
    EXPECT_NEAR(sqrtf(velocity.x * velocity.x + velocity.y * velocity.y), 88.32f, 1e-3f);
    EXPECT_NEAR(velocity.x * slope.x + velocity.y * slope.y, 0.0f, 1e-3f) << "along the slope";
    EXPECT_GT(velocity.x, 0.0f);
    EXPECT_LT(velocity.y, 0.0f) << "up it";
    EXPECT_EQ(velocity.z, 0.0f);
    EXPECT_EQ(MainPrimitive(mover)->GetCollisionResponseType(), RESPONSE_SLIDE);
}

TEST_F(PhysicsContactTest, WalkingUpAndDownASlantedLineKeepsTheSpeedAlongIt)
{
    // One-segment slopes, as room lines are. Each step along one covers the
    // walking speed's distance along it, less (up) or plus (down) gravity's
    // share along the slope (half g dt^2 sin), and never stalls.
    const float kStep = 1.0f / 60.0f;
    const float kWalkDistance = 88.32f * kStep;
    struct Slant {
        const char* name;
        float degrees;
    };
    for (const Slant& slant : {Slant{"45 degrees", 45.0f}, Slant{"30 degrees", 30.0f}}) {
        SCOPED_TRACE(slant.name);
        ClearScene();
        const float radians = slant.degrees * 3.14159265f / 180.0f;
        const float up = cosf(radians);
        // Rising to the right from (40, 300): 400 long, so that no walk
        // below reaches an end.
        AddSlope(NVec3(40, 300, 0), up, 400, true);
        const NVec3 along(up, -sinf(radians), 0.0f);  // up the slope
        const float lineYAt180 = 300.0f - (180.0f - 40.0f) * tanf(radians);
        NEntity* mover = BuildMover(NVec3(180, lineYAt180 - 12.0f, 0));
        NPhysicsComponent* physics = Physics(mover);
        RunSteps(40);
        ASSERT_TRUE(physics->IsGrounded());
        ExpectVec3Near(physics->GetGroundNormal(), SlopeNormal(up, true), 1e-5f, "on the slope");
        const float gravityAlong = 0.5f * physics->GetGravity() * kStep * kStep * sinf(radians);

        struct Walk {
            const char* name;
            float direction;  // +1 up the slope
        };
        for (const Walk& walk : {Walk{"up", 1.0f}, Walk{"down", -1.0f}}) {
            SCOPED_TRACE(walk.name);
            Owner().move = NVec3(88.32f * walk.direction, 0, 0);
            Owner().positions.clear();
            RunSteps(1);  // the first step turns the move along the slope
            const int kSteps = 40;
            for (int step = 0; step < kSteps; ++step) {
                const NVec3 from = Spatial(mover)->GetPosition();
                RunSteps(1);
                const NVec3 to = Spatial(mover)->GetPosition();
                const NVec3 moved(to.x - from.x, to.y - from.y, 0.0f);
                const float distanceAlong = (moved.x * along.x + moved.y * along.y) * walk.direction;
                const float distanceAcross = moved.x * along.y - moved.y * along.x;
                EXPECT_NEAR(distanceAlong, kWalkDistance - walk.direction * gravityAlong, 1e-3f) << "step " << step;
                EXPECT_NEAR(distanceAcross, 0.0f, 1e-3f) << "step " << step;
                ASSERT_TRUE(physics->IsGrounded()) << "step " << step;
            }
        }
    }
}

// ---- The collide-and-slide step's reports ----------------------------------------------------

TEST_F(PhysicsContactTest, AllLandingsOfASweepAreReportedBeforeItsWalls)
{
    // A wall at x 150 and, below, a slope too steep to stand on (up 0.4)
    // rising into it. Falling right, the mover meets the wall first, slides
    // down it onto the slope, and both are reported: the slope first.
    BuildWall();
    AddSlope(NVec3(130, 200, 0), 0.4f, 50, true);
    NEntity* mover = BuildMover(NVec3(144, 150, 0));
    Physics(mover)->SetCanClimbWalls(true);
    Spatial(mover)->SetCollisionCallback(RecordHit);
    Spatial(mover)->SetVelocity(NVec3(0, 300, 0));
    Owner().move = NVec3(300, 0, 0);
    RunSteps(1);
    ASSERT_GE(gHits.size(), 2u);
    ExpectVec3Near(gHits[0].surfaceNormal, NVec3(-1, 0, 0), 0.0f, "the wall is met first");
    ExpectVec3Near(gHits[1].surfaceNormal, SlopeNormal(0.4f, true), 1e-5f, "then the slope");
    EXPECT_EQ(ReportKinds(), (std::vector<std::string>{"Slide", "WallHug"}));
}

TEST_F(PhysicsContactTest, ASurfaceWithUpComponentPointTwoIsBothGroundSideAndWall)
{
    AddSlope(NVec3(100, 200, 0), 0.2f, 100, true);
    NEntity* mover = BuildMover(NVec3(105, 150, 0));
    NPhysicsComponent* physics = Physics(mover);
    physics->SetCanClimbWalls(true);
    for (int step = 0; step < 60 && PhysicsCalls().empty(); ++step)
        RunSteps(1);
    EXPECT_EQ(PhysicsCallKinds(), (std::vector<std::string>{"Slide", "CanWallHug", "WallHug"}));
    const NVec3 normal = SlopeNormal(0.2f, true);
    for (const PhysicsCall& call : PhysicsCalls())
        ExpectVec3Near(call.surfaceNormal, normal, 1e-5f, call.kind.c_str());
    EXPECT_TRUE(physics->IsSliding());
    EXPECT_TRUE(physics->IsOnWall());
}

TEST_F(PhysicsContactTest, ABounceCountOfOneHalvesOnlyTheFirstBounce)
{
    // Between a floor (top at y 200) and a ceiling (bottom at y 150), no
    // gravity: the entity's own steps alone, bouncing.
    BuildFloor();
    BuildBlock(NVec3(128, 142, 0), NVec3(128, 8, 1));
    NEntity* mover = BuildMover(NVec3(100, 175, 0), PhysicsOwner::kStepOnly);
    NPhysicsComponent* physics = Physics(mover);
    physics->SetJumpTable(nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f);
    physics->SetBounceCount(1);
    Collision(mover)->SetResponseType(RESPONSE_BOUNCE);
    Spatial(mover)->SetVelocity(NVec3(0, 120, 0));
    std::vector<float> speeds;
    for (int step = 0; step < 150; ++step) {
        const float before = Spatial(mover)->GetVelocity().y;
        RunSteps(1);
        const float after = Spatial(mover)->GetVelocity().y;
        if ((before > 0.0f) != (after > 0.0f))
            speeds.push_back(after);
    }
    ASSERT_GE(speeds.size(), 3u);
    EXPECT_FLOAT_EQ(speeds[0], -60.0f) << "off the floor, halved";
    EXPECT_FLOAT_EQ(speeds[1], 60.0f) << "off the ceiling, kept";
    EXPECT_FLOAT_EQ(speeds[2], -60.0f);
    EXPECT_EQ(physics->GetBounceCount(), 0);
}

// ---- Riding -----------------------------------------------------------------------------------

// Steps platforms before the movers' own steps.
class PlatformStepper : public NTickableGameFixed {
public:
    PlatformStepper() { SetPriority(-1); }
    void PreTick(uint8_t, float) override {}
    void Tick(uint8_t mask, float timeStep) override
    {
        if ((mask & TICKGROUP_GAME_FIXED) == 0)
            return;
        for (NEntity* platform : platforms)
            platform->GetComponent<NSpatialComponent>()->UpdateSpatial(timeStep);
    }
    std::vector<NEntity*> platforms;
};

TEST_F(PhysicsContactTest, ARisingPlatformTakesARiderOnlyWhenItRisesFaster)
{
    struct Case {
        float riderRise;
        bool taken;
    };
    const Case cases[] = {{80.0f, false}, {40.0f, true}, {0.0f, true}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.riderRise);
        // The platform's top at y 146 rises at 50 into the rider just above.
        NEntity* platform = BuildBlock(NVec3(100, 150, 0), NVec3(16, 4, 1), {{"Role", "parent"}});
        Spatial(platform)->SetVelocity(NVec3(0, -50, 0));
        NEntity* rider = BuildMover(NVec3(100, 146 - 4 - 0.5f, 0));
        Owner().SetSuppressTick(true);
        Spatial(rider)->SetVelocity(NVec3(0, -row.riderRise, 0));
        PlatformStepper stepper;
        stepper.platforms = {platform};
        RunSteps(1);
        EXPECT_EQ(Basing(rider)->GetBase(), row.taken ? platform : nullptr);
        ClearScene();
    }
}

TEST_F(PhysicsContactTest, AJumpOffARisingBaseTakesItsImpartShareAlong)
{
    NEntity* platform =
        BuildBlock(NVec3(100, 150, 0), NVec3(16, 4, 1), {{"Role", "parent"}, {"Impart", "0.5"}});
    NEntity* rider = BuildMover(NVec3(100, 130, 0));
    PlatformStepper stepper;
    stepper.platforms = {platform};
    Owner().held = true;
    RunSteps(30);
    ASSERT_EQ(Basing(rider)->GetBase(), platform) << "landed on it";
    Spatial(platform)->SetVelocity(NVec3(0, -30, 0));
    RunSteps(10);
    EXPECT_EQ(Basing(rider)->GetBase(), platform) << "carried up";
    EXPECT_TRUE(Physics(rider)->IsGrounded());
    PhysicsCalls().clear();
    Owner().pressed = true;
    RunSteps(1);
    ASSERT_EQ(PhysicsCallsOf("Jump").size(), 1u);
    EXPECT_FLOAT_EQ(PhysicsCallsOf("Jump")[0].velocity.y, -266.318787f - 0.5f * 30.0f);
    EXPECT_EQ(Basing(rider)->GetBase(), nullptr);
    EXPECT_EQ(Basing(platform)->GetChildren().count, 0u);
}

TEST_F(PhysicsContactTest, LandingOnAnotherSurfaceEndsTheRide)
{
    // A platform (x 84 to 116) beside a floor block (x 116 to 200), both
    // tops at y 200; the rider walks from the one onto the other.
    NEntity* platform = BuildBlock(NVec3(100, 208, 0), NVec3(16, 8, 1), {{"Role", "parent"}});
    BuildBlock(NVec3(158, 208, 0), NVec3(42, 8, 1));
    NEntity* rider = BuildMover(NVec3(100, RestingY() - 1.0f, 0));
    RunSteps(5);
    ASSERT_EQ(Basing(rider)->GetBase(), platform);
    Owner().move = NVec3(88.32f, 0, 0);
    for (int step = 0; step < 30 && Basing(rider)->GetBase() != nullptr; ++step)
        RunSteps(1);
    EXPECT_EQ(Basing(rider)->GetBase(), nullptr);
    EXPECT_GT(Spatial(rider)->GetPosition().x, 120.0f) << "past the platform's edge";
    EXPECT_TRUE(Physics(rider)->IsGrounded()) << "on the floor block";
    EXPECT_TRUE(PhysicsCallsOf("Unground").empty()) << "it never left the ground";
}

}  // namespace
