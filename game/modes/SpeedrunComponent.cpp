// The speedrun component (see SpeedrunComponent.h): course state, timer,
// ghost samples, best times, commits, saving, and the ghost files.

#include "game/modes/SpeedrunComponent.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "engine/collision/ActorEntity.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/dialogue/DialogText.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/FacingComponent.h"
#include "engine/entities/GenericData.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Steamworks.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Font.h"
#include "game/modes/CoffeeComponent.h"
#include "game/modes/Ghost.h"
#include "game/modes/ModesHost.h"
#include "game/world/TeleportComponent.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldPlayer.h"

namespace {

// The HUD timer's pieces: minutes, seconds, milliseconds.
struct TimerPiece {
    // The string key looked up in the DialogHints section of the General strings for this piece.
    const char* key;
    // The format used instead when the looked-up string is not exactly one integer conversion.
    const char* builtIn;
};
// With the built-in formats, 75.5 s reads "01:" + "15" + ".500", that is "01:15.500".
const TimerPiece kTimerPieces[3] = {{"Minutes", "%02d:"}, {"Seconds", "%02d"}, {"Millisecs", ".%03d"}};

constexpr float kTimerX = 16.0f;
constexpr float kTimerY = 16.0f;
constexpr uint32_t kTimerColour = 0xFFFFFFFF;
constexpr uint32_t kOutlineColour = 0xFF000000;
// The notice (a finish, a restart): the line under the timer, for this long
// (s of play): long enough to read a time and a best twice over.
constexpr float kNoticeY = 32.0f;
// Counted down by fixed-tick time in Update; the notice is drawn while it stays above zero.
constexpr float kNoticeSeconds = 10.0f;

// A room's size in world units.
constexpr float kRoomWidth = 256.0f;
constexpr float kRoomHeight = 224.0f;

// "Powerup_" and eight hexadecimal digits.
constexpr size_t kPowerupKeyLength = 16;
constexpr size_t kPowerupKeyPrefixLength = 8;

// The key names of the "Speedrun" save node, shared by Serialize and ReadDef so both sides use the
// same spelling.
struct SavedNames {
    NHashedString onCourse{"OnCourse"};
    NHashedString timerActive{"TimerActive"};
    NHashedString elapsed{"Elapsed"};
    NHashedString sessionGUID{"SessionGUID"};
    NHashedString deaths{"Deaths"};
    NHashedString savedTime{"SavedTime"};
    NHashedString courseId{"CourseID"};
    NHashedString equipment{"Equipment"};
    NHashedString powerup{"Powerup"};
    NHashedString lastEvent{"LastEvent"};
    NHashedString result{"Result"};
    NHashedString collectables{"Collectables"};
};

const SavedNames& Saved()
{
    // Built once, on the first call, so each name is hashed a single time.
    static const SavedNames names;
    return names;
}

// The timer and the notice under it sit over whatever the course's rooms
// have there, light stone too: they are drawn over a dark outline, one unit
// every way, where a shadow alone left them hard to read.
void QueueOutlinedString(NFont& font, const NString& text, float y)
{
    // Eight copies go out in the outline colour, one at each neighbouring offset with the centre
    // skipped, and the text itself is queued last at its true place.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0)
                font.QueueString(text.c_str(), int32_t(text.Length()), kOutlineColour, 0, false, kTimerX + float(dx),
                                 y + float(dy), 1.0f, 1.0f, 0.0f, 0.0f);
        }
    }
    font.QueueString(text.c_str(), int32_t(text.Length()), kTimerColour, 0, false, kTimerX, y, 1.0f, 1.0f, 0.0f,
                     0.0f);
}

// Called after each change to a cached best time, so the modes host can check achievements again.
void UpdateGameAchievements()
{
    ModesHost::Get().UpdateAchievements(NString());
}

}  // namespace

// The source of the values that NewSessionGUID turns into bytes: C's rand unless another function
// is put in this static pointer.
int (*SpeedrunComponent::randomSource)() = &rand;

// Null when there is no world player; otherwise the speedrun component on the player's actor,
// which is itself null if the actor has none.
SpeedrunComponent* FindPlayerSpeedrun()
{
    WorldPlayer* player = FindWorldPlayer();
    return player != nullptr ? player->GetActor()->GetComponent<SpeedrunComponent>() : nullptr;
}

// The id of the in-progress run's ghost file: written at each save of a run on course and read
// back into the recording on load. GetGhostFileName makes it "Temp_Ghost.qgd".
const NHashedString& TempGhostId()
{
    static const NHashedString Id("Temp Ghost");
    return Id;
}

// The id of the ghost file read into playback when a course is entered while
// racingLeaderboardGhost is set.
const NHashedString& LeaderboardGhostId()
{
    static const NHashedString Id("Leaderboard Ghost");
    return Id;
}

// ============================================================================
// Construction
// ============================================================================

