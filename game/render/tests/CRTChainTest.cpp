// The television chain end to end on the real start-up and the game pack:
// every game effect compiles and links; palette colours come out of the NTSC
// pass as the model colours, and every room colour of the campaign keeps its
// hue through the tube; the composite frames alternate and keep last
// frame's picture by the persistence, an afterglow fading out; without the tube the frame is
// letterboxed, each window pixel showing the frame pixel under its centre
// (a centre on an edge takes the one above); a mark in the frame's top-left
// quarter stays there on screen; the fade blacks the picture out; the
// pre-HUD pass runs only where it has work, and each start's frames route the
// graph it built; the glass's baked light follows its tunings and the camera;
// the world pass shades each window pixel once.

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/DefFile.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Material.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/render/CRTMaterials.h"
#include "game/render/NTSCLookup.h"
#include "game/render/PipelineGraph.h"
#include "game/render/PostMaterials.h"
#include "game/render/tests/RenderTestSupport.h"
#include "game/render/TubeGlass.h"
#include "game/world/WorldMap.h"

namespace {

using rendertest::GameStartTest;
using rendertest::Near;
using rendertest::Picture;
using rendertest::Pixel;
using rendertest::ReadTarget;
using rendertest::ReadWindow;

Pixel Colour(const NColor32& colour) { return {colour.r, colour.g, colour.b}; }

int Brightest(const Picture& picture, int left, int top, int right, int bottom)
{
    int brightest = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const Pixel pixel = picture.At(x, y);
            brightest = std::max(brightest, std::min(pixel.r, std::min(pixel.g, pixel.b)));
        }
    }
    return brightest;
}

