// Doors in a real collision world: the entrant's probe takes only the first
// overlap, both sides may veto, entering fires the door's "OnFrobbed". The
// door transition's wipe and the one room swap on its timeline, also when
// stopped early, and where the swap puts and saves the player.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/CollisionComponent.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/GameOctree.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/DataComponent.h"
#include "engine/shell/EngineComponents.h"
#include "engine/shell/EngineScriptCommands.h"
#include "engine/entities/FacingComponent.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/NameComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/Sprite.h"
#include "engine/shell/Subroutine.h"
#include "game/actors/Player.h"
#include "game/app/GameScriptCommands.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/world/DoorComponent.h"
#include "game/actors/PlayerInternal.h"
#include "game/world/RoomTravel.h"
#include "game/world/WorldHost.h"
#include "game/world/tests/WorldTestSupport.h"

namespace {

using worldtest::Node;

// Records each callback below as it runs, in order, so a test can see which side was asked and
// whether the other side was skipped. SetUp clears it.
std::vector<std::string> gVetoes;
// The answer both veto callbacks give. SetUp puts it back to true, so a refusal in one test never
// reaches the next.
bool gAnswer = true;

// Veto on the entrant's side. It records "CanEnter" and returns gAnswer.
bool NoteCanEnter(NEntity*, NHandle)
{
    gVetoes.push_back("CanEnter");
    return gAnswer;
}

// Veto on the door's side, recorded as "CanBeEntered".
bool NoteCanBeEntered(NEntity*, NHandle)
{
    gVetoes.push_back("CanBeEntered");
    return gAnswer;
}

// Hook for the door. It only records "Entered", so its entry in gVetoes shows that it ran.
void NoteEntered(NEntity*, NHandle)
{
    gVetoes.push_back("Entered");
}

// Fixture on the game test base. Each test gets a fresh octree, both command sets, a cleared veto
// state and the game's own objects. TearDown frees every entity the helpers made.
class DoorTest : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        // Drops any octree already there, so this test's bodies start in a fresh one. TearDown
        // destroys it again.
        NGameOctree::DestroyInstance();
        // Registers both the engine and the game script command sets, so door "OnFrobbed" texts
        // such as "set" and "add" have a handler.
        RegisterLogicActionHandler(RunEngineScriptCommand);
        RegisterLogicActionHandler(RunGameScriptCommand);
        gVetoes.clear();
        gAnswer = true;
        BuildGameObjects();
        // The player draws its own sprite, which the wipe hides and shows.
        playerSprite = game->GetPlayer()->GetSprite();
    }

    void TearDown() override
    {
        // Entities from Body, Door and Entrant live in made and are deleted here before the game's
        // listed entities. After that, only the player's primitives should still be counted below.
        for (NEntity* entity : made)
            delete entity;
        game->DestroyListedEntities(false);
        NSubroutineMgr::GetInstance()->Clear();
        EXPECT_EQ(NGameOctree::GetInstance()->GetPrimitives().count, 2u) << "only the player's box and frob point";
        NGameOctree::DestroyInstance();
        apptest::QuorvaneGameTest::TearDown();
    }

    // A body at x with an 8-unit box of the filter.
    NEntity* Body(float x, const char* filter)
    {
        NEntity* entity = new NEntity();
        made.push_back(entity);
        // All bodies sit at y 100 and z 0, so only x places them relative to the probe.
        entity->AddComponent<NSpatialComponent>()->SetPosition(NVec3(x, 100.0f, 0.0f));
        NDefFileNode collision = Node("Collision");
        // Door passes "80000", the filter the entrant's probe looks for. The test's "1" body falls
        // outside that mask.
        NDefFileNode box = Node("Primitive", {{"Type", "Box"}, {"Filter", filter}});
        NDefFileNode extents = Node("Extents");
        extents.children.push(Node("Vector", {{"X", "8"}, {"Y", "8"}, {"Z", "1"}}));
        box.children.push(extents);
        collision.children.push(box);
        // ReadDef builds the box from the node tree put together just above.
        entity->AddComponent<NCollisionComponent>()->ReadDef(collision);
        return entity;
    }

    // A door with the OnFrobbed actions given.
    NEntity* Door(float x, std::initializer_list<const char*> actions)
    {
        // A door is a body with the probe's filter, plus a DoorComponent and a data component.
        NEntity* door = Body(x, "80000");
        NDefFileNode node = Node("Door");
        // With no actions, no "OnFrobbed" event is written at all. The quiet door in the entering
        // test relies on this.
        if (actions.size() > 0) {
            NDefFileNode event = Node("Event", {{"Name", "OnFrobbed"}});
            for (const char* action : actions)
                event.children.push(Node("Action", {{"Text", action}}));
            node.children.push(event);
        }
        door->AddComponent<DoorComponent>()->ReadDef(node);
        // The data component gives the door's "set Self ..." actions somewhere to write.
        door->AddComponent<NDataComponent>();
        return door;
    }

    // The entrant at x: a facing, and the probe box "FrobSweep" looking at
    // the filter 0x80000 only.
    NEntity* Entrant(float x, bool facing = true)
    {
        NEntity* entrant = new NEntity();
        made.push_back(entrant);
        entrant->AddComponent<NSpatialComponent>()->SetPosition(NVec3(x, 100.0f, 0.0f));
        // Leaving the facing out builds the blind entrant, whose search finds nothing.
        if (facing)
            entrant->AddComponent<NFacingComponent>();
        // The probe is built by hand at 4 by 4 and driven by the entrant's spatial, so it moves
        // with the entrant.
        NCollisionBox* probe = new NCollisionBox();
        probe->SetExtents(NVec3(4.0f, 4.0f, 1.0f));
        probe->SetController(entrant->GetComponent<NSpatialComponent>());
        probe->SetCollisionFilterType(0);
        entrant->AddComponent<NCollisionComponent>()->SetPrimitive(probe, NHashedString("FrobSweep"));
        // The entrant carries a DoorComponent too. Its probeName picks the primitive to sweep, and
        // probeMask picks the filter it accepts.
        DoorComponent* door = entrant->AddComponent<DoorComponent>();
        door->probeName = NHashedString("FrobSweep");
        door->probeMask = 0x80000;
        return entrant;
    }

    static DoorComponent* DoorOf(NEntity* entity) { return entity->GetComponent<DoorComponent>(); }

    // A swap without a named arrival puts the player in the room's middle:
    // parked elsewhere, it shows whether a swap ran since.
    void ParkPlayer()
    {
        // Setting the current state and then snapping the history keeps the previous and current
        // states both at (1, 1, 0). A later x of 128 can then only come from a swap.
        NSpatialComponent* spatial = game->GetPlayer()->GetComponent<NSpatialComponent>();
        spatial->GetCurrentState().position = NVec3(1.0f, 1.0f, 0.0f);
        spatial->SnapSpatialHistory();
    }
    bool Swapped() const
    {
        // 128 is the middle x a swap gives when no arrival is named. The swap test below also
        // expects (128, 112).
        return game->GetPlayer()->GetComponent<NSpatialComponent>()->GetCurrentState().position.x == 128.0f;
    }

    // Instances of the room to come are read from files "T_EntInst_*.ydd":
    // activation clears the entities there are.
    void UseInstanceFiles()
    {
        // Lets instance files build engine components by name.
        RegisterComponentCreator(CreateEngineComponentByName);
        // Adds the resources folder, so the stream manager finds the files that Instance writes
        // there.
        NStreamMgr::GetInstance()->AddFolder(resources.c_str());
        // The prefix matches the "T_" file names that Instance writes.
        QuorvaneGameInternal::State(*game).campaignPrefix = "T_";
    }

    // An instance of the room to come at x, y, z with the nodes given.
    void Instance(uint32_t id, const char* x, const char* y, const char* z, std::initializer_list<NDefFileNode> nodes)
    {
        // The root holds a Spatial position first, then the extra nodes, such as a Name or a
        // Collision.
        NDefFileNode root;
        NDefFileNode spatial = Node("Spatial");
        NDefFileNode position = Node("Position");
        position.children.push(Node("Vector", {{"X", x}, {"Y", y}, {"Z", z}}));
        spatial.children.push(position);
        root.children.push(spatial);
        for (const NDefFileNode& node : nodes)
            root.children.push(node);
        char file[64];
        // The id is written as eight hex digits, so id 1 gives "T_EntInst_00000001.ydd".
        snprintf(file, sizeof(file), "T_EntInst_%08x.ydd", id);
        // If this fails, ASSERT_TRUE returns from this helper only, and the test goes on.
        ASSERT_TRUE(SaveBinaryDefFile(root, (resources + file).c_str()));
        // Queuing the id makes the next room activation load this instance.
        QuorvaneGameInternal::State(*game).pendingEntityInstances.push(id);
    }

    // Set in SetUp. The early-stop test hides the sprite and checks that the transition shows it
    // again.
    NRenderableInterface* playerSprite = nullptr;
    // Entities owned by the fixture and deleted in TearDown.
    std::vector<NEntity*> made;
};

