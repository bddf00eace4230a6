// The game as a player sees it, end to end: quorvane-scripted starts the
// demo's town with "QuickStart" in a 1280 x 720 window under Xvfb and plays
// one input script (to the coffee, up to the lamplighter and a talk with him,
// the status screen, a jump over the pool onto the spikes and the respawn),
// writing the picture after each stage with the CRT simulation on and off.
// The engine step is fixed at 1/20 s ("FixedEngineFPS"), so every frame runs
// three fixed steps of 1/60 s whatever the machine's speed; a picture shows
// the state after the step it is named after.
//
// Checked in the pictures: the sprites built from definitions at their
// frames' size and colours; the tube keeping the colours of the flat picture,
// its scanlines free of rings, the whole picture (minimap and interact prompt
// with it) on the tube's face; the framed dialogue panel under the text, its
// two opacities, no text outside it; the status text once over its panel; the
// Player back at the start after the spikes (the checkpoint flag stands
// beyond them).

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/Image.h"
#include "game/actors/tests/ScriptedRunSupport.h"

namespace {

using namespace scriptedrun;

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
constexpr float kPictureWidth = 256.0f;
constexpr float kPictureHeight = 224.0f;
constexpr float kPixelAspect = 8.0f / 7.0f;

// The stages and the steps whose pictures show them.
constexpr int kTownStep = 12;       // standing at the start: every sprite there
constexpr int kCoffeeStep = 130;    // on the plank, the coffee drunk
constexpr int kPromptStep = 230;    // standing by the lamplighter, his prompt up
constexpr int kTalkStep = 290;      // his first page on the translucent panel
constexpr int kOpaqueStep = 300;    // the same page with "OpaqueDialogBoxes" on
constexpr int kStatusStep = 540;    // the status screen
constexpr int kRespawnedStep = 760; // back at the start after the spikes
constexpr int kEyeRunLastStep = 780;

const char* const kScript =
    "# To the end of the plank and up it with the boots' second jump, then\n"
    "# left along it through the coffee.\n"
    "16, Gameplay, MoveRight, 1\n"
    "38, Gameplay, MoveRight, 0\n"
    "45, Gameplay, Jump, 1\n"
    "55, Gameplay, Jump, 0\n"
    "60, Gameplay, Jump, 1\n"
    "70, Gameplay, Jump, 0\n"
    "100, Gameplay, MoveLeft, 1\n"
    "118, Gameplay, MoveLeft, 0\n"
    "# Off the plank's far end, then right up to the lamplighter and a talk:\n"
    "# two pages, a press on each, and one press spare.\n"
    "140, Gameplay, MoveLeft, 1\n"
    "170, Gameplay, MoveLeft, 0\n"
    "200, Gameplay, MoveRight, 1\n"
    "226, Gameplay, MoveRight, 0\n"
    "240, Gameplay, Interact, 1\n"
    "244, Gameplay, Interact, 0\n"
    "330, Gameplay, Jump, 1\n"
    "335, Gameplay, Jump, 0\n"
    "390, Gameplay, Jump, 1\n"
    "395, Gameplay, Jump, 0\n"
    "450, Gameplay, Jump, 1\n"
    "455, Gameplay, Jump, 0\n"
    "# The status screen, closed with a press.\n"
    "500, Gameplay, Status, 1\n"
    "505, Gameplay, Status, 0\n"
    "560, Gameplay, Jump, 1\n"
    "565, Gameplay, Jump, 0\n"
    "# A run and a double jump over the pool onto the spikes.\n"
    "600, Gameplay, MoveRight, 1\n"
    "617, Gameplay, Jump, 1\n"
    "632, Gameplay, Jump, 0\n"
    "640, Gameplay, Jump, 1\n"
    "655, Gameplay, Jump, 0\n"
    "675, Gameplay, MoveRight, 0\n";

// The settings the run starts with: logging, the window, and three fixed
// steps a frame whatever the machine's speed.
const char* const kConfig =
    "DoLogging: true\r\n"
    "FixedEngineFPS: 20\r\n"
    "\r\n"
    "[Video]\r\n"
    "WidthWindowed: 1280\r\n"
    "HeightWindowed: 720\r\n"
    "Fullscreen: false\r\n"
    "FullscreenWindowed: false\r\n"
    "VSync: false\r\n";

// ============================================================================
// Colours
// ============================================================================

struct Colour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;

