// The engine's default render graph and assets: the nine passes and fifteen
// groups in order, a renamed pass, the final pass's clear colour and
// letterbox, the two sound groups with the audio settings, the log lines of
// the set-up steps; then on a real window and GL context the two render
// targets, the setter passes that route each pass into its target (pixels
// read back), their sizes following the back buffer, the depth backdrop and
// the release.

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioMgr.h"
#include "engine/foundation/Color.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/Backdrop.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/GlyphSet.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/ResSensQuad.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/tests/WindowTestSupport.h"

namespace {

std::vector<std::string> Names(const NUtilVector<NRenderPass*>& passes)
{
    std::vector<std::string> names;
    // The ids are collected in stored order, so comparing vectors checks both order and
    // membership.
    for (uint32_t i = 0; i < passes.count; ++i)
        names.push_back(passes[i]->id.GetString());
    return names;
}

std::vector<std::string> Names(const NUtilVector<NRenderGroup*>& groups)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < groups.count; ++i)
        names.push_back(groups[i]->id.GetString());
    return names;
}

// The set-up as init runs it, up to the sound groups.
NRenderPass* Pass(const NHashedString& name) { return NRenderer::GetInstance()->FindRenderPass(name); }

bool InGroup(const NRenderableInterface* renderable, const NHashedString& group)
{
    const NRenderGroup* found = NRenderer::GetInstance()->FindRenderGroup(group);
    // An unregistered group holds nothing. The renderable is matched by pointer, not by name.
    if (found == nullptr)
        return false;
    for (uint32_t i = 0; i < found->renderables.count; ++i) {
        if (found->renderables[i] == renderable)
            return true;
    }
    return false;
}

// How many groups hold the renderable.
int GroupCount(const NRenderableInterface* renderable)
{
    const NRenderer* renderer = NRenderer::GetInstance();
    int count = 0;
    // Every group is scanned, so a renderable held by two groups, or twice by one, counts more
    // than once.
    for (uint32_t g = 0; g < renderer->groups.count; ++g) {
        for (uint32_t i = 0; i < renderer->groups[g]->renderables.count; ++i)
            count += renderer->groups[g]->renderables[i] == renderable ? 1 : 0;
    }
    return count;
}

// ---- Without GL -------------------------------------------------------------

class EnginePassesTest : public GameObjectTest {
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        // Each test starts with an empty configuration table and a new logger, so the log lines
        // read back are its own.
        NConfigFile::Clear();
        NLogger::DestroyInstance();
    }

    void TearDown() override
    {
        // The singletons are destroyed here so that the next test's GetInstance calls build new
        // ones. The logger goes last, after the game's teardown.
        NRenderer::DestroyInstance();
        NConfigFile::Clear();
        NLocMgr::DestroyInstance();
        NInputHandler::DestroyInstance();
        GameObjectTest::TearDown();
        NLogger::DestroyInstance();
    }

    TempUserFolder folder;
};

