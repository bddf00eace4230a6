#pragma once
// Helpers of the render pipeline's tests: the real game start-up on the built
// packs ("Engine.ypk", "Quorvane.ypk") in a window of a given size, frames
// drawn through every pass, and pixels read back from the pipeline's targets
// and the window.

#include <GL/glew.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/GUIDComponent.h"
#include "engine/foundation/Matrix.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/ResSensQuad.h"
#include "engine/renderer/Sprite.h"
#include "engine/renderer/tests/MaterialTestSupport.h"
#include "game/actors/Player.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/render/AnaglyphParams.h"
#include "game/render/GameRenderObjects.h"

namespace rendertest {

// Bytes of one pixel.
struct Pixel {
    int r = 0;
    int g = 0;
    int b = 0;
};

inline bool operator==(const Pixel& a, const Pixel& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

inline std::ostream& operator<<(std::ostream& out, const Pixel& pixel)
{
    return out << "(" << pixel.r << ", " << pixel.g << ", " << pixel.b << ")";
}

inline bool Near(const Pixel& a, const Pixel& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A picture read back, bottom row first as GL gives it.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // x from the left, y from the top.
    Pixel At(int x, int y) const
    {
        const size_t at = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
        return {rgba[at], rgba[at + 1], rgba[at + 2]};
    }
};

// Stands in for an entity that places its renderables in clip units as they
// are: identity "wvpMat" and "uvMat", and the anaglyph answers of the style.
class ClipSpaceInformant : public NShaderParamInformant {
public:
    explicit ClipSpaceInformant(AnaglyphStyle answering) : style(answering) {}

    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override
    {
        static const NHashedString WvpMatName("wvpMat");
        static const NHashedString UvMatName("uvMat");
        if (mapping->name == WvpMatName || mapping->name == UvMatName) {
            mapping->SetMatrix(MatrixIdentity());
            return true;
        }
        return InformAnaglyphParam(mapping, style) ||
               NShaderParamInformant::InformShaderParam(mapping, passId, requester);
    }

    AnaglyphStyle style;
};

inline void ExpectVector(const NVec4& actual, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
    EXPECT_FLOAT_EQ(actual.w, w);
}

inline Picture ReadTarget(NRenderTarget& target)
{
    Picture picture;
    picture.width = target.width;
    picture.height = target.height;
    picture.rgba.resize(size_t(target.width) * size_t(target.height) * 4);
    target.ReadPixels(picture.rgba.data(), uint32_t(picture.rgba.size()));
    return picture;
}

// The window's back buffer before the swap.
inline Picture ReadWindow(int width, int height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(size_t(width) * size_t(height) * 4);
    NRenderer::GetInstance()->SetBackBuffer();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    return picture;
}

// Compares a picture of one sprite, drawn over a background of the clear
// pixel, with the cell of the sheet at (u, v) (fractions of the sheet),
// cellWidth x cellHeight pixels, centred on position (give or take the
// pixel the snap rounds to): every texel once, magenta ones not at all, and
// nothing anywhere else. An empty string means it matched.
inline std::string CompareWithSheetCell(const Picture& picture, const Pixel& clear, const char* sheetFile,
                                        const NVec2& frame, int cellWidth, int cellHeight, const NVec3& position)
{
    NBitmapImage sheet;
    if (!sheet.Load(sheetFile))
        return std::string("cannot read ") + sheetFile;
    std::vector<uint8_t> texels(size_t(sheet.width) * size_t(sheet.height) * 4);
    sheet.CopyToRGBA(texels.data());
    const int cellX = int(frame.x * float(sheet.width) + 0.5f);
    const int cellY = int(frame.y * float(sheet.height) + 0.5f);
    const int left = int(std::floor(position.x + 0.5f)) - cellWidth / 2;
    const int top = int(std::floor(position.y + 0.5f)) - cellHeight / 2;

    // The cell as it should show.
    std::vector<Pixel> expected;
    int opaque = 0;
    for (int y = 0; y < cellHeight; ++y) {
        for (int x = 0; x < cellWidth; ++x) {
            const uint8_t* texel = &texels[(size_t(cellY + y) * size_t(sheet.width) + size_t(cellX + x)) * 4];
            const bool keyed = texel[0] == 255 && texel[1] == 0 && texel[2] == 255;
            expected.push_back(keyed ? clear : Pixel{texel[0], texel[1], texel[2]});
            opaque += keyed ? 0 : 1;
        }
    }
    if (opaque == 0)
        return "the cell is empty";

    int painted = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            painted += picture.At(x, y) == clear ? 0 : 1;
    }
    if (painted != opaque)
        return std::to_string(painted) + " pixels painted, the cell has " + std::to_string(opaque);

    std::string best = "not at the sprite's place";
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            int wrong = 0;
            for (int y = 0; y < cellHeight; ++y) {
                for (int x = 0; x < cellWidth; ++x) {
                    if (!(picture.At(left + dx + x, top + dy + y) == expected[size_t(y * cellWidth + x)]))
                        ++wrong;
                }
            }
            if (wrong == 0)
                return "";
            if (dx == 0 && dy == 0)
                best = std::to_string(wrong) + " pixels differ from the cell";
        }
    }
    return best;
}

