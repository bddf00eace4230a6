// The video options' arithmetic as tables (back-buffer size, UI mapping,
// final-pass letterbox, mouse mapping), and the game object storing and
// applying the options before any window exists: size routing, FXAA range,
// the resolution-sensitive objects, the final pass's viewport and the log.

#include "engine/shell/VideoOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/foundation/Log.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ResolutionSensitive.h"
#include "engine/shell/tests/BaseGameTestAccess.h"
#include "engine/shell/tests/WindowTestSupport.h"

namespace {

// Tolerance for offsets, viewports and pixel counts; the UI scales, around 1/512, are checked far
// tighter at 1e-7 because this tolerance would accept almost any scale.
constexpr float kVideoTolerance = 1e-4f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Used as a pixel size to show that a NaN input gives the unscaled size rather than propagating
// into the sizes.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- Back-buffer size --------------------------------------------------------

struct ScreenResCase {
    const char* what;
    // The table shows tate 1 and 3 swap width and height and tate 2 leaves them as they are.
    int sourceWidth, sourceHeight, tate;
    float fixedAspect, pixelSize;
    // The window size is the source size with each side raised to at least 1; the back-buffer size
    // comes after the tate swap, the fixed aspect and the pixel size.
    int windowWidth, windowHeight, backBufferWidth, backBufferHeight;
};

TEST(ScreenResArithmetic, BackBufferFollowsTateFixedAspectAndPixelSize)
{
    const ScreenResCase cases[] = {
        {"plain", 1920, 1080, 0, 0.0f, 1.0f, 1920, 1080, 1920, 1080},
        {"tate 1 swaps", 1920, 1080, 1, 0.0f, 1.0f, 1920, 1080, 1080, 1920},
        {"tate 2 swaps nothing", 1920, 1080, 2, 0.0f, 1.0f, 1920, 1080, 1920, 1080},
        {"tate 3 swaps", 1920, 1080, 3, 0.0f, 1.0f, 1920, 1080, 1080, 1920},
        {"4:3 narrows the width", 1920, 1080, 0, 4.0f / 3.0f, 1.0f, 1920, 1080, 1440, 1080},
        {"4:3 as Config.ini writes it", 1920, 1080, 0, 1.333333f, 1.0f, 1920, 1080, 1440, 1080},
        {"2:1 lowers the height", 1920, 1080, 0, 2.0f, 1.0f, 1920, 1080, 1920, 960},
        {"4:3 on a sideways picture", 1920, 1080, 1, 4.0f / 3.0f, 1.0f, 1920, 1080, 1080, 810},
        {"negative aspect is none", 1920, 1080, 0, -1.0f, 1.0f, 1920, 1080, 1920, 1080},
        {"pixel size 0.5 acts as 1", 1920, 1080, 0, 0.0f, 0.5f, 1920, 1080, 1920, 1080},
        {"pixel size 3", 1920, 1080, 0, 0.0f, 3.0f, 1920, 1080, 640, 360},
        {"pixel size 2.5 truncates", 1001, 1001, 0, 0.0f, 2.5f, 1001, 1001, 400, 400},
        {"aspect, then pixel size", 1920, 1080, 0, 4.0f / 3.0f, 3.0f, 1920, 1080, 480, 360},
        {"NaN pixel size acts as 1", 800, 600, 0, 0.0f, kNaN, 800, 600, 800, 600},
        // Sizes below 1 are clamped: no zero-sized target, no NaN aspect.
        {"zero size", 0, 0, 0, 0.0f, 1.0f, 1, 1, 1, 1},
        {"negative width", -5, 768, 0, 0.0f, 1.0f, 1, 768, 1, 768},
        {"pixel size larger than the window", 1, 1, 0, 0.0f, 3.0f, 1, 1, 1, 1},
        {"infinite pixel size", 800, 600, 0, 0.0f, kInfinity, 800, 600, 1, 1},
        {"huge aspect", 1920, 1080, 0, 1e30f, 1.0f, 1920, 1080, 1920, 1},
        {"infinite aspect", 1920, 1080, 0, kInfinity, 1.0f, 1920, 1080, 1920, 1},
        {"tiny aspect", 1920, 1080, 0, 1e-30f, 1.0f, 1920, 1080, 1, 1080},
    };
    for (const ScreenResCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Arguments are the source size, tate, fixed aspect (zero or negative means none) and
        // pixel size (below 1 or NaN acts as 1).
        const NScreenRes res = ComputeScreenRes(c.sourceWidth, c.sourceHeight, c.tate, c.fixedAspect, c.pixelSize);
        EXPECT_EQ(res.windowWidth, c.windowWidth);
        EXPECT_EQ(res.windowHeight, c.windowHeight);
        EXPECT_EQ(res.backBufferWidth, c.backBufferWidth);
        EXPECT_EQ(res.backBufferHeight, c.backBufferHeight);
        // Holds for the clamped 1 x 1 rows too, where the aspect is 1 and not a division by zero.
        EXPECT_FLOAT_EQ(res.aspect, float(c.backBufferWidth) / float(c.backBufferHeight));
        // The UI mapping must stay finite even for the 1-pixel rows and the huge, infinite and
        // tiny aspect rows.
        EXPECT_TRUE(std::isfinite(res.ui.scaleX) && std::isfinite(res.ui.scaleY) &&
                    std::isfinite(res.ui.unitsPerPixelX) && std::isfinite(res.ui.unitsPerPixelY));
    }
}

// ---- UI mapping ------------------------------------------------------------------

struct UIMappingCase {
    const char* what;
    int width, height;
    NUIMapping expected;
};

TEST(ScreenResArithmetic, UISpaceIsCentredAt4By3)
{
    // The expected values put a 1024 x 768 unit UI space into the largest centred 4:3 region: in
    // 1280 x 1024 that region is 1280 x 960, giving 1024 / 1280 = 0.8 units per pixel and a
    // 32-pixel bar.
    const UIMappingCase cases[] = {
        // Letterboxed: 960 of 1024 rows, 32 rows above and below.
        {"1280 x 1024",
         1280,
         1024,
         {1.0f / 512.0f, 1.25f * 0.75f / 384.0f, 0.0f, 1.0f - 960.0f / 1024.0f, 0.8f, 0.8f, 0.0f, -32.0f}},
        // Pillarboxed: 1440 of 1920 columns, 240 left and right.
        {"1920 x 1080",
         1920,
         1080,
         {1.0f / (1920.0f / 1080.0f * 0.75f * 512.0f), 1.0f / 384.0f, 0.25f, 0.0f, 1024.0f / 1440.0f,
          768.0f / 1080.0f, -240.0f, 0.0f}},
        {"exactly 4:3", 1024, 768, {1.0f / 512.0f, 1.0f / 384.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f}},
        {"exactly 4:3, doubled", 2048, 1536, {1.0f / 512.0f, 1.0f / 384.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f}},
        // A sideways 1080 x 1920 picture: 810 of 1920 rows.
        {"1080 x 1920",
         1080,
         1920,
         {1.0f / 512.0f, 0.5625f * 0.75f / 384.0f, 0.0f, 1.0f - 810.0f / 1920.0f, 1024.0f / 1080.0f,
          768.0f / 810.0f, 0.0f, -555.0f}},
    };
    for (const UIMappingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const NUIMapping ui = ComputeUIMapping(c.width, c.height);
        // Scales are compared at 1e-7 because values near 0.002 would pass any looser tolerance.
        EXPECT_NEAR(ui.scaleX, c.expected.scaleX, 1e-7f);
        EXPECT_NEAR(ui.scaleY, c.expected.scaleY, 1e-7f);
        EXPECT_NEAR(ui.offsetX, c.expected.offsetX, kVideoTolerance);
        EXPECT_NEAR(ui.offsetY, c.expected.offsetY, kVideoTolerance);
        EXPECT_NEAR(ui.unitsPerPixelX, c.expected.unitsPerPixelX, kVideoTolerance);
        EXPECT_NEAR(ui.unitsPerPixelY, c.expected.unitsPerPixelY, kVideoTolerance);
        EXPECT_NEAR(ui.pixelOffsetX, c.expected.pixelOffsetX, kVideoTolerance);
        EXPECT_NEAR(ui.pixelOffsetY, c.expected.pixelOffsetY, kVideoTolerance);
    }
}

// ---- Final pass ----------------------------------------------------------------------

struct ViewportCase {
    const char* what;
    float backBufferAspect, fixedAspect;
    int tate, windowWidth, windowHeight;
    NPassViewport expected;
};

// Viewports are fractions of the window: 4:3 in 1920 x 1080 is 1440 wide, so the width is 0.75 and
// x is (1 - 0.75) / 2 = 0.125; 2:1 is 960 high, leaving 60 rows above.
TEST(ScreenResArithmetic, FinalPassIsLetterboxedIntoTheWindow)
{
    // Aspects of a landscape and a sideways 1920 x 1080 picture; tall paired with tate 1 turns
    // back to fill the window.
    const float wide = 1920.0f / 1080.0f;
    const float tall = 1080.0f / 1920.0f;
    const ViewportCase cases[] = {
        {"back buffer fills the window", wide, 0.0f, 0, 1920, 1080, {0.0f, 0.0f, 1.0f, 1.0f}},
        {"4:3 pillarboxed, 0.125 a side", 4.0f / 3.0f, 4.0f / 3.0f, 0, 1920, 1080, {0.125f, 0.0f, 0.75f, 1.0f}},
        {"2:1 letterboxed", 2.0f, 2.0f, 0, 1920, 1080, {0.0f, 60.0f / 1080.0f, 1.0f, 960.0f / 1080.0f}},
        {"the fixed aspect wins over the back buffer's", wide, 4.0f / 3.0f, 0, 1920, 1080,
         {0.125f, 0.0f, 0.75f, 1.0f}},
        {"a sideways picture turned back fills the window", tall, 0.0f, 1, 1920, 1080, {0.0f, 0.0f, 1.0f, 1.0f}},
        {"4:3 on its side", 0.75f, 4.0f / 3.0f, 3, 1920, 1080,
         {(1920.0f - 810.0f) * 0.5f / 1920.0f, 0.0f, 810.0f / 1920.0f, 1.0f}},
        {"4:3 in a 1280 x 1024 window", 4.0f / 3.0f, 0.0f, 0, 1280, 1024,
         {0.0f, 32.0f / 1024.0f, 1.0f, 960.0f / 1024.0f}},
        {"a zero window counts as 1 x 1", 4.0f / 3.0f, 0.0f, 0, 0, 0, {0.0f, 0.125f, 1.0f, 0.75f}},
    };
    for (const ViewportCase& c : cases) {
        SCOPED_TRACE(c.what);
        // When the fixed aspect is positive it takes precedence over the back-buffer aspect; a
        // quarter-turn tate inverts it, so 4:3 at tate 3 is 3:4 and 1080 high gives 810 wide.
        const NPassViewport viewport =
            ComputeFinalPassViewport(c.backBufferAspect, c.fixedAspect, c.tate, c.windowWidth, c.windowHeight);
        EXPECT_NEAR(viewport.x, c.expected.x, kVideoTolerance);
        EXPECT_NEAR(viewport.y, c.expected.y, kVideoTolerance);
        EXPECT_NEAR(viewport.width, c.expected.width, kVideoTolerance);
        EXPECT_NEAR(viewport.height, c.expected.height, kVideoTolerance);
    }
}

// ---- Mouse --------------------------------------------------------------------------------

struct MouseCase {
    const char* what;
    NMouseSpace space;
    float mouseX, mouseY;
    float pixelX, pixelY;            // back-buffer pixels
    float normalisedX, normalisedY;  // -1..1, y up
};

// Builds a mouse space with the desktop fixed at 1280 x 1024; only the stretched rows depend on
// that desktop size.
NMouseSpace Space(int windowWidth, int windowHeight, float pixelSize, int tate, int backBufferWidth,
                  int backBufferHeight, bool stretched = false)
{
    NMouseSpace space;
    space.windowWidth = windowWidth;
    space.windowHeight = windowHeight;
    space.desktopWidth = 1280;
    space.desktopHeight = 1024;
    space.stretchedToDesktop = stretched;
    space.pixelSize = pixelSize;
    space.tate = tate;
    space.backBufferWidth = backBufferWidth;
    space.backBufferHeight = backBufferHeight;
    return space;
}

// Pillarbox: the 1440-wide picture sits 240 pixels in from each side, so mouse x 0 is back-buffer
// x -240 and normalised -1 - 480 / 1440. Stretched: SDL counts 1280 desktop pixels over a 640-wide
// window, so each desktop pixel is half a back-buffer pixel.
TEST(ScreenResArithmetic, MouseMapsBackToTheBackBuffer)
{
    const MouseCase cases[] = {
        {"window centre", Space(1920, 1080, 1, 0, 1920, 1080), 960, 540, 960, 540, 0, 0},
        {"top-left corner", Space(1920, 1080, 1, 0, 1920, 1080), 0, 0, 0, 0, -1, 1},
        {"bottom-right corner", Space(1920, 1080, 1, 0, 1920, 1080), 1920, 1080, 1920, 1080, 1, -1},
        {"pixel size 3, centre", Space(1920, 1080, 3, 0, 640, 360), 960, 540, 320, 180, 0, 0},
        {"pixel size 3, corner", Space(1920, 1080, 3, 0, 640, 360), 0, 0, 0, 0, -1, 1},
        {"pixel size below 1 acts as 1", Space(800, 600, 0.0f, 0, 800, 600), 0, 0, 0, 0, -1, 1},
        {"4:3 pillarbox: the bar's edge", Space(1920, 1080, 1, 0, 1440, 1080), 240, 0, 0, 0, -1, 1},
        {"4:3 pillarbox: inside the bar", Space(1920, 1080, 1, 0, 1440, 1080), 0, 540, -240, 540,
         -1.0f - 480.0f / 1440.0f, 0},
        // A quarter turn clockwise puts the picture's top-left corner at the
        // window's top-right.
        {"tate 1, top-right", Space(1920, 1080, 1, 1, 1080, 1920), 1920, 0, 0, 0, -1, 1},
        {"tate 1, top-left", Space(1920, 1080, 1, 1, 1080, 1920), 0, 0, 0, 1920, -1, -1},
        {"tate 2, top-left", Space(800, 600, 1, 2, 800, 600), 0, 0, 800, 600, 1, -1},
        {"tate 3, bottom-left", Space(1920, 1080, 1, 3, 1080, 1920), 0, 1080, 0, 0, -1, 1},
        // Stretched to the desktop, SDL counts desktop pixels.
        {"stretched, far corner", Space(640, 512, 1, 0, 640, 512, true), 1280, 1024, 640, 512, 1, -1},
        {"stretched, centre", Space(640, 512, 1, 0, 640, 512, true), 640, 512, 320, 256, 0, 0},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The last argument picks the output: false gives back-buffer pixels, true gives -1..1
        // with y up, so a top-left click is (-1, 1).
        const NVec2 pixel = MapMouseToBackBuffer(c.mouseX, c.mouseY, c.space, false);
        EXPECT_NEAR(pixel.x, c.pixelX, 1e-3f);
        EXPECT_NEAR(pixel.y, c.pixelY, 1e-3f);
        const NVec2 normalised = MapMouseToBackBuffer(c.mouseX, c.mouseY, c.space, true);
        EXPECT_NEAR(normalised.x, c.normalisedX, kVideoTolerance);
        EXPECT_NEAR(normalised.y, c.normalisedY, kVideoTolerance);
    }
}

// ---- The game object, before the window ----------------------------------------

// Records the order in which the resolution-sensitive objects and the game's
// screen-resolution hook hear of a change.
std::vector<std::string> gResolutionCalls;

// The resolution test below only constructs these objects and expects them to be told of the
// change, without any explicit registration in this file.
class RecordingObject : public NResolutionSensitive {
public:
    explicit RecordingObject(const char* newName) : name(newName) {}
    void OnResolutionChanged(int width, int height) override
    {
        // Entries read like "first 400x300", so a test can compare the whole call sequence as
        // strings.
        gResolutionCalls.push_back(name + " " + std::to_string(width) + "x" + std::to_string(height));
    }
    std::string name;
};

class HookedGame : public NBaseGame {
public:
    // Records the hook's place in the sequence, then runs the base hook so the game's behaviour is
    // unchanged.
    void OnSetScreenRes() override
    {
        gResolutionCalls.push_back("OnSetScreenRes");
        NBaseGame::OnSetScreenRes();
    }
};

class VideoOptionsTest : public GameObjectTest {
protected:
    // Each test starts with an empty call record and a fresh game installed as the core instance,
    // with a 1920 x 1080 desktop and known windowed and full-screen sizes, so limiting and mode
    // routing give predictable numbers.
    void SetUp() override
    {
        GameObjectTest::SetUp();
        NLogger::DestroyInstance();
        gResolutionCalls.clear();
        game = new HookedGame();
        NCore::SetInstance(game);
        // Logging is enabled because several tests read the log lines back and compare them.
        game->doLogging = true;
        game->desktopWidth = 1920;
        game->desktopHeight = 1080;
        game->widthWindowed = 1024;
        game->heightWindowed = 768;
        game->widthFullscreen = 1920;
        game->heightFullscreen = 1080;
    }