TEST_F(EnginePassesTest, PassesAndGroupsStandInTheirDrawingOrder)
{
    NBaseGame* game = MakeGame();
    CreateRenderGraph(*game);
    NRenderer* renderer = NRenderer::GetInstance();

    const std::vector<std::string> passes = {
        "__YOTL_PreHUD_RT_Setter", "__YOTL_Default_Pass", "__YOTL_Final_RT_Setter",
        "__YOTL_PreHUD_Pass",      "__YOTL_HUD_Pass",     "__YOTL_Menu_Pass",
        "__YOTL_Console_Pass",     "__YOTL_Actual_RT_Setter", "__YOTL_Final_Pass",
    };
    // Passes are stored in drawing order. Each setter comes directly before the passes it routes
    // into its target.
    EXPECT_EQ(Names(renderer->passes), passes);

    const std::vector<std::string> groups = {
        "__YOTL_Default_Group",         "__YOTL_Default_Backdrop_Group", "__YOTL_Default_Alpha_Group",
        "__YOTL_PreHUD_Group",          "__YOTL_HUD_Group",              "__YOTL_HUD_Glyph_Group",
        "__YOTL_Menu_Backdrop_Group",   "__YOTL_Menu_Underlay_Group",    "__YOTL_Default_Title_Screen_Group",
        "__YOTL_Menu_Group",            "__YOTL_Menu_Glyph_Group",       "__YOTL_Console_Backdrop_Group",
        "__YOTL_Console_Group",         "__YOTL_Console_Glyph_Group",    "__YOTL_Final_Group",
    };
    EXPECT_EQ(Names(renderer->groups), groups);

    struct PassGroups {
        const char* pass;
        std::vector<std::string> groups;
    };
    // Setter passes hold no groups. They only change where the following passes draw.
    const PassGroups perPass[] = {
        {"__YOTL_PreHUD_RT_Setter", {}},
        {"__YOTL_Default_Pass",
         {"__YOTL_Default_Group", "__YOTL_Default_Backdrop_Group", "__YOTL_Default_Alpha_Group"}},
        {"__YOTL_Final_RT_Setter", {}},
        {"__YOTL_PreHUD_Pass", {"__YOTL_PreHUD_Group"}},
        {"__YOTL_HUD_Pass", {"__YOTL_HUD_Group", "__YOTL_HUD_Glyph_Group"}},
        {"__YOTL_Menu_Pass",
         {"__YOTL_Menu_Backdrop_Group", "__YOTL_Menu_Underlay_Group", "__YOTL_Default_Title_Screen_Group",
          "__YOTL_Menu_Group", "__YOTL_Menu_Glyph_Group"}},
        {"__YOTL_Console_Pass",
         {"__YOTL_Console_Backdrop_Group", "__YOTL_Console_Group", "__YOTL_Console_Glyph_Group"}},
        {"__YOTL_Actual_RT_Setter", {}},
        {"__YOTL_Final_Pass", {"__YOTL_Final_Group"}},
    };
    for (const PassGroups& entry : perPass) {
        const NRenderPass* pass = Pass(NHashedString(entry.pass));
        ASSERT_NE(pass, nullptr) << entry.pass;
        EXPECT_EQ(Names(pass->groups), entry.groups) << entry.pass;
    }

    // Set-up run again finds what exists: nothing is doubled.
    CreateRenderGraph(*game);
    EXPECT_EQ(renderer->passes.count, 9u);
    EXPECT_EQ(renderer->groups.count, 15u);
    EXPECT_EQ(Pass(game->GetMenuPassName())->groups.count, 5u);
}

// A game that draws its HUD under its own pass name.
class PassRenamingGame : public NBaseGame {
public:
    // Only the HUD pass name changes. The groups and the other passes keep their default names.
    NHashedString GetHUDPassName() override { return NHashedString("Game HUD Pass"); }
};

TEST_F(EnginePassesTest, GettersNameEveryPassAndGroup)
{
    PassRenamingGame* game = new PassRenamingGame();
    NCore::SetInstance(game);
    CreateRenderGraph(*game);
    // The pass is created only under the overridden name. It keeps the fifth place (index 4) and
    // receives the HUD groups, so passes are built and filled through the getters.
    EXPECT_EQ(Pass(NHashedString("__YOTL_HUD_Pass")), nullptr);
    const NRenderPass* hud = Pass(NHashedString("Game HUD Pass"));
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(Names(NRenderer::GetInstance()->passes)[4], "Game HUD Pass");
    EXPECT_EQ(Names(hud->groups), (std::vector<std::string>{"__YOTL_HUD_Group", "__YOTL_HUD_Glyph_Group"}));
}

TEST_F(EnginePassesTest, FinalPassClearsToTheBackgroundColourAndIsLetterboxed)
{
    struct Case {
        NVec4 background;
        NColor32 expected;
    };
    // Each channel is held to 0..1 and multiplied by 255, and the fraction is dropped. So 0.5
    // gives 127, 0.25 gives 63, 2 gives 255 and -1 gives 0, alpha included.
    const Case cases[] = {
        {NVec4(1.0f, 0.5f, 0.0f, 1.0f), NColor32(255, 127, 0, 255)},
        {NVec4(2.0f, -1.0f, 0.25f, 0.5f), NColor32(255, 0, 63, 127)},
        {NVec4(0.0f, 0.0f, 0.0f, 1.0f), NColor32(0, 0, 0, 255)},
    };
    NBaseGame* game = MakeGame();
    game->widthWindowed = 1920;
    game->heightWindowed = 1080;
    game->fixedAspectRatio = 4.0f / 3.0f;
    // A 4:3 picture in a 1920 x 1080 window is 1440 pixels wide. That is 0.75 of the width, with
    // 0.125 left on each side.
    game->SetCurrentScreenRes();
    for (const Case& c : cases) {
        // Each case starts from a renderer without passes, so the final pass is built with the
        // case's colour.
        NRenderer::DestroyInstance();
        game->backgroundColor = c.background;
        game->CreateFinalRenderPass();
        const NRenderPass* pass = Pass(game->GetFinalPassName());
        ASSERT_NE(pass, nullptr);
        EXPECT_TRUE(pass->clearColor);
        EXPECT_EQ(pass->clearColorValue, c.expected)
            << int(pass->clearColorValue.r) << " " << int(pass->clearColorValue.g) << " "
            << int(pass->clearColorValue.b) << " " << int(pass->clearColorValue.a);
        EXPECT_NEAR(pass->viewportX, 0.125f, 1e-5f);
        EXPECT_NEAR(pass->viewportWidth, 0.75f, 1e-5f);
        // The final pass draws into whatever target is current and is not a setter itself.
        EXPECT_FALSE(pass->targetSetter);
    }
}