inline std::string Pack(const char* name) { return QV_BINARY_DIR "/bin/" + std::string(name); }

// The game object started as the program starts it, on the built packs.
class GameStartTest : public apptest::QuorvaneGameTest {
protected:
    void TearDown() override
    {
        if (started)
            game->Shutdown();
        apptest::QuorvaneGameTest::TearDown();
    }

    // preinit and init in a width x height window, on the engine's pack and
    // (unless told otherwise) the game's.
    void StartGame(int width = 1280, int height = 720, bool withGamePack = true)
    {
        if (getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display for the window";
        std::vector<const char*> packs = {"Engine.ypk"};
        if (withGamePack)
            packs.insert(packs.end(), {"Quorvane.ypk", "QuorvaneVersion.ypk"});
        for (const char* pack : packs) {
            ASSERT_TRUE(programtest::PathExists(Pack(pack))) << Pack(pack) << " is not built";
            ASSERT_EQ(symlink(Pack(pack).c_str(), (resources + pack).c_str()), 0);
        }
        ASSERT_EQ(std::system(("mkdir -p '" + userFolder + "Config'").c_str()), 0);
        const std::string config = "DoLogging: true\r\n\r\n[Video]\r\nWidthWindowed: " + std::to_string(width) +
                                   "\r\nHeightWindowed: " + std::to_string(height) +
                                   "\r\nFullscreen: false\r\nFullscreenWindowed: false\r\nVSync: false\r\n";
        ASSERT_TRUE(WriteFile(userFolder + "Config/Config.ini", config));
        game->preinit();
        game->init();
        started = true;
        ASSERT_FALSE(game->StartFailed());
        // As when play starts: the attract static and the unparked wipe
        // would cover the frame the tests draw.
        for (PipelineQuadIndex cover : {PIPELINE_QUAD_STATIC, PIPELINE_QUAD_WIPE}) {
            if (NMesh* quad = game->GetRenderObjects().quads[cover].mesh)
                quad->visible = false;
        }
        windowWidth = width;
        windowHeight = height;
    }

    // StartGame in a small window, then play starts in the demo campaign on
    // the test's frame clock: the run loop's steps come from clock.nextDelta.
    void StartInDemoCampaign()
    {
        StartGame(320, 240);
        if (IsSkipped() || HasFatalFailure())
            return;
        game->SetFrameClock(&clock);
        game->SetStartupThrottleReached(true);
        StartPlay({.campaign = "HXB.qdd"});
    }

    // One frame as the run loop draws it: the composite swap, then every
    // pass; nothing is presented, so the window's back buffer can be read.
    void DrawFrame()
    {
        game->SwapCompositeFrames();
        NRenderer* renderer = NRenderer::GetInstance();
        renderer->BeginScene();
        renderer->RenderStage(NHashedString());
        renderer->EndScene();
    }

    // For tests that read the room's own picture: the player's sprite is not drawn.
    void HidePlayerSprite()
    {
        if (game != nullptr && game->GetPlayer() != nullptr && game->GetPlayer()->GetSprite() != nullptr)
            game->GetPlayer()->GetSprite()->visible = false;
    }

    // The listed entity of that GUID; null when none is listed.
    NEntity* WithGUID(uint32_t guid)
    {
        const NUtilVector<NEntity*>& listed = game->GetListedEntities();
        for (uint32_t i = 0; i < listed.count; ++i) {
            NGUIDComponent* component = listed[i]->GetComponent<NGUIDComponent>();
            if (component != nullptr && component->GetGUID() == guid)
                return listed[i];
        }
        return nullptr;
    }

    NRenderPass* Pass(const char* name) { return NRenderer::GetInstance()->FindRenderPass(NHashedString(name)); }
    NRenderGroup* Group(const char* name) { return NRenderer::GetInstance()->FindRenderGroup(NHashedString(name)); }

    bool started = false;
    int windowWidth = 0;
    int windowHeight = 0;
};

}  // namespace rendertest
