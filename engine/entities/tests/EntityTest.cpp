// Entities and components: adding, finding with alias caching, and deletion.

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/Component.h"
#include "engine/entities/Entity.h"

namespace {

// Every component constructed and destroyed, in order, so tests can tell
// "deleted once" from "deleted twice" (the sanitizer catches the second
// delete too, but this also names the component that went missing).
std::vector<const NComponent*> gConstructed;
std::vector<const NComponent*> gDestroyed;

size_t TimesDestroyed(const NComponent* component)
{
    return static_cast<size_t>(std::count(gDestroyed.begin(), gDestroyed.end(), component));
}

class TestSpatialBase : public NComponent {
    DECLARE_RTTI(TestSpatialBase, NComponent)
public:
    TestSpatialBase() { gConstructed.push_back(this); }
    ~TestSpatialBase() override { gDestroyed.push_back(this); }
};

class TestSpatial : public TestSpatialBase {
    DECLARE_RTTI(TestSpatial, TestSpatialBase)
public:
    // The owner must already be set when the hook runs.
    void OnSetOwner() override
    {
        ++setOwnerCalls;
        ownerSeenBySetOwner = GetOwner();
    }
    int setOwnerCalls = 0;
    NEntity* ownerSeenBySetOwner = nullptr;
};

class TestTimer : public NComponent {
    DECLARE_RTTI(TestTimer, NComponent)
public:
    TestTimer() { gConstructed.push_back(this); }
    ~TestTimer() override { gDestroyed.push_back(this); }
};

// Looks up a sibling through a base class while it is being deleted, which
// files a new alias in the map in the middle of the entity's deletion.
class TestLookout : public NComponent {
    DECLARE_RTTI(TestLookout, NComponent)
public:
    TestLookout() { gConstructed.push_back(this); }
    ~TestLookout() override
    {
        gDestroyed.push_back(this);
        siblingSeen = GetOwner()->GetComponent<TestSpatialBase>();
        siblingAlreadyDeleted = siblingSeen != nullptr && TimesDestroyed(siblingSeen) != 0;
    }
    static inline const NComponent* siblingSeen = nullptr;
    static inline bool siblingAlreadyDeleted = false;
};

class TestActor : public NEntity {
    DECLARE_RTTI(TestActor, NEntity)
};

// A name's id depends on what the process interned before it. These class
// names are interned as the program starts, so the order their ids give the
// components' deletion is the same whichever tests ran before.
const NHashedString gClassNamesInternedAtStart[] = {TestLookout::StaticGetClassName(),
                                                    TestSpatial::StaticGetClassName()};

}  // namespace

class EntityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gConstructed.clear();
        gDestroyed.clear();
    }
};

TEST_F(EntityTest, AddComponentCreatesOnceAndSetsTheOwnerFirst)
{
    NEntity entity;
    TestSpatial* spatial = entity.AddComponent<TestSpatial>();
    ASSERT_NE(spatial, nullptr);
    EXPECT_EQ(spatial->GetOwner(), &entity);
    EXPECT_EQ(spatial->setOwnerCalls, 1);
    EXPECT_EQ(spatial->ownerSeenBySetOwner, &entity);

    // Asking again, directly or through TryAddComponent, constructs nothing.
    EXPECT_EQ(entity.AddComponent<TestSpatial>(), spatial);
    EXPECT_EQ(entity.TryAddComponent<TestSpatial>(), spatial);
    EXPECT_EQ(spatial->setOwnerCalls, 1);
    EXPECT_EQ(gConstructed.size(), 1u);
    EXPECT_EQ(entity.GetComponentMap().count, 1u);

    // A base class is answered by the derived component already there.
    EXPECT_EQ(entity.AddComponent<TestSpatialBase>(), spatial);
    EXPECT_EQ(gConstructed.size(), 1u);

    // TryAddComponent adds what is missing.
    TestTimer* timer = entity.TryAddComponent<TestTimer>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->GetOwner(), &entity);
    EXPECT_EQ(entity.GetComponent<TestTimer>(), timer);
    EXPECT_EQ(gConstructed.size(), 2u);
}

TEST_F(EntityTest, GetComponentCachesBaseClassLookupsAsAliases)
{
    NEntity entity;
    TestSpatial* spatial = entity.AddComponent<TestSpatial>();
    TestTimer* timer = entity.AddComponent<TestTimer>();
    const NEntity::ComponentMap& map = entity.GetComponentMap();
    ASSERT_EQ(map.count, 2u);

    // No match: null, and the map does not grow.
    EXPECT_EQ(entity.GetComponent<TestLookout>(), nullptr);
    EXPECT_EQ(map.count, 2u);

    // A base-class lookup finds the derived component and files it under the
    // base class's name as well.
    EXPECT_EQ(entity.GetComponent<TestSpatialBase>(), spatial);
    EXPECT_EQ(map.count, 3u);
    EXPECT_EQ(map[TestSpatialBase::StaticGetClassName()], spatial);
    EXPECT_EQ(entity.GetComponent<TestSpatialBase>(), spatial);
    EXPECT_EQ(map.count, 3u);

    // NComponent matches every component: the first in key order (lowest
    // class-name id as a signed integer) wins.
    NComponent* expected = nullptr;
    for (NUtilMapIter<NComponent*, NHashedString> it(map); it.isValid(); it.next()) {
        expected = it.current->value;
        break;
    }
    NComponent* any = entity.GetComponent<NComponent>();
    EXPECT_EQ(any, expected);
    EXPECT_TRUE(any == spatial || any == timer);
    EXPECT_EQ(map.count, 4u);
    EXPECT_EQ(map[NComponent::StaticGetClassName()], any);
}

