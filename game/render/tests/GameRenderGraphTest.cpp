// The game's render graph on the real start-up: the passes in order with
// their targets, flags and groups, the groups in order, the state the build
// leaves, the cameras, and the display switches as a truth table; the
// switches before the build.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/renderer/Camera.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/Texture.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/render/GameRenderObjects.h"
#include "game/render/NTSCLookup.h"
#include "game/render/PipelineGraph.h"
#include "game/render/tests/RenderTestSupport.h"

namespace {

using rendertest::GameStartTest;

// Converts a hashed id back to its text, so passes and groups are compared by readable names and
// failures print those names.
std::string NameOf(const NHashedString& id) { return id.GetString(); }

// Lists a pass's groups in the pass's own order, so the EXPECT_EQ against a row checks the order
// of the groups as well as which ones are attached.
std::vector<std::string> GroupNames(const NRenderPass& pass)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < pass.groups.count; ++i)
        names.push_back(NameOf(pass.groups[i]->id));
    return names;
}

// The dialogue panel's pass draws over the world and the minimap, right
// under the text.
const char* const kFlatRows[][3] = {
    {"World Background Pass", "World Background Group", nullptr},
    {"World Sprites Pass", "World Sprites Group", "Player Sprite Group"},
    {"Debug Background Pass", "Debug Background Group", nullptr},
    {"World Foreground Pass", "World Foreground Group", nullptr},
    {"Minimap Pass (Back)", "Minimap Group (Back)", nullptr},
    {"Minimap Pass (Content)", "Minimap Group (Content)", nullptr},
    {"Minimap Pass (Indicator)", "Minimap Group (Indicator)", nullptr},
    {"Wipe Pass", "Wipe Group", nullptr},
    {"Static Pass", "Static Group", nullptr},
    {"HUD Backdrop Pass", "HUD Backdrop Group", nullptr},
    {"HUD Pass", "Font Group", "Glyph Group"},
    {"Full Map Pass (Content)", "Full Map Group (Content)", nullptr},
    {"Full Map Pass (Indicator)", "Full Map Group (Indicator)", nullptr},
    {"Tuner Back Pass", "Tuner Back Group", nullptr},
    {"Tuner Ball Pass", "Tuner Ball Group", nullptr},
};

class GameRenderGraphTest : public GameStartTest {};

