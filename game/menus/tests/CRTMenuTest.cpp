// The CRT page with the real game object, its render pipeline and the
// fixture's strings: the layout and the spinner that gates the tuner
// buttons, the tuning picture from the page's construction to its
// destruction (read back from "Clean Frame") and in sight beside the page's
// panels (read back from the window), the backdrop through every
// fade around it, the composite's persistence over the static, and the
// reset question's answers; and the page without a render pipeline.

#include <cmath>
#include <string>
#include <vector>

#include "engine/menus/MenuQuads.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Texture.h"
#include "engine/shell/ConfigFile.h"
#include "game/menus/CRTMenu.h"
#include "game/menus/CRTTunerMenus.h"
#include "game/menus/NoBackdropConfirmationMenu.h"
#include "game/menus/tests/MenuGameTestSupport.h"
#include "game/render/PipelineGraph.h"

namespace {

using materialtest::Ask;
using namespace menugametest;

// Writes one config variable from its text form, with a null section meaning the unsectioned
// variable. A rejected write fails the test and names the key, but since the assertion sits in a
// helper it only returns from here and the caller goes on.
void SetSetting(const char* section, const char* key, const char* text)
{
    ASSERT_TRUE(NConfigFile::SetConfigFromText(section != nullptr ? NHashedString(section) : NHashedString(),
                                               NHashedString(key), text))
        << key;
}

// Reads a config variable back as a float, with the same null-section rule as SetSetting.
float Float(const char* section, const char* key)
{
    return NConfigFile::GetFloat(section != nullptr ? NHashedString(section) : NHashedString(), NHashedString(key));
}

class CRTMenuTest : public OptionPageTest {
protected:

    // Builds the CRT page and hands it to OpenSettled, so callers start from the page on top with
    // its opening finished.
    QuorvaneCRTMenu* OpenPage()
    {
        QuorvaneCRTMenu* page = new QuorvaneCRTMenu();
        OpenSettled(page);
        return page;
    }

    // Selects the widget by its index on the page and accepts it with Return. Settle lets the
    // transition that follows finish, so the caller can check the top menu at once.
    void Accept(NGameMenu& page, const NMenuButton* widget)
    {
        page.SetSelection(IndexOf(page, widget));
        Tap(SDL_SCANCODE_RETURN);
        Settle();
    }

    // The back and ball quads must agree, and the game's crtMenuOpen flag must match them. The
    // checks are non-fatal, so the caller still gets the back quad's visibility to test against.
    bool TuningPictureShown()
    {
        const NMesh* back = game->GetRenderObjects().quads[PIPELINE_QUAD_TUNER_BACK].mesh;
        const NMesh* ball = game->GetRenderObjects().quads[PIPELINE_QUAD_TUNER_BALL].mesh;
        EXPECT_EQ(back->visible, ball->visible);
        EXPECT_EQ(back->visible, game->GetRenderObjects().crtMenuOpen) << "the game's flag goes with the picture";
        return back->visible;
    }

    // The flat frame without the attract static, which the title page shows
    // and which changes every frame.
    rendertest::Picture DrawCleanFrame()
    {
        // The static stays hidden after this returns, so later draws in the same test also leave
        // it out.
        game->GetRenderObjects().quads[PIPELINE_QUAD_STATIC].mesh->visible = false;
        DrawFrame();
        return rendertest::ReadTarget(*game->GetRenderObjects().cleanFrame);
    }