TEST_F(EntityTest, DestroyingAnEntityDeletesEachComponentOnce)
{
    auto entity = std::make_unique<TestActor>();
    TestSpatial* spatial = entity->AddComponent<TestSpatial>();
    TestTimer* timer = entity->AddComponent<TestTimer>();
    // Two extra names for the components: four entries, two components.
    ASSERT_EQ(entity->GetComponent<TestSpatialBase>(), spatial);
    ASSERT_NE(entity->GetComponent<NComponent>(), nullptr);
    ASSERT_EQ(entity->GetComponentMap().count, 4u);

    const NHandle entityHandle = entity->GetHandle();
    const NHandle spatialHandle = spatial->GetHandle();
    const NHandle timerHandle = timer->GetHandle();
    ASSERT_EQ(spatialHandle.Get(), spatial);

    entity.reset();
    EXPECT_EQ(gDestroyed.size(), 2u);
    EXPECT_EQ(TimesDestroyed(spatial), 1u);
    EXPECT_EQ(TimesDestroyed(timer), 1u);
    EXPECT_EQ(entityHandle.Get(), nullptr);
    EXPECT_EQ(spatialHandle.Get(), nullptr);
    EXPECT_EQ(timerHandle.Get(), nullptr);
}

TEST_F(EntityTest, DeleteComponentsKeepsTheEntity)
{
    NEntity entity;
    // The version moves with every change a kept pointer must see, and only then.
    uint32_t version = entity.GetComponentsVersion();
    entity.AddComponent<TestSpatial>();
    EXPECT_NE(entity.GetComponentsVersion(), version);
    version = entity.GetComponentsVersion();
    entity.GetComponent<TestSpatialBase>();
    entity.AddComponent<TestSpatial>();
    EXPECT_EQ(entity.GetComponentsVersion(), version);
    entity.DeleteComponents();
    EXPECT_NE(entity.GetComponentsVersion(), version);
    EXPECT_EQ(gDestroyed.size(), 1u);
    EXPECT_EQ(entity.GetComponentMap().count, 0u);
    EXPECT_EQ(entity.GetComponent<TestSpatial>(), nullptr);
    EXPECT_EQ(entity.GetHandle().Get(), &entity);

    // The emptied entity takes components again and deletes them once more.
    entity.AddComponent<TestTimer>();
    entity.DeleteComponents();
    EXPECT_EQ(gDestroyed.size(), 2u);

    // An entity without components only gives up its handle.
    auto bare = std::make_unique<NEntity>();
    const NHandle bareHandle = bare->GetHandle();
    bare.reset();
    EXPECT_EQ(bareHandle.Get(), nullptr);
    EXPECT_EQ(gDestroyed.size(), 2u);
}

TEST_F(EntityTest, ComponentsMayLookUpSiblingsWhileBeingDeleted)
{
    // Several components so the map rebalances when the lookout files its
    // alias mid-deletion; the sanitizer reports any use of a freed node or
    // component.
    auto entity = std::make_unique<NEntity>();
    TestSpatial* spatial = entity->AddComponent<TestSpatial>();
    entity->AddComponent<TestTimer>();
    entity->AddComponent<TestLookout>();
    TestLookout::siblingSeen = nullptr;
    TestLookout::siblingAlreadyDeleted = false;
    // The case needs the lookout deleted before the spatial component, that
    // is, its class name's id ordered first.
    ASSERT_LT(TestLookout::StaticGetClassName(), TestSpatial::StaticGetClassName());
    ASSERT_EQ(entity->GetComponentMap().count, 3u);

    entity.reset();
    EXPECT_EQ(gDestroyed.size(), 3u);
    for (const NComponent* component : gConstructed)
        EXPECT_EQ(TimesDestroyed(component), 1u);
    // The lookout found the spatial component, still alive, through its base.
    EXPECT_EQ(TestLookout::siblingSeen, spatial);
    EXPECT_FALSE(TestLookout::siblingAlreadyDeleted);
}

TEST_F(EntityTest, ClassChains)
{
    NEntity entity;
    TestActor actor;
    TestTimer* timer = entity.AddComponent<TestTimer>();

    struct Case {
        const NRTTIBase* object;
        const char* name;
        bool expected;
    };
    const Case cases[] = {
        {&entity, "NEntity", true},    {&entity, "NRTTIBase", true}, {&entity, "NComponent", false},
        {&actor, "NEntity", true},     {&actor, "TestActor", true},  {&actor, "NComponent", false},
        {timer, "NComponent", true},   {timer, "NRTTIBase", true},   {timer, "NEntity", false},
        {timer, "TestTimer", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.object->IsA(NHashedString(c.name)), c.expected) << c.name;

    EXPECT_EQ(Cast<NEntity>(static_cast<NRTTIBase*>(timer)), nullptr);
    EXPECT_EQ(Cast<NEntity>(static_cast<NRTTIBase*>(&actor)), &actor);
    EXPECT_STREQ(NEntity::StaticGetClassName().GetString(), "NEntity");
    EXPECT_STREQ(NComponent::StaticGetClassName().GetString(), "NComponent");
}
