// The spatial component on its own: the integrator, what a step without
// displacement leaves alone, blending and snapping the history, the world
// matrices and the definition reader.

#include <gtest/gtest.h>

#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/tests/MovementTestSupport.h"

namespace {

using qvtest::ComponentNode;
using qvtest::ExpectVec3Near;
using qvtest::MovementTest;
using qvtest::VectorNode;

// Adds nothing to MovementTest, which supplies Build, Spatial, Basing, Destroy, kStep and the
// other helpers used below.
class SpatialComponentTest : public MovementTest {};

TEST_F(SpatialComponentTest, VelocityVerletUsesTheAccelerationThatHeldAtTheStartOfTheLastStep)
{
    // previousAcceleration goes into the definition and so holds before the step; acceleration is
    // written just before the step. The expected values fit kStep = 1/60: velocity 10 moves x by
    // 10/60 = 1/6.
    struct Case {
        const char* name;
        float previousAcceleration;
        float acceleration;
        float expectedX;
        float expectedVelocity;
    };
    // Position adds previousAcceleration * kStep² / 2, so the third row gains 60/3600/2 = 1/120.
    // Velocity adds the mean of both accelerations times kStep: row two gives 10 + 30/60 = 10.5,
    // and row three gives 10 + 60/60 = 11.
    const Case cases[] = {
        {"no acceleration", 0.0f, 0.0f, 1.0f / 6.0f, 10.0f},
        // The position moves as before; the velocity takes the mean of both.
        {"acceleration written this step", 0.0f, 60.0f, 1.0f / 6.0f, 10.5f},
        {"acceleration held since the last step", 60.0f, 60.0f, 1.0f / 6.0f + 60.0f * kStep * kStep / 2.0f, 11.0f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // No position is given, so the entity starts at x = 0. That is why the previous state's
        // position is expected to be 0.
        NEntity* entity = Build({ComponentNode("Spatial", {}, {VectorNode("Acceleration", NVec3(row.previousAcceleration, 0, 0)),
                                                              VectorNode("Velocity", NVec3(10, 0, 0))})});
        NSpatialComponent* spatial = Spatial(entity);
        // Writing the acceleration after Build keeps the definition's value as the one held since
        // the last step.
        spatial->SetAcceleration(NVec3(row.acceleration, 0, 0));
        spatial->UpdateSpatial(kStep);
        EXPECT_NEAR(spatial->GetPosition().x, row.expectedX, 1e-6f);
        EXPECT_NEAR(spatial->GetVelocity().x, row.expectedVelocity, 1e-5f);
        EXPECT_EQ(spatial->GetPreviousState().position.x, 0.0f) << "the previous state is the state before the step";
        // The written acceleration is stored with the history, so it becomes the held acceleration
        // for the next step.
        EXPECT_EQ(spatial->GetPreviousState().acceleration.x, row.acceleration);
        // Each row builds and destroys its own entity, so no history carries from one row into the
        // next.
        Destroy(entity);
    }
}

TEST_F(SpatialComponentTest, AStepWithoutDisplacementPushesAndDragsNothing)
{
    // The mover can push other entities and acts as a base. It receives a queued push and carries
    // an attached child.
    NEntity* mover = BuildBox(NVec3(0, 0, 0), NVec3(1, 1, 1), {}, {},
                              {ComponentNode("Pusher", {{"CanPush", "true"}}), ComponentNode("Basing", {{"Role", "parent"}})});
    NEntity* pushable = BuildBox(NVec3(10, 0, 0), NVec3(1, 1, 1), {}, {},
                                 {ComponentNode("Pusher", {{"CanBePushed", "true"}})});
    NEntity* rider = Build({ComponentNode("Spatial", {}, {VectorNode("Position", NVec3(0, -3, 0))}),
                            ComponentNode("Basing", {{"Role", "child"}})});
    Basing(rider)->SetBase(mover->GetHandle());
    Basing(rider)->SetAttached(true);
    Basing(rider)->SetAttachOffset(NVec3(0, -6, 0));
    NPusherComponent* pusher = mover->GetComponent<NPusherComponent>();
    // A push of 2 along x is queued. After a moving step it takes the pushable from x = 10 to x =
    // 12.
    pusher->AddPushAttempt(pushable->GetHandle(), 2, 0, 0);

    // A velocity in a zero-length step: no displacement.
    Spatial(mover)->SetVelocity(NVec3(5, 0, 0));
    // A velocity of 5 over a zero step moves nothing. Pushes and basing are tied to displacement,
    // not to velocity.
    Spatial(mover)->UpdateSpatial(0.0f);
    EXPECT_EQ(pusher->GetPushAttempts().count, 1u) << "the queue waits for a step that moves";
    EXPECT_EQ(Spatial(pushable)->GetPosition().x, 10.0f);
    // The zero tolerance demands that the rider is not touched at all.
    ExpectVec3Near(Spatial(rider)->GetPosition(), NVec3(0, -3, 0), 0.0f, "an attached rider is not eased");

    // The same entity moving carries both out.
    Spatial(mover)->UpdateSpatial(kStep);
    // The one queued attempt is used up by the moving step.
    EXPECT_EQ(pusher->GetPushAttempts().count, 0u);
    EXPECT_NEAR(Spatial(pushable)->GetPosition().x, 12.0f, 1e-5f);
    EXPECT_GT(-Spatial(rider)->GetPosition().y, 3.0f) << "eased toward its offset length";
}

TEST_F(SpatialComponentTest, BlendingAndSnappingTheHistory)
{
    // With velocity (60, -30) one step of 1/60 moves the entity from the origin to (1, -0.5).
    NEntity* entity = Build({ComponentNode("Spatial", {}, {VectorNode("Velocity", NVec3(60, -30, 0))})});
    NSpatialComponent* spatial = Spatial(entity);
    spatial->UpdateSpatial(kStep);
    // An alpha of 0.5 blends halfway between the previous state (origin) and the current state,
    // giving (0.5, -0.25).
    spatial->InterpolateSpatial(0.5f);
    ExpectVec3Near(spatial->GetRenderState().position, NVec3(0.5f, -0.25f, 0), 1e-6f, "halfway");
    spatial->InterpolateSpatial(0.25f);
    // After a second blend, the earlier render state keeps the result of the blend before it.
    ExpectVec3Near(spatial->GetEarlierRenderState().position, NVec3(0.5f, -0.25f, 0), 1e-6f, "the frame before");

    // Placed by hand and snapped: every blend shows the current state.
    spatial->SetPosition(NVec3(100, 50, 2));
    // Snapping copies the current state into the history. Blending then has both ends equal,
    // whatever the alpha.
    spatial->SnapSpatialHistory();
    for (float alpha : {0.0f, 0.3f, 1.0f}) {
        spatial->InterpolateSpatial(alpha);
        ExpectVec3Near(spatial->GetRenderState().position, NVec3(100, 50, 2), 0.0f, "snapped");
    }

    // A written rotation is drawn only after the next snap.
    const NQuaternion quarterTurn(NVec3(0, 0, 1), 1.5707964f);
    spatial->SetRotation(quarterTurn);
    spatial->InterpolateSpatial(1.0f);
    // Even at alpha 1 the render rotation stays the identity (w = 1), because the blend reads the
    // history and not the rotation just written.
    EXPECT_EQ(spatial->GetRenderState().rotation.w, 1.0f);
    // Element 1 of the snapped world matrix is 0 without rotation. After the snap, a quarter turn
    // about z brings its magnitude to 1.
    EXPECT_EQ(spatial->GetSnappedWorldMatrix(false, NVec3())[1], 0.0f);
    spatial->SnapSpatialHistory();
    EXPECT_NEAR(spatial->GetRenderState().rotation.w, quarterTurn.w, 1e-7f);
    EXPECT_NEAR(fabsf(spatial->GetSnappedWorldMatrix(false, NVec3())[1]), 1.0f, 1e-6f);
}

TEST_F(SpatialComponentTest, SnappedPositionsRoundLikeTheReference)
{
    struct Case {
        float renderX;
        float referenceX;
        bool match;
        float expectedX;
    };
    // With match, the whole number is chosen so that it plus the reference's signed fraction lies
    // nearest the render x, and the sum is then rounded. For 10.4 against 3.6, 10.6 beats 9.6, so
    // the result is 11. For 10.1 against 3.9, 9.9 beats 10.9, so the result is 10. Without match,
    // x is simply rounded.
    const Case cases[] = {
        {10.4f, 3.6f, true, 11.0f},    // 10.6, rounded
        {10.4f, 3.6f, false, 10.0f},
        {10.9f, 3.1f, true, 11.0f},    // 11.1: the fraction taken on the nearer side
        {10.1f, 3.9f, true, 10.0f},    // 9.9
        {-10.4f, -3.6f, true, -11.0f}, // signed fractions: -10.6
        {-10.4f, -3.6f, false, -10.0f},
        {-10.4f, 3.6f, true, -10.0f},  // -11 + 0.6
        {5.0f, 0.0f, true, 5.0f},
    };
    NEntity* entity = Build({ComponentNode("Spatial")});
    NSpatialComponent* spatial = Spatial(entity);
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.renderX << " against " << row.referenceX << (row.match ? "" : " unmatched"));
        // y = 0.25 and z = -0.5 are both expected to round to 0 in every row.
        spatial->SetPosition(NVec3(row.renderX, 0.25f, -0.5f));
        spatial->SnapSpatialHistory();
        const NMatrix matrix = spatial->GetSnappedWorldMatrix(row.match, NVec3(row.referenceX, 0.0f, 0.0f));
        // Elements 12, 13 and 14 carry the translation.
        EXPECT_EQ(matrix[12], row.expectedX);
        EXPECT_EQ(matrix[13], 0.0f) << "0.25 rounds to 0 either way";
        EXPECT_EQ(matrix[14], 0.0f);
    }