SpeedrunComponent::SpeedrunComponent() : courseId("")
{
    static const NHashedString GeneralFile("General");
    static const NHashedString HintsSection("DialogHints");
    // FormatTime passes each piece's format straight to FormatCheckedInt, so a looked-up format
    // that is not a single integer conversion is logged and replaced by the built-in one.
    for (int i = 0; i < 3; ++i) {
        const TimerPiece& piece = kTimerPieces[i];
        timerFormat[i] = NLocMgr::GetInstance()->GetString(GeneralFile, HintsSection, NHashedString(piece.key));
        if (!IsSingleValueFormat(timerFormat[i].c_str(), DialogValueKind::Integer)) {
            NLogger::Log(FormatTempString("DialogHints %s: '%s' is not one integer conversion; '%s' is used",
                                          piece.key, timerFormat[i].c_str(), piece.builtIn));
            timerFormat[i] = NString(piece.builtIn);
        }
    }
    // Recording a run of ordinary length allocates nothing.
    recording.noShrink = true;
    // noShrink keeps this reserved storage through the setSize(0) resets at every course change.
    recording.setMinAllocLength(kSampleCapacity);
    playback.noShrink = true;
    playback.setMinAllocLength(kSampleCapacity);
}

SpeedrunComponent::~SpeedrunComponent()
{
    // DeleteGhost saves the ghost entity before it frees it.
    DeleteGhost();
}

void SpeedrunComponent::CreateGhost()
{
    // Any ghost already present is saved and deleted first, so the component holds at most one.
    DeleteGhost();
    ghost = new Ghost();
    ghost->speedrun = this;
}

void SpeedrunComponent::DeleteGhost()
{
    if (ghost == nullptr)
        return;
    // The ghost entity is saved before it is freed.
    NEntityFactory::SaveEntity(ghost);
    delete ghost;
    ghost = nullptr;
}

bool SpeedrunComponent::IsCourse(const NHashedString& id)
{
    static const NHashedString Empty("");
    // Both the default hashed string and the empty name mean no course.
    return id != NHashedString() && id != Empty;
}

bool SpeedrunComponent::IsFileSafeCourseId(const NHashedString& id)
{
    const char* text = NameText(id);
    const size_t length = strlen(text);
    // Only an id of 1 to kMaxCourseIdLength characters, each a letter, digit, '_', '-' or space,
    // may name a file: "Tower 2" passes, while "a/b" fails at the slash.
    if (!IsCourse(id) || length < 1 || length > size_t(kMaxCourseIdLength))
        return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '-' || c == ' ';
        if (!allowed)
            return false;
    }
    return true;
}

bool SpeedrunComponent::IsPlainCourseWord(const NHashedString& id)
{
    // A file-safe id with no space: RestartCourse puts it into a space-separated script line,
    // where "Tower 2" would become two words.
    return IsFileSafeCourseId(id) && strchr(NameText(id), ' ') == nullptr;
}

// ============================================================================
// Course state
// ============================================================================

void SpeedrunComponent::SetCourseState(bool nowOnCourse, bool nowTimerActive, const NHashedString& id)
{
    // Worked out before any state changes: the run stays on course while a running timer stops,
    // which is how a finish shows up here.
    const bool timerStops = onCourse && timerActive && nowOnCourse && !nowTimerActive;
    // An empty or default id leaves the current course id as it is, so calls that only change
    // state keep it.
    if (IsCourse(id))
        courseId = id;
    // Entering or leaving a course starts a fresh run: the counters, both sample buffers and the
    // playback cursor are cleared, and the run may be uploaded again.
    const bool courseChanged = nowOnCourse != onCourse;
    if (courseChanged) {
        eligibleForUpload = true;
        elapsed = 0.0f;
        deaths = 0;
        recording.setSize(0);
        playback.setSize(0);
        playbackCursor = 0;
        if (nowOnCourse) {
            // The leaderboard ghost is read into playback only after the buffers above were
            // emptied; a failed read leaves playback empty.
            if (racingLeaderboardGhost)
                ReadGhostFile(LeaderboardGhostId(), false);
            // Each entry gets a new session id, never zero and never the previous one.
            sessionGUID = NewSessionGUID();
            CreateGhost();
        } else {
            // Leaving clears the course id even when a real id was passed.
            courseId = NHashedString("");
            sessionGUID = 0;
            DeleteGhost();
        }
        // No online best is known for the new state until an answer arrives.
        onlineBest = -1.0f;
        onlineAnswerReceived = false;
    }
    onCourse = nowOnCourse;
    // The start and the stop of the timer.
    if (nowTimerActive != timerActive)
        RecordGhostSample(true, true);
    // A fresh course, or a timer that starts again, clears the finish flags: the next stop is
    // announced again, and the old notice is gone.
    if (courseChanged || (nowTimerActive && !timerActive)) {
        finishAnnounced = false;
        finishNoticeSeconds = 0.0f;
    }
    timerActive = nowTimerActive;
    // The course equipment now decides the jumps and climbing.
    if (courseChanged) {
        if (WorldPlayer* player = FindWorldPlayer())
            player->ApplyPowerupsToPhysics();
    }
    // The ghost vanishes at the finish, not on a death's way back to the start.
    if (timerStops && elapsed > 0.0f && !respawning)
        DeleteGhost();
}

