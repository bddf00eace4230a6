// The world's entity lists: removal of marked entities by the fixed tick, the
// bulk clean-up and visibility operations, saving before destruction and the
// depth backdrop's material.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/BasingComponent.h"
#include "engine/entities/DefinedComponent.h"
#include "engine/entities/DeleteComponent.h"
#include "engine/entities/Entity.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Renderable.h"
#include "engine/shell/tests/ShellTestSupport.h"

namespace {

// TestCoin, TestDoor and TestGoldCoin give the class-name tests a small hierarchy. A gold coin is
// also a coin, so a name can match an entity through its base class as well as its own.
class TestCoin : public NEntity {
    DECLARE_RTTI(TestCoin, NEntity)
};

class TestDoor : public NEntity {
    DECLARE_RTTI(TestDoor, NEntity)
};

class TestGoldCoin : public TestCoin {
    DECLARE_RTTI(TestGoldCoin, TestCoin)
};

// Saves one key, so a saved entity is recognisable in the store.
class TestCounterComponent : public NSerialComponent {
    // Stores one key, "Value", under the tag "Counter" with the entity's number. SavedValue reads
    // the same two names back, so a test can tell whose node the store holds.
    DECLARE_RTTI(TestCounterComponent, NSerialComponent)
public:
    NHashedString GetSerialDataTag() const override { return NHashedString("Counter"); }
    void Serialize(NDefFileNode& node) override
    {
        // The string goes first and the key second in this insert call; SavedValue looks the
        // string up by the key "Value".
        node.values.insert(NString(std::to_string(value).c_str()), NHashedString("Value"));
    }
    int value = 0;
};

// Counts its own destruction in an int owned by the test, so a test can see whether the game
// deleted a material it was handed. The int must outlive every CountedMaterial made with it,
// because the destructor writes through the reference.
class CountedMaterial : public NMaterial {
public:
    explicit CountedMaterial(int& deletions) : deleted(deletions) {}
    ~CountedMaterial() override { ++deleted; }
    int& deleted;
};

// The delete-notify callback is a plain function, so it records into a global. SetUp clears the
// global for each test.
std::vector<std::pair<NEntity*, NEntity*>> gNotifications;

void RecordNotification(NEntity* watcher, NEntity* deleted)
{
    gNotifications.push_back({watcher, deleted});
}

class WorldEntities : public GameObjectTest {
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        game = MakeGame();
        gNotifications.clear();
    }

    // Both destroy calls save the entities that have a GUID into NSerialResource. The store is
    // destroyed after them, so those saves do not carry over into the next test's SavedValue or
    // HasSerialNode checks.
    void TearDown() override
    {
        // Entities still listed are the game object's to release.
        game->DestroyListedEntities(false);
        game->DestroyMappedEntities(false);
        NSerialResource::DestroyInstance();
        GameObjectTest::TearDown();
    }

    // An entity with the components a test asks for, listed unless told not.
    template <typename T = NEntity>
    T* Spawn(uint32_t guid, bool deletable, bool list = true)
    {
        // With a GUID of 0 the entity gets neither a GUID nor a counter, so destruction deletes it
        // without saving anything (see the count of 2 in
        // ImmediateDestructionSavesDeletesAndEmptiesTheList). Otherwise the counter holds the
        // GUID, so Spawn(3, ...) is later expected to save "3". The "template" keyword is needed
        // because T is a dependent type. Without a delete component, an entity is never marked by
        // deferred destruction.
        T* entity = new T();
        if (guid != 0) {
            entity->template AddComponent<NGUIDComponent>()->SetGUID(guid);
            entity->template AddComponent<TestCounterComponent>()->value = int(guid);
        }
        if (deletable)
            entity->template AddComponent<NDeleteComponent>();
        if (list)
            game->GetListedEntities().push(entity);
        return entity;
    }

