// The three CRT tuner pages with the real game object, its render pipeline
// and the fixture's strings: every row's binding, place, format, range, step
// and snap points as registered, the value one step writes, the live preview
// of the NTSC lookup and the screen material, the description label, and
// the way back to the CRT page without a backdrop.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/menus/MenuQuads.h"
#include "engine/menus/MenuSlider.h"
#include "engine/renderer/Texture.h"
#include "engine/shell/ConfigFile.h"
#include "game/menus/CRTMenu.h"
#include "game/menus/CRTTunerMenus.h"
#include "game/menus/tests/MenuGameTestSupport.h"

namespace {

using materialtest::Ask;
using namespace menugametest;

// The values double as indices: Sliders(*pages[row.page]) uses them to pick the page in the order
// Shape, Color, Lighting.
enum Page { Shape, Color, Lighting };

// One tuner row as registered. The decimals are either 2 or 3 and choose the value format;
// extraSnap is a value in the variable's own units, not a fraction.
struct Row {
    Page page;
    int index;            // on its page
    const char* section;  // null: unsectioned
    const char* key;
    int decimals;
    float extraSnap;  // NAN: none
};

// clang-format off
const Row kRows[] = {
    {Shape, 0,  nullptr,    "FOV",              2, NAN},
    {Shape, 1,  "CRT",      "Overscan",         3, NAN},
    {Shape, 2,  "CRT",      "Barrel",           2, 0.0f},
    {Shape, 3,  "CRT",      "PixelAspectRatio", 2, 1.0f},
    {Color, 0,  "CRT",      "ScanOpacity",      2, NAN},
    {Color, 1,  "CRT",      "ScanBright",       2, NAN},
    {Color, 2,  "CRT",      "NTSC",             2, NAN},
    {Color, 3,  "CRT",      "NTSCBlend",        2, NAN},
    {Color, 4,  "CRT",      "Sharp",            2, NAN},
    {Color, 5,  "CRT",      "Pers",             2, NAN},
    {Color, 6,  "CRT",      "Bleed",            2, NAN},
    {Color, 7,  "CRT",      "NTSCLUTBlend",     2, NAN},
    {Color, 8,  "NTSC",     "Tint",             2, NAN},
    {Color, 9,  "NTSC",     "IScalar",          2, NAN},
    {Color, 10, "NTSC",     "QScalar",          2, NAN},
    {Color, 11, "CRT",      "Sat",              2, 1.0f},
    {Lighting, 0,  "Lighting", "LightPosX",        2, NAN},
    {Lighting, 1,  "Lighting", "LightPosY",        2, NAN},
    {Lighting, 2,  "Lighting", "DiffuseLight",     2, NAN},
    {Lighting, 3,  "Lighting", "SpecularLight",    2, NAN},
    {Lighting, 4,  "Lighting", "SpecularPower",    2, NAN},
    {Lighting, 5,  "Lighting", "FresnelLight",     2, NAN},
    {Lighting, 6,  "Lighting", "BorderBrightness", 2, NAN},
    {Lighting, 7,  "CRT",      "Dim",              2, NAN},
    {Lighting, 8,  "CRT",      "Refl",             2, NAN},
    {Lighting, 9,  "CRT",      "Bloom",            2, NAN},
    {Lighting, 10, "CRT",      "BloomPower",       2, NAN},
};
// clang-format on

NHashedString SectionOf(const Row& row) { return row.section != nullptr ? NHashedString(row.section) : NHashedString(); }

// The variable's current value, read straight from the config and not from the slider.
float Value(const Row& row) { return NConfigFile::GetFloat(SectionOf(row), NHashedString(row.key)); }

// The page is built but not opened, so the caller owns it until it is handed to the menu manager.
CRTTunerMenu* NewPage(Page page)
{
    CRTTunerMenu* menu = nullptr;
    if (page == Shape)
        menu = new CRTTunerMenu_Shape();
    else if (page == Color)
        menu = new CRTTunerMenu_Color();
    else
        menu = new CRTTunerMenu_Lighting();
    // BuildPage creates the widgets, and the layout test reads the sliders straight after this,
    // without ever opening the page.
    menu->BuildPage();
    return menu;
}

// Snap points are stored as fractions of the range, and a match within 1e-6 counts.
bool HasSnap(const NMenuSlider& slider, float fraction)
{
    for (uint32_t i = 0; i < slider.snapPoints.count; ++i) {
        if (std::fabs(slider.snapPoints[i] - fraction) < 1e-6f)
            return true;
    }
    return false;
}

// The knob's place for a value, menu units.
float TrackX(NMenuSlider& slider, float value)
{
    // The knob's centre travels from left + knob / 2 to left + width - knob / 2. For example, with
    // left 0, width 200 and a knob of 20, the halfway value lands at 10 + 0.5 * 180 = 100.
    const float knob = slider.GetKnobWidth();
    const float fraction = (value - slider.minimum) / (slider.maximum - slider.minimum);
    return slider.left + knob * 0.5f + fraction * (slider.width - knob);
}

class CRTTunerMenusTest : public OptionPageTest {
protected:

    CRTTunerMenu* OpenTuner(Page page)
    {
        CRTTunerMenu* menu = NewPage(page);
        OpenSettled(menu);
        return menu;
    }

    // Each page opened in turn, the test run for each of its rows (with the
    // row's slider), then the page closed by back.
    template <class Test>
    void ForEachRowOnItsPage(Test test)
    {
        for (Page pageKind : {Shape, Color, Lighting}) {
            CRTTunerMenu* page = OpenTuner(pageKind);
            // The sliders are collected once per page, in order, so row.index picks the row's
            // slider straight from the list.
            const std::vector<NConfigSlider*> sliders = Sliders(*page);
            for (const Row& row : kRows) {
                if (row.page != pageKind)
                    continue;
                SCOPED_TRACE(row.key);
                test(page, row, sliders[size_t(row.index)]);
            }
            // Escape closes each page before the next one opens.
            Tap(SDL_SCANCODE_ESCAPE);
            Settle();
        }
    }
};

TEST_F(CRTTunerMenusTest, EveryRowIsBoundPlacedAndSteppedAsRegistered)
{
    if (!Ready())
        return;
    // These pages are never opened, so unique_ptr deletes them at the end of the test.
    std::unique_ptr<CRTTunerMenu> pages[] = {std::unique_ptr<CRTTunerMenu>(NewPage(Shape)),
                                             std::unique_ptr<CRTTunerMenu>(NewPage(Color)),
                                             std::unique_ptr<CRTTunerMenu>(NewPage(Lighting))};
    // The counts match the rows listed in kRows for each page: 4 for Shape, 12 for Color and 11
    // for Lighting.
    const size_t rowCounts[] = {4, 12, 11};
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(Sliders(*pages[page]).size(), rowCounts[page]) << page;

    for (const Row& row : kRows) {
        SCOPED_TRACE(row.key);
        NConfigSlider& slider = *Sliders(*pages[row.page])[size_t(row.index)];
        EXPECT_EQ(slider.configSection, SectionOf(row));
        EXPECT_EQ(slider.configKey, NHashedString(row.key));
        EXPECT_FLOAT_EQ(slider.anchorX, 160.0f);
        // Rows are 28 apart from y 64, so the Color page's row 11 sits at 372.
        EXPECT_FLOAT_EQ(slider.anchorY, 64.0f + 28.0f * float(row.index));
        EXPECT_STREQ(slider.valueFormat.c_str(), row.decimals == 3 ? "%.3f" : "%.2f");
        float step = 0.0f, minimum = 0.0f, maximum = 0.0f, defaultValue = 0.0f, current = 0.0f;
        NConfigFile::GetRange(SectionOf(row), NHashedString(row.key), step, minimum, maximum, defaultValue, current);
        ASSERT_GT(step, 0.0f) << "registered with a range";
        EXPECT_FLOAT_EQ(slider.minimum, minimum);
        EXPECT_FLOAT_EQ(slider.maximum, maximum);
        // One step as a fraction of the range. For example, a step of 0.05 over a range of 0 to 2
        // gives 0.025.
        EXPECT_FLOAT_EQ(slider.stepFraction, step / (maximum - minimum));
        // The default's snap point is a fraction of the range. For example, a default of 1 in a
        // range of 0 to 2 gives 0.5.
        EXPECT_TRUE(HasSnap(slider, (defaultValue - minimum) / (maximum - minimum))) << "at the default";
        if (!std::isnan(row.extraSnap)) {
            EXPECT_TRUE(HasSnap(slider, (row.extraSnap - minimum) / (maximum - minimum))) << "the extra snap";
            // With an extra snap there are exactly two snap points, and without one there is only
            // the default's.
            EXPECT_EQ(slider.snapPoints.count, 2u);
        } else {
            EXPECT_EQ(slider.snapPoints.count, 1u);
        }
        EXPECT_EQ(slider.descriptionLabel, pages[row.page]->widgets[1]);
    }
    // The field of view is still at 30 after all three pages are built.
    EXPECT_FLOAT_EQ(NConfigFile::GetFloat(NHashedString(), NHashedString("FOV")), 30.0f) << "building writes nothing";
    // The Shape page's names come from the fixture.
    EXPECT_STREQ(Sliders(*pages[Shape])[3]->labelText.c_str(), "par");
}

TEST_F(CRTTunerMenusTest, AStepWritesTheValueAsTheFormatPrintsIt)
{
    if (!Ready())
        return;
    NGameMenu* below = menus->GetTopMenu();
    ForEachRowOnItsPage([&](CRTTunerMenu* page, const Row& row, NConfigSlider* slider) {
        page->SetSelection(IndexOf(*page, slider));
        // Right, or left from a default at the top of the range.
        const float before = Value(row);
        // A default at the top of the range has no room to step right, so that row is stepped left
        // instead.
        const bool atTop = before >= slider->maximum;
        Tap(atTop ? SDL_SCANCODE_LEFT : SDL_SCANCODE_RIGHT);
        const float after = Value(row);
        EXPECT_TRUE(atTop ? after < before : after > before) << before << " to " << after;
        // Stored as the value label shows it, with the format's decimals.
        const std::string shown = slider->valueLabel->text.c_str();
        // The stored value must equal the label's text when parsed, so what is stored is the
        // rounded value that is shown.
        EXPECT_FLOAT_EQ(after, std::strtof(shown.c_str(), nullptr)) << shown;
        const size_t point = shown.find('.');
        ASSERT_NE(point, std::string::npos);
        EXPECT_EQ(shown.size() - point - 1, size_t(row.decimals)) << shown;
        const float scale = row.decimals == 3 ? 1000.0f : 100.0f;
        // The value sits on whole hundredths or thousandths. For example, 0.35 * 100 is 35 within
        // 0.01.
        EXPECT_NEAR(after * scale, std::round(after * scale), 1e-2f);
    });
    EXPECT_EQ(menus->GetTopMenu(), below) << "back closes a tuner page";
    // The field of view is the unsectioned variable; there is none under "CRT".
    EXPECT_GT(NConfigFile::GetFloat(NHashedString(), NHashedString("FOV")), 30.0f);
    EXPECT_FALSE(NConfigFile::HasVariable(NHashedString("CRT"), NHashedString("FOV")));
}

TEST_F(CRTTunerMenusTest, KnobsStickToTheDefaultsAndTheExtraSnaps)
{
    if (!Ready())
        return;
    ForEachRowOnItsPage([&](CRTTunerMenu*, const Row& row, NConfigSlider* rowSlider) {
        NConfigSlider& slider = *rowSlider;
        float step = 0.0f, minimum = 0.0f, maximum = 0.0f, defaultValue = 0.0f, current = 0.0f;
        NConfigFile::GetRange(SectionOf(row), NHashedString(row.key), step, minimum, maximum, defaultValue,
                              current);
        // The clicks land one hundredth of the range to either side of the target, close enough
        // for the knob to snap.
        const float nearby = 0.01f * (maximum - minimum);
        const float centreY = slider.top + slider.height * 0.5f;
        std::vector<float> targets = {defaultValue};
        if (!std::isnan(row.extraSnap))
            targets.push_back(row.extraSnap);
        for (float target : targets) {
            char printed[16];
            // The target is printed with the row's own format, so the expected value is the target
            // rounded the way the slider stores it.
            std::snprintf(printed, sizeof(printed), row.decimals == 3 ? "%.3f" : "%.2f", double(target));
            for (float off : {nearby, -nearby}) {
                Click(TrackX(slider, target + off), centreY);
                EXPECT_FLOAT_EQ(Value(row), std::strtof(printed, nullptr)) << target << " from " << off;
            }
        }
    });
}

TEST_F(CRTTunerMenusTest, TintRebuildsTheLookupAndTheScreenFollowsOverscanAndAspect)
{
    if (!Ready())
        return;
    NMaterial* screen = game->GetRenderObjects().quads[PIPELINE_QUAD_SCREEN].material;
    ASSERT_NE(screen, nullptr);

    CRTTunerMenu* color = OpenTuner(Color);
    const std::vector<uint8_t> before = LookupTexels();
    ASSERT_FALSE(before.empty());
    // Color row 8 is Tint.
    color->SetSelection(IndexOf(*color, Sliders(*color)[8]));
    Tap(SDL_SCANCODE_RIGHT);
    EXPECT_NE(LookupTexels(), before) << "a step on \"Tint\" rebuilt the lookup at once";
    Tap(SDL_SCANCODE_ESCAPE);
    Settle();

    CRTTunerMenu* shape = OpenTuner(Shape);
    const float overscan = Ask(*screen, "Tuning_Overscan").floatValue;
    // Shape row 1 is Overscan. The material is read back only after a frame is drawn, which is
    // when the change reaches it.
    shape->SetSelection(IndexOf(*shape, Sliders(*shape)[1]));
    Tap(SDL_SCANCODE_RIGHT);
    DrawFrame();
    EXPECT_LT(Ask(*screen, "Tuning_Overscan").floatValue, overscan) << "a larger overscan magnifies";
    const NVec4 uvScalar = Ask(*screen, "UVScalar").vectorValue;
    // Shape row 3 is PixelAspectRatio.
    shape->SetSelection(IndexOf(*shape, Sliders(*shape)[3]));
    Tap(SDL_SCANCODE_RIGHT);
    DrawFrame();
    EXPECT_GT(Ask(*screen, "UVScalar").vectorValue.y, uvScalar.y) << "the pixel aspect";
}

TEST_F(CRTTunerMenusTest, TheDescriptionFollowsTheSelectedRowAndBackReturns)
{
    if (!Ready())
        return;
    QuorvaneCRTMenu* crt = new QuorvaneCRTMenu();
    OpenSettled(crt);
    crt->SetSelection(IndexOf(*crt, crt->shapeButton));
    Tap(SDL_SCANCODE_RETURN);
    // Records the backdrop over 20 frames of 0.05 seconds, one second in all, for the opening here
    // and for each return below. Every recorded frame must show no backdrop.
    std::vector<float> backdrop;
    for (int i = 0; i < 20; ++i) {
        Frame(0.05f);
        backdrop.push_back(menus->GetBackdropOpacity());
    }
    CRTTunerMenu_Shape* page = dynamic_cast<CRTTunerMenu_Shape*>(menus->GetTopMenu());
    ASSERT_NE(page, nullptr) << "accept on Shape opened its page";
    const NMenuButton& back = *page->widgets[0];
    // Back is anchored at the top left and the description at the top right, on the same y of 656.
    EXPECT_EQ(back.alignment, MenuAlign_TopLeft);
    EXPECT_FLOAT_EQ(back.anchorX, 64.0f);
    EXPECT_FLOAT_EQ(back.anchorY, 656.0f);
    const NMenuButton& description = *page->widgets[1];
    EXPECT_EQ(description.alignment, MenuAlign_TopRight);
    EXPECT_FLOAT_EQ(description.anchorX, 960.0f);
    EXPECT_FLOAT_EQ(description.anchorY, 656.0f);
    EXPECT_EQ(page->selectedIndex, 0);
    // Three lines with one space each, so the label has its full height before any row is
    // selected.
    EXPECT_EQ(Text(description), " \n \n ") << "blank on opening";
    // The bottom panel, and one behind the slider rows, every row's texts
    // on it and the panel inside the menu space.
    ASSERT_EQ(page->underlays.count, 2u);
    EXPECT_GE(page->underlays[0]->width, 960.0f);
    const NMenuUnderlay& rows = *page->underlays[1];
    EXPECT_GE(rows.left, 0.0f);
    // The rows' panel ends above the top of the bottom panel, so the two do not overlap.
    EXPECT_LT(rows.top + rows.height, page->underlays[0]->top);
    for (uint32_t i = 2; i < page->widgets.count; ++i) {
        const NMenuButton& part = *page->widgets[i];
        EXPECT_TRUE(part.left >= rows.left && part.left + part.width <= rows.left + rows.width &&
                    part.top >= rows.top && part.top + part.height <= rows.top + rows.height)
            << i;
    }

    // Down from Back (at the bottom) wraps to the top row.
    Tap(SDL_SCANCODE_DOWN);
    EXPECT_EQ(page->GetSelectedWidget(), Sliders(*page)[0]);
    EXPECT_EQ(Text(description), "Field\nof view");
    // Two more steps down reach row 2, which is Barrel.
    Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Text(description), "Barrel\ndistortion\nof the tube");
    page->SetSelection(0);
    EXPECT_EQ(Text(description), "Barrel\ndistortion\nof the tube") << "kept with Back selected";

    // Return is tried first, on Back; then, with the CRT page on top again, the Color page is
    // opened so that Escape can be tried on it too.
    for (int key : {SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE}) {
        SCOPED_TRACE(key);
        if (menus->GetTopMenu() == crt) {
            crt->SetSelection(IndexOf(*crt, crt->colorButton));
            Tap(SDL_SCANCODE_RETURN);
            Settle();
            ASSERT_NE(dynamic_cast<CRTTunerMenu_Color*>(menus->GetTopMenu()), nullptr);
        }
        menus->GetTopMenu()->SetSelection(0);
        Tap(key);
        for (int i = 0; i < 20; ++i) {
            Frame(0.05f);
            backdrop.push_back(menus->GetBackdropOpacity());
        }
        EXPECT_EQ(menus->GetTopMenu(), crt);
    }
    for (size_t i = 0; i < backdrop.size(); ++i)
        EXPECT_FLOAT_EQ(backdrop[i], 0.0f) << "frame " << i;
}

}  // namespace
