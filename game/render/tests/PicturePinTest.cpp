// The picture a player sees, pinned: the demo town after a QuickStart and the
// title page over the attract picture, as the splash leaves them, each drawn
// in a 1280 x 720 window with the CRT simulation on and off on the test's
// frame clock, and read back from the window. Every channel of every pixel of the stored rows stays within
// 2/255 of the reference pictures in tests/fixtures/pictures/, drawn by the
// chain as it was before its passes were made cheaper; a faster chain must
// not change what shows.
//
// The references keep every eighth row of the window (the rows fall on
// every phase of the scanlines) as PNG, top row first. After a deliberate
// change of the picture (content, effects), write new ones with
//   QV_WRITE_PICTURES=<folder> ctest -R PicturePin
// which writes the read-backs there as BMP, and convert each with
//   /usr/bin/convert <folder>/town_crt_on.bmp PNG24:tests/fixtures/pictures/town_crt_on.png
// (the engine reads 8-bit RGB samples, not a palette).

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/entities/RenderableComponent.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Image.h"
#include "engine/shell/InputHandler.h"
#include "game/render/PipelineGraph.h"
#include "game/render/tests/RenderTestSupport.h"
#include "game/world/WorldEntity.h"
#include "game/world/WorldMesh.h"

namespace {

using rendertest::GameStartTest;
using rendertest::Picture;
using rendertest::ReadWindow;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kRowStep = 8;
constexpr int kTolerance = 2;
constexpr float kStep = 1.0f / 60.0f;

std::string FixturePath(const std::string& name)
{
    return std::string(QV_SOURCE_DIR "/game/render/tests/fixtures/pictures/") + name + ".png";
}

// The stored rows of a window read-back, top row first.
NBitmapImage StoredRows(const Picture& window)
{
    NBitmapImage rows;
    rows.Create(window.width, window.height / kRowStep, 3, -1);
    for (int row = 0; row < rows.height; ++row) {
        for (int x = 0; x < window.width; ++x) {
            const rendertest::Pixel pixel = window.At(x, row * kRowStep);
            rows.SetPixel(x, row, 0xFF000000u | uint32_t(pixel.r) | uint32_t(pixel.g) << 8 | uint32_t(pixel.b) << 16);
        }
    }
    return rows;
}

// An empty string when the picture matches the reference of that name.
std::string CompareWithReference(const Picture& window, const std::string& name)
{
    NBitmapImage rows = StoredRows(window);
    if (const char* folder = getenv("QV_WRITE_PICTURES"))
        rows.Save((std::string(folder) + "/" + name + ".bmp").c_str());

    // The fixture lies outside the game's data sources: its bytes are read
    // here and parsed.
    const std::string bytes = programtest::ReadTextFile(FixturePath(name));
    NBitmapImage reference;
    if (reference.ParsePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) != IMAGE_OK)
        return "cannot read " + FixturePath(name);
    if (reference.width != rows.width || reference.height != rows.height)
        return "the reference is " + std::to_string(reference.width) + " x " + std::to_string(reference.height);
    std::vector<uint8_t> expected(size_t(reference.width) * size_t(reference.height) * 4);
    std::vector<uint8_t> actual(expected.size());
    reference.CopyToRGBA(expected.data());
    rows.CopyToRGBA(actual.data());
    rows.Free();
    reference.Free();

    int worst = 0;
    int worstAt = 0;
    int beyond = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (i % 4 == 3)
            continue;
        const int difference = std::abs(int(expected[i]) - int(actual[i]));
        if (difference > kTolerance)
            ++beyond;
        if (difference > worst) {
            worst = difference;
            worstAt = int(i / 4);
        }
    }
    if (beyond == 0)
        return "";
    return std::to_string(beyond) + " channels differ by more than " + std::to_string(kTolerance) + "; worst " +
           std::to_string(worst) + " at (" + std::to_string(worstAt % kWidth) + ", " +
           std::to_string(worstAt / kWidth * kRowStep) + ")";
}

