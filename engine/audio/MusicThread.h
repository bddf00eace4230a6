#pragma once
// NMusicThread: the "Music Thread" that opens, refills and closes every
// streaming sound. The audio manager makes it in Init: Create locks the thread's
// mutex on the game thread and starts the thread, which blocks on that mutex
// until Release (the manager's Start). Because the mutex is recursive the game
// thread can still queue streams meanwhile.
//
// One pass: open the streams of the add list, Fill every active stream, stop,
// close and delete the streams of the removal list, then sleep for the rest of
// StreamLength x StreamUpdatePercent (less 15.6 ms). The thread leaves after the
// pass in which it sees the quit flag and sets its finished flag.
//
// AddStream, RemoveStream, RequestQuit and IsFinished take the mutex; a stream
// handed to RemoveStream belongs to the thread from then on (it deletes it).
// Between the steps of a pass the thread hands the mutex to any of those
// calls waiting for it before it takes it back, so a slow machine whose
// passes never sleep still lets them in.

#include <atomic>
#include <cstdint>

#include "engine/foundation/UtilVector.h"

class NStreamingAudio;
struct SDL_mutex;
struct SDL_Thread;

class NMusicThread {
public:
    NMusicThread();
    // Stops the thread if it still runs (Stop), deletes the streams still
    // queued for removal and destroys the mutex.
    ~NMusicThread();

    // Creates and locks the mutex, then starts "Music Thread" through the
    // thread tagger. False (logged) when the thread cannot start; the object
    // still queues streams and stops at once.
    bool Create();
    // Lets the thread run: unlocks the mutex held since Create. Once only.
    void Release();
    void AddStream(NStreamingAudio* stream);
    void RemoveStream(NStreamingAudio* stream);
    void RequestQuit();
    // True once the thread has finished, or when it never started.
    bool IsFinished();
    // Requests quit, releases a thread that was never released, polls the
    // finished flag with zero-length delays and then joins the thread.
    void Stop();

    bool IsThreadStarted() const { return mThread != nullptr; }
    // Passes completed so far (for waiting on the thread in tests and tools).
    uint32_t GetPassCount() const { return mPassCount.load(); }
    uint32_t GetActiveStreamCount();

    // Milliseconds a pass sleeps after elapsedSeconds of work, 0 when none:
    // trunc((streamLength x updateFraction - elapsed) x 1000 - 15.6) in float,
    // at most the period of the longest stream settings the manager takes.
    static int32_t GetSleepMilliseconds(float streamLength, float updateFraction, float elapsedSeconds);

private:
    NMusicThread(const NMusicThread&) = delete;
    NMusicThread& operator=(const NMusicThread&) = delete;

    static int Run(void* data);
    int RunLoop();
    // Removal-list step: DoStop, Close, delete (mutex held).
    void RemoveQueuedStreams();
    // Between the steps of a pass (mutex held): unlocks, lets every game-thread
    // call waiting for the mutex have it, and locks again.
    void LetWaitersIn();

    SDL_mutex* mMutex = nullptr;
    SDL_Thread* mThread = nullptr;
    bool mHeldByCreator = false;  // the game thread still holds the mutex from Create
    std::atomic<bool> mQuit{false};
    std::atomic<bool> mFinished{false};
    std::atomic<uint32_t> mPassCount{0};
    std::atomic<int> mWaiting{0};  // game-thread calls waiting for the mutex

    NUtilVector<NStreamingAudio*> mAddList;
    NUtilVector<NStreamingAudio*> mActiveList;
    NUtilVector<NStreamingAudio*> mRemovalList;
};