    float Luma() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    // Degrees, 0 for a grey.
    float Hue() const
    {
        const float top = std::max(r, std::max(g, b));
        const float span = top - std::min(r, std::min(g, b));
        if (span <= 0.0f)
            return 0.0f;
        float sixths = 0.0f;
        if (top == r)
            sixths = std::fmod((g - b) / span + 6.0f, 6.0f);
        else if (top == g)
            sixths = (b - r) / span + 2.0f;
        else
            sixths = (r - g) / span + 4.0f;
        return sixths * 60.0f;
    }
};

std::ostream& operator<<(std::ostream& out, const Colour& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

float HueDistance(float a, float b)
{
    const float d = std::fabs(a - b);
    return std::min(d, 360.0f - d);
}

// ============================================================================
// Pictures and where the frame lies in them
// ============================================================================

// One written picture, top row first, 0xAABBGGRR as the image reads BMP.
struct Shot {
    NBitmapImage image;
    bool loaded = false;

    Colour At(int x, int y) const
    {
        const uint32_t pixel = image.GetPixel(x, y);
        return {float(pixel & 0xFF), float((pixel >> 8) & 0xFF), float((pixel >> 16) & 0xFF)};
    }
};

bool LoadShot(const std::string& path, Shot& shot)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    shot.loaded = !bytes.empty() && shot.image.ParseBMP(bytes.data(), bytes.size()) == IMAGE_OK &&
                  shot.image.width == kWindowWidth && shot.image.height == kWindowHeight;
    return shot.loaded;
}

struct FramePoint {
    float x = 0.0f;
    float y = 0.0f;
};

// Without the tube the frame is letterboxed: the full height, 8:7 pixels.
FramePoint FlatWindowToFrame(int wx, int wy)
{
    const float scaleY = float(kWindowHeight) / kPictureHeight;
    const float scaleX = scaleY * kPixelAspect;
    const float left = (float(kWindowWidth) - kPictureWidth * scaleX) * 0.5f;
    return {(float(wx) + 0.5f - left) / scaleX, (float(wy) + 0.5f) / scaleY};
}

// With the tube: the window pixel's ray from the main camera (-cot 15 deg on
// the x axis, a 30 degree vertical view, up +z) meets the face, 2.667 x 2
// units in the y-z plane bulging toward the camera by 0.06 per unit square;
// the screen shader draws there the picture point bent by the barrel (the
// default -0.115) and squeezed to the 8:7 pixel aspect. A point that falls
// off the picture comes back outside 0..256 x 0..224.
FramePoint TubeWindowToFrame(int wx, int wy)
{
    constexpr double kHalfFov = 15.0 * 3.14159265358979 / 180.0;
    constexpr double kFaceHalfWidth = 1.3333333;
    constexpr double kBulge = 0.06;
    constexpr double kBarrel = -0.115;
    const double distance = std::cos(kHalfFov) / std::sin(kHalfFov);
    const double tanV = std::tan(kHalfFov);
    const double tanH = tanV * double(kWindowWidth) / double(kWindowHeight);
    const double ndcX = (wx + 0.5) / kWindowWidth * 2.0 - 1.0;
    const double ndcY = 1.0 - (wy + 0.5) / kWindowHeight * 2.0;
    const double p = ndcX * tanH / kFaceHalfWidth;
    const double q = ndcY * tanV;
    const double a = kBulge * (p * p + q * q);
    const double t = a > 0.0 ? (1.0 - std::sqrt(1.0 - 4.0 * a * distance)) / (2.0 * a) : distance;
    const double across = t * p;
    const double down = -t * q;
    const double bend = 1.0 - kBarrel * (across * across + down * down);
    const double squeeze = kPixelAspect * 6.0 / 7.0;
    const double u = across * bend * 0.5 + 0.5;
    const double v = (down * bend * 0.5 + 0.5) * squeeze + (1.0 - squeeze) * 0.5;
    return {float(u * kPictureWidth), float(v * kPictureHeight)};
}

// The frame point of every window pixel of one view.
struct View {
    std::vector<FramePoint> points;