// A white mark over frame pixels 16..63 across and down, drawn into
// "Clean Frame" after its clear (the pre-render callback of the next pass).
void DrawMark(void*)
{
    QuorvaneGame* game = QuorvaneGame::PeekInstance();
    game->GetRenderObjects().cleanFrame->Bind(0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(16, 224 - 64, 48, 48);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// Each frame pixel coded by its place, over whatever the frame's passes
// drew: red its column, green its row from the top, blue 77.
void FillCodedFrame(void*)
{
    QuorvaneGame* game = QuorvaneGame::PeekInstance();
    std::vector<uint8_t> texels(256 * 224 * 4);
    for (int row = 0; row < 224; ++row) {
        for (int column = 0; column < 256; ++column) {
            // The texture's first row is the frame's bottom one.
            uint8_t* texel = &texels[(size_t(223 - row) * 256 + size_t(column)) * 4];
            texel[0] = uint8_t(column);
            texel[1] = uint8_t(row);
            texel[2] = 77;
            texel[3] = 255;
        }
    }
    glBindTexture(GL_TEXTURE_2D, game->GetRenderObjects().cleanFrame->colourTexture->id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 224, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The frame pixel under a centre at frame coordinate place (in frame
// pixels): a centre on the edge between two pixels takes the one before.
// Doubtful where the centre lies so near an edge that the shader's single
// precision could put it on either side.
int FramePixelUnder(double place, int size, bool& onEdge, bool& doubtful)
{
    const double edge = std::round(place);
    onEdge = std::fabs(place - edge) < 1e-6;
    doubtful = !onEdge && std::fabs(place - edge) < 1e-3;
    const int pixel = onEdge ? int(edge) - 1 : int(std::floor(place));
    return std::clamp(pixel, 0, size - 1);
}

class CRTChainTest : public GameStartTest {};

TEST_F(CRTChainTest, EveryGameEffectCompilesAndLinks)
{
    StartGame(640, 480);
    if (IsSkipped() || HasFatalFailure())
        return;
    for (PipelineQuadIndex index :
         {PIPELINE_QUAD_NTSC, PIPELINE_QUAD_COMPOSITE, PIPELINE_QUAD_SCREEN, PIPELINE_QUAD_MONITOR}) {
        ASSERT_NE(game->GetRenderObjects().quads[index].material, nullptr) << index;
        EXPECT_NE(game->GetRenderObjects().quads[index].material->defaultTechnique, nullptr) << index;
    }
    const GameRenderObjects& render = game->GetRenderObjects();
    for (NResSensQuad* quad : {render.noCRTQuad, render.downsampleQuad, render.upsampleQuad})
        EXPECT_NE(static_cast<NMaterial*>(quad->material)->defaultTechnique, nullptr);
    for (int quality = 0; quality < QuorvanePreHUDPassMaterial::kQualityCount; ++quality) {
        QuorvanePreHUDPassMaterial material(quality);
        EXPECT_NE(material.defaultTechnique, nullptr) << quality;
        EXPECT_NE(material.squareTechnique, nullptr) << quality;
    }
    // A few frames through every pass, then the log holds no shader complaint.
    for (int frame = 0; frame < 3; ++frame)
        DrawFrame();
    const std::string log = programtest::ReadTextFile(userFolder + "Logs/Log.txt");
    EXPECT_EQ(log.find("shader compilation"), std::string::npos) << log;
    EXPECT_EQ(log.find("shader linking"), std::string::npos) << log;
    EXPECT_EQ(log.find("no technique"), std::string::npos) << log;
    EXPECT_EQ(log.find("is missing"), std::string::npos) << log;
}

TEST_F(CRTChainTest, PaletteColoursLeaveTheNTSCPassAsTheirModelColours)
{
    StartGame(640, 480);
    HidePlayerSprite();
    if (IsSkipped() || HasFatalFailure())
        return;
    game->GetSettings().tint = 1.0f;
    RebuildNTSCLUT();
    NColor32 model[kNTSCTableSize];
    GenerateNTSCPalette(model, game->GetSettings().tint, game->GetSettings().iScalar, game->GetSettings().qScalar);

    char* bytes = nullptr;
    int size = 0;
    ASSERT_TRUE(NStreamMgr::GetInstance()->ReadFile(kLUTPaletteFileName, &bytes, &size, NStreamMgr::LOOKUP_SOURCES,
                                                    false));
    NColor32 palette[kLUTPaletteMaxEntries];
    ASSERT_GE(ReadLUTPalette(reinterpret_cast<const uint8_t*>(bytes), size_t(size), palette), 64);
    delete[] bytes;

    game->GetSettings().ntscLUTBlend = 1.0f;
    // A bright grey, two hues of the middle rows and a pale one.
    for (int entry : {0x00 + 16 * 3, 0x16, 0x2A, 0x12, 0x3C}) {
        SCOPED_TRACE(entry);
        game->GetRenderObjects().roomClearColour = palette[entry];
        DrawFrame();
        EXPECT_PRED3(Near, ReadTarget(*game->GetRenderObjects().ntscFrame).At(128, 112), Colour(model[entry]), 2);
    }
    // Without the lookup's strength the clean colour passes through.
    game->GetSettings().ntscLUTBlend = 0.0f;
    game->GetRenderObjects().roomClearColour = palette[0x16];
    DrawFrame();
    EXPECT_PRED3(Near, ReadTarget(*game->GetRenderObjects().ntscFrame).At(128, 112), Colour(palette[0x16]), 1);
}

// Hue in degrees and chroma (largest channel minus smallest) of a pixel.
struct HueChroma {
    double hue = 0.0;
    int chroma = 0;
};

HueChroma HueOf(const Pixel& pixel)
{
    const int high = std::max(pixel.r, std::max(pixel.g, pixel.b));
    const int low = std::min(pixel.r, std::min(pixel.g, pixel.b));
    HueChroma result;
    result.chroma = high - low;
    if (result.chroma == 0)
        return result;
    const double chroma = double(result.chroma);
    double sector = 0.0;
    if (high == pixel.r)
        sector = std::fmod(double(pixel.g - pixel.b) / chroma + 6.0, 6.0);
    else if (high == pixel.g)
        sector = double(pixel.b - pixel.r) / chroma + 2.0;
    else
        sector = double(pixel.r - pixel.g) / chroma + 4.0;
    result.hue = sector * 60.0;
    return result;
}

double HueDistance(double a, double b)
{
    const double apart = std::fabs(a - b);
    return std::min(apart, 360.0 - apart);
}

// Every colour a room of the campaign is cleared to: each map's back colour
// and the colours of its regions.
std::vector<Pixel> CampaignRoomColours(const char* campaignFile)
{
    static const NHashedString CampaignTag("Campaign");
    static const NHashedString MapsTag("Maps");
    static const NHashedString MapTag("Map");
    static const NHashedString SrcKey("Src");
    static const NHashedString BackColorKey("BackColor");
    std::vector<Pixel> colours;
    auto add = [&colours](const NColor32& colour) {
        const Pixel pixel = Colour(colour);
        if (std::find(colours.begin(), colours.end(), pixel) == colours.end())
            colours.push_back(pixel);
    };
    NDefFileNode root;
    if (!LoadBinaryDefFile(root, campaignFile))
        return colours;
    const NUtilVector<NDefFileNode> maps =
        root.GetChildByName(CampaignTag).GetChildByName(MapsTag).GetAllChildrenByName(MapTag);
    for (uint32_t index = 0; index < maps.count; ++index) {
        add(ColorFromHexString(maps[index].GetKeyValue(BackColorKey)));
        MapOutline outline;
        EXPECT_TRUE(WorldMap::ReadMapOutline(maps[index].GetKeyValue(SrcKey), outline))
            << maps[index].GetKeyValue(SrcKey).c_str();
        for (uint32_t region = 0; region < outline.regions.count; ++region) {
            if (outline.regions[region].hasColour)
                add(outline.regions[region].colour);
        }
    }
    return colours;
}

// The lookup knows only the palette's colours: a room colour between them
// would come out as its nearest entry's, of another hue or black.
TEST_F(CRTChainTest, EveryRoomColourOfTheCampaignKeepsItsHueThroughTheTube)
{
    StartGame(640, 480);
    HidePlayerSprite();
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::vector<Pixel> colours = CampaignRoomColours("HXB.qdd");
    ASSERT_GE(colours.size(), 4u);
    game->GetSettings().ntscLUTBlend = 1.0f;
    for (const Pixel& clean : colours) {
        SCOPED_TRACE(testing::Message() << "room colour " << clean);
        game->GetRenderObjects().roomClearColour = NColor32(uint8_t(clean.r), uint8_t(clean.g), uint8_t(clean.b), 255);
        DrawFrame();
        const Pixel shown = ReadTarget(*game->GetRenderObjects().ntscFrame).At(128, 112);
        const HueChroma before = HueOf(clean);
        const HueChroma after = HueOf(shown);
        if (before.chroma < 16) {
            // A grey stays a grey.
            EXPECT_LT(after.chroma, 16) << shown;
            continue;
        }
        // A colour stays a colour of nearly the same hue, not black.
        EXPECT_GE(after.chroma, before.chroma / 3) << shown;
        EXPECT_LE(HueDistance(before.hue, after.hue), 15.0) << shown;
    }
}

TEST_F(CRTChainTest, TheCompositeFramesAlternateAndLastFramesPictureLingers)
{
    StartGame(640, 480);
    HidePlayerSprite();
    if (IsSkipped() || HasFatalFailure())
        return;
    game->GetSettings().ntscLUTBlend = 0.0f;
    for (float pers : {0.7f, 0.0f}) {
        SCOPED_TRACE(pers);
        game->GetSettings().pers = pers;
        game->GetSettings().persColor = NVec4(1.0f, 1.0f, 1.0f, 1.0f);
        QuorvaneGameInternal::State(*game).compositeFrameFlag = false;
        game->GetRenderObjects().roomClearColour = NColor32(255, 255, 255, 255);
        DrawFrame();
        EXPECT_EQ(Pass("Composite Pass")->targets[0], QuorvaneGameInternal::State(*game).compositeFrame1);
        NRenderTarget& composite = *QuorvaneGameInternal::State(*game).compositeFrame1;
        EXPECT_PRED3(Near, ReadTarget(composite).At(128, 112), (Pixel{255, 255, 255}), 1);
        game->GetRenderObjects().roomClearColour = NColor32(0, 0, 0, 255);
        DrawFrame();
        EXPECT_EQ(Pass("Composite Pass")->targets[0], QuorvaneGameInternal::State(*game).compositeFrame2);
        const Pixel second = ReadTarget(*QuorvaneGameInternal::State(*game).compositeFrame2).At(128, 112);
        if (pers > 0.0f) {
            EXPECT_PRED3(Near, second, (Pixel{178, 178, 178}), 2) << "white x 0.7";
        } else {
            EXPECT_EQ(second, (Pixel{0, 0, 0}));
        }
    }
}

// The composite frames hold 8 bits: scaled by less than one, a faint
// afterglow rounds back up to its own level unless it loses a level a frame
// (a trail of 1/255 at the default tuning stayed for good, and one of up to
// 4/255 at 0.9). Full persistence keeps the picture.
TEST_F(CRTChainTest, TheAfterglowFadesOutBelowFullPersistence)
{
    StartGame(320, 240);
    HidePlayerSprite();
    if (IsSkipped() || HasFatalFailure())
        return;
    game->GetSettings().ntscLUTBlend = 0.0f;
    struct Case {
        float pers;
        NVec4 colour;
        int frames;  // black frames after the white one
        int left;    // what is left of the white, each channel
    };
    const Case cases[] = {
        {0.7f, NVec4(1.0f, 0.75f, 0.6f, 0.0f), 30, 0},  // the default tuning
        {0.9f, NVec4(1.0f, 1.0f, 1.0f, 1.0f), 90, 0},
        {1.0f, NVec4(1.0f, 1.0f, 1.0f, 1.0f), 8, 255},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.pers);
        game->GetSettings().pers = test.pers;
        game->GetSettings().persColor = test.colour;
        game->GetRenderObjects().roomClearColour = NColor32(255, 255, 255, 255);
        DrawFrame();
        game->GetRenderObjects().roomClearColour = NColor32(0, 0, 0, 255);
        for (int frame = 0; frame < test.frames; ++frame)
            DrawFrame();
        const QuorvaneGameState& state = QuorvaneGameInternal::State(*game);
        NRenderTarget* last = state.compositeFrameFlag ? state.compositeFrame1 : state.compositeFrame2;
        // The white frame itself comes out of the signal within a level of 255.
        EXPECT_PRED3(Near, ReadTarget(*last).At(128, 112), (Pixel{test.left, test.left, test.left}),
                     test.left == 0 ? 0 : 1);
    }
}

TEST_F(CRTChainTest, WithoutTheTubeTheFrameIsLetterboxedIntoTheWindow)
{
    StartGame(1280, 720);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_EQ(game->GetBackBufferWidth(), 1280);
    game->GetSettings().crtSim = false;
    OnCRTSimChanged();
    game->GetRenderObjects().roomClearColour = NColor32(255, 255, 255, 255);
    DrawFrame();
    const Picture window = ReadWindow(1280, 720);
    int left = 0;
    while (left < 640 && window.At(left, 360).r < 128)
        ++left;
    int right = 0;
    while (right < 640 && window.At(1279 - right, 360).r < 128)
        ++right;
    EXPECT_NEAR(left, 170, 2);
    EXPECT_NEAR(right, 170, 2);
    EXPECT_GT(window.At(640, 360).r, 200);
}

// Without the tube each window pixel shows the frame pixel under its centre,
// the same whether the picture goes straight into the window or through the
// final target. At 1280 x 720 the centres of every 45th window row lie
// exactly on the edge between two frame rows: the row above shows, all along
// the window row (interpolating the quad's coordinates took one row left of
// its diagonal and the other right of it).
TEST_F(CRTChainTest, WithoutTheTubeEachWindowPixelShowsTheFramePixelUnderItsCentre)
{
    StartGame(1280, 720);
    if (IsSkipped() || HasFatalFailure())
        return;
    game->GetSettings().crtSim = false;
    game->GetSettings().overscan = 1.0f;
    OnCRTSimChanged();
    game->UpdateScreenGroups();
    Pass("Tuner Ball Pass")->preRenderCallback = FillCodedFrame;
    NVec4 scalar;
    NVec4 offset;
    ComputeNoCRTLetterbox(game->aspect, game->GetSettings().pixelAspectRatio, scalar, offset);
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "through the final target" : "straight into the window");
        if (kept)
            game->WantFinalPicture();
        DrawFrame();
        EXPECT_EQ(game->IsFinalPictureInWindow(), !kept);
        const Picture window = ReadWindow(1280, 720);
        int wrong = 0;
        int doubtfulPixels = 0;
        int rowsOnEdges = 0;
        std::string first;
        for (int y = 0; y < 720; ++y) {
            bool rowOnEdge = false;
            for (int x = 0; x < 1280; ++x) {
                const double across = (x + 0.5) / 1280.0 * double(scalar.x) + double(offset.x);
                const double down = (y + 0.5) / 720.0 * double(scalar.y) + double(offset.y);
                const Pixel shown = window.At(x, y);
                if (across < 0.0 || across > 1.0 || down < 0.0 || down > 1.0) {
                    wrong += shown == (Pixel{0, 0, 0}) ? 0 : 1;
                    continue;
                }
                bool columnEdge = false;
                bool rowEdge = false;
                bool columnDoubt = false;
                bool rowDoubt = false;
                const int column = FramePixelUnder(across * 256.0, 256, columnEdge, columnDoubt);
                const int row = FramePixelUnder(down * 224.0, 224, rowEdge, rowDoubt);
                rowOnEdge = rowOnEdge || rowEdge;
                if (columnDoubt || rowDoubt) {
                    ++doubtfulPixels;
                    continue;
                }
                if (!(shown == (Pixel{column, row, 77}))) {
                    if (wrong++ == 0)
                        first = testing::PrintToString(shown) + " at (" + std::to_string(x) + ", " +
                                std::to_string(y) + ") for frame pixel (" + std::to_string(column) + ", " +
                                std::to_string(row) + ")";
                }
            }
            rowsOnEdges += rowOnEdge ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0) << "first " << first;
        EXPECT_EQ(doubtfulPixels, 0);
        EXPECT_EQ(rowsOnEdges, 16);
    }
    Pass("Tuner Ball Pass")->preRenderCallback = nullptr;
}

TEST_F(CRTChainTest, AMarkInTheFramesTopLeftShowsInTheWindowsTopLeftWithAndWithoutTheTube)
{
    StartGame(1280, 720);
    HidePlayerSprite();
    if (IsSkipped() || HasFatalFailure())
        return;
    Pass("HUD Backdrop Pass")->preRenderCallback = DrawMark;
    game->GetRenderObjects().roomClearColour = NColor32(0, 0, 0, 255);
    for (bool crt : {true, false}) {
        SCOPED_TRACE(crt ? "the tube" : "no tube");
        game->GetSettings().crtSim = crt;
        OnCRTSimChanged();
        DrawFrame();
        DrawFrame();
        const Picture window = ReadWindow(1280, 720);
        // The engine's depth backdrop shows mid grey around the tube until
        // the game gives it its own colour: the mark is far brighter.
        EXPECT_GT(Brightest(window, 0, 0, 640, 360), 170);
        EXPECT_LT(Brightest(window, 640, 0, 1280, 360), 150);
        EXPECT_LT(Brightest(window, 0, 360, 640, 720), 150);
        EXPECT_LT(Brightest(window, 640, 360, 1280, 720), 150);
    }
    Pass("HUD Backdrop Pass")->preRenderCallback = nullptr;
}

TEST_F(CRTChainTest, TheFinalPassCopiesAPlainPictureAndTurnsOrBrightensAnyOther)
{
    StartGame(640, 480);
    if (IsSkipped() || HasFatalFailure())
        return;
    game->UpdateScreenGroups();
    game->GetRenderObjects().roomClearColour = NColor32(90, 160, 220, 255);
    struct Case {
        float brightnessFactor;
        int32_t tate;
        bool drawn;  // through the final pass's shader, not copied
    };
    const Case cases[] = {{1.0f, 0, false}, {0.5f, 0, true}, {2.0f, 0, true}, {1.0f, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "brightness " << c.brightnessFactor << ", tate " << c.tate);
        game->brightnessFactor = c.brightnessFactor;
        game->tate = c.tate;
        // Kept in the final target to compare with: a plain picture would
        // otherwise go straight into the window.
        game->WantFinalPicture();
        DrawFrame();
        EXPECT_FALSE(game->IsFinalPictureInWindow());
        EXPECT_EQ(Pass("__YOTL_Final_Pass")->enabled, c.drawn);
        const Picture picture = ReadTarget(*game->finalTarget);
        const Picture window = ReadWindow(640, 480);
        int worst = 0;
        for (int y = 0; y < 480; y += 7) {
            for (int x = 0; x < 640; x += 5) {
                // Half a turn puts the picture's last pixel first.
                const Pixel source = c.tate == 2 ? picture.At(639 - x, 479 - y) : picture.At(x, y);
                const Pixel shown = window.At(x, y);
                const int channels[3][2] = {{source.r, shown.r}, {source.g, shown.g}, {source.b, shown.b}};
                for (const auto& channel : channels) {
                    const double expected = 255.0 * std::pow(channel[0] / 255.0, double(c.brightnessFactor));
                    worst = std::max(worst, int(std::fabs(expected - channel[1]) + 0.5));
                }
            }
        }
        // The copy is exact; the shader's power is within a step.
        EXPECT_LE(worst, c.drawn ? 1 : 0);
    }
    game->brightnessFactor = 1.0f;
    game->tate = 0;
}

TEST_F(CRTChainTest, TheGlowsPassesRunOnlyWhileTheGlowShows)
{
    StartGame(640, 480);
    if (IsSkipped() || HasFatalFailure())
        return;
    game->GetRenderObjects().roomClearColour = NColor32(150, 150, 150, 255);
    struct Case {
        bool crt;
        float bloom;
        bool glow;
    };
    const Case cases[] = {{true, 0.25f, true}, {false, 0.25f, false}, {true, 0.0f, false}, {true, 0.25f, true}};
    Picture first;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tube " << c.crt << ", bloom " << c.bloom);
        game->GetSettings().crtSim = c.crt;
        game->GetSettings().bloom = c.bloom;
        OnCRTSimChanged();
        DrawFrame();
        DrawFrame();
        EXPECT_EQ(Pass("Downsample Pass")->enabled, c.glow);
        EXPECT_EQ(Pass("Upsample Pass")->enabled, c.glow);
        const Picture window = ReadWindow(640, 480);
        if (first.width == 0) {
            first = window;
            continue;
        }
        // The glow brightens the bright face; back on, it is as before.
        const Pixel middle = window.At(320, 240);
        if (c.crt && !c.glow) {
            EXPECT_LT(middle.g + 4, first.At(320, 240).g);
        }
        if (c.glow) {
            EXPECT_PRED3(Near, middle, first.At(320, 240), 1);
        }
    }
}

// The glass's light is baked when its lighting changes and only then: a
// changed tuning or camera shows on the next frame, and frames without a
// change draw from the bake they have.
TEST_F(CRTChainTest, TheGlassIsBakedAgainOnlyWhenItsLightingChanges)
{
    StartGame(640, 480);
    HidePlayerSprite();
    if (IsSkipped() || HasFatalFailure())
        return;
    game->UpdateScreenGroups();
    game->GetSettings().bloom = 0.0f;
    // On a black picture the face shows its glass alone.
    game->GetRenderObjects().roomClearColour = NColor32(0, 0, 0, 255);
    const TubeGlass& glass =
        static_cast<ScreenMaterial*>(game->GetRenderObjects().quads[PIPELINE_QUAD_SCREEN].material)->glass;
    auto faceLight = [&]() {
        DrawFrame();
        DrawFrame();
        const Picture window = ReadWindow(640, 480);
        int sum = 0;
        for (int y = 120; y < 360; y += 4) {
            for (int x = 160; x < 480; x += 4)
                sum += window.At(x, y).r + window.At(x, y).g + window.At(x, y).b;
        }
        return sum;
    };
    const int before = faceLight();
    int bakes = glass.GetBakeCount();
    ASSERT_GE(bakes, 1);
    ASSERT_GT(before, 0) << "the glass catches some light";
    EXPECT_EQ(faceLight(), before);
    EXPECT_EQ(glass.GetBakeCount(), bakes) << "unchanged lighting is not baked again";

    struct Case {
        const char* name;
        float QuorvaneSettings::*field;
        float value;
        bool brighter;
    };
    const Case cases[] = {
        {"stronger reflection", &QuorvaneSettings::refl, 1.2f, true},
        {"brighter highlight", &QuorvaneSettings::specularLight, 3.0f, true},
        {"no diffuse light", &QuorvaneSettings::diffuseLight, 0.0f, false},
        {"no reflection", &QuorvaneSettings::refl, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float kept = game->GetSettings().*c.field;
        game->GetSettings().*c.field = c.value;
        const int light = faceLight();
        EXPECT_EQ(glass.GetBakeCount(), bakes + 1);
        if (c.brighter) {
            EXPECT_GT(light, before);
        } else {
            EXPECT_LT(light, before);
        }
        if (c.value == 0.0f && c.field == &QuorvaneSettings::refl) {
            EXPECT_EQ(light, 0) << "without reflection the glass is dark";
        }
        game->GetSettings().*c.field = kept;
        EXPECT_EQ(faceLight(), before) << "back as it was";
        EXPECT_EQ(glass.GetBakeCount(), bakes + 2);
        bakes += 2;
    }
    // The camera's place lights the glass too.
    NCamera* camera = game->GetCamera();
    const NVec3 place = camera->position;
    camera->SetPosition(NVec3(place.x * 1.5f, place.y, place.z));
    faceLight();
    EXPECT_EQ(glass.GetBakeCount(), bakes + 1);
    camera->SetPosition(place);
}

// Without the tube the letterboxed picture finishes itself (its own pass
// fades and dims it), so the fade and the pause dimming show either way.
TEST_F(CRTChainTest, AFadeOfZeroBlacksThePictureOut)
{
    StartGame(640, 480);
    if (IsSkipped() || HasFatalFailure())
        return;
    game->GetRenderObjects().roomClearColour = NColor32(255, 255, 255, 255);
    for (const bool crt : {true, false}) {
        SCOPED_TRACE(testing::Message() << "tube " << crt);
        game->GetSettings().crtSim = crt;
        OnCRTSimChanged();
        game->UpdateScreenGroups();
        game->SetTitleFade(1.0f);
        DrawFrame();
        EXPECT_GT(Brightest(ReadWindow(640, 480), 0, 0, 640, 480), 200);
        game->SetTitleFade(0.0f);
        DrawFrame();
        EXPECT_EQ(Brightest(ReadWindow(640, 480), 0, 0, 640, 480), 0);
    }
    game->SetTitleFade(1.0f);
}

// The pre-HUD pass runs only where it has something to do: the tube's glow
// and finish, or anti-aliasing. Without either the world draws straight into
// the final picture, here the window itself, and the pass skips, keeping its
// place in the graph; the picture is the same.
TEST_F(CRTChainTest, ThePreHUDPassRunsOnlyWhereItHasWork)
{
    StartGame(640, 480);
    if (IsSkipped() || HasFatalFailure())
        return;
    NRenderPass* preHUD = Pass("__YOTL_PreHUD_Pass");
    NRenderPass* setter = Pass("__YOTL_PreHUD_RT_Setter");
    ASSERT_NE(preHUD, nullptr);
    ASSERT_NE(setter, nullptr);
    struct Case {
        bool crt;
        int quality;
        bool runs;
    };
    const Case cases[] = {{false, 0, false}, {true, 0, true}, {false, 2, true}, {true, 2, true}, {false, 0, false}};
    Picture copied;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tube " << c.crt << ", anti-aliasing " << c.quality);
        game->GetSettings().crtSim = c.crt;
        OnCRTSimChanged();
        game->UpdateScreenGroups();
        // As the video options replace it.
        delete game->preHUDQuad->material;
        game->videoFlags.fxaa = c.quality;
        game->preHUDQuad->material = game->GetNewPreHUDPassMaterial();
        DrawFrame();
        DrawFrame();
        EXPECT_EQ(preHUD->enabled, c.runs);
        EXPECT_EQ(setter->setterTarget, c.runs ? static_cast<NRenderTarget*>(game->preHUDTarget) : nullptr);
        if (c.crt)
            continue;
        // Straight into the final picture, the letterboxed frame shows the
        // same each time; through the pre-HUD pass the same but for the
        // anti-aliased edges.
        const Picture window = ReadWindow(640, 480);
        if (copied.width == 0) {
            copied = window;
            continue;
        }
        double difference = 0.0;
        int differing = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const Pixel a = window.At(x, y);
                const Pixel b = copied.At(x, y);
                difference += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
                differing += !(a == b);
            }
        }
        if (!c.runs)
            EXPECT_EQ(differing, 0);
        else
            EXPECT_LT(difference / (640.0 * 480.0 * 3.0), 1.0);
    }
    // A material the game did not make is not known to skip anti-aliasing:
    // the pass runs.
    delete game->preHUDQuad->material;
    game->preHUDQuad->material = new QuorvanePreHUDPassMaterial(0);
    DrawFrame();
    EXPECT_TRUE(preHUD->enabled);
    delete game->preHUDQuad->material;
    game->preHUDQuad->material = game->GetNewPreHUDPassMaterial();
}

