// Hidden entities against the Player's mask powerup, and bullet emitters
// firing real "Bullet.ydd" entities in the fixed step: their timing, long
// steps, aim, and the rates that must never fire or run away.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/SpatialComponent.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/DeleteComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/Renderable.h"
#include "engine/shell/EngineComponents.h"
#include "game/actors/Player.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/world/BulletComponent.h"
#include "game/world/HiddenComponent.h"
#include "game/world/tests/WorldTestSupport.h"

namespace {

using worldtest::Node;

// Fixture registers the engine component creator and adds the resources folder to the stream
// manager so emitters can build entities from "Bullet.ydd"; fired bullets join the game's listed
// entities, which TearDown destroys.
class HiddenBulletTest : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        RegisterComponentCreator(CreateEngineComponentByName);
        NStreamMgr::GetInstance()->AddFolder(resources.c_str());
        BuildGameObjects();
    }

    void TearDown() override
    {
        // Destroys the bullets fired during the test before the base fixture's teardown runs.
        game->DestroyListedEntities(false);
        apptest::QuorvaneGameTest::TearDown();
    }

    // "Bullet.ydd": a spatial node with the velocity z given, and data.
    void WriteBulletDefinition(float velocityZ, float accelerationX)
    {
        // Position (1, 2, 5), velocity (9, 9, z) and acceleration (x, 0, 0); the aim test expects
        // the emitter's place and aim to replace the x and y parts.
        NDefFileNode spatial = Node("Spatial");
        NDefFileNode position = Node("Position");
        position.children.push(Node("Vector", {{"X", "1"}, {"Y", "2"}, {"Z", "5"}}));
        spatial.children.push(position);
        NDefFileNode velocity = Node("Velocity");
        // std::to_string writes six decimals, so 0.5 goes into the file as "0.500000".
        const std::string z = std::to_string(velocityZ);
        velocity.children.push(Node("Vector", {{"X", "9"}, {"Y", "9"}, {"Z", z.c_str()}}));
        spatial.children.push(velocity);
        NDefFileNode acceleration = Node("Acceleration");
        const std::string ax = std::to_string(accelerationX);
        acceleration.children.push(Node("Vector", {{"X", ax.c_str()}, {"Y", "0"}, {"Z", "0"}}));
        spatial.children.push(acceleration);
        NDefFileNode root;
        root.children.push(spatial);
        // Saved in binary form under the resources folder the stream manager reads from.
        ASSERT_TRUE(SaveBinaryDefFile(root, (resources + "Bullet.ydd").c_str()));
    }

    // An emitter at (50, 60) with these streams.
    static void MakeEmitter(NEntity& emitter, std::initializer_list<NDefFileNode> streams)
    {
        // The emitter's z of 3 is expected not to reach the bullet, whose z stays the definition's
        // 5.
        emitter.AddComponent<NSpatialComponent>()->SetPosition(NVec3(50.0f, 60.0f, 3.0f));
        NDefFileNode node = Node("Bullet");
        for (const NDefFileNode& stream : streams)
            node.children.push(stream);
        // A child that is not "Stream" is added to every emitter, so a stream count of 1 shows
        // only "Stream" children are read.
        node.children.push(Node("Other", {{"Rate", "0.01"}}));
        emitter.AddComponent<BulletComponent>()->ReadDef(node);
    }

    // Counts every listed entity; the tests compare counts before and after a tick, so bullets
    // from earlier emitters in the same test do not matter.
    uint32_t Bullets() const { return game->GetListedEntities().count; }
};

// ---- Hidden ---------------------------------------------------------------------

