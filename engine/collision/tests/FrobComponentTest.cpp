// The frob search and hand-over in a real collision world: the acting
// entity's probe sphere sweeps along its facing, only the first candidate
// counts, both sides may veto, and a frobbed target runs its hook and its
// "OnFrobbed" event.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/FrobComponent.h"
#include "engine/entities/FacingComponent.h"
#include "engine/entities/tests/WorldTestSupport.h"

namespace {

using namespace qvtest;

// Globals, because the callbacks are plain functions; SetUp resets all four.
std::vector<std::string> gCalls;
bool gAnswer = true;

// Records the order in which the vetoes are asked and answers with the shared gAnswer.
bool NoteCanFrob(NEntity*, NHandle)
{
    gCalls.push_back("CanFrob");
    return gAnswer;
}

bool NoteCanBeFrobbedBy(NEntity*, NHandle)
{
    gCalls.push_back("CanBeFrobbedBy");
    return gAnswer;
}

NEntity* gFrobbedOwner = nullptr;
uint32_t gFrobber = 0;

// Keeps the frobbed owner and the frobber's id for the test to check.
void NoteFrobbed(NEntity* owner, NHandle frobber)
{
    gFrobbedOwner = owner;
    gFrobber = frobber.GetId();
}

// A hook that destroys the frobbed entity at once, as game code may.
std::function<void(NEntity*)> gDestroyOwner;

// Forwards to gDestroyOwner, so a plain function callback can run a lambda that captures the
// fixture.
void DestroyFrobbed(NEntity* owner, NHandle)
{
    gDestroyOwner(owner);
}

class FrobTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        gCalls.clear();
        gAnswer = true;
        gFrobbedOwner = nullptr;
        gFrobber = 0;
    }

    // An actor at the origin with a probe sphere of radius 1 under the null
    // name, looking 20 units ahead.
    NEntity* BuildActor(int32_t facing)
    {
        // The body is a sphere of radius 1 at the origin, with Facing and Frob added.
        NEntity* actor = BuildBody(NVec3(), 1.0f, {ComponentNode("Facing"), ComponentNode("Frob")});
        actor->GetComponent<NFacingComponent>()->facing = facing;
        Frob(actor)->sweepDistance = 20.0f;
        return actor;
    }

    NEntity* BuildTarget(float x, bool frobbable, std::initializer_list<const char*> events = {})
    {
        if (!frobbable)
            return BuildBody(NVec3(x, 0.0f, 0.0f), 1.0f);
        // The listed event names go into the Frob node, so the component has them as events.
        return BuildBody(NVec3(x, 0.0f, 0.0f), 1.0f, {ComponentNode("Frob", {}, EventNodes(events))});
    }

    static NFrobComponent* Frob(NEntity* entity) { return entity->GetComponent<NFrobComponent>(); }
};