// ---- Facing and entering --------------------------------------------------------------

TEST_F(DoorTest, OnlyTheFirstOverlapCountsAndEitherSideMayRefuse)
{
    // An entrant at x 100 with nothing near it: the search gives an empty handle.
    NEntity* entrant = Entrant(100.0f);
    EXPECT_EQ(DoorOf(entrant)->FindFacingDoor(), NHandle()) << "nothing there";

    // The door at 104 and the door at 96 both overlap the probe at 100. The test expects the one
    // at 104.
    NEntity* first = Door(104.0f, {});
    Door(96.0f, {});
    Body(100.0f, "1");  // not under the probe's mask
    DoorOf(entrant)->UpdateFacingDoor();
    EXPECT_EQ(DoorOf(entrant)->GetFacingDoor(), first->GetHandle());

    // The first one refuses: the second is never tried.
    DoorOf(first)->SetCanBeEnteredCallback(NoteCanBeEntered);
    // The entrant's veto is asked first. Refusing there stops the search before the door's veto,
    // so only "CanEnter" is recorded.
    DoorOf(entrant)->SetCanEnterCallback(NoteCanEnter);
    gAnswer = false;
    DoorOf(entrant)->UpdateFacingDoor();
    EXPECT_EQ(DoorOf(entrant)->GetFacingDoor(), NHandle());
    EXPECT_EQ(gVetoes, (std::vector<std::string>{"CanEnter"}));
    // With the entrant's veto removed, the door's own veto refuses, and only that veto is
    // recorded.
    DoorOf(entrant)->SetCanEnterCallback(nullptr);
    gVetoes.clear();
    DoorOf(entrant)->UpdateFacingDoor();
    EXPECT_EQ(DoorOf(entrant)->GetFacingDoor(), NHandle());
    EXPECT_EQ(gVetoes, (std::vector<std::string>{"CanBeEntered"}));
    // No door is faced after the refusal, so EnterDoor returns false.
    EXPECT_FALSE(DoorOf(entrant)->EnterDoor());

    // A first overlap that is no door hides a door behind it.
    NEntity* plain = Entrant(300.0f);
    // This non-door body carries the door filter and is the first overlap. The facing door stays
    // empty rather than falling through to the door at 296.
    Body(304.0f, "80000");
    Door(296.0f, {});
    DoorOf(plain)->UpdateFacingDoor();
    EXPECT_EQ(DoorOf(plain)->GetFacingDoor(), NHandle());

    // Without a facing component the entrant finds nothing.
    gAnswer = true;
    // At 104 the blind entrant sits on the first door, and with gAnswer true no veto refuses. The
    // empty result therefore comes from the missing facing alone.
    NEntity* blind = Entrant(104.0f, false);
    EXPECT_EQ(DoorOf(blind)->FindFacingDoor(), NHandle());
}