    // Of the tuner panel's place in the flat frame (x 160 to 224, rows 64 to
    // 192 counted from the bottom as GL numbers them), the pixels that differ
    // from the frame drawn without it.
    int PanelPixelsChanged(const rendertest::Picture& without)
    {
        // The loops count every pixel of the 64 x 128 panel area, so the count is at most 8192.
        // Each GL row is flipped into the picture's top-down rows: row 64 reads picture y 159 and
        // row 191 reads y 32.
        const rendertest::Picture frame = DrawCleanFrame();
        int changed = 0;
        for (int row = 64; row < 192; ++row) {
            for (int x = 160; x < 224; ++x)
                changed += frame.At(x, 223 - row) == without.At(x, 223 - row) ? 0 : 1;
        }
        // Nothing of it outside.
        for (int y = 0; y < 224; y += 4) {
            // Outside the panel only every fourth pixel in each direction of the 256 x 224 frame
            // is checked. The same flip, 223 - y, decides which samples lie inside.
            for (int x = 0; x < 256; x += 4) {
                const bool inside = x >= 160 && x < 224 && 223 - y >= 64 && 223 - y < 192;
                if (!inside) {
                    EXPECT_EQ(frame.At(x, y), without.At(x, y)) << x << ", " << y;
                }
            }
        }
        return changed;
    }
};

// Opens with the tube off and the anaglyph mode on, then works the spinner by keys and by clicks.
// It checks which rows can be chosen and how they are coloured after each change.
TEST_F(CRTMenuTest, TheSpinnerSwitchesTheTubeAndGatesTheTunerButtons)
{
    if (!Ready())
        return;
    // Both settings are written before the page exists, so the page opens on a tube that is off.
    SetSetting("Video", "CRTSim", "false");
    SetSetting("Video", "Anaglyph3D", "true");
    QuorvaneCRTMenu* page = OpenPage();
    // The six widgets are Back (with no id), the spinner, the three tuner buttons and Reset. Back
    // sits at y 640, below the others, which are spaced 64 apart from 192.
    ASSERT_EQ(page->widgets.count, 6u);
    const char* ids[] = {nullptr, "SpinnerButton_CRT_SIM", "TunerButton_Shape", "TunerButton_Color",
                         "TunerButton_Lighting", "ResetButton"};
    const float ys[] = {640.0f, 192.0f, 256.0f, 320.0f, 384.0f, 448.0f};
    for (uint32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page->widgets[i]->id, ids[i] != nullptr ? NHashedString(ids[i]) : NHashedString());
        EXPECT_FLOAT_EQ(page->widgets[i]->anchorX, 304.0f) << "left of the tuning picture";
        EXPECT_FLOAT_EQ(page->widgets[i]->anchorY, ys[i]);
    }
    EXPECT_EQ(page->widgets[1]->kind, MenuButtonKind_HorizontalSpinner);
    EXPECT_EQ(page->widgets[2], page->shapeButton);
    EXPECT_EQ(page->widgets[5], page->resetButton);
    EXPECT_EQ(page->selectedIndex, 0);
    ASSERT_EQ(page->underlays.count, 2u);
    // The second underlay is sized from Back's width plus 96, so it wraps Back and none of the
    // rows above it.
    EXPECT_FLOAT_EQ(page->underlays[1]->width, page->widgets[0]->width + 96.0f) << "around Back alone";

    NMenuButton& spinner = *page->widgets[1];
    // Checks the game setting, the page's own copy, the spinner's text and the state of each row.
    // Rows 2 to 5 are selectable and drawn with the disabled colour exactly opposite to each
    // other. Back and the spinner stay selectable and their low byte is brighter than the disabled
    // colour's.
    const auto expectTube = [&](bool on, const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(game->GetSettings().crtSim, on);
        EXPECT_EQ(page->crtSim, on);
        EXPECT_EQ(Text(spinner), on ? "< Tube: on >" : "< Tube: off >");
        // The rows that cannot be chosen draw darker than those that can.
        for (uint32_t i = 2; i < 6; ++i) {
            EXPECT_EQ(page->widgets[i]->Selectable(), on) << i;
            EXPECT_EQ(page->GetStateColor(i) == NGameMenu::kColorDisabled, !on) << i;
        }
        for (uint32_t i = 0; i < 2; ++i)
            EXPECT_GT(page->GetStateColor(i) & 0xFFu, NGameMenu::kColorDisabled & 0xFFu) << i;
        EXPECT_TRUE(page->widgets[0]->Selectable());
        EXPECT_TRUE(spinner.Selectable());
    };
    expectTube(false, "opened with the tube off");
    // Up from Back skips the four buttons it cannot take.
    Tap(SDL_SCANCODE_UP);
    ASSERT_EQ(page->selectedIndex, 1);
    Tap(SDL_SCANCODE_RIGHT);
    expectTube(true, "right");
    // The anaglyph mode was on when the page opened, so turning the tube on is what cleared it.
    EXPECT_FALSE(game->GetSettings().anaglyph3D) << "the tube on turns the anaglyph mode off";
    Tap(SDL_SCANCODE_LEFT);
    expectTube(false, "left");
    EXPECT_FALSE(game->GetSettings().anaglyph3D) << "and the tube off leaves it off";
    // Back is selected before the clicks, so the clicks on the spinner's halves must act without
    // the spinner being selected first.
    page->SetSelection(0);
    ClickHalf(spinner, true);
    expectTube(true, "a click on the right half");
    ClickHalf(spinner, false);
    expectTube(false, "a click on the left half");
    // Return is not a way of switching the spinner: the tube stays off.
    Tap(SDL_SCANCODE_RETURN);
    expectTube(false, "accept on the spinner");