// Builds a 32-bit id one byte at a time from four randomSource values scaled into 0..255 and
// clamped there. A value of 2^30 gives (2^30 + 0.5) / 2^31 * 256 = 128 in single precision, so the
// byte is 128. It draws again until the id is neither zero nor the last one handed out.
uint32_t SpeedrunComponent::NewSessionGUID()
{
    uint32_t guid = 0;
    do {
        guid = 0;
        for (int i = 0; i < 4; ++i) {
            const int value = randomSource();
            // Single precision rounds the largest values up to 256: they
            // stay in the byte.
            const float scaled = (float(value) + 0.5f) * (1.0f / 2147483648.0f) * 256.0f;
            const int32_t byte = scaled < 0.0f ? 0 : (scaled >= 255.0f ? 255 : int32_t(scaled));
            guid = guid << 8 | uint32_t(byte);
        }
    } while (guid == 0 || guid == lastSessionGUID);
    lastSessionGUID = guid;
    return guid;
}

void SpeedrunComponent::Update(uint8_t flags, float dt)
{
    // Time advances only on fixed ticks with the timer running, and not while the player is in a
    // room transition; an owner with no world player still counts.
    if ((flags & TICKGROUP_GAME_FIXED) != 0 && timerActive) {
        const WorldPlayer* player = WorldPlayerOf(GetOwner());
        if (player == nullptr || !player->IsInTransition())
            elapsed += dt;
    }
    // The notice countdown runs on fixed ticks even off course, so a notice set as a run ends
    // still runs out.
    if ((flags & TICKGROUP_GAME_FIXED) != 0 && finishNoticeSeconds > 0.0f)
        finishNoticeSeconds -= dt;
    // Drawing happens on frame ticks, and only on course.
    if ((flags & TICKGROUP_GAME_FRAME) == 0 || !onCourse)
        return;
    NEntity* owner = GetOwner();
    const NDialogConsumerComponent* consumer =
        owner != nullptr ? owner->GetComponent<NDialogConsumerComponent>() : nullptr;
    // While dialog text is showing, the timer is not drawn over it.
    if (consumer != nullptr && !consumer->text.IsEmpty())
        return;
    NFont* font = NEntitiesHost::Get().GetDefaultInGameFont();
    if (font == nullptr)
        return;
    const NString text = FormatTime(elapsed);
    QueueOutlinedString(*font, text, kTimerY);
    if (finishNoticeSeconds > 0.0f)
        QueueOutlinedString(*font, finishNotice, kNoticeY);
}

NString SpeedrunComponent::FormatTime(float time) const
{
    // Whole milliseconds, cut rather than rounded, so a running timer never
    // shows a millisecond it has not reached; but a time read back from a
    // ghost file (a count of milliseconds over 1000, a float just under it)
    // shows the count it was written as.
    double total = std::floor(double(time) * 1000.0);
    // Worked case: 1.234f is stored as 1.2339999..., so the floor gives 1233. Then 1234 / 1000 as
    // a float equals 1.234f, which is not above time, so the total becomes 1234 and the timer
    // reads "00:01.234".
    if (float((total + 1.0) / 1000.0) <= time)
        total += 1.0;
    const int32_t allMs = HeldInt32(total);
    // 75500 ms gives 75 s here, and then 1 minute, 15 seconds and 500 ms below.
    const int32_t seconds = allMs / 1000;
    const int32_t ms = allMs % 1000;
    // Each piece is formatted alone: together they would be one format
    // taken from data.
    return FormatCheckedInt(timerFormat[0].c_str(), seconds / 60) +
           FormatCheckedInt(timerFormat[1].c_str(), seconds % 60) + FormatCheckedInt(timerFormat[2].c_str(), ms);
}

// always skips both the on-course check and the spacing test; force skips only the spacing test.
// Without always, a sample needs the run on course with its timer running.
void SpeedrunComponent::RecordGhostSample(bool force, bool always)
{
    if (!always && !(onCourse && timerActive))
        return;
    NEntity* owner = GetOwner();
    NSpatialComponent* spatial = owner != nullptr ? owner->GetComponent<NSpatialComponent>() : nullptr;
    if (spatial == nullptr)
        return;
    const NVec3& position = spatial->GetCurrentState().position;
    // With no earlier sample, these far-off values let the first spaced sample pass both tests.
    float lastTime = -10000.0f;
    float lastX = -10000.0f;
    float lastY = -10000.0f;
    if (recording.count > 0) {
        const GhostSample& last = recording[recording.count - 1];
        lastTime = last.time;
        lastX = last.x;
        lastY = last.y;
    }
    if (!force && !always) {
        const float dx = position.x - lastX;
        const float dy = position.y - lastY;
        // The time since the last sample and the distance moved must both exceed their limits;
        // written as negations, so a comparison with a non-number refuses the sample.
        if (!(elapsed - lastTime > kSampleInterval) || !(dx * dx + dy * dy > kSampleDistanceSquared))
            return;
    }
    GhostSample sample;
    sample.time = elapsed;
    WorldHost& host = WorldHost::Get();
    // The sample's room is the map's current room, so x and y are measured within that room.
    sample.roomX = host.GetWorldMap().GetCurrentRoom().x;
    sample.roomY = host.GetWorldMap().GetCurrentRoom().y;

    sample.x = position.x;
    sample.y = position.y;
    // Without a facing component, the sample keeps the facing that GhostSample starts with.
    if (const NFacingComponent* facing = owner->GetComponent<NFacingComponent>())
        sample.facing = facing->facing;
    // A place that is no number would be written as some wrong whole unit,
    // and as the last sample it would fail every later distance test.
    if (!IsGhostSampleFinite(sample))
        return;
    recording.push(sample);
}

