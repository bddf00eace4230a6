// Riding: the basing component's links, events and rules, riders dragged by
// their base's step, and the sweep's owner tests that keep a mover from
// meeting itself or its riders.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/collision/tests/MovementTestSupport.h"
#include "engine/entities/DeleteComponent.h"

namespace {

using qvtest::ComponentNode;
using qvtest::EventRecord;
using qvtest::EventNodes;
using qvtest::ExpectVec3Near;
using qvtest::MovementTest;
using qvtest::VectorNode;

// The base fixture records the "OnBased" and "OnUnbased" script runs in events. Each test compares
// those records with the ones built by Based and Unbased.
class BasingTest : public MovementTest {
public:
    // An entity with a basing component of the given keys; its events run
    // "OnBased" and "OnUnbased".
    NEntity* Rideable(KeyValues keys)
    {
        std::vector<NDefFileNode> children = EventNodes({"OnBased", "OnUnbased"});
        return Build({ComponentNode("Spatial"), ComponentNode("Base", keys, children)});
    }

    EventRecord Based(NEntity* base, NEntity* rider) const
    {
        // The base is identified by its basing component's handle id, while the rider is
        // identified by its entity's handle id.
        return {"OnBased", Basing(base)->GetHandle().GetId(), rider->GetHandle().GetId()};
    }
    EventRecord Unbased(NEntity* base, NEntity* rider) const
    {
        return {"OnUnbased", Basing(base)->GetHandle().GetId(), rider->GetHandle().GetId()};
    }