TEST_F(HiddenBulletTest, HiddenThingsFollowTheMaskWhenBuiltAndOnlyThen)
{
    struct Case {
        const char* name;
        bool fully;
        bool mask;
        bool deleted;
        bool shown;
    };
    // A fully hidden entity without the mask is expected deleted and with it shown; a plain hidden
    // one is shown only with the mask and never deleted.
    const Case cases[] = {
        {"fully, no mask", true, false, true, false},
        {"fully, mask", true, true, false, true},
        {"plain, no mask", false, false, false, false},
        {"plain, mask", false, true, false, true},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The mask is set before the build, since the build is when the hidden rule reads it.
        game->GetPlayer()->GrantPowerup(HiddenComponent::kMaskPowerup, entry.mask);
        NEntity thing;
        NRenderable sprite;
        thing.AddComponent<NRenderableComponent>()->SetRenderable(&sprite, NHashedString());
        thing.AddComponent<NDeleteComponent>();
        thing.AddComponent<HiddenComponent>()->ReadDef(Node("Hidden", {{"Fully", entry.fully ? "TRUE" : "no"}}));
        NEntityFactory::PostBuildEntity(&thing, NHashedString(), NHandle());
        EXPECT_EQ(thing.GetComponent<NDeleteComponent>()->GetDeleteState() == NDeleteComponent::DELETE_DELETE,
                  entry.deleted);
        EXPECT_EQ(sprite.visible, entry.shown);

        // Picking the mask up later changes nothing until the next build.
        game->GetPlayer()->GrantPowerup(HiddenComponent::kMaskPowerup, !entry.mask);
        EXPECT_EQ(sprite.visible, entry.shown);
        // The renderable is removed before the stack sprite it points at goes out of scope at the
        // end of the iteration.
        thing.GetComponent<NRenderableComponent>()->RemoveRenderables();
    }

    // Without a delete component a fully hidden entity is left alone.
    game->GetPlayer()->GrantPowerup(HiddenComponent::kMaskPowerup, false);
    NEntity bare;
    bare.AddComponent<HiddenComponent>()->ReadDef(Node("Hidden", {{"Fully", "true"}}));
    NEntityFactory::PostBuildEntity(&bare, NHashedString(), NHandle());
    // The flag from ReadDef is still set after the build; "true" in lower case reads as set, like
    // "TRUE" above, while "no" reads as not set.
    EXPECT_TRUE(bare.GetComponent<HiddenComponent>()->fully);
}

// ---- Bullets --------------------------------------------------------------------

TEST_F(HiddenBulletTest, StreamsFireOnTheirPhaseAndRate)
{
    WriteBulletDefinition(0.0f, 0.0f);
    NEntity emitter;
    MakeEmitter(emitter, {Node("Stream", {{"Phase", "0.5"}, {"Rate", "1"}})});
    BulletComponent* bullets = emitter.GetComponent<BulletComponent>();
    ASSERT_EQ(bullets->streams.count, 1u) << "only \"Stream\" children";

    // 1/8 s steps add up exactly.
    std::vector<float> shotTimes;
    // 24 steps of 0.125 s cover 3 s; with phase 0.5 and rate 1, shots are expected at 0.5, 1.5 and
    // 2.5 s, one a second.
    for (int step = 1; step <= 24; ++step) {
        const uint32_t before = Bullets();
        bullets->PreTick(TICKGROUP_GAME_FIXED, 0.125f);
        // Both groups are ticked each step as a game frame would tick them; the expected times
        // allow only one shot a second between them.
        bullets->PreTick(TICKGROUP_GAME_FRAME, 0.125f);
        // Each entity listed since the step began is one shot, stamped with the step's end time.
        for (uint32_t shot = before; shot < Bullets(); ++shot)
            shotTimes.push_back(float(step) * 0.125f);
    }
    EXPECT_EQ(shotTimes, (std::vector<float>{0.5f, 1.5f, 2.5f}));

    NEntity immediate;
    MakeEmitter(immediate, {Node("Stream", {{"Rate", "1"}})});
    const uint32_t before = Bullets();
    immediate.GetComponent<BulletComponent>()->PreTick(TICKGROUP_GAME_FIXED, 0.125f);
    EXPECT_EQ(Bullets(), before + 1) << "phase 0 fires on the first step";

    // A stall of 2.5 s fires what fell due in it at once.
    for (const char* phase : {"0", "0.5"}) {
        SCOPED_TRACE(phase);
        NEntity stalled;
        MakeEmitter(stalled, {Node("Stream", {{"Phase", phase}, {"Rate", "1"}})});
        const uint32_t start = Bullets();
        // One 2.5 s step: phase 0 has shots due at 0, 1 and 2 s, phase 0.5 at 0.5, 1.5 and 2.5 s,
        // three either way.
        stalled.GetComponent<BulletComponent>()->PreTick(TICKGROUP_GAME_FIXED, 2.5f);
        EXPECT_EQ(Bullets(), start + 3);
    }
}