// Moves the ghost entity to where the playback stood at the current elapsed time, in the
// coordinates of the room now shown. It also turns the ghost, and shows it only when the rooms
// involved lie in the map's region.
void SpeedrunComponent::PlaceGhostForPlayback(NSpatialComponent& ghostSpatial)
{
    WorldHost& host = WorldHost::Get();
    const RoomCoords current = host.GetWorldMap().GetCurrentRoom();
    const uint32_t count = playback.count;
    NVec3 position;
    int32_t facing = NFacingComponent::FACING_RIGHT;
    RoomCoords offsetRoom = current;  // the room the place is measured from
    RoomCoords otherRoom = current;   // the pair's other room
    // Nothing to play back: the ghost sits on the owner, facing the owner's way or right, and
    // stays hidden.
    if (count == 0) {
        NEntity* owner = GetOwner();
        if (const NSpatialComponent* spatial = owner != nullptr ? owner->GetComponent<NSpatialComponent>() : nullptr)
            position = spatial->GetCurrentState().position;
        if (const NFacingComponent* ownerFacing = owner != nullptr ? owner->GetComponent<NFacingComponent>() : nullptr)
            facing = ownerFacing->facing;
    } else {
        const float t = elapsed;
        bool matched = false;
        // The last sample, used when no pair brackets the current time.
        const GhostSample* chosen = &playback[count - 1];
        if (count >= 2) {
            // With times that never fall only one pair matches; otherwise
            // the last one does.
            for (uint32_t i = playbackCursor > 0 ? uint32_t(playbackCursor) : 0u; i + 1 < count; ++i) {
                const GhostSample& from = playback[i];
                const GhostSample& to = playback[i + 1];
                if (!(from.time <= t && t < to.time))
                    continue;
                // A linear blend: from at 1.0 s with x 10 and to at 1.5 s with x 20 give, at 1.2
                // s, f = 0.4 and x = 14; the facing switches at halfway.
                const float f = (t - from.time) / (to.time - from.time);
                position = NVec3(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, 0.0f);
                facing = f < 0.5f ? from.facing : to.facing;
                // The place is measured from the later sample's room; both rooms are kept for the
                // visibility test.
                offsetRoom = RoomCoords{to.roomX, to.roomY};
                otherRoom = RoomCoords{from.roomX, from.roomY};
                playbackCursor = int32_t(i);
                matched = true;
            }
        }
        if (!matched) {
            // Before the cursor's pair or past the end: the last sample.
            position = NVec3(chosen->x, chosen->y, 0.0f);
            facing = chosen->facing;
            offsetRoom = RoomCoords{chosen->roomX, chosen->roomY};
            otherRoom = offsetRoom;
        }
    }
    // A sample in room (3, 2) seen from room (2, 2) moves right by one room width, 256 units.
    position.x += float(offsetRoom.x - current.x) * kRoomWidth;
    position.y += float(offsetRoom.y - current.y) * kRoomHeight;
    ghostSpatial.SetScale(NVec3(16.0f, 24.0f, 1.0f));
    ghostSpatial.SetPosition(NVec3(position.x, position.y, 1.0f));
    ghostSpatial.SnapSpatialHistory();

    NEntity* ghostEntity = ghostSpatial.GetOwner();
    if (ghostEntity == nullptr)
        return;
    if (NFacingComponent* ghostFacing = ghostEntity->GetComponent<NFacingComponent>())
        ghostFacing->facing = facing;
    // Shown only when there are samples to play and both rooms lie in the map's region, minimum
    // included and maximum excluded.
    bool shown = false;
    if (count > 0) {
        const WorldMap& map = host.GetWorldMap();
        auto inRegion = [&map](const RoomCoords& room) {
            return room.x >= map.regionMinimum.x && room.x < map.regionMaximum.x && room.y >= map.regionMinimum.y &&
                   room.y < map.regionMaximum.y;
        };
        shown = inRegion(offsetRoom) && inRegion(otherRoom);
    }
    if (NRenderableComponent* renderables = ghostEntity->GetComponent<NRenderableComponent>())
        renderables->SetVisible(shown);
}

// ============================================================================
// Runs, bests and commits
// ============================================================================

