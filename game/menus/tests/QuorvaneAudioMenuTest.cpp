// The game's audio page with the real game object, its ZuvuvEvedo stream on
// SDL's dummy audio driver, the game's menu font and the fixture's strings:
// the stock audio layout with the reverb spinner, the reverb word the
// synthesiser receives, the volume sliders' steps and snaps, and what the page
// leaves as it was.

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/ZuvuvEvedo.h"
#include "engine/menus/MenuQuads.h"
#include "engine/menus/MenuSlider.h"
#include "engine/shell/ConfigFile.h"
#include "game/menus/QuorvaneAudioMenu.h"
#include "game/menus/tests/MenuGameTestSupport.h"

namespace {

using namespace menugametest;

// The default "Reverb" values packed: high delay 200 ms, low delay 40 ms,
// dry 15/15, wet 3/15, attenuation 5.
constexpr uint32_t kDefaultReverbWord = 0x0C828F35;

// One slider row's expectations: the key it edits in the "Audio" section, the menu Y of its
// anchor, and the value a fresh config holds, which the value label shows with two decimals.
struct VolumeRow {
    const char* key;
    float y;
    float defaultValue;
};

// Rows run top to bottom, 64 menu units apart. Slider looks each one up by key, so no test relies
// on a slider's index in widgets.
const VolumeRow kVolumes[] = {
    {"MasterVolume", 256.0f, 0.7f},
    {"MusicVolume", 320.0f, 0.4f},
    {"SoundVolume", 384.0f, 0.7f},
};

// Reads the stored config value, not the slider's label, so a test can tell stored precision from
// shown precision.
float Volume(const char* key) { return NConfigFile::GetFloat(NHashedString("Audio"), NHashedString(key)); }

class GameAudioMenuTest : public OptionPageTest {
protected:

    // Opens the game's own audio page and returns it typed; every test asserts it is non-null
    // before using it.
    QuorvaneAudioMenu* OpenPage() { return OpenAnswer<QuorvaneAudioMenu>(game->GetAudioMenu()); }

    // Does a linear search for the first NConfigSlider whose configKey matches; the section is not
    // compared. It returns null when nothing matches, so callers assert before dereferencing.
    NConfigSlider* Slider(NGameMenu& page, const char* key)
    {
        for (uint32_t i = 0; i < page.widgets.count; ++i) {
            NConfigSlider* slider = dynamic_cast<NConfigSlider*>(page.widgets[i]);
            if (slider != nullptr && slider->configKey == NHashedString(key))
                return slider;
        }
        return nullptr;
    }

    // The reverb the synthesiser runs, as a word: its chain read back once it
    // has taken every queued message. The low delay only shows in the
    // chain's length (outLinks); its bits stay 0 here.
    uint32_t ReverbWordRunning(uint32_t& outLinks)
    {
        // Without a stream it returns all ones, so the equality checks below fail instead of
        // dereferencing null.
        NStreamingAudio_ZOV* stream = game->GetZuvuvEvedo();
        if (stream == nullptr)
            return 0xFFFFFFFF;
        // Fill runs before the lock is taken.
        stream->Fill();
        // The lock is held to the end of the function, so the chain cannot change between reading
        // its count and its first link.
        NStreamMutexLock lock;
        const NUtilVector<NReverbLink*>& links = stream->GetReverbLinks();
        outLinks = links.count;
        // An empty chain gives 0, which the spinner test expects whenever reverb is off.
        if (links.count == 0)
            return 0;
        const NReverbLink& first = *links[0];
        // length is in samples at 44100 Hz. For example, 8820 samples gives 8820 × 1000 / 44100 =
        // 200 ms, which is packed as 200 << 20.
        const uint32_t highDelay = uint32_t(std::lround(double(first.length) * 1000.0 / 44100.0));
        // dry and wet are fractions scaled back to 0–15 and placed at bits 8 and 4, and
        // attenuation fills the low four bits. Only the first link is read, so the other links
        // only show through outLinks.
        return highDelay << 20 | uint32_t(std::lround(first.dry * 15.0f)) << 8 |
               uint32_t(std::lround(first.wet * 15.0f)) << 4 | uint32_t(first.attenuation);
    }

