#pragma once
// The player's speedrun state: for now only what the game object and the
// script commands ask of it, the session id, the best times per course, the
// equipment of the course being run, which stands in for the player's own
// powerups while on a course, and the flag of racing a leaderboard ghost.
// Timing, ghosts, restarting a course and leaderboards come with the
// speedrun mode itself, so recording a ghost sample, restarting and
// resetting a run do nothing yet. Saves nothing yet.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"

class GenericData;

class SpeedrunComponent : public NSerialComponent {
    DECLARE_RTTI(SpeedrunComponent, NSerialComponent)
public:
    SpeedrunComponent();
    ~SpeedrunComponent() override;

    // "Speedrun"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    uint32_t GetSessionGUID() const { return sessionGUID; }
    void SetSessionGUID(uint32_t guid) { sessionGUID = guid; }
    bool IsSessionGUID(uint32_t guid) const { return guid == sessionGUID; }
    // Whether the last run beat the stored best; none is timed yet.
    bool IsSpeedrunBest() const { return false; }

    // Course equipment: powerup ids (make << 16 | model).
    void ClearCourseEquipment() { courseEquipment.setSize(0); }
    // The id as hexadecimal text; each id once.
    void GrantCoursePowerup(const NString& hexId);
    bool HasCoursePowerup(uint32_t powerupId) const;

    // A sample of the player for the ghost; force ignores the sampling rules,
    // always records off a course too.
    void RecordGhostSample(bool force, bool always) {}
    // Ends the run with its result; the achievements are looked at again.
    void CommitRun();
    void RestartCourse() {}
    // Ends the run in progress: for now only the coffee boost.
    void ResetRun();
    // While on a course the course equipment answers for the player's own
    // powerup (held); off a course held stands.
    bool QueryCoursePowerup(bool held, uint32_t powerupId) const
    {
        return onCourse ? HasCoursePowerup(powerupId) : held;
    }
    // The player's data hooks: no course answers for a key yet, so none is
    // handled and the data component keeps its own values.
    bool HasDataOverride(const NHashedString& name) const { return false; }
    bool GetDataOverride(const NHashedString& name, GenericData& out) const { return false; }
    bool SetDataOverride(const NHashedString& name, const GenericData& value) { return false; }
    bool AddDataOverride(const NHashedString& name, const GenericData& value) { return false; }
    bool ModifyDataOverride(const NHashedString& name, const GenericData& value) { return false; }

    // A region's "Speedrun" node as room activation hands it over: present,
    // its "Active" flag and its "Name". Starting and ending courses comes
    // with the speedrun mode; until then the values are only kept.
    void SetCourseState(bool present, bool active, const NHashedString& course)
    {
        regionHasCourse = present;
        regionCourseActive = active;
        regionCourse = course;
    }
    bool regionHasCourse = false;
    bool regionCourseActive = false;
    NHashedString regionCourse;

    // Best time in seconds per course name.
    NUtilMap<float, NHashedString> bestTimes;
    // While set, the course equipment decides which powerups the player has.
    bool onCourse = false;
    // Cleared for a game started by hand ("QuickStart"): its runs are not
    // offered to the leaderboards.
    bool eligibleForUpload = true;
    // Set while racing a ghost from a leaderboard.
    bool racingLeaderboardGhost = false;

private:
    uint32_t sessionGUID = 0;
    NUtilVector<uint32_t> courseEquipment;
};
