#pragma once
// The game object's closed state as the engine's and the game's tests set and
// read it: the demo mode the configuration binds, the render width the video
// options derive, and the pause a consumed press suppresses. The rest goes
// through the game object's own accessors (IsDemoMode, GetBackBufferWidth,
// Get/SetTitleFade, IgnorePauseThisFrame).

#include <cstdint>

#include "engine/shell/BaseGame.h"

struct NBaseGameTestAccess {
    // As "DemoMode" in the configuration leaves it.
    static void SetDemoMode(NBaseGame& game, bool demo) { game.demoMode = demo; }
    // As SetCurrentScreenRes leaves it, for tests that size the picture by hand.
    static void SetBackBufferWidth(NBaseGame& game, int32_t width) { game.backBufferWidth = width; }
    // Whether the pause control is ignored for the rest of this frame.
    static bool IsPauseSuppressed(const NBaseGame& game) { return game.suppressPause; }
};