    // The knob's place for a fraction of the range, menu units.
    static float TrackX(NMenuSlider& slider, float fraction)
    {
        // The knob centre runs from left + knob/2 at fraction 0 to left + width − knob/2 at 1. For
        // example, with left 100, width 400 and knob 20, fraction 0.5 lands at 100 + 10 + 0.5 ×
        // 380 = 300.
        const float knob = slider.GetKnobWidth();
        return slider.left + knob * 0.5f + fraction * (slider.width - knob);
    }
};

TEST_F(GameAudioMenuTest, TheStockAudioLayoutWithTheReverbSpinner)
{
    if (!Ready())
        return;
    QuorvaneAudioMenu* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // Back and the spinner, then a lower bound of three widgets for each of the three volume rows;
    // only the first two are addressed by index.
    ASSERT_GE(page->widgets.count, 2u + 3u * 3u);
    const NMenuButton& back = *page->widgets[0];
    EXPECT_EQ(page->selectedIndex, 0) << "Back is selected on opening";
    EXPECT_FLOAT_EQ(back.anchorX, 512.0f);
    EXPECT_FLOAT_EQ(back.anchorY, 576.0f);
    EXPECT_EQ(Text(back), NLocMgr::GetInstance()->GetString(NHashedString("Menus"), NHashedString("AudioMenu"),
                                                             NHashedString("Back")).c_str());
    const NMenuButton& spinner = *page->widgets[1];
    EXPECT_EQ(spinner.id, NHashedString("Spinner_Reverb"));
    EXPECT_EQ(spinner.kind, MenuButtonKind_HorizontalSpinner);
    EXPECT_FLOAT_EQ(spinner.anchorX, 512.0f);
    EXPECT_FLOAT_EQ(spinner.anchorY, 448.0f);
    EXPECT_EQ(Text(spinner), "< Echo: yes >") << "the game's \"AudioMenu\" section";

    for (const VolumeRow& row : kVolumes) {
        SCOPED_TRACE(row.key);
        NConfigSlider* slider = Slider(*page, row.key);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->configSection, NHashedString("Audio"));
        EXPECT_FLOAT_EQ(slider->anchorX, 332.8f);
        EXPECT_FLOAT_EQ(slider->anchorY, row.y);
        EXPECT_EQ(slider->descriptionLabel, nullptr);
        EXPECT_STREQ(slider->valueFormat.c_str(), "%.2f");
        ASSERT_NE(slider->valueLabel, nullptr);
        char shown[16];
        // The label must match printf's "%.2f" of the default, so 0.7 must show as "0.70".
        std::snprintf(shown, sizeof(shown), "%.2f", double(row.defaultValue));
        EXPECT_STREQ(slider->valueLabel->text.c_str(), shown);
    }

    ASSERT_EQ(page->underlays.count, 1u);
    const NMenuUnderlay& panel = *page->underlays[0];
    EXPECT_FLOAT_EQ(panel.anchorX, 512.0f);
    EXPECT_GE(panel.width, 960.0f);
    // Every widget, selectable or not, must lie inside the single underlay's box.
    for (uint32_t i = 0; i < page->widgets.count; ++i) {
        const NMenuButton& widget = *page->widgets[i];
        EXPECT_LE(panel.left, widget.left) << i;
        EXPECT_GE(panel.left + panel.width, widget.left + widget.width) << i;
        EXPECT_LE(panel.top, widget.top) << i;
        EXPECT_GE(panel.top + panel.height, widget.top + widget.height) << i;
    }
}

TEST_F(GameAudioMenuTest, TheSpinnerSwitchesTheSynthesisersReverb)
{
    if (!Ready())
        return;
    uint32_t links = 0;
    // Reverb is already on before the page opens; bits 12–19, the low-delay field, are masked out
    // because the read-back leaves them 0.
    ASSERT_EQ(ReverbWordRunning(links), kDefaultReverbWord & ~0xFF000u) << "the start's word";
    const uint32_t defaultLinks = links;
    ASSERT_EQ(defaultLinks, 4u) << "200 ms down to 40 ms by the golden ratio";

    QuorvaneAudioMenu* page = OpenPage();
    ASSERT_NE(page, nullptr);
    NMenuButton& spinner = *page->widgets[1];
    // Up from Back, at index 0, selects the spinner at index 1.
    Tap(SDL_SCANCODE_UP);
    ASSERT_EQ(page->selectedIndex, 1) << "up from Back";
    struct Step {
        const char* what;
        int key;         // or a click when 0
        bool rightHalf;
    };
    // Every step flips the two-state spinner, whichever direction it goes or half it clicks.
    // Starting on, six flips end on again.
    const Step steps[] = {
        {"left", SDL_SCANCODE_LEFT, false},  {"left again", SDL_SCANCODE_LEFT, false},
        {"right", SDL_SCANCODE_RIGHT, false}, {"right again", SDL_SCANCODE_RIGHT, false},
        {"left half", 0, false},              {"right half", 0, true},
    };
    bool on = true;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.key != 0) {
            Tap(step.key);
        } else {
            // Selection is moved to Back first, so the click itself has to bring the highlight to
            // the spinner, which is checked right after.
            page->SetSelection(0);
            ClickHalf(spinner, step.rightHalf);
            EXPECT_EQ(page->selectedIndex, 1);
        }
        on = !on;
        EXPECT_EQ(game->GetSettings().reverb, on);
        EXPECT_EQ(Text(spinner), on ? "< Echo: yes >" : "< Echo: no >");
        // Turning reverb off empties the chain, giving word 0 and no links. Turning it back on
        // rebuilds the same default chain.
        EXPECT_EQ(ReverbWordRunning(links), on ? kDefaultReverbWord & ~0xFF000u : 0u);
        EXPECT_EQ(links, on ? defaultLinks : 0u);
    }
    // After the six flips reverb is on, so Return on the spinner must leave it on and keep this
    // page on top.
    Tap(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(game->GetSettings().reverb) << "accept on the spinner changes nothing";
    EXPECT_EQ(menus->GetTopMenu(), page);
}

