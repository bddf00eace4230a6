// Carrying, throwing and stashing items, and the inventory's ring of stashed
// items, with real entities riding on each other through their basing
// components, the game object's entity list and the real audio manager
// (sounds made from generated WAVs, SDL's dummy driver).

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/QELAudioBuffer.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundAsset.h"
#include "engine/collision/ActorEntity.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/PickupComponent.h"
#include "engine/collision/ShadowComponent.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/entities/tests/WorldTestSupport.h"
#include "engine/shell/EngineComponents.h"

namespace {

using namespace qvtest;

// Fixture for the pickup and inventory tests. Carriers are built through the word table with
// spatial, basing and inventory components. Items get their components by word and are pushed onto
// the game's entity list. Sounds are loaded from WAV files the fixture writes into its folder.
class PickupTest : public SoundWorldTest {
protected:
    // Listed items are destroyed before the base teardown. The serial resource singleton goes only
    // after the base teardown, because a carrier's destroyed inventory writes its items there (see
    // the last test).
    void TearDown() override
    {
        // The game's list owns the items in the world, the inventories the
        // stashed ones (deleted with their carriers by the fixture).
        game.DestroyListedEntities(false);
        SoundWorldTest::TearDown();
        NSerialResource::DestroyInstance();
    }

    // A short sound under the name.
    NSound* RegisterSound(const char* name)
    {
        // The file is a 100-sample mono 16-bit wave of constant value 1000, named after the sound.
        // It is loaded under the hashed name, and the tests check the returned pointer before
        // using it.
        const std::string file = std::string(name) + ".wav";
        EXPECT_TRUE(folder.Write(file, audiotest::MonoWave16(std::vector<int16_t>(100, 1000))));
        return static_cast<NSound*>(
            NAudioMgr::GetInstance()->LoadSound(file.c_str(), NHashedString(name), NHashedString(), false));
    }

    // An item lying in the world, listed by the game.
    NEntity* Item(NEntity* item = nullptr, std::initializer_list<const char*> more = {})
    {
        // Passing an entity lets a test use another entity class (NPlainEntity below) and still
        // get the standard item components.
        if (item == nullptr)
            item = new NEntity();
        // Spatial, Basing and Pickup come first; any extra words are then added in the order
        // given.
        for (const char* word : {"Spatial", "Basing", "Pickup"})
            CreateEngineComponentByName(item, NHashedString(word));
        for (const char* word : more)
            CreateEngineComponentByName(item, NHashedString(word));
        // Being on the game's list is what stowing undoes and taking out restores, and it is how
        // TearDown reaches the items.
        game.GetListedEntities().push(item);
        return item;
    }

    // Carriers are not listed, so each test destroys them itself or leaves them to the base
    // fixture.
    NEntity* Carrier(const NVec3& at = NVec3())
    {
        return Build({ComponentNode("Spatial", {}, {VectorNode("Position", at)}), ComponentNode("Basing"),
                      ComponentNode("Inventory")});
    }

    // Linear scan over the game's list, by pointer.
    bool IsListed(NEntity* entity)
    {
        const NUtilVector<NEntity*>& listed = game.GetListedEntities();
        for (uint32_t i = 0; i < listed.count; ++i) {
            if (listed[i] == entity)
                return true;
        }
        return false;
    }

