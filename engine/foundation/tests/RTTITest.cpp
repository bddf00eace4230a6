// Class names, IsA, Cast and handles of the object model.

#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/RTTI.h"

namespace {

class TestShape : public NRTTIBase {
    DECLARE_RTTI(TestShape, NRTTIBase)
};

class TestCircle : public TestShape {
    DECLARE_RTTI(TestCircle, TestShape)
};

class TestUnrelated : public NRTTIBase {
    DECLARE_RTTI(TestUnrelated, NRTTIBase)
};

// A second, non-RTTI base placed first, so the NRTTIBase part does not sit at
// the start of the object and Cast has to adjust the pointer.
struct TestOtherBase {
    virtual ~TestOtherBase() = default;
    int padding[4] = {};
};

class TestMixed : public TestOtherBase, public TestCircle {
    DECLARE_RTTI(TestMixed, TestCircle)
};

}  // namespace

TEST(RTTI, IsAFollowsTheClassChain)
{
    const TestShape shape;
    const TestCircle circle;
    const TestMixed mixed;
    const TestUnrelated unrelated;

    struct Case {
        const NRTTIBase* object;
        const char* name;
        bool expected;
    };
    const Case cases[] = {
        {&circle, "TestCircle", true},
        {&circle, "TestShape", true},
        {&circle, "NRTTIBase", true},
        {&circle, "testcircle", true},  // names are interned without case
        {&circle, "TESTSHAPE", true},
        {&circle, "TestMixed", false},  // a derived class
        {&circle, "TestUnrelated", false},
        {&circle, "NoSuchClass", false},
        {&shape, "TestShape", true},
        {&shape, "TestCircle", false},
        {&mixed, "TestMixed", true},
        {&mixed, "TestCircle", true},
        {&mixed, "TestShape", true},
        {&mixed, "NRTTIBase", true},
        {&unrelated, "TestShape", false},
        {&unrelated, "NRTTIBase", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.object->IsA(NHashedString(c.name)), c.expected) << c.name;

    EXPECT_TRUE(TestCircle::StaticIsA(NHashedString("TestShape")));
    EXPECT_FALSE(NRTTIBase::StaticIsA(NHashedString("TestShape")));
}

TEST(RTTI, ClassNamesAreTheDynamicClass)
{
    const TestMixed mixed;
    const NRTTIBase* asRoot = &mixed;
    EXPECT_EQ(asRoot->GetClassName(), NHashedString("TestMixed"));
    EXPECT_STREQ(asRoot->GetClassName().GetString(), "TestMixed");
    EXPECT_EQ(TestShape::StaticGetClassName(), NHashedString("testshape"));
    EXPECT_STREQ(NRTTIBase::StaticGetClassName().GetString(), "NRTTIBase");
}

TEST(RTTI, CastAnswersNullOnAMismatch)
{
    TestShape shape;
    TestCircle circle;
    TestMixed mixed;
    TestUnrelated unrelated;

    EXPECT_EQ(Cast<TestShape>(static_cast<NRTTIBase*>(nullptr)), nullptr);
    EXPECT_EQ(Cast<TestCircle>(static_cast<NRTTIBase*>(&shape)), nullptr);
    EXPECT_EQ(Cast<TestShape>(static_cast<NRTTIBase*>(&unrelated)), nullptr);
    EXPECT_EQ(Cast<TestUnrelated>(static_cast<NRTTIBase*>(&circle)), nullptr);

    EXPECT_EQ(Cast<TestShape>(static_cast<NRTTIBase*>(&circle)), &circle);
    EXPECT_EQ(Cast<TestCircle>(static_cast<NRTTIBase*>(&circle)), &circle);

    // The root part of a TestMixed lies past its other base: the cast must
    // land on the start of the whole object, not on the root part.
    NRTTIBase* mixedRoot = &mixed;
    ASSERT_NE(static_cast<void*>(mixedRoot), static_cast<void*>(&mixed));
    EXPECT_EQ(Cast<TestMixed>(mixedRoot), &mixed);
    EXPECT_EQ(Cast<TestMixed>(static_cast<const NRTTIBase*>(mixedRoot)), &mixed);
    // GCC 12's optimiser knows `circle` is a TestCircle and reports the
    // adjustment to a TestMixed as outside it (-Warray-bounds), though Cast
    // only adjusts once IsA has said the object is a TestMixed, which it is not.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    EXPECT_EQ(Cast<TestMixed>(static_cast<NRTTIBase*>(&circle)), nullptr);
#pragma GCC diagnostic pop
}

TEST(Handle, ResolvesWhileTheObjectLivesAndNeverAfter)
{
    auto circle = std::make_unique<TestCircle>();
    const NHandle handle = circle->GetHandle();
    const NHandle copy = handle;
    EXPECT_NE(handle.GetId(), 0u);
    EXPECT_EQ(handle.Get(), circle.get());
    EXPECT_EQ(NHandle(handle.GetId()).Get(), circle.get());
    EXPECT_EQ(NHandleTable::GetInstance()->Lookup(handle.GetId()), circle.get());

    circle.reset();
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(NHandleTable::GetInstance()->Lookup(handle.GetId()), nullptr);

    // A later object gets a fresh, higher id: the stale handle stays dead.
    const TestShape later;
    EXPECT_GT(later.GetHandle().GetId(), handle.GetId());
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(later.GetHandle().Get(), &later);
}

TEST(Handle, NullAndUnknownIdsResolveToNothing)
{
    const TestShape live;
    const uint32_t countBefore = NHandleTable::GetInstance()->GetCount();

    EXPECT_EQ(NHandle().GetId(), 0u);
    EXPECT_EQ(NHandle().Get(), nullptr);
    EXPECT_EQ(NHandle(0).Get(), nullptr);
    EXPECT_EQ(NHandle(0xFFFFFFF0u).Get(), nullptr);
    EXPECT_EQ(NHandleTable::GetInstance()->Lookup(live.GetHandle().GetId() + 1000), nullptr);

    // Looking up and unregistering ids the table lacks inserts nothing.
    NHandleTable::GetInstance()->Unregister(NHandle(0xFFFFFFF0u));
    EXPECT_EQ(NHandleTable::GetInstance()->GetCount(), countBefore);
    EXPECT_EQ(live.GetHandle().Get(), &live);
}

TEST(Handle, EveryObjectIsRegisteredForExactlyItsLifetime)
{
    const uint32_t countBefore = NHandleTable::GetInstance()->GetCount();
    std::vector<std::unique_ptr<NRTTIBase>> objects;
    objects.push_back(std::make_unique<TestShape>());
    objects.push_back(std::make_unique<TestMixed>());
    objects.push_back(std::make_unique<TestUnrelated>());
    EXPECT_EQ(NHandleTable::GetInstance()->GetCount(), countBefore + 3);

    // Consecutive ids in order of construction, whatever the class.
    EXPECT_EQ(objects[1]->GetHandle().GetId(), objects[0]->GetHandle().GetId() + 1);
    EXPECT_EQ(objects[2]->GetHandle().GetId(), objects[0]->GetHandle().GetId() + 2);

    objects.erase(objects.begin() + 1);
    EXPECT_EQ(NHandleTable::GetInstance()->GetCount(), countBefore + 2);
    objects.clear();
    EXPECT_EQ(NHandleTable::GetInstance()->GetCount(), countBefore);
}

// Ids count from 1 in a run. The check needs a fresh process: the
// "threadsafe" style runs the statement in a newly started copy of the
// program, where nothing has registered yet.
TEST(HandleDeathTest, IdsStartAtOneInARun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = true;
            auto first = std::make_unique<TestShape>();
            auto second = std::make_unique<TestUnrelated>();
            ok = ok && first->GetHandle().GetId() == 1 && second->GetHandle().GetId() == 2;
            first.reset();
            const TestCircle third;
            ok = ok && third.GetHandle().GetId() == 3;  // 1 is not handed out again
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Handle, ObjectsOutliveTheTableAtShutdown)
{
    auto survivor = std::make_unique<TestCircle>();
    const NHandle handle = survivor->GetHandle();

    NHandleTable::SetTeardown(true);
    NHandleTable::DestroyInstance();
    EXPECT_EQ(NHandleTable::GetInstance(), nullptr);

    // Destroying an object, resolving a handle or making a handle after the
    // table went neither fails nor brings the table back.
    survivor.reset();
    EXPECT_EQ(handle.Get(), nullptr);
    { const NHandle made(handle.GetId()); }
    const TestShape lateObject;
    EXPECT_EQ(lateObject.GetHandle().GetId(), 0u);
    EXPECT_EQ(NHandleTable::GetInstance(), nullptr);

    // Later tests in this process get a fresh table.
    NHandleTable::SetTeardown(false);
    ASSERT_NE(NHandleTable::GetInstance(), nullptr);
    EXPECT_EQ(NHandleTable::GetInstance()->GetCount(), 0u);
    EXPECT_EQ(handle.Get(), nullptr);
}