TEST_F(GameRenderGraphTest, ThePassesGroupsAndTargetsFollowTheTables)
{
    // Each test starts its own game at 640 x 480; the back-buffer sizes checked further down
    // follow from this size.
    StartGame(640, 480);
    if (IsSkipped() || HasFatalFailure())
        return;
    NRenderer* renderer = NRenderer::GetInstance();
    GameRenderObjects& render = game->GetRenderObjects();

    // One row per pass: name, target, groups, enabled, clears its colour.
    struct Row {
        std::string pass;
        // Null means the pass writes to no render target of its own, and the loop then expects a
        // target count of zero.
        NRenderTarget* target;
        std::vector<std::string> groups;
        bool enabled;
        bool clears;
    };
    std::vector<Row> rows;
    // The expected table is built in the renderer's pass order: the engine's leading setter, the
    // flat frame, its stereo copy, the post-processing passes, then the engine's closing passes.
    rows.push_back({"__YOTL_PreHUD_RT_Setter", nullptr, {}, true, false});
    rows.push_back({"Clear Pass", render.cleanFrame, {}, true, true});
    // Each flat row's groups come from kFlatRows; a null third column means the pass has one group
    // only.
    for (const auto& flat : kFlatRows) {
        std::vector<std::string> groups = {flat[1]};
        if (flat[2] != nullptr)
            groups.push_back(flat[2]);
        rows.push_back({flat[0], render.cleanFrame, groups, true, false});
    }
    // The stereo clear pass is disabled by default but still clears its colour, like the flat
    // clear pass.
    rows.push_back({"Clear Pass (3D)", render.cln3DFrame, {}, false, true});
    // The stereo copy reuses the flat rows with " (3D)" appended, on the stereo frame. Only names
    // starting with "Full Map" are enabled: "Full Map Pass (Content)" gives an enabled "Full Map
    // Pass (Content) (3D)", while "HUD Pass" gives a disabled "HUD Pass (3D)".
    for (const auto& flat : kFlatRows) {
        std::vector<std::string> groups = {flat[1]};
        if (flat[2] != nullptr)
            groups.push_back(flat[2]);
        const bool fullMap = std::string(flat[0]).find("Full Map") == 0;
        rows.push_back({std::string(flat[0]) + " (3D)", render.cln3DFrame, groups, fullMap, false});
    }
    // The anaglyph pass draws back into the flat frame and starts disabled.
    rows.push_back({"Anaglyph Pass", render.cleanFrame, {"Anaglyph Group"}, false, false});
    rows.push_back({"NTSC Pass", render.ntscFrame, {"NTSC Group"}, true, false});
    // The composite target is read from the game's internal state, not from the render objects.
    NRenderTarget* composite = QuorvaneGameInternal::State(*game).compositeFrame1;
    rows.push_back({"Composite Pass", composite, {"Composite Group"}, true, false});
    // The default pass carries the screen pictures followed by the game's default, backdrop and
    // alpha groups, whose names are read from the game.
    rows.push_back({"__YOTL_Default_Pass",
                    nullptr,
                    {"Screen Group", "Monitor Group", "ZLT Mesh Group", NameOf(game->GetDefaultGroupName()),
                     NameOf(game->GetDefaultBackdropGroupName()), NameOf(game->GetDefaultAlphaGroupName()),
                     "No CRT Group"},
                    true,
                    false});
    rows.push_back({"Downsample Pass", render.downsampledBuffer, {"Downsample Group"}, true, false});
    rows.push_back({"Upsample Pass", render.upsampledBuffer, {"Upsample Group"}, true, false});
    rows.push_back({"EDITOR Pass", nullptr, {"EDITOR Objects"}, false, false});
    for (const char* engine : {"__YOTL_Final_RT_Setter", "__YOTL_PreHUD_Pass", "__YOTL_HUD_Pass", "__YOTL_Menu_Pass",
                               "__YOTL_Console_Pass", "__YOTL_Actual_RT_Setter", "__YOTL_Final_Pass"})
        rows.push_back({engine, nullptr, {}, true, false});
    // Checking the table's own size before the renderer's catches a miscounted table as a table
    // fault, not as a pass mismatch.
    ASSERT_EQ(rows.size(), 47u);  // the game's 39 and the engine's 8 around them

    // Equal counts mean the renderer has no extra or missing passes; the loop below then checks
    // each one by position.
    ASSERT_EQ(renderer->passes.count, rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const NRenderPass& pass = *renderer->passes[uint32_t(i)];
        const Row& row = rows[i];
        SCOPED_TRACE(row.pass);
        // ASSERT and not EXPECT: after one misplaced name every later row would be misaligned, so
        // the loop stops there.
        ASSERT_EQ(NameOf(pass.id), row.pass) << "row " << i;
        // Only the names of the engine's passes are checked; their flags, groups and targets are
        // not.
        if (row.pass.find("__YOTL") == 0)
            continue;
        EXPECT_EQ(pass.enabled, row.enabled);
        EXPECT_EQ(pass.clearColor, row.clears);
        EXPECT_EQ(GroupNames(pass), row.groups);
        if (row.target == nullptr) {
            EXPECT_EQ(pass.targets.count, 0u);
        } else {
            ASSERT_EQ(pass.targets.count, 1u);
            EXPECT_EQ(pass.targets[0], row.target);
            EXPECT_FLOAT_EQ(pass.viewportWidth, 1.0f);
            EXPECT_FLOAT_EQ(pass.viewportHeight, 1.0f);
        }
    }
    // The build installs pre-render callbacks on both clear passes; another test shows they still
    // run while the passes are disabled.
    EXPECT_NE(Pass("Clear Pass")->preRenderCallback, nullptr);
    EXPECT_NE(Pass("Clear Pass (3D)")->preRenderCallback, nullptr);

    // The game's 28 groups after the engine's, in creation order.
    const std::vector<std::string> gameGroups = {
        "World Background Group", "Debug Background Group", "World Sprites Group", "World Foreground Group",
        "Minimap Group (Back)", "Minimap Group (Content)", "Minimap Group (Indicator)", "Wipe Group",
        "HUD Backdrop Group", "Font Group", "Glyph Group", "Full Map Group (Content)", "Full Map Group (Indicator)",
        "Static Group", "Tuner Back Group", "Tuner Ball Group", "Anaglyph Group", "NTSC Group", "Composite Group",
        "Screen Group", "No CRT Group", "ZLT Mesh Group", "Downsample Group", "Upsample Group", "EDITOR Objects",
        "Monitor Group", "Popup Panel Group", "Player Sprite Group"};
    // The game's groups are the last ones in the renderer's list. With, say, 40 groups in all, the
    // first game group sits at index 40 - 28 = 12.
    ASSERT_GE(renderer->groups.count, gameGroups.size());
    const uint32_t first = renderer->groups.count - uint32_t(gameGroups.size());
    for (size_t i = 0; i < gameGroups.size(); ++i)
        EXPECT_EQ(NameOf(renderer->groups[first + uint32_t(i)]->id), gameGroups[i]);

    // Neither picture shows until a CRT switch or a new game picks one.
    EXPECT_FALSE(Group("Screen Group")->enabled);
    // Screen, Monitor and No CRT groups all start hidden, so the comparison below shows what
    // UpdateScreenGroups turns on.
    EXPECT_FALSE(Group("Monitor Group")->enabled);
    EXPECT_FALSE(Group("No CRT Group")->enabled);
    // With the settings the start-up leaves, UpdateScreenGroups enables Screen and Monitor and
    // leaves No CRT hidden.
    game->UpdateScreenGroups();
    EXPECT_TRUE(Group("Screen Group")->enabled);
    EXPECT_TRUE(Group("Monitor Group")->enabled);
    EXPECT_FALSE(Group("No CRT Group")->enabled);

    // The five fixed targets are one room each.
    const QuorvaneGameState& state = QuorvaneGameInternal::State(*game);
    // All five frame targets are 256 x 224, whatever the back-buffer size.
    for (NRenderTarget* target :
         {render.cleanFrame, render.cln3DFrame, render.ntscFrame, state.compositeFrame1, state.compositeFrame2}) {
        EXPECT_EQ(target->width, 256);
        EXPECT_EQ(target->height, 224);
    }
    // At the 640-wide start the downsampled buffer is 640 / 16 = 40 pixels wide.
    EXPECT_EQ(render.downsampledBuffer->width, game->GetBackBufferWidth() / 16);
    // The glow blurred along the rows: full width, the shrunk picture's rows.
    EXPECT_EQ(render.upsampledBuffer->width, game->GetBackBufferWidth());
    EXPECT_EQ(render.upsampledBuffer->height, render.downsampledBuffer->height);
}

