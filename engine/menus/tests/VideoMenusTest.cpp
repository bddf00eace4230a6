// The video, audio, mouse and brightness pages on the real menu manager and
// game object: the resolution label and where the resolution spinner starts,
// what the spinners do, the question asked when the page is left after a
// change and what each answer does, the display flags Yes applies; the
// settings panels, their value formats and what accept and back do.

#include <cmath>
#include <functional>
#include <string>

#include "engine/foundation/Core.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/MenuSlider.h"
#include "engine/menus/MenuQuads.h"
#include "engine/menus/VideoMenus.h"
#include "engine/menus/tests/MenuTestSupport.h"
#include "engine/shell/ConfigFile.h"

namespace {

using menutest::MenuTest;
using menutest::WidgetFontTest;

// Exact ratios print reduced (1280x1024 divides by 256 to 5:4); 1366x768 and 1360x768, near 16:9
// but not equal to it, print it with a tilde; 1366x767, which does not reduce, prints its own two
// numbers.
TEST(ResolutionLabel, ShowsTheSizeAndItsRatio)
{
    const struct {
        uint32_t width;
        uint32_t height;
        const char* text;
    } cases[] = {
        {1920, 1080, "< Size: 1920x1080 (16:9) >"},   {1280, 800, "< Size: 1280x800 (16:10) >"},
        {1680, 1050, "< Size: 1680x1050 (16:10) >"},  {1024, 768, "< Size: 1024x768 (4:3) >"},
        {1366, 768, "< Size: 1366x768 (~16:9) >"},    {1360, 768, "< Size: 1360x768 (~16:9) >"},
        {1280, 1024, "< Size: 1280x1024 (5:4) >"},    {1366, 767, "< Size: 1366x767 (1366:767) >"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(std::string(BuildResolutionLabel(NString("Size"), Res(row.width, row.height)).c_str()),
                  std::string(row.text));
    }
}

// An exact match gives its own index; otherwise the result is the last entry no wider and no
// taller than the size. A size under every entry falls back to 0, and one over every entry lands
// on the last.
TEST(ResolutionLabel, TheSpinnerStartsOnTheCurrentSizeOrTheLargestSmallerOne)
{
    NUtilVector<ScreenResolution> list;
    for (const ScreenResolution& entry : {Res(640, 480), Res(1024, 768), Res(1280, 720), Res(1280, 800),
                                          Res(1366, 768), Res(1920, 1080)})
        list.push(entry);
    const struct {
        int32_t width;
        int32_t height;
        int32_t index;
    } cases[] = {
        {1280, 800, 3},  {1920, 1080, 5}, {1300, 900, 3}, {1280, 760, 2},
        {1024, 700, 0},  {320, 200, 0},   {4000, 3000, 5},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(NDefaultVideoMenu::FindResolutionIndex(list, row.width, row.height), row.index)
            << row.width << "x" << row.height;
    }
    list.free();
}

// Every settings test starts from these values: the windowed size 1280x800 is index 2 of the
// four-entry list. fxaa and tate are set so that later checks can show Yes leaves them as they
// were.
class SettingsPageTest : public WidgetFontTest<MenuTest> {
protected:
    void SetUp() override
    {
        WidgetFontTest<MenuTest>::SetUp();
        for (const ScreenResolution& entry : {Res(640, 480), Res(1024, 768), Res(1280, 800), Res(1920, 1080)})
            game->screenResolutions.push(entry);
        game->widthWindowed = 1280;
        game->heightWindowed = 800;
        game->widthFullscreen = 1920;
        game->heightFullscreen = 1080;
        game->videoFlags.fullscreen = false;
        game->videoFlags.vsync = true;
        game->videoFlags.fxaa = 2;
        game->tate = 1;
    }

    // The page comes from the game object and is opened and shown before its index and labels are
    // read.
    NDefaultVideoMenu* OpenVideo()
    {
        NDefaultVideoMenu* page = static_cast<NDefaultVideoMenu*>(game->GetVideoMenu());
        OpenShown(page);
        return page;
    }

    std::string TextOf(const NGameMenu& page, uint32_t index) const { return page.widgets[index]->text.c_str(); }
};

TEST_F(SettingsPageTest, TheVideoPagesSpinnersStepWrapAndMarkTheChange)
{
    NDefaultVideoMenu* page = OpenVideo();
    // Index 0 is Back, 1 the resolution spinner, 2 windowing, 3 vertical sync and 4 the brightness
    // button, as the selections below use them.
    ASSERT_EQ(page->widgets.count, 5u);
    const NString label = GetMenuString(NHashedString("VideoMenu"), NHashedString("Resolution"));
    // The page is windowed, so it starts on the windowed size 1280x800, which is index 2 of the
    // fixture's list.
    EXPECT_EQ(page->resolutionIndex, 2);
    EXPECT_EQ(TextOf(*page, 1), BuildResolutionLabel(label, Res(1280, 800)).c_str());
    EXPECT_EQ(page->widgets[1]->kind, MenuButtonKind_HorizontalSpinner);

    // Accept on the resolution spinner does nothing at all.
    page->SetSelection(1);
    Send(MenuEvent_Accept);
    EXPECT_EQ(page->resolutionIndex, 2);
    EXPECT_FALSE(page->changes);
    // Right to the last, then round to the first; left round to the last.
    for (int expected : {3, 0}) {
        Send(MenuEvent_Right);
        EXPECT_EQ(page->resolutionIndex, expected);
    }
    EXPECT_TRUE(page->changes);
    Send(MenuEvent_Left);
    EXPECT_EQ(page->resolutionIndex, 3);
    EXPECT_EQ(TextOf(*page, 1), BuildResolutionLabel(label, Res(1920, 1080)).c_str());
    EXPECT_EQ(page->selectedIndex, 1) << "left and right never leave a spinner";

    // Windowing alternates on left, right and accept; vertical sync flips.
    page->SetSelection(2);
    // The mode flips between 0 and 1 on every key. Three flips from the windowed mode 0 leave mode
    // 1, which is why the label shows the string keyed Windowing1.
    for (int code : {MenuEvent_Left, MenuEvent_Right, MenuEvent_Accept}) {
        const int32_t before = page->windowingMode;
        Send(code);
        EXPECT_EQ(page->windowingMode, 1 - before) << code;
    }
    const NString windowing = GetMenuString(NHashedString("VideoMenu"), NHashedString("Windowing"));
    const NString mode = GetMenuString(NHashedString("VideoMenu"), NHashedString("Windowing1"));
    EXPECT_EQ(TextOf(*page, 2), std::string("< ") + windowing.c_str() + ": " + mode.c_str() + " >");
    page->SetSelection(3);
    for (int code : {MenuEvent_Left, MenuEvent_Accept, MenuEvent_Right}) {
        const bool before = page->vsync;
        Send(code);
        EXPECT_EQ(page->vsync, !before) << code;
    }
    // Nothing reached the game object.
    EXPECT_TRUE(game->videoFlags.vsync);
    EXPECT_FALSE(game->videoFlags.fullscreen);
    EXPECT_GE(page->underlays[0]->width, 960.0f);

    // Brightness leads to its page, over this one.
    page->SetSelection(4);
    Send(MenuEvent_Accept);
    Settle();
    EXPECT_NE(dynamic_cast<NDefaultBrightnessMenu*>(menus->GetTopMenu()), nullptr);
    // The stack holds the video page under the brightness page.
    EXPECT_EQ(menus->GetStackSize(), 2u);
}

TEST_F(SettingsPageTest, LeavingTheVideoPageAsksOnlyAfterAChange)
{
    // Untouched: back closes at once.
    NDefaultVideoMenu* page = OpenVideo();
    // With no change recorded, back skips the question and the stack empties at once.
    Send(MenuEvent_Back);
    Settle();
    EXPECT_TRUE(menus->IsEmpty());

    // Left or right on Back counts as a change although no value moved.
    page = OpenVideo();
    page->SetSelection(0);
    for (int code : {MenuEvent_Right, MenuEvent_Left}) {
        page->changes = false;
        Send(code);
        EXPECT_TRUE(page->changes) << code;
        EXPECT_EQ(page->selectedIndex, 0);
    }

    // Yes takes Answer_Yes, and No and Cancel the next two values; each is used directly as the
    // question's selection index.
    enum Answer { Yes = NDefaultConfirmationMenu::Answer_Yes, No, Cancel };
    // The first pass reuses the page still open from above, which was marked changed by the Back
    // row alone. Each later pass finds the stack empty and reopens the page.
    for (Answer answer : {Cancel, No, Yes}) {
        SCOPED_TRACE(answer);
        if (menus->IsEmpty()) {
            page = OpenVideo();
            page->SetSelection(1);
            // From index 2 this reaches index 3, 1920x1080, a real change for Yes to apply.
            Send(MenuEvent_Right);  // 1920 x 1080
        }
        page->SetSelection(0);
        Send(MenuEvent_Accept);
        Settle();
        NDefaultConfirmationMenu* question = dynamic_cast<NDefaultConfirmationMenu*>(menus->GetTopMenu());
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->hasCancel);
        // The question opens on Cancel, so a stray accept keeps the page.
        EXPECT_EQ(question->selectedIndex, NDefaultConfirmationMenu::Answer_Cancel);
        question->SetSelection(answer);
        Send(MenuEvent_Accept);
        Settle();
        // Cancel returns to the page with its changes kept. A second back asks again, and No there
        // closes the page without applying anything.
        if (answer == Cancel) {
            EXPECT_EQ(menus->GetTopMenu(), page) << "the page stays with its changes";
            EXPECT_TRUE(page->changes);
            Send(MenuEvent_Back);
            Settle();
            ASSERT_NE(dynamic_cast<NDefaultConfirmationMenu*>(menus->GetTopMenu()), nullptr) << "back asks too";
            menus->GetTopMenu()->SetSelection(NDefaultConfirmationMenu::Answer_No);
            Send(MenuEvent_Accept);
            Settle();
        }
        EXPECT_TRUE(menus->IsEmpty());
        if (answer == Yes) {
            // The page is windowed, so Yes writes the size to the windowed fields and not the
            // fullscreen ones.
            EXPECT_EQ(game->widthWindowed, 1920);
            EXPECT_EQ(game->heightWindowed, 1080);
        } else {
            EXPECT_EQ(game->widthWindowed, 1280) << "nothing applied";
        }
    }
}

TEST_F(SettingsPageTest, YesAppliesTheDisplayFlagsOfTheWindowingMode)
{
    const struct {
        int32_t mode;
        bool borderless;
        bool stretch;
        bool newFullscreen;
        bool newBorderless;
        bool newStretch;
    } cases[] = {
        {0, true, false, false, true, true},   {0, false, false, false, false, false},
        {0, false, true, false, false, true},  {1, true, false, true, false, false},
        {1, false, true, true, false, true},
    };
    for (const auto& row : cases) {
        // The trace number packs the row: for example mode 1, borderless, no stretch reads 110.
        SCOPED_TRACE(row.mode * 100 + row.borderless * 10 + row.stretch);
        game->videoFlags.fullscreen = false;
        game->videoFlags.fullscreenWindowed = row.borderless;
        game->videoFlags.fullscreenWindowedStretch = row.stretch;
        game->widthWindowed = 1280;
        game->heightWindowed = 800;
        NDefaultVideoMenu* page = OpenVideo();
        page->windowingMode = row.mode;
        page->vsync = false;
        page->resolutionIndex = 1;
        // Called directly, as the Yes answer would, so no question is opened.
        page->ApplyAndClose();
        Settle();
        EXPECT_TRUE(menus->IsEmpty());
        EXPECT_EQ(game->videoFlags.fullscreen, row.newFullscreen);
        EXPECT_EQ(game->videoFlags.fullscreenWindowed, row.newBorderless);
        EXPECT_EQ(game->videoFlags.fullscreenWindowedStretch, row.newStretch);
        EXPECT_FALSE(game->videoFlags.vsync);
        // Kept as they were.
        EXPECT_EQ(game->videoFlags.fxaa, 2);
        EXPECT_EQ(game->tate, 1);
        EXPECT_EQ(row.mode == 1 ? game->widthFullscreen : game->widthWindowed, 1024);
    }
}

// ---- Audio, mouse and brightness --------------------------------------------------------

struct SliderPageCase {
    // One case per slider page: the factory builds it, backY is the Back button's row, and
    // sliderRows gives each slider's row in menu units.
    const char* name;
    std::function<NGameMenu*(NBaseGame&)> make;
    float backY;
    std::vector<float> sliderRows;
    std::vector<std::string> values;  // the value labels as the page opens
};

class SliderPageTest : public SettingsPageTest {
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        // Clearing first leaves only what registerConfigVars registers and the three values set
        // below, whatever earlier tests wrote.
        NConfigFile::Clear();
        game->desktopWidth = 1920;
        game->desktopHeight = 1080;
        game->registerConfigVars();
        // Values that show the formats.
        NConfigFile::SetConfigFromText(NHashedString("Input"), NHashedString("MouseScalar"), "1.25");
        NConfigFile::SetConfigFromText(NHashedString("Video"), NHashedString("Brightness"), "-0.5");
        NConfigFile::SetConfigFromText(NHashedString("Audio"), NHashedString("MusicVolume"), "0.25");
    }