TEST_F(HiddenBulletTest, ABulletLeavesFromTheEmitterAlongItsAngle)
{
    // Velocity z 0.5 and acceleration x 7 in the definition show which parts the stream keeps and
    // which it replaces.
    WriteBulletDefinition(0.5f, 7.0f);
    struct Case {
        const char* angle;
        NVec3 velocity;
    };
    // Angle 90 at speed 60 expects velocity (0, -60) and angle 0 expects (60, 0), so y is minus
    // speed times the sine; z is 60 x 0.5 = 30.
    const Case cases[] = {{"90", NVec3(0.0f, -60.0f, 30.0f)}, {"0", NVec3(60.0f, 0.0f, 30.0f)}};
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.angle);
        NEntity emitter;
        MakeEmitter(emitter, {Node("Stream", {{"Angle", entry.angle}, {"Speed", "60"}, {"Rate", "1"},
                                              {"Gravity", "-40"}, {"Bounces", "2"}})});
        const uint32_t before = Bullets();
        // One 1/60 s step is enough, since phase 0 fires on the first step.
        emitter.GetComponent<BulletComponent>()->PreTick(TICKGROUP_GAME_FIXED, 1.0f / 60.0f);
        ASSERT_EQ(Bullets(), before + 1);
        // The new bullet sits at the index the count had before the tick.
        NEntity* bullet = game->GetListedEntities()[before];
        const SpatialState& state = bullet->GetComponent<NSpatialComponent>()->GetCurrentState();
        EXPECT_NEAR(state.velocity.x, entry.velocity.x, 1e-3f);
        EXPECT_NEAR(state.velocity.y, entry.velocity.y, 1e-3f);
        EXPECT_NEAR(state.velocity.z, entry.velocity.z, 1e-3f) << "speed times the definition's z";
        EXPECT_FLOAT_EQ(state.position.x, 50.0f);
        EXPECT_FLOAT_EQ(state.position.y, 60.0f);
        EXPECT_FLOAT_EQ(state.position.z, 5.0f) << "z stays the definition's";
        EXPECT_FLOAT_EQ(state.acceleration.x, 7.0f);
        // Gravity -40 is expected in acceleration y, while acceleration x keeps the definition's
        // 7.
        EXPECT_FLOAT_EQ(state.acceleration.y, -40.0f);
        EXPECT_FLOAT_EQ(bullet->GetComponent<NSpatialComponent>()->GetPreviousState().position.x, 50.0f)
            << "history snapped";
        GenericData bounces;
        // Bounces reaches the bullet as an int datum.
        ASSERT_TRUE(bullet->GetComponent<NDataComponent>()->GetDatum(NHashedString("Bounces"), bounces));
        EXPECT_EQ(bounces.type, GenericData::TYPE_INT);
        EXPECT_EQ(bounces.data.intValue, 2);
    }

    // Without a spatial component nothing fires.
    NEntity nowhere;
    nowhere.AddComponent<BulletComponent>()->ReadDef(Node("Bullet"));
    // A stream is pushed by hand because the definition holds none; with no spatial component,
    // even a 5 s step is expected to fire nothing.
    nowhere.GetComponent<BulletComponent>()->streams.push(BulletStream{});
    const uint32_t before = Bullets();
    nowhere.GetComponent<BulletComponent>()->PreTick(TICKGROUP_GAME_FIXED, 5.0f);
    EXPECT_EQ(Bullets(), before);
}

TEST_F(HiddenBulletTest, RatesThatCannotPaceAStreamAreHeldIn)
{
    WriteBulletDefinition(0.0f, 0.0f);
    // Zero, negative, NaN, infinite and empty rates are each expected never to fire over three 1 s
    // steps, even though phase 0 would otherwise fire at once.
    for (const char* rate : {"0", "-1", "nan", "inf", ""}) {
        SCOPED_TRACE(rate);
        NEntity emitter;
        MakeEmitter(emitter, {Node("Stream", {{"Rate", rate}})});
        const uint32_t before = Bullets();
        for (int step = 0; step < 3; ++step)
            emitter.GetComponent<BulletComponent>()->PreTick(TICKGROUP_GAME_FIXED, 1.0f);
        EXPECT_EQ(Bullets(), before) << "never fires";
    }

    NEntity tiny;
    // A rate this small is expected to hit the per-step cap, so one 1 s step fires exactly
    // kMaxShotsPerStep shots and no more.
    MakeEmitter(tiny, {Node("Stream", {{"Rate", "0.000001"}})});
    BulletComponent* bullets = tiny.GetComponent<BulletComponent>();
    const uint32_t before = Bullets();
    bullets->PreTick(TICKGROUP_GAME_FIXED, 1.0f);
    EXPECT_EQ(Bullets(), before + BulletComponent::kMaxShotsPerStep);
}

}  // namespace