TEST_F(FrobTest, OnlyTheFirstCandidateCountsAndTheFacingAimsTheSweep)
{
    struct Case {
        const char* what;
        int32_t facing;
        float nearX;
        bool nearFrobbable;
        // The far one stands at nearX + 6, well inside the 20-unit sweep.
        bool withFar;  // a frobbable one 6 units behind the near one
        bool found;
    };
    const Case cases[] = {
        {"frobbable ahead", NFacingComponent::FACING_RIGHT, 6.0f, true, false, true},
        {"frobbable to the left", NFacingComponent::FACING_LEFT, -6.0f, true, false, true},
        {"behind the actor", NFacingComponent::FACING_LEFT, 6.0f, true, false, false},
        {"beyond the sweep", NFacingComponent::FACING_RIGHT, 25.0f, true, false, false},
        {"not frobbable, a frobbable one behind it", NFacingComponent::FACING_RIGHT, 6.0f, false, true, false},
        {"facing none: a zero-length sweep", NFacingComponent::FACING_NONE, 6.0f, true, false, false},
        {"facing 7 counts as none", 7, 6.0f, true, false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        NEntity* actor = BuildActor(row.facing);
        NEntity* nearTarget = BuildTarget(row.nearX, row.nearFrobbable);
        // With a body that cannot be frobbed in front of it, the far frobbable target must not be
        // chosen.
        NEntity* farTarget = row.withFar ? BuildTarget(row.nearX + 6.0f, true) : nullptr;
        Frob(actor)->UpdateTarget();
        EXPECT_EQ(Frob(actor)->GetFrobTarget(), row.found ? nearTarget->GetHandle() : NHandle());
        EXPECT_EQ(Spatial(actor)->GetCurrentState().position.x, 0.0f) << "the search moves nothing";
        Destroy(actor);
        Destroy(nearTarget);
        if (farTarget != nullptr)
            Destroy(farTarget);
    }
}

TEST_F(FrobTest, WhenTheSweepMeetsNothingWhatTheProbeOverlapsIsTheCandidate)
{
    // Boxes, which overlap one another where they stand.
    NEntity* actor = BuildBox(NVec3(), NVec3(1.0f, 1.0f, 1.0f), {}, {}, {ComponentNode("Facing"), ComponentNode("Frob")});
    NEntity* target = BuildBox(NVec3(1.5f, 0.0f, 0.0f), NVec3(1.0f, 1.0f, 1.0f), {}, {}, {ComponentNode("Frob")});
    Frob(actor)->UpdateTarget();
    EXPECT_EQ(Frob(actor)->GetFrobTarget(), target->GetHandle()) << "facing none: a sweep of no length";
    // At y = 5 the boxes are apart, so nothing overlaps and the target clears.
    Place(target, NVec3(0.0f, 5.0f, 0.0f));
    Frob(actor)->UpdateTarget();
    EXPECT_EQ(Frob(actor)->GetFrobTarget(), NHandle());
}

TEST_F(FrobTest, EitherVetoLeavesNoTargetAndAFailedSearchClearsTheOldOne)
{
    NEntity* actor = BuildActor(NFacingComponent::FACING_RIGHT);
    NEntity* target = BuildTarget(6.0f, true);
    Frob(actor)->SetCanFrobCallback(NoteCanFrob);
    Frob(target)->SetCanBeFrobbedByCallback(NoteCanBeFrobbedBy);

    Frob(actor)->UpdateTarget();
    EXPECT_EQ(Frob(actor)->GetFrobTarget(), target->GetHandle());
    // The actor is asked first, then the target.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"CanFrob", "CanBeFrobbedBy"}));

    gAnswer = false;
    gCalls.clear();
    Frob(actor)->UpdateTarget();
    EXPECT_EQ(Frob(actor)->GetFrobTarget(), NHandle()) << "the actor's veto";
    // The actor's veto ends the search before the target is asked.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"CanFrob"}));

    Frob(actor)->SetCanFrobCallback(nullptr);
    gCalls.clear();
    Frob(actor)->UpdateTarget();
    EXPECT_EQ(Frob(actor)->GetFrobTarget(), NHandle()) << "the target's veto";
    EXPECT_EQ(gCalls, (std::vector<std::string>{"CanBeFrobbedBy"}));

    // A probe name the actor has no primitive for finds nothing.
    Frob(target)->SetCanBeFrobbedByCallback(nullptr);
    // The actor's probe sphere is under the null name, so this name matches none of its
    // primitives.
    Frob(actor)->sweepPrimitiveName = NHashedString("FrobSweep");
    Frob(actor)->UpdateTarget();
    EXPECT_EQ(Frob(actor)->GetFrobTarget(), NHandle());
}

TEST_F(FrobTest, AFrobRunsTheTargetsHookAndEventAndAnswersWhetherTheTargetLives)
{
    NEntity* actor = BuildActor(NFacingComponent::FACING_RIGHT);
    NEntity* silent = BuildTarget(6.0f, true);
    Frob(silent)->SetOnFrobbedCallback(NoteFrobbed);

    // Frob without a found target returns false.
    EXPECT_FALSE(Frob(actor)->Frob()) << "no target yet";
    Frob(actor)->UpdateTarget();
    ASSERT_EQ(Frob(actor)->GetFrobTarget(), silent->GetHandle());
    EXPECT_TRUE(Frob(actor)->Frob()) << "no \"OnFrobbed\" event, still a frob";
    EXPECT_EQ(gFrobbedOwner, silent);
    // The hook gets the acting entity's handle.
    EXPECT_EQ(gFrobber, actor->GetHandle().GetId());
    // events is the fixture's record of events sent.
    EXPECT_TRUE(events.empty());
    Destroy(silent);

    NEntity* talker = BuildTarget(6.0f, true, {"OnFrobbed"});
    Frob(actor)->UpdateTarget();
    ASSERT_EQ(Frob(actor)->GetFrobTarget(), talker->GetHandle());
    EXPECT_TRUE(Frob(actor)->Frob());
    // Self is the target's frob component, other the frobbing entity.
    EXPECT_EQ(events, (std::vector<EventRecord>{
                          {"OnFrobbed", Frob(talker)->GetHandle().GetId(), actor->GetHandle().GetId()}}));

    // A target that lost its frob component is not frobbed; one that is gone
    // is no target at all.
    Destroy(talker);
    // The talker is destroyed, so the stale target handle gives false and no event is sent.
    EXPECT_FALSE(Frob(actor)->Frob());
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(FrobTest, AHookThatDestroysItsTargetEndsTheFrobThere)
{
    NEntity* actor = BuildActor(NFacingComponent::FACING_RIGHT);
    NEntity* fragile = BuildTarget(6.0f, true, {"OnFrobbed"});
    // Captures the fixture so the hook can call Destroy.
    gDestroyOwner = [this](NEntity* owner) { Destroy(owner); };
    Frob(fragile)->SetOnFrobbedCallback(DestroyFrobbed);
    Frob(actor)->UpdateTarget();
    ASSERT_EQ(Frob(actor)->GetFrobTarget(), fragile->GetHandle());

    // The hook destroys the target before the event would go, so Frob reports that it is gone.
    EXPECT_FALSE(Frob(actor)->Frob()) << "the target is gone";
    EXPECT_TRUE(events.empty()) << "no event of a component that is gone";
    // Clears the lambda that captured this fixture, so no later test holds it.
    gDestroyOwner = nullptr;
}

}  // namespace
