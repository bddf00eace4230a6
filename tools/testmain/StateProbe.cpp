// A test program whose tests each leave one piece of the engine's
// process-wide state behind: the state guard must fail each of them by name
// (all but the bare core, which it only takes away) and put the state right,
// so the last test starts as it would alone (CheckStateGuard.cmake reads the
// output).

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/LogicActions.h"
#include "engine/foundation/Core.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"

namespace {

// Stands in for a game object: any core that is not the bare one.
class ProbeGame : public NCore {};

const NHashedString gStaticName("StateProbeStaticName");

NDefinedComponent* CreateNothing(NEntity*, const NHashedString&) { return nullptr; }
bool TakeEveryAction(const NHashedString&, const NUtilVector<NString>&, NHandle, NHandle) { return true; }

TEST(StateProbe, LeavesABareCore)
{
    ASSERT_NE(NCore::GetInstance(), nullptr);
}

TEST(StateProbe, LeavesAGameObject)
{
    EXPECT_EQ(NCore::PeekInstance(), nullptr) << "the bare core before was not taken away";
    NCore::SetInstance(new ProbeGame);
}

TEST(StateProbe, LeavesTheQuitFlag)
{
    NCore::SetQuitting(true);
}

TEST(StateProbe, LeavesTheHandleTableTornDown)
{
    NHandleTable::SetTeardown(true);
}

TEST(StateProbe, DestroysTheNameTable)
{
    NHashedString::DestroyHashedStringTable();
}

TEST(StateProbe, LeavesAComponentCreator)
{
    RegisterComponentCreator(CreateNothing);
}

TEST(StateProbe, LeavesAHandlerAndAQueuedAction)
{
    RegisterLogicActionHandler(TakeEveryAction);
    QueueLogicAction(NString("anything"), NHandle(), NHandle());
}

TEST(StateProbe, ChangesAVariable)
{
    setenv("QV_RESOURCE_DIR", "/nowhere", 1);
}

TEST(StateProbe, StartsAsIfAlone)
{
    EXPECT_EQ(NCore::PeekInstance(), nullptr);
    EXPECT_FALSE(NCore::IsQuitting());
    EXPECT_FALSE(NHandleTable::IsTearingDown());
    EXPECT_EQ(getenv("QV_RESOURCE_DIR"), nullptr);
    EXPECT_EQ(GetComponentCreatorCount(), 0u);
    EXPECT_EQ(GetLogicActionHandlerCount(), 0u);
    EXPECT_EQ(GetQueuedLogicActionCount(), 0u);
    // The static name was lost with the table it was made in; that is why
    // destroying the table is a failure.
    EXPECT_STRNE(gStaticName.GetString(), "StateProbeStaticName");
    EXPECT_STREQ(NHashedString("StateProbeFreshName").GetString(), "StateProbeFreshName");
}

}  // namespace
