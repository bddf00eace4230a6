// The critical-path page on the started game in the demo campaign (its menu
// font and string files from the built packs, a 1024 x 768 window) under
// Xvfb: opened from the pause page's entry, where its log and footer stand
// and how the log's lines are drawn, its one panel, the log before any
// generation, the footer's text, and what Accept and Back do.

#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/Sound.h"
#include "engine/foundation/LocMgr.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuQuads.h"
#include "engine/renderer/Font.h"
#include "game/actors/Player.h"
#include "game/menus/RandomizerCriticalPathMenu.h"
#include "game/modes/RandomizerComponent.h"
#include "game/modes/RandomizerState.h"
#include "game/modes/tests/RandomizerTestSupport.h"
#include "game/render/tests/RenderTestSupport.h"

namespace {

using randomizertest::Text;

std::string MenuString(const char* section, const char* key)
{
    return Text(NLocMgr::GetInstance()->GetString(NHashedString("QuorvaneMenus"), NHashedString(section),
                                                  NHashedString(key)));
}

}  // namespace

class RandomizerCriticalPathMenuTest : public rendertest::GameStartTest {
protected:
    void SetUp() override
    {
        rendertest::GameStartTest::SetUp();
        // Menu units are window pixels.
        StartGame(1024, 768);
        if (IsSkipped() || HasFatalFailure())
            return;
        game->SetStartupThrottleReached(true);
        StartPlay({.campaign = "HXB.qdd"});
        ASSERT_NE(game->GetPlayer(), nullptr);
        randomizer = game->GetPlayer()->GetComponent<RandomizerComponent>();
        ASSERT_NE(randomizer, nullptr);
        menus = NMenuMgr::GetInstance();
        menus->CloseAll(MenuNavigation_Back);
        Settle();
    }

    void TearDown() override
    {
        NMenuMgr::DestroyInstance();
        ResetRandomizer(game->GetLocationMap());
        rendertest::GameStartTest::TearDown();
    }

    void OpenPausePage()
    {
        pause = game->GetPauseMenu();
        menus->OpenMenu(pause, MenuNavigation_Forward);
        Settle();
    }

    // The critical-path page by the pause page's entry (a randomized game
    // has one).
    void OpenFromPausePage()
    {
        OpenPausePage();
        for (uint32_t i = 0; i < pause->widgets.count; ++i) {
            if (pause->widgets[i]->id == NHashedString("DebugCritPath"))
                pause->SetSelection(int32_t(i));
        }
        ASSERT_EQ(pause->GetSelectedWidget()->id, NHashedString("DebugCritPath"));
        Send(MenuEvent_Accept);
        Settle();
        page = dynamic_cast<RandomizerCriticalPathMenu*>(menus->GetTopMenu());
        ASSERT_NE(page, nullptr);
    }

    // The window as the page draws it, nothing queued by earlier pages.
    rendertest::Picture Draw()
    {
        game->GetDefaultMenuFont()->ClearQueue();
        menus->Update(now += 1.0f);
        DrawFrame();
        return rendertest::ReadWindow(1024, 768);
    }

    void Settle()
    {
        for (int i = 0; i < 4; ++i) {
            now += 1.0f;
            menus->Update(now);
        }
    }

    void Send(int code) { menus->SendMenuEvent(&code, nullptr); }

    // The text scale of size 0.5 in the menu font.
    float HalfSizeScale()
    {
        NMenuButton sized;
        sized.SetFont(game->GetDefaultMenuFont());
        sized.SetTextSize(0.5f);
        return sized.textScale;
    }

    // The share of half size the log is written at: 1, or less for a line
    // wider than the page less the footer's margin on each side.
    float LogFit(const std::string& log)
    {
        NMenuLabel sized;
        sized.SetFont(game->GetDefaultMenuFont());
        sized.SetTextSize(0.5f);
        sized.SetText(NString(log.c_str()));
        return std::min(1.0f, (1024.0f - 2.0f * 32.0f) / sized.width);
    }

    RandomizerComponent* randomizer = nullptr;
    NMenuMgr* menus = nullptr;
    NGameMenu* pause = nullptr;
    RandomizerCriticalPathMenu* page = nullptr;
    float now = 0.0f;
};

