// Display-mode lists: SDL's modes (dummy video driver) merged with the fixed
// windowed sizes, deduplicated and sorted.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/DisplayModes.h"

// Lets gtest print a mode as, for example, 1920x1080 32bpp 60Hz in failure messages, such as those
// of the vector comparisons below.
void PrintTo(const NDispMode& mode, std::ostream* out) {
    *out << mode.width << "x" << mode.height << " " << mode.bitsPerPixel << "bpp " << mode.refreshRate << "Hz";
}

namespace {

using Resolutions = std::vector<std::pair<uint32_t, uint32_t>>;

// The 18 fixed windowed sizes, ascending.
const Resolutions kSortedWindowedSizes = {
    {640, 480},   {800, 600},   {1024, 600},  {1024, 768},  {1152, 864},  {1280, 720},
    {1280, 768},  {1280, 800},  {1280, 960},  {1280, 1024}, {1360, 768},  {1366, 768},
    {1440, 900},  {1600, 900},  {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200},
};

Resolutions ToPairs(const NUtilVector<ScreenResolution>& list) {
    Resolutions out;
    for (uint32_t i = 0; i < list.count; ++i)
        out.emplace_back(list[i].width, list[i].height);
    return out;
}

NDispMode Mode(int width, int height, int bitsPerPixel, int refreshRate) {
    NDispMode mode;
    mode.width = width;
    mode.height = height;
    mode.bitsPerPixel = bitsPerPixel;
    mode.refreshRate = refreshRate;
    return mode;
}

NUtilVector<NDispMode> ModeList(const std::vector<NDispMode>& modes) {
    NUtilVector<NDispMode> list;
    for (const NDispMode& mode : modes)
        list.push(mode);
    return list;
}

// Copies the first count items into a std::vector so gtest can compare and print the lists.
std::vector<NDispMode> ToStd(const NUtilVector<NDispMode>& list) {
    return std::vector<NDispMode>(list.items, list.items + list.count);
}

// Sets an environment variable (null unsets it) and restores it on scope exit.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        // getenv's result is copied before setenv may replace the string it points to.
        const char* previous = std::getenv(name);
        hadValue = previous != nullptr;
        if (hadValue)
            previousValue = previous;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (hadValue)
            setenv(name, previousValue.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    bool hadValue = false;
    std::string previousValue;
};

// SDL's video on a headless driver for one test. The display variables are
// hidden meanwhile: with one set, SDL's D-Bus start-up reaches for an X
// display and libdbus keeps a buffer the leak checker reports at exit.
class HeadlessVideo {
public:
    // Members are built in declaration order before this body runs, so the driver is chosen and
    // both display variables are hidden before SDL starts; SDL_Quit in the destructor runs before
    // they are restored.
    explicit HeadlessVideo(const char* driverName) : driver("SDL_VIDEODRIVER", driverName) {
        up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    ~HeadlessVideo() {
        if (up)
            SDL_Quit();
    }
    ScopedEnv driver;
    ScopedEnv display{"DISPLAY", nullptr};
    ScopedEnv wayland{"WAYLAND_DISPLAY", nullptr};
    bool up = false;
};

TEST(DisplayModesTest, WithoutVideoOnlyTheFixedSizesRemain) {
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    // A stale entry shows the list is replaced, not appended to: without video only the fixed
    // sizes remain, with depth and rate 0, in their own unsorted order from 1920 x 1080 to 1152 x
    // 864.
    NUtilVector<NDispMode> modes = ModeList({Mode(1, 2, 3, 4)});
    CollectDisplayModes(modes);
    ASSERT_EQ(modes.count, 18u);
    EXPECT_TRUE(modes[0] == Mode(1920, 1080, 0, 0));
    EXPECT_TRUE(modes[1] == Mode(1366, 768, 0, 0));
    EXPECT_TRUE(modes[17] == Mode(1152, 864, 0, 0));

    NUtilVector<ScreenResolution> resolutions;
    // The resolution list comes sorted by width, then height.
    EnumerateScreenResolutions(resolutions);
    EXPECT_EQ(ToPairs(resolutions), kSortedWindowedSizes);
}

TEST(DisplayModesTest, MergesSdlModesFromTheDummyDriver) {
    HeadlessVideo video("dummy");
    ASSERT_TRUE(video.up) << SDL_GetError();
    ASSERT_GE(SDL_GetNumDisplayModes(0), 1);
    SDL_DisplayMode sdlFirst;
    ASSERT_EQ(SDL_GetDisplayMode(0, 0, &sdlFirst), 0);
    // SDL keeps the depth inside its pixel format; SDL_BITSPERPIXEL takes it out.
    const NDispMode first = Mode(sdlFirst.w, sdlFirst.h, (int)SDL_BITSPERPIXEL(sdlFirst.format), sdlFirst.refresh_rate);

    // SDL's modes come first, the fixed sizes after them.
    NUtilVector<NDispMode> modes;
    CollectDisplayModes(modes);
    // Nothing is dropped here: the count is SDL's plus 18.
    ASSERT_EQ(modes.count, (uint32_t)SDL_GetNumDisplayModes(0) + 18u);
    EXPECT_TRUE(modes[0] == first);
    EXPECT_TRUE(modes[modes.count - 18] == Mode(1920, 1080, 0, 0));

    // The dummy display is 1024 x 768, one of the fixed sizes: it shows once.
    NUtilVector<ScreenResolution> resolutions;
    EnumerateScreenResolutions(resolutions);
    // Asserting the size keeps the comparison below meaningful.
    ASSERT_EQ(sdlFirst.w, 1024);
    ASSERT_EQ(sdlFirst.h, 768);
    EXPECT_EQ(ToPairs(resolutions), kSortedWindowedSizes);

    // All criteria 0: the first mode of display 0, SDL's own.
    NDispMode found = Mode(-1, -1, -1, -1);
    // Zero criteria match anything and the first match in list order wins, so SDL's mode beats the
    // fixed 1024 x 768.
    ASSERT_TRUE(FindDisplayMode(found, 0, 0, 0, 0));
    EXPECT_TRUE(found == first);
    ASSERT_TRUE(FindDisplayMode(found, 1024, 768, 0, 0));
    EXPECT_TRUE(found == first);
    // Width alone finds the fixed 1920 x 1080, listed before 1920 x 1200; height 1200 alone finds
    // 1920 x 1200, listed before 1600 x 1200.
    ASSERT_TRUE(FindDisplayMode(found, 1920, 0, 0, 0));
    EXPECT_TRUE(found == Mode(1920, 1080, 0, 0));
    ASSERT_TRUE(FindDisplayMode(found, 0, 1200, 0, 0));
    EXPECT_TRUE(found == Mode(1920, 1200, 0, 0));

    // No match leaves out untouched.
    found = Mode(7, 7, 7, 7);
    EXPECT_FALSE(FindDisplayMode(found, 1234, 567, 0, 0));
    // The fixed sizes carry a rate of 0, so asking for 75 Hz matches none of them.
    EXPECT_FALSE(FindDisplayMode(found, 1920, 1080, 0, 75));
    EXPECT_TRUE(found == Mode(7, 7, 7, 7));
}

TEST(DisplayModesTest, SkipsTheEmptyModeOfTheOffscreenDriver) {
    HeadlessVideo video("offscreen");
    // Not every SDL build has this driver.
    if (!video.up)
        GTEST_SKIP() << "offscreen video unavailable: " << SDL_GetError();
    // The offscreen driver's mode is 0 wide; CollectDisplayModes leaves it out, so only the 18
    // fixed sizes remain.
    ASSERT_GE(SDL_GetNumDisplayModes(0), 1);
    SDL_DisplayMode sdlFirst;
    ASSERT_EQ(SDL_GetDisplayMode(0, 0, &sdlFirst), 0);
    ASSERT_EQ(sdlFirst.w, 0) << "the driver now reports a real size; this case no longer applies";

    NUtilVector<NDispMode> modes;
    CollectDisplayModes(modes);
    EXPECT_EQ(modes.count, 18u);
    NUtilVector<ScreenResolution> resolutions;
    EnumerateScreenResolutions(resolutions);
    EXPECT_EQ(ToPairs(resolutions), kSortedWindowedSizes);
}

TEST(DisplayModesTest, ResolutionListOfADisplayWithTwoRefreshRates) {
    // A display offering 1920 x 1080 at 60 and 50 Hz and 1280 x 720 at 60 Hz,
    // then the fixed sizes, as CollectDisplayModes would list them.
    NUtilVector<NDispMode> modes =
        ModeList({Mode(1920, 1080, 32, 60), Mode(1920, 1080, 32, 50), Mode(1280, 720, 32, 60)});
    const int fixed[][2] = {{1920, 1080}, {1366, 768}, {1680, 1050}, {1280, 1024}, {1440, 900}, {1024, 768},
                            {1600, 900},  {1280, 800}, {1920, 1200}, {800, 600},   {1280, 720}, {1360, 768},
                            {640, 480},   {1280, 768}, {1024, 600},  {1280, 960},  {1600, 1200}, {1152, 864}};
    for (const auto& size : fixed)
        modes.push(Mode(size[0], size[1], 0, 0));

    // 21 = 3 display modes + 18 fixed sizes: the fixed ones carry depth and rate 0, so none equals
    // a display mode and nothing is removed.
    EXPECT_EQ(RemoveDuplicateDisplayModes(modes), 21u);
    NUtilVector<ScreenResolution> resolutions;
    NUtilVector<unsigned int> depths;
    NUtilVector<unsigned int> rates;
    // Each list gets its values once, in first-seen order: depths 32 then 0, rates 60, 50, then 0;
    // dropping the repeated 1920 x 1080 and 1280 x 720 leaves 18 sizes.
    SplitDisplayModes(modes, resolutions, depths, rates);
    SortScreenResolutions(resolutions);
    EXPECT_EQ(ToPairs(resolutions), kSortedWindowedSizes);
    ASSERT_EQ(depths.count, 2u);
    EXPECT_EQ(depths[0], 32u);
    EXPECT_EQ(depths[1], 0u);
    ASSERT_EQ(rates.count, 3u);
    EXPECT_EQ(rates[0], 60u);
    EXPECT_EQ(rates[1], 50u);
    EXPECT_EQ(rates[2], 0u);
}

TEST(DisplayModesTest, RemovesLaterDuplicatesOnly) {
    const NDispMode a = Mode(800, 600, 32, 60);
    const NDispMode b = Mode(800, 600, 32, 75);  // differs in the refresh rate only
    const NDispMode c = Mode(800, 600, 16, 60);  // differs in the depth only
    // Only later repeats go: a, b and c keep their first positions, and the result is the new
    // count.
    NUtilVector<NDispMode> modes = ModeList({a, b, a, c, b, a, a});
    EXPECT_EQ(RemoveDuplicateDisplayModes(modes), 3u);
    const std::vector<NDispMode> expected = {a, b, c};
    EXPECT_EQ(ToStd(modes), expected);

    NUtilVector<NDispMode> empty;
    EXPECT_EQ(RemoveDuplicateDisplayModes(empty), 0u);
}

TEST(DisplayModesTest, SplitAppendsInFirstSeenOrder) {
    NUtilVector<NDispMode> modes =
        ModeList({Mode(1920, 1080, 32, 60), Mode(1920, 1080, 32, 50), Mode(1280, 720, 16, 60), Mode(800, 600, 0, 0)});
    NUtilVector<ScreenResolution> resolutions;
    // An entry already in the list is kept and not added again; new values follow it.
    resolutions.push(ScreenResolution{1280, 720});
    NUtilVector<unsigned int> depths;
    NUtilVector<unsigned int> rates;
    SplitDisplayModes(modes, resolutions, depths, rates);
    EXPECT_EQ(ToPairs(resolutions), (Resolutions{{1280, 720}, {1920, 1080}, {800, 600}}));
    EXPECT_EQ(std::vector<unsigned int>(depths.items, depths.items + depths.count),
              (std::vector<unsigned int>{32, 16, 0}));
    EXPECT_EQ(std::vector<unsigned int>(rates.items, rates.items + rates.count),
              (std::vector<unsigned int>{60, 50, 0}));
}

TEST(DisplayModesTest, SortsByWidthThenHeight) {
    const struct {
        Resolutions input;
        Resolutions expected;
    } cases[] = {
        {{{1366, 768}, {1360, 768}}, {{1360, 768}, {1366, 768}}},
        {{{1600, 1200}, {1600, 900}}, {{1600, 900}, {1600, 1200}}},
        {{{1920, 1080}, {640, 480}, {1280, 1024}, {1280, 720}, {1280, 960}},
         {{640, 480}, {1280, 720}, {1280, 960}, {1280, 1024}, {1920, 1080}}},
        // Unsigned: a width with the top bit set is the largest.
        {{{0x80000000u, 1}, {1920, 1080}}, {{1920, 1080}, {0x80000000u, 1}}},
        {{{800, 600}, {800, 600}}, {{800, 600}, {800, 600}}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        NUtilVector<ScreenResolution> list;
        for (const auto& entry : c.input)
            list.push(ScreenResolution{entry.first, entry.second});
        // Sorting is ascending by width, then height; equal entries both stay and an empty list is
        // left as it is.
        SortScreenResolutions(list);
        EXPECT_EQ(ToPairs(list), c.expected);
    }
}

TEST(DisplayModesTest, FiltersByNonZeroCriteria) {
    const NDispMode a = Mode(1920, 1080, 32, 60);
    const NDispMode b = Mode(1920, 1080, 32, 50);
    const NDispMode c = Mode(1280, 720, 16, 60);
    const NDispMode d = Mode(1920, 1200, 0, 0);
    const struct {
        int width, height, depth, rate;
        std::vector<NDispMode> expected;
    } cases[] = {
        {0, 0, 0, 0, {a, b, c, d}},
        {1920, 0, 0, 0, {a, b, d}},
        {0, 1080, 0, 0, {a, b}},
        {0, 0, 32, 0, {a, b}},
        {0, 0, 0, 60, {a, c}},
        {1920, 1080, 32, 50, {b}},
        {640, 0, 0, 0, {}},
    };
    for (const auto& criteria : cases) {
        // Each case filters a fresh list, since filtering removes the non-matching modes in place
        // and keeps the rest in order.
        NUtilVector<NDispMode> modes = ModeList({a, b, c, d});
        // Each non-zero criterion must match: d has depth 0, so asking for depth 32 removes it,
        // and asking for height 1080 keeps only a and b.
        const uint32_t left = FilterDisplayModes(modes, criteria.width, criteria.height, criteria.depth, criteria.rate);
        EXPECT_EQ(left, (uint32_t)criteria.expected.size());
        EXPECT_EQ(ToStd(modes), criteria.expected)
            << criteria.width << " " << criteria.height << " " << criteria.depth << " " << criteria.rate;
    }
}

}  // namespace
