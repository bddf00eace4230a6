// The collide-and-slide step through whole entities: where the mover ends
// and how its velocity responds, pushes, and scripts or callbacks that
// delete what later hits of the same step name (run under ASan).

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/collision/tests/MovementTestSupport.h"

namespace {

using qvtest::ComponentNode;
using qvtest::EventRecord;
using qvtest::ExpectVec3Near;
using qvtest::MovementTest;

using qvtest::kSkin;

// Adds nothing to MovementTest; CollisionCallbackTest below derives from it.
class CollideAndSlideTest : public MovementTest {};

// ---- Responses ------------------------------------------------------------------

TEST_F(CollideAndSlideTest, WhereTheMoverEndsAndWhatIsLeftOfItsVelocity)
{
    // Picks which blocking box the row places in the mover's path; kNothing builds none, so the
    // row skips destroying an obstacle.
    enum Obstacle { kNothing, kFloor, kWall };
    struct Case {
        const char* name;
        Obstacle obstacle;
        const char* response;  // the mover's "Response"; null: none given
        bool stop;             // SetResponseType(RESPONSE_STOP) afterwards
        NVec3 start;
        NVec3 velocity;
        NVec3 expectedPosition;
        NVec3 expectedVelocity;
    };
    // At 60 units/s one step travels 1 unit, so x ends at 1 in the floor row. Floor: centre y 20,
    // half height 4, so its top is at 16 and the mover's centre stops at 12 - kSkin. Wall stopping
    // row: contact comes after 0.5 - kSkin of the 1 unit of x travel, so y only reaches 0.5 * (0.5
    // - kSkin). Bounce row: the path would end at 12.5, and the 0.5 + kSkin left over is travelled
    // back from the contact point.
    const Case cases[] = {
        {"meeting nothing", kNothing, nullptr, false, NVec3(0, 0, 0), NVec3(30, 40, 0),
         NVec3(30 * kStep, 40 * kStep, 0), NVec3(30, 40, 0)},
        // Up is -y: the floor's top is at y 16, the mover's half height 4.
        {"onto a floor, sliding", kFloor, "slide", false, NVec3(0, 11.5f, 0), NVec3(60, 60, 0),
         NVec3(1, 12 - kSkin, 0), NVec3(60, 0, 0)},
        {"along a wall, sliding", kWall, nullptr, false, NVec3(11.5f, 0, 0), NVec3(60, 30, 0),
         NVec3(12 - kSkin, 0.5f, 0), NVec3(0, 30, 0)},
        {"against a wall, stopping", kWall, nullptr, true, NVec3(11.5f, 0, 0), NVec3(60, 30, 0),
         NVec3(12 - kSkin, 0.25f - kSkin / 2, 0), NVec3(0, 0, 0)},
        // Back up by the rest of the step's travel.
        {"off a floor, bouncing", kFloor, "Bounce", false, NVec3(0, 11.5f, 0), NVec3(0, 60, 0),
         NVec3(0, 12 - kSkin - (12.5f - 12 + kSkin), 0), NVec3(0, -60, 0)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        NEntity* obstacle = nullptr;
        if (row.obstacle == kFloor)
            obstacle = BuildBox(NVec3(0, 20, 0), NVec3(50, 4, 1), {{"Blocker", "True"}});
        else if (row.obstacle == kWall)
            obstacle = BuildBox(NVec3(20, 0, 0), NVec3(4, 50, 1), {{"Blocker", "True"}});
        // The box's half extents are 4,4,1. The "Response" key is written only when the row gives
        // one, so the rows with a null response get the default, which slides.
        NEntity* mover = Build({ComponentNode("Spatial"),
                                ComponentNode("Collision", {}, {qvtest::BoxNode(NVec3(4, 4, 1),
                                    row.response != nullptr ? KeyValues{{"Response", row.response}} : KeyValues{})})});
        // The definition key "stop" reads as slide (see CollisionComponentTest), so a stopping
        // response is only reached through SetResponseType.
        if (row.stop)
            Collision(mover)->SetResponseType(RESPONSE_STOP);
        NSpatialComponent* spatial = Spatial(mover);
        spatial->SetPosition(row.start);
        spatial->SetVelocity(row.velocity);
        spatial->SnapSpatialHistory();
        spatial->UpdateSpatial(kStep);
        // With no obstacle the position is plain integration, start + velocity * kStep, so it is
        // held exactly; contacts allow for the skin back-off.
        ExpectVec3Near(spatial->GetPosition(), row.expectedPosition, row.obstacle == kNothing ? 0.0f : 2e-3f,
                       "position");
        ExpectVec3Near(spatial->GetVelocity(), row.expectedVelocity, 1e-4f, "velocity");
        // Both entities go at the end of each row, so the next row starts with an empty world.
        Destroy(mover);
        if (obstacle != nullptr)
            Destroy(obstacle);
    }
}

// The wall's near side is at x 6, but at 600 units/s the entities travel 10 units. Neither has a
// primitive to sweep, so integration alone sets the position, and it is compared exactly.
TEST_F(CollideAndSlideTest, WithoutACollisionComponentOrMainPrimitiveTheIntegratedPositionStands)
{
    BuildBox(NVec3(10, 0, 0), NVec3(4, 50, 1), {{"Blocker", "True"}});
    NEntity* bare = Build({ComponentNode("Spatial", {}, {qvtest::VectorNode("Velocity", NVec3(600, 0, 0))})});
    NEntity* empty = Build({ComponentNode("Spatial", {}, {qvtest::VectorNode("Velocity", NVec3(600, 0, 0))}),
                            ComponentNode("Collision")});
    for (NEntity* entity : {bare, empty}) {
        Spatial(entity)->UpdateSpatial(kStep);
        EXPECT_EQ(Spatial(entity)->GetPosition().x, 600 * kStep) << "moved through the wall";
        // A sweep of its own changes nothing either.
        Spatial(entity)->CollideAndSlide(NVec3(), NVec3(3, 0, 0));
        EXPECT_EQ(Spatial(entity)->GetPosition().x, 600 * kStep);
    }
}

// ---- Pushes ---------------------------------------------------------------------

TEST_F(CollideAndSlideTest, APusherShovesWhatItPassesByTheRestOfItsStep)
{
    struct Case {
        const char* name;
        const char* blocker;
        float expectedPushedX;
        float expectedMoverX;
        float expectedMoverSpeed;
    };
    // The contact is at a time of 0.5 of a 1-unit step at 60 units/s: the
    // pushed box's near side stands skin-backed-off at 1.5 + 0.015.
    const float pushedAt = 2.515f;
    // Non-blocking: the pusher runs its full 1 unit and shoves the box by the 0.5 left after
    // contact. Blocking: the pusher stops at 0.5 and the box stays put.
    const Case cases[] = {
        {"pings without blocking: moved 0.5 in the same step", "False", pushedAt + 0.5f, 1.0f, 60.0f},
        // Head-on with a slide response nothing is left of the velocity.
        {"blocks head-on: nothing queued", "True", pushedAt, 0.5f, 0.0f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        events.clear();
        NEntity* pusher = BuildBox(NVec3(0, 0, 0), NVec3(1, 1, 1), {}, {},
                                   {ComponentNode("Pusher", {{"CanPush", "true"}})});
        NEntity* pushed = BuildBox(NVec3(pushedAt, 0, 0), NVec3(1, 1, 1), {{"Blocker", row.blocker}}, {"OnTouch"},
                                   {ComponentNode("Pusher", {{"CanBePushed", "TRUE"}})});
        Spatial(pusher)->SetVelocity(NVec3(60, 0, 0));
        Spatial(pusher)->UpdateSpatial(kStep);

        EXPECT_NEAR(Spatial(pushed)->GetPosition().x, row.expectedPushedX, 1e-4f);
        EXPECT_NEAR(Spatial(pusher)->GetPosition().x, row.expectedMoverX, 2e-3f);
        EXPECT_NEAR(Spatial(pusher)->GetVelocity().x, row.expectedMoverSpeed, 1e-4f);
        // In both rows the pusher's push queue is empty once the step is over.
        EXPECT_EQ(pusher->GetComponent<NPusherComponent>()->GetPushAttempts().count, 0u);
        // Only the pushed box has an "OnTouch" node. The record therefore names its collision
        // component as self and the pusher's main primitive as other.
        const EventRecord touched{"OnTouch", Collision(pushed)->GetHandle().GetId(),
                                  MainPrimitive(pusher)->GetHandle().GetId()};
        EXPECT_EQ(events, std::vector<EventRecord>{touched}) << "touched once";

        // The pushed entity's next blend starts where it stood before.
        NSpatialComponent* pushedSpatial = Spatial(pushed);
        // The flag is expected only in the row where the box moved.
        EXPECT_EQ(pushedSpatial->IsPushed(), row.expectedPushedX != pushedAt);
        // The pushed entity's own next step clears the flag.
        pushedSpatial->UpdateSpatial(kStep);
        EXPECT_FALSE(pushedSpatial->IsPushed());
        // Render blend 0 gives the position from before the push, and blend 1 gives the pushed
        // one; in the blocking row both are pushedAt.
        pushedSpatial->InterpolateSpatial(0.0f);
        EXPECT_EQ(pushedSpatial->GetRenderState().position.x, pushedAt);
        pushedSpatial->InterpolateSpatial(1.0f);
        EXPECT_NEAR(pushedSpatial->GetRenderState().position.x, row.expectedPushedX, 1e-4f);
        Destroy(pusher);
        Destroy(pushed);
    }
}

TEST_F(CollideAndSlideTest, OnlyAPusherThatCanPushShovesOnlyWhatCanBePushed)
{
    struct Case {
        const char* name;
        KeyValues moverKeys;
        KeyValues otherKeys;
        bool pushed;
    };
    // Only "true" in any letter case sets a flag ("yes" does not). The last row's other box
    // carries CanPush, which does not make it pushable.
    const Case cases[] = {
        {"both flags", {{"CanPush", "True"}}, {{"CanBePushed", "true"}}, true},
        {"keys absent", {}, {}, false},
        {"mover cannot push", {{"CanPush", "yes"}}, {{"CanBePushed", "true"}}, false},
        {"other cannot be pushed", {{"CanPush", "true"}}, {{"CanPush", "true"}}, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        NEntity* mover = BuildBox(NVec3(0, 0, 0), NVec3(1, 1, 1), {}, {}, {ComponentNode("Pusher", row.moverKeys)});
        // Same geometry as the push test above; with no "Blocker" key the box does not block.
        NEntity* other = BuildBox(NVec3(2.515f, 0, 0), NVec3(1, 1, 1), {}, {}, {ComponentNode("Pusher", row.otherKeys)});
        Spatial(mover)->SetVelocity(NVec3(60, 0, 0));
        Spatial(mover)->UpdateSpatial(kStep);
        EXPECT_EQ(Spatial(other)->GetPosition().x != 2.515f, row.pushed);
        Destroy(mover);
        Destroy(other);
    }
}

// ---- What scripts and callbacks may delete --------------------------------------

struct CallbackScene {
    std::function<void(NEntity* entity, const NCollisionResult& result)> onHit;
};
// SetCollisionCallback takes a plain function, which cannot capture, so this global points the
// forwarding function at the running fixture's scene.
CallbackScene* gScene = nullptr;

// A hit is dropped when no scene is installed or the scene has no handler.
void SceneCollisionCallback(NEntity* entity, const NCollisionResult& result)
{
    if (gScene != nullptr && gScene->onHit)
        gScene->onHit(entity, result);
}

class CollisionCallbackTest : public CollideAndSlideTest {
protected:
    void SetUp() override
    {
        CollideAndSlideTest::SetUp();
        // Installed after the base SetUp and cleared before the base TearDown, so hits reported
        // while the base tears down are dropped rather than reaching a destroyed scene.
        gScene = &scene;
    }
    void TearDown() override
    {
        gScene = nullptr;
        CollideAndSlideTest::TearDown();
    }

    // Non-blocking, pushable boxes across the path of a pusher moving 6
    // units to the right.
    NEntity* Touchable(float x)
    {
        // No "Blocker" key, so the box does not block. It carries an "OnTouch" node and can be
        // pushed.
        return BuildBox(NVec3(x, 0, 0), NVec3(1, 1, 1), {}, {"OnTouch"},
                        {ComponentNode("Pusher", {{"CanBePushed", "true"}})});
    }

    NEntity* Mover()
    {
        NEntity* mover = BuildBox(NVec3(0, 0, 0), NVec3(1, 1, 1), {}, {}, {ComponentNode("Pusher", {{"CanPush", "true"}})});
        Spatial(mover)->SetCollisionCallback(SceneCollisionCallback);
        // 360 units/s over one 1/60 step is 6 units.
        Spatial(mover)->SetVelocity(NVec3(360, 0, 0));
        return mover;
    }

    CallbackScene scene;
};

// The boxes sit at x 3 and 5, inside the mover's 6-unit path.
TEST_F(CollisionCallbackTest, ACallbackThatDeletesTheEntityItWasToldOfLeavesLaterHitsSafe)
{
    NEntity* first = Touchable(3);
    NEntity* second = Touchable(5);
    const NHandle firstBox = MainPrimitive(first)->GetHandle();
    const NHandle secondBox = MainPrimitive(second)->GetHandle();
    NEntity* mover = Mover();
    std::vector<uint32_t> told;
    scene.onHit = [&](NEntity* entity, const NCollisionResult& result) {
        EXPECT_EQ(entity, mover);
        // ASSERT_NE inside the lambda returns from the lambda only, not from the test.
        ASSERT_NE(result.other, nullptr);
        told.push_back(result.other->GetHandle().GetId());
        // Only the first box is deleted; the second must stay alive to be reported and pushed.
        if (told.size() == 1)
            Destroy(FindComponent<NEntity>(result.other));
    };
    Spatial(mover)->UpdateSpatial(kStep);

    // The second hit is still reported after the first box's entity is gone, and the first box's
    // handle then resolves to null.
    EXPECT_EQ(told, (std::vector<uint32_t>{firstBox.GetId(), secondBox.GetId()}));
    EXPECT_EQ(firstBox.Get(), nullptr);
    // Non-blocking hits do not shorten the step, so the mover covers the full 6 units.
    EXPECT_NEAR(Spatial(mover)->GetPosition().x, 6.0f, 1e-5f);
    // Only the entity still there was pushed: by the step's rest after its hit.
    EXPECT_GT(Spatial(second)->GetPosition().x, 5.0f);
}

TEST_F(CollisionCallbackTest, ATouchScriptThatDeletesWhatLaterHitsNameLeavesTheStepSafe)
{
    // A touch action that runs at once, as a teleport that swaps the room
    // does: the first box's "OnTouch" deletes the second box and the wall.
    NEntity* first = BuildBox(NVec3(3, 0, 0), NVec3(1, 1, 1), {}, {"OnTouch"});
    NEntity* second = BuildBox(NVec3(5, 0, 0), NVec3(1, 1, 1), {}, {"OnTouch"});
    // The wall has half width 1 at x 8, so its near face is at 7 and the mover's centre would stop
    // at 6 - kSkin.
    NEntity* wall = BuildBox(NVec3(8, 0, 0), NVec3(1, 50, 1), {{"Blocker", "True"}}, {"OnTouch"});
    NEntity* mover = Mover();
    const NHandle firstCollision = Collision(first)->GetHandle();
    gTestActionSlots[0] = [&](const std::vector<std::string>& words, NHandle self, NHandle other) {
        events.push_back({words[0], self.GetId(), other.GetId()});
        // The null check makes the deletion run once; later touches only log.
        if (self == firstCollision && second != nullptr) {
            Destroy(second);
            Destroy(wall);
            second = nullptr;
        }
        return true;
    };
    std::vector<const NCollisionInterface*> told;
    // Collects the primitive each hit names, to show that hits on deleted entities are not passed
    // on.
    scene.onHit = [&](NEntity*, const NCollisionResult& result) { told.push_back(result.other); };
    Spatial(mover)->UpdateSpatial(kStep);

    ASSERT_EQ(events.size(), 1u) << "the deleted entities are told nothing";
    EXPECT_EQ(events[0].self, firstCollision.GetId());
    EXPECT_EQ(told, (std::vector<const NCollisionInterface*>{MainPrimitive(first)}));
    // The sweep had stopped at the wall; the velocity answered no wall that
    // was gone by then.
    EXPECT_NEAR(Spatial(mover)->GetPosition().x, 6.0f - kSkin, 1e-3f);
    // Slide against the wall would have removed the x velocity; the wall was gone by then, so the
    // velocity is left at 360.
    EXPECT_EQ(Spatial(mover)->GetVelocity().x, 360.0f);
}

TEST_F(CollisionCallbackTest, ANestedStepFromACallbackKeepsItsOwnResults)
{
    NEntity* first = Touchable(3);
    NEntity* second = Touchable(5);
    NEntity* far = Touchable(50);
    // This entity has no Pusher component. Its own sweep from 46 to 54 crosses the touchable box
    // at 50.
    NEntity* other = BuildBox(NVec3(46, 0, 0), NVec3(1, 1, 1));
    NEntity* mover = Mover();
    std::vector<std::pair<NEntity*, NEntity*>> told;
    scene.onHit = [&](NEntity* entity, const NCollisionResult& result) {
        told.push_back({entity, FindComponent<NEntity>(result.other)});
        // Moves another entity through a box of its own, at once.
        if (told.size() == 1) {
            // Set inside the handler so the nested sweep reports to the same scene handler.
            Spatial(other)->SetCollisionCallback(SceneCollisionCallback);
            Spatial(other)->CollideAndSlide(NVec3(46, 0, 0), NVec3(54, 0, 0));
        }
    };
    Spatial(mover)->UpdateSpatial(kStep);

    // The nested step's hit falls between the outer step's two hits, and the outer step still
    // reaches its second box afterwards.
    const std::vector<std::pair<NEntity*, NEntity*>> expected = {{mover, first}, {other, far}, {mover, second}};
    EXPECT_EQ(told, expected);
    EXPECT_NEAR(Spatial(other)->GetPosition().x, 54.0f, 1e-5f);
    EXPECT_NEAR(Spatial(mover)->GetPosition().x, 6.0f, 1e-5f);
    EXPECT_GT(Spatial(second)->GetPosition().x, 5.0f) << "the outer step still pushed the second box";
}

}  // namespace