    // Scale then rotation then translation; the plain world matrix has no
    // rotation and is not rounded.
    spatial->SetPosition(NVec3(5.5f, 6.25f, 7));
    spatial->SetScale(NVec3(2, 3, 1));
    spatial->SetRotation(NQuaternion(NVec3(0, 0, 1), 3.1415927f));
    spatial->SnapSpatialHistory();
    // The plain world matrix keeps scale on the diagonal (2, 3) and the exact, unrounded position.
    const NMatrix world = spatial->GetWorldMatrix();
    EXPECT_EQ(world[0], 2.0f);
    EXPECT_EQ(world[5], 3.0f);
    EXPECT_EQ(world[1], 0.0f);
    ExpectVec3Near(NVec3(world[12], world[13], world[14]), NVec3(5.5f, 6.25f, 7), 0.0f, "translation");
    const NMatrix snapped = spatial->GetSnappedWorldMatrix(false, NVec3());
    // A half turn about z negates both scaled axes: 2 becomes -2 and 3 becomes -3.
    EXPECT_NEAR(snapped[0], -2.0f, 1e-6f) << "half a turn about z";
    EXPECT_NEAR(snapped[5], -3.0f, 1e-6f);
    // Only the snapped matrix rounds: 5.5 becomes 6 and 6.25 becomes 6.
    ExpectVec3Near(NVec3(snapped[12], snapped[13], snapped[14]), NVec3(6, 6, 7), 0.0f, "rounded translation");
}