    // A click on a tuner button the page cannot select opens nothing; once
    // selectable, it opens its page.
    const NMenuButton& lighting = *page->lightingButton;
    // The click goes to the centre of the Lighting button while the tube is off, so the button
    // cannot be chosen.
    Click(lighting.left + lighting.width * 0.5f, lighting.top + lighting.height * 0.5f);
    Settle();
    EXPECT_EQ(menus->GetTopMenu(), page);
    // Turning the tube on through the spinner makes the Lighting button selectable before the
    // second click.
    page->SetSelection(1);
    Tap(SDL_SCANCODE_RIGHT);
    Click(lighting.left + lighting.width * 0.5f, lighting.top + lighting.height * 0.5f);
    Settle();
    EXPECT_NE(dynamic_cast<CRTTunerMenu_Lighting*>(menus->GetTopMenu()), nullptr);
}

// The reference frame is drawn before any CRT page exists, so it shows no panel.
TEST_F(CRTMenuTest, TheTuningPictureStaysFromConstructionToDestruction)
{
    if (!Ready())
        return;
    EXPECT_FALSE(TuningPictureShown());
    const rendertest::Picture without = DrawCleanFrame();

    NGameMenu* below = menus->GetTopMenu();
    // The page is only constructed here, not opened, and the picture is already shown.
    QuorvaneCRTMenu* page = new QuorvaneCRTMenu();
    EXPECT_TRUE(TuningPictureShown()) << "from construction on";
    OpenSettled(page);
    // At least 7372 of the panel area's 8192 pixels (nine tenths) must differ from the frame
    // without the page.
    EXPECT_GT(PanelPixelsChanged(without), 64 * 128 * 9 / 10) << "the panel fills its place";

    Accept(*page, page->colorButton);
    ASSERT_NE(dynamic_cast<CRTTunerMenu_Color*>(menus->GetTopMenu()), nullptr);
    EXPECT_TRUE(TuningPictureShown()) << "under a tuner page";
    Tap(SDL_SCANCODE_ESCAPE);
    Settle();
    Accept(*page, page->resetButton);
    ASSERT_NE(dynamic_cast<NoBackdropConfirmationMenu*>(menus->GetTopMenu()), nullptr);
    EXPECT_TRUE(TuningPictureShown()) << "under the reset question";
    Tap(SDL_SCANCODE_ESCAPE);
    Settle();
    ASSERT_EQ(menus->GetTopMenu(), page);

    // Widget 0 is Back, and accepting it returns to the menu that was on top before.
    Accept(*page, page->widgets[0]);
    EXPECT_EQ(menus->GetTopMenu(), below);
    EXPECT_FALSE(TuningPictureShown()) << "gone with the page";
    // Once the page is gone the panel area must match the reference exactly, pixel for pixel.
    EXPECT_EQ(PanelPixelsChanged(without), 0);
}

// The picture's place in the 640 x 480 window with the tube off: the frame
// fills the height, 627 pixels wide from x 6.5, so frame pixels 160..224
// across and 32..160 down land at x 398..555, y 69..343; a few pixels in.
TEST_F(CRTMenuTest, ThePanelsLeaveTheTuningPictureInSight)
{
    if (!Ready())
        return;
    // The tube is turned off so that the frame's place in the window matches the mapping given
    // above the test.
    game->GetSettings().crtSim = false;
    OnCRTSimChanged();
    NMesh* back = game->GetRenderObjects().quads[PIPELINE_QUAD_TUNER_BACK].mesh;
    NMesh* ball = game->GetRenderObjects().quads[PIPELINE_QUAD_TUNER_BALL].mesh;
    // The static changes every frame and the ball moves with the clock.
    const auto draw = [&](bool picture) {
        game->GetRenderObjects().quads[PIPELINE_QUAD_STATIC].mesh->visible = false;
        // Only the back quad follows the argument. The ball is always hidden because it moves with
        // the clock.
        back->visible = picture;
        ball->visible = false;
        Frame();
        game->SetTitleFade(1.0f);
        DrawFrame();
        // This reads the window itself and not the clean frame, so any panel or row drawn over the
        // picture would show up.
        return rendertest::ReadWindow(640, 480);
    };
    // A page on top shades the frame a few steps differently; a panel or a
    // row over the picture changes it far more.
    const auto differing = [](const rendertest::Picture& a, const rendertest::Picture& b) {
        // Counts the pixels that are more than 8 apart. The box is 149 x 266 pixels, four pixels
        // inside the picture's place on each side, so edge pixels that are only partly covered are
        // left out.
        int count = 0;
        for (int y = 73; y < 339; ++y) {
            for (int x = 402; x < 551; ++x)
                count += rendertest::Near(a.At(x, y), b.At(x, y), 8) ? 0 : 1;
        }
        return count;
    };
    const rendertest::Picture without = draw(false);
    const rendertest::Picture alone = draw(true);
    // More than half of the box's 39634 pixels must change when the picture is drawn, or the box
    // is not looking at the picture.
    ASSERT_GT(differing(without, alone), 149 * 266 / 2) << "the picture lies where the test looks";

    OpenPage();
    const rendertest::Picture withPage = draw(true);
    EXPECT_EQ(differing(alone, withPage), 0) << "nothing of the page over the picture";
}