// The frame's routes write the passes of the graph the running game built:
// the world's picture into the pre-HUD picture or straight into the window,
// the world pass's clear, the pre-HUD pass run or skipped. A second start in
// the same process builds a new graph on a new renderer, and its frames must
// route that graph's passes, not the ones the first start kept and its
// shutdown deleted.
TEST_F(CRTChainTest, EachStartsFramesRouteTheGraphItBuilt)
{
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "second start");
        if (start == 1) {
            // Shut down as the program does; the packs are linked anew.
            TearDown();
            started = false;
            for (const char* pack : {"Engine.ypk", "Quorvane.ypk", "QuorvaneVersion.ypk"})
                unlink((resources + pack).c_str());
            SetUp();
        }
        StartGame(640, 480);
        if (IsSkipped() || HasFatalFailure())
            return;
        HidePlayerSprite();
        NRenderPass* setter = Pass("__YOTL_PreHUD_RT_Setter");
        NRenderPass* preHUD = Pass("__YOTL_PreHUD_Pass");
        NRenderPass* world = NRenderer::GetInstance()->FindRenderPass(game->GetDefaultPassName());
        ASSERT_NE(setter, nullptr);
        ASSERT_NE(preHUD, nullptr);
        ASSERT_NE(world, nullptr);
        game->GetSettings().showBorder = false;
        OnShowBorderChanged();
        game->GetRenderObjects().roomClearColour = NColor32(0, 0, 200, 255);
        for (bool crt : {true, false, true}) {
            SCOPED_TRACE(crt ? "the tube" : "no tube");
            game->GetSettings().crtSim = crt;
            OnCRTSimChanged();
            game->UpdateScreenGroups();
            DrawFrame();
            DrawFrame();
            EXPECT_EQ(setter->setterTarget, crt ? static_cast<NRenderTarget*>(game->preHUDTarget) : nullptr);
            EXPECT_EQ(preHUD->enabled, crt);
            EXPECT_EQ(world->clearColorValue, crt ? NColor32(16, 16, 16, 255) : NColor32(0, 0, 0, 255));
            if (crt) {
                // Around the tube the world's picture keeps the backdrop's grey.
                EXPECT_EQ(ReadTarget(*game->preHUDTarget).At(0, 0), (Pixel{16, 16, 16}));
            } else {
                // Letterboxed straight into the window: black bars beside the
                // room's blue.
                const Picture window = ReadWindow(640, 480);
                EXPECT_EQ(window.At(0, 240), (Pixel{0, 0, 0}));
                EXPECT_TRUE(Near(window.At(320, 240), Pixel{0, 0, 200}, 2)) << window.At(320, 240);
            }
        }
    }
}

