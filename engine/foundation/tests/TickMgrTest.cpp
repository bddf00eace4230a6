// Tick groups, priorities and the passes of the tick manager.

#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/TickMgr.h"

namespace {

// One visit: who, which pass ('P' PreTick, 'T' Tick), the pass's mask, the step.
struct Visit {
    std::string name;
    char pass;
    int mask;
    float step;

    bool operator==(const Visit& other) const
    {
        return name == other.name && pass == other.pass && mask == other.mask && step == other.step;
    }
};

std::ostream& operator<<(std::ostream& out, const Visit& visit)
{
    return out << visit.name << ' ' << visit.pass << visit.mask << " @" << visit.step;
}

std::vector<Visit> gVisits;

// "p5" and the like. Appended rather than "p" + std::to_string(...): GCC 12
// reports an overlap inside the standard library's insert at the front.
std::string Named(char letter, int number)
{
    std::string name(1, letter);
    name += std::to_string(number);
    return name;
}

// Records its visits; an optional action runs inside its PreTick.
template <typename Base>
class Recorder : public Base {
public:
    explicit Recorder(std::string recorderName, int priority = 0) : name(std::move(recorderName))
    {
        this->SetPriority(priority);
    }
    void PreTick(uint8_t mask, float timeStep) override
    {
        gVisits.push_back({name, 'P', mask, timeStep});
        if (onPreTick)
            onPreTick();
    }
    void Tick(uint8_t mask, float timeStep) override { gVisits.push_back({name, 'T', mask, timeStep}); }

    std::string name;
    std::function<void()> onPreTick;
};

using EngineRecorder = Recorder<NTickableEngine>;
using FixedRecorder = Recorder<NTickableGameFixed>;

// One drive of a group, as the run loop does it.
void Drive(uint8_t group, float step)
{
    NTickableManager* manager = NTickableManager::GetInstance();
    manager->Sort(group);
    manager->PreTick(group, step);
    manager->Tick(group, step);
}

// The names visited in one pass, in order.
std::vector<std::string> Names(char pass)
{
    std::vector<std::string> names;
    for (const Visit& visit : gVisits) {
        if (visit.pass == pass)
            names.push_back(visit.name);
    }
    return names;
}

}  // namespace

class TickMgrTest : public ::testing::Test {
protected:
    void SetUp() override { gVisits.clear(); }
};

TEST_F(TickMgrTest, GroupsAndMasksOfAFrame)
{
    EngineRecorder engine("engine");
    FixedRecorder fixed("fixed");
    EXPECT_EQ(engine.GetTickGroups(), 1);
    EXPECT_EQ(fixed.GetTickGroups(), 6);

    // A frame with two fixed steps: group 1, then group 2 twice, then group 4.
    Drive(TICKGROUP_ENGINE, 0.016f);
    Drive(TICKGROUP_GAME_FIXED, 0.01f);
    Drive(TICKGROUP_GAME_FIXED, 0.01f);
    Drive(TICKGROUP_GAME_FRAME, 0.02f);
    const std::vector<Visit> expected = {
        {"engine", 'P', 1, 0.016f}, {"engine", 'T', 1, 0.016f}, {"fixed", 'P', 2, 0.01f},
        {"fixed", 'T', 2, 0.01f},   {"fixed", 'P', 2, 0.01f},   {"fixed", 'T', 2, 0.01f},
        {"fixed", 'P', 4, 0.02f},   {"fixed", 'T', 4, 0.02f},
    };
    EXPECT_EQ(gVisits, expected);

    // A frame without a fixed step gives the fixed object only its mask-4 pair.
    gVisits.clear();
    Drive(TICKGROUP_ENGINE, 0.016f);
    Drive(TICKGROUP_GAME_FRAME, 0.0f);
    const std::vector<Visit> idle = {
        {"engine", 'P', 1, 0.016f}, {"engine", 'T', 1, 0.016f}, {"fixed", 'P', 4, 0.0f}, {"fixed", 'T', 4, 0.0f}};
    EXPECT_EQ(gVisits, idle);

    // A pass over several groups visits 1, 2, 4 in order with the whole mask.
    gVisits.clear();
    NTickableManager::GetInstance()->PreTick(TICKGROUP_ENGINE | TICKGROUP_GAME_FIXED | TICKGROUP_GAME_FRAME, 0.5f);
    const std::vector<Visit> all = {{"engine", 'P', 7, 0.5f}, {"fixed", 'P', 7, 0.5f}, {"fixed", 'P', 7, 0.5f}};
    EXPECT_EQ(gVisits, all);
}