TEST_F(EnginePassesTest, SoundGroupsTakeTheAudioSettings)
{
    NBaseGame* game = MakeGame();
    NAudioMgr* audio = NAudioMgr::GetInstance();

    // Before the configuration exists both groups keep their volume of 1.
    game->CreateSoundGroups();
    ASSERT_NE(audio->GetSoundGroup(game->GetAudioGroupSFX()), nullptr);
    ASSERT_NE(audio->GetSoundGroup(game->GetAudioGroupBGM()), nullptr);
    // Without the configuration no callback has run, so both groups keep the volume they were
    // created with.
    EXPECT_FLOAT_EQ(audio->GetSoundGroup(game->GetAudioGroupSFX())->GetVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio->GetSoundGroup(game->GetAudioGroupBGM())->GetVolume(), 1.0f);
    // A new audio manager holds no groups, so the second CreateSoundGroups creates them again and
    // applies the values set in between.
    NAudioMgr::DestroyInstance();
    audio = NAudioMgr::GetInstance();

    game->desktopWidth = 1920;
    game->desktopHeight = 1080;
    // Registration needs the desktop size, as in the configuration tests.
    game->registerConfigVars();
    ASSERT_TRUE(NConfigFile::SetConfigFromText(NHashedString("Audio"), NHashedString("SoundVolume"), "0.25"));
    ASSERT_TRUE(NConfigFile::SetConfigFromText(NHashedString("Audio"), NHashedString("MusicVolume"), "0.4"));
    ASSERT_TRUE(NConfigFile::SetConfigFromText(NHashedString("Audio"), NHashedString("MasterVolume"), "0.6"));
    game->CreateSoundGroups();
    // The groups are looked up here by literal name, so the getters' default names must be exactly
    // these strings.
    EXPECT_FLOAT_EQ(audio->GetSoundGroup(NHashedString("__YOTL_AudioGroup_SFX"))->GetVolume(), 0.25f);
    EXPECT_FLOAT_EQ(audio->GetSoundGroup(NHashedString("__YOTL_AudioGroup_BGM"))->GetVolume(), 0.4f);
    EXPECT_FLOAT_EQ(audio->GetMasterVolume(), 0.6f);
}

TEST_F(EnginePassesTest, EachSetUpStepLogsItsName)
{
    NBaseGame* game = MakeGame();
    // Logging is switched on so that each step writes its name.
    game->doLogging = true;
    CreateRenderGraph(*game);
    game->CreateSoundGroups();
    // The steps run in this order, and each adds its passes at the end of the list. That
    // interleaving of setters and pass creation is what puts each setter just before the passes it
    // routes.
    const std::vector<std::string> expected = {
        "SetPreHUDDefaultRenderTarget", "CreateRenderPasses", "SetFinalDefaultRenderTarget",
        "CreateHUDRenderPasses",        "SetActualDefaultRenderTarget", "CreateFinalRenderPass",
        "CreateRenderGroups",           "AssignGroupsToPasses",         "CreateSoundGroups",
    };
    EXPECT_EQ(ReadLogLines(), expected);
}

// ---- On a real window and GL context ------------------------------------------

class EngineAssetsTest : public EngineContentWindowTest {
protected:
    void SetUp() override
    {
        EngineContentWindowTest::SetUp();
        // Without a window and GL context from the base set-up, the render graph is not built and
        // the test body reports the failure.
        if (HasFatalFailure())
            return;
        CreateRenderGraph(*game);
    }

