#pragma once
// Services the game object calls whose own modules are not in the engine yet:
// the renderer's device and frame calls, the input back end, the control
// configuration, the subroutine manager, the input recorder and the console.
//
// Each class carries its service's name and exactly the operations the game
// object calls, and does nothing. They live in the namespace `pending` so
// they can never collide with the real classes: when a service arrives, its
// callers include the real header and drop the `pending::` qualifier
// (grep for it), and the matching class here is deleted.
//
// Only the game object's source files include this header.

#include <cstdint>

#include "engine/foundation/HashedString.h"

struct SDL_Window;
struct NVideoFlags;

namespace pending {

// The renderer singleton: frame calls, device reset and the state the shell reads.
class NRenderer {
public:
    static NRenderer* GetInstance()
    {
        static NRenderer renderer;
        return &renderer;
    }

    void BeginScene() {}
    void EndScene() {}
    // Swaps the window's buffers when no scene is open.
    void Present() {}
    // The null stage id draws every pass in creation order.
    void RenderStage(const NHashedString& stageId) {}
    // Rebuilds the device for the window size; clears *exclusive when exclusive
    // full screen was refused.
    void ResetDevice(SDL_Window* window, int* width, int* height, const NVideoFlags* videoFlags, bool* exclusive) {}

    bool IsInitialised() const { return false; }
    // The renderer cannot render: the frame resets instead of drawing.
    bool IsDeviceLost() const { return false; }
    // A device reset is due (window size or video options changed).
    bool NeedsReset() const { return false; }
};

// The input back end: polls the device snapshots once per frame.
class NInputHandler {
public:
    static NInputHandler* GetInstance()
    {
        static NInputHandler handler;
        return &handler;
    }
    void Update(uint32_t inputCategory, float engineStep) {}
};

// Named controls over the input back end, evaluated per frame (pass 1) and
// per fixed step (pass 2).
class NControlConfig {
public:
    static NControlConfig* GetInstance()
    {
        static NControlConfig config;
        return &config;
    }
    // 0 none, 1 keyboard and mouse, 2 game controller, 3 joystick.
    uint32_t GetActiveInputCategory() const { return 0; }
    void Update(int pass, float timeStep, float clock) {}
};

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

// The developer console embedded in the game object.
class NGameConsole {
public:
    static NGameConsole* GetInstance()
    {
        static NGameConsole console;
        return &console;
    }
    bool IsOpen() const { return false; }
};

}  // namespace pending