// The world pass with the tube on shades each window pixel at most once: the
// face draws before the housing, so the housing's fragments behind the glass
// fail the depth test before they are shaded, and what neither covers keeps
// the backdrop's grey from the pass's clear (no quad is drawn for it). Every
// fragment that passes the depth test adds one to the stencil, which is read
// back beside the colours.
TEST_F(CRTChainTest, TheWorldPassShadesEveryWindowPixelOnce)
{
    StartGame(1280, 720);
    if (IsSkipped() || HasFatalFailure())
        return;
    game->GetSettings().crtSim = true;
    OnCRTSimChanged();
    game->UpdateScreenGroups();
    NRenderer* renderer = NRenderer::GetInstance();
    static const NHashedString WorldStage("world pass alone");
    renderer->CreateRenderStage(WorldStage);
    renderer->AddPassToStage(game->GetPreHUDRTSetterName(), WorldStage);
    renderer->AddPassToStage(game->GetDefaultPassName(), WorldStage);
    for (bool border : {true, false}) {
        SCOPED_TRACE(testing::Message() << "border " << border);
        game->GetSettings().showBorder = border;
        OnShowBorderChanged();
        DrawFrame();
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        glStencilMask(0xFF);
        renderer->BeginScene();
        renderer->RenderStage(WorldStage);
        renderer->EndScene();
        glDisable(GL_STENCIL_TEST);
        const NRenderTarget& world = *game->preHUDTarget;
        ASSERT_EQ(world.width, 1280);
        ASSERT_EQ(world.height, 720);
        const size_t pixelCount = size_t(world.width) * size_t(world.height);
        std::vector<uint8_t> shaded(pixelCount, 0);
        std::vector<uint8_t> colours(pixelCount * 4, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, world.framebuffer->id);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, world.width, world.height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, shaded.data());
        glReadPixels(0, 0, world.width, world.height, GL_RGBA, GL_UNSIGNED_BYTE, colours.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        int counts[3] = {0, 0, 0};
        int unshadedNotGrey = 0;
        for (size_t i = 0; i < pixelCount; ++i) {
            ++counts[std::min<int>(shaded[i], 2)];
            const uint8_t* rgb = &colours[i * 4];
            unshadedNotGrey += shaded[i] == 0 && !(rgb[0] == 16 && rgb[1] == 16 && rgb[2] == 16);
        }
        EXPECT_GT(counts[0], 0) << "the backdrop's pixels were drawn rather than cleared";
        EXPECT_EQ(unshadedNotGrey, 0) << "pixels neither shaded nor the backdrop's grey";
        EXPECT_EQ(counts[2], 0) << "pixels shaded more than once";
    }
    renderer->DestroyRenderStage(WorldStage);
}

