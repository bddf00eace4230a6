// The collision component: its definition box, the touch event, switching
// collision on and off, destroying its primitives, and how the entity and
// the engine's creator reach it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/collision/tests/MovementTestSupport.h"
#include "engine/entities/LogicCore.h"
#include "engine/shell/EngineComponents.h"

namespace {

using qvtest::BoxNode;
using qvtest::ComponentNode;
using qvtest::EventRecord;
using qvtest::ExpectVec3Near;
using qvtest::MovementTest;
using qvtest::TestController;
using qvtest::VectorNode;

class CollisionComponentTest : public MovementTest {
protected:
    // Builds the expected record for an "OnTouch" on touched's collision component, with toucher's
    // main primitive as the other.
    EventRecord Touch(NEntity* toucher, NEntity* touched) const
    {
        return {"OnTouch", Collision(touched)->GetHandle().GetId(), MainPrimitive(toucher)->GetHandle().GetId()};
    }
};

TEST_F(CollisionComponentTest, TheDefinitionBox)
{
    struct Case {
        const char* name;
        KeyValues componentKeys;
        NDefFileNode primitive;  // a dummy node: no "Primitive" child
        bool madeBox;
        NVec3 extents;
        CollisionResponse response;
        uint64_t filter;
        uint64_t sweepMask;
        bool blocker;
    };
    // A dummy primitive: rows with it push no "Primitive" child.
    const NDefFileNode none = NDefFileNode::GetDummyNode();
    // Defaults: slide response, filter 1, sweep mask 0xFFFFFFFF, not a blocker. Numbers read as
    // hexadecimal, and any non-hex character counts as 0, so "x1g" gives 0x010. A type other than
    // box makes no primitive, and its "Response" is then not stored anywhere.
    const Case cases[] = {
        {"a box in any case, no Z", {}, MakeNode("Primitive", {{"Type", "box"}}, {MakeNode("Extents", {}, {
             MakeNode("Vector", {{"X", "8"}, {"Y", "4"}})})}),
         true, NVec3(8, 4, 1), RESPONSE_SLIDE, 1, 0xFFFFFFFF, false},
        {"a Z not above 0 is 1", {}, BoxNode(NVec3(2, 3, -5), {{"Type", "BOX"}}), true, NVec3(2, 3, 1), RESPONSE_SLIDE,
         1, 0xFFFFFFFF, false},
        {"no extents", {}, MakeNode("Primitive", {{"Type", "Box"}}), true, NVec3(0, 0, 1), RESPONSE_SLIDE, 1,
         0xFFFFFFFF, false},
        {"\"Bounce\" bounces", {}, BoxNode(NVec3(1, 1, 1), {{"Response", "Bounce"}}), true, NVec3(1, 1, 1),
         RESPONSE_BOUNCE, 1, 0xFFFFFFFF, false},
        {"\"stop\" slides", {}, BoxNode(NVec3(1, 1, 1), {{"Response", "stop"}}), true, NVec3(1, 1, 1), RESPONSE_SLIDE,
         1, 0xFFFFFFFF, false},
        {"hexadecimal filter", {}, BoxNode(NVec3(1, 1, 1), {{"Filter", "2A"}}), true, NVec3(1, 1, 1), RESPONSE_SLIDE,
         0x2A, 0xFFFFFFFF, false},
        {"hexadecimal sweep mask and blocker", {{"Sweep", "ff3ff7ff"}, {"Blocker", "TRUE"}},
         BoxNode(NVec3(1, 1, 1)), true, NVec3(1, 1, 1), RESPONSE_SLIDE, 1, 0xFF3FF7FF, true},
        {"other characters count as 0 digits", {{"Sweep", "x1g"}, {"Blocker", "yes"}}, none, false, NVec3(),
         RESPONSE_SLIDE, 1, 0x010, false},
        {"another type makes nothing", {}, MakeNode("Primitive", {{"Type", "Sphere"}, {"Response", "bounce"}}), false,
         NVec3(), RESPONSE_SLIDE, 1, 0xFFFFFFFF, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        NEntity* entity = Build({ComponentNode("Spatial")});
        // Created by name through the engine's creator; the ASSERT below checks that the entity's
        // own Collision lookup returns the same object.
        NDefinedComponent* component = CreateEngineComponentByName(entity, NHashedString("Coll"));
        NDefFileNode node = MakeNode("Coll", row.componentKeys);
        if (!row.primitive.dummy)
            node.children.push(row.primitive);
        component->ReadDef(node);
        NCollisionComponent* collision = Collision(entity);
        ASSERT_EQ(component, collision);
        EXPECT_EQ(collision->GetSweepMask(), row.sweepMask);
        EXPECT_EQ(collision->IsBlocker(), row.blocker);
        NCollisionBox* box = Cast<NCollisionBox>(collision->GetPrimitive(NHashedString()));
        ASSERT_EQ(box != nullptr, row.madeBox);
        if (box != nullptr) {
            ExpectVec3Near(box->GetExtents(), row.extents, 0.0f, "half extents");
            EXPECT_EQ(box->GetCollisionResponseType(), row.response);
            EXPECT_EQ(box->GetCollisionFilterType(), row.filter);
            // The entity has a spatial component, and that component becomes the box's controller.
            EXPECT_EQ(box->GetController(), Spatial(entity)) << "placed by the spatial component";
            EXPECT_EQ(box->BlocksOther(nullptr), row.blocker);
            EXPECT_TRUE(box->PingsOther(nullptr));

            // The saved state's dummy node, as post-building hands it.
            collision->ReadDef(NDefFileNode::GetDummyNode());
            EXPECT_EQ(collision->GetPrimitive(NHashedString()), box);
            EXPECT_EQ(collision->GetSweepMask(), row.sweepMask);
            EXPECT_EQ(collision->IsBlocker(), row.blocker);
            EXPECT_EQ(box->GetCollisionResponseType(), row.response);
        }
        // The world holds a primitive only in the rows that made a box.
        EXPECT_EQ(World()->GetPrimitives().count, row.madeBox ? 1u : 0u);
        Destroy(entity);
    }
}

TEST_F(CollisionComponentTest, ASecondBoxReplacesTheFirst)
{
    NEntity* entity = BuildBox(NVec3(0, 0, 0), NVec3(1, 1, 1));
    const NHandle first = MainPrimitive(entity)->GetHandle();
    // A new box in a later ReadDef deletes the stored one, and it comes in with filter 4.
    Collision(entity)->ReadDef(MakeNode("Collision", {}, {BoxNode(NVec3(5, 5, 5), {{"Filter", "4"}})}));
    EXPECT_EQ(first.Get(), nullptr) << "the first box is deleted";
    ASSERT_EQ(World()->GetPrimitives().count, 1u) << "and no ghost collider stays in the world";
    EXPECT_EQ(World()->GetPrimitives()[0], MainPrimitive(entity));
    EXPECT_EQ(MainPrimitive(entity)->GetCollisionFilterType(), 4u);

    // Without a new box the keys apply to the stored one.
    Collision(entity)->ReadDef(MakeNode("Collision", {}, {MakeNode("Primitive", {{"Response", "BOUNCE"}})}));
    EXPECT_EQ(MainPrimitive(entity)->GetCollisionResponseType(), RESPONSE_BOUNCE);
    EXPECT_EQ(World()->GetPrimitives().count, 1u);
}

// Box spans x 6..10. The wall's near face is at 15, so the mover (half width 1) meets it at 14 -
// skin after travelling 14 - skin of its 20 units. Bouncing back the remaining 6 + skin leaves 8 -
// 2 * skin.
TEST_F(CollisionComponentTest, AMoverPassesANonBlockerAndTouchesItOncePerSweep)
{
    // The mover crosses the box, bounces off a wall and crosses it again.
    NEntity* box = BuildBox(NVec3(8, 0, 0), NVec3(2, 2, 1), {}, {"OnTouch"});
    NEntity* wall = BuildBox(NVec3(16, 0, 0), NVec3(1, 50, 1), {{"Blocker", "True"}});
    NEntity* mover = Build({ComponentNode("Spatial"),
                            ComponentNode("Collision", {}, {qvtest::EventNodes({"OnTouch"})[0],
                                                            BoxNode(NVec3(1, 1, 1), {{"Response", "Bounce"}})})});
    Spatial(mover)->SetVelocity(NVec3(1200, 0, 0));
    Spatial(mover)->UpdateSpatial(kStep);
    const float skin = NGameOctree::kSkinWidth;
    EXPECT_NEAR(Spatial(mover)->GetPosition().x, 8.0f - 2.0f * skin, 1e-4f) << "back through the box";
    // Crossing and recrossing the box in one step yields the box pair only once. The wall has no
    // event node, so only the mover's component records that hit.
    EXPECT_EQ(events, (std::vector<EventRecord>{Touch(box, mover), Touch(mover, box), Touch(wall, mover)}))
        << "the box once each way, the mover's component told first; then the wall, which has no event";

    // Blocking, it stops the mover.
    events.clear();
    Collision(box)->SetBlocker(true);
    Collision(mover)->SetResponseType(RESPONSE_SLIDE);
    // The box now blocks at its near face 6, so the mover's centre stops at 5 - skin. The 2 events
    // are the mover's and the box's touch records.
    Spatial(mover)->CollideAndSlide(NVec3(0, 0, 0), NVec3(20, 0, 0));
    EXPECT_NEAR(Spatial(mover)->GetPosition().x, 5.0f - skin, 1e-4f);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(CollisionComponentTest, SwitchingCollisionOnReportsWhatAlreadyOverlaps)
{
    // The first two boxes overlap: x -2..2 and 1..5, and y -2..2 and -1..3. The third box is far
    // from both.
    NEntity* first = BuildBox(NVec3(0, 0, 0), NVec3(2, 2, 1), {}, {"OnTouch"});
    NEntity* second = BuildBox(NVec3(3, 1, 0), NVec3(2, 2, 1), {}, {"OnTouch"});
    NEntity* apart = BuildBox(NVec3(30, 0, 0), NVec3(2, 2, 1), {}, {"OnTouch"});

    Collision(first)->SetCollision(false);
    EXPECT_TRUE(events.empty()) << "switching off fires nothing";
    NUtilVector<NCollisionResult> results;
    EXPECT_FALSE(World()->QueryOverlaps(results, MainPrimitive(second), NVec3(3, 1, 0), 0, 0xFFFFFFFF))
        << "a switched-off box is found by nothing";

    Collision(first)->SetCollision(true);
    // Switching the first box back on reports the existing overlap to both components in the same
    // call.
    EXPECT_EQ(events, (std::vector<EventRecord>{Touch(second, first), Touch(first, second)}))
        << "both boxes' components, at once";

    // The query uses the component's sweep mask.
    events.clear();
    // The other boxes keep filter 1, and 1 & 0x2 is 0. With this mask the second box's query finds
    // nothing, so switching it on fires no event even though it still overlaps the first.
    Collision(second)->SetSweepMask(0x2);
    Collision(second)->SetCollision(true);
    Collision(apart)->SetCollision(true);
    EXPECT_TRUE(events.empty());

    // A box without a spatial component is a trace primitive: switched, but
    // it asks nothing.
    NEntity* trace = Build({ComponentNode("Collision", {}, {qvtest::EventNodes({"OnTouch"})[0], BoxNode(NVec3(9, 9, 1))})});
    EXPECT_EQ(MainPrimitive(trace)->GetController(), nullptr);
    Collision(trace)->SetCollision(false);
    EXPECT_FALSE(MainPrimitive(trace)->PassesFilter(0, 0xFFFFFFFF));
    Collision(trace)->SetCollision(true);
    EXPECT_TRUE(MainPrimitive(trace)->PassesFilter(0, 0xFFFFFFFF));
    EXPECT_TRUE(events.empty());
}

TEST_F(CollisionComponentTest, DestroyingThePrimitivesAndTheEntity)
{
    NEntity* entity = BuildBox(NVec3(0, 0, 0), NVec3(1, 1, 1));
    NCollisionComponent* collision = Collision(entity);
    NCollisionBox* extra = new NCollisionBox();
    collision->SetPrimitive(extra, NHashedString("Extra"));
    // Three entries after this: the main box plus the two names of the extra one. SetResponseType
    // then reaches every stored primitive.
    collision->SetPrimitive(extra, NHashedString("Alias"));  // one primitive under two names
    collision->SetResponseType(RESPONSE_STOP);
    EXPECT_EQ(MainPrimitive(entity)->GetCollisionResponseType(), RESPONSE_STOP);
    EXPECT_EQ(extra->GetCollisionResponseType(), RESPONSE_STOP);
    EXPECT_EQ(collision->GetPrimitive(NHashedString("Missing")), nullptr);
    EXPECT_EQ(collision->GetPrimitives().count, 3u) << "looking a name up adds nothing";

    const NHandle extraHandle = extra->GetHandle();
    // Afterwards every name, both of the shared primitive's included, looks up null, the extra
    // box's handle resolves to null, and the world is empty.
    collision->DestroyPrimitives();
    for (const char* name : {"NULL", "Extra", "Alias"})
        EXPECT_EQ(collision->GetPrimitive(NHashedString(name)), nullptr) << name;
    EXPECT_EQ(extraHandle.Get(), nullptr);
    EXPECT_EQ(World()->GetPrimitives().count, 0u);

    // The entity takes its primitives out of the world before any component
    // goes: a primitive of a half-deleted entity would lead a query to
    // deleted components.
    entity = BuildBox(NVec3(0, 0, 0), NVec3(1, 1, 1));
    const NHandle box = MainPrimitive(entity)->GetHandle();
    const NHandle spatial = Spatial(entity)->GetHandle();
    // The box's and the spatial component's handles both resolve to null afterwards, and the world
    // holds no primitive.
    Destroy(entity);
    EXPECT_EQ(box.Get(), nullptr);
    EXPECT_EQ(spatial.Get(), nullptr);
    EXPECT_EQ(World()->GetPrimitives().count, 0u);
}

TEST_F(CollisionComponentTest, ComponentsAreFoundThroughAPrimitivesController)
{
    NEntity* entity = BuildBox(NVec3(0, 0, 0), NVec3(1, 1, 1), {}, {}, {ComponentNode("Pusher")});
    NCollisionInstance* box = MainPrimitive(entity);
    // The lookup goes through the primitive's controller (the spatial component) to its entity and
    // that entity's components. Asking for the primitive's own type returns the box itself, and a
    // component the entity lacks gives null.
    EXPECT_EQ(FindComponent<NCollisionComponent>(box), Collision(entity));
    EXPECT_EQ(FindComponent<NPusherComponent>(box), entity->GetComponent<NPusherComponent>());
    EXPECT_EQ(FindComponent<NSpatialComponent>(box), Spatial(entity));
    EXPECT_EQ(FindComponent<NEntity>(box), entity);
    EXPECT_EQ(FindComponent<NCollisionBox>(box), box);
    EXPECT_EQ(FindComponent<NBasingComponent>(box), nullptr);

    // Without a controller, or with one that belongs to nothing: none.
    NCollisionBox loose;
    EXPECT_EQ(FindComponent<NEntity>(&loose), nullptr);
    // A controller that belongs to no entity leads nowhere, just as having no controller does.
    TestController place;
    loose.SetController(&place);
    EXPECT_EQ(FindComponent<NEntity>(&loose), nullptr);
}

TEST_F(CollisionComponentTest, ThePushersKeysAndQueueAndWhatTheMovementComponentsSave)
{
    // Movement state is never saved.
    NEntity entity;
    NSerialComponent* movement[] = {entity.AddComponent<NSpatialComponent>(), entity.AddComponent<NCollisionComponent>(),
                                    entity.AddComponent<NBasingComponent>(), entity.AddComponent<NPusherComponent>()};
    for (NSerialComponent* component : movement) {
        NDefFileNode saved;
        // None of the four movement components writes a child node when saved.
        component->SaveSerialData(saved);
        EXPECT_EQ(saved.children.count, 0u) << component->GetClassName().GetString();
    }

    // The pusher's keys: "true" in any case; a missing key keeps the flag.
    NPusherComponent* pusher = entity.AddComponent<NPusherComponent>();
    EXPECT_FALSE(pusher->CanPush());
    EXPECT_FALSE(pusher->CanBePushed());
    // "1" does not count as true, so CanBePushed stays false.
    pusher->ReadDef(MakeNode("Pusher", {{"CanPush", "TRUE"}, {"CanBePushed", "1"}}));
    EXPECT_TRUE(pusher->CanPush());
    EXPECT_FALSE(pusher->CanBePushed());
    // CanPush is absent here, so it keeps its earlier true.
    pusher->ReadDef(MakeNode("Pusher", {{"CanBePushed", "True"}}));
    EXPECT_TRUE(pusher->CanPush());
    EXPECT_TRUE(pusher->CanBePushed());

    // Its queue keeps its storage when emptied.
    for (int i = 0; i < 5; ++i)
        pusher->AddPushAttempt(entity.GetHandle(), float(i), 0, 0);
    ASSERT_EQ(pusher->GetPushAttempts().count, 5u);
    EXPECT_EQ(pusher->GetPushAttempts()[3].offset.x, 3.0f);
    EXPECT_EQ(pusher->GetPushAttempts()[3].target, entity.GetHandle());
    const uint32_t capacity = pusher->GetPushAttempts().capacity;
    pusher->ClearPushAttempts();
    EXPECT_EQ(pusher->GetPushAttempts().count, 0u);
    // Clearing the queue resets count to 0 but leaves the capacity as it was.
    EXPECT_EQ(pusher->GetPushAttempts().capacity, capacity);
}

}  // namespace