    static NPickupComponent* Pickup(NEntity* entity) { return entity->GetComponent<NPickupComponent>(); }
    static NInventoryComponent* Inventory(NEntity* entity) { return entity->GetComponent<NInventoryComponent>(); }
};

// Table-driven: each row gets a fresh carrier and runs its steps, checking hand, selection and
// stash order after each one.
TEST_F(PickupTest, TheInventoryCyclesThroughItsRing)
{
    struct Step {
        const char* action;  // "pick X", "next" or "prev"
        const char* hand;    // the carrier's held item, "" for none
        // -1 means nothing in the hand was taken from the stash; otherwise it is the index of the
        // taken item.
        int selection;
        // Stashed items as letters, in stash order.
        const char* stash;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const std::vector<Step> stowFour = {
        {"pick A", "A", -1, ""}, {"next", "", -1, "A"}, {"pick B", "B", -1, "A"}, {"next", "", -1, "AB"},
        {"pick C", "C", -1, "AB"}, {"next", "", -1, "ABC"}, {"pick D", "D", -1, "ABC"}, {"next", "", -1, "ABCD"},
    };
    // Four items stowed, then a fifth, so that the ring no longer fits the capacity.
    std::vector<Step> fiveStashed = stowFour;
    fiveStashed.insert(fiveStashed.end(), {
        {"pick E", "E", -1, "ABCD"},
        {"next", "B", 1, "ACDE"},  // E goes last; five is past the capacity: 0, then on to 1
        {"next", "C", 2, "ABDE"},
        {"next", "D", 3, "ABCE"},
        {"next", "E", 4, "ABCD"},
        {"next", "A", 0, "BCDE"},  // no empty hand in a ring of five: round to 0
        {"prev", "E", 4, "ABCD"},
    });
    // Worked example, "two stashed, forward": with AB stashed, next gives hand A, selection 0 and
    // stash B. Next again swaps in B, selection 1, with A back in the stash. A third next returns
    // to an empty hand with stash AB and selection -1.
    const Case cases[] = {
        {"two stashed, forward",
         {{"pick A", "A", -1, ""}, {"next", "", -1, "A"}, {"pick B", "B", -1, "A"}, {"next", "", -1, "AB"},
          {"next", "A", 0, "B"}, {"next", "B", 1, "A"}, {"next", "", -1, "AB"}}},
        {"two stashed, backward",
         {{"pick A", "A", -1, ""}, {"next", "", -1, "A"}, {"pick B", "B", -1, "A"}, {"next", "", -1, "AB"},
          {"prev", "B", 1, "A"}, {"prev", "A", 0, "B"}, {"prev", "", -1, "AB"},
          {"pick C", "C", -1, "AB"}, {"prev", "", -1, "CAB"}}},
        {"five stashed", fiveStashed},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        NEntity* carrier = Carrier();
        std::map<std::string, NEntity*> items;
        std::map<NEntity*, std::string> letters;
        int index = 0;
        for (const Step& step : row.steps) {
            // Numbers the steps so that a failing check names its step.
            SCOPED_TRACE(index++);
            const std::string action = step.action;
            // Prefix test for "pick "; the text after its five characters is the new item's
            // letter.
            if (action.rfind("pick ", 0) == 0) {
                NEntity* item = Item();
                items[action.substr(5)] = item;
                letters[item] = action.substr(5);
                Pickup(item)->PickUp(carrier);
            } else {
                // The carrier's children at this moment are what the inventory is told is held.
                const NUtilVector<NEntity*> held = Basing(carrier)->GetChildren();
                if (action == "next")
                    Inventory(carrier)->CycleNext(held);
                else
                    Inventory(carrier)->CyclePrevious(held);
            }
            const NUtilVector<NEntity*>& children = Basing(carrier)->GetChildren();
            // An empty hand reads as "", matching the table's "" for no item.
            EXPECT_EQ(children.count > 0 ? letters[children[0]] : "", step.hand);
            // Cycling never leaves more than one item in the hand.
            EXPECT_LE(children.count, 1u);
            EXPECT_EQ(Inventory(carrier)->GetSelection(), step.selection);
            std::string stash;
            for (uint32_t i = 0; i < Inventory(carrier)->GetStash().count; ++i)
                stash += letters[Inventory(carrier)->GetStash()[i]];
            EXPECT_EQ(stash, step.stash);
        }
        // Destroying the carrier also destroys its stashed items, so rows do not share state.
        Destroy(carrier);
    }
}

TEST_F(PickupTest, PickingUpHoldsTheItemAndStashingTakesItOutOfTheWorld)
{
    NSound* pickupSound = RegisterSound("Pickup");
    ASSERT_NE(pickupSound, nullptr);
    NEntity* carrier = Carrier(NVec3(10.0f, 20.0f, 0.0f));
    // Facing π/2 points along +y, which is why the item taken out later lands at (10, 21): the
    // carrier's (10, 20) plus one unit along y.
    Face(carrier, float(M_PI) / 2.0f);
    NPlainEntity* item = new NPlainEntity();
    Item(item, {"Shadow"});
    Place(item, NVec3(40.0f, 0.0f, 0.0f));
    // Frozen beforehand so that the check below shows PickUp unfreezes the shadow.
    item->GetComponent<NShadowComponent>()->SetFrozen(true);

    Pickup(item)->PickUp(carrier);
    EXPECT_EQ(Basing(item)->GetBase(), carrier);
    EXPECT_TRUE(Basing(item)->IsAttached());
    // Exact equality: the item is held at a fixed height of 1.8 straight above the carrier.
    EXPECT_EQ(Basing(item)->GetAttachOffset().z, 1.8f);
    EXPECT_EQ(Basing(item)->GetAttachOffset().x, 0.0f);
    EXPECT_EQ(Basing(carrier)->GetChildren().count, 1u);
    EXPECT_FALSE(item->GetComponent<NShadowComponent>()->IsFrozen());
    ASSERT_EQ(pickupSound->GetVoiceCount(), 1u);
    EXPECT_FLOAT_EQ(pickupSound->GetVoice(0)->GetBuffer()->GetVolume(), 0.8f);
    // Picking up an item already held by the same carrier must not add a second child.
    Pickup(item)->PickUp(carrier);
    EXPECT_EQ(Basing(carrier)->GetChildren().count, 1u) << "held once";

    // Stowed: far away, not ticking, off the game's list.
    NUtilVector<NEntity*> held;
    held.push(item);
    // Stowing the held item detaches it, moves it to z 10000 in both current and render state,
    // stops its ticking and removes it from the game's list.
    Inventory(carrier)->CycleNext(held);
    EXPECT_EQ(Basing(item)->GetBase(), nullptr);
    EXPECT_EQ(Spatial(item)->GetCurrentState().position.z, 10000.0f);
    EXPECT_EQ(Spatial(item)->GetRenderState().position.z, 10000.0f);
    EXPECT_TRUE(item->GetSuppressTick());
    EXPECT_FALSE(IsListed(item));

    // Taken out: one unit in front of the carrier (facing +y), in its hands.
    Inventory(carrier)->CycleNext(NUtilVector<NEntity*>());
    EXPECT_TRUE(IsListed(item));
    EXPECT_FALSE(item->GetSuppressTick());
    EXPECT_EQ(Basing(item)->GetBase(), carrier);
    EXPECT_TRUE(Basing(item)->IsAttached());
    const NVec3 place = Spatial(item)->GetCurrentState().position;
    EXPECT_NEAR(place.x, 10.0f, 1e-5f);
    EXPECT_NEAR(place.y, 21.0f, 1e-5f);

    // Something without a pickup component is neither stowed nor taken out.
    NEntity* rock = Build({ComponentNode("Spatial"), ComponentNode("Basing")});
    // The same vector is reused, emptied and then holding only the rock.
    held.setSize(0);
    held.push(rock);
    Inventory(carrier)->CycleNext(held);
    EXPECT_EQ(Inventory(carrier)->GetStash().count, 0u);
    // The earlier item stays attached to the carrier, since nothing was stowed.
    EXPECT_EQ(Basing(item)->GetBase(), carrier);
}

// Each row faces a fresh thrower, lets it pick up an item and throw it, then checks the launch.
TEST_F(PickupTest, AThrowLeavesAlongTheThrowersFacingAndUpwards)
{
    NSound* throwSound = RegisterSound("Throw");
    ASSERT_NE(throwSound, nullptr);
    struct Case {
        float angle;
        NVec3 velocity;
    };
    // The horizontal velocity is 30 along the facing (cos, sin) and the vertical is 15 up. For π
    // this gives (-30, 0, 15).
    const Case cases[] = {
        {0.0f, NVec3(30.0f, 0.0f, 15.0f)},
        {float(M_PI) / 2.0f, NVec3(0.0f, 30.0f, 15.0f)},
        {float(M_PI), NVec3(-30.0f, 0.0f, 15.0f)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.angle);
        NEntity* thrower = Carrier();
        Face(thrower, row.angle);
        NEntity* item = Item(nullptr, {"Physics", "Shadow"});
        Place(item, NVec3(0.0f, 0.0f, 5.0f));
        Pickup(item)->PickUp(thrower);
        item->GetComponent<NShadowComponent>()->SetFrozen(true);
        Pickup(item)->Throw(thrower, 10.0f);
        const NVec3 velocity = Spatial(item)->GetVelocity();
        EXPECT_NEAR(velocity.x, row.velocity.x, 1e-4f);
        EXPECT_NEAR(velocity.y, row.velocity.y, 1e-4f);
        EXPECT_NEAR(velocity.z, row.velocity.z, 1e-4f);
        // Placed at z 5; the throw leaves the item at 5.1.
        EXPECT_FLOAT_EQ(Spatial(item)->GetCurrentState().position.z, 5.1f);
        // Previous and current state agree, so the throw does not interpolate from the held
        // position.
        EXPECT_FLOAT_EQ(Spatial(item)->GetPreviousState().position.z, 5.1f) << "snapped";
        EXPECT_EQ(Basing(item)->GetBase(), nullptr);
        EXPECT_EQ(Basing(thrower)->GetChildren().count, 0u);
        // One bounce is counted right after the throw.
        EXPECT_EQ(item->GetComponent<NPhysicsComponent>()->GetBounceCount(), 1);
        EXPECT_FALSE(item->GetComponent<NShadowComponent>()->IsFrozen());
    }
    // At least one voice, since all three rows threw; only the first voice's volume is checked.
    ASSERT_GE(throwSound->GetVoiceCount(), 1u);
    EXPECT_FLOAT_EQ(throwSound->GetVoice(0)->GetBuffer()->GetVolume(), 0.45f);
}

// Two items with GUIDs are stashed; the carrier is then destroyed and the test checks they were
// saved and destroyed.
TEST_F(PickupTest, ADestroyedInventorySavesAndThenDestroysItsItems)
{
    NEntity* carrier = Carrier();
    std::vector<NHandle> handles;
    // The GUID strings are matched below by the same digits as hexadecimal numbers.
    for (const char* guid : {"80000041", "80000042"}) {
        NEntity* item = Item();
        NDefinedComponent* guidComponent = CreateEngineComponentByName(item, NHashedString("GUID"));
        guidComponent->ReadDef(MakeNode("GUID", {{"GUID", guid}}));
        handles.push_back(item->GetHandle());
        Pickup(item)->PickUp(carrier);
        NUtilVector<NEntity*> held;
        held.push(item);
        Inventory(carrier)->CycleNext(held);
    }
    ASSERT_EQ(Inventory(carrier)->GetStash().count, 2u);
    // The debug listing has an "[Empty]" line for slot 2 once two items are stashed.
    EXPECT_NE(Inventory(carrier)->GetDebugString().Find("\n2 [Empty]"), -1);
    // Nothing is saved while the inventory still exists.
    EXPECT_FALSE(NSerialResource::GetInstance()->HasSerialNode(0x80000041));

    Destroy(carrier);
    // Every handle is cleared once the items are gone.
    for (const NHandle& handle : handles)
        EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_TRUE(NSerialResource::GetInstance()->HasSerialNode(0x80000041));
    EXPECT_TRUE(NSerialResource::GetInstance()->HasSerialNode(0x80000042));
}

}  // namespace
