// The anaglyph page with the real game object, its render pipeline and the
// fixture's strings: the layout with the sliders outside both panels, the
// description of the selected row, the mode that excludes the CRT
// simulation, the eye swap, the reset question's answers and the sliders'
// snap at 0.

#include <cmath>
#include <string>
#include <vector>

#include "engine/menus/MenuQuads.h"
#include "engine/menus/MenuSlider.h"
#include "engine/shell/ConfigFile.h"
#include "game/menus/AnaglyphMenu.h"
#include "game/menus/CRTMenu.h"
#include "game/menus/GameOptionsMenu.h"
#include "game/menus/QuorvaneAudioMenu.h"
#include "game/menus/NoBackdropConfirmationMenu.h"
#include "game/menus/tests/MenuGameTestSupport.h"

namespace {

using namespace menugametest;

// key is the config key under "Anaglyph"; defaultValue is what Reset must restore.
struct SliderRow {
    const char* key;
    float defaultValue;
    const char* name;  // the fixture's texts
    const char* description;
};

// Listed in the page's slider order: the tests pair sliders[i] with kSliders[i].
const SliderRow kSliders[] = {
    {"Desaturation", 0.875f, "desat", "Desaturation\nof both eyes"},
    {"Brightness", 0.5f, "bright", "Brightness"},
    {"RedTint", 0.0f, "red", "Red tint"},
    {"BlueTint", -0.25f, "blue", "Blue tint"},
    {"BackgroundDimming", 1.0f, "dim", "Dimming"},
};

float Anaglyph(const char* key) { return NConfigFile::GetFloat(NHashedString("Anaglyph"), NHashedString(key)); }

// Strict rectangle overlap rather than containment: any shared area counts, but edges that only
// touch do not. Asserting that a slider is not Inside a panel therefore rules out even partial
// overlap.
bool Inside(const NMenuUnderlay& panel, const NMenuButton& widget)
{
    return widget.left < panel.left + panel.width && widget.left + widget.width > panel.left &&
           widget.top < panel.top + panel.height && widget.top + widget.height > panel.top;
}

class AnaglyphMenuTest : public OptionPageTest {
protected:

    AnaglyphMenu* OpenPage()
    {
        AnaglyphMenu* page = new AnaglyphMenu();
        OpenSettled(page);
        return page;
    }

    bool StereoPassesOn()
    {
        NRenderPass* anaglyph = Pass("Anaglyph Pass");
        NRenderPass* clear3D = Pass("Clear Pass (3D)");
        EXPECT_NE(anaglyph, nullptr);
        EXPECT_NE(clear3D, nullptr);
        EXPECT_EQ(anaglyph->enabled, clear3D->enabled);
        return anaglyph->enabled;
    }
};

TEST_F(AnaglyphMenuTest, SpinnersAndResetInTheirPanelsAndTheSlidersOutside)
{
    if (!Ready())
        return;
    AnaglyphMenu* page = OpenPage();
    // Five fixed widgets, then three for each slider: the slider, its name label and its value
    // label, 20 in all.
    ASSERT_EQ(page->widgets.count, 5u + 5u * 3u);
    struct Expected {
        const char* id;
        float y;
        std::string text;
    };
    // Back, the two spinners, Reset and the blank description label, all centred at x 512.
    const Expected widgets[] = {
        {nullptr, 656.0f, "Back"},
        {"SpinnerButton_ANAGLYPH", 164.0f, "< Stereo: off >"},
        {"SpinnerButton_EYE_SWAP", 220.0f, "< Swap: off >"},
        {"ResetButton", 600.0f, "reset"},
        {nullptr, 544.0f, " "},
    };
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const NMenuButton& widget = *page->widgets[i];
        EXPECT_EQ(widget.id, widgets[i].id != nullptr ? NHashedString(widgets[i].id) : NHashedString());
        EXPECT_FLOAT_EQ(widget.anchorX, 512.0f);
        EXPECT_FLOAT_EQ(widget.anchorY, widgets[i].y);
        EXPECT_EQ(Text(widget), widgets[i].text);
    }
    EXPECT_EQ(page->widgets[1]->kind, MenuButtonKind_HorizontalSpinner);
    EXPECT_EQ(page->widgets[2]->kind, MenuButtonKind_HorizontalSpinner);
    EXPECT_EQ(page->widgets[3], page->resetButton);
    EXPECT_FALSE(page->widgets[4]->Selectable()) << "the description is a label";
    // The page opens with Back selected.
    EXPECT_EQ(page->selectedIndex, 0);

