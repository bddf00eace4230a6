// The stock pages' parts on a real window and GL context with the engine's
// passes, content pack and menu font: the title page's fade value darkening
// the game's picture through the real pre-HUD pass, and a slider of the
// text-entry page drawn from the "ui" glyphs, its knob at either end.

#include <cstdlib>

#include "engine/menus/DialogMenus.h"
#include "engine/menus/MenuSlider.h"
#include "engine/menus/tests/MenuTestSupport.h"

namespace {

typedef menutest::MenuContentWindowTest StockPagesDrawTest;

TEST_F(StockPagesDrawTest, TheTitleFadeDarkensTheGamesPictureThroughThePreHUDPass)
{
    struct Case {
        float fade;
        int blue;
    };
    for (const Case& test : {Case{1.0f, 160}, Case{0.5f, 80}, Case{0.0f, 0}}) {
        SCOPED_TRACE(test.fade);
        game->SetTitleFade(test.fade);
        const auto pixels = DrawAt(0.0f);
        EXPECT_NEAR(Pixel(pixels, kWidth / 2, kHeight / 2)[2], test.blue, 2);
    }
    game->SetTitleFade(1.0f);
}

TEST_F(StockPagesDrawTest, ASliderIsItsTrackWithTheKnobWhereTheValueIs)
{
    NDefaultTextEntryMenu* page = static_cast<NDefaultTextEntryMenu*>(game->GetTextEntryMenu(false));
    NMenuSlider* slider = static_cast<NMenuSlider*>(page->widgets[page->widgets.count - 1]);
    ASSERT_EQ(slider->kind, MenuButtonKind_Slider);
    // Eight pieces of one line height at text size 1: a row of 448 units.
    EXPECT_FLOAT_EQ(slider->width, 448.0f);
    const float knob = slider->GetKnobWidth();
    EXPECT_FLOAT_EQ(knob, 28.0f) << "the knob piece is half a line height";
    menus->OpenMenu(page, MenuNavigation_Forward);
    menus->Update(0.0f);
    menus->Update(1.0f);
    ASSERT_EQ(menus->GetTransitionState(), MenuState_None);

    slider->SetValue(0.0f);
    const auto atStart = DrawAt(2.0f);
    slider->SetValue(1.0f);
    const auto atEnd = DrawAt(3.0f);

    const int left = PixelX(slider->left);
    const int right = PixelX(slider->left + slider->width);
    const int top = PixelY(slider->top);
    const int bottom = PixelY(slider->top + slider->height);
    const int knobPixels = PixelX(slider->left + knob) - left + 1;
    // The track lies on the panel: lit across its whole width in both.
    int litColumns = 0;
    int changedOutsideTheEnds = 0;
    int changedAtTheEnds = 0;
    for (int x = left; x < right; ++x) {
        bool lit = false;
        bool changed = false;
        for (int y = top; y < bottom; ++y) {
            const uint8_t* before = Pixel(atStart, x, y);
            const uint8_t* after = Pixel(atEnd, x, y);
            lit = lit || before[0] > 40;
            changed = changed || std::abs(int(before[0]) - int(after[0])) > 12;
        }
        litColumns += lit ? 1 : 0;
        const bool atAnEnd = x < left + knobPixels || x >= right - knobPixels;
        if (changed)
            (atAnEnd ? changedAtTheEnds : changedOutsideTheEnds) += 1;
    }
    EXPECT_GT(litColumns, (right - left) * 9 / 10);
    // Only where the knob left and where it came to.
    EXPECT_GT(changedAtTheEnds, knobPixels);
    EXPECT_EQ(changedOutsideTheEnds, 0);
}

}  // namespace
