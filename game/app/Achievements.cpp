// The game's achievements: the ids declared to the online-services interface
// in their fixed order, and their evaluation from the player's progress. The
// evaluation keeps no state: every call tests every condition and unlocks
// whatever holds; unlocking twice is the service's concern.

#include "engine/entities/DataComponent.h"
#include "engine/foundation/Steamworks.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGame.h"
#include "game/modes/CoffeeComponent.h"
#include "game/modes/RandomizerComponent.h"
#include "game/modes/SpeedrunComponent.h"

namespace {

// Declaration order.
enum AchievementId {
    ACH_GEMS_1,
    ACH_GEMS_2,
    ACH_GEMS_3,
    ACH_GEMS_4,
    ACH_GEMS_5,
    ACH_HEARTS,
    ACH_DREAMS_1,
    ACH_DREAMS_2,
    ACH_DREAMS_3,
    ACH_DREAMS_4,
    ACH_DREAMS_5,
    ACH_PU_AURARED,
    ACH_PU_AURABLUE,
    ACH_PU_BOOTS,
    ACH_PU_GLOVES,
    ACH_PU_BADGE,
    ACH_PU_SNORKEL,
    ACH_PU_TOXICSUIT,
    ACH_PU_KEY,
    ACH_PU_PENDANT,
    ACH_PU_MASK,
    ACH_PU_ARCPASS,
    ACH_PU_STYXPASS,
    ACH_DIED,
    ACH_WONGAME,
    ACH_SECRETQUEST_1,
    ACH_SECRETQUEST_2,
    ACH_SECRETQUEST_3,
    ACH_PU_COFFEE,
    ACH_SPEEDRUN_1,
    ACH_SPEEDRUN_2,
    ACH_SPEEDRUN_GHOST,
    ACH_WONGAME_RANDO,
    kAchievementCount
};

const char* const kAchievementNames[kAchievementCount] = {
    "ACH_GEMS_1",        "ACH_GEMS_2",        "ACH_GEMS_3",       "ACH_GEMS_4",         "ACH_GEMS_5",
    "ACH_HEARTS",        "ACH_DREAMS_1",      "ACH_DREAMS_2",     "ACH_DREAMS_3",       "ACH_DREAMS_4",
    "ACH_DREAMS_5",      "ACH_PU_AURARED",    "ACH_PU_AURABLUE",  "ACH_PU_BOOTS",       "ACH_PU_GLOVES",
    "ACH_PU_BADGE",      "ACH_PU_SNORKEL",    "ACH_PU_TOXICSUIT", "ACH_PU_KEY",         "ACH_PU_PENDANT",
    "ACH_PU_MASK",       "ACH_PU_ARCPASS",    "ACH_PU_STYXPASS",  "ACH_DIED",           "ACH_WONGAME",
    "ACH_SECRETQUEST_1", "ACH_SECRETQUEST_2", "ACH_SECRETQUEST_3", "ACH_PU_COFFEE",     "ACH_SPEEDRUN_1",
    "ACH_SPEEDRUN_2",    "ACH_SPEEDRUN_GHOST", "ACH_WONGAME_RANDO",
};

// Powerup ids (make << 16 | model) and their achievements, in test order.
struct PowerupAchievement {
    uint32_t powerupId;
    AchievementId achievement;
};

const PowerupAchievement kPowerupAchievements[] = {
    {0x10001, ACH_PU_AURARED}, {0x10002, ACH_PU_AURABLUE}, {0x20002, ACH_PU_BOOTS},
    {0x30001, ACH_PU_GLOVES},  {0x50001, ACH_PU_BADGE},    {0x60001, ACH_PU_SNORKEL},
    {0x60002, ACH_PU_TOXICSUIT}, {0x70001, ACH_PU_KEY},    {0x90001, ACH_PU_PENDANT},
    {0x40001, ACH_PU_MASK},    {0x80001, ACH_PU_ARCPASS},  {0x80002, ACH_PU_STYXPASS},
};

// Gems: the share of gems collected above which each one unlocks.
const float kGemThresholds[] = {0.0f, 0.2499f, 0.4999f, 0.7499f, 0.9999f};
// Dreams: the counts at which each one unlocks, each only after the one before.
const int32_t kDreamCounts[] = {1, 3, 5, 7, 9};

constexpr int32_t kHeartsNeeded = 6;
constexpr uint32_t kCoursesForSpeedrun1 = 1;
constexpr uint32_t kCoursesForSpeedrun2 = 5;

const NHashedString& AchievementName(AchievementId id)
{
    // Built once, on first use.
    static const struct Names {
        Names()
        {
            for (int i = 0; i < kAchievementCount; ++i)
                ids[i] = NHashedString(kAchievementNames[i]);
        }
        NHashedString ids[kAchievementCount];
    } names;
    return names.ids[id];
}

void Unlock(AchievementId id)
{
    NSteamworks::GetInstance()->UnlockAchievement(AchievementName(id));
}

// A missing datum reads as absent, and its condition is skipped.
bool ReadInt(NDataComponent& data, const char* name, int32_t& out)
{
    GenericData value;
    if (!data.GetDatum(NHashedString(name), value))
        return false;
    out = value.data.intValue;
    return true;
}

bool IsTrue(NDataComponent& data, const char* name)
{
    GenericData value;
    return data.GetDatum(NHashedString(name), value) && value.data.boolValue != 0;
}

}  // namespace