TEST_F(GameRenderGraphTest, TheCamerasFrameTheTubeAndTheRoom)
{
    StartGame(640, 480);
    if (IsSkipped() || HasFatalFailure())
        return;
    NCamera* main = game->GetCamera();
    ASSERT_NE(main, nullptr);
    EXPECT_FLOAT_EQ(main->position.x, -3.7320507f);
    EXPECT_FLOAT_EQ(main->position.y, 0.0f);
    EXPECT_FLOAT_EQ(main->position.z, 0.0f);
    EXPECT_FLOAT_EQ(main->nearPlane, 1.0f);
    EXPECT_FLOAT_EQ(main->farPlane, 5000.0f);
    EXPECT_FALSE(main->usesGlobalUp);
    EXPECT_FLOAT_EQ(main->fixedAspectRatio, 1.333333f);

    // Each 2D camera must map the 256 x 224 world box onto the whole clip square, with y pointing
    // down.
    for (NCamera* camera : game->GetRenderObjects().cameras2D) {
        ASSERT_NE(camera, nullptr);
        // World (0, 0) at the top-left corner, (256, 224) at the bottom-right.
        const NVec3 topLeft = camera->Project(NVec3(0.0f, 0.0f, 0.0f));
        const NVec3 bottomRight = camera->Project(NVec3(256.0f, 224.0f, 0.0f));
        EXPECT_NEAR(topLeft.x, -1.0f, 1e-5f);
        EXPECT_NEAR(topLeft.y, 1.0f, 1e-5f);
        EXPECT_NEAR(bottomRight.x, 1.0f, 1e-5f);
        EXPECT_NEAR(bottomRight.y, -1.0f, 1e-5f);
        // Depth -16 to 16 is the view's depth range (near at -16, far at
        // 16), a little beyond is out of it.
        auto depth = [camera](float z) { return camera->Project(NVec3(128.0f, 112.0f, z)).z; };
        const float nearDepth = depth(-16.0f);
        // Accepts either 0 or -1 at the near plane, so the check passes under either clip-depth
        // convention.
        EXPECT_TRUE(std::fabs(nearDepth) < 1e-4f || std::fabs(nearDepth + 1.0f) < 1e-4f) << nearDepth;
        EXPECT_NEAR(depth(16.0f), 1.0f, 1e-4f);
        // Just outside the range on either side must land beyond the near and far clip depths.
        EXPECT_LT(depth(-16.5f), nearDepth);
        EXPECT_GT(depth(16.5f), 1.0f);
    }
    // The camera components default to is the first 2D camera.
    EXPECT_EQ(game->GetDefaultCameraForComponents(), game->GetRenderObjects().cameras2D[0]);
}

