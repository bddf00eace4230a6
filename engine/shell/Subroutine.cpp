// Subroutines, the timed subroutine with its skip controls, and the manager
// that runs them on their channels.

#include "engine/shell/Subroutine.h"

#include <cmath>

#include "engine/foundation/LocMgr.h"
#include "engine/renderer/Font.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/InputHandler.h"

namespace {

// The lazily made single manager. DestroyInstance nulls it only after every record has ended, so
// Deinits run during teardown still reach the manager through PeekInstance, and the starts they
// ask for are deferred and then deleted.
NSubroutineMgr* gSubroutineMgr = nullptr;

// Shared by every timed subroutine: the prompt names the control that opened
// the confirmation, so a second press of any skip control finishes it.
NHashedString gLastConfirmationControl;

// Sort order for the records: ascending priority, so the lowest priority is updated first in each
// pass. Equal priorities answer 0, and their order is whatever the sort leaves.
int CompareSubroutinePriority(NSubroutineMgr::NSubroutineRecord* const* first,
                              NSubroutineMgr::NSubroutineRecord* const* second, void*)
{
    // Compared, not subtracted: any two priorities order without overflow.
    const int32_t a = (*first)->priority;
    const int32_t b = (*second)->priority;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// With no game object the game counts as not paused, so the skip controls are still tested.
bool IsGamePaused()
{
    NBaseGame* game = NBaseGame::PeekInstance();
    return game != nullptr && game->IsPaused();
}

// With no input handler Alt counts as up.
bool IsAltHeld()
{
    const NInputHandler* input = NInputHandler::PeekInstance();
    return input != nullptr && input->IsAltDown();
}

// The prompt on the default menu font, its lower right corner 32 units in
// from the lower right corner of the 1024 x 768 UI space.
void QueueSkipPrompt(const NString& text)
{
    NBaseGame* game = NBaseGame::PeekInstance();
    NFont* font = game != nullptr ? game->GetDefaultMenuFont() : nullptr;
    // A line height of 0 or less would divide by zero in the scale below, so nothing is drawn
    // then.
    if (font == nullptr || text.IsEmpty() || font->GetLineHeight() <= 0)
        return;
    constexpr uint32_t kWhite = 0xFFFFFFFF;
    // Scales the font to a 56-unit line and then to 65% of that: a 28-unit font gives 56 / 28 *
    // 0.65 = 1.3, a line about 36.4 units tall.
    const float scale = 56.0f / float(font->GetLineHeight()) * 0.65f;
    float width = 0.0f;
    float height = 0.0f;
    font->MeasureString(text.c_str(), text.Length(), &width, &height, scale, scale, 0.0f, 0.0f, text.Length());
    font->QueueShadowedString(text.c_str(), text.Length(), kWhite, kWhite, false, 992.0f - width, 736.0f - height,
                              scale, scale, 0.0f, 0.0f, 2.0f, 2.0f);
}

}  // namespace

// ============================================================================
// NSubroutine
// ============================================================================

NSubroutine::NSubroutine()
    : finished(false),
      blocksInput(false),
      minimumSkipTime(-1.0f),
      usesGameTime(true),
      confirmWindow(-1.0f),
      confirmTimer(-1.0f),
      priority(-1)
{
    skipPromptControl.bracketed = false;
}

NSubroutine::~NSubroutine() {}

void NSubroutine::Init() {}
void NSubroutine::Deinit() {}
// The base never sets finished, so a plain NSubroutine runs until its channel is stopped or
// cleared.
bool NSubroutine::Update(float, float) { return true; }
float NSubroutine::GetElapsedTime() { return 0.0f; }
bool NSubroutine::NeedsRecord() { return true; }

// ============================================================================
// NTimedSubroutine
// ============================================================================

NTimedSubroutine::NTimedSubroutine() : elapsed(0.0f), duration(0.0f) {}

// elapsed restarts at 0 on each start; duration and the skip settings are kept.
void NTimedSubroutine::Init() { elapsed = 0.0f; }
void NTimedSubroutine::Deinit() {}
float NTimedSubroutine::GetElapsedTime() { return elapsed; }
// Under 0.0001 either way, Start runs Init and Deinit at once. A negative duration such as -1
// keeps a record but never ends on time; only a skip, a stop or Clear ends it.
bool NTimedSubroutine::NeedsRecord() { return std::fabs(duration) > 0.0001f; }

NHashedString NTimedSubroutine::GetLastConfirmationControl() { return gLastConfirmationControl; }

bool NTimedSubroutine::Update(float, float dt)
{
    static const NHashedString menusName("Menus");
    static const NHashedString gameTimeSubsName("GameTimeSubs");
    static const NHashedString acceptName("Accept");
    static const NHashedString cancelName("Cancel");
    static const NHashedString clickName("Click");
    static const NHashedString generalName("General");
    static const NHashedString confirmName("Confirm");
    constexpr float kThreshold = 0.5f;

    // confirmTimer starts at -1 and counts down only while it is not negative, so it idles until a
    // confirmation opens it.
    if (confirmTimer >= 0.0f)
        confirmTimer -= dt;

    // With minimumSkipTime 1.5, a press at elapsed 1.0 is ignored. elapsed is advanced after this
    // test, so the test sees the value from before this step.
    if (minimumSkipTime >= 0.0f && elapsed >= minimumSkipTime && !IsGamePaused()) {
        // Game-timed subroutines read their skip controls from "GameTimeSubs", engine-timed ones
        // from "Menus".
        const NHashedString group = usesGameTime ? gameTimeSubsName : menusName;
        const bool pressed = ControlPressed(group, acceptName, kThreshold) ||
                             ControlPressed(group, cancelName, kThreshold) ||
                             ControlPressed(group, clickName, kThreshold);
        // Alt+Enter switches full screen; it must not skip as well.
        if (pressed && !IsAltHeld()) {
            // With confirmWindow 2, the first press opens the prompt with confirmTimer 2. A press
            // 0.5 s later sees 1.5 and finishes. Once the timer has run down to 0 or below, the
            // next press opens the prompt again.
            if (confirmWindow > 0.0f && confirmTimer <= 0.0f) {
                confirmTimer = confirmWindow;
                // The control is read from "Menus" even when the press came through
                // "GameTimeSubs"; if none matches there, the previous control is kept.
                if (ControlPressed(menusName, acceptName, kThreshold))
                    gLastConfirmationControl = acceptName;
                else if (ControlPressed(menusName, cancelName, kThreshold))
                    gLastConfirmationControl = cancelName;
                else if (ControlPressed(menusName, clickName, kThreshold))
                    gLastConfirmationControl = clickName;
            } else {
                finished = true;
            }
        }
    }

    // The prompt is queued anew in each update while the timer is positive, so it shows only while
    // this subroutine is updated. The text is rebuilt only when the cached control string changed
    // or no text exists yet.
    if (confirmTimer > 0.0f) {
        skipPromptControl.groupName = menusName;
        skipPromptControl.controlName = gLastConfirmationControl;
        bool rebuilt = false;
        const NString& controlText = skipPromptControl.GetString(&rebuilt);
        if (rebuilt || promptText.IsEmpty()) {
            const NString format = NLocMgr::GetInstance()->GetString(generalName, NHashedString(), confirmName);
            promptText = format.Replace("%s", controlText);
        }
        QueueSkipPrompt(promptText);
    }

    elapsed += dt;
    // With duration 3 and dt 0.5, the sixth update brings elapsed to 3.0 and finishes. A skip
    // press instead returns false through !finished.
    if (elapsed >= duration && duration >= 0.0f) {
        finished = true;
        return false;
    }
    return !finished;
}

// ============================================================================
// NSubroutineMgr: instance
// ============================================================================

NSubroutineMgr::NSubroutineMgr() : updating(false) {}

NSubroutineMgr::~NSubroutineMgr() {}

NSubroutineMgr* NSubroutineMgr::GetInstance()
{
    // Only GetInstance creates the manager; PeekInstance never does.
    if (gSubroutineMgr == nullptr)
        gSubroutineMgr = new NSubroutineMgr();
    return gSubroutineMgr;
}

NSubroutineMgr* NSubroutineMgr::PeekInstance() { return gSubroutineMgr; }

void NSubroutineMgr::DestroyInstance()
{
    NSubroutineMgr* manager = gSubroutineMgr;
    if (manager == nullptr)
        return;
    // Starts asked for by the Deinits below are deferred and then dropped.
    manager->updating = true;
    // Each record leaves the list before its Deinit. A StopChannel or Clear from that Deinit, with
    // updating set, only marks records that this loop ends anyway.
    while (manager->records.count > 0) {
        NSubroutineRecord* record = manager->records[0];
        manager->records.erase(0, 1);
        EndSubroutine(record);
    }
    // Deferred subroutines never ran Init, so they are deleted without Deinit.
    for (uint32_t i = 0; i < manager->deferredStarts.count; ++i)
        delete manager->deferredStarts[i].subroutine;
    manager->deferredStarts.setSize(0);
    gSubroutineMgr = nullptr;
    delete manager;
}

void NSubroutineMgr::EndSubroutine(NSubroutineRecord* record)
{
    // The caller must already have taken the record off the list; Deinit may start or stop other
    // channels.
    record->subroutine->Deinit();
    delete record->subroutine;
    delete record;
}

// ============================================================================
// NSubroutineMgr: starting and stopping
// ============================================================================

void NSubroutineMgr::Start(NSubroutine* subroutine, NHashedString channelName, int32_t priorityValue)
{
    // Deferral comes before the null check, so a null start is queued and dropped when it is
    // replayed. Channel, priority and busy state are resolved only at replay, against the records
    // after the walk.
    if (updating) {
        NDeferredSubroutine deferred;
        deferred.subroutine = subroutine;
        deferred.channel = channelName;
        deferred.priority = priorityValue;
        deferredStarts.push(deferred);
        return;
    }
    if (subroutine == nullptr)
        return;

    // Start(s, null, -1) with s->channel "Door" and s->priority 5 runs on "Door" at priority 5.
    const NHashedString channelToUse = channelName == NHashedString() ? subroutine->channel : channelName;
    const int32_t priorityToUse = priorityValue < 0 ? subroutine->priority : priorityValue;
    if (channelToUse == NHashedString() || FindRecord(channelToUse) != nullptr) {
        // The starter keeps no reference to what it handed over.
        delete subroutine;
        return;
    }

    // NeedsRecord is asked before Init, so a timed subroutine's duration must be set before Start.
    const bool needsRecord = subroutine->NeedsRecord();
    if (needsRecord) {
        // The record is listed before Init, and Init runs with updating false. A Start made from
        // Init therefore runs at once and finds this channel busy.
        NSubroutineRecord* record = new NSubroutineRecord{subroutine, channelToUse, priorityToUse};
        records.push(record);
        records.sort(CompareSubroutinePriority, nullptr);
    }
    subroutine->Init();
    if (!needsRecord) {
        subroutine->Deinit();
        delete subroutine;
    }
}

bool NSubroutineMgr::IsChannelRunning(NHashedString channelName) const { return FindRecord(channelName) != nullptr; }

void NSubroutineMgr::StopChannel(NHashedString channelName)
{
    // A channel that is not running is ignored. A marked record is ended by EndFinishedRecords or
    // by the pass that walks it.
    if (updating) {
        // Asked from inside a subroutine while the records are walked: the
        // walk ends it, so nobody is deleted under its caller.
        if (NSubroutineRecord* record = FindRecord(channelName))
            record->subroutine->finished = true;
        return;
    }
    // Set while stopping, so starts from the Deinit are deferred and its stops only mark; the
    // marked records are ended next, and the deferred starts run after updating is cleared.
    updating = true;
    for (uint32_t i = 0; i < records.count; ++i) {
        NSubroutineRecord* record = records[i];
        if (record->channel == channelName) {
            records.erase(i, 1);
            EndSubroutine(record);
            // Start keeps channels unique, so there is at most one match.
            break;
        }
    }
    EndFinishedRecords();
    updating = false;
    RunDeferredStarts();
}

void NSubroutineMgr::Clear()
{
    // Only running records are marked; starts already deferred in this walk survive the Clear and
    // run after it.
    if (updating) {
        for (uint32_t i = 0; i < records.count; ++i)
            records[i]->subroutine->finished = true;
        return;
    }
    updating = true;
    while (records.count > 0) {
        NSubroutineRecord* record = records[0];
        records.erase(0, 1);
        EndSubroutine(record);
    }
    updating = false;
    // A subroutine whose Deinit asked for a start gets it now, on an empty list.
    RunDeferredStarts();
}

void NSubroutineMgr::RunDeferredStarts()
{
    if (deferredStarts.count == 0)
        return;
    // Taken out first: a start's Init may ask for more.
    NUtilVector<NDeferredSubroutine> pending;
    pending.copyFrom(deferredStarts);
    deferredStarts.setSize(0);
    // Replayed in the order asked. Two requests for one channel: the first runs, the second is
    // refused and deleted.
    for (uint32_t i = 0; i < pending.count; ++i)
        Start(pending[i].subroutine, pending[i].channel, pending[i].priority);
}

// ============================================================================
// NSubroutineMgr: updating
// ============================================================================

void NSubroutineMgr::UpdateEngineTimed(float time, float dt) { UpdatePass(false, time, dt); }
void NSubroutineMgr::UpdateGameTimed(float time, float dt) { UpdatePass(true, time, dt); }

void NSubroutineMgr::UpdatePass(bool gameTimed, float time, float dt)
{
    // A pass asked for from inside a walk is skipped entirely, not deferred.
    if (updating)
        return;
    updating = true;
    uint32_t index = 0;
    while (index < records.count) {
        NSubroutineRecord* record = records[index];
        NSubroutine* subroutine = record->subroutine;
        // Records of the other clock are skipped unless finished. An engine-timed one stopped
        // during the game-timed pass is ended in this pass.
        if (!subroutine->finished) {
            if (subroutine->usesGameTime != gameTimed) {
                ++index;
                continue;
            }
            // The answer is ignored; only finished counts.
            subroutine->Update(time, dt);
        }
        if (subroutine->finished) {
            // Off the list first: its Deinit may ask for stops and starts.
            records.erase(index, 1);
            EndSubroutine(record);
            continue;
        }
        ++index;
    }
    // Catches records already passed that a later Update or Deinit marked finished.
    EndFinishedRecords();
    updating = false;
    RunDeferredStarts();
}

void NSubroutineMgr::EndFinishedRecords()
{
    uint32_t index = 0;
    // Each end removes one record, so the rescans end.
    while (index < records.count) {
        NSubroutineRecord* record = records[index];
        if (!record->subroutine->finished) {
            ++index;
            continue;
        }
        records.erase(index, 1);
        EndSubroutine(record);
        // A Deinit may have marked earlier records: look again from the start.
        index = 0;
    }
}

// ============================================================================
// NSubroutineMgr: queries
// ============================================================================

bool NSubroutineMgr::IsInputBlocked() const
{
    // Counts records of either clock, including ones marked finished but not yet ended within a
    // walk.
    for (uint32_t i = 0; i < records.count; ++i) {
        if (records[i]->subroutine->blocksInput)
            return true;
    }
    return false;
}

NSubroutine* NSubroutineMgr::GetChannelSubroutine(NHashedString channelName) const
{
    NSubroutineRecord* record = FindRecord(channelName);
    return record != nullptr ? record->subroutine : nullptr;
}

NSubroutineMgr::NSubroutineRecord* NSubroutineMgr::FindRecord(NHashedString channelName) const
{
    // Linear search; the first match is the only one, since Start refuses busy channels.
    for (uint32_t i = 0; i < records.count; ++i) {
        if (records[i]->channel == channelName)
            return records[i];
    }
    return nullptr;
}