    // The entity's: its teardown destroys it.
    NRenderable* AddRenderable(NEntity* entity, const NHashedString& name)
    {
        // The renderable is registered under the given name. An empty name is the entity's default
        // renderable, which SetDepthBackdropMaterial looks for.
        NRenderable* renderable = new NRenderable();
        entity->AddComponent<NRenderableComponent>()->SetRenderable(renderable, name);
        return renderable;
    }

    static void MarkDeleted(NEntity* entity)
    {
        // Only marks the entity; it stays listed and alive until a fixed tick walks the list.
        // Needs the entity to have been spawned as deletable, or GetComponent returns nothing to
        // call Delete on.
        entity->GetComponent<NDeleteComponent>()->Delete(NDeleteComponent::DELETE_DELETE,
                                                         NDefFileNode::GetDummyNode());
    }

    // Copies the list as it stands, null entries included, so a test can compare its exact
    // contents and order.
    std::vector<NEntity*> Listed()
    {
        std::vector<NEntity*> listed;
        for (uint32_t i = 0; i < game->GetListedEntities().count; ++i)
            listed.push_back(game->GetListedEntities()[i]);
        return listed;
    }

    static std::string SavedValue(uint32_t guid)
    {
        // Goes from the GUID's node to the "Counter" child to the "Value" key.
        const NDefFileNode& saved = NSerialResource::GetInstance()->GetSerialNode(guid);
        return saved.GetChildByName(NHashedString("Counter")).GetKeyValue(NHashedString("Value")).c_str();
    }

    NBaseGame* game = nullptr;
};

TEST_F(WorldEntities, TheFixedTickRemovesMarkedEntitiesAfterUnbasingNotifyingAndSaving)
{
    // Entities 1 to 6 all have GUIDs, so every one that is removed should leave a saved node
    // behind, while keeper (2) stays and saves nothing.
    NEntity* platform = Spawn(1, true);
    NEntity* keeper = Spawn(2, false);
    NEntity* first = Spawn(3, true);
    NEntity* second = Spawn(4, true);
    NEntity* rider = Spawn(5, true);
    NEntity* watcher = Spawn(6, true);
    const NHandle platformHandle = platform->GetHandle();
    const NHandle secondHandle = second->GetHandle();

    platform->AddComponent<NBasingComponent>();
    rider->AddComponent<NBasingComponent>()->SetBase(platformHandle);
    ASSERT_EQ(rider->GetComponent<NBasingComponent>()->GetBase(), platform);
    watcher->GetComponent<NDeleteComponent>()->SetDeleteNotifyCallback(RecordNotification);
    platform->GetComponent<NDeleteComponent>()->AddDeleteWatcher(watcher);

    MarkDeleted(platform);
    MarkDeleted(first);
    MarkDeleted(second);  // adjacent to first: both go
    game->FixedTick();

    EXPECT_EQ(Listed(), std::vector<NEntity*>({keeper, rider, watcher}));
    EXPECT_EQ(platformHandle.Get(), nullptr) << "the entity was deleted";
    EXPECT_EQ(secondHandle.Get(), nullptr);
    EXPECT_EQ(rider->GetComponent<NBasingComponent>()->GetBase(), nullptr) << "riders are released first";
    EXPECT_EQ(gNotifications, (std::vector<std::pair<NEntity*, NEntity*>>{{watcher, platform}}));
    EXPECT_EQ(SavedValue(1), "1");
    EXPECT_EQ(SavedValue(3), "3");
    EXPECT_EQ(SavedValue(4), "4");
    EXPECT_FALSE(NSerialResource::GetInstance()->HasSerialNode(2)) << "entities that stay are not saved";

    // Nothing marked: nothing changes.
    game->FixedTick();
    EXPECT_EQ(Listed().size(), 3u);

    // An entity marked before it is listed goes with the first step after.
    NEntity* early = Spawn(7, true, false);
    // The handle goes null once the entity is deleted. This lets the test check the deletion
    // without touching the freed pointer.
    const NHandle earlyHandle = early->GetHandle();
    MarkDeleted(early);
    // This tick runs while early is not in the list, so it cannot remove it. Early still exists,
    // with its mark, when it is pushed below.
    game->FixedTick();
    game->GetListedEntities().push(early);
    game->FixedTick();
    EXPECT_EQ(earlyHandle.Get(), nullptr);
    EXPECT_EQ(Listed(), std::vector<NEntity*>({keeper, rider, watcher}));
}