TEST_F(GameRenderGraphTest, TheDisplaySwitchesFollowTheirTruthTable)
{
    StartGame(640, 480);
    if (IsSkipped() || HasFatalFailure())
        return;
    // Every stereo copy except the two Full Map passes, plus the Anaglyph Pass, must follow the
    // anaglyph3D setting exactly.
    const std::vector<const char*> stereoPasses = {
        "Clear Pass (3D)", "World Background Pass (3D)", "World Sprites Pass (3D)", "Debug Background Pass (3D)",
        "World Foreground Pass (3D)", "Minimap Pass (Back) (3D)", "Minimap Pass (Content) (3D)",
        "Minimap Pass (Indicator) (3D)", "Wipe Pass (3D)", "Static Pass (3D)", "HUD Backdrop Pass (3D)",
        "HUD Pass (3D)", "Tuner Back Pass (3D)", "Tuner Ball Pass (3D)", "Anaglyph Pass"};

    enum Switch { CRT_ON, CRT_OFF, ANAGLYPH_ON, ANAGLYPH_OFF };
    struct Step {
        Switch change;
        bool crtSim;
        bool anaglyph;
        bool screenShown;
        bool noCRTShown;
    };
    // Each switch writes its variable and runs its callback, as the pages do.
    const Step steps[] = {
        {CRT_ON, true, false, true, false},
        {ANAGLYPH_ON, false, true, false, true},  // the anaglyph turns the tube off
        {CRT_ON, true, false, true, false},       // and the tube the anaglyph
        {CRT_OFF, false, false, false, true},
        {ANAGLYPH_ON, false, true, false, true},
        {ANAGLYPH_OFF, false, false, false, true},
    };
    // The steps run in order on one game, each starting from the settings the previous step left,
    // so the exclusion between the two switches is checked in both directions.
    for (const Step& step : steps) {
        // The trace shows the step's index, found from its place in the array.
        SCOPED_TRACE(int(&step - steps));
        if (step.change == CRT_ON || step.change == CRT_OFF) {
            game->GetSettings().crtSim = step.change == CRT_ON;
            // The callback runs after the setting is written, so it reads the new value and may
            // clear the other switch.
            OnCRTSimChanged();
        } else {
            game->GetSettings().anaglyph3D = step.change == ANAGLYPH_ON;
            OnAnaglyph3DChanged();
        }
        EXPECT_EQ(game->GetSettings().crtSim, step.crtSim);
        EXPECT_EQ(game->GetSettings().anaglyph3D, step.anaglyph);
        // The NTSC and composite passes follow crtSim alone; the screen groups are checked against
        // their own columns.
        EXPECT_EQ(Pass("NTSC Pass")->enabled, step.crtSim);
        EXPECT_EQ(Pass("Composite Pass")->enabled, step.crtSim);
        EXPECT_EQ(Group("Screen Group")->enabled, step.screenShown);
        EXPECT_EQ(Group("Monitor Group")->enabled, step.screenShown);
        EXPECT_EQ(Group("No CRT Group")->enabled, step.noCRTShown);
        for (const char* pass : stereoPasses)
            EXPECT_EQ(Pass(pass)->enabled, step.anaglyph) << pass;
        // The Full Map stereo passes stay enabled in every step, whichever switch is on.
        EXPECT_TRUE(Pass("Full Map Pass (Content) (3D)")->enabled);
        EXPECT_TRUE(Pass("Full Map Pass (Indicator) (3D)")->enabled);
    }

    // The border shows the housing.
    NMesh* monitor = game->GetRenderObjects().quads[PIPELINE_QUAD_MONITOR].mesh;
    ASSERT_NE(monitor, nullptr);
    // Both values are tried in turn, so the housing is seen to hide as well as show.
    for (bool border : {false, true}) {
        game->GetSettings().showBorder = border;
        OnShowBorderChanged();
        EXPECT_EQ(monitor->visible, border);
    }
    // The minimap's three quads show exactly while the map has a minimap and
    // ShowMinimap is on.
    for (bool hasMinimap : {false, true}) {
        for (bool show : {false, true}) {
            // Both inputs are written before the callback. Of the four combinations, only a map
            // with a minimap and showMinimap on makes the quads visible.
            QuorvaneGameInternal::State(*game).currentMapHasMinimap = hasMinimap;
            game->GetSettings().showMinimap = show;
            OnShowMinimapChanged();
            for (PipelineQuadIndex index :
                 {PIPELINE_QUAD_MINIMAP_BACK, PIPELINE_QUAD_MINIMAP_CONTENT, PIPELINE_QUAD_MINIMAP_INDICATOR}) {
                const NMesh* mesh = game->GetRenderObjects().quads[index].mesh;
                ASSERT_NE(mesh, nullptr);
                EXPECT_EQ(mesh->visible, hasMinimap && show);
            }
        }
    }
}