    // Three panels: the spinners', the lower one, and one behind the slider
    // rows, every row's texts on it.
    ASSERT_EQ(page->underlays.count, 3u);
    const NMenuUnderlay& upper = *page->underlays[0];
    const NMenuUnderlay& lower = *page->underlays[1];
    const NMenuUnderlay& rows = *page->underlays[2];
    EXPECT_FLOAT_EQ(lower.width, 960.0f);
    EXPECT_TRUE(Inside(upper, *page->widgets[1]) && Inside(upper, *page->widgets[2]));
    EXPECT_TRUE(Inside(lower, *page->widgets[0]) && Inside(lower, *page->widgets[3]));
    // Every widget from index 5 on lies wholly inside the rows' panel.
    for (uint32_t i = 5; i < page->widgets.count; ++i) {
        const NMenuButton& part = *page->widgets[i];
        EXPECT_TRUE(part.left >= rows.left && part.left + part.width <= rows.left + rows.width &&
                    part.top >= rows.top && part.top + part.height <= rows.top + rows.height)
            << i;
    }
    // The panels stack from top to bottom as upper, rows, lower, with a gap between each pair.
    EXPECT_LT(upper.top + upper.height, rows.top) << "the panels do not overlap";
    EXPECT_LT(rows.top + rows.height, lower.top);

    const std::vector<NConfigSlider*> sliders = Sliders(*page);
    ASSERT_EQ(sliders.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(kSliders[i].key);
        const NConfigSlider& slider = *sliders[i];
        EXPECT_EQ(slider.configSection, NHashedString("Anaglyph"));
        EXPECT_EQ(slider.configKey, NHashedString(kSliders[i].key));
        EXPECT_FLOAT_EQ(slider.anchorX, 400.0f);
        // The rows lie 28 apart from y 320: 320, 348, 376, 404 and 432.
        EXPECT_FLOAT_EQ(slider.anchorY, 320.0f + 28.0f * float(i));
        EXPECT_STREQ(slider.valueFormat.c_str(), "%.2f");
        EXPECT_STREQ(slider.labelText.c_str(), kSliders[i].name);
        // All five sliders write their descriptions into the single label at index 4.
        EXPECT_EQ(slider.descriptionLabel, page->widgets[4]);
        for (const NMenuButton* part : {static_cast<const NMenuButton*>(&slider),
                                        static_cast<const NMenuButton*>(slider.nameLabel),
                                        static_cast<const NMenuButton*>(slider.valueLabel)}) {
            EXPECT_FALSE(Inside(upper, *part));
            EXPECT_FALSE(Inside(lower, *part));
        }
    }
    // Selecting a slider shows its description, line breaks and all.
    page->SetSelection(IndexOf(*page, sliders[0]));
    EXPECT_EQ(Text(*page->widgets[4]), kSliders[0].description);
}