TEST_F(WorldEntities, DeferredDestructionChangesNoContainerUntilTheNextFixedTick)
{
    NEntity* deletable = Spawn(1, true);
    NEntity* undeletable = Spawn(2, false);
    NEntity* named = Spawn(3, true, false);
    game->GetNamedEntities().insert(named, NHashedString("Some Singleton"));
    NRenderable* sprite = AddRenderable(deletable, NHashedString());

    // With true, both calls only mark the entities; the list and the map keep their members until
    // a fixed tick.
    game->DestroyListedEntities(true);
    game->DestroyMappedEntities(true);
    // Undeletable has no delete component, so it is not marked, and the tick below leaves it
    // listed.
    EXPECT_EQ(Listed(), std::vector<NEntity*>({deletable, undeletable}));
    EXPECT_EQ(game->GetNamedEntities().count, 1u);
    EXPECT_EQ(deletable->GetComponent<NDeleteComponent>()->GetDeleteState(), NDeleteComponent::DELETE_DELETE);
    EXPECT_EQ(named->GetComponent<NDeleteComponent>()->GetDeleteState(), NDeleteComponent::DELETE_DELETE);
    EXPECT_FALSE(sprite->visible) << "marking hides the entity at once";

    game->FixedTick();
    EXPECT_EQ(Listed(), std::vector<NEntity*>({undeletable}));
    // The fixed tick walks only the list; the map's entity stays marked.
    EXPECT_EQ(game->GetNamedEntities().count, 1u);
}

TEST_F(WorldEntities, ImmediateDestructionSavesDeletesAndEmptiesTheList)
{
    // Immediate destruction deletes this entity even without a delete component. Its GUID 10 is
    // still saved.
    NEntity* first = Spawn(10, false);
    const NHandle firstHandle = first->GetHandle();
    game->GetListedEntities().push(nullptr);  // skipped
    Spawn(0, true);                           // no GUID: deleted without saving
    Spawn(11, true);

    game->DestroyListedEntities(false);
    EXPECT_EQ(game->GetListedEntities().count, 0u);
    EXPECT_EQ(firstHandle.Get(), nullptr);
    EXPECT_EQ(SavedValue(10), "10");
    EXPECT_EQ(SavedValue(11), "11");
    // Two nodes: GUIDs 10 and 11. The GUID-less entity adds none, and the null entry is passed
    // over.
    EXPECT_EQ(NSerialResource::GetInstance()->GetCount(), 2u);
}