TEST_F(CRTMenuTest, TheBackdropFadesOnlyAsThePageComesAndGoes)
{
    if (!Ready())
        return;
    // The options page is opened first, so its own backdrop is what fades around the CRT page.
    NGameMenu* options = game->GetOptionsMenu();
    OpenSettled(options);
    // Over the attract static the composite's persistence follows the backdrop.
    NMaterial* composite = game->GetRenderObjects().quads[PIPELINE_QUAD_COMPOSITE].material;
    ASSERT_NE(composite, nullptr);
    game->GetRenderObjects().quads[PIPELINE_QUAD_STATIC].mesh->visible = true;
    // With the static shown over the options page, the persistence is 0.975 in the first three
    // parts and 1 in the fourth.
    rendertest::ExpectVector(Ask(*composite, "Tuning_Persistence").vectorValue, 0.975f, 0.975f, 0.975f, 1.0f);

    // Every frame of: the CRT page coming in, a tuner page coming and going,
    // the CRT page leaving.
    struct Seen {
        bool crtOnTop = false;
        bool tunerOnTop = false;
        MenuState state = MenuState_None;
        MenuNavigation direction = MenuNavigation_Forward;
        float menuOpacity = 0.0f;
        float backdrop = 0.0f;
    };
    std::vector<Seen> frames;
    // Steps frames of 0.02 seconds and records each one. The float loop counter makes 0.8 seconds
    // about 40 frames.
    const auto watch = [&](float seconds) {
        for (float run = 0.0f; run < seconds; run += 0.02f) {
            Frame(0.02f);
            Seen seen;
            seen.crtOnTop = dynamic_cast<QuorvaneCRTMenu*>(menus->GetTopMenu()) != nullptr;
            seen.tunerOnTop = dynamic_cast<CRTTunerMenu*>(menus->GetTopMenu()) != nullptr;
            seen.state = menus->GetTransitionState();
            seen.direction = menus->GetDirection();
            seen.menuOpacity = menus->GetMenuOpacity();
            seen.backdrop = menus->GetBackdropOpacity();
            frames.push_back(seen);
        }
    };
    QuorvaneCRTMenu* page = new QuorvaneCRTMenu();
    menus->OpenMenu(page, MenuNavigation_Forward);
    watch(0.8f);
    ASSERT_EQ(menus->GetTopMenu(), page);
    const NVec4 persistence = Ask(*composite, "Tuning_Persistence").vectorValue;
    const float pers = game->GetSettings().pers;
    const NVec4 colour = game->GetSettings().persColor;
    // While the page is on top, the persistence is the settings' persistence colour scaled by the
    // pers setting, part by part.
    rendertest::ExpectVector(persistence, colour.x * pers, colour.y * pers, colour.z * pers, colour.w * pers);
    page->SetSelection(IndexOf(*page, page->shapeButton));
    Tap(SDL_SCANCODE_RETURN);
    watch(0.8f);
    ASSERT_NE(dynamic_cast<CRTTunerMenu*>(menus->GetTopMenu()), nullptr);
    Tap(SDL_SCANCODE_ESCAPE);
    watch(0.8f);
    ASSERT_EQ(menus->GetTopMenu(), page);
    Tap(SDL_SCANCODE_ESCAPE);
    watch(0.8f);
    ASSERT_EQ(menus->GetTopMenu(), options);

    int fadingAway = 0, fadingBack = 0, tunerFrames = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Seen& seen = frames[i];
        SCOPED_TRACE(i);
        // With a tuner page on top there is no backdrop at all.
        if (seen.tunerOnTop) {
            EXPECT_FLOAT_EQ(seen.backdrop, 0.0f);
            ++tunerFrames;
        } else if (seen.crtOnTop) {
            const bool comingIn = seen.state == MenuState_FadingIn && seen.direction == MenuNavigation_Forward;
            const bool goingBack = seen.state == MenuState_FadingOut && seen.direction == MenuNavigation_Back;
            // The backdrop is the complement of the menu's opacity, and only in two cases: fading
            // in forward or fading out back. For example, fading in with an opacity of 0.3 gives a
            // backdrop of 0.7. In every other state with the CRT page on top it is 0.
            EXPECT_FLOAT_EQ(seen.backdrop, comingIn || goingBack ? 1.0f - seen.menuOpacity : 0.0f)
                << "state " << seen.state << ", direction " << seen.direction;
            // Only frames in the middle of a fade are counted, so frames at either end of one
            // cannot meet the counts below.
            const bool between = seen.backdrop > 0.05f && seen.backdrop < 0.95f;
            fadingAway += comingIn && between ? 1 : 0;
            fadingBack += goingBack && between ? 1 : 0;
        } else {
            EXPECT_FLOAT_EQ(seen.backdrop, 1.0f) << "the options page's own";
        }
    }
    EXPECT_GE(fadingAway, 3) << "the options page's backdrop fades out as the page comes in";
    EXPECT_GE(fadingBack, 3) << "and back as the player returns";
    EXPECT_GE(tunerFrames, 10);
}