    // The material draws in that pass (its effect and technique loaded).
    static bool DrawsIn(const NRenderableInterface* renderable, NHashedString pass)
    {
        NMaterialInterface* material = renderable->GetMaterial();
        // The check is false when there is no material, or when the material has no technique for
        // that pass.
        return material != nullptr && material->GetTechniqueForPass(pass) != nullptr;
    }

    // Red, green and blue bytes of one pixel of a target.
    static uint32_t TargetPixel(NRenderTarget* target, int x, int y)
    {
        // The buffer holds four bytes for each pixel of the whole target. On a 320-wide target,
        // pixel (5, 5) starts at (5 * 320 + 5) * 4 = 6420. The result packs red, green and blue as
        // 0xRRGGBB, and alpha is dropped.
        std::vector<uint8_t> pixels(size_t(target->width) * size_t(target->height) * 4);
        target->ReadPixels(pixels.data(), uint32_t(pixels.size()));
        const size_t at = (size_t(y) * size_t(target->width) + size_t(x)) * 4;
        return uint32_t(pixels[at]) << 16 | uint32_t(pixels[at + 1]) << 8 | pixels[at + 2];
    }

    static uint32_t BackBufferPixel(int x, int y)
    {
        uint8_t rgba[4] = {};
        glReadBuffer(GL_BACK);
        // glReadPixels counts window rows from the bottom, so y = 0 is the lowest row.
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
    }
};

TEST_F(EngineAssetsTest, SetterPassesRouteEachPassIntoItsTarget)
{
    // A 2:1 picture in the 320 x 240 window: bars of 40 rows above and below.
    game->fixedAspectRatio = 2.0f;
    game->LoadEngineAssets();
    game->SetAllVideoOptions(320, 240);
    ASSERT_EQ(game->GetBackBufferWidth(), 320);
    // 320 / 2 gives 160 rows, so the picture covers window rows 40 to 199.
    ASSERT_EQ(game->backBufferHeight, 160);
    ASSERT_NE(game->preHUDTarget, nullptr);
    ASSERT_NE(game->finalTarget, nullptr);
    NTexMgr* textures = NTexMgr::GetInstance();
    EXPECT_NE(textures->FindTexture(NHashedString("__YOTL_PreHUD_Pass_Texture")), nullptr);
    EXPECT_NE(textures->FindTexture(NHashedString("__YOTL_Final_Pass_Texture")), nullptr);
    // Only the pre-HUD target is mipmapped. The final target is copied into the window at its own
    // size.
    EXPECT_TRUE(game->preHUDTarget->mipMapped);
    EXPECT_FALSE(game->finalTarget->mipMapped);

    const NRenderPass* preHUDSetter = Pass(game->GetPreHUDRTSetterName());
    const NRenderPass* finalSetter = Pass(game->GetFinalRTSetterName());
    const NRenderPass* actualSetter = Pass(game->GetActualRTSetterName());
    EXPECT_TRUE(preHUDSetter->targetSetter);
    EXPECT_EQ(preHUDSetter->setterTarget, static_cast<NRenderTarget*>(game->preHUDTarget));
    EXPECT_TRUE(finalSetter->targetSetter);
    EXPECT_EQ(finalSetter->setterTarget, static_cast<NRenderTarget*>(game->finalTarget));
    EXPECT_TRUE(actualSetter->targetSetter);
    // A setter without a target sends the passes after it back to the window.
    EXPECT_EQ(actualSetter->setterTarget, nullptr);

    // The first pass after each setter clears its target: the world red, the
    // pre-HUD pass green, and the final pass the window to the background.
    // Then the pre-HUD quad carries the world into the final target and the
    // final quad carries that into the letterboxed window.
    Pass(game->GetDefaultPassName())->clearColor = true;
    Pass(game->GetDefaultPassName())->clearColorValue = NColor32(255, 0, 0, 255);
    Pass(game->GetPreHUDPassName())->clearColor = true;
    Pass(game->GetPreHUDPassName())->clearColorValue = NColor32(0, 255, 0, 255);
    game->backgroundColor = NVec4(0.0f, 0.0f, 1.0f, 1.0f);
    // The final pass is built again so that it clears to the new blue background. The blue bars
    // checked below show it.
    game->CreateFinalRenderPass();

    NRenderer* renderer = NRenderer::GetInstance();
    renderer->BeginScene();
    renderer->RenderStage(NHashedString());
    renderer->EndScene();
    // The pre-HUD pass first clears the final target green, yet red is read there. Its quad then
    // covers the whole target with the world, up to the corner (319, 159).
    EXPECT_EQ(TargetPixel(game->preHUDTarget, 5, 5), 0xFF0000u);
    EXPECT_EQ(TargetPixel(game->finalTarget, 5, 5), 0xFF0000u);
    EXPECT_EQ(TargetPixel(game->finalTarget, 319, 159), 0xFF0000u);
    EXPECT_EQ(BackBufferPixel(160, 120), 0xFF0000u);
    // Rows 40 and 199 are the first and last picture rows, and rows 39 and 200 are the nearest bar
    // rows.
    EXPECT_EQ(BackBufferPixel(0, 40), 0xFF0000u);
    EXPECT_EQ(BackBufferPixel(319, 199), 0xFF0000u);
    EXPECT_EQ(BackBufferPixel(5, 39), 0x0000FFu) << "the bar below";
    EXPECT_EQ(BackBufferPixel(319, 200), 0x0000FFu) << "the bar above";
}

