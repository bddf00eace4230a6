// The online-services interface answers nothing.

#include <gtest/gtest.h>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Steamworks.h"

namespace {

// Counts how often the download callback runs, through the int that context points to.
void CountCall(void* context) {
    ++*static_cast<int*>(context);
}

TEST(SteamworksTest, ReportsNoSuccessAndNoData) {
    NSteamworks* service = NSteamworks::GetInstance();
    ASSERT_NE(service, nullptr);
    // Both calls must return the same instance.
    EXPECT_EQ(NSteamworks::GetInstance(), service);
    service->Init();
    service->Update();

    const NHashedString achievement("ACH_GEMS_1");
    service->RegisterAchievements(achievement);
    EXPECT_FALSE(service->UnlockAchievement(achievement));
    service->ResetAchievements();

    NUtilVector<NString> names;
    names.push(NString("stale"));
    // The call empties the vector, so the stale entry must not survive.
    service->GetAchievementNames(names);
    EXPECT_EQ(names.count, 0u);

    int calls = 0;
    NUtilVector<int> details;
    details.push(3);
    const char data[4] = {1, 2, 3, 4};
    service->UploadLeaderboardScore(NHashedString("Course1"), 12345, details, NString("Course1.qgd"), data,
                                    sizeof(data));
    service->DownloadLeaderboardEntries(NHashedString("Course1"), CountCall, &calls);
    // Update runs again after the download request, and the callback still must not fire.
    service->Update();
    EXPECT_EQ(calls, 0);

    EXPECT_FALSE(service->Shutdown());
    // Destroys the instance, so later tests start without it.
    NSteamworks::DestroyInstance();
}

}  // namespace