// The default glow power squares the glow in a technique of its own, which
// shows the same picture as the general power; any other power takes the
// general technique, and the glow follows it.
TEST_F(CRTChainTest, TheDefaultGlowPowerHasItsOwnTechniqueAndTheSamePicture)
{
    StartGame(640, 480);
    if (IsSkipped() || HasFatalFailure())
        return;
    game->GetSettings().crtSim = true;
    OnCRTSimChanged();
    game->UpdateScreenGroups();
    game->GetRenderObjects().roomClearColour = NColor32(230, 200, 120, 255);
    auto* material = dynamic_cast<QuorvanePreHUDPassMaterial*>(game->preHUDQuad->material);
    ASSERT_NE(material, nullptr);
    NTechnique* square = material->squareTechnique;
    ASSERT_NE(square, nullptr);
    ASSERT_NE(square, material->defaultTechnique);
    const NHashedString pass = game->GetPreHUDPassName();
    // Three frames each: the phosphor's persistence settles on a still room.
    auto picture = [&](float power, bool squareKnown) {
        game->GetSettings().bloomPower = power;
        material->squareTechnique = squareKnown ? square : nullptr;
        for (int frame = 0; frame < 3; ++frame)
            DrawFrame();
        material->squareTechnique = square;
        return ReadWindow(640, 480);
    };
    auto worstDifference = [](const Picture& a, const Picture& b) {
        int worst = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const Pixel p = a.At(x, y);
                const Pixel q = b.At(x, y);
                worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            }
        }
        return worst;
    };

    game->GetSettings().bloomPower = 2.0f;
    EXPECT_EQ(material->GetTechniqueForPass(pass), square);
    for (float power : {1.0f, 1.92f, 2.08f, 4.0f}) {
        game->GetSettings().bloomPower = power;
        EXPECT_EQ(material->GetTechniqueForPass(pass), material->defaultTechnique) << power;
    }
    const Picture squared = picture(2.0f, true);
    EXPECT_LE(worstDifference(squared, picture(2.0f, false)), 1);
    // The glow shows, and a weaker power brightens it.
    EXPECT_GT(worstDifference(squared, picture(1.0f, true)), 8);
    game->GetSettings().bloomPower = 2.0f;
}

}  // namespace
