// Display-mode lists (see DisplayModes.h).

#include "engine/foundation/DisplayModes.h"

#include <SDL.h>

namespace {

// Common windowed sizes offered whatever the displays report.
const ScreenResolution kWindowedSizes[] = {
    {1920, 1080}, {1366, 768},  {1680, 1050}, {1280, 1024}, {1440, 900}, {1024, 768},
    {1600, 900},  {1280, 800},  {1920, 1200}, {800, 600},   {1280, 720}, {1360, 768},
    {640, 480},   {1280, 768},  {1024, 600},  {1280, 960},  {1600, 1200}, {1152, 864},
};

// A strict order by width, then height: 1280x720 comes before 1280x800, which comes before
// 1360x768.
bool IsSmaller(const ScreenResolution& a, const ScreenResolution& b) {
    return a.width < b.width || (a.width == b.width && a.height < b.height);
}

// A linear search with the element's operator==, so SplitDisplayModes does work in proportion to
// the modes times the distinct values.
template <typename T>
bool Contains(const NUtilVector<T>& list, const T& value) {
    for (uint32_t i = 0; i < list.count; ++i) {
        if (list[i] == value)
            return true;
    }
    return false;
}

// A zero criterion is a wildcard: Differs(1080, 0) is false, while Differs(1080, 1200) is true.
bool Differs(int32_t value, int criterion) {
    return criterion != 0 && value != criterion;
}

}  // namespace

void CollectDisplayModes(NUtilVector<NDispMode>& modes) {
    modes.free();

    // SDL answers 0 or -1 when video is down or an index is bad, so such a
    // display adds nothing.
    const int displayCount = SDL_GetNumVideoDisplays();
    for (int display = 0; display < displayCount; ++display) {
        const int modeCount = SDL_GetNumDisplayModes(display);
        for (int modeIndex = 0; modeIndex < modeCount; ++modeIndex) {
            // A mode SDL cannot describe is skipped, and the rest of that display's modes are
            // still read.
            SDL_DisplayMode sdlMode;
            if (SDL_GetDisplayMode(display, modeIndex, &sdlMode) != 0)
                continue;
            // Headless drivers report a 0 x 0 mode, which no window can use.
            if (sdlMode.w <= 0 || sdlMode.h <= 0)
                continue;
            NDispMode mode;
            mode.width = sdlMode.w;
            mode.height = sdlMode.h;
            // SDL_BITSPERPIXEL takes the bit count out of the pixel format code.
            mode.bitsPerPixel = (int32_t)SDL_BITSPERPIXEL(sdlMode.format);
            mode.refreshRate = sdlMode.refresh_rate;
            modes.push(mode);
        }
    }

    // The fixed sizes carry depth and rate 0, so they never equal a reported mode with a non-zero
    // depth. A display's 1920x1080 at 32 bpp and 60 Hz stays a separate mode from the fixed
    // 1920x1080, but both give one resolution once split.
    for (const ScreenResolution& size : kWindowedSizes) {
        NDispMode mode;
        mode.width = (int32_t)size.width;
        mode.height = (int32_t)size.height;
        modes.push(mode);
    }
}

// Erasing shifts the later modes down, so j advances only when modes[j] is kept; the count shrinks
// as duplicates go.
uint32_t RemoveDuplicateDisplayModes(NUtilVector<NDispMode>& modes) {
    for (uint32_t i = 0; i < modes.count; ++i) {
        // Earlier duplicates of modes[i] are already gone, so only later ones
        // can match.
        for (uint32_t j = i + 1; j < modes.count;) {
            if (modes[j] == modes[i])
                modes.erase(j, 1);
            else
                ++j;
        }
    }
    return modes.count;
}

// The output lists are not emptied first, so entries already in them are kept and count as seen.
// The fixed sizes put 0 into both bitDepths and refreshRates.
void SplitDisplayModes(const NUtilVector<NDispMode>& modes, NUtilVector<ScreenResolution>& resolutions,
                       NUtilVector<unsigned int>& bitDepths, NUtilVector<unsigned int>& refreshRates) {
    for (uint32_t i = 0; i < modes.count; ++i) {
        const NDispMode& mode = modes[i];
        ScreenResolution resolution;
        resolution.width = (uint32_t)mode.width;
        resolution.height = (uint32_t)mode.height;
        if (!Contains(resolutions, resolution))
            resolutions.push(resolution);
        const unsigned int depth = (unsigned int)mode.bitsPerPixel;
        if (!Contains(bitDepths, depth))
            bitDepths.push(depth);
        const unsigned int rate = (unsigned int)mode.refreshRate;
        if (!Contains(refreshRates, rate))
            refreshRates.push(rate);
    }
}

// An exchange sort: each pass over i swaps in any smaller resolution from later positions, so
// position i ends with the smallest one left.
void SortScreenResolutions(NUtilVector<ScreenResolution>& resolutions) {
    for (uint32_t i = 0; i < resolutions.count; ++i) {
        for (uint32_t j = i + 1; j < resolutions.count; ++j) {
            if (IsSmaller(resolutions[j], resolutions[i])) {
                const ScreenResolution swap = resolutions[i];
                resolutions[i] = resolutions[j];
                resolutions[j] = swap;
            }
        }
    }
}

void EnumerateScreenResolutions(NUtilVector<ScreenResolution>& out) {
    NUtilVector<NDispMode> modes;
    CollectDisplayModes(modes);
    RemoveDuplicateDisplayModes(modes);
    // Only the resolutions are used; the depths and rates are filled because SplitDisplayModes
    // fills all three, then dropped.
    NUtilVector<unsigned int> bitDepths;
    NUtilVector<unsigned int> refreshRates;
    SplitDisplayModes(modes, out, bitDepths, refreshRates);
    SortScreenResolutions(out);
}

uint32_t FilterDisplayModes(NUtilVector<NDispMode>& modes, int width, int height, int bitsPerPixel,
                            int refreshRate) {
    // Erasing moves the next mode into position i, so i advances only past a kept mode.
    for (uint32_t i = 0; i < modes.count;) {
        const NDispMode& mode = modes[i];
        if (Differs(mode.width, width) || Differs(mode.height, height) || Differs(mode.bitsPerPixel, bitsPerPixel) ||
            Differs(mode.refreshRate, refreshRate))
            modes.erase(i, 1);
        else
            ++i;
    }
    return modes.count;
}

// SDL's modes are collected before the fixed sizes, so a request by size alone finds a display
// mode with its real depth and rate ahead of the fixed entry. Any non-zero depth or rate excludes
// the fixed sizes.
bool FindDisplayMode(NDispMode& out, int width, int height, int bitsPerPixel, int refreshRate) {
    NUtilVector<NDispMode> modes;
    CollectDisplayModes(modes);
    RemoveDuplicateDisplayModes(modes);
    if (FilterDisplayModes(modes, width, height, bitsPerPixel, refreshRate) == 0)
        return false;
    out = modes[0];
    return true;
}
