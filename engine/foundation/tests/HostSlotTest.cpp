// A host slot and a host handed in for its own life: the default answers
// until a host is handed in, a host derived from the default changes only the
// answers it overrides, and once it is gone the default answers again.

#include <gtest/gtest.h>

#include "engine/foundation/HostSlot.h"
#include "engine/foundation/InstalledHost.h"

class SlotTestHost : public NHostSlot<SlotTestHost> {
public:
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;

protected:
    ~SlotTestHost() = default;
};
template <> NHostSlot<SlotTestHost>::Slot NHostSlot<SlotTestHost>::slot;

class DefaultSlotTestHost : public SlotTestHost {
public:
    int GetWidth() const override { return 1; }
    int GetHeight() const override { return 2; }
};

namespace {

DefaultSlotTestHost gDefaultSlotTestHost;

class WideHost : public NInstalledHost<DefaultSlotTestHost> {
public:
    int GetWidth() const override { return 640; }
};

}  // namespace

template <> NHostSlot<SlotTestHost>::Slot NHostSlot<SlotTestHost>::slot = {&gDefaultSlotTestHost,
                                                                           &gDefaultSlotTestHost};

TEST(HostSlotTest, AnInstalledHostChangesItsOwnAnswersForItsLife)
{
    EXPECT_EQ(&SlotTestHost::Get(), &gDefaultSlotTestHost);
    {
        WideHost wide;
        EXPECT_EQ(&SlotTestHost::Get(), &wide);
        EXPECT_EQ(SlotTestHost::Get().GetWidth(), 640);
        EXPECT_EQ(SlotTestHost::Get().GetHeight(), 2) << "the default's answer";
    }
    EXPECT_EQ(&SlotTestHost::Get(), &gDefaultSlotTestHost);
}

TEST(HostSlotTest, OnlyTheHostHandedInIsWithdrawn)
{
    DefaultSlotTestHost first;
    DefaultSlotTestHost second;
    SlotTestHost::Install(&first);
    SlotTestHost::Withdraw(&second);
    EXPECT_EQ(&SlotTestHost::Get(), &first) << "another host's withdrawal leaves the slot alone";
    {
        WideHost wide;
        EXPECT_EQ(&SlotTestHost::Get(), &wide);
    }
    EXPECT_EQ(&SlotTestHost::Get(), &gDefaultSlotTestHost) << "a host's end puts the default back";
    SlotTestHost::Install(&first);
    SlotTestHost::Install(nullptr);
    EXPECT_EQ(&SlotTestHost::Get(), &gDefaultSlotTestHost);
}
