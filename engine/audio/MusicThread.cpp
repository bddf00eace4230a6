// The "Music Thread": opens, refills and closes streaming sounds.

#include "engine/audio/MusicThread.h"

#include <SDL_mutex.h>
#include <SDL_thread.h>
#include <SDL_timer.h>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/StreamingAudio.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Thread.h"
#include "engine/foundation/Timer.h"

namespace {

// Scheduler slack taken off every sleep, in milliseconds.
constexpr float kSleepAllowanceMs = 15.6f;
constexpr float kLongestSleepMs = NAudioMgr::kMaxStreamLength * NAudioMgr::kMaxStreamUpdatePercent * 1000.0f;

void GetPassSettings(float* streamLength, float* updateFraction) {
    const NAudioMgr* manager = NAudioMgr::PeekInstance();
    *streamLength = manager != nullptr ? manager->GetStreamLength() : 0.5f;
    *updateFraction = manager != nullptr ? manager->GetStreamUpdatePercent() : 0.25f;
}

// Before Create there is no mutex and no thread to guard against. The
// waiting count lets the thread hand the lock over (NMusicThread::LetWaitersIn).
void LockIfMade(SDL_mutex* mutex, std::atomic<int>& waiting) {
    if (mutex == nullptr)
        return;
    ++waiting;
    SDL_LockMutex(mutex);
    --waiting;
}

void UnlockIfMade(SDL_mutex* mutex) {
    if (mutex != nullptr)
        SDL_UnlockMutex(mutex);
}

}  // namespace

NMusicThread::NMusicThread() {
    mAddList.noShrink = true;
    mActiveList.noShrink = true;
    mRemovalList.noShrink = true;
}

NMusicThread::~NMusicThread() {
    Stop();
    // A thread that never ran leaves its removals here; they are ours to delete.
    LockIfMade(mMutex, mWaiting);
    RemoveQueuedStreams();
    if (mMutex != nullptr) {
        SDL_UnlockMutex(mMutex);
        SDL_DestroyMutex(mMutex);
        mMutex = nullptr;
    }
}

int32_t NMusicThread::GetSleepMilliseconds(float streamLength, float updateFraction, float elapsedSeconds) {
    const float milliseconds = (streamLength * updateFraction - elapsedSeconds) * 1000.0f - kSleepAllowanceMs;
    // No longer than the longest pass the manager's limits allow; compared in
    // float, so that no value overflows the conversion.
    if (milliseconds >= kLongestSleepMs)
        return int32_t(kLongestSleepMs);
    return milliseconds > 0.0f ? int32_t(milliseconds) : 0;
}

bool NMusicThread::Create() {
    if (mMutex != nullptr)
        return mThread != nullptr;
    mMutex = SDL_CreateMutex();
    if (mMutex == nullptr) {
        NLogger::Log("NMusicThread: cannot create the music thread mutex");
        mFinished = true;
        return false;
    }
    SDL_LockMutex(mMutex);
    mHeldByCreator = true;
    mThread = NThreadTagger::GetInstance()->CreateThread(Run, this, "Music Thread");
    if (mThread == nullptr) {
        NLogger::Log("NMusicThread: cannot start the music thread; streams stay silent");
        mHeldByCreator = false;
        SDL_UnlockMutex(mMutex);
        mFinished = true;
        return false;
    }
    return true;
}

void NMusicThread::Release() {
    if (!mHeldByCreator)
        return;
    mHeldByCreator = false;
    SDL_UnlockMutex(mMutex);
}

void NMusicThread::AddStream(NStreamingAudio* stream) {
    if (stream == nullptr)
        return;
    LockIfMade(mMutex, mWaiting);
    mAddList.push(stream);
    UnlockIfMade(mMutex);
}

void NMusicThread::RemoveStream(NStreamingAudio* stream) {
    if (stream == nullptr)
        return;
    LockIfMade(mMutex, mWaiting);
    mRemovalList.push(stream);
    UnlockIfMade(mMutex);
}

void NMusicThread::RequestQuit() {
    LockIfMade(mMutex, mWaiting);
    mQuit = true;
    UnlockIfMade(mMutex);
}

bool NMusicThread::IsFinished() {
    if (mThread == nullptr)
        return true;
    LockIfMade(mMutex, mWaiting);
    const bool finished = mFinished;
    SDL_UnlockMutex(mMutex);
    return finished;
}

void NMusicThread::Stop() {
    if (mThread == nullptr)
        return;
    RequestQuit();
    // A thread that was never released would wait on our lock forever.
    Release();
    while (!IsFinished())
        SDL_Delay(0);
    // The finished flag is its last act: this returns at once.
    SDL_WaitThread(mThread, nullptr);
    mThread = nullptr;
}

uint32_t NMusicThread::GetActiveStreamCount() {
    LockIfMade(mMutex, mWaiting);
    const uint32_t count = mActiveList.count;
    UnlockIfMade(mMutex);
    return count;
}

int NMusicThread::Run(void* data) { return static_cast<NMusicThread*>(data)->RunLoop(); }

void NMusicThread::LetWaitersIn() {
    SDL_UnlockMutex(mMutex);
    // The lock is not fair: unlocked and taken again at once, it would stay
    // with this thread, and a pass that never sleeps would keep the game
    // thread out for pass after pass. Wait until each caller waiting now
    // has had it.
    while (mWaiting.load() > 0)
        SDL_Delay(0);
    SDL_LockMutex(mMutex);
}

void NMusicThread::RemoveQueuedStreams() {
    for (uint32_t i = 0; i < mRemovalList.count; ++i) {
        NStreamingAudio* stream = mRemovalList[i];
        mActiveList.eraseElement(stream);
        mAddList.eraseElement(stream);
        {
            NStreamMutexLock lock;
            stream->DoStop();
            stream->Close();
        }
        delete stream;
    }
    mRemovalList.setSize(0);
}

int NMusicThread::RunLoop() {
    NHiResTimer timer;
    timer.Start();
    // Waits here until Release.
    SDL_LockMutex(mMutex);
    for (;;) {
        for (uint32_t i = 0; i < mAddList.count; ++i) {
            NStreamingAudio* stream = mAddList[i];
            {
                NStreamMutexLock lock;
                stream->Open();
            }
            mActiveList.push(stream);
        }
        mAddList.setSize(0);

        // Lets waiting game-thread calls in between the steps.
        LetWaitersIn();
        for (uint32_t i = 0; i < mActiveList.count; ++i)
            mActiveList[i]->Fill();

        LetWaitersIn();
        RemoveQueuedStreams();

        LetWaitersIn();
        const bool quit = mQuit;
        SDL_UnlockMutex(mMutex);
        ++mPassCount;

        float streamLength = 0.0f;
        float updateFraction = 0.0f;
        GetPassSettings(&streamLength, &updateFraction);
        const int32_t sleepMs = GetSleepMilliseconds(streamLength, updateFraction, float(timer.Update()));
        if (sleepMs > 0)
            SDL_Delay(uint32_t(sleepMs));
        timer.Update();

        SDL_LockMutex(mMutex);
        if (quit)
            break;
    }
    // Removals queued after the last pass's removal step.
    RemoveQueuedStreams();
    LetWaitersIn();
    mFinished = true;
    SDL_UnlockMutex(mMutex);
    return 0;
}