TEST_F(GameAudioMenuTest, VolumesStepInHundredthsAndStickToTheirDefaults)
{
    if (!Ready())
        return;
    // Values with more decimals than the sliders show: building the page
    // must not round them.
    for (const VolumeRow& row : kVolumes)
        ASSERT_TRUE(NConfigFile::SetConfigFromText(NHashedString("Audio"), NHashedString(row.key), "0.333"));
    {
        // Only constructing the page, without opening it, binds the sliders; the scope destroys it
        // before the values are reset.
        QuorvaneAudioMenu built;
        for (const VolumeRow& row : kVolumes)
            EXPECT_FLOAT_EQ(Volume(row.key), 0.333f) << row.key;
    }
    // The defaults are restored so the checks below compare against kVolumes' defaultValue.
    for (const VolumeRow& row : kVolumes)
        ASSERT_TRUE(NConfigFile::ResetVariable(NHashedString("Audio"), NHashedString(row.key)));

    QuorvaneAudioMenu* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // Down from Back wraps to the top row, the master volume.
    Tap(SDL_SCANCODE_DOWN);
    ASSERT_EQ(page->GetSelectedWidget(), Slider(*page, "MasterVolume"));
    // One Left step from 0.70 should give 0.69: below 0.7, above 0.6, and a whole number of
    // hundredths.
    Tap(SDL_SCANCODE_LEFT);
    const float master = Volume("MasterVolume");
    EXPECT_LT(master, 0.7f);
    EXPECT_GT(master, 0.6f) << "one step";
    EXPECT_NEAR(master * 100.0f, std::round(master * 100.0f), 1e-4f) << "whole hundredths";
    // The audio manager's master volume follows the config value at once.
    EXPECT_FLOAT_EQ(NAudioMgr::GetInstance()->GetMasterVolume(), master);

    // A press on a track a little off the default lands on it; further off it does not.
    for (const VolumeRow& row : kVolumes) {
        SCOPED_TRACE(row.key);
        NConfigSlider* slider = Slider(*page, row.key);
        ASSERT_NE(slider, nullptr);
        const float centreY = slider->top + slider->height * 0.5f;
        // An offset of +0.03 lies outside the snap distance and ±0.015 lies inside it. For master:
        // 0.73 stays above 0.72, while 0.715 and 0.685 both become 0.70.
        Click(TrackX(*slider, row.defaultValue + 0.03f), centreY);
        EXPECT_GT(Volume(row.key), row.defaultValue + 0.02f);
        Click(TrackX(*slider, row.defaultValue + 0.015f), centreY);
        EXPECT_FLOAT_EQ(Volume(row.key), row.defaultValue);
        Click(TrackX(*slider, row.defaultValue - 0.015f), centreY);
        EXPECT_FLOAT_EQ(Volume(row.key), row.defaultValue);
    }

    // Back keeps everything as set.
    Click(TrackX(*Slider(*page, "MusicVolume"), 0.2f), Slider(*page, "MusicVolume")->top + 1.0f);
    page->SetSelection(1);
    Tap(SDL_SCANCODE_RIGHT);
    // Music is recorded after the click, whatever value it took, so Escape can be shown to keep
    // it.
    const float music = Volume("MusicVolume");
    ASSERT_FALSE(game->GetSettings().reverb);
    Tap(SDL_SCANCODE_ESCAPE);
    Settle();
    EXPECT_NE(menus->GetTopMenu(), page);
    // Escape pops only the audio page, leaving the page it was opened over.
    EXPECT_EQ(menus->GetStackSize(), 1u) << "closed once";
    EXPECT_FLOAT_EQ(Volume("MusicVolume"), music);
    // The snap clicks put master back on its default.
    EXPECT_FLOAT_EQ(Volume("MasterVolume"), 0.7f);
    EXPECT_FALSE(game->GetSettings().reverb);
}

TEST_F(GameAudioMenuTest, AcceptOnBackClosesThePageOnce)
{
    if (!Ready())
        return;
    QuorvaneAudioMenu* page = OpenPage();
    ASSERT_NE(page, nullptr);
    Tap(SDL_SCANCODE_RETURN);
    // Back is selected on opening, so Accept starts a backward navigation. Settle lets the close
    // finish before the stack is counted.
    EXPECT_EQ(menus->GetDirection(), MenuNavigation_Back);
    Settle();
    EXPECT_EQ(menus->GetStackSize(), 1u);
    EXPECT_NE(menus->GetTopMenu(), page);
}

}  // namespace