    explicit View(bool tube)
    {
        points.resize(size_t(kWindowWidth) * kWindowHeight);
        for (int y = 0; y < kWindowHeight; ++y) {
            for (int x = 0; x < kWindowWidth; ++x)
                points[size_t(y) * kWindowWidth + x] = tube ? TubeWindowToFrame(x, y) : FlatWindowToFrame(x, y);
        }
    }

    const FramePoint& At(int x, int y) const { return points[size_t(y) * kWindowWidth + x]; }

    // The window pixel showing the frame point (the nearest one).
    void Find(float fx, float fy, int& wx, int& wy) const
    {
        float best = 1e30f;
        for (int y = 0; y < kWindowHeight; ++y) {
            for (int x = 0; x < kWindowWidth; ++x) {
                const FramePoint& point = At(x, y);
                const float d = (point.x - fx) * (point.x - fx) + (point.y - fy) * (point.y - fy);
                if (d < best) {
                    best = d;
                    wx = x;
                    wy = y;
                }
            }
        }
    }
};

// A rectangle of the frame, in frame pixels.
struct FrameRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    bool Holds(const FramePoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

// The mean colour of the window pixels that show the rectangle, and their count.
Colour MeanOver(const Shot& shot, const View& view, const FrameRect& rect, int* count = nullptr)
{
    double sum[3] = {0.0, 0.0, 0.0};
    int pixels = 0;
    for (int y = 0; y < kWindowHeight; ++y) {
        for (int x = 0; x < kWindowWidth; ++x) {
            if (!rect.Holds(view.At(x, y)))
                continue;
            const Colour c = shot.At(x, y);
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
            ++pixels;
        }
    }
    if (count != nullptr)
        *count = pixels;
    if (pixels == 0)
        return {};
    return {float(sum[0] / pixels), float(sum[1] / pixels), float(sum[2] / pixels)};
}

// The window pixel at the middle of a frame pixel, without the tube.
Colour FlatFramePixel(const Shot& shot, int fx, int fy)
{
    const float scaleY = float(kWindowHeight) / kPictureHeight;
    const float scaleX = scaleY * kPixelAspect;
    const float left = (float(kWindowWidth) - kPictureWidth * scaleX) * 0.5f;
    return shot.At(int(left + (float(fx) + 0.5f) * scaleX), int((float(fy) + 0.5f) * scaleY));
}

bool Same(const Colour& a, const Colour& b, float tolerance)
{
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance;
}

bool IsTextWhite(const Colour& c) { return c.r >= 240.0f && c.g >= 240.0f && c.b >= 240.0f; }

// ============================================================================
// Sprite frames
// ============================================================================

struct SpriteSheet {
    NBitmapImage image;

    // Opaque and not the keyed-out magenta.
    bool Shows(int x, int y) const
    {
        const uint32_t texel = image.GetPixel(x, y);
        return (texel >> 24) >= 128 && (texel & 0xFFFFFF) != 0xFF00FF;
    }
    Colour At(int x, int y) const
    {
        const uint32_t texel = image.GetPixel(x, y);
        return {float(texel & 0xFF), float((texel >> 8) & 0xFF), float((texel >> 16) & 0xFF)};
    }
};

struct FrameCover {
    int shown = 0;    // texels the sheet shows
    int matched = 0;  // of those, window pixels of the same colour
};

// How much of a sheet frame (left, top, width x height) shows at a sprite
// centred on (cx, cy) in the flat picture. Pure red, green and blue texels
// are palette keys that a palette swap replaces; with keysSwapped they are
// left out of both counts.
FrameCover CoverOf(const Shot& shot, const SpriteSheet& sheet, int left, int top, int width, int height, int cx,
                   int cy, bool keysSwapped)
{
    FrameCover cover;
    for (int ty = 0; ty < height; ++ty) {
        for (int tx = 0; tx < width; ++tx) {
            if (!sheet.Shows(left + tx, top + ty))
                continue;
            const Colour texel = sheet.At(left + tx, top + ty);
            const bool key = (texel.r == 255.0f) + (texel.g == 255.0f) + (texel.b == 255.0f) == 1 &&
                             texel.r + texel.g + texel.b == 255.0f;
            if (keysSwapped && key)
                continue;
            ++cover.shown;
            if (Same(FlatFramePixel(shot, cx - width / 2 + tx, cy - height / 2 + ty), texel, 12.0f))
                ++cover.matched;
        }
    }
    return cover;
}

// ============================================================================
// The run
// ============================================================================

class PlayersEyeRunTest : public ScriptedRunFixture {
protected:
    Shot& Picture(int step, bool crt)
    {
        Shot& shot = shots[std::make_pair(step, crt)];
        if (!shot.loaded) {
            const std::string path =
                shotFolder + "/step" + std::to_string(step) + (crt ? "_crt_on.bmp" : "_crt_off.bmp");
            EXPECT_TRUE(LoadShot(path, shot)) << "no picture " << path;
        }
        return shot;
    }

    const TraceRow& At(int step) const { return scripted.trace[size_t(step - 1)]; }

    std::string shotFolder;
    std::map<std::pair<int, bool>, Shot> shots;
};

TEST_F(PlayersEyeRunTest, TheTownTheTalkTheStatusScreenAndTheSpikesAsTheyShowWithAndWithoutTheTube)
{
    shotFolder = scripted.run.folder.path + "/shots";
    ASSERT_EQ(std::system(("mkdir -p '" + shotFolder + "'").c_str()), 0);
    // The step after the town's would run in the same frame: it is shot in turn.
    const std::string steps = std::to_string(kTownStep) + "," + std::to_string(kTownStep + 1) + "," +
                              std::to_string(kCoffeeStep) + "," +
                              std::to_string(kPromptStep) + "," + std::to_string(kTalkStep) + "," +
                              std::to_string(kOpaqueStep) + "," + std::to_string(kStatusStep) + "," +
                              std::to_string(kRespawnedStep);
    scripted.config = kConfig;
    ASSERT_TRUE(scripted.Run(game, kScript, kEyeRunLastStep, {"HXB.qdd", "Town", "0", "0"}, {},
                             {"--shots", shotFolder, steps, "--set", std::to_string(kOpaqueStep - 5),
                              "OpaqueDialogBoxes", "true"}))
        << scripted.Explain();
    // QV_KEEP_SHOTS names a folder to copy the pictures and the trace to, for
    // a look at them.
    if (const char* keep = getenv("QV_KEEP_SHOTS"))
        std::system(("cp '" + shotFolder + "'/* '" + scripted.tracePath + "' '" + keep + "'").c_str());
    ASSERT_TRUE(WIFEXITED(scripted.status)) << scripted.Explain();
    EXPECT_EQ(WEXITSTATUS(scripted.status), 0) << scripted.Explain();
    ASSERT_EQ(scripted.trace.size(), size_t(kEyeRunLastStep)) << scripted.Explain();
    ASSERT_TRUE(NStreamMgr::GetInstance()->AddPackFile(QV_BINARY_DIR "/bin/Quorvane.ypk"));
    const View flat(false);
    const View tube(true);

    // ---- Steps listed in one frame are each shot, flat without the tube
    // (its letterbox bar black) and on the tube's face with it.
    {
        SCOPED_TRACE("steps of one frame");
        for (const int step : {kTownStep, kTownStep + 1}) {
            const Shot& flatShot = Picture(step, false);
            const Shot& tubeShot = Picture(step, true);
            ASSERT_TRUE(flatShot.loaded && tubeShot.loaded) << step;
            int darkBar = 0;
            int differing = 0;
            for (int y = 100; y < kWindowHeight - 100; y += 20) {
                const Colour bar = flatShot.At(20, y);
                darkBar += bar.r + bar.g + bar.b < 24.0f ? 1 : 0;
                for (int x = 0; x < kWindowWidth; x += 16)
                    differing += flatShot.image.GetPixel(x, y) != tubeShot.image.GetPixel(x, y) ? 1 : 0;
            }
            EXPECT_EQ(darkBar, (kWindowHeight - 200) / 20) << "step " << step << ": the flat picture's bar";
            EXPECT_GT(differing, 1000) << "step " << step << ": the two pictures alike";
        }
    }

    // ---- The town as it starts: each definition's sprite at its frame's
    // size and in its sheet's colours (the lamplighter's palette keys
    // swapped for his own colours, his character row and facing his own).
    {
        SCOPED_TRACE("the town's sprites");
        const Shot& town = Picture(kTownStep, false);
        ASSERT_TRUE(town.loaded);
        SpriteSheet objects;
        SpriteSheet townsfolk;
        ASSERT_TRUE(objects.image.Load("objects.bmp"));
        ASSERT_TRUE(townsfolk.image.Load("townsfolk.bmp"));
        // Each definition's position and its frames' corners in objects.bmp.
        const struct {
            const char* name;
            int x;
            int y;
            std::vector<std::pair<int, int>> frames;
        } things[] = {
            {"coffee", 48, 136, {{0, 48}}},
            {"gem", 128, 120, {{0, 0}, {16, 0}}},
            {"checkpoint flag", 237, 184, {{32, 0}, {48, 0}}},
            {"boots", 72, 136, {{64, 0}}},
        };
        for (const auto& thing : things) {
            FrameCover best;
            for (const auto& frame : thing.frames) {
                const FrameCover cover =
                    CoverOf(town, objects, frame.first, frame.second, 16, 16, thing.x, thing.y, false);
                if (cover.matched > best.matched)
                    best = cover;
            }
            EXPECT_GT(best.shown, 20) << thing.name;
            EXPECT_GE(2 * best.matched, best.shown) << thing.name << ": " << best.matched << " of " << best.shown;
        }
        // The lamplighter's look is drawn from his GUID: the best of the
        // sheet's character rows, either facing half.
        FrameCover lamplighter;
        for (int row = 0; row * 24 < townsfolk.image.height; ++row) {
            for (int half : {0, townsfolk.image.width / 2}) {
                const FrameCover cover = CoverOf(town, townsfolk, half, row * 24, 16, 24, 80, 180, true);
                if (cover.matched > lamplighter.matched)
                    lamplighter = cover;
            }
        }
        EXPECT_GT(lamplighter.shown, 30);
        EXPECT_GE(2 * lamplighter.matched, lamplighter.shown) << lamplighter.matched << " of " << lamplighter.shown;
    }

    // ---- The tube keeps the flat picture's colours: patches of sky, grass
    // (its middle row), dirt and the Player's shirt (its red and white
    // stripes, inside their edges) have the same hue and about the same
    // brightness with the tube as without.
    {
        SCOPED_TRACE("colours through the tube");
        const Shot& flatTown = Picture(kTownStep, false);
        const Shot& tubeTown = Picture(kTownStep, true);
        ASSERT_TRUE(flatTown.loaded && tubeTown.loaded);
        const float playerX = At(kTownStep).x;
        const struct {
            const char* name;
            FrameRect rect;
        } patches[] = {
            {"sky", {140.0f, 64.0f, 152.0f, 76.0f}},
            {"grass", {100.0f - 40.0f, 192.75f, 100.0f - 10.0f, 194.25f}},
            {"dirt", {16.0f, 200.0f, 28.0f, 212.0f}},
            {"shirt", {playerX - 1.5f, 184.5f, playerX + 5.5f, 187.5f}},
        };
        for (const auto& patch : patches) {
            int flatCount = 0;
            int tubeCount = 0;
            const Colour flatMean = MeanOver(flatTown, flat, patch.rect, &flatCount);
            const Colour tubeMean = MeanOver(tubeTown, tube, patch.rect, &tubeCount);
            ASSERT_GT(flatCount, 10) << patch.name;
            ASSERT_GT(tubeCount, 10) << patch.name;
            EXPECT_LE(HueDistance(flatMean.Hue(), tubeMean.Hue()), 20.0f)
                << patch.name << ": " << flatMean << " without the tube, " << tubeMean << " with it";
            EXPECT_NEAR(tubeMean.Luma(), flatMean.Luma(), 0.25f * flatMean.Luma())
                << patch.name << ": " << flatMean << " without the tube, " << tubeMean << " with it";
        }

        // No rings: over a 40 x 40 patch of sky the brightness, boxed over
        // one frame line's height, stays within 4 % of its mean; only the
        // lines themselves come and go, and they average out.
        int centreX = 0;
        int centreY = 0;
        tube.Find(146.0f, 70.0f, centreX, centreY);
        int belowX = 0;
        int belowY = 0;
        tube.Find(146.0f, 71.0f, belowX, belowY);
        const float lineHeight = float(belowY - centreY);
        ASSERT_GT(lineHeight, 2.0f);
        const auto luma = [&](int x, int y) { return tubeTown.At(x, y).Luma(); };
        // A box of lineHeight x lineHeight pixels, its edge pixels weighted
        // by how much of them it covers.
        const auto boxed = [&](int x, int y) {
            const float half = lineHeight * 0.5f;
            double sum = 0.0;
            double weight = 0.0;
            for (int dy = -int(half) - 1; dy <= int(half) + 1; ++dy) {
                const float wy = std::clamp(half + 0.5f - std::fabs(float(dy)), 0.0f, 1.0f);
                for (int dx = -int(half) - 1; dx <= int(half) + 1; ++dx) {
                    const float wx = std::clamp(half + 0.5f - std::fabs(float(dx)), 0.0f, 1.0f);
                    sum += double(wx * wy) * luma(x + dx, y + dy);
                    weight += double(wx * wy);
                }
            }
            return float(sum / weight);
        };
        std::vector<float> values;
        for (int y = centreY - 20; y < centreY + 20; ++y) {
            for (int x = centreX - 20; x < centreX + 20; ++x)
                values.push_back(boxed(x, y));
        }
        double mean = 0.0;
        for (float value : values)
            mean += value;
        mean /= double(values.size());
        float worst = 0.0f;
        for (float value : values)
            worst = std::max(worst, float(std::fabs(value - mean) / mean));
        EXPECT_LT(worst, 0.04f) << "the sky's brightness swings by " << worst * 100.0f << " % around " << mean;
        // ...and unboxed, the lines are there.
        float darkest = 255.0f;
        float brightest = 0.0f;
        for (int y = centreY - 5; y < centreY + 5; ++y) {
            darkest = std::min(darkest, luma(centreX, y));
            brightest = std::max(brightest, luma(centreX, y));
        }
        EXPECT_GT(brightest - darkest, 0.1f * float(mean)) << "no scanlines";
    }

    // ---- The whole picture lies on the tube's face, the minimap in its top
    // right corner with it: each corner of the frame shows its flat colour,
    // and the minimap's outline shows as bright as without the tube.
    {
        SCOPED_TRACE("the picture on the tube's face");
        const Shot& flatTown = Picture(kTownStep, false);
        const Shot& tubeTown = Picture(kTownStep, true);
        for (const FramePoint corner : {FramePoint{3.0f, 3.0f}, FramePoint{253.0f, 3.0f}, FramePoint{3.0f, 221.0f},
                                         FramePoint{253.0f, 221.0f}}) {
            const FrameRect rect{corner.x - 1.5f, corner.y - 1.5f, corner.x + 1.5f, corner.y + 1.5f};
            const Colour flatMean = MeanOver(flatTown, flat, rect);
            const Colour tubeMean = MeanOver(tubeTown, tube, rect);
            EXPECT_GT(tubeMean.Luma(), 0.5f * flatMean.Luma()) << corner.x << ", " << corner.y << ": " << tubeMean;
        }
        // The minimap's box: its white outline's corners.
        const FrameRect minimap{200.0f, 16.0f, 240.0f, 48.0f};
        int minimapPixels = 0;
        const Colour flatMinimap = MeanOver(flatTown, flat, minimap, &minimapPixels);
        const Colour tubeMinimap = MeanOver(tubeTown, tube, minimap);
        EXPECT_GT(minimapPixels, 1000);
        EXPECT_LT(flatMinimap.Luma(), 120.0f) << "the minimap's dark box";
        EXPECT_NEAR(tubeMinimap.Luma(), flatMinimap.Luma(), 0.35f * flatMinimap.Luma() + 8.0f);
        for (const FramePoint corner : {FramePoint{200.5f, 16.5f}, FramePoint{239.0f, 16.5f}, FramePoint{200.5f, 47.0f},
                                         FramePoint{239.0f, 47.0f}}) {
            EXPECT_GT(FlatFramePixel(flatTown, int(corner.x), int(corner.y)).Luma(), 200.0f);
            int wx = 0;
            int wy = 0;
            tube.Find(corner.x, corner.y, wx, wy);
            float brightest = 0.0f;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx)
                    brightest = std::max(brightest, tubeTown.At(wx + dx, wy + dy).Luma());
            }
            EXPECT_GT(brightest, 150.0f) << "the minimap's corner at " << corner.x << ", " << corner.y;
        }
    }

    // ---- To the coffee: the boost takes the walk past its usual speed.
    {
        SCOPED_TRACE("the coffee");
        float fastest = 0.0f;
        for (int step = 100; step <= kCoffeeStep; ++step)
            fastest = std::max(fastest, std::fabs(At(step).vx));
        EXPECT_GT(fastest, 88.32f + 1.0f);
    }

    // ---- By the lamplighter before talking: his prompt over his head, on
    // the tube's face too.
    {
        SCOPED_TRACE("the interact prompt");
        const Shot& flatPrompt = Picture(kPromptStep, false);
        const Shot& tubePrompt = Picture(kPromptStep, true);
        // Centred 16 units up plus the definition's offset of -4, one
        // character of the game font.
        const FrameRect prompt{76.0f, 156.0f, 85.0f, 165.0f};
        int white = 0;
        for (int y = int(prompt.top); y < int(prompt.bottom); ++y) {
            for (int x = int(prompt.left); x < int(prompt.right); ++x)
                white += IsTextWhite(FlatFramePixel(flatPrompt, x, y));
        }
        EXPECT_GT(white, 6) << "no prompt over the lamplighter";
        int wx = 0;
        int wy = 0;
        tube.Find(80.0f, 160.0f, wx, wy);
        float brightest = 0.0f;
        for (int dy = -12; dy <= 12; ++dy) {
            for (int dx = -12; dx <= 12; ++dx)
                brightest = std::max(brightest, tubePrompt.At(wx + dx, wy + dy).Luma());
        }
        EXPECT_GT(brightest, 200.0f) << "the prompt on the tube";
    }

    // ---- The conversation: a framed panel at the top, behind the text;
    // the opacity setting changes the panel; nothing of the conversation
    // outside it.
    {
        SCOPED_TRACE("the lamplighter's panel");
        const Shot& before = Picture(kPromptStep, false);
        const Shot& translucent = Picture(kTalkStep, false);
        const Shot& opaque = Picture(kOpaqueStep, false);
        // The panel's edges, found down and across its middle: where the
        // picture differs from the one before the talk.
        const auto differs = [&](const Shot& shot, int x, int y) {
            return !Same(FlatFramePixel(shot, x, y), FlatFramePixel(before, x, y), 6.0f);
        };
        int top = 0;
        while (top < 112 && !differs(translucent, 128, top))
            ++top;
        int bottom = top;
        while (bottom < 223 && differs(translucent, 128, bottom + 1))
            ++bottom;
        int left = 0;
        while (left < 128 && !differs(translucent, left, (top + bottom) / 2))
            ++left;
        int right = 255;
        while (right > 128 && !differs(translucent, right, (top + bottom) / 2))
            --right;
        EXPECT_NEAR(top, 16, 1);
        EXPECT_NEAR(left, 16, 1);
        EXPECT_NEAR(right, 239, 1);
        EXPECT_GT(bottom, top + 40) << "two lines and the prompt";
        EXPECT_LT(bottom, 112);

        // The frame: its edge rows and columns are of another colour than
        // the fill just inside them.
        const Colour fill = FlatFramePixel(opaque, left + 8, bottom - 8);
        int framed = 0;
        for (int x = left + 8; x < right - 8; ++x)
            framed += !Same(FlatFramePixel(opaque, x, top), fill, 24.0f) &&
                      !Same(FlatFramePixel(opaque, x, bottom), fill, 24.0f);
        EXPECT_GT(framed, (right - left - 16) * 9 / 10) << "the panel's top and bottom edges";

        // Text inside, white, away from the frame; the accept prompt too.
        int textInside = 0;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                if (!IsTextWhite(FlatFramePixel(opaque, x, y)))
                    continue;
                if (x > left + 3 && x < right - 3 && y > top + 3 && y < bottom - 3)
                    ++textInside;
            }
        }
        EXPECT_GT(textInside, 100);
        // Beside and below the panel, where text running on would show,
        // nothing changed. (Above it the full-map key's prompt goes away
        // while a conversation is open.)
        int spilled = 0;
        for (int y = top; y <= std::min(223, bottom + 8); ++y) {
            for (int x = std::max(0, left - 8); x <= std::min(255, right + 8); ++x) {
                const bool outside = x < left || x > right || y > bottom;
                spilled += outside && (differs(translucent, x, y) || differs(opaque, x, y));
            }
        }
        EXPECT_EQ(spilled, 0) << "the conversation drew outside its panel";

        // The two opacities: the fill beside the text.
        const FrameRect fillRect{float(left + 5), float(top + 12), float(left + 12), float(bottom - 6)};
        const Colour translucentFill = MeanOver(translucent, flat, fillRect);
        const Colour opaqueFill = MeanOver(opaque, flat, fillRect);
        EXPECT_FALSE(Same(translucentFill, opaqueFill, 12.0f))
            << translucentFill << " translucent, " << opaqueFill << " opaque";
        EXPECT_GT(translucentFill.b - opaqueFill.b, 12.0f) << "the sky shows through the translucent panel";
    }

    // ---- The status screen: its lines once, over a panel.
    {
        SCOPED_TRACE("the status screen");
        const Shot& status = Picture(kStatusStep, false);
        const Shot& before = Picture(kPromptStep, false);
        // The panel's top and bottom where it differs from the picture
        // before, down the column at x 172: left of the full-map key's
        // prompt, which goes away while a text screen is open, and east of
        // the pool, whose water moves under the boardwalk.
        constexpr int kColumn = 172;
        int panelTop = 0;
        while (panelTop < 112 &&
               Same(FlatFramePixel(status, kColumn, panelTop), FlatFramePixel(before, kColumn, panelTop), 6.0f))
            ++panelTop;
        int panelBottom = 223;
        while (panelBottom > panelTop &&
               Same(FlatFramePixel(status, kColumn, panelBottom), FlatFramePixel(before, kColumn, panelBottom), 6.0f))
            --panelBottom;
        EXPECT_GT(panelBottom - panelTop, 120) << "ten lines' panel";
        // The text block: title, time, deaths, gems and, when they were
        // picked up on the way, the boots, once: the game font's 8-row lines
        // at a spacing of one line, the last one's glyphs 7 rows tall with
        // their shadow (the text twice would take 8 lines or more). The
        // panel spans x 32 to 240, 24 columns of text from x 48; its frame
        // is left out.
        int first = -1;
        int last = -1;
        for (int y = panelTop + 6; y < panelBottom - 14; ++y) {
            bool white = false;
            for (int x = 40; x < 232 && !white; ++x)
                white = IsTextWhite(FlatFramePixel(status, x, y));
            if (white && first < 0)
                first = y;
            if (white)
                last = y;
        }
        ASSERT_GE(first, 0) << "no text on the status screen";
        EXPECT_GE(last - first + 1, 3 * 8 + 7) << "rows " << first << " to " << last;
        EXPECT_LE(last - first + 1, 4 * 8 + 7) << "rows " << first << " to " << last;
        const Colour panel = FlatFramePixel(status, 50, panelBottom - 30);
        EXPECT_LT(panel.Luma(), 80.0f) << "the text stands on the dark panel: " << panel;
    }

    // ---- Over the pool onto the spikes: one death there, not in the water;
    // back at the start standing, and drawn there.
    {
        SCOPED_TRACE("the spikes and the respawn");
        int died = 0;
        for (int step = 600; step < kRespawnedStep && died == 0; ++step) {
            if (At(step).deaths == 1 && At(step - 1).deaths == 0)
                died = step;
        }
        ASSERT_NE(died, 0) << "no death on the way";
        EXPECT_GT(At(died).x, 176.0f) << "past the pool";
        EXPECT_EQ(At(kRespawnedStep).deaths, 1);
        EXPECT_TRUE(At(kRespawnedStep).grounded);
        EXPECT_NEAR(At(kRespawnedStep).x, 40.0f, 1.0f) << "the start: the flag stands beyond the spikes";
        EXPECT_GT(At(kRespawnedStep).lastSaveTime, At(died).lastSaveTime) << "the respawn saves";
        const Shot& respawned = Picture(kRespawnedStep, false);
        const int x = int(std::lround(At(kRespawnedStep).x));
        int shirt = 0;
        for (int fx = x - 4; fx <= x + 6; ++fx) {
            const Colour c = FlatFramePixel(respawned, fx, 184);
            shirt += c.r > 200.0f && c.g < 80.0f && c.b < 60.0f;
        }
        EXPECT_GT(shirt, 3) << "the Player's red shirt at the start";
    }
}

}  // namespace