TEST_F(DoorTest, EnteringRunsTheHookAndTheDoorsOnFrobbed)
{
    NEntity* entrant = Entrant(100.0f);
    entrant->AddComponent<NDataComponent>();
    NEntity* door = Door(100.0f, {"set Self Entered 1", "set Other Entered 2"});
    // The datum is added on both sides, so each "set" action has a key to write.
    door->GetComponent<NDataComponent>()->AddDatum(NHashedString("Entered"));
    entrant->GetComponent<NDataComponent>()->AddDatum(NHashedString("Entered"));
    // The hook goes on the door, not on the entrant.
    DoorOf(door)->SetEnteredCallback(NoteEntered);
    DoorOf(entrant)->UpdateFacingDoor();
    ASSERT_TRUE(DoorOf(entrant)->EnterDoor());
    // Only the hook is recorded, because no veto is set in this test.
    EXPECT_EQ(gVetoes, (std::vector<std::string>{"Entered"}));
    GenericData value;
    ASSERT_TRUE(door->GetComponent<NDataComponent>()->GetDatum(NHashedString("Entered"), value));
    EXPECT_EQ(value.data.intValue, 1) << "self: the door";
    ASSERT_TRUE(entrant->GetComponent<NDataComponent>()->GetDatum(NHashedString("Entered"), value));
    EXPECT_EQ(value.data.intValue, 2) << "other: the entrant";

    // A door without "OnFrobbed" is entered, and nothing happens.
    NEntity* quiet = Entrant(400.0f);
    NEntity* silent = Door(400.0f, {});
    DoorOf(quiet)->UpdateFacingDoor();
    EXPECT_EQ(DoorOf(quiet)->GetFacingDoor(), silent->GetHandle());
    EXPECT_TRUE(DoorOf(quiet)->EnterDoor());
    // The room x stays 0: entering a quiet door moves nothing.
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 0);
}

