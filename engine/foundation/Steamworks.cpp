// The online-services interface without a back end (see Steamworks.h).

#include "engine/foundation/Steamworks.h"

namespace {
// Set by the first GetInstance and cleared by DestroyInstance, so a GetInstance after
// DestroyInstance builds a fresh object.
NSteamworks* gSteamworks = nullptr;
// Kept apart from the object and left set by DestroyInstance, so a listener set once is heard by
// every later instance too.
NSteamworksListener* gListener = nullptr;
}

NSteamworks* NSteamworks::GetInstance() {
    if (!gSteamworks)
        gSteamworks = new NSteamworks();
    return gSteamworks;
}

void NSteamworks::DestroyInstance() {
    delete gSteamworks;
    gSteamworks = nullptr;
}

void NSteamworks::SetListener(NSteamworksListener* listener) {
    gListener = listener;
}

NSteamworks::NSteamworks() {}
NSteamworks::~NSteamworks() {}

void NSteamworks::Init() {}
void NSteamworks::Update() {}

// No service is running, so there is nothing to shut down and the answer is false.
bool NSteamworks::Shutdown() {
    return false;
}

void NSteamworks::RegisterAchievements(const NHashedString& achievementId) {
    if (gListener != nullptr)
        gListener->OnRegisterAchievement(achievementId);
}

// The listener, when one is set, hears the call. The answer stays false either way, so game code
// never sees an unlock.
bool NSteamworks::UnlockAchievement(const NHashedString& achievementId) {
    if (gListener != nullptr)
        gListener->OnUnlockAchievement(achievementId);
    return false;
}

void NSteamworks::ResetAchievements() {}

void NSteamworks::GetAchievementNames(NUtilVector<NString>& names) {
    names.free();
}

void NSteamworks::UploadLeaderboardScore(const NHashedString&, int32_t, const NUtilVector<int>&, const NString&,
                                         const void*, uint32_t) {}

void NSteamworks::DownloadLeaderboardEntries(const NHashedString&, NLeaderboardDownloadCallback, void*) {}