// The clear colour must reach both clear passes through their callbacks even though neither pass
// draws.
TEST_F(GameRenderGraphTest, TheClearPassCallbacksRunWhileTheirPassIsDisabled)
{
    StartGame(640, 480);
    if (IsSkipped() || HasFatalFailure())
        return;
    NRenderPass* clear = Pass("Clear Pass");
    NRenderPass* clear3D = Pass("Clear Pass (3D)");
    // The stereo clear pass is already disabled after start-up; the flat one is disabled by hand,
    // so both are off for the frame.
    ASSERT_FALSE(clear3D->enabled);
    clear->enabled = false;
    const NColor32 colour(12, 34, 56, 255);
    // A distinct colour that matches neither pass's default shows that the callbacks copied it
    // from roomClearColour during the frame.
    game->GetRenderObjects().roomClearColour = colour;
    DrawFrame();
    EXPECT_EQ(clear->clearColorValue, colour);
    EXPECT_EQ(clear3D->clearColorValue, colour);
}

TEST_F(GameRenderGraphTest, WithoutTheGamePackTheModelsStayEmptyAndTheLookupIsBlack)
{
    // The game starts without the game pack, so the screen and monitor models and the palette file
    // cannot be loaded.
    StartGame(640, 480, false);
    if (IsSkipped() || HasFatalFailure())
        return;
    for (PipelineQuadIndex model : {PIPELINE_QUAD_SCREEN, PIPELINE_QUAD_MONITOR}) {
        ASSERT_NE(game->GetRenderObjects().quads[model].mesh, nullptr);
        // The model meshes exist but have no stream set, so they hold no geometry.
        EXPECT_EQ(game->GetRenderObjects().quads[model].mesh->streamSet, nullptr);
    }
    ASSERT_NE(game->GetRenderObjects().ntscLUT, nullptr);
    // Every candidate black: every texel holds the first candidate's colour.
    const uint8_t* texels = static_cast<const uint8_t*>(game->GetRenderObjects().ntscLUT->Lock(0));
    ASSERT_NE(texels, nullptr);
    // The texels are four bytes each, so the last one starts at (width * height - 1) * 4; only its
    // first three bytes are compared with the first texel's.
    const size_t last = (size_t(kNTSCLUTWidth) * kNTSCLUTHeight - 1) * 4;
    EXPECT_EQ(texels[0], texels[last]);
    EXPECT_EQ(texels[1], texels[last + 1]);
    EXPECT_EQ(texels[2], texels[last + 2]);
    game->GetRenderObjects().ntscLUT->Unlock(0);
    DrawFrame();
    // Both missing files must have been reported in the log, quoted by name.
    const std::string log = programtest::ReadTextFile(userFolder + "Logs/Log.txt");
    EXPECT_NE(log.find("\"nes_palette_w_trans.pal\" cannot be read"), std::string::npos) << log;
    EXPECT_NE(log.find("\"Screen.m3d\" is missing"), std::string::npos) << log;
}

// ---- Before the build -----------------------------------------------------------------

class SwitchesBeforeTheBuildTest : public apptest::QuorvaneGameTest {};

// This fixture never builds the pipeline, so the callbacks run with no renderer, passes or quads.
TEST_F(SwitchesBeforeTheBuildTest, OnlyTheExclusionActsUntilThePipelineExists)
{
    // No renderer, no passes, no quads: the exclusion still holds.
    game->GetSettings().crtSim = true;
    game->GetSettings().anaglyph3D = true;
    // Turning the anaglyph on clears crtSim even with no pipeline to update.
    OnAnaglyph3DChanged();
    EXPECT_FALSE(game->GetSettings().crtSim);
    EXPECT_TRUE(game->GetSettings().anaglyph3D);
    game->GetSettings().crtSim = true;
    // The reverse also holds: turning the tube on clears anaglyph3D.
    OnCRTSimChanged();
    EXPECT_FALSE(game->GetSettings().anaglyph3D);
    // These callbacks must return without effect when there are no quads or lookup texture to
    // update.
    OnShowMinimapChanged();
    OnShowBorderChanged();
    RebuildNTSCLUT();
    // With no renderer, RebuildNTSCLUT creates no lookup texture.
    EXPECT_EQ(game->GetRenderObjects().ntscLUT, nullptr);
    // None of the calls above brought up a renderer.
    EXPECT_EQ(NRenderer::PeekInstance(), nullptr);
}

}  // namespace