// ---- The door transition ------------------------------------------------------------------

TEST_F(DoorTest, TheWipeRunsItsTimelineAndTheRoomSwapsOnce)
{
    // The offset climbs from -2 at time 0, through 0 at 0.3, to 2 at 0.6, point-symmetric about
    // 0.3: 0.1 gives -1.2 and 0.5 gives 1.2.
    EXPECT_FLOAT_EQ(DoorTransition::WipeOffsetAt(0.0f), -2.0f);
    EXPECT_FLOAT_EQ(DoorTransition::WipeOffsetAt(0.1f), -1.2f);
    EXPECT_FLOAT_EQ(DoorTransition::WipeOffsetAt(0.3f), 0.0f);
    EXPECT_FLOAT_EQ(DoorTransition::WipeOffsetAt(0.5f), 1.2f);
    EXPECT_NEAR(DoorTransition::WipeOffsetAt(0.6f), 2.0f, 1e-5f);

    struct Case {
        const char* name;
        std::vector<float> steps;
        float swapAt;
    };
    // The steps are absolute times. The swap must happen on the first step at or past 0.3 and on
    // no other: 0.31 after 0.29, 0.45 when 0.29 jumps straight there, and 0.3 itself.
    const Case cases[] = {
        {"0.31 after 0.29", {0.1f, 0.2f, 0.29f, 0.31f, 0.45f, 0.6f}, 0.31f},
        {"0.45 after 0.29", {0.1f, 0.29f, 0.45f, 0.6f}, 0.45f},
        {"exactly 0.3", {0.3f, 0.6f}, 0.3f},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Each case goes back to room 0, 0, because the case before it ended in room 2.
        game->GetRoomTravel().SetCurrentRoom(RoomCoords{0, 0});
        // Travels to room 2, 1 with no arrival named, so the swap puts the player in the middle,
        // where Swapped() sees it.
        DoorTransition* transition = new DoorTransition(NHashedString(), 2, 1, NHashedString(), false);
        NSubroutineMgr* subroutines = NSubroutineMgr::GetInstance();
        subroutines->Start(transition, DoorTransition::ChannelName(), 0);
        // Starting the transition shows the wipe at once, at its parked offset until the first
        // update.
        EXPECT_TRUE(DoorTransition::IsWipeShown());
        EXPECT_FLOAT_EQ(DoorTransition::GetWipeOffset(), DoorTransition::kParkedOffset);
        float previous = 0.0f;
        for (float time : entry.steps) {
            // Re-parks the player before each step, so Swapped() tells whether this step swapped.
            ParkPlayer();
            // Passes the absolute time and the step length. For example, 0.45 after 0.29 is a step
            // of 0.16.
            subroutines->UpdateGameTimed(time, time - previous);
            previous = time;
            EXPECT_EQ(Swapped(), time == entry.swapAt) << "at " << time << ", and only then";
            // At 0.6 the transition has ended and the wipe is parked again, so the timeline check
            // is skipped there.
            if (time < 0.6f) {
                EXPECT_FLOAT_EQ(DoorTransition::GetWipeOffset(), DoorTransition::WipeOffsetAt(time));
            }
        }
        // After the step at 0.6 the channel has finished, the room x is 2, and the wipe is hidden
        // and parked.
        EXPECT_FALSE(subroutines->IsChannelRunning(DoorTransition::ChannelName()));
        EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 2);
        EXPECT_FALSE(DoorTransition::IsWipeShown());
        EXPECT_FLOAT_EQ(DoorTransition::GetWipeOffset(), DoorTransition::kParkedOffset);
    }
}