    void TearDown() override
    {
        SettingsPageTest::TearDown();
        // Cleared after teardown too, so the next test does not see these values.
        NConfigFile::Clear();
    }

    static std::vector<SliderPageCase> Cases()
    {
        return {
            {"audio", [](NBaseGame& g) { return g.GetAudioMenu(); }, 576.0f, {256.0f, 320.0f, 384.0f},
             {"0.70", "0.25", "0.70"}},
            {"mouse", [](NBaseGame& g) { return g.GetMouseControlsMenu(); }, 576.0f, {320.0f}, {"+1.25"}},
            {"brightness", [](NBaseGame& g) { return g.GetBrightnessMenu(); }, 672.0f, {608.0f}, {"-0.50"}},
        };
    }
};

TEST_F(SliderPageTest, EachPanelIsWideAndCentredAndItsValuesShowInTheirFormats)
{
    for (const SliderPageCase& row : Cases()) {
        SCOPED_TRACE(row.name);
        NGameMenu* page = row.make(*game);
        // Back comes first, then three widgets for each slider, with the slider itself at index 3
        // + 3i.
        ASSERT_EQ(page->widgets.count, 1 + 3 * row.sliderRows.size());
        EXPECT_EQ(page->widgets[0]->anchorX, 512.0f);
        EXPECT_EQ(page->widgets[0]->anchorY, row.backY);
        for (size_t i = 0; i < row.sliderRows.size(); ++i) {
            NConfigSlider* slider = dynamic_cast<NConfigSlider*>(page->widgets[uint32_t(3 + 3 * i)]);
            ASSERT_NE(slider, nullptr);
            EXPECT_EQ(slider->anchorX, 332.8f);
            EXPECT_EQ(slider->anchorY, row.sliderRows[i]);
            EXPECT_EQ(std::string(slider->valueLabel->text.c_str()), row.values[i]);
        }
        ASSERT_GE(page->underlays.count, 1u);
        const NMenuUnderlay* panel = page->underlays[0];
        EXPECT_GE(panel->width, 960.0f);
        // The panel must be at least 960 wide, centred on 512 within one unit, and still wide
        // enough for every widget.
        EXPECT_NEAR(panel->left + panel->width * 0.5f, 512.0f, 1.0f);
        // It still covers every widget.
        for (uint32_t i = 0; i < page->widgets.count; ++i) {
            EXPECT_LE(panel->left, page->widgets[i]->left) << i;
            EXPECT_GE(panel->left + panel->width, page->widgets[i]->left + page->widgets[i]->width) << i;
        }
        // The page was built but never opened on the manager, so the test deletes it itself.
        delete page;
    }
}