// Up from Back through every row to the mode, and down again: after each key
// the description is the selected slider's, and blank on every other row,
// also right after a slider (up onto the eye swap, down onto Reset).
TEST_F(AnaglyphMenuTest, TheDescriptionIsTheSelectedRowsAndBlankOffTheSliders)
{
    if (!Ready())
        return;
    AnaglyphMenu* page = OpenPage();
    const std::vector<NConfigSlider*> sliders = Sliders(*page);
    ASSERT_EQ(sliders.size(), 5u);
    const NMenuButton& description = *page->widgets[4];
    const auto expected = [&]() -> std::string {
        for (size_t i = 0; i < sliders.size(); ++i) {
            if (page->GetSelectedWidget() == sliders[i])
                return kSliders[i].description;
        }
        return " ";
    };
    std::vector<int32_t> walked;
    // Eight taps up, then eight down, recording the selected index and checking the description
    // after each tap.
    for (const int key : {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN}) {
        for (int row = 0; row < 8; ++row) {
            Tap(key);
            walked.push_back(page->selectedIndex);
            EXPECT_EQ(Text(description), expected()) << "row " << page->selectedIndex;
        }
    }
    // The walk crossed from the sliders onto the spinners and onto Reset.
    const auto crossed = [&](int32_t from, int32_t to) {
        // Looks for the pair as consecutive entries of the walk.
        for (size_t i = 1; i < walked.size(); ++i) {
            if (walked[i - 1] == from && walked[i] == to)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(crossed(IndexOf(*page, sliders[0]), 2)) << "up from the first slider onto the eye swap";
    EXPECT_TRUE(crossed(IndexOf(*page, sliders[4]), 3)) << "down from the last slider onto Reset";
}

TEST_F(AnaglyphMenuTest, ItsPanelsKeepTheEdgeMarginsOfTheOtherOptionPages)
{
    if (!Ready())
        return;
    // The nearest any panel of the neighbouring pages comes to the menu
    // space's top and bottom edge, menu units.
    constexpr float kMenuHeight = 768.0f;
    float topMargin = kMenuHeight;
    float bottomMargin = kMenuHeight;
    // top is the smallest distance of any panel from the top edge; bottom is the smallest gap
    // below any panel.
    const auto nearestEdges = [&](const NGameMenu& page, float& top, float& bottom) {
        top = bottom = kMenuHeight;
        for (uint32_t i = 0; i < page.underlays.count; ++i) {
            const NMenuUnderlay& panel = *page.underlays[i];
            top = std::fmin(top, panel.top);
            bottom = std::fmin(bottom, kMenuHeight - (panel.top + panel.height));
        }
    };
    // The other pages are only constructed, never opened, so their panels must exist straight
    // after construction. Each is deleted once measured.
    NGameMenu* others[] = {new QuorvaneCRTMenu(), new QuorvaneGameOptionsMenu(), new QuorvaneAudioMenu()};
    for (NGameMenu* other : others) {
        float top = 0.0f;
        float bottom = 0.0f;
        nearestEdges(*other, top, bottom);
        topMargin = std::fmin(topMargin, top);
        bottomMargin = std::fmin(bottomMargin, bottom);
        delete other;
    }
    // Checks that the reference margins mean something before the anaglyph page is held to them.
    ASSERT_GT(topMargin, 32.0f) << "the other pages leave a margin";
    ASSERT_GT(bottomMargin, 32.0f);

    AnaglyphMenu* page = OpenPage();
    float top = 0.0f;
    float bottom = 0.0f;
    nearestEdges(*page, top, bottom);
    EXPECT_GE(top, topMargin) << "the upper panel stands off the window's top";
    EXPECT_GE(bottom, bottomMargin) << "the lower panel stands off the window's bottom";
}

TEST_F(AnaglyphMenuTest, TheModeExcludesTheTubeAndTheEyeSwapOnlyStoresItsValue)
{
    if (!Ready())
        return;
    // The CRT simulation starts on, so the test can see the mode turn it off.
    ASSERT_TRUE(game->GetSettings().crtSim);
    AnaglyphMenu* page = OpenPage();
    NMenuButton& mode = *page->widgets[1];
    NMenuButton& swap = *page->widgets[2];
    EXPECT_FALSE(StereoPassesOn());

    // The eye swap while the mode is off: stored, nothing drawn differently
    // (the flat frame without the attract static, which changes every frame).
    const auto drawFrame = [&] {
        // The static quad is hidden before each frame, so the two pictures can be compared.
        game->GetRenderObjects().quads[PIPELINE_QUAD_STATIC].mesh->visible = false;
        DrawFrame();
        return rendertest::ReadTarget(*game->GetRenderObjects().cleanFrame);
    };
    const rendertest::Picture before = drawFrame();
    page->SetSelection(2);
    // Right on the eye swap turns it on in both the settings and the config.
    Tap(SDL_SCANCODE_RIGHT);
    EXPECT_TRUE(game->GetSettings().eyeSwap);
    EXPECT_TRUE(NConfigFile::GetBool(NHashedString("Anaglyph"), NHashedString("EyeSwap")));
    EXPECT_EQ(Text(swap), "< Swap: on >");
    EXPECT_FALSE(StereoPassesOn());
    // With the mode off, the swap must not change a single pixel.
    EXPECT_TRUE(drawFrame().rgba == before.rgba);
    Tap(SDL_SCANCODE_LEFT);
    EXPECT_FALSE(game->GetSettings().eyeSwap);

    // On: the tube goes off and the stereo passes on; off again leaves the tube off.
    page->SetSelection(1);
    // Left turns the mode on too, because the spinner has two states.
    Tap(SDL_SCANCODE_LEFT);
    EXPECT_TRUE(game->GetSettings().anaglyph3D);
    EXPECT_FALSE(game->GetSettings().crtSim);
    EXPECT_TRUE(StereoPassesOn());
    EXPECT_EQ(Text(mode), "< Stereo: on >");
    page->SetSelection(0);
    // Clicking the mode from Back moves the selection onto it and toggles it off; the tube stays
    // off.
    ClickHalf(mode, true);
    EXPECT_EQ(page->selectedIndex, 1);
    EXPECT_FALSE(game->GetSettings().anaglyph3D);
    EXPECT_FALSE(game->GetSettings().crtSim);
    EXPECT_FALSE(StereoPassesOn());
    EXPECT_EQ(Text(mode), "< Stereo: off >");
    // The other half of the swap also toggles, turning it on from off.
    ClickHalf(swap, false);
    EXPECT_TRUE(game->GetSettings().eyeSwap) << "a click on either half toggles";
}

TEST_F(AnaglyphMenuTest, YesResetsTheColoursAndLeavesForTheOptionsPage)
{
    if (!Ready())
        return;
    // The options page goes under the anaglyph page, so that closing the anaglyph page reveals it.
    NGameMenu* options = game->GetOptionsMenu();
    OpenSettled(options);
    ASSERT_TRUE(NConfigFile::SetConfigFromText(NHashedString("Video"), NHashedString("Anaglyph3D"), "true"));
    ASSERT_TRUE(NConfigFile::SetConfigFromText(NHashedString("Anaglyph"), NHashedString("EyeSwap"), "true"));
    const char* changed[] = {"0.1", "0.2", "0.3", "0.4", "0.5"};
    // The stored values become 0.1 to 0.5, away from every default.
    for (size_t i = 0; i < 5; ++i)
        ASSERT_TRUE(NConfigFile::SetConfigFromText(NHashedString("Anaglyph"), NHashedString(kSliders[i].key),
                                                   changed[i]));
    const auto expectChanged = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_TRUE(game->GetSettings().eyeSwap);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ(Anaglyph(kSliders[i].key), 0.1f * float(i + 1)) << kSliders[i].key;
    };

    AnaglyphMenu* page = OpenPage();
    // Index 1 (No) and index 2 (Cancel) both leave the page and every value as they were.
    for (int32_t answer : {1, 2}) {
        SCOPED_TRACE(answer == 1 ? "No" : "Cancel");
        page->SetSelection(3);
        Tap(SDL_SCANCODE_RETURN);
        Settle();
        NGameMenu* question = menus->GetTopMenu();
        ASSERT_NE(dynamic_cast<NoBackdropConfirmationMenu*>(question), nullptr);
        // The reset question draws no backdrop.
        EXPECT_FLOAT_EQ(menus->GetBackdropOpacity(), 0.0f);
        question->SetSelection(answer);
        Tap(SDL_SCANCODE_RETURN);
        Settle();
        ASSERT_EQ(menus->GetTopMenu(), page) << "the page stays";
        expectChanged("kept");
    }

    page->SetSelection(3);
    Tap(SDL_SCANCODE_RETURN);
    Settle();
    // Index 0 is Yes.
    menus->GetTopMenu()->SetSelection(0);
    Tap(SDL_SCANCODE_RETURN);
    Settle();
    EXPECT_EQ(menus->GetTopMenu(), options) << "the page closed behind the question";
    EXPECT_FALSE(game->GetSettings().eyeSwap);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(Anaglyph(kSliders[i].key), kSliders[i].defaultValue) << kSliders[i].key;
    // Reset restores the eye swap and the five sliders but not the mode.
    EXPECT_TRUE(game->GetSettings().anaglyph3D) << "the mode stays";
}

TEST_F(AnaglyphMenuTest, TheTintsStickToZero)
{
    if (!Ready())
        return;
    AnaglyphMenu* page = OpenPage();
    const std::vector<NConfigSlider*> sliders = Sliders(*page);
    // Rows 2 and 3, the red and blue tints.
    for (size_t row : {size_t(2), size_t(3)}) {
        SCOPED_TRACE(kSliders[row].key);
        NConfigSlider& slider = *sliders[row];
        const float knob = slider.GetKnobWidth();
        const float centreY = slider.top + slider.height * 0.5f;
        // Values -1 to 1: 0 is the middle of the track.
        for (float fraction : {0.51f, 0.49f}) {
            // The knob's centre travels from left + knob / 2 across width - knob. On the -1..1
            // range, 0.51 would give 0.02 and 0.49 would give -0.02, and both snap to 0.
            Click(slider.left + knob * 0.5f + fraction * (slider.width - knob), centreY);
            EXPECT_FLOAT_EQ(Anaglyph(kSliders[row].key), 0.0f) << fraction;
        }
        // 0.56 gives 0.12, beyond the snap, so the value stays above 0.1.
        Click(slider.left + knob * 0.5f + 0.56f * (slider.width - knob), centreY);
        EXPECT_GT(Anaglyph(kSliders[row].key), 0.1f) << "further off it does not";
    }
}

}  // namespace
