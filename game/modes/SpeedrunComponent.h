#pragma once
// SpeedrunComponent: the player's speedrun courses. One instance, on the
// Player, saved under "Speedrun".
//
// A course is a set of rooms whose region holds a "Speedrun" node; room
// activation hands every region's node to SetCourseState. On a course the
// component runs the course timer (regions whose node is "Active"), counts
// deaths, lends the course's equipment in place of the player's own
// powerups, records the run as ghost samples and keeps a Ghost that replays
// an earlier run. At the finish the scripts ask "speedrunbest" and commit
// the run: its best time and its ghost file in the per-user "Ghosts/"
// folder. The running time is drawn on the HUD.
//
// Ghost files are named after the course id (spaces as "_", then ".qgd"),
// and only ids of 1 to 64 letters, digits, "_", "-" and spaces name a file;
// "Temp Ghost" holds the run in progress at each save, "Leaderboard Ghost"
// the run raced from the leaderboard page.
//
// Main thread only.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"
#include "game/modes/GhostFile.h"
#include "game/modes/LeaderboardEntry.h"

class GenericData;
class Ghost;
class NSpatialComponent;

// A course's best: a commit sets the time alone, a restore all three.
struct SpeedrunResult {
    float time = 0.0f;  // seconds
    int32_t deaths = 0;
    int32_t collectables = 0;
};

class SpeedrunComponent : public NSerialComponent {
    DECLARE_RTTI(SpeedrunComponent, NSerialComponent)
public:
    // Both sample lists keep room for this many samples and never shrink.
    static constexpr uint32_t kSampleCapacity = 1000;
    // Sampling while running: no closer in time (s) or in squared distance.
    static constexpr float kSampleInterval = 0.1f;
    static constexpr float kSampleDistanceSquared = 0.001f;
    // A restored run longer than this (s) is taken as damaged.
    static constexpr float kMaxRestoredElapsed = 100.0f * 3600.0f;
    static constexpr int kMaxCourseIdLength = 64;

    // The HUD timer's three formats from the "General" strings.
    SpeedrunComponent();
    // Deletes the ghost.
    ~SpeedrunComponent() override;

    // ==== Saving =============================================================
    // "Speedrun"
    NHashedString GetSerialDataTag() const override;
    // On a course the run (and the recording into "Temp Ghost"); always the
    // best times.
    void Serialize(NDefFileNode& node) override;
    // Restores a saved run without entering the course anew (not upload
    // eligible, no ghost shown) and every best time.
    void ReadDef(const NDefFileNode& node) override;

    // ==== Courses ============================================================
    // A region's "Speedrun" node: present, "Active", "Name" (none keeps the
    // course). Entering or leaving resets the run; a change of the timer
    // records a sample.
    void SetCourseState(bool onCourse, bool timerActive, const NHashedString& courseId);
    // Ticked by the Player last in both its passes: the fixed step runs the
    // timer (not during a room or door transition), the frame pass draws it.
    void Update(uint8_t flags, float dt);
    // Held at the largest count: a saved run may stand there already.
    void AddDeath() { deaths = deaths < INT32_MAX ? deaths + 1 : deaths; }
    // Appends at most one sample of the owner's place; force skips the
    // distance and time rules, always records off a course or timer too. A
    // place or time that is no finite number is never recorded.
    void RecordGhostSample(bool force, bool always);
    // The ghost's place, facing and visibility at the current run time: the
    // playback's samples interpolated, drawn relative to the current room
    // and shown only while the pair's rooms lie in the current region.
    void PlaceGhostForPlayback(NSpatialComponent& ghostSpatial);

    // Leaves and re-enters the current course (or only resets off one): a
    // fresh run with the equipment emptied, one jump given back, the coffee
    // boost ended.
    void ResetRun();
    // On a course: a fresh run back at the course's start. False, and the
    // player left where it is, when the course has no start to go to.
    bool RestartCourse();
    // A death on a course: the run starts again at the course's start, and
    // the line under the timer says so. False off a course, or when the
    // course has no start (the checkpoint is the player's to go to).
    bool RestartAfterDeath();
    // At the finish: the time becomes the course's best and the recording
    // its ghost file, but only when it beats the stored best.
    void CommitRun();
    // At the finish: whether the run beats the best known (online, the ghost
    // file, or the cached result); a tie does not. The first answer of a run
    // also shows the player its time and whether it is a best.
    bool IsSpeedrunBest();
    // The cached best of a course, or -1.
    float GetCachedBestTime(const NHashedString& courseId) const;
    // The course file's time in seconds (-1 without one), which also lowers
    // the cached best of the current course.
    float ReadGhostFileBestTime(const NHashedString& courseId);

    // A new session id: never 0, never the one before.
    uint32_t NewSessionGUID();
    uint32_t GetSessionGUID() const { return sessionGUID; }
    void SetSessionGUID(uint32_t guid) { sessionGUID = guid; }
    bool IsSessionGUID(uint32_t guid) const { return guid == sessionGUID; }
    // The source of the session ids' random values, 0 to 2^31 - 1: rand by
    // default.
    static int (*randomSource)();

    // True when the id is neither the null nor the empty name.
    static bool IsCourse(const NHashedString& courseId);
    // An id that may name a file: 1 to 64 of A-Z, a-z, 0-9, "_", "-", " ".
    static bool IsFileSafeCourseId(const NHashedString& courseId);
    // A file-safe id without spaces: one word of a script line.
    static bool IsPlainCourseWord(const NHashedString& courseId);