void SpeedrunComponent::ResetRun()
{
    // Starts the current run over in place. On course, leaving and entering again with the same
    // timer state and id redoes every per-run reset in SetCourseState, and the course equipment is
    // emptied between the two calls.
    eligibleForUpload = true;
    const bool wasOnCourse = onCourse;
    const bool wasTimerActive = timerActive;
    const NHashedString wasCourse = courseId;
    SetCourseState(false, false, NHashedString());
    courseEquipment.clear();
    SetCourseState(wasOnCourse, wasTimerActive, wasCourse);
    if (WorldPlayer* player = FindWorldPlayer()) {
        player->ApplyPowerupsToPhysics();
        if (NPhysicsComponent* physics = player->GetActor()->GetComponent<NPhysicsComponent>()) {
            // One jump is given back, capped at the jump count: with 0 left of 2, the player has
            // 1.
            const int32_t left = physics->GetJumpsLeft() + 1;
            physics->SetJumpsLeft(left < physics->GetJumpCount() ? left : physics->GetJumpCount());
        }
    }
    NEntity* owner = GetOwner();
    // Coffee's own state is reset along with the run.
    if (CoffeeComponent* coffee = owner != nullptr ? owner->GetComponent<CoffeeComponent>() : nullptr)
        coffee->Reset();
}

bool SpeedrunComponent::RestartCourse()
{
    // Refused off course or without a course id.
    if (!onCourse || !IsCourse(courseId))
        return false;
    const NHashedString course = courseId;
    // The id becomes a word of a script line, and names one of the Player's
    // teleports: an unknown name would lead to room (0, 0) of whatever map.
    WorldPlayer* player = FindWorldPlayer();
    const TeleportComponent* teleport =
        player != nullptr ? player->GetActor()->GetComponent<TeleportComponent>() : nullptr;
    // The course must be a plain word and one of the player's teleport targets; otherwise the
    // restart is logged and refused with the run untouched.
    if (!IsPlainCourseWord(course) || teleport == nullptr || !teleport->HasTarget(course)) {
        NLogger::Log(FormatTempString("Speedrun: course '%s' has no start to go back to", NameText(course)));
        return false;
    }
    // Stopped first: a restart from a timed room (a death there) would
    // otherwise record the stop of the old run into the fresh one.
    timerActive = false;
    // ResetRun now sees a stopped timer, so the fresh run begins stopped with a new session, ghost
    // and empty buffers.
    ResetRun();
    const NHandle self = NEntitiesHost::Get().GetPlayerHandle();
    // For the course "Tower", the player runs "teleport self Tower save".
    NLogicCore::RunAction(NString("teleport self ") + NameText(course) + " save", self, NHandle());
    return true;
}

bool SpeedrunComponent::RestartAfterDeath()
{
    static const NHashedString StringFile("QuorvaneGame");
    static const NHashedString Section("Speedrun");
    static const NHashedString RestartedKey("Restarted");
    // A refused restart sets no notice.
    if (!RestartCourse())
        return false;
    NLogger::Log(FormatTempString("Speedrun: a death on '%s'; the run starts again", NameText(courseId)));
    // The "Restarted" line replaces any finish notice for kNoticeSeconds.
    finishNotice = NLocMgr::GetInstance()->GetString(StringFile, Section, RestartedKey);
    finishNoticeSeconds = kNoticeSeconds;
    return true;
}

float SpeedrunComponent::GetCachedBestTime(const NHashedString& id) const
{
    // exists is checked first because operator[] would insert an empty result; -1 means there is
    // no cached best.
    return bestTimes.exists(id) ? bestTimes[id].time : -1.0f;
}

// Returns the time stored in the named ghost file in seconds (61250 ms gives 61.25), or -1 when
// the file is missing, unreadable or holds no time. A better file time also lowers the cached best
// of the current course, whatever id was read, and achievements are checked again.
float SpeedrunComponent::ReadGhostFileBestTime(const NHashedString& id)
{
    NUtilVector<uint8_t> bytes;
    GhostFileHeader header;
    if (!ReadGhostFileBytes(id, bytes) || !ReadGhostFileHeader(bytes.items, bytes.count, NameText(id), header) ||
        !header.hasTime)
        return -1.0f;
    const float fileTime = float(header.timeMs) / 1000.0f;
    if (IsCourse(courseId) && !(bestTimes.exists(courseId) && bestTimes[courseId].time <= fileTime)) {
        bestTimes[courseId].time = fileTime;
        UpdateGameAchievements();
    }
    return fileTime;
}

// The cache and the file are both read on every call, so the file's time reaches the cache even
// when another source wins. An online answer comes first, even -1 once an answer was received;
// then a positive file time; then the cache, which gives -1 when empty.
float SpeedrunComponent::BestKnownTime()
{
    const float cached = GetCachedBestTime(courseId);
    const float file = ReadGhostFileBestTime(courseId);
    if (onlineBest > 0.0f || onlineAnswerReceived)
        return onlineBest;
    if (file > 0.0f)
        return file;
    return cached;
}

bool SpeedrunComponent::BeatsBestKnown()
{
    const float reference = BestKnownTime();
    // A best of zero or below means none is known, and it counts as beaten; an equal time does
    // not.
    return reference <= 0.0f || reference > elapsed;
}