    // The contact result of a sweep along a normal whose up component
    // (against (0, -1, 0)) is up.
    static NCollisionResult ContactWithUp(float up)
    {
        NCollisionResult result;
        // The normal stays unit length, with up measured against (0, -1, 0) because y grows down.
        // For example, up 0.9 gives about (0.436, -0.9, 0), and up 1 gives (0, -1, 0).
        result.normal = NVec3(sqrtf(1.0f - up * up), -up, 0.0f);
        return result;
    }
};

// ---- Links and events -----------------------------------------------------------

TEST_F(BasingTest, TheRidingRulesAndEvents)
{
    // Three rideable entities built fresh for each case: the rider, its platform and a spare
    // second platform.
    struct Scene {
        NEntity* rider;
        NEntity* platform;
        NEntity* second;
    };
    struct Case {
        const char* name;
        const char* riderRole;
        const char* platformRole;
        std::function<void(BasingTest&, Scene&)> act;
        std::function<std::vector<EventRecord>(BasingTest&, Scene&)> expectedEvents;
        // Where the rider rides afterwards: 0 nowhere, 1 the platform, 2 the second.
        int riding;
    };
    auto basedOnPlatform = [](BasingTest& t, Scene& s) { return std::vector<EventRecord>{t.Based(s.platform, s.rider)}; };
    auto none = [](BasingTest&, Scene&) { return std::vector<EventRecord>{}; };
    // Builds an act in which the rider, as the mover, meets the platform with a contact whose up
    // component is the given value.
    auto land = [](float up) {
        return [up](BasingTest&, Scene& s) {
            NBasingComponent::BaseOnContact(Basing(s.rider), Basing(s.platform), ContactWithUp(up));
        };
    };
    auto attach = [](BasingTest&, Scene& s) {
        Basing(s.rider)->SetBase(s.platform->GetHandle());
        Basing(s.rider)->SetAttached(true);
    };
    // Each case covers one rule: the up threshold (0.9 bases but exactly 0.8 does not), role words
    // matched without regard to case, repeated or refused links, and Unbase with or without
    // releasing attached riders.
    const Case cases[] = {
        {"a child lands on a parent, normal up 0.9", "child", "parent", land(0.9f), basedOnPlatform, 1},
        {"at exactly 0.8 it does not", "child", "parent", land(0.8f), none, 0},
        {"a parent rising into a child from below takes it",
         "child", "parent",
         [](BasingTest&, Scene& s) {
             // The arguments are swapped: the platform is the mover and hits the rider with the
             // normal pointing down, yet the rider still ends up riding the platform.
             NBasingComponent::BaseOnContact(Basing(s.platform), Basing(s.rider), ContactWithUp(-0.9f));
         },
         basedOnPlatform, 1},
        {"no flags, no riding", nullptr, nullptr, land(1.0f), none, 0},
        {"\"Role\" \"Parent\" makes a parent", "CHILD", "Parent", land(1.0f), basedOnPlatform, 1},
        {"a role holding both words makes neither", "child", "parent child", land(1.0f), none, 0},
        {"the same base again fires nothing more", nullptr, nullptr,
         [](BasingTest&, Scene& s) {
             Basing(s.rider)->SetBase(s.platform->GetHandle());
             // The spatial component's handle leads to the same entity, so the second call is a
             // repeat and fires no second "OnBased".
             Basing(s.rider)->SetBase(Spatial(s.platform)->GetHandle());  // any object that leads to it
         },
         basedOnPlatform, 1},
        {"a base marked for deletion is refused", nullptr, nullptr,
         [](BasingTest&, Scene& s) {
             // Marking the platform for deletion is enough for SetBase to refuse it; the platform
             // is not yet destroyed.
             s.platform->AddComponent<NDeleteComponent>()->Delete(1, NDefFileNode::GetDummyNode());
             Basing(s.rider)->SetBase(s.platform->GetHandle());
         },
         none, 0},
        {"Unbase(false) leaves an attached rider attached", nullptr, nullptr,
         [attach](BasingTest& t, Scene& s) {
             attach(t, s);
             Basing(s.rider)->Unbase(false);
             // Checked inside the act because the shared table records only events and the final
             // base.
             EXPECT_TRUE(Basing(s.rider)->IsAttached());
         },
         basedOnPlatform, 1},
        {"Unbase(true) releases it and fires \"OnUnbased\"", nullptr, nullptr,
         [attach](BasingTest& t, Scene& s) {
             attach(t, s);
             Basing(s.rider)->Unbase(true);
             EXPECT_FALSE(Basing(s.rider)->IsAttached());
         },
         [](BasingTest& t, Scene& s) {
             // Both events fire in order: the base from attach, then the release.
             return std::vector<EventRecord>{t.Based(s.platform, s.rider), t.Unbased(s.platform, s.rider)};
         },
         0},
        {"SetBase to a second platform leaves the first", nullptr, nullptr,
         [](BasingTest&, Scene& s) {
             Basing(s.rider)->SetBase(s.platform->GetHandle());
             Basing(s.rider)->SetBase(s.second->GetHandle());
         },
         [](BasingTest& t, Scene& s) {
             // Switching bases fires the first platform's "OnUnbased" before the second's
             // "OnBased".
             return std::vector<EventRecord>{t.Based(s.platform, s.rider), t.Unbased(s.platform, s.rider),
                                             t.Based(s.second, s.rider)};
         },
         2},
        {"nothing without a basing component is taken", nullptr, nullptr,
         [](BasingTest& t, Scene& s) {
             NEntity* plain = t.Build({ComponentNode("Spatial")});
             Basing(s.rider)->SetBase(plain->GetHandle());
             // An empty handle on a rider that has no base changes nothing and fires nothing.
             Basing(s.rider)->SetBase(NHandle());
         },
         none, 0},
        {"an entity never rides itself", nullptr, nullptr,
         [](BasingTest&, Scene& s) { Basing(s.rider)->SetBase(s.rider->GetHandle()); }, none, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Scene scene;
        scene.rider = Rideable(row.riderRole != nullptr ? KeyValues{{"Role", row.riderRole}} : KeyValues{});
        scene.platform = Rideable(row.platformRole != nullptr ? KeyValues{{"Role", row.platformRole}} : KeyValues{});
        scene.second = Rideable({});
        // Cleared after building, so only events fired by the act are compared.
        events.clear();
        row.act(*this, scene);
        EXPECT_EQ(events, row.expectedEvents(*this, scene));
        // Indexed by the case's riding code, with 0 mapping to no base.
        NEntity* const bases[] = {nullptr, scene.platform, scene.second};
        EXPECT_EQ(Basing(scene.rider)->GetBase(), bases[row.riding]);
        for (NEntity* base : {scene.platform, scene.second}) {
            const uint32_t expectedRiders = base == bases[row.riding] ? 1u : 0u;
            // The expected base must hold exactly one rider and the other platform none, which
            // catches a link left behind on a previous base.
            EXPECT_EQ(Basing(base)->GetChildren().count, expectedRiders);
        }
        // Every entity is destroyed so the next row starts with an empty world.
        Destroy(scene.rider);
        Destroy(scene.platform);
        Destroy(scene.second);
    }
}

TEST_F(BasingTest, UnbaseChildrenReleasesEveryRiderOnce)
{
    NEntity* platform = Rideable({{"Role", "parent"}});
    std::vector<NEntity*> riders = {Rideable({}), Rideable({}), Rideable({})};
    for (NEntity* rider : riders)
        Basing(rider)->SetBase(platform->GetHandle());
    Basing(riders[1])->SetAttached(true);
    events.clear();

    // False skips the attached rider. The remaining two are released in the order they were based,
    // 0 then 2.
    Basing(platform)->UnbaseChildren(false);
    EXPECT_EQ(events, (std::vector<EventRecord>{Unbased(platform, riders[0]), Unbased(platform, riders[2])}));
    EXPECT_EQ(Basing(platform)->GetChildren().count, 1u) << "the attached rider stays";

    Basing(riders[0])->SetBase(platform->GetHandle());
    Basing(riders[2])->SetBase(platform->GetHandle());
    events.clear();
    Basing(platform)->UnbaseChildren(true);
    // True also releases the attached rider, so all three fire "OnUnbased".
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(Basing(platform)->GetChildren().count, 0u);
    for (NEntity* rider : riders)
        EXPECT_EQ(Basing(rider)->GetBase(), nullptr);
}

TEST_F(BasingTest, TheDefinitionKeysAndADestroyedComponent)
{
    // The spaces around the number are tolerated: " 0.75 " reads as 0.75.
    NEntity* platform = Rideable({{"Role", "Parent"}, {"Impart", " 0.75 "}});
    NBasingComponent* basing = Basing(platform);
    EXPECT_TRUE(basing->IsParent());
    EXPECT_FALSE(basing->IsChild());
    EXPECT_EQ(basing->GetImpart(), 0.75f);
    // A role word only sets its flag, so reading "child" adds the child flag to the parent flag
    // already set.
    basing->ReadDef(MakeNode("Basing", {{"Role", "child"}}));
    EXPECT_TRUE(basing->IsParent()) << "nothing clears a flag";
    EXPECT_TRUE(basing->IsChild());
    EXPECT_EQ(basing->GetImpart(), 0.75f) << "a missing key keeps its value";
    // The dummy node carries no keys, so every value is kept.
    basing->ReadDef(NDefFileNode::GetDummyNode());
    EXPECT_EQ(basing->GetImpart(), 0.75f);
    EXPECT_EQ(basing->GetSerialDataTag(), NHashedString("Basing"));

    // Entities are also deleted outside the fixed tick, which would unbase
    // them first: a destroyed base releases its riders, a destroyed rider
    // leaves its base, and no script runs for either.
    NEntity* rider = Rideable({});
    NEntity* carried = Rideable({});
    NEntity* doomed = Rideable({});
    Basing(rider)->SetBase(doomed->GetHandle());
    Basing(carried)->SetBase(doomed->GetHandle());
    Basing(carried)->SetAttached(true);
    // Doomed is both a base, of rider and carried, and a rider, of platform, so its destruction
    // must clean up both sides of both links.
    Basing(doomed)->SetBase(platform->GetHandle());
    events.clear();
    Destroy(doomed);
    // Destruction unlinks without running either script.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Basing(rider)->GetBase(), nullptr);
    EXPECT_EQ(Basing(carried)->GetBase(), nullptr);
    EXPECT_FALSE(Basing(carried)->IsAttached());
    EXPECT_EQ(basing->GetChildren().count, 0u);
}

// ---- Riders in their base's step ------------------------------------------------

TEST_F(BasingTest, AnAttachedRiderMovesWithItsBaseAndEasesTowardItsOffsetLength)
{
    // The base's velocity is 1/dt, so with no acceleration each step moves it exactly 1 unit along
    // x whatever dt is.
    struct Case {
        float dt;
        float expectedDistance;
    };
    // Distance 3, offset length 6: a 1/60 s step eases a third of the way.
    const Case cases[] = {{1.0f / 60.0f, 4.0f}, {1.0f / 20.0f, 6.0f}, {0.5f, 6.0f}};
    // The rider starts 3 units from the base along -y. Going from 3 toward 6, a 1/60 s step
    // reaches 4, while 1/20 s and 0.5 s both reach the full 6, so the ease never overshoots.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.dt);
        NEntity* base = Build({ComponentNode("Spatial", {}, {VectorNode("Velocity", NVec3(1.0f / row.dt, 0, 0))}),
                               ComponentNode("Basing")});
        NEntity* rider = Build({ComponentNode("Spatial", {}, {VectorNode("Position", NVec3(0, -3, 0))}),
                                ComponentNode("Basing")});
        Basing(rider)->SetBase(base->GetHandle());
        Basing(rider)->SetAttached(true);
        // With an offset of (0, 0, 6), the rider still ends up along -y from the base, so the
        // offset's direction is ignored.
        Basing(rider)->SetAttachOffset(NVec3(0, 0, 6));  // only its length counts
        // A turn of 1 radian about z, which the step must clear.
        Spatial(rider)->SetRotation(NQuaternion(NVec3(0, 0, 1), 1.0f));
        Spatial(base)->UpdateSpatial(row.dt);
        // The rider follows the base's 1-unit move in x, and its distance along -y is the eased
        // length.
        ExpectVec3Near(Spatial(rider)->GetPosition(), NVec3(1, -row.expectedDistance, 0), 1e-5f, "rider");
        EXPECT_EQ(Spatial(rider)->GetRotation().w, 1.0f) << "riders are set upright";
        // An attached rider is placed directly, so no push is marked and no pre-push state is
        // saved.
        EXPECT_FALSE(Spatial(rider)->IsPushed()) << "held, not swept";
        Destroy(rider);
        Destroy(base);
    }
}

// The drag callbacks are plain function pointers with no context, so they log into this global,
// recording the rider's x at each call.
struct DragRecord {
    std::string when;
    NEntity* rider;
    NEntity* base;
    float riderX;
};
std::vector<DragRecord> gDrags;

void BeforeDrag(NEntity* rider, NEntity* base)
{
    gDrags.push_back({"before", rider, base, rider->GetComponent<NSpatialComponent>()->GetPosition().x});
}

void AfterDrag(NEntity* rider, NEntity* base)
{
    gDrags.push_back({"after", rider, base, rider->GetComponent<NSpatialComponent>()->GetPosition().x});
}

TEST_F(BasingTest, AnOrdinaryRiderIsSweptByItsBasesMoveBetweenItsDragCallbacks)
{
    // Cleared at the start so records from another test never leak in.
    gDrags.clear();
    // A platform moving 2 units right with a rider on top, and a wall 1.5
    // units to the rider's right: the drag is a sweep, so the wall stops it.
    NEntity* platform = BuildBox(NVec3(0, 0, 0), NVec3(10, 2, 1), {{"Blocker", "True"}}, {},
                                 {ComponentNode("Basing", {{"Role", "parent"}})});
    // Boxes take half extents. The platform's top is at y -2 and the rider's bottom is at -2 minus
    // the skin width, a skin's gap above it.
    NEntity* rider = BuildBox(NVec3(0, -4 - NGameOctree::kSkinWidth, 0), NVec3(2, 2, 1), {}, {},
                              {ComponentNode("Basing", {{"Role", "child"}})});
    // The wall's left face is at x 3.5 and the rider's right face at 2, so the drag can carry the
    // rider only 1.5 of the platform's 2 units.
    BuildBox(NVec3(4.5f, -8, 0), NVec3(1, 3, 1), {{"Blocker", "True"}});
    Basing(rider)->SetBase(platform->GetHandle());
    Basing(rider)->SetBeforeDragCallback(BeforeDrag);
    Basing(rider)->SetAfterDragCallback(AfterDrag);
    Spatial(platform)->SetVelocity(NVec3(120, 0, 0));
    // A velocity of 120 over kStep moves the platform 2 units, so kStep is 1/60 s.
    Spatial(platform)->UpdateSpatial(kStep);

    EXPECT_NEAR(Spatial(platform)->GetPosition().x, 2.0f, 1e-5f);
    ASSERT_EQ(gDrags.size(), 2u);
    EXPECT_EQ(gDrags[0].when, "before");
    EXPECT_EQ(gDrags[0].riderX, 0.0f);
    EXPECT_EQ(gDrags[1].when, "after");
    // The sweep stops a skin width short of the wall.
    EXPECT_NEAR(gDrags[1].riderX, 1.5f - NGameOctree::kSkinWidth, 1e-4f) << "stopped by the wall";
    for (const DragRecord& drag : gDrags) {
        EXPECT_EQ(drag.rider, rider);
        EXPECT_EQ(drag.base, platform);
    }
    // A swept drag, unlike the attached case above, marks the rider pushed and saves its state
    // from before the drag.
    EXPECT_TRUE(Spatial(rider)->IsPushed());
    EXPECT_EQ(Spatial(rider)->GetPrePushState().position.x, 0.0f);
    // Being blocked by the wall does not cost the rider its base.
    EXPECT_EQ(Basing(rider)->GetBase(), platform);
}

// A second spatial component on an entity, placing a primitive of its own.
class SecondSpatial : public NSpatialComponent {
    DECLARE_RTTI(SecondSpatial, NSpatialComponent)
};

// A blocks callback that always returns true, so only the sweep's owner tests can keep the extra
// primitive from being met.
bool AlwaysBlocks(NCollisionInterface*, NCollisionInterface*)
{
    return true;
}

TEST_F(BasingTest, TheSweepNeverMeetsTheMoversOwnPrimitivesOrItsRiders)
{
    enum Obstacle { kOtherEntity, kSameComponent, kSameEntity, kRider, kMoversBase };
    struct Case {
        const char* name;
        Obstacle obstacle;
        bool met;
    };
    const Case cases[] = {
        {"another entity", kOtherEntity, true},
        {"a primitive of the same component", kSameComponent, false},
        {"a primitive of another spatial component of the same entity", kSameEntity, false},
        {"a carrier passes through its rider", kRider, false},
        {"a rider does not pass through its carrier", kMoversBase, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The obstacle's underside is 4 units above the mover, which rises 6.
        const NVec3 above(0, -8, 0);
        NEntity* mover = BuildBox(NVec3(0, 0, 0), NVec3(2, 2, 1), {}, {}, {ComponentNode("Basing")});
        NEntity* obstacle = nullptr;
        NCollisionInstance* found = nullptr;
        if (row.obstacle == kSameComponent || row.obstacle == kSameEntity) {
            NSpatialComponent* placer = Spatial(mover);
            if (row.obstacle == kSameEntity) {
                // The second component places the extra primitive where the obstacle would stand.
                placer = mover->AddComponent<SecondSpatial>();
                placer->SetPosition(above);
            }
            NCollisionBox* extra = new NCollisionBox();
            extra->SetExtents(NVec3(2, 2, 1));
            extra->SetController(placer);
            extra->SetBlocksCallback(AlwaysBlocks);
            // The extra primitive is registered on the mover's own collision component, so it
            // belongs to the mover's entity.
            Collision(mover)->SetPrimitive(extra, NHashedString("Extra"));
            found = extra;
        } else {
            obstacle = BuildBox(above, NVec3(2, 2, 1), {{"Blocker", "True"}}, {}, {ComponentNode("Basing")});
            found = MainPrimitive(obstacle);
        }
        // The obstacle rides the mover, so the mover is the carrier.
        if (row.obstacle == kRider)
            Basing(obstacle)->SetBase(mover->GetHandle());
        if (row.obstacle == kMoversBase)
            Basing(mover)->SetBase(obstacle->GetHandle());

        // The overlap query where the obstacle stands.
        NUtilVector<NCollisionResult> results;
        // The query places the mover's main primitive where the obstacle stands and expects at
        // most the obstacle itself in the results.
        World()->QueryOverlaps(results, MainPrimitive(mover), found->GetController()->GetPosition(), 0, 0xFFFFFFFF);
        EXPECT_EQ(results.count, row.met ? 1u : 0u);
        if (results.count > 0) {
            EXPECT_EQ(results[0].other, found);
        }

        // The sweep; a primitive of the same component rises with the mover
        // and could not be met anyway.
        if (row.obstacle != kSameComponent) {
            Spatial(mover)->SetVelocity(NVec3(0, -360, 0));
            Spatial(mover)->UpdateSpatial(kStep);
            // A met obstacle stops the rise at -4 plus the skin width; otherwise the mover rises
            // the full 6.
            const float expectedY = row.met ? -4 + NGameOctree::kSkinWidth : -6.0f;
            EXPECT_NEAR(Spatial(mover)->GetPosition().y, expectedY, 1e-4f);
        }
        // Destroying the mover also takes any extra primitive registered on its collision
        // component.
        Destroy(mover);
        if (obstacle != nullptr)
            Destroy(obstacle);
    }
}

}  // namespace