    // ==== Equipment ==========================================================
    void ClearCourseEquipment() { courseEquipment.clear(); }
    // The id as hexadecimal text (other characters count as the digit 0).
    void GrantCoursePowerup(const NString& idText);
    bool HasCoursePowerup(uint32_t powerupId) const { return courseEquipment.exists(powerupId); }
    // On a course the equipment answers instead of held; off one held stands.
    bool QueryCoursePowerup(bool held, uint32_t powerupId) const
    {
        return onCourse ? HasCoursePowerup(powerupId) : held;
    }
    // On a course, a 16-character key beginning with "Powerup_" in any case.
    bool IsCoursePowerupKey(const NHashedString& key) const;
    // Whether the equipment holds the id of a course powerup key.
    bool GetCoursePowerupAnswer(const NHashedString& key) const;

    // The hooks of the player's data component: course powerup keys read the
    // equipment; writes are never taken over.
    bool HasDataOverride(const NHashedString& name) const { return IsCoursePowerupKey(name); }
    bool GetDataOverride(const NHashedString& name, GenericData& out) const;
    bool SetDataOverride(const NHashedString&, const GenericData&) { return false; }
    bool AddDataOverride(const NHashedString&, const GenericData&) { return false; }
    bool ModifyDataOverride(const NHashedString&, const GenericData&) { return false; }

    // ==== Ghost files ========================================================
    // The recording (intoRecording) or the playback, replaced by the file's
    // samples; emptied when there is none. False without a readable file.
    bool ReadGhostFile(const NHashedString& id, bool intoRecording);
    // The recording with the run's time and deaths, through a temporary file
    // that replaces the old one only once whole. False, logged, on failure.
    bool WriteGhostFile(const NHashedString& id);
    // The bytes as the file of the id, the same way.
    bool WriteGhostFileBytes(const NHashedString& id, const NUtilVector<uint8_t>& bytes);
    // The whole file; false for a missing one, one over kMaxGhostFileSize or
    // an id that names no file.
    bool ReadGhostFileBytes(const NHashedString& id, NUtilVector<uint8_t>& outBytes) const;
    // The id's text with every space as "_", then ".qgd".
    static NString GetGhostFileName(const NHashedString& id);
    // The file in the per-user "Ghosts/" folder, made when missing; false,
    // logged, for an id that names no file.
    static bool GetGhostFilePath(const NHashedString& id, NString& outPath);
    // The player's own best on the course as a leaderboard row: rank 0 with
    // the file's time and deaths, or rank -1 without one.
    LeaderboardEntry GetPersonalBestEntry(const NHashedString& courseId) const;

    // ==== State ==============================================================
    // The HUD timer's formats of minutes, seconds and milliseconds, each one
    // integer conversion.
    NString timerFormat[3];
    bool onCourse = false;
    bool timerActive = false;
    float elapsed = 0.0f;  // seconds of the current run
    int32_t deaths = 0;
    // False for a run restored from the save or started by hand ("QuickStart"):
    // it is not offered to the leaderboards.
    bool eligibleForUpload = true;
    // Powerup ids (make << 16 | model) lent on the course; all true.
    NUtilMap<bool, uint32_t> courseEquipment;
    uint32_t sessionGUID = 0;
    // Owned; exists only on a course until the timer stops at the finish.
    Ghost* ghost = nullptr;
    NUtilVector<GhostSample> recording;
    NUtilVector<GhostSample> playback;
    int32_t playbackCursor = 0;
    NHashedString courseId;
    // Set by the leaderboard page: entering a course replays its ghost file.
    bool racingLeaderboardGhost = false;
    float onlineBest = -1.0f;
    bool onlineAnswerReceived = false;
    NUtilMap<SpeedrunResult, NHashedString> bestTimes;
    // Set by the Player while a respawn takes it back to its checkpoint: the
    // course's start stops the timer there as the finish does, but the run
    // and its ghost go on.
    bool respawning = false;
    // The finish notice of this run is given; a timer that starts clears it.
    bool finishAnnounced = false;
    // The notice drawn under the timer (a finish, or a run restarted by a
    // death), and the seconds it still shows.
    NString finishNotice;
    float finishNoticeSeconds = 0.0f;

private:
    // The id drawn last, also after the course was left.
    uint32_t lastSessionGUID = 0;

    void CreateGhost();
    void DeleteGhost();
    // A time as the HUD timer shows it, "01:23.456" with the default formats.
    NString FormatTime(float seconds) const;
    // The best time the finished run races (online, the ghost file, or the
    // cached result), 0 or below for none; updates the cached best from the
    // course file on the way.
    float BestKnownTime();
    // Whether the finished run is faster than BestKnownTime.
    bool BeatsBestKnown();
    // The notice at the finish, under the timer: the time, and a new best or
    // the best it missed.
    void AnnounceFinish(bool best, float bestKnown);
};

// The player's speedrun component (FindWorldPlayer's), or null.
SpeedrunComponent* FindPlayerSpeedrun();

// The ghost file names of the run in progress and of a raced run.
const NHashedString& TempGhostId();
const NHashedString& LeaderboardGhostId();