TEST_F(TickMgrTest, SortedByPriorityWithFirstPassBeforeSecond)
{
    struct Case {
        std::vector<int> priorities;  // in order of construction
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{5, -1, 0}, {"p-1", "p0", "p5"}},
        {{3, 2, 1, 0}, {"p0", "p1", "p2", "p3"}},
        // Extremes must not overflow the comparison.
        {{INT_MAX, INT_MIN, 0}, {Named('p', INT_MIN), "p0", Named('p', INT_MAX)}},
    };
    for (const Case& c : cases) {
        gVisits.clear();
        std::vector<std::unique_ptr<EngineRecorder>> objects;
        for (int priority : c.priorities)
            objects.push_back(std::make_unique<EngineRecorder>(Named('p', priority), priority));
        Drive(TICKGROUP_ENGINE, 0.1f);
        EXPECT_EQ(Names('P'), c.expected);
        EXPECT_EQ(Names('T'), c.expected);
        // Every PreTick comes before every Tick.
        ASSERT_EQ(gVisits.size(), 2 * c.expected.size());
        for (size_t i = 0; i < gVisits.size(); ++i)
            EXPECT_EQ(gVisits[i].pass, i < c.expected.size() ? 'P' : 'T');
    }

    // A priority change shows at the next sort.
    gVisits.clear();
    EngineRecorder a("a", 1);
    EngineRecorder b("b", 2);
    Drive(TICKGROUP_ENGINE, 0.1f);
    b.SetPriority(0);
    gVisits.clear();
    Drive(TICKGROUP_ENGINE, 0.1f);
    EXPECT_EQ(Names('P'), (std::vector<std::string>{"b", "a"}));
}

TEST_F(TickMgrTest, SuppressedObjectsGetNeitherPass)
{
    EngineRecorder quiet("quiet");
    EngineRecorder loud("loud", 1);
    quiet.SetSuppressTick(true);
    EXPECT_TRUE(quiet.GetSuppressTick());
    Drive(TICKGROUP_ENGINE, 0.1f);
    EXPECT_EQ(Names('P'), std::vector<std::string>{"loud"});
    EXPECT_EQ(Names('T'), std::vector<std::string>{"loud"});

    quiet.SetSuppressTick(false);
    gVisits.clear();
    Drive(TICKGROUP_ENGINE, 0.1f);
    EXPECT_EQ(Names('P'), (std::vector<std::string>{"quiet", "loud"}));
}

TEST_F(TickMgrTest, ObjectAddedDuringAPassIsVisitedInIt)
{
    FixedRecorder spawner("spawner", -5);
    std::unique_ptr<FixedRecorder> spawned;
    spawner.onPreTick = [&] {
        if (!spawned)
            spawned = std::make_unique<FixedRecorder>("spawned", -100);
    };
    Drive(TICKGROUP_GAME_FIXED, 0.1f);
    // Appended at the end, so visited after the spawner although its priority
    // is lower; the next sort puts it first.
    EXPECT_EQ(Names('P'), (std::vector<std::string>{"spawner", "spawned"}));
    EXPECT_EQ(Names('T'), (std::vector<std::string>{"spawner", "spawned"}));

    gVisits.clear();
    Drive(TICKGROUP_GAME_FIXED, 0.1f);
    EXPECT_EQ(Names('P'), (std::vector<std::string>{"spawned", "spawner"}));
}

TEST_F(TickMgrTest, ObjectsRemovedDuringAPass)
{
    struct Case {
        const char* what;
        std::vector<std::string> preTicked;  // with "a" acting first
        std::vector<std::string> ticked;
        int victim;   // index into a, b, c that a's PreTick destroys
    };
    const Case cases[] = {
        // Removing the current entry moves the next one into its place: skipped.
        {"a removes itself", {"a", "c"}, {"b", "c"}, 0},
        // Removing a later entry: it is simply not visited.
        {"a removes c", {"a", "b"}, {"a", "b"}, 2},
    };
    for (const Case& c : cases) {
        gVisits.clear();
        std::unique_ptr<EngineRecorder> objects[3] = {
            std::make_unique<EngineRecorder>("a", 0), std::make_unique<EngineRecorder>("b", 1),
            std::make_unique<EngineRecorder>("c", 2)};
        NTickableManager::GetInstance()->Sort(TICKGROUP_ENGINE);
        const int victim = c.victim;
        // Destroying the acting object inside its own pass is allowed: the
        // walk does not touch it afterwards.
        objects[0]->onPreTick = [&objects, victim] { objects[victim].reset(); };
        NTickableManager::GetInstance()->PreTick(TICKGROUP_ENGINE, 0.1f);
        NTickableManager::GetInstance()->Tick(TICKGROUP_ENGINE, 0.1f);
        EXPECT_EQ(Names('P'), c.preTicked) << c.what;
        EXPECT_EQ(Names('T'), c.ticked) << c.what;
    }
}

