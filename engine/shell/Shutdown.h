#pragma once
// The engine's teardown: every engine singleton destroyed in one fixed order,
// then SDL. NBaseGame::Shutdown (Shutdown.cpp) saves, stops audio and waits
// for the worker threads first, then runs it.
//
// Every DestroyInstance may run again and on a singleton never created, so
// the teardown is safe after a partial start-up and safe to repeat.

// No state: its constructor performs the teardown.
class NShutdown {
public:
    NShutdown();
    ~NShutdown() {}

private:
    NShutdown(const NShutdown&) = delete;
    NShutdown& operator=(const NShutdown&) = delete;
};

// Creates the NShutdown object, which tears down, and deletes it.
void RunEngineShutdown();