// Where the final pass would only copy the final target, the passes after
// the final setter draw straight into the window and the final pass skips.
// A frame that must be read from the final target afterwards (a screenshot,
// one asked for) or that the final pass changes goes through the target;
// a screenshot of a frame that did not is refused, not taken of an old one.
TEST_F(EngineAssetsTest, TheFinalPictureGoesStraightIntoTheWindowUnlessItMustBeKept)
{
    // With the window's own aspect there are no bars, so the centre pixel is picture in every
    // case.
    game->fixedAspectRatio = float(kWidth) / float(kHeight);
    game->LoadEngineAssets();
    game->SetAllVideoOptions(kWidth, kHeight);
    ASSERT_EQ(game->GetBackBufferWidth(), kWidth);
    ASSERT_EQ(game->backBufferHeight, kHeight);
    // The world red, carried by the pre-HUD quad into the final picture.
    Pass(game->GetDefaultPassName())->clearColor = true;
    Pass(game->GetDefaultPassName())->clearColorValue = NColor32(255, 0, 0, 255);
    NRenderPass* setter = Pass(game->GetFinalRTSetterName());
    NRenderPass* finalPass = Pass(game->GetFinalPassName());

    struct Case {
        const char* name;
        void (*ask)(NBaseGame&);
        float brightness;
        bool inWindow;
    };
    const Case cases[] = {
        {"nothing reads it", [](NBaseGame&) {}, 1.0f, true},
        {"asked for", [](NBaseGame& g) { g.WantFinalPicture(); }, 1.0f, false},
        {"a screenshot", [](NBaseGame& g) { g.RequestScreenshot(); }, 1.0f, false},
        {"brightened", [](NBaseGame&) {}, 0.5f, false},
        {"nothing reads it again", [](NBaseGame&) {}, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the final target held before: blue.
        game->finalTarget->Bind(0);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        c.ask(*game);
        game->brightnessFactor = c.brightness;
        NRenderer* renderer = NRenderer::GetInstance();
        renderer->BeginScene();
        renderer->RenderStage(NHashedString());
        renderer->EndScene();
        EXPECT_EQ(game->IsFinalPictureInWindow(), c.inWindow);
        EXPECT_EQ(setter->setterTarget, c.inWindow ? nullptr : static_cast<NRenderTarget*>(game->finalTarget));
        // Only a brightness other than 1 gives the final pass work of its own. Otherwise the
        // window gets the picture either by direct drawing or through the copy the setter
        // arranges.
        EXPECT_EQ(finalPass->enabled, c.brightness != 1.0f) << "the pass runs only to change the picture";
        EXPECT_EQ(BackBufferPixel(160, 120), 0xFF0000u);
        EXPECT_EQ(TargetPixel(game->finalTarget, 160, 120), c.inWindow ? 0x0000FFu : 0xFF0000u);
        // Writing the final picture succeeds only when this frame passed through the final target.
        EXPECT_EQ(game->WriteFinalPicture((folder.root + "/final.bmp").c_str()), !c.inWindow);
        // Requests are cleared between cases. The last case shows that none of the earlier asks
        // carries over into a later frame.
        game->ClearScreenshotRequest();
    }
    // Brightness goes back to 1 after the last case.
    game->brightnessFactor = 1.0f;
}

TEST_F(EngineAssetsTest, TargetsFollowTheBackBuffer)
{
    game->LoadEngineAssets();
    game->pixelSize = 2.0f;
    game->SetAllVideoOptions(640, 480);
    // With a pixel size of 2, each target is half the 640 x 480 back buffer in both directions.
    EXPECT_EQ(game->preHUDTarget->width, 320);
    EXPECT_EQ(game->preHUDTarget->height, 240);
    EXPECT_EQ(game->finalTarget->width, 320);
    EXPECT_EQ(game->finalTarget->height, 240);
    EXPECT_NE(game->finalTarget->colourTexture, nullptr);

    // A zero-sized setting still leaves 1 x 1 targets with their textures.
    game->SetAllVideoOptions(0, 0);
    // Zero sizes are raised to 1 x 1, so each target still has a colour texture to bind.
    EXPECT_EQ(game->preHUDTarget->width, 1);
    EXPECT_EQ(game->preHUDTarget->height, 1);
    EXPECT_NE(game->preHUDTarget->colourTexture, nullptr);
    EXPECT_NE(game->finalTarget->colourTexture, nullptr);
}

TEST_F(EngineAssetsTest, DepthBackdropIsNamedWhenTheGameWantsOne)
{
    struct Case {
        bool wants, makes, expectEntity;
    };
    // The named entity exists only when the game both wants and makes a depth backdrop.
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        game->wantsDepthBackdrop = c.wants;
        game->makesDepthBackdrop = c.makes;
        game->LoadEngineAssets();
        const bool named = game->GetNamedEntities().findDeleteNode(NHashedString("Depth Backdrop")) != nullptr;
        EXPECT_EQ(named, c.expectEntity) << c.wants << c.makes;
        // Releasing the assets and clearing the mapped and named entities lets the next case's
        // load start with no backdrop left over.
        game->ReleaseEngineAssets();
        game->DestroyMappedEntities(false);
        game->GetNamedEntities().clear();
    }
}