TEST_F(RandomizerCriticalPathMenuTest, TheLogStandsCentredInItsPanelAndTheFooterTopLeft)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    randomizer->ApplySeed(true, NString("abcd efgh"));
    const std::string log = qvtest::ReadBytes(randomizertest::FixturePath("golden/seed_06789ee8_log.txt"));
    RandomizerItemPath = NString(log.c_str());
    OpenFromPausePage();
    if (HasFatalFailure())
        return;
    NFont* font = game->GetDefaultMenuFont();
    ASSERT_NE(font, nullptr);

    ASSERT_EQ(page->widgets.count, 2u);
    struct Expected {
        const char* what;
        std::string text;
        int alignment;
        float x;
        float y;
    } expected[] = {
        {"log", log, MenuAlign_Center, 512.0f, 448.0f},
        {"footer",
         "Seed: \"abcd efgh\" (06789ee8)\n" + MenuString("PauseMenu", "AlgorithmVersion") + ": 15\n" +
             MenuString("PauseMenu", "CurrentMap") + ": Hollow Crossing {X=0,Y=0}",
         MenuAlign_TopLeft, 32.0f, 32.0f},
    };
    // This log's longest line is wider than the page: it is written smaller.
    const float fit = LogFit(log);
    EXPECT_LT(fit, 1.0f);
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].what);
        NMenuButton* label = page->widgets[i];
        EXPECT_NE(dynamic_cast<NMenuLabel*>(label), nullptr);
        EXPECT_FALSE(label->Selectable());
        EXPECT_EQ(Text(label->text), expected[i].text);
        EXPECT_EQ(label->alignment, expected[i].alignment);
        EXPECT_FLOAT_EQ(label->anchorX, expected[i].x);
        EXPECT_FLOAT_EQ(label->anchorY, expected[i].y);
        EXPECT_EQ(label->font, font);
        EXPECT_NEAR(label->textScale, HalfSizeScale() * (i == 0 ? fit : 1.0f), 0.0001f);
    }

    // The 17 lines of rows (28 units at half size), centred on their anchor.
    const NMenuButton* logLabel = page->widgets[RandomizerCriticalPathMenu::Widget_Log];
    const float row = 28.0f * fit;
    EXPECT_NEAR(logLabel->height, 17.0f * row, row);
    EXPECT_NEAR(logLabel->left + logLabel->width * 0.5f, 512.0f, 1.0f);
    EXPECT_NEAR(logLabel->top + logLabel->height * 0.5f, 448.0f, 1.0f);
    const NMenuButton* footer = page->widgets[RandomizerCriticalPathMenu::Widget_Footer];
    EXPECT_FLOAT_EQ(footer->left, 32.0f);
    EXPECT_FLOAT_EQ(footer->top, 32.0f);

    // One panel, 80 and 64 beyond the log alone.
    ASSERT_EQ(page->underlays.count, 1u);
    const NMenuUnderlay* panel = page->underlays[0];
    EXPECT_FLOAT_EQ(panel->left, logLabel->left - 80.0f);
    EXPECT_FLOAT_EQ(panel->width, logLabel->width + 160.0f);
    EXPECT_FLOAT_EQ(panel->top, logLabel->top - 64.0f);
    EXPECT_FLOAT_EQ(panel->height, logLabel->height + 128.0f);

    // Drawn: text in each of the 17 rows of the label, none in the panel
    // above or below them.
    const rendertest::Picture picture = Draw();
    const auto textPixels = [&](float top, float bottom) {
        int count = 0;
        for (int y = int(top); y < int(bottom); ++y) {
            for (int x = int(panel->left); x < int(panel->left + panel->width); ++x) {
                const rendertest::Pixel pixel = picture.At(x, y);
                count += pixel.r >= 150 && std::abs(pixel.r - pixel.g) <= 12 && std::abs(pixel.g - pixel.b) <= 12;
            }
        }
        return count;
    };
    for (int line = 0; line < 17; ++line)
        EXPECT_GT(textPixels(logLabel->top + row * float(line) + 4.0f, logLabel->top + row * float(line) + row - 4.0f),
                  40)
            << line;
    EXPECT_EQ(textPixels(panel->top + 8.0f, logLabel->top - 4.0f), 0);
    EXPECT_EQ(textPixels(logLabel->top + logLabel->height + 4.0f, panel->top + panel->height - 8.0f), 0);
}

