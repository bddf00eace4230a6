#pragma once
// The arithmetic of the video options, free of SDL and of the game object, so
// the numbers can be checked on their own:
//  - the window size, back-buffer size and aspect derived from the stored size
//    of the current mode by "Tate", "FixedAspectRatio" and "PixelSize";
//  - the placement of the virtual 1024 x 768 UI space (4:3, origin top left)
//    centred in the back buffer;
//  - the letterboxed viewport of the final pass inside the window;
//  - a mouse position in the window mapped back to back-buffer pixels or to
//    normalised coordinates.
//
// Sizes below 1 are taken as 1 everywhere, so no aspect is ever NaN and no
// render target derived from these sizes is ever 0 pixels wide.
//
// NBaseGame's video operations that use them live in VideoOptions.cpp, its
// window operations in Window.cpp.

#include <cstdint>
#include <climits>

#include "engine/foundation/Vector.h"
#include "engine/renderer/UIMapping.h"

// Everything SetCurrentScreenRes derives.
struct NScreenRes {
    // The size the window's drawable should have (before rotation and
    // aspect correction).
    int32_t windowWidth = 1;
    int32_t windowHeight = 1;
    // The size the game renders at.
    int32_t backBufferWidth = 1;
    int32_t backBufferHeight = 1;
    // backBufferWidth / backBufferHeight.
    float aspect = 1.0f;
    NUIMapping ui;
};

// A pass viewport as fractions of its target, from the top-left corner.
struct NPassViewport {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

// What the mouse mapping needs to know about the window and the picture.
struct NMouseSpace {
    int32_t windowWidth = 1;
    int32_t windowHeight = 1;
    int32_t desktopWidth = -1;
    int32_t desktopHeight = -1;
    // The window covers the desktop and the picture is stretched to it: SDL
    // reports positions in desktop pixels.
    bool stretchedToDesktop = false;
    float pixelSize = 1.0f;
    int32_t tate = 0;
    int32_t backBufferWidth = 1;
    int32_t backBufferHeight = 1;
};

// The largest sizes the stored video sizes may take. A windowed window stays
// inside the desktop; no window or back buffer is larger than the renderer
// can draw (its largest texture, viewport and renderbuffer side). A desktop
// side or render size of 0 or less is unknown and limits nothing (INT32_MAX).
struct NVideoSizeLimits {
    int32_t windowedWidth = INT32_MAX;
    int32_t windowedHeight = INT32_MAX;
    int32_t renderWidth = INT32_MAX;
    int32_t renderHeight = INT32_MAX;
};
NVideoSizeLimits ComputeVideoSizeLimits(int32_t desktopWidth, int32_t desktopHeight, int32_t maxRenderSize);

// The smallest stored video size, one room of 256 x 224 units: below it the
// picture cannot be shown whole, nor the menus that would change it. A
// smaller desktop or largest size wins.
constexpr int32_t kMinVideoWidth = 256;
constexpr int32_t kMinVideoHeight = 224;

// The highest anti-aliasing level, "FXAA": 0 none to 4 the finest.
constexpr int32_t kMaxFXAA = 4;

// The number of window pixels per back-buffer pixel: "PixelSize", where
// anything below 1 (and NaN) counts as 1.
float EffectivePixelSize(float pixelSize);

// An odd "Tate" turns the picture on its side.
inline bool IsTateSideways(int32_t tate) { return tate % 2 != 0; }

// From the stored size of the current mode (full-screen size when
// "Fullscreen" is set, else the windowed size).
NScreenRes ComputeScreenRes(int32_t sourceWidth, int32_t sourceHeight, int32_t tate, float fixedAspectRatio,
                            float pixelSize);

// The UI space on a back buffer of that size: pillarboxed from 4:3 upwards,
// letterboxed below.
NUIMapping ComputeUIMapping(int32_t backBufferWidth, int32_t backBufferHeight);

// The final pass inside the window: the picture's aspect is "FixedAspectRatio"
// when set, else the back buffer's, inverted for a sideways "Tate".
NPassViewport ComputeFinalPassViewport(float backBufferAspect, float fixedAspectRatio, int32_t tate,
                                       int32_t windowWidth, int32_t windowHeight);

// A mouse position in window coordinates to back-buffer pixels, or when
// normalised to -1..1 with y up.
NVec2 MapMouseToBackBuffer(float mouseX, float mouseY, const NMouseSpace& space, bool normalised);
