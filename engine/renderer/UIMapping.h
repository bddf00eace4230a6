#pragma once

// Where the UI space sits in the back buffer. The HUD and menu materials and
// the menus' mouse handling read these.
struct NUIMapping {
    // Normalised-device units per UI unit.
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    // The margin bar on one side, as a fraction of half the screen
    // (2 x margin pixels / size), in normalised-device units.
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    // UI units per back-buffer pixel.
    float unitsPerPixelX = 0.0f;
    float unitsPerPixelY = 0.0f;
    // Minus half the margin, in back-buffer pixels.
    float pixelOffsetX = 0.0f;
    float pixelOffsetY = 0.0f;
};