TEST_F(CRTMenuTest, YesResetsEveryTunerSettingAndNothingElse)
{
    if (!Ready())
        return;
    // The lookup's texels are taken before any change, as the reference for the defaults.
    const std::vector<uint8_t> defaultLookup = LookupTexels();
    ASSERT_FALSE(defaultLookup.empty());
    NCamera* camera = game->GetCamera();
    ASSERT_NE(camera, nullptr);
    const NMesh* monitor = game->GetRenderObjects().quads[PIPELINE_QUAD_MONITOR].mesh;
    ASSERT_NE(monitor, nullptr);

    // Changes at least one variable in each section the reset covers: the unsectioned field of
    // view, CRT, NTSC and Lighting. The persistence colour is set straight through the settings.
    const auto change = [&] {
        SetSetting(nullptr, "FOV", "50");
        SetSetting("CRT", "Overscan", "1.5");
        SetSetting("CRT", "Bloom", "1");
        game->GetSettings().persColor = NVec4(0.1f, 0.2f, 0.3f, 0.4f);
        SetSetting("NTSC", "Tint", "1");
        SetSetting("NTSC", "QScalar", "3");
        SetSetting("Lighting", "ShowBorder", "false");
        SetSetting("Lighting", "LightPosY", "4");
    };
    const auto expectChanged = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_FLOAT_EQ(Float(nullptr, "FOV"), 50.0f);
        EXPECT_FLOAT_EQ(game->GetSettings().overscan, 1.5f);
        EXPECT_FLOAT_EQ(game->GetSettings().persColor.x, 0.1f);
        EXPECT_FLOAT_EQ(game->GetSettings().tint, 1.0f);
        EXPECT_FALSE(game->GetSettings().showBorder);
        EXPECT_FALSE(monitor->visible);
        EXPECT_NE(LookupTexels(), defaultLookup);
    };
    // What the reset leaves alone.
    SetSetting("Video", "BloomDown", "0.5");
    SetSetting("Video", "BloomUp", "0.75");
    SetSetting("Anaglyph", "Desaturation", "0.25");
    SetSetting("Anaglyph", "EyeSwap", "true");
    change();
    expectChanged("changed");

    QuorvaneCRTMenu* page = OpenPage();
    struct Answer {
        const char* what;
        int key;
        int32_t selection;  // -1: as the question opens (on Cancel)
    };
    // The four answers that must keep every change. The question has No at index 1 and Cancel at
    // index 2, and a selection of -1 leaves the question on its opening answer.
    const Answer keeping[] = {
        {"No", SDL_SCANCODE_RETURN, 1},
        {"Cancel", SDL_SCANCODE_RETURN, 2},
        {"accept on the opening answer", SDL_SCANCODE_RETURN, -1},
        {"back", SDL_SCANCODE_ESCAPE, -1},
    };
    for (const Answer& answer : keeping) {
        SCOPED_TRACE(answer.what);
        Accept(*page, page->resetButton);
        NGameMenu* question = menus->GetTopMenu();
        ASSERT_NE(dynamic_cast<NoBackdropConfirmationMenu*>(question), nullptr);
        EXPECT_EQ(question->selectedIndex, 2) << "on Cancel";
        // The question is opened without a backdrop behind it.
        EXPECT_FLOAT_EQ(menus->GetBackdropOpacity(), 0.0f);
        if (answer.selection >= 0)
            question->SetSelection(answer.selection);
        Tap(answer.key);
        Settle();
        ASSERT_EQ(menus->GetTopMenu(), page);
        expectChanged(answer.what);
    }

    Accept(*page, page->resetButton);
    // Index 0 of the question is Yes.
    menus->GetTopMenu()->SetSelection(0);
    Tap(SDL_SCANCODE_RETURN);
    Settle();
    ASSERT_EQ(menus->GetTopMenu(), page) << "the page stays";
    EXPECT_FLOAT_EQ(Float(nullptr, "FOV"), 30.0f);
    EXPECT_NEAR(camera->position.x, -3.7320507f, 1e-5f) << "the camera followed";
    // Each section must have more than two variables, so that an empty or missing section cannot
    // pass. None of its variables may be left marked as changed.
    for (const char* section : {"CRT", "NTSC", "Lighting"}) {
        const NConfigFile::ConfigVariableSet& variables = NConfigFile::FindSection(NHashedString(section));
        EXPECT_GT(variables.variables.count, 2u);
        for (uint32_t i = 0; i < variables.variables.count; ++i)
            EXPECT_FALSE(variables.variables[i].Changed()) << section << " " << variables.variables[i].name.GetString();
    }
    // The persistence colour is set through the settings rather than by a config write, so it is
    // checked on its own.
    rendertest::ExpectVector(game->GetSettings().persColor, 1.0f, 0.75f, 0.6f, 0.0f);
    EXPECT_TRUE(game->GetSettings().showBorder);
    EXPECT_TRUE(monitor->visible) << "its callback ran";
    EXPECT_EQ(LookupTexels(), defaultLookup) << "the lookup rebuilt from the defaults";
    EXPECT_TRUE(game->GetSettings().crtSim);
    EXPECT_TRUE(page->crtSim);
    EXPECT_FLOAT_EQ(Float("Video", "BloomDown"), 0.5f);
    EXPECT_FLOAT_EQ(Float("Video", "BloomUp"), 0.75f);
    EXPECT_FLOAT_EQ(Float("Anaglyph", "Desaturation"), 0.25f);
    EXPECT_TRUE(game->GetSettings().eyeSwap);
}