// Marks the finish as announced, logs it and builds the notice: the Finish string and the time,
// then two spaces and NewBest, or Best with the known best's time when one exists.
void SpeedrunComponent::AnnounceFinish(bool best, float bestKnown)
{
    static const NHashedString StringFile("QuorvaneGame");
    static const NHashedString Section("Speedrun");
    static const NHashedString FinishKey("Finish");
    static const NHashedString NewBestKey("NewBest");
    static const NHashedString BestKey("Best");
    finishAnnounced = true;
    NLogger::Log(FormatTempString("Speedrun: '%s' finished in %.3f s%s", NameText(courseId), double(elapsed),
                                  best ? ", a new best" : ""));
    NLocMgr* strings = NLocMgr::GetInstance();
    finishNotice = strings->GetString(StringFile, Section, FinishKey) + " " + FormatTime(elapsed);
    if (best)
        finishNotice += NString("  ") + strings->GetString(StringFile, Section, NewBestKey);
    else if (bestKnown > 0.0f)
        finishNotice +=
            NString("  ") + strings->GetString(StringFile, Section, BestKey) + " " + FormatTime(bestKnown);
    finishNoticeSeconds = kNoticeSeconds;
}

bool SpeedrunComponent::IsSpeedrunBest()
{
    // Finished means on course, with the timer stopped and a real course; only then is the best
    // known looked up.
    const bool finished = onCourse && !timerActive && IsCourse(courseId);
    const float bestKnown = finished ? BestKnownTime() : 0.0f;
    const bool best = finished && (bestKnown <= 0.0f || bestKnown > elapsed);
    // The finish is announced once per run, and not for a run with no time.
    if (finished && !finishAnnounced && elapsed > 0.0f)
        AnnounceFinish(best, bestKnown);
    // Ahead of the raced ghost's finish.
    if (racingLeaderboardGhost && playback.count > 0 && playback[playback.count - 1].time > elapsed) {
        static const NHashedString GhostAchievement("ACH_SPEEDRUN_GHOST");
        NSteamworks::GetInstance()->UnlockAchievement(GhostAchievement);
    }
    return best;
}

void SpeedrunComponent::CommitRun()
{
    // The same finished test as in IsSpeedrunBest.
    if (!onCourse || timerActive || !IsCourse(courseId))
        return;
    // Only a faster run replaces the best and its ghost: a script may commit
    // whatever the "speedrunbest" answer was.
    if (!BeatsBestKnown()) {
        NLogger::Log(FormatTempString("Speedrun: %.3f s on '%s' is no new best; the best stays",
                                      double(elapsed), NameText(courseId)));
        return;
    }
    // The best time is cached, then the recording is written as this course's ghost file and read
    // back, so the upload sends exactly the file's bytes, or none if the read fails.
    bestTimes[courseId].time = elapsed;
    UpdateGameAchievements();
    WriteGhostFile(courseId);
    NUtilVector<uint8_t> bytes;
    ReadGhostFileBytes(courseId, bytes);
    // A run restored from a save is never uploaded. The score is the time in milliseconds, with
    // the death count as its one detail.
    if (eligibleForUpload) {
        NUtilVector<int> details;
        details.push(deaths);
        NSteamworks::GetInstance()->UploadLeaderboardScore(courseId, RunTimeMilliseconds(elapsed), details,
                                                           GetGhostFileName(courseId), bytes.items, bytes.count);
    }
}

// ============================================================================
// Equipment
// ============================================================================

void SpeedrunComponent::GrantCoursePowerup(const NString& idText)
{
    // The id text is read as hexadecimal and kept in the course equipment, which ResetRun empties
    // and Serialize saves.
    courseEquipment.insert(true, ParseHexString(idText.c_str()));
}

bool SpeedrunComponent::IsCoursePowerupKey(const NHashedString& key) const
{
    const char* text = NameText(key);
    // On course only: a key of 16 characters that begins with "Powerup_" in any case, such as
    // "powerup_00A1B2C3".
    return onCourse && strlen(text) == kPowerupKeyLength && strncasecmp(text, "Powerup_", kPowerupKeyPrefixLength) == 0;
}

bool SpeedrunComponent::GetCoursePowerupAnswer(const NHashedString& key) const
{
    // The digits after the prefix are parsed as hexadecimal, 0x00A1B2C3 for the key above, and
    // looked up in the course equipment.
    return IsCoursePowerupKey(key) && HasCoursePowerup(ParseHexString(NameText(key) + kPowerupKeyPrefixLength));
}

bool SpeedrunComponent::GetDataOverride(const NHashedString& name, GenericData& out) const
{
    // While on course, every course powerup key is answered here with true or false, so such keys
    // follow the course equipment; other names are left unanswered.
    if (!IsCoursePowerupKey(name))
        return false;
    out = GenericData::MakeBool(GetCoursePowerupAnswer(name));
    return true;
}

// ============================================================================
// Saving
// ============================================================================

NHashedString SpeedrunComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Speedrun");
    return Tag;
}