TEST_F(WorldEntities, DestructionByClassMatchesThroughIsA)
{
    struct ClassCase {
        const char* name;
        std::vector<const char*> classNames;
        bool notOfClasses;
        // Which of coin, door, gold coin, gold coin, door remain.
        std::vector<int> remaining;
    };
    // Worked example for "not coins": doors (1 and 4) are removed, and the coin and both gold
    // coins (0, 2, 3) stay, since a gold coin matches "TestCoin". In "coins", entries 2 and 3 are
    // adjacent matches, and both must go.
    const ClassCase cases[] = {
        {"coins, with adjacent matches", {"TestCoin"}, false, {1, 4}},
        {"the derived class only", {"TestGoldCoin"}, false, {0, 1, 4}},
        {"any of two names", {"TestDoor", "TestGoldCoin"}, false, {0}},
        {"an empty list matches nothing", {}, false, {0, 1, 2, 3, 4}},
        {"not coins", {"TestCoin"}, true, {0, 2, 3}},
        {"not of an empty list: everything", {}, true, {}},
        {"names compare without case", {"testdoor"}, false, {0, 2, 3}},
    };
    for (const ClassCase& row : cases) {
        SCOPED_TRACE(row.name);
        const std::vector<NEntity*> spawned = {Spawn<TestCoin>(0, false), Spawn<TestDoor>(0, false),
                                               Spawn<TestGoldCoin>(0, false), Spawn<TestGoldCoin>(0, false),
                                               Spawn<TestDoor>(0, false)};
        // Counted in Listed() but filtered out of remaining, so the size check can prove the null
        // entry survived.
        game->GetListedEntities().insert(nullptr, 2);  // null entries are skipped, never removed
        NUtilVector<NHashedString> names;
        for (const char* name : row.classNames)
            names.push(NHashedString(name));
        if (row.notOfClasses)
            game->DestroyListedEntitiesNotOfClasses(names, false);
        else
            game->DestroyListedEntitiesOfClasses(names, false);

        std::vector<NEntity*> expected;
        for (int index : row.remaining)
            expected.push_back(spawned[index]);
        std::vector<NEntity*> remaining;
        for (NEntity* entity : Listed()) {
            if (entity != nullptr)
                remaining.push_back(entity);
        }
        EXPECT_EQ(remaining, expected);
        EXPECT_EQ(Listed().size(), expected.size() + 1) << "the null entry stays";
        // Empties the list, null entry included, so each row starts from its own five fresh
        // entities.
        game->DestroyListedEntities(false);
    }
}

TEST_F(WorldEntities, DeferredDestructionByClassMarksOnlyTheMatches)
{
    TestCoin* coin = Spawn<TestCoin>(0, true);
    TestDoor* door = Spawn<TestDoor>(0, true);
    NUtilVector<NHashedString> names;
    names.push(NHashedString("TestCoin"));
    // Deferred: nothing leaves the list yet, and only the matching coin is marked.
    game->DestroyListedEntitiesOfClasses(names, true);
    EXPECT_EQ(Listed().size(), 2u);
    EXPECT_EQ(coin->GetComponent<NDeleteComponent>()->GetDeleteState(), NDeleteComponent::DELETE_DELETE);
    EXPECT_EQ(door->GetComponent<NDeleteComponent>()->GetDeleteState(), NDeleteComponent::DELETE_NONE);
    // The complement marks the door; the coin's mark is unchanged. So one tick removes both.
    game->DestroyListedEntitiesNotOfClasses(names, true);
    EXPECT_EQ(door->GetComponent<NDeleteComponent>()->GetDeleteState(), NDeleteComponent::DELETE_DELETE);
    game->FixedTick();
    EXPECT_EQ(Listed().size(), 0u);
}

TEST_F(WorldEntities, VisibilityReachesEveryRenderableOfListedAndNamedEntities)
{
    NEntity* listed = Spawn(0, false);
    NEntity* plain = Spawn(0, false);  // no renderable component: untouched
    NEntity* named = Spawn(0, false, false);
    game->GetNamedEntities().insert(named, NHashedString("Backdrop-ish"));
    game->GetNamedEntities().insert(nullptr, NHashedString("Empty Slot"));
    NRenderable* body = AddRenderable(listed, NHashedString());
    NRenderable* shadow = AddRenderable(listed, NHashedString("Shadow"));
    NRenderable* namedBody = AddRenderable(named, NHashedString());

    // Only listed entities are hidden here. The named one keeps its renderable visible until
    // SetMappedEntitiesVisible is called.
    game->SetListedEntitiesVisible(false);
    EXPECT_FALSE(body->visible);
    EXPECT_FALSE(shadow->visible);
    EXPECT_TRUE(namedBody->visible);
    game->SetMappedEntitiesVisible(false);
    EXPECT_FALSE(namedBody->visible);

    // RevealWorld reports true and shows the listed entities' renderables again. The named entity
    // stays hidden until the mapped call below.
    EXPECT_TRUE(game->RevealWorld());
    EXPECT_TRUE(body->visible);
    EXPECT_TRUE(shadow->visible);
    // The visibility calls added no renderable component to an entity that had none.
    EXPECT_EQ(plain->GetComponent<NRenderableComponent>(), nullptr);
    game->SetMappedEntitiesVisible(true);
    EXPECT_TRUE(namedBody->visible);
}

