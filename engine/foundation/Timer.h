#pragma once
// High-resolution timer over SDL's performance counter. gTimer is the engine's
// global timer: it stamps every log line and gives the run loop its frame times.

#include <cstdint>

class NHiResTimer {
public:
    constexpr NHiResTimer()
        : mStartTicks(0),
          mLastTicks(0),
          mSecondsPerTick(0.0),
          mDeltaSeconds(0.0),
          mPaused(0),
          mPauseStartTicks(0),
          mPauseEndTicks(0) {}

    // Begins timing from now; also clears the pause bookkeeping's start point.
    bool Start();
    // Reads the counter; answers and keeps the seconds since the previous update
    // (0 while paused).
    double Update();
    // Seconds from the start to the last update (not to the moment of asking);
    // time spent paused is left out once the pause has ended.
    float GetElapsedSeconds() const;
    double GetDeltaSeconds() const { return mDeltaSeconds; }
    bool IsPaused() const { return mPaused != 0; }
    // Pausing or resuming a timer that already is in that state changes nothing.
    void SetPaused(bool paused);
    void TogglePause();

private:
    uint64_t mStartTicks;
    uint64_t mLastTicks;
    double mSecondsPerTick;
    double mDeltaSeconds;
    uint8_t mPaused;
    uint64_t mPauseStartTicks;
    uint64_t mPauseEndTicks;
};

// Started by the start-up object and again at the end of post-initialisation.
extern NHiResTimer gTimer;