void SpeedrunComponent::Serialize(NDefFileNode& node)
{
    const SavedNames& N = Saved();
    // The run's fields are written only on course; a node that carries OnCourse is what ReadDef
    // takes as a saved run.
    if (onCourse) {
        node.values[N.onCourse] = NString("true");
        node.values[N.timerActive] = NString(timerActive ? "true" : "false");
        node.values[N.elapsed] = NString(FormatTempString("%f", double(elapsed)));
        node.values[N.sessionGUID] = NString(FormatTempString("%08x", sessionGUID));
        node.values[N.deaths] = NString(FormatTempString("%d", deaths));
        node.values[N.savedTime] = NString(FormatTempString("%f", double(onlineBest)));
        node.values[N.courseId] = NString(NameText(courseId));
        for (NUtilMapIter<bool, uint32_t> powerup(courseEquipment); powerup.isValid(); powerup.next()) {
            NDefFileNode equipment;
            equipment.dummy = false;
            equipment.name = N.equipment;
            // One Equipment child per powerup id, written as 8 hexadecimal digits.
            equipment.values[N.powerup] = NString(FormatTempString("%08x", powerup.current->key));
            node.children.push(equipment);
        }
        node.values[N.lastEvent] = NString(FormatTempString("%d", playbackCursor));
        // At each save the recording goes to the temporary ghost file, for ReadDef to load back
        // into the recording.
        WriteGhostFile(TempGhostId());
    }
    // Every cached best is saved, on course or not.
    for (NUtilMapIter<SpeedrunResult, NHashedString> best(bestTimes); best.isValid(); best.next()) {
        NDefFileNode result;
        result.dummy = false;
        result.name = N.result;
        result.values[N.courseId] = NString(NameText(best.current->key));
        result.values[N.elapsed] = NString(FormatTempString("%f", double(best.current->value.time)));
        result.values[N.deaths] = NString(FormatTempString("%d", best.current->value.deaths));
        result.values[N.collectables] = NString(FormatTempString("%d", best.current->value.collectables));
        node.children.push(result);
    }
}

void SpeedrunComponent::ReadDef(const NDefFileNode& node)
{
    const SavedNames& N = Saved();
    NSerialComponent::ReadDef(node);
    // Only the presence of OnCourse matters, not its value. A time that is not finite, is negative
    // or is above kMaxRestoredElapsed drops the whole run, and the drop is logged.
    if (node.values.exists(N.onCourse)) {
        const float restoredElapsed = node.GetKeyValue(N.elapsed).ToFloat();
        if (!std::isfinite(restoredElapsed) || restoredElapsed < 0.0f || restoredElapsed > kMaxRestoredElapsed) {
            NLogger::Log(FormatTempString("Speedrun: the saved run's time '%s' is damaged; the run is dropped",
                                          node.GetKeyValue(N.elapsed).c_str()));
        } else {
            // CommitRun never uploads a restored run.
            eligibleForUpload = false;
            onCourse = true;
            timerActive = node.GetKeyValue(N.timerActive).EqualsNoCase("true");
            // A run saved with its timer stopped has had its finish.
            finishAnnounced = !timerActive;
            elapsed = restoredElapsed;
            sessionGUID = ParseHexString(node.GetKeyValue(N.sessionGUID).c_str());
            deaths = node.GetKeyValue(N.deaths).ToInt();
            courseId = NHashedString(node.GetKeyValue(N.courseId).c_str());
            if (node.values.exists(N.savedTime))
                onlineBest = node.GetKeyValue(N.savedTime).ToFloat();
            for (NDefFileChildIter equipment(node, N.equipment); equipment.IsValid(); equipment.Next())
                courseEquipment.insert(true, ParseHexString(equipment.Get().GetKeyValue(N.powerup).c_str()));
            // A ghost is created only if none exists, so a load over a live run keeps its ghost.
            if (ghost == nullptr)
                CreateGhost();
            // The saved run's samples, whatever the recording holds: the
            // reset before a reload of the world (the title, Continue) marks
            // a start of its own, and kept, it would stand for the samples
            // up to the save and leave them out of the run's ghost.
            ReadGhostFile(TempGhostId(), true);
            // No ghost shows until the course is entered again.
            if (playback.count > 0) {
                playback.setSize(0);
                playbackCursor = 0;
            }
        }
    }
    // Each Result child sets the cached best of its course, replacing any entry already held.
    for (NDefFileChildIter result(node, N.result); result.IsValid(); result.Next()) {
        const NDefFileNode& saved = result.Get();
        SpeedrunResult& best = bestTimes[NHashedString(saved.GetKeyValue(N.courseId).c_str())];
        best.time = saved.GetKeyValue(N.elapsed).ToFloat();
        best.deaths = saved.GetKeyValue(N.deaths).ToInt();
        best.collectables = saved.GetKeyValue(N.collectables).ToInt();
    }
}

// ============================================================================
// Ghost files
// ============================================================================

NString SpeedrunComponent::GetGhostFileName(const NHashedString& id)
{
    // Spaces become underscores: "Temp Ghost" gives "Temp_Ghost.qgd".
    return NString(NameText(id)).Replace(" ", "_") + ".qgd";
}

bool SpeedrunComponent::GetGhostFilePath(const NHashedString& id, NString& outPath)
{
    // outPath is emptied first, so a failure leaves it empty.
    outPath = NString();
    if (!IsFileSafeCourseId(id)) {
        NLogger::Log(FormatTempString("Speedrun: '%s' names no ghost file", NameText(id)));
        return false;
    }
    const char* appFolder = ModesHost::Get().GetLocalAppDataPathName();
    char folder[kMaxPathBufferSize];
    // The path is the per-user "Ghosts/" folder under the app's data folder, followed by the file
    // name; with no folder, there is no path.
    if (appFolder == nullptr || !GetUserFolderPath(folder, sizeof(folder), appFolder, "Ghosts/", true)) {
        NLogger::Log("Speedrun: there is no per-user \"Ghosts/\" folder");
        return false;
    }
    outPath = NString(folder) + GetGhostFileName(id);
    return true;
}