TEST_F(RandomizerCriticalPathMenuTest, BeforeAnyGenerationTheLogIsEmptyInItsPanel)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ResetRandomizer(game->GetLocationMap());
    OpenPausePage();
    page = new RandomizerCriticalPathMenu();
    menus->OpenMenu(page, MenuNavigation_Forward);
    Settle();
    const NMenuButton* logLabel = page->widgets[RandomizerCriticalPathMenu::Widget_Log];
    EXPECT_TRUE(logLabel->text.IsEmpty());
    ASSERT_EQ(page->underlays.count, 1u);
    const NMenuUnderlay* panel = page->underlays[0];
    EXPECT_NEAR(panel->left + panel->width * 0.5f, 512.0f, 1.0f);
    EXPECT_NEAR(panel->top + panel->height * 0.5f, 448.0f, 1.0f);
    EXPECT_FLOAT_EQ(panel->width, logLabel->width + 160.0f);
    EXPECT_FLOAT_EQ(panel->height, logLabel->height + 128.0f);
    // The game is not randomized: the footer still shows the empty seed.
    EXPECT_NE(Text(page->widgets[RandomizerCriticalPathMenu::Widget_Footer]->text).find("Seed: \"\" (00000000)"),
              std::string::npos);
}

TEST_F(RandomizerCriticalPathMenuTest, AcceptOnlyClicksAndBackShowsThePausePageAgain)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    randomizer->ApplySeed(true, NString("abcd efgh"));
    OpenFromPausePage();
    if (HasFatalFailure())
        return;
    // A click of its own: the audio manager keeps a gap between two starts
    // of one sound, and the pause page's entry has just clicked.
    static const NHashedString ClickName("Critical Path Click");
    const NHashedString gameClick = menus->menuSound;
    NSound* click =
        static_cast<NSound*>(NAudioMgr::GetInstance()->LoadSound("menu.wav", ClickName, NHashedString(), false));
    ASSERT_NE(click, nullptr);
    menus->menuSound = ClickName;
    const uint32_t voices = click->GetVoiceCount();

    Send(MenuEvent_Accept);
    Settle();
    EXPECT_EQ(click->GetVoiceCount(), voices + 1);
    EXPECT_EQ(menus->GetTopMenu(), page);
    EXPECT_EQ(menus->GetStackSize(), 2u);
    EXPECT_EQ(page->editingIndex, -1);

    Send(MenuEvent_Back);
    Settle();
    EXPECT_EQ(menus->GetTopMenu(), pause);
    EXPECT_EQ(menus->GetStackSize(), 1u);
    menus->menuSound = gameClick;
    NAudioMgr::GetInstance()->UnloadSound(ClickName);
}

// The seed "LONG 46" puts the mask in the air west of the metal block of the
// ledges: its line of the Item Path is wider than the page at half size. The
// page writes the log smaller, so every line stands whole inside the window.
TEST_F(RandomizerCriticalPathMenuTest, AnItemPathWiderThanThePageIsWrittenSmallerInsideIt)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    randomizer->ApplySeed(true, NString("LONG 46"));
    const std::string path = Text(RandomizerItemPath);
    const std::string longLine =
        "Mask of the Arcadians: in the air west of the metal block of the ledges, Crag Heights";
    ASSERT_NE(path.find(longLine + "\n"), std::string::npos) << path;
    OpenFromPausePage();
    if (HasFatalFailure())
        return;

    const NMenuButton* logLabel = page->widgets[RandomizerCriticalPathMenu::Widget_Log];
    EXPECT_EQ(Text(logLabel->text), path);
    const float fit = LogFit(path);
    ASSERT_LT(fit, 1.0f);
    EXPECT_NEAR(logLabel->textScale, HalfSizeScale() * fit, 0.0001f);
    EXPECT_NEAR(logLabel->left + logLabel->width * 0.5f, 512.0f, 1.0f);
    EXPECT_GE(logLabel->left, 32.0f);
    EXPECT_LE(logLabel->left + logLabel->width, 1024.0f - 32.0f);

    // Drawn: text in every row, none in the window's outer columns, where a
    // line too wide was cut.
    const rendertest::Picture picture = Draw();
    const auto textPixels = [&](int left, int right, float top, float bottom) {
        int count = 0;
        for (int y = int(top); y < int(bottom); ++y) {
            for (int x = left; x < right; ++x) {
                const rendertest::Pixel pixel = picture.At(x, y);
                count += pixel.r >= 150 && std::abs(pixel.r - pixel.g) <= 12 && std::abs(pixel.g - pixel.b) <= 12;
            }
        }
        return count;
    };
    const float top = logLabel->top;
    const float bottom = logLabel->top + logLabel->height;
    EXPECT_EQ(textPixels(0, 24, top, bottom), 0);
    EXPECT_EQ(textPixels(1024 - 24, 1024, top, bottom), 0);
    const float row = logLabel->height / 17.0f;
    for (int line = 0; line < 17; ++line)
        EXPECT_GT(textPixels(0, 1024, top + row * float(line) + 3.0f, top + row * float(line + 1) - 3.0f), 40)
            << line;
}