TEST_F(SliderPageTest, AcceptOnASliderKeepsThePageAndBackClosesIt)
{
    for (const SliderPageCase& row : Cases()) {
        for (int way = 0; way < 2; ++way) {
            SCOPED_TRACE(std::string(row.name) + (way == 0 ? " accept" : " back"));
            NGameMenu* page = row.make(*game);
            OpenShown(page);
            // Index 3 is the first slider. Accept and Right there adjust it but keep the page on
            // top.
            page->SetSelection(3);
            Send(MenuEvent_Accept);
            Send(MenuEvent_Right);
            Settle();
            EXPECT_EQ(menus->GetTopMenu(), page);
            // Pass 0 accepts on Back and pass 1 sends back; both must empty the stack.
            if (way == 0) {
                page->SetSelection(0);
                Send(MenuEvent_Accept);
            } else {
                Send(MenuEvent_Back);
            }
            Settle();
            EXPECT_TRUE(menus->IsEmpty());
        }
    }
    // The steps were written: the mouse speed moved up from 1.25.
    EXPECT_GT(game->mouseScalar, 1.25f);
}

TEST_F(SliderPageTest, TheCalibrationFrameStandsWhereThePictureIs)
{
    NDefaultBrightnessMenu* page = static_cast<NDefaultBrightnessMenu*>(game->GetBrightnessMenu());
    // Underlay 0 is the settings panel and underlay 1 is the calibration frame.
    ASSERT_EQ(page->underlays.count, 2u);
    const NMenuUnderlay* frame = page->underlays[1];
    EXPECT_FLOAT_EQ(frame->anchorX, 512.0f);
    EXPECT_NEAR(frame->anchorY, 268.8f, 1e-3f);
    EXPECT_NEAR(frame->height, 473.6f, 1e-3f);
    // Without a renderer there is no picture: the frame is its margin wide.
    EXPECT_EQ(page->calibrationQuad, nullptr);
    EXPECT_FLOAT_EQ(frame->width, 160.0f);
    delete page;
}

}  // namespace
