#pragma once
// Subroutines: self-contained stretches of game flow (the studio splash, room
// and door transitions, menu closers) that run for a while on their own clock
// and then end.
//
// NSubroutineMgr runs them on named channels, at most one per channel, in
// ascending priority. A subroutine that uses game time is updated in every
// fixed step with the fixed clock and step length; the others once per frame
// with the engine clock and step. While any running subroutine blocks input,
// control groups flagged as blocked during subroutines read idle.
//
// The manager owns what it is handed: Start always takes the subroutine over.
// A running one is ended (Deinit, then deleted) when it sets finished in its
// update, when its channel is stopped, on Clear and at teardown; a refused one
// is deleted without Init or Deinit. While the manager walks or changes its
// records, new starts are deferred to the end of that walk, and stops asked
// for from inside a subroutine's own operations end their subroutines at the
// end of the walk too, so nothing is deleted under the caller.
//
// NTimedSubroutine adds a duration and skipping: once the minimum skip time
// has passed, the accept, cancel or click control ends it, or with a confirm
// window first shows a prompt for that long and ends it on a second press.
//
// Main thread only.

#include <cstdint>

#include "engine/entities/CachedControlString.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"

class NSubroutine {
public:
    NSubroutine();
    virtual ~NSubroutine();

    virtual void Init();
    virtual void Deinit();
    // time and dt in seconds. The answer (still running) is not used: the
    // manager looks at finished.
    virtual bool Update(float time, float dt);
    virtual float GetElapsedTime();
    // False: starting it runs Init and Deinit at once and it is deleted.
    virtual bool NeedsRecord();

    // Set by the subroutine when it is done; the manager then ends it.
    bool finished;
    bool blocksInput;
    // Elapsed seconds after which the skip controls end it; negative: never.
    float minimumSkipTime;
    // Updated in the fixed step; false: once per frame on the engine clock.
    bool usesGameTime;
    // Seconds the skip confirmation prompt shows; 0 or less: no confirmation.
    float confirmWindow;
    // Seconds left of the prompt.
    float confirmTimer;
    // Defaults used when Start is given the null channel or a negative priority.
    NHashedString channel;
    int32_t priority;
    // The control whose prompt text the confirmation shows.
    NCachedControlString skipPromptControl;
    NString promptText;

private:
    NSubroutine(const NSubroutine&) = delete;
    NSubroutine& operator=(const NSubroutine&) = delete;
};

class NTimedSubroutine : public NSubroutine {
public:
    NTimedSubroutine();

    void Init() override;
    void Deinit() override;
    // Counts down the prompt, tests the skip controls, draws the prompt and
    // advances elapsed; finished once elapsed reaches a non-negative duration.
    bool Update(float time, float dt) override;
    float GetElapsedTime() override;
    // A duration of (nearly) 0 needs no record.
    bool NeedsRecord() override;

    float elapsed;   // seconds
    float duration;  // seconds

    // The skip control last used to open a confirmation prompt (of group
    // "Menus"), shared by every timed subroutine; the null id before the first.
    static NHashedString GetLastConfirmationControl();
};

class NSubroutineMgr {
public:
    struct NSubroutineRecord {
        NSubroutine* subroutine;
        NHashedString channel;
        int32_t priority;
    };
    struct NDeferredSubroutine {
        NSubroutine* subroutine = nullptr;
        NHashedString channel;
        int32_t priority = 0;
    };

    static NSubroutineMgr* GetInstance();
    // The manager, or null; never creates one.
    static NSubroutineMgr* PeekInstance();
    // Ends every running subroutine, deletes the deferred ones, then the manager.
    static void DestroyInstance();

    // The null channel takes the subroutine's default channel, a negative
    // priority its default priority. Refused (and the subroutine deleted) for
    // a null channel or one that is busy.
    void Start(NSubroutine* subroutine, NHashedString channelName, int32_t priorityValue);
    bool IsChannelRunning(NHashedString channelName) const;
    void StopChannel(NHashedString channelName);
    void Clear();

    // The two update passes: the engine-timed subroutines once per frame
    // with the engine clock and step, the game-timed ones in every fixed step
    // with the fixed clock and the step length. Seconds.
    void UpdateEngineTimed(float time, float dt);
    void UpdateGameTimed(float time, float dt);

    bool IsInputBlocked() const;
    NSubroutine* GetChannelSubroutine(NHashedString channelName) const;
    NSubroutineRecord* FindRecord(NHashedString channelName) const;
    void RunDeferredStarts();

    // Lowest priority first.
    const NUtilVector<NSubroutineRecord*>& GetRecords() const { return records; }
    uint32_t GetDeferredCount() const { return deferredStarts.count; }
    bool IsUpdating() const { return updating; }

private:
    NSubroutineMgr();
    ~NSubroutineMgr();
    NSubroutineMgr(const NSubroutineMgr&) = delete;
    NSubroutineMgr& operator=(const NSubroutineMgr&) = delete;

    void UpdatePass(bool gameTimed, float time, float dt);
    // Ends every record whose subroutine is finished (stops asked for while
    // the records were being walked).
    void EndFinishedRecords();
    static void EndSubroutine(NSubroutineRecord* record);

    NUtilVector<NSubroutineRecord*> records;
    NUtilVector<NDeferredSubroutine> deferredStarts;
    bool updating;
};