// The page without the render pipeline's tuner quads: it skips them.
class CRTMenuWithoutPipelineTest : public apptest::QuorvaneGameTest {};

// Only the config variables are registered, and the tuner quad's mesh is null, so the page runs
// with no tuner quads to show or hide.
TEST_F(CRTMenuWithoutPipelineTest, ThePageOpensAndClosesCleanly)
{
    game->registerConfigVars();
    ASSERT_EQ(game->GetRenderObjects().quads[PIPELINE_QUAD_TUNER_BACK].mesh, nullptr);
    NMenuMgr* menus = NMenuMgr::GetInstance();
    QuorvaneCRTMenu* page = new QuorvaneCRTMenu();
    // The flag is set at construction even though there is no picture to show.
    EXPECT_TRUE(game->GetRenderObjects().crtMenuOpen);
    menus->OpenMenu(page, MenuNavigation_Forward);
    float now = 0.0f;
    // Each Update call moves the clock on by a whole second, so three calls finish the opening.
    for (int i = 0; i < 3; ++i)
        menus->Update(now += 1.0f);
    ASSERT_EQ(menus->GetTopMenu(), page);
    int back = MenuEvent_Back;
    // A Back event closes the page, and three more updates finish the closing before the stack is
    // checked.
    menus->SendMenuEvent(&back, nullptr);
    for (int i = 0; i < 3; ++i)
        menus->Update(now += 1.0f);
    EXPECT_EQ(menus->GetStackSize(), 0u);
    EXPECT_FALSE(game->GetRenderObjects().crtMenuOpen);
    // The manager is a singleton made by GetInstance, and it is destroyed here at the end.
    NMenuMgr::DestroyInstance();
}

}  // namespace