TEST_F(EngineAssetsTest, ReleaseDeletesTargetsAndUnbindsTheSetters)
{
    game->LoadEngineAssets();
    game->ReleaseEngineAssets();
    EXPECT_EQ(game->preHUDTarget, nullptr);
    EXPECT_EQ(game->finalTarget, nullptr);
    EXPECT_EQ(Pass(game->GetPreHUDRTSetterName())->setterTarget, nullptr);
    EXPECT_EQ(Pass(game->GetFinalRTSetterName())->setterTarget, nullptr);
    NTexMgr* textures = NTexMgr::GetInstance();
    EXPECT_EQ(textures->FindTexture(NHashedString("__YOTL_PreHUD_Pass_Texture")), nullptr);
    EXPECT_EQ(textures->FindTexture(NHashedString("__YOTL_Final_Pass_Texture")), nullptr);
    // The renderer keeps no target after the release, so the frame below can only draw to the
    // window.
    EXPECT_EQ(NRenderer::GetInstance()->renderTargets.count, 0u);

    // A frame after the release draws to the window without touching them.
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->BeginScene();
    renderer->RenderStage(NHashedString());
    renderer->EndScene();
    EXPECT_EQ(NRenderer::GetInstance()->defaultRenderTarget, nullptr);
}

TEST_F(EngineAssetsTest, GlyphSetsFontsBackdropCameraAndQuadsStandWhereTheyDraw)
{
    game->fov = 60.0f;
    // Only lines logged after this count are read, so earlier set-up lines do not match.
    const size_t before = LogLineCount();
    game->PreLoadEngineAssets();
    game->LoadEngineAssets();
    // The resources log their own loading in between.
    std::vector<std::string> steps;
    for (const std::string& line : ReadLogLines(before)) {
        if (line.find("EngineAssets") != std::string::npos)
            steps.push_back(line);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"PreLoadEngineAssets", "LoadEngineAssets"}));

    // Glyph sets: their group, their registration, a material each.
    struct GlyphCase {
        const char* group;
        const char* family;
        const char* name;
    };
    // Indices 0 to 2 are the "xbox" sets for the HUD, menu and console, 3 to 5 the "gen" sets in
    // the same order, and 6 the "ui" set. The font cases below refer to these indices.
    const GlyphCase glyphCases[NBaseGame::kEngineGlyphSetCount] = {
        {"__YOTL_HUD_Glyph_Group", "xbox", "xbox_hud"},       {"__YOTL_Menu_Glyph_Group", "xbox", "xbox_menu"},
        {"__YOTL_Console_Glyph_Group", "xbox", "xbox_console"}, {"__YOTL_HUD_Glyph_Group", "gen", "gen_hud"},
        {"__YOTL_Menu_Glyph_Group", "gen", "gen_menu"},        {"__YOTL_Console_Glyph_Group", "gen", "gen_console"},
        {"__YOTL_Menu_Glyph_Group", "ui", "ui_menu"},
    };
    NGlyphSetMgr* registry = NGlyphSetMgr::GetInstance();
    for (int i = 0; i < NBaseGame::kEngineGlyphSetCount; ++i) {
        SCOPED_TRACE(glyphCases[i].name);
        NGlyphSet* set = game->engineGlyphSets[i];
        ASSERT_NE(set, nullptr);
        // Every glyph set has a technique for the HUD pass name, even those whose group is drawn
        // in the menu or console pass.
        EXPECT_TRUE(DrawsIn(set, NHashedString("__YOTL_HUD_Pass")));
        EXPECT_TRUE(InGroup(set, NHashedString(glyphCases[i].group)));
        // Each set sits in exactly one group.
        EXPECT_EQ(GroupCount(set), 1);
        EXPECT_EQ(registry->FindGlyphSet(NHashedString(glyphCases[i].family), NHashedString(glyphCases[i].name)),
                  set);
    }
    // The concrete type is checked for one set of each family, by index.
    EXPECT_NE(dynamic_cast<NXboxGlyphs*>(game->engineGlyphSets[2]), nullptr);
    EXPECT_NE(dynamic_cast<NGenGlyphs*>(game->engineGlyphSets[3]), nullptr);
    EXPECT_NE(dynamic_cast<NUIGlyphs*>(game->engineGlyphSets[6]), nullptr);

    // Fonts: a glyph escape in a font's text reaches the glyph sets of the
    // font's own pass.
    struct FontCase {
        NFont* font;
        const char* group;
        int xboxSet;
        int genSet;
    };
    const FontCase fontCases[] = {
        {game->hudFont, "__YOTL_HUD_Group", 0, 3},
        {game->menuFont, "__YOTL_Menu_Group", 1, 4},
        {game->consoleFont, "__YOTL_Console_Group", 2, 5},
    };
    const NHashedString xbox("xbox");
    const NHashedString gen("gen");
    for (const FontCase& c : fontCases) {
        SCOPED_TRACE(c.group);
        ASSERT_NE(c.font, nullptr);
        EXPECT_NE(dynamic_cast<NDefaultFont*>(c.font), nullptr);
        EXPECT_TRUE(DrawsIn(c.font, NHashedString("__YOTL_HUD_Pass")));
        EXPECT_GT(c.font->GetLineHeight(), 0);
        EXPECT_TRUE(InGroup(c.font, NHashedString(c.group)));
        const NUtilMap<NHashedString, NHashedString>& families = c.font->familyMap;
        // A font's family map gives the set name it uses for each family. The HUD font's "xbox"
        // entry, for example, must resolve to set 0.
        EXPECT_EQ(registry->FindGlyphSet(xbox, families[xbox]), game->engineGlyphSets[c.xboxSet]);
        EXPECT_EQ(registry->FindGlyphSet(gen, families[gen]), game->engineGlyphSets[c.genSet]);
    }
    // Only the menu font draws the menu pieces of the "ui" set.
    const NHashedString ui("ui");
    EXPECT_EQ(registry->FindGlyphSet(ui, game->menuFont->familyMap[ui]), game->engineGlyphSets[6]);
    EXPECT_FALSE(game->hudFont->familyMap.exists(ui));
    // The console's default font is the same object as the console font loaded here.
    EXPECT_EQ(game->GetDefaultConsoleFont(), game->consoleFont);

    // The console backdrop waits, hidden, for the console.
    ASSERT_NE(game->consoleBackdrop, nullptr);
    EXPECT_FALSE(game->consoleBackdrop->visible);
    EXPECT_NE(dynamic_cast<NConsoleBackdropMaterial*>(game->consoleBackdrop->GetMaterial()), nullptr);
    EXPECT_TRUE(DrawsIn(game->consoleBackdrop, NHashedString("__YOTL_Console_Pass")));
    EXPECT_TRUE(InGroup(game->consoleBackdrop, NHashedString("__YOTL_Console_Backdrop_Group")));
    // The console holds the same backdrop that was placed in the group.
    EXPECT_EQ(game->console.GetBackdrop(), game->consoleBackdrop);

    // The camera: "FOV" and the back buffer's aspect, and it follows the back buffer.
    NResSensCamera* camera = dynamic_cast<NResSensCamera*>(game->GetCamera());
    ASSERT_NE(camera, nullptr);
    // The field of view is stored in radians: 60 times the degree factor.
    EXPECT_NEAR(camera->fov, 60.0f * NCamera::kDegreesToRadians, 1e-5f);
    // The aspect comes from the back buffer at load time, here 320 x 240.
    EXPECT_FLOAT_EQ(camera->aspectRatio, 320.0f / 240.0f);
    EXPECT_FLOAT_EQ(camera->nearPlane, 0.01f);
    EXPECT_FLOAT_EQ(camera->farPlane, 1000.0f);

    // The quads carry the pre-HUD and final pictures.
    ASSERT_NE(game->preHUDQuad, nullptr);
    ASSERT_NE(game->finalQuad, nullptr);
    EXPECT_TRUE(InGroup(game->preHUDQuad, NHashedString("__YOTL_PreHUD_Group")));
    EXPECT_TRUE(InGroup(game->finalQuad, NHashedString("__YOTL_Final_Group")));
    EXPECT_FALSE(game->preHUDQuad->useActualBackBuffer);
    // Only the final quad sizes itself from the window's real back buffer. The pre-HUD quad uses
    // the scaled back buffer.
    EXPECT_TRUE(game->finalQuad->useActualBackBuffer);
    EXPECT_FLOAT_EQ(game->finalQuad->widthFactor, 1.0f);
    EXPECT_FLOAT_EQ(game->finalQuad->heightFactor, 1.0f);

    // A 640 x 320 back buffer gives an aspect of 2, so the camera follows later video options
    // without being reloaded.
    game->SetAllVideoOptions(640, 320);
    EXPECT_FLOAT_EQ(camera->aspectRatio, 2.0f);
}