// A second spatial component on an entity, placing a primitive of its own.
class OtherSpatial : public NSpatialComponent {
    // The distinct RTTI type lets it be added beside the entity's own spatial component.
    DECLARE_RTTI(OtherSpatial, NSpatialComponent)
};

// Every primitive must give the same answer from FindPlacedComponent and FindComponent. No entity
// here has a physics component, so that lookup is null for all of them.
TEST_F(SpatialComponentTest, PrimitivesFindTheirEntitysComponentsAsFindComponentDoes)
{
    NEntity* full = BuildBox(NVec3(0, 0, 0), NVec3(1, 1, 1), {}, {},
                             {ComponentNode("Basing"), ComponentNode("Pusher", {{"CanPush", "true"}})});
    NEntity* bare = Build({ComponentNode("Spatial")});
    auto placedByBare = qvtest::MakeBox(Spatial(bare), NVec3(1, 1, 1));
    OtherSpatial* second = full->AddComponent<OtherSpatial>();
    auto placedBySecond = qvtest::MakeBox(second, NVec3(1, 1, 1));
    // A spatial component owned by no entity, so lookups through it have no entity to search.
    OtherSpatial loose;  // no entity
    auto placedByLoose = qvtest::MakeBox(&loose, NVec3(1, 1, 1));
    // A controller that is not a spatial component at all.
    qvtest::TestController elsewhere;
    auto placedElsewhere = qvtest::MakeBox(&elsewhere, NVec3(1, 1, 1));
    auto unplaced = qvtest::MakeBox(nullptr, NVec3(1, 1, 1));

    const struct {
        const char* what;
        NCollisionInterface* primitive;
    } cases[] = {
        {"the definition box", MainPrimitive(full)},
        {"placed by an entity with no more components", placedByBare.get()},
        {"placed by the entity's second spatial component", placedBySecond.get()},
        {"placed by a spatial component of no entity", placedByLoose.get()},
        {"placed by another controller", placedElsewhere.get()},
        {"placed by nothing", unplaced.get()},
        {"none", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindPlacedComponent<NBasingComponent>(c.primitive), FindComponent<NBasingComponent>(c.primitive));
        EXPECT_EQ(FindPlacedComponent<NPusherComponent>(c.primitive), FindComponent<NPusherComponent>(c.primitive));
        EXPECT_EQ(FindPlacedComponent<NCollisionComponent>(c.primitive),
                  FindComponent<NCollisionComponent>(c.primitive));
        EXPECT_EQ(FindPlacedComponent<NPhysicsComponent>(c.primitive), nullptr);
    }
    // The table means something: the first and third find the same components.
    EXPECT_NE(FindPlacedComponent<NBasingComponent>(MainPrimitive(full)), nullptr);
    // A primitive placed by the second spatial component still reaches the components of the
    // entity that owns it.
    EXPECT_EQ(FindPlacedComponent<NPusherComponent>(placedBySecond.get()), full->GetComponent<NPusherComponent>());
}