bool SpeedrunComponent::ReadGhostFileBytes(const NHashedString& id, NUtilVector<uint8_t>& outBytes) const
{
    NString path;
    if (!GetGhostFilePath(id, path))
        return false;
    // Only a plain file: one named like a ghost that is a FIFO would hold the
    // game until something wrote to it.
    FILE* file = OpenRegularFile(path.c_str());
    if (file == nullptr)
        return false;
    const uint32_t size = GetFileSize(file);
    bool read = false;
    // Files larger than kMaxGhostFileSize are refused without reading; an empty file counts as a
    // successful read with no bytes.
    if (size > kMaxGhostFileSize) {
        NLogger::Log(FormatTempString("Ghost file %s: %u bytes, more than a ghost file holds", path.c_str(), size));
    } else {
        NUtilVector<uint8_t> bytes;
        bytes.setSize(size);
        read = size == 0 || fread(bytes.items, 1, size, file) == size;
        // outBytes is replaced only after a full read, so any failure leaves it untouched.
        if (read)
            outBytes = bytes;
        else
            NLogger::Log(FormatTempString("Ghost file %s: cannot be read", path.c_str()));
    }
    fclose(file);
    return read;
}

bool SpeedrunComponent::ReadGhostFile(const NHashedString& id, bool intoRecording)
{
    NUtilVector<GhostSample>& target = intoRecording ? recording : playback;
    // The target is emptied before reading, so a failed read leaves it empty; the cursor is reset
    // only for playback.
    target.setSize(0);
    if (!intoRecording)
        playbackCursor = 0;
    NUtilVector<uint8_t> bytes;
    GhostFileHeader header;
    if (!ReadGhostFileBytes(id, bytes) || !ReadGhostFileHeader(bytes.items, bytes.count, NameText(id), header))
        return false;
    // A sample timed at an infinity would put the ghost at no number at all.
    uint32_t refused = 0;
    for (uint32_t i = 0; i < header.count; ++i) {
        const GhostSample sample = ReadGhostFileSample(bytes.items, header, i);
        if (IsGhostSampleFinite(sample))
            target.push(sample);
        else
            ++refused;
    }
    if (refused > 0)
        NLogger::Log(FormatTempString("Ghost file %s: %u samples without a finite time or place are left out",
                                      NameText(id), refused));
    return true;
}

bool SpeedrunComponent::WriteGhostFile(const NHashedString& id)
{
    NUtilVector<uint8_t> bytes;
    // The file holds the current recording along with the run's elapsed time and deaths.
    EncodeGhostFile(recording, elapsed, deaths, bytes);
    return WriteGhostFileBytes(id, bytes);
}

bool SpeedrunComponent::WriteGhostFileBytes(const NHashedString& id, const NUtilVector<uint8_t>& bytes)
{
    NString path;
    if (!GetGhostFilePath(id, path))
        return false;
    NString tempPath;
    // The bytes go to a temporary path from BeginReplaceFile, and CommitReplaceFile then puts that
    // file at path; its result is the method's.
    FILE* file = BeginReplaceFile(path.c_str(), tempPath);
    if (file == nullptr)
        return false;
    // A race of a missing course writes an empty file.
    if (bytes.count > 0)
        fwrite(bytes.items, 1, bytes.count, file);
    return CommitReplaceFile(file, tempPath, path.c_str());
}

LeaderboardEntry SpeedrunComponent::GetPersonalBestEntry(const NHashedString& course) const
{
    static const NHashedString MenusFile("QuorvaneMenus");
    static const NHashedString PageSection("LeaderboardMenu");
    static const NHashedString PersonalBestKey("PersonalBest");
    LeaderboardEntry entry;
    // The entry's name is the PersonalBest string even when no file is read; the score, detail and
    // rank are filled in only from a readable file.
    entry.name = NLocMgr::GetInstance()->GetString(MenusFile, PageSection, PersonalBestKey);
    NUtilVector<uint8_t> bytes;
    GhostFileHeader header;
    if (!ReadGhostFileBytes(course, bytes) || !ReadGhostFileHeader(bytes.items, bytes.count, NameText(course), header))
        return entry;
    if (header.hasTime) {
        // A time in the header is the score directly, in milliseconds, with the stored deaths as
        // the detail.
        entry.score = header.timeMs;
        entry.details.push(header.deaths);
        entry.rank = 0;
    } else if (header.count >= 1) {
        // A version 1.0 file: the time of its last sample.
        const GhostSample last = ReadGhostFileSample(bytes.items, header, header.count - 1);
        if (!IsGhostSampleFinite(last))
            return entry;
        // 1.5 s gives 1500 ms, cut rather than rounded; no deaths were stored, so the detail is 0.
        entry.score = HeldInt32(trunc(double(last.time) * 1000.0));
        entry.details.push(0);
        entry.rank = 0;
    }
    return entry;
}
