#pragma once
// NSteamworks: the engine's one entry point to an online platform service
// (achievements, statistics, leaderboards). This build has no service behind
// it: every operation does nothing, reports no success and no data, and never
// calls a callback it is given, so only local results ever show.
//
// One object per process, created by GetInstance and deleted by
// DestroyInstance in the shutdown order. Main thread only.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"

// Called when a leaderboard download completes, with the caller's context.
typedef void (*NLeaderboardDownloadCallback)(void* context);

// Hears the achievement calls that no service answers here, so that the
// game's evaluation can be checked.
class NSteamworksListener {
public:
    virtual ~NSteamworksListener() = default;
    virtual void OnRegisterAchievement(const NHashedString&) {}
    virtual void OnUnlockAchievement(const NHashedString&) {}
};

class NSteamworks {
public:
    static NSteamworks* GetInstance();
    static void DestroyInstance();
    // Not owned; null for none. Outlives the object: a new one hears it too.
    static void SetListener(NSteamworksListener* listener);

    void Init();
    // Once per frame.
    void Update();
    // Returns whether the service shut down; always false.
    bool Shutdown();

    void RegisterAchievements(const NHashedString& achievementId);
    // Returns whether the achievement was unlocked; always false.
    bool UnlockAchievement(const NHashedString& achievementId);
    void ResetAchievements();
    // Empties names and adds nothing.
    void GetAchievementNames(NUtilVector<NString>& names);

    void UploadLeaderboardScore(const NHashedString& boardId, int32_t score, const NUtilVector<int>& details,
                                const NString& fileName, const void* data, uint32_t dataSize);
    // The callback is never called.
    void DownloadLeaderboardEntries(const NHashedString& boardId, NLeaderboardDownloadCallback callback,
                                    void* context);

private:
    NSteamworks();
    ~NSteamworks();
    NSteamworks(const NSteamworks&) = delete;
    NSteamworks& operator=(const NSteamworks&) = delete;
};
