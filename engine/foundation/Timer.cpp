#include "engine/foundation/Timer.h"

#include <SDL.h>

// Constant-initialised: no SDL call may run during static initialisation.
NHiResTimer gTimer;

bool NHiResTimer::Start() {
    mSecondsPerTick = 1.0 / double(SDL_GetPerformanceFrequency());
    mStartTicks = SDL_GetPerformanceCounter();
    mLastTicks = mStartTicks;
    return true;
}

double NHiResTimer::Update() {
    const uint64_t now = SDL_GetPerformanceCounter();
    mDeltaSeconds = mPaused ? 0.0 : double(now - mLastTicks) * mSecondsPerTick;
    mLastTicks = now;
    return mDeltaSeconds;
}

float NHiResTimer::GetElapsedSeconds() const {
    // Resuming moves the start forward past the last update when the pause was
    // longer than the time since: read that as no time elapsed, not a wrap.
    if (mLastTicks < mStartTicks) {
        return 0.0f;
    }
    return float(double(mLastTicks - mStartTicks) * mSecondsPerTick);
}

void NHiResTimer::SetPaused(bool paused) {
    // A repeated resume would move the start again and run the clock backwards.
    if (paused == IsPaused()) {
        return;
    }
    const uint64_t now = SDL_GetPerformanceCounter();
    if (paused) {
        mPauseStartTicks = now;
    } else {
        mPauseEndTicks = now;
        mStartTicks += now - mPauseStartTicks;
    }
    mPaused = paused ? 1 : 0;
}

void NHiResTimer::TogglePause() { SetPaused(!IsPaused()); }