TEST_F(DoorTest, AWipeStoppedEarlyStillArrivesAndShowsThePlayer)
{
    // Hidden first, so the check at the end shows that the transition made it visible.
    playerSprite->visible = false;
    NSubroutineMgr* subroutines = NSubroutineMgr::GetInstance();
    subroutines->Start(new DoorTransition(NHashedString(), 3, -1, NHashedString(), false),
                       DoorTransition::ChannelName(), 0);
    // At 0.1 the swap time of 0.3 is not yet reached, so the room x is still 0.
    subroutines->UpdateGameTimed(0.1f, 0.1f);
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 0);
    // Stopping early still makes the pending swap to 3, -1, and puts the wipe and the sprite back.
    subroutines->StopChannel(DoorTransition::ChannelName());
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().x, 3);
    EXPECT_EQ(game->GetWorldMap().GetCurrentRoom().y, -1);
    EXPECT_FALSE(DoorTransition::IsWipeShown());
    EXPECT_FLOAT_EQ(DoorTransition::GetWipeOffset(), DoorTransition::kParkedOffset);
    EXPECT_TRUE(playerSprite->visible);
}

// ---- The room swap --------------------------------------------------------------------------

TEST_F(DoorTest, TheSwapStandsThePlayerOnTheLastNamedEntityAndSavesItsSpot)
{
    Player* player = game->GetPlayer();
    UseInstanceFiles();
    // Two instances are named "Pad". The test expects the later one, at (60, 70, 9).
    Instance(1, "40", "50", "7", {Node("Name", {{"Name", "Pad"}})});
    Instance(2, "1", "2", "3", {Node("Name", {{"Name", "Other"}})});
    Instance(3, "60", "70", "9", {Node("Name", {{"Name", "Pad"}})});
    // The start spot (5, 5, 5) differs from every instance.
    player->GetComponent<NSpatialComponent>()->SetPosition(NVec3(5.0f, 5.0f, 5.0f));

    // Returns -1 when the key is absent, which the second swap's checkpoint check relies on.
    auto datum = [&](const char* key) {
        GenericData value;
        if (!player->GetDataComponent()->GetDatum(NHashedString(key), value))
            return -1.0f;
        return value.data.floatValue;
    };
    // Swaps to room 1, 0 with the arrival "Pad" and the first flag true. The second swap turns
    // that flag off and gets no checkpoint.
    WorldHost::Get().GetRoomTravel().SwapRoom(NHashedString(), 1, 0, NHashedString("Pad"), true, false);
    const SpatialState& state = player->GetComponent<NSpatialComponent>()->GetCurrentState();
    EXPECT_FLOAT_EQ(state.position.x, 60.0f);
    EXPECT_FLOAT_EQ(state.position.y, 70.0f);
    // z is 0 although the pad sits at 9, so only x and y come from the arrival.
    EXPECT_FLOAT_EQ(state.position.z, 0.0f);
    // The previous state is also at 60, so nothing carries over from (5, 5, 5) across the swap.
    EXPECT_FLOAT_EQ(player->GetComponent<NSpatialComponent>()->GetPreviousState().position.x, 60.0f);
    EXPECT_FLOAT_EQ(datum("CheckpointPositionX"), 60.0f) << "the checkpoint of the later one is the last";
    EXPECT_FLOAT_EQ(datum("CheckpointPositionX_QuickSave"), 60.0f);
    // A file at SavePath shows that the save was written.
    FILE* saved = fopen(SavePath().c_str(), "rb");
    EXPECT_NE(saved, nullptr) << "saved";
    if (saved != nullptr)
        fclose(saved);

    // Without save no checkpoint; an unknown name leaves the room's middle;
    // the player's spot is saved every time.
    player->GetDataComponent()->data.clear();
    // Both flags are set, so the checks below can see the swap clear them.
    PlayerInternal::State(*player).catchUp = true;
    PlayerInternal::State(*player).inLiquid = true;
    WorldHost::Get().GetRoomTravel().SwapRoom(NHashedString(), 0, 0, NHashedString("Nobody"), false, false);
    // "Nobody" matches no instance, so the player stays in the middle at (128, 112). The quick
    // save still records x 128.
    EXPECT_FLOAT_EQ(state.position.x, 128.0f);
    EXPECT_FLOAT_EQ(state.position.y, 112.0f);
    EXPECT_FLOAT_EQ(datum("CheckpointPositionX"), -1.0f);
    EXPECT_FLOAT_EQ(datum("CheckpointPositionX_QuickSave"), 128.0f);
    EXPECT_FALSE(PlayerInternal::State(*player).catchUp) << "the camera snapped to the player";
    EXPECT_FALSE(PlayerInternal::State(*player).inLiquid) << "the liquid state read from the room's tiles";
    EXPECT_LT(PlayerInternal::State(*player).autoWalkTimer, 0.0f) << "no walk in from the middle";
}