class PicturePinTest : public GameStartTest {
protected:
    void StartAt1280x720()
    {
        StartGame(kWidth, kHeight);
        if (IsSkipped() || HasFatalFailure())
            return;
        // The same random numbers every run (the static's pictures and noise).
        srand(1);
        game->SetFrameClock(&clock);
        game->SetStartupThrottleReached(true);
        NInputHandler::GetInstance()->SetStateSource(&input);
    }

    void TearDown() override
    {
        if (NInputHandler* handler = NInputHandler::PeekInstance())
            handler->SetStateSource(nullptr);
        NMenuMgr::DestroyInstance();
        GameStartTest::TearDown();
    }

    // One frame of the run loop on the test's clock, drawn or not.
    void Frame(bool draw)
    {
        clock.nextDelta = kStep;
        game->BeginFrame();
        for (int32_t tick = 0; tick < game->GetStepCount(); ++tick)
            game->FixedTick();
        game->FrameUpdate();
        game->TickGameTimeGroup();
        if (!draw)
            return;
        NRenderer* renderer = NRenderer::GetInstance();
        renderer->BeginScene();
        renderer->RenderStage(NHashedString());
        renderer->EndScene();
    }

    // The last frames drawn with the CRT simulation on, then one with it off,
    // each read back and compared with its reference.
    void ComparePictures(const std::string& scene)
    {
        game->GetSettings().crtSim = true;
        OnCRTSimChanged();
        for (int i = 0; i < kDrawnFrames; ++i)
            Frame(true);
        EXPECT_EQ(CompareWithReference(ReadWindow(kWidth, kHeight), scene + "_crt_on"), "");
        game->GetSettings().crtSim = false;
        OnCRTSimChanged();
        Frame(true);
        EXPECT_EQ(CompareWithReference(ReadWindow(kWidth, kHeight), scene + "_crt_off"), "");
    }

    static constexpr int kDrawnFrames = 8;
    CompleteInputState input;
};

TEST_F(PicturePinTest, TheDemoTownLooksAsItDid)
{
    StartAt1280x720();
    if (IsSkipped() || HasFatalFailure())
        return;
    game->RunCommandLine("QuickStart HXB.qdd Town 0 0", 1);
    ASSERT_NE(game->GetPlayer(), nullptr);
    // The animated tiles start at random phases: the same ones every run.
    DynWorldEntity* animated = game->GetDynWorldEntity();
    ASSERT_NE(animated, nullptr);
    for (const NHashedString& name : {animated->names.currentBack, animated->names.otherBack,
                                      animated->names.currentFore, animated->names.otherFore}) {
        DynWorldMesh* mesh = dynamic_cast<DynWorldMesh*>(animated->renderables->GetRenderable(name));
        ASSERT_NE(mesh, nullptr);
        for (uint32_t i = 0; i < mesh->phases.count; ++i)
            mesh->phases[i] = float(i) / float(mesh->phases.count);
    }
    // The Player lands and the town's clock runs on for a second.
    for (int i = 0; i < 60; ++i)
        Frame(false);
    ComparePictures("town");
}

TEST_F(PicturePinTest, TheTitleLooksAsItDid)
{
    StartAt1280x720();
    if (IsSkipped() || HasFatalFailure())
        return;
    // As the splash leaves it: the attract static behind the title page,
    // which opens without its fade-in.
    ShowAttractStatic(game->GetRenderObjects());
    NGameMenu* title = game->GetTitleScreenMenu(false);
    title->transitionSkipCount += 1;
    NMenuMgr::GetInstance()->OpenMenu(title, MenuNavigation_Forward);
    for (int i = 0; i < 60 * 10; ++i)
        Frame(false);
    ASSERT_EQ(NMenuMgr::GetInstance()->GetTopMenu(), title);
    ComparePictures("title");
}

}  // namespace