TEST_F(SpatialComponentTest, TheDefinitionReplacesOnlyTheKeysItHas)
{
    // A node named "Space" also creates the spatial component. Build snaps the history, so the
    // previous and render states start at the definition's position.
    NEntity* entity = Build({ComponentNode("Space", {}, {VectorNode("Position", NVec3(1, 2, 3)),
                                                        VectorNode("Scale", NVec3(2, 2, 2)),
                                                        VectorNode("Velocity", NVec3(4, 5, 6))})});
    NSpatialComponent* spatial = Spatial(entity);
    ASSERT_NE(spatial, nullptr) << "\"Space\" makes the spatial component";
    ExpectVec3Near(spatial->GetPosition(), NVec3(1, 2, 3), 0.0f, "position");
    ExpectVec3Near(spatial->GetPreviousState().position, NVec3(1, 2, 3), 0.0f, "the history is snapped");
    ExpectVec3Near(spatial->GetRenderState().position, NVec3(1, 2, 3), 0.0f, "render");

    // Each key replaces only the fields it names. Acceleration was not in the definition, so it
    // starts at zero and only z changes. The rotation's axis (0, 0, 2) with angle π/2 gives w =
    // cos(π/4) and z = sin(π/4), both 0.70710677.
    spatial->ReadDef(MakeNode("Spatial", {}, {MakeNode("Position", {}, {MakeNode("Vector", {{"Y", "9"}})}),
                                              MakeNode("Velocity"),
                                              MakeNode("Acceleration", {}, {MakeNode("Vector", {{"Z", "-7.5"}})}),
                                              MakeNode("Rotation", {}, {MakeNode("Vector", {{"Angle", "1.5707964"}}, {
                                                  MakeNode("Axis", {{"Z", "2"}})})})}));
    ExpectVec3Near(spatial->GetPosition(), NVec3(1, 9, 3), 0.0f, "only y");
    ExpectVec3Near(spatial->GetVelocity(), NVec3(4, 5, 6), 0.0f, "\"Velocity\" without a \"Vector\" changes nothing");
    ExpectVec3Near(spatial->GetAcceleration(), NVec3(0, 0, -7.5f), 0.0f, "acceleration");
    ExpectVec3Near(spatial->GetScale(), NVec3(2, 2, 2), 0.0f, "scale kept");
    EXPECT_NEAR(spatial->GetRotation().w, 0.70710677f, 1e-6f);
    EXPECT_NEAR(spatial->GetRotation().z, 0.70710677f, 1e-6f) << "the axis is made a unit vector";
    EXPECT_NEAR(spatial->GetRenderState().rotation.z, 0.70710677f, 1e-6f) << "drawn at once: the reader snaps";

    // The saved state's dummy node, as post-building hands it.
    spatial->ReadDef(NDefFileNode::GetDummyNode());
    ExpectVec3Near(spatial->GetPosition(), NVec3(1, 9, 3), 0.0f, "unchanged");
    EXPECT_NEAR(spatial->GetRotation().z, 0.70710677f, 1e-6f);
    // The serial tag stays "Spatial" even though the entity was built from "Space".
    EXPECT_EQ(spatial->GetSerialDataTag(), NHashedString("Spatial"));
}

}  // namespace
