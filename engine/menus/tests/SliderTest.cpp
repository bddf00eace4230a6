// Sliders and configuration sliders: steps in fractions of the track, snap
// points ahead of a step, dragging past the ends, values written into their
// variable at the format's precision (and so into "Config.ini"), a row built
// without writing, a volume slider reaching the audio manager, and sliders
// with no track or no range keeping clear of division by zero.
//
// The widget font's track is eight pieces of one line height and its knob
// one line height: at text size 1 (line height 16, scale 3.5) the track is
// 448 units wide and the knob 56, an eighth of it.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/audio/AudioMgr.h"
#include "engine/menus/MenuSlider.h"
#include "engine/menus/tests/MenuTestSupport.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/tests/ConsoleTestSupport.h"

namespace {

using menutest::MenuTest;
using menutest::WidgetFontTest;

constexpr float kTrack = 448.0f;
constexpr float kKnob = 56.0f;
// One step of 5 % of the track, in value fractions.
constexpr float kStepFraction = 0.05f / 0.875f;
constexpr float kLeft = 100.0f;

class SliderTest : public WidgetFontTest<MenuTest> {
protected:
    void SetUp() override
    {
        WidgetFontTest<MenuTest>::SetUp();
        NConfigFile::Clear();
        changes = 0;
    }

    void TearDown() override
    {
        WidgetFontTest<MenuTest>::TearDown();
        NConfigFile::Clear();
    }

    template <class Slider>
    void Place(Slider& slider)
    {
        slider.SetFont(font);
        slider.SetTextSize(1.0f);
        slider.SetPosition(MenuAlign_MiddleLeft, kLeft, 384.0f);
    }

    // "Test" / "Level": a float of 0 to 1 in steps of 0.05, default 0.5,
    // whose callback counts the changes.
    void RegisterLevel()
    {
        NConfigFile::RegisterFloat(NHashedString("Test"), NHashedString("Level"), &level, 0.5f, CountChange);
        NConfigFile::SetRange(NHashedString("Test"), NHashedString("Level"), 0.05f, 0.0f, 1.0f);
        changes = 0;
    }