TEST_F(WorldEntities, ImmediateDestructionOfTheMapSavesDeletesAndClearsIt)
{
    NEntity* backdrop = Spawn(20, false, false);
    const NHandle handle = backdrop->GetHandle();
    game->GetNamedEntities().insert(backdrop, NHashedString("Depth Backdrop"));
    game->GetNamedEntities().insert(nullptr, NHashedString("Nothing"));
    // The map's null slot is passed over, yet the map still ends empty. The backdrop is saved
    // under GUID 20 before it is deleted.
    game->DestroyMappedEntities(false);
    EXPECT_EQ(game->GetNamedEntities().count, 0u);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(SavedValue(20), "20");
}

TEST_F(WorldEntities, TheResetChainEmptiesTheWorld)
{
    Spawn(30, false);
    Spawn(31, true);
    // Both the listed entity and the deletable one are gone after the reload. The undeletable
    // one's GUID 30 was saved first.
    game->ReloadWorld(true);
    EXPECT_EQ(game->GetListedEntities().count, 0u);
    EXPECT_EQ(SavedValue(30), "30");

    NEntity* survivor = Spawn(32, false);
    AddRenderable(survivor, NHashedString());
    // ResetForNewGame empties the list the same way, saving GUID 32 even though the entity carries
    // a renderable.
    game->ResetForNewGame();
    EXPECT_EQ(game->GetListedEntities().count, 0u);
    EXPECT_EQ(SavedValue(32), "32");
}

TEST_F(WorldEntities, TheDepthBackdropTakesItsNewMaterialOrTheMaterialIsDeleted)
{
    int deletions = 0;
    // No backdrop at all.
    game->SetDepthBackdropMaterial(new CountedMaterial(deletions));
    // With no backdrop to take it, the game deletes the material it was handed at once.
    EXPECT_EQ(deletions, 1);
    game->SetDepthBackdropMaterial(nullptr);
    // Passing null deletes nothing, so the count stays at 1.
    EXPECT_EQ(deletions, 1);

    // A backdrop without a renderable component, then one without a default renderable.
    NEntity* backdrop = Spawn(0, false, false);
    game->GetNamedEntities().insert(backdrop, NHashedString("Depth Backdrop"));
    game->SetDepthBackdropMaterial(new CountedMaterial(deletions));
    // A backdrop without a renderable component cannot take the material either, so it is deleted.
    EXPECT_EQ(deletions, 2);
    AddRenderable(backdrop, NHashedString("Other"));
    game->SetDepthBackdropMaterial(new CountedMaterial(deletions));
    // The only renderable is named "Other", not the default one, so this material is deleted too.
    EXPECT_EQ(deletions, 3);

    // With its default renderable: the old material goes, the new one stays.
    NRenderable* quad = AddRenderable(backdrop, NHashedString());
    CountedMaterial* first = new CountedMaterial(deletions);
    game->SetDepthBackdropMaterial(first);
    EXPECT_EQ(deletions, 3);
    EXPECT_EQ(quad->material, first);
    CountedMaterial* second = new CountedMaterial(deletions);
    game->SetDepthBackdropMaterial(second);
    // Replacing the material deletes the first one, bringing the count to 4.
    EXPECT_EQ(deletions, 4);
    EXPECT_EQ(quad->material, second);
    // The test deletes the last material itself and clears the pointer. Its destructor writes to
    // deletions, a local of this test, so it must run before the test returns. The backdrop then
    // holds no pointer to it when TearDown destroys the map.
    delete second;
    quad->material = nullptr;
}

}  // namespace