void QuorvaneGame::RegisterAchievements()
{
    NSteamworks* service = NSteamworks::GetInstance();
    for (int i = 0; i < kAchievementCount; ++i)
        service->RegisterAchievements(AchievementName(AchievementId(i)));
}

void QuorvaneGame::UpdateAchievements(const NString& scope)
{
    NDataComponent* data = player != nullptr ? player->GetDataComponent() : nullptr;

    // The secret code counts in any campaign when the caller says so.
    if (scope.EqualsNoCase("AnyCampaign") && data != nullptr && IsTrue(*data, "EnteredCode"))
        Unlock(ACH_SECRETQUEST_2);

    // Everything else belongs to the main campaign.
    if (campaignPrefix != "HXB_" || player == nullptr)
        return;

    if (data != nullptr) {
        int32_t collected = 0;
        int32_t total = 0;
        // Without gems to find there is no share of them.
        if (ReadInt(*data, "smcubes_total", collected) && ReadInt(*data, "smcubes_max", total) && total > 0) {
            const float share = float(collected) / float(total);
            for (int i = 0; i < 5; ++i) {
                if (share > kGemThresholds[i])
                    Unlock(AchievementId(ACH_GEMS_1 + i));
            }
        }
        int32_t hearts = 0;
        if (ReadInt(*data, "bgcubes", hearts) && hearts >= kHeartsNeeded)
            Unlock(ACH_HEARTS);
        int32_t dreams = 0;
        if (ReadInt(*data, "dreams", dreams)) {
            for (int i = 0; i < 5 && dreams >= kDreamCounts[i]; ++i)
                Unlock(AchievementId(ACH_DREAMS_1 + i));
        }
        // The player's own powerups, not what a speedrun course lends.
        for (const PowerupAchievement& entry : kPowerupAchievements) {
            if (player->HasPowerup(entry.powerupId, true))
                Unlock(entry.achievement);
        }
        int32_t deaths = 0;
        if (ReadInt(*data, "DeathsCount", deaths) && deaths >= 1)
            Unlock(ACH_DIED);
        if (IsTrue(*data, "wongame")) {
            Unlock(ACH_WONGAME);
            RandomizerComponent* randomizer = player->GetComponent<RandomizerComponent>();
            if (randomizer != nullptr && randomizer->IsEnabled())
                Unlock(ACH_WONGAME_RANDO);
        }
        if (IsTrue(*data, "clever"))
            Unlock(ACH_SECRETQUEST_1);
        if (IsTrue(*data, "EnteredCode"))
            Unlock(ACH_SECRETQUEST_2);
        if (IsTrue(*data, "smelly"))
            Unlock(ACH_SECRETQUEST_3);
    }

    if (SpeedrunComponent* speedrun = player->GetComponent<SpeedrunComponent>()) {
        const uint32_t courses = speedrun->bestTimes.count;
        if (courses >= kCoursesForSpeedrun1)
            Unlock(ACH_SPEEDRUN_1);
        if (courses >= kCoursesForSpeedrun2)
            Unlock(ACH_SPEEDRUN_2);
    }
    CoffeeComponent* coffee = player->GetComponent<CoffeeComponent>();
    if (coffee != nullptr && coffee->boostTimer > 0.0f)
        Unlock(ACH_PU_COFFEE);
}