TEST_F(DoorTest, WhatLiesWhereTheDoorPutsThePlayerIsTouchedOnceWhenTheWipeEnds)
{
    Player* player = game->GetPlayer();
    UseInstanceFiles();
    // The arrival, and an unnamed gem on it that counts its touches.
    NDefFileNode collision = Node("Collision");
    // The gem's box is 6 by 6 with filter "1000". Its "OnTouch" adds 1 to the player's "Touches".
    NDefFileNode box = Node("Primitive", {{"Type", "Box"}, {"Filter", "1000"}});
    NDefFileNode extents = Node("Extents");
    extents.children.push(Node("Vector", {{"X", "6"}, {"Y", "6"}, {"Z", "1"}}));
    box.children.push(extents);
    collision.children.push(box);
    NDefFileNode touch = Node("Event", {{"Name", "OnTouch"}});
    touch.children.push(Node("Action", {{"Text", "add Player Touches 1"}}));
    collision.children.push(touch);
    // The arrival and the gem share (60, 70, 0), so the player lands on the gem.
    Instance(1, "60", "70", "0", {Node("Name", {{"Name", "Arrival"}})});
    Instance(2, "60", "70", "0", {collision});
    // "Touches" starts as the int 0, so "add" has a datum to raise.
    player->GetDataComponent()->AddDatum(NHashedString("Touches"));
    player->GetDataComponent()->SetDatum(NHashedString("Touches"), GenericData::MakeInt(0));
    auto touches = [&] {
        GenericData value;
        player->GetDataComponent()->GetDatum(NHashedString("Touches"), value);
        return value.data.intValue;
    };

    NSubroutineMgr* subroutines = NSubroutineMgr::GetInstance();
    subroutines->Start(new DoorTransition(NHashedString(), 1, 0, NHashedString("Arrival"), false),
                       DoorTransition::ChannelName(), 0);
    // 0.31 is past the swap time of 0.3, so the player stands on the arrival before the touch
    // counts.
    subroutines->UpdateGameTimed(0.31f, 0.31f);
    const SpatialState& state = player->GetComponent<NSpatialComponent>()->GetCurrentState();
    ASSERT_FLOAT_EQ(state.position.x, 60.0f) << "on the arrival behind the wipe";
    EXPECT_EQ(touches(), 0) << "the gem comes with the end of the wipe";
    // A further 0.29 brings the time to 0.6, the end of the wipe, where the touch fires exactly
    // once.
    subroutines->UpdateGameTimed(0.6f, 0.29f);
    ASSERT_FALSE(subroutines->IsChannelRunning(DoorTransition::ChannelName()));
    EXPECT_EQ(touches(), 1);
}

}  // namespace