TEST_F(TickMgrTest, RegisteringTwiceTicksTwiceUntilOneUnregister)
{
    EngineRecorder twice("twice");
    NTickableManager* manager = NTickableManager::GetInstance();
    manager->Register(&twice, TICKGROUP_ENGINE);
    manager->PreTick(TICKGROUP_ENGINE, 0.1f);
    EXPECT_EQ(Names('P'), (std::vector<std::string>{"twice", "twice"}));

    manager->Unregister(&twice, TICKGROUP_ENGINE);
    gVisits.clear();
    manager->PreTick(TICKGROUP_ENGINE, 0.1f);
    EXPECT_EQ(Names('P'), std::vector<std::string>{"twice"});

    // Unregistering from a group it is not in changes nothing.
    manager->Unregister(&twice, TICKGROUP_GAME_FRAME);
    gVisits.clear();
    manager->PreTick(TICKGROUP_ENGINE | TICKGROUP_GAME_FRAME, 0.1f);
    EXPECT_EQ(Names('P'), std::vector<std::string>{"twice"});
}

TEST_F(TickMgrTest, TickablesOutliveTheManager)
{
    auto survivor = std::make_unique<FixedRecorder>("survivor");
    NTickableManager::DestroyInstance();
    // Its destructor finds a fresh, empty manager and unregisters nothing.
    survivor.reset();

    FixedRecorder fresh("fresh");
    Drive(TICKGROUP_GAME_FRAME, 0.1f);
    EXPECT_EQ(Names('P'), std::vector<std::string>{"fresh"});
}

namespace {

// Counts the manager's priority reads: two per comparison of its sort.
long gPriorityReads = 0;

class CountingRecorder : public EngineRecorder {
public:
    using EngineRecorder::EngineRecorder;
    int GetPriority() const override
    {
        ++gPriorityReads;
        return EngineRecorder::GetPriority();
    }
};

}  // namespace

TEST_F(TickMgrTest, EqualPrioritiesTickInRegistrationOrderWhateverRandSays)
{
    // rand() state must not matter: the old pivot came from it.
    std::vector<std::unique_ptr<EngineRecorder>> objects;
    for (int i = 0; i < 40; ++i)
        objects.push_back(std::make_unique<EngineRecorder>(Named('e', i), i % 3 == 0 ? 1 : 0));
    auto expectedOrder = [&objects] {
        std::vector<std::string> order;
        for (int priority : {0, 1}) {
            for (const auto& object : objects) {
                if (object != nullptr && object->GetPriority() == priority)
                    order.push_back(object->name);
            }
        }
        return order;
    };
    for (unsigned seed : {1u, 2u, 99u}) {
        srand(seed);
        gVisits.clear();
        Drive(TICKGROUP_ENGINE, 0.1f);
        EXPECT_EQ(Names('P'), expectedOrder()) << "seed " << seed;
    }

    // A priority change, a removal and a late registration keep the rest in
    // registration order.
    objects[4]->SetPriority(1);
    objects[10].reset();
    objects.push_back(std::make_unique<EngineRecorder>("late", 0));
    gVisits.clear();
    Drive(TICKGROUP_ENGINE, 0.1f);
    EXPECT_EQ(Names('P'), expectedOrder());
}

TEST_F(TickMgrTest, SortsOnlyAfterARegistrationOrAPriorityChange)
{
    std::vector<std::unique_ptr<CountingRecorder>> objects;
    for (int i = 0; i < 1000; ++i)
        objects.push_back(std::make_unique<CountingRecorder>(Named('c', i)));
    NTickableManager* manager = NTickableManager::GetInstance();

    // 1,000 equal priorities: one pass of comparisons, far below n log2 n.
    gPriorityReads = 0;
    manager->Sort(TICKGROUP_ENGINE);
    EXPECT_GT(gPriorityReads, 0);
    EXPECT_LE(gPriorityReads / 2, 1000);

    struct Case {
        const char* what;
        std::function<void()> change;
        bool sorts;
    };
    std::unique_ptr<CountingRecorder> extra;
    const Case cases[] = {
        {"nothing changed", [] {}, false},
        {"an unregistration", [&objects] { objects[500].reset(); }, false},
        {"the same priority again", [&objects] { objects[3]->SetPriority(0); }, false},
        {"a registration", [&extra] { extra = std::make_unique<CountingRecorder>("extra"); }, true},
        {"a priority change", [&objects] { objects[7]->SetPriority(-2); }, true},
    };
    for (const Case& c : cases) {
        c.change();
        gPriorityReads = 0;
        manager->Sort(TICKGROUP_ENGINE);
        EXPECT_EQ(gPriorityReads > 0, c.sorts) << c.what;
        // A second sort right after finds the list in order.
        gPriorityReads = 0;
        manager->Sort(TICKGROUP_ENGINE);
        EXPECT_EQ(gPriorityReads, 0) << c.what;
    }
    EXPECT_EQ(manager->GetTickList(TICKGROUP_ENGINE)[0], objects[7].get());
}
