#pragma once
// The screen resolutions the video options may offer: every display mode SDL
// reports on every display, plus a fixed table of common windowed sizes,
// reduced to distinct resolutions in ascending order. The fixed sizes are
// always added, so the list is never empty, even without a display.
//
// Main thread; the SDL video subsystem should be up for SDL's modes to count.

#include <cstdint>

#include "engine/foundation/UtilVector.h"

struct NDispMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t refreshRate = 0;  // Hz; 0 when SDL reports none

    bool operator==(const NDispMode& other) const {
        return width == other.width && height == other.height && bitsPerPixel == other.bitsPerPixel &&
               refreshRate == other.refreshRate;
    }
};

struct ScreenResolution {
    uint32_t width = 0;
    uint32_t height = 0;

    bool operator==(const ScreenResolution& other) const {
        return width == other.width && height == other.height;
    }
};

// Appends the distinct resolutions, sorted; the caller passes an empty list.
void EnumerateScreenResolutions(NUtilVector<ScreenResolution>& out);

// Empties modes, then appends every mode of every display, then the fixed
// windowed sizes (depth and refresh rate 0).
void CollectDisplayModes(NUtilVector<NDispMode>& modes);

// Removes modes equal in all four fields to an earlier one; the first of each
// stays in place. Returns the number of modes left.
uint32_t RemoveDuplicateDisplayModes(NUtilVector<NDispMode>& modes);

// Appends the distinct resolutions, bit depths and refresh rates of modes,
// each in first-seen order.
void SplitDisplayModes(const NUtilVector<NDispMode>& modes, NUtilVector<ScreenResolution>& resolutions,
                       NUtilVector<unsigned int>& bitDepths, NUtilVector<unsigned int>& refreshRates);

// Ascending by width, then height.
void SortScreenResolutions(NUtilVector<ScreenResolution>& resolutions);

// The first collected mode matching every non-zero criterion (0 matches
// anything). False, and out untouched, when none matches.
bool FindDisplayMode(NDispMode& out, int width, int height, int bitsPerPixel, int refreshRate);

// Removes the modes that differ from a non-zero criterion. Returns the number
// of modes left.
uint32_t FilterDisplayModes(NUtilVector<NDispMode>& modes, int width, int height, int bitsPerPixel,
                            int refreshRate);
