#pragma once
// Services the game object calls whose own modules are not in the engine yet:
// the subroutine manager and the input recorder.
//
// Each class carries its service's name and exactly the operations the game
// object calls, and does nothing. They live in the namespace `pending` so
// they can never collide with the real classes: when a service arrives, its
// callers include the real header and drop the `pending::` qualifier
// (grep for it), and the matching class here is deleted.
//
// Only the shell's source files include this header.

#include <cstdint>

namespace pending {

// Timed game-flow steps, engine-timed and game-timed.
class NSubroutineMgr {
public:
    static NSubroutineMgr* GetInstance()
    {
        static NSubroutineMgr manager;
        return &manager;
    }
    void UpdateEngineTimed() {}
    void UpdateGameTimed() {}
    // Some running subroutine blocks gameplay input.
    bool IsInputBlocked() const { return false; }
    // Ends every running subroutine.
    void Clear() {}
};

// Records and plays back control input; while active the fixed step is 1/60 s.
class NInputRecorder {
public:
    static NInputRecorder* GetInstance()
    {
        static NInputRecorder recorder;
        return &recorder;
    }
    bool IsRecording() const { return false; }
    bool IsPlayingBack() const { return false; }
};

}  // namespace pending