TEST_F(EngineAssetsTest, NewVideoOptionsGiveThePreHUDQuadANewMaterial)
{
    game->LoadEngineAssets();
    ASSERT_NE(game->preHUDQuad, nullptr);
    // `live` counts the recorded pre-HUD materials that currently exist, so one at a time means no
    // material is leaked or shared.
    EXPECT_EQ(RecordedPreHUDMaterial::live, 1);
    // The 3 passed here is the FXAA level that the material reports below.
    game->SetAllVideoOptions(320, 240, false, false, true, true, 3, 0);
    // The old one is gone, the new one was made after the new level was stored.
    EXPECT_EQ(RecordedPreHUDMaterial::live, 1);
    const RecordedPreHUDMaterial* material = dynamic_cast<RecordedPreHUDMaterial*>(game->preHUDQuad->GetMaterial());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->fxaa, 3);
    game->ReleaseEngineAssets();
    // Releasing the assets deletes the last material too.
    EXPECT_EQ(RecordedPreHUDMaterial::live, 0);
}

TEST_F(EngineAssetsTest, ReleaseLeavesNoAssetInAnyGroup)
{
    game->PreLoadEngineAssets();
    game->LoadEngineAssets();
    game->ReleaseEngineAssets();
    // Every asset pointer is reset to null by the release. So is the console's reference to the
    // backdrop, which is left nowhere pointing at a deleted object.
    EXPECT_EQ(game->hudFont, nullptr);
    EXPECT_EQ(game->menuFont, nullptr);
    EXPECT_EQ(game->consoleFont, nullptr);
    EXPECT_EQ(game->consoleBackdrop, nullptr);
    EXPECT_EQ(game->console.GetBackdrop(), nullptr);
    EXPECT_EQ(game->mainCamera, nullptr);
    EXPECT_EQ(game->preHUDQuad, nullptr);
    EXPECT_EQ(game->finalQuad, nullptr);
    for (NGlyphSet* set : game->engineGlyphSets)
        EXPECT_EQ(set, nullptr);
    const NRenderer* renderer = NRenderer::GetInstance();
    // The groups themselves remain, but every one is empty after the release.
    for (uint32_t g = 0; g < renderer->groups.count; ++g)
        EXPECT_EQ(renderer->groups[g]->renderables.count, 0u) << renderer->groups[g]->id.GetString();
    // The list of resolution-sensitive objects is emptied as well, so a later change of video
    // options touches none of the released assets.
    EXPECT_EQ(game->resolutionSensitiveObjects.count, 0u);
}

}  // namespace