    static std::string SavedConfig(const std::string& path)
    {
        EXPECT_TRUE(NConfigFile::Save(path.c_str()));
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    static void CountChange() { ++changes; }

    static int changes;
    float level = 0.0f;
    TempUserFolder folder;
};

int SliderTest::changes = 0;

TEST_F(SliderTest, TheTrackAndKnobAreMeasuredFromTheirGlyphs)
{
    NMenuSlider slider;
    Place(slider);
    EXPECT_FLOAT_EQ(slider.width, kTrack);
    EXPECT_FLOAT_EQ(slider.GetKnobWidth(), kKnob);
    EXPECT_FLOAT_EQ(slider.left, kLeft);
    // A slider has no text of its own: its width stays the track's.
    slider.SetText("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    EXPECT_TRUE(slider.text.IsEmpty());
    EXPECT_FLOAT_EQ(slider.width, kTrack);
}

TEST_F(SliderTest, AStepMovesFivePercentOfTheTrackAndStopsAtTheEnds)
{
    struct Case {
        float start;
        int step;
        float fraction;  // after the step
        float moved;     // of the knob, menu units
    };
    const Case cases[] = {
        {0.5f, 1, 0.5f + kStepFraction, 0.05f * kTrack},
        {0.5f, -1, 0.5f - kStepFraction, -0.05f * kTrack},
        {0.98f, 1, 1.0f, 0.02f * (kTrack - kKnob)},
        {0.01f, -1, 0.0f, -0.01f * (kTrack - kKnob)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.start) + " by " + std::to_string(test.step));
        NMenuSlider slider;
        Place(slider);
        slider.SetValue(test.start);
        const float before = slider.knobPosition;
        slider.StepDragPos(test.step);
        EXPECT_NEAR(slider.GetValueFraction(), test.fraction, 1e-4f);
        EXPECT_NEAR(slider.knobPosition - before, test.moved, 1e-3f);
        // Committed: the next drag starts where the knob settled.
        EXPECT_FLOAT_EQ(slider.dragPosition, slider.knobPosition);
    }
}

TEST_F(SliderTest, AStepSnapsOnlyToAPointJustAheadOfIt)
{
    struct Case {
        const char* what;
        int step;
        float landing;   // where the step alone would put the value
        float expected;
    };
    const Case cases[] = {
        {"up, landing 0.01 short of the point", 1, 0.49f, 0.5f},
        {"up, landing 0.01 past the point", 1, 0.51f, 0.51f},
        {"down, landing 0.01 short of the point", -1, 0.51f, 0.5f},
        {"down, landing 0.01 past the point", -1, 0.49f, 0.49f},
        {"up, landing 0.025 short: out of reach", 1, 0.475f, 0.475f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        NMenuSlider slider;
        Place(slider);
        slider.minimum = 10.0f;
        slider.maximum = 30.0f;
        slider.SetValue(10.0f + 20.0f * (test.landing - float(test.step) * kStepFraction));
        slider.AddSnapValue(20.0f);
        slider.StepDragPos(test.step);
        EXPECT_NEAR(slider.GetValueFraction(), test.expected, 1e-4f);
        EXPECT_NEAR(slider.GetValue(), 10.0f + 20.0f * test.expected, 1e-3f);
    }
}

TEST_F(SliderTest, DraggingFollowsThePointerButTheKnobStaysOnTheTrack)
{
    NMenuSlider slider;
    Place(slider);
    slider.minimum = 3.0f;
    slider.maximum = 7.0f;
    slider.AddSnapValue(5.0f);
    slider.SetValue(4.0f);

    // A press far right of the track, then further right: the knob holds the
    // end and the value the maximum.
    slider.SetDragPos(kLeft + kTrack + 300.0f);
    EXPECT_FLOAT_EQ(slider.knobPosition, kTrack - kKnob / 2);
    EXPECT_FLOAT_EQ(slider.GetValue(), 7.0f);
    slider.AdjustDragPos(100.0f);
    EXPECT_FLOAT_EQ(slider.GetValue(), 7.0f);

    // Back to 0.51 of the way: a free move snaps to the point at 0.5 in
    // either direction, and the knob comes back at once.
    const float pointer = kKnob / 2 + 0.51f * (kTrack - kKnob);
    slider.AdjustDragPos(pointer - slider.dragPosition);
    EXPECT_FLOAT_EQ(slider.GetValue(), 5.0f);
    EXPECT_NEAR(slider.dragPosition, pointer, 1e-3f) << "the pointer is followed, not the knob";
    slider.AdjustDragPos(-0.03f * (kTrack - kKnob));
    EXPECT_NEAR(slider.GetValueFraction(), 0.48f, 1e-4f);

    // Releasing commits the knob's place.
    slider.CommitDragPos();
    EXPECT_FLOAT_EQ(slider.dragPosition, slider.knobPosition);
}

TEST_F(SliderTest, AConfigSliderWritesItsVariableAtTheFormatsPrecision)
{
    RegisterLevel();
    NGameMenu page;
    NMenuLabel* description = new NMenuLabel();
    description->SetFont(font);
    page.AddButton(description);
    NConfigSlider* slider = page.AddConfigSlider(NHashedString("Test"), NHashedString("Level"), "level",
                                                 "first\\nsecond", description, 300.0f, 384.0f, 0.5f, 0.8f, "%.2f");

    // Building the row wrote nothing and ran no callback.
    EXPECT_EQ(changes, 0);
    EXPECT_FLOAT_EQ(level, 0.5f);
    ASSERT_EQ(page.widgets.count, 4u);
    NMenuLabel* name = static_cast<NMenuLabel*>(page.widgets[1]);
    NMenuLabel* value = static_cast<NMenuLabel*>(page.widgets[2]);
    EXPECT_EQ(page.widgets[3], slider);
    EXPECT_EQ(slider->nameLabel, name);
    EXPECT_EQ(slider->valueLabel, value);
    EXPECT_EQ(std::string(name->text.c_str()), "level");
    EXPECT_EQ(std::string(value->text.c_str()), "0.50");
    EXPECT_NEAR(slider->GetValueFraction(), 0.5f, 1e-5f);
    // Name right-aligned 16 units left of the track, value 16 right of its end.
    // (Left edges are whole units.)
    EXPECT_NEAR(name->left + name->width, 284.0f, 1.0f);
    EXPECT_NEAR(value->left, 300.0f + 448.0f * 0.8f + 16.0f, 1.0f);
    EXPECT_FLOAT_EQ(slider->left, 300.0f);
    ASSERT_EQ(slider->snapPoints.count, 1u);
    EXPECT_FLOAT_EQ(slider->snapPoints[0], 0.5f);
    EXPECT_NEAR(slider->stepFraction, 0.05f, 1e-6f);

    // Selecting it shows the description, its line break made.
    page.SetSelection(3);
    EXPECT_EQ(std::string(description->text.c_str()), "first\nsecond");

    // A knob at 0.754: 0.75 in the variable, the label and the file.
    slider->SetValue(0.754f);
    EXPECT_EQ(changes, 1);
    EXPECT_FLOAT_EQ(level, 0.75f);
    EXPECT_EQ(std::string(value->text.c_str()), "0.75");
    const std::string config = SavedConfig(folder.Path("Config.ini"));
    EXPECT_NE(config.find("Level: 0.750000\r\n"), std::string::npos) << config;

    // A value text longer than 15 characters is cut.
    slider->SetFormat("%.12f and more");
    EXPECT_EQ(slider->FormatValue().Length(), NConfigSlider::kMaxValueTextLength);
}

TEST_F(SliderTest, ASliderWithoutTrackOrRangeStaysAtFractionZero)
{
    struct Case {
        const char* what;
        bool font;
        float minimum;
        float maximum;
    };
    const Case cases[] = {
        {"no font: a track of no width", false, 0.0f, 1.0f},
        {"an empty range", true, 0.5f, 0.5f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        NConfigFile::Clear();
        RegisterLevel();
        NConfigFile::SetRange(NHashedString("Test"), NHashedString("Level"), 0.05f, test.minimum, test.maximum);
        NGameMenu page;
        game->menuFont = test.font ? font : nullptr;
        NConfigSlider* slider = page.AddConfigSlider(NHashedString("Test"), NHashedString("Level"), "level", "",
                                                     nullptr, 300.0f, 384.0f, 1.0f, 1.0f, "%.2f");
        slider->SetValue(0.8f);
        slider->StepDragPos(1);
        slider->SetDragPos(900.0f);
        slider->AdjustDragPos(-20.0f);
        EXPECT_EQ(slider->GetValueFraction(), 0.0f);
        EXPECT_EQ(slider->GetValue(), test.minimum);
        EXPECT_FALSE(std::isnan(slider->knobPosition));
        EXPECT_FALSE(std::isnan(level));
        if (test.minimum == test.maximum) {
            // It can only say its minimum: the variable keeps its own value.
            EXPECT_FLOAT_EQ(level, 0.5f);
            EXPECT_EQ(changes, 0);
        }
        const std::string config = SavedConfig(folder.Path("Config.ini"));
        EXPECT_EQ(config.find("nan"), std::string::npos) << config;
    }
}

TEST_F(SliderTest, AMasterVolumeSliderReachesTheAudioManagerAtItsFirstStep)
{
    NAudioMgr* audio = NAudioMgr::GetInstance();
    game->desktopWidth = 1920;
    game->desktopHeight = 1080;
    game->registerConfigVars();
    ASSERT_FLOAT_EQ(audio->GetMasterVolume(), 0.7f);

    NGameMenu page;
    NConfigSlider* slider = page.AddConfigSlider(NHashedString("Audio"), NHashedString("MasterVolume"), "master",
                                                 "", nullptr, 332.8f, 256.0f, 0.5f, 1.0f, "%.2f");
    EXPECT_FLOAT_EQ(audio->GetMasterVolume(), 0.7f);
    slider->StepDragPos(1);
    // 0.7 + 0.05 / 0.875, written as 0.76.
    EXPECT_FLOAT_EQ(game->masterVolume, 0.76f);
    EXPECT_FLOAT_EQ(audio->GetMasterVolume(), 0.76f);
}

// An unbound slider moves and writes nothing anywhere.
TEST_F(SliderTest, AnUnboundSliderWritesNothing)
{
    RegisterLevel();
    NConfigSlider slider;
    Place(slider);
    slider.SetFormat("%.2f");
    slider.StepDragPos(1);
    slider.StepDragPos(1);
    EXPECT_GT(slider.GetValue(), 0.0f);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(NConfigFile::HasVariable(NHashedString(), NHashedString()));
}

}  // namespace