    // The renderer is destroyed here because a test creates it through NRenderer::GetInstance.
    void TearDown() override
    {
        NRenderer::DestroyInstance();
        GameObjectTest::TearDown();
        NLogger::DestroyInstance();
    }

    // Per the stored-options test, the third argument is vsync and the fifth and sixth are
    // full-screen windowed and stretch, so Apply uses vsync off, full-screen windowed on and
    // stretched on.
    void Apply(int width, int height, bool fullscreen, int fxaa = 0, int tate = 0)
    {
        game->SetAllVideoOptions(width, height, false, fullscreen, true, true, fxaa, tate);
    }

    TempUserFolder folder;
    HookedGame* game = nullptr;
};

// Windowed and full-screen sizes are stored separately: a request writes only the slot of the mode
// asked for, and the other slot keeps its value for switching back.
TEST_F(VideoOptionsTest, SizeGoesToTheModeItBelongsTo)
{
    Apply(800, 600, false);
    EXPECT_FALSE(game->videoFlags.fullscreen);
    EXPECT_EQ(game->widthWindowed, 800);
    EXPECT_EQ(game->heightWindowed, 600);
    EXPECT_EQ(game->widthFullscreen, 1920);
    EXPECT_EQ(game->windowWidth, 800);

    Apply(1600, 900, true);
    EXPECT_TRUE(game->videoFlags.fullscreen);
    EXPECT_EQ(game->widthFullscreen, 1600);
    EXPECT_EQ(game->heightFullscreen, 900);
    EXPECT_EQ(game->widthWindowed, 800) << "the windowed size stays for the way back";
    EXPECT_EQ(game->windowWidth, 1600);

    // A windowed request at the desktop size stays windowed, and so does one
    // larger than the desktop, which is limited to exactly its size.
    for (const int request : {1080, 5000}) {
        SCOPED_TRACE(request);
        // 1920 x 1080 is exactly the desktop, and 5000 x 5000 is limited to it; both stay
        // windowed.
        Apply(request == 1080 ? 1920 : request, request, false);
        EXPECT_FALSE(game->videoFlags.fullscreen);
        EXPECT_EQ(game->widthWindowed, 1920);
        EXPECT_EQ(game->heightWindowed, 1080);
        EXPECT_EQ(game->windowWidth, 1920);
        EXPECT_EQ(game->widthFullscreen, 1600) << "the full-screen size stays for the way back";
        EXPECT_EQ(game->heightFullscreen, 900);
    }

}

// The toggle switches to the other mode's stored size, here the full-screen 1920 x 1080 from SetUp
// and then back to 800 x 600.
TEST_F(VideoOptionsTest, ToggleFullscreenSwitchesToTheStoredSizeOfTheOtherMode)
{
    Apply(800, 600, false);
    game->ToggleFullscreen();
    EXPECT_TRUE(game->videoFlags.fullscreen);
    EXPECT_EQ(game->windowWidth, 1920);
    EXPECT_EQ(game->windowHeight, 1080);
    game->LeaveFullscreen();
    EXPECT_FALSE(game->videoFlags.fullscreen);
    EXPECT_EQ(game->windowWidth, 800);
    EXPECT_EQ(game->windowHeight, 600);
    game->LeaveFullscreen();
    EXPECT_FALSE(game->videoFlags.fullscreen) << "leaving windowed mode changes nothing";

    const std::vector<std::string> lines = ReadLogLines();
    // Lines are matched by their start, so any text after the prefix does not affect the count.
    EXPECT_EQ(KeepLinesStartingWith(lines, "ToggleFullscreen() called").size(), 2u);
}

TEST_F(VideoOptionsTest, FXAAIsKeptWithinItsLevels)
{
    // Pairs of requested and stored level: 7 becomes 4 and -2 becomes 0, so FXAA is clamped to
    // 0..4.
    const int cases[][2] = {{7, 4}, {-2, 0}, {0, 0}, {3, 3}, {4, 4}};
    for (const auto& c : cases) {
        Apply(800, 600, false, c[0]);
        EXPECT_EQ(game->videoFlags.fxaa, c[1]) << "requested " << c[0];
    }
}

// Worked: 1920 x 1080 at tate 1 is 1080 x 1920; 4:3 lowers it to 1080 x 810; pixel size 3 gives
// 360 x 270, and since that is exactly 4:3 the UI's 1024 units span all 360 columns.
TEST_F(VideoOptionsTest, OptionsAndDerivedStateAreStored)
{
    game->fixedAspectRatio = 4.0f / 3.0f;
    game->pixelSize = 3.0f;
    // vsync on, full screen, not full-screen windowed, not stretched, FXAA 2, tate 1.
    game->SetAllVideoOptions(1920, 1080, true, true, false, false, 2, 1);
    EXPECT_TRUE(game->videoFlags.vsync);
    EXPECT_FALSE(game->videoFlags.fullscreenWindowed);
    EXPECT_FALSE(game->videoFlags.fullscreenWindowedStretch);
    EXPECT_EQ(game->videoFlags.fxaa, 2);
    EXPECT_EQ(game->tate, 1);
    // Sideways 1080 x 1920, at 4:3 1080 x 810, at pixel size 3.
    EXPECT_EQ(game->windowWidth, 1920);
    EXPECT_EQ(game->windowHeight, 1080);
    EXPECT_EQ(game->GetBackBufferWidth(), 360);
    EXPECT_EQ(game->backBufferHeight, 270);
    EXPECT_FLOAT_EQ(game->aspect, 360.0f / 270.0f);
    EXPECT_FLOAT_EQ(game->uiMapping.unitsPerPixelX, 1024.0f / 360.0f);

    // The other overload keeps every stored option.
    game->SetAllVideoOptions(1280, 720);
    EXPECT_TRUE(game->videoFlags.vsync);
    EXPECT_EQ(game->videoFlags.fxaa, 2);
    EXPECT_EQ(game->tate, 1);
    EXPECT_EQ(game->widthFullscreen, 1280);
}

// The stored setting keeps 0, while the derived window and back buffer are clamped to 1 x 1 with
// aspect 1.
TEST_F(VideoOptionsTest, ZeroAndNegativeSizesGiveAOnePixelResolution)
{
    Apply(0, -20, false);
    EXPECT_EQ(game->widthWindowed, 0) << "the setting is kept as given";
    EXPECT_EQ(game->windowWidth, 1);
    EXPECT_EQ(game->windowHeight, 1);
    EXPECT_EQ(game->GetBackBufferWidth(), 1);
    EXPECT_EQ(game->backBufferHeight, 1);
    EXPECT_FLOAT_EQ(game->aspect, 1.0f);
}

// Pixel size 2 halves 800 x 600, so the objects hear the back-buffer size 400 x 300, not the
// window size; they are called in construction order and before the OnSetScreenRes hook.
TEST_F(VideoOptionsTest, ResolutionSensitiveObjectsHearTheBackBufferSizeInListOrder)
{
    RecordingObject first("first");
    RecordingObject second("second");
    game->pixelSize = 2.0f;
    Apply(800, 600, false);
    const std::vector<std::string> expected = {"first 400x300", "second 400x300", "OnSetScreenRes"};
    EXPECT_EQ(gResolutionCalls, expected);
}

TEST_F(VideoOptionsTest, FinalPassViewportFollowsEveryChange)
{
    // The pass is created before the options are applied so that applying them sets its viewport.
    NRenderPass* finalPass = NRenderer::GetInstance()->CreateRenderPass(game->GetFinalPassName());
    game->fixedAspectRatio = 4.0f / 3.0f;
    Apply(1920, 1080, true);
    EXPECT_NEAR(finalPass->viewportX, 0.125f, kVideoTolerance);
    EXPECT_NEAR(finalPass->viewportY, 0.0f, kVideoTolerance);
    EXPECT_NEAR(finalPass->viewportWidth, 0.75f, kVideoTolerance);
    EXPECT_NEAR(finalPass->viewportHeight, 1.0f, kVideoTolerance);

    game->fixedAspectRatio = 0.0f;
    // Reapplying with the stored options picks up the cleared fixed aspect, so the pillarbox goes
    // and the pass spans the whole width.
    game->ReapplyVideoOptions();
    EXPECT_NEAR(finalPass->viewportX, 0.0f, kVideoTolerance);
    EXPECT_NEAR(finalPass->viewportWidth, 1.0f, kVideoTolerance);
}

// Full-screen windowed counts as desktop sized whatever its size; exclusive full screen does not,
// even at the desktop size; windowed does only at the 1920 x 1080 desktop size.
TEST_F(VideoOptionsTest, IsDesktopSizedFollowsTheMode)
{
    struct Case {
        bool fullscreen, fullscreenWindowed;
        int width, height;
        bool expected;
    };
    const Case cases[] = {
        {true, true, 800, 600, true},        // full screen windowed, whatever the size
        {true, false, 1920, 1080, false},    // exclusive
        {false, false, 1920, 1080, true},    // windowed at the desktop size
        {false, true, 1024, 768, false},     // windowed, smaller
    };
    for (const Case& c : cases) {
        game->videoFlags.fullscreen = c.fullscreen;
        game->videoFlags.fullscreenWindowed = c.fullscreenWindowed;
        // The back-buffer width is set through the test access class, while the height is set
        // directly on the game.
        NBaseGameTestAccess::SetBackBufferWidth(*game, c.width);
        game->backBufferHeight = c.height;
        EXPECT_EQ(game->IsDesktopSized(), c.expected) << c.fullscreen << c.fullscreenWindowed << " " << c.width;
    }
}

// With no window only these four steps are logged, the pre-reset and post-reset window-style steps
// included.
TEST_F(VideoOptionsTest, WithoutAWindowOnlyTheOptionStepsAreLogged)
{
    Apply(800, 600, false);
    const std::vector<std::string> expected = {
        "SetAllVideoOptions() called",
        "Setting window style on video options applied. (Pre-reset)",
        "Resetting renderer (SetAllVideoOptions())",
        "Setting window style on video options applied. (Post-reset)",
    };
    EXPECT_EQ(ReadLogLines(), expected);
    // Without a window the mouse counts as at the window's top-left corner.
    const NVec2 mouse = game->GetMousePosition(true);
    // With no window the mouse is at the window's top-left corner, which normalises to x -1 and,
    // with y up, y 1.
    EXPECT_FLOAT_EQ(mouse.x, -1.0f);
    EXPECT_FLOAT_EQ(mouse.y, 1.0f);
}

}  // namespace
