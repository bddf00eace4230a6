// The game's title page on the started game: the main list's rows with and
// without a save and in demo mode; the press-start stage's fade, zoom and
// backdrop and the slide into the list; the prompt naming its key through a
// rebinding; and the hidden code, Accept and Back on the prompt.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/CachedControlString.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/tests/MaterialTestSupport.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/tests/BaseGameTestAccess.h"
#include "game/menus/tests/MenuGameTestSupport.h"
#include "game/actors/PlayerInternal.h"

namespace {

using namespace menugametest;
using materialtest::Answer;
using materialtest::Ask;

class TitleScreenMenuTest : public MenuGameTest {
protected:
    // A title page opened as the splash opens it (at once, no fade-in).
    QuorvaneTitleScreenMenu* OpenTitle(bool returning)
    {
        QuorvaneTitleScreenMenu* page = new QuorvaneTitleScreenMenu(returning);
        page->transitionSkipCount += 1;
        menus->OpenMenu(page, MenuNavigation_Forward);
        Frame(0.0f);
        EXPECT_EQ(menus->GetTopMenu(), page);
        return page;
    }

    static float Zoom(QuorvaneTitleScreenMenu& page)
    {
        const Answer answer = Ask(page, "ExtraScaleMat");
        EXPECT_TRUE(answer.answered);
        return answer.matrixValue.m[0];
    }

    // Inputs on the prompt, as menu events.
    void Enter(const std::vector<int>& events)
    {
        for (int event : events)
            Send(event);
    }
};

// The title code as menu events, Accept last.
const std::vector<int> kCodeEvents = {MenuEvent_Down,  MenuEvent_Up,   MenuEvent_Left,  MenuEvent_Left,
                                      MenuEvent_Right, MenuEvent_Up,   MenuEvent_Down,  MenuEvent_Right,
                                      MenuEvent_Back,  MenuEvent_Accept};

TEST_F(TitleScreenMenuTest, TheMainListsRowsFollowTheSaveAndDemoMode)
{
    if (!Ready())
        return;
    struct Case {
        const char* what;
        bool save;
        bool demo;
        std::vector<std::string> ids;
        std::vector<float> ys;
    };
    const Case cases[] = {
        {"no save", false, false, {"NewGame", "Options", "Exit"}, {570.0f, 598.0f, 626.0f}},
        {"a save", true, false, {"Continue", "NewGame", "Options", "Exit"}, {556.0f, 584.0f, 612.0f, 640.0f}},
        {"demo mode", true, true, {"NewGame"}, {570.0f}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        player->SetCheckpointCampaign(test.save ? NHashedString("HXB.qdd") : NHashedString(), true);
        player->SetCheckpointMap(test.save ? NHashedString("Town") : NHashedString(), true);
        NBaseGameTestAccess::SetDemoMode(*game, test.demo);
        QuorvaneTitleScreenMenu page(true);
        EXPECT_FALSE(page.pressStart);
        EXPECT_EQ(Ids(page, test.ids), test.ids);
        EXPECT_EQ(AnchorYs(page), test.ys);
        for (uint32_t i = 0; i < page.widgets.count; ++i) {
            EXPECT_EQ(page.widgets[i]->anchorX, 96.0f);
            EXPECT_EQ(page.widgets[i]->alignment, MenuAlign_MiddleLeft);
            EXPECT_FALSE(page.widgets[i]->text.IsEmpty());
        }
        EXPECT_EQ(page.underlays.count, 1u);
    }
    NBaseGameTestAccess::SetDemoMode(*game, false);
}

TEST_F(TitleScreenMenuTest, ThePromptFadesInThenTheListSlidesIn)
{
    if (!Ready())
        return;
    game->SetTitleFade(0.25f);
    QuorvaneTitleScreenMenu* page = OpenTitle(false);
    ASSERT_TRUE(page->pressStart);
    ASSERT_NE(page->prompt, nullptr);
    EXPECT_EQ(Ids(*page, {"PressStart"}), std::vector<std::string>{"PressStart"});
    EXPECT_EQ(page->prompt->alignment, MenuAlign_BottomCenter);
    EXPECT_EQ(page->prompt->anchorY, 656.0f);
    EXPECT_FLOAT_EQ(game->GetTitleFade(), 0.0f) << "black at first";
    EXPECT_FLOAT_EQ(Zoom(*page), 1.35f);
    EXPECT_FLOAT_EQ(menus->GetBackdropOpacity(), 0.0f);
    EXPECT_FLOAT_EQ(menus->GetMenuOpacity(), 0.0f) << "the prompt fades in with the picture";

    // Quarter seconds keep the sums exact.
    Seconds(0.75f, 0.25f);
    EXPECT_FLOAT_EQ(game->GetTitleFade(), 0.5f);
    EXPECT_FLOAT_EQ(menus->GetMenuOpacity(), 0.5f);
    Seconds(0.75f, 0.25f);
    EXPECT_FLOAT_EQ(game->GetTitleFade(), 1.0f);
    Seconds(1.0f, 0.25f);
    EXPECT_FLOAT_EQ(game->GetTitleFade(), 1.0f);
    EXPECT_FLOAT_EQ(menus->GetMenuOpacity(), 1.0f);

    Send(MenuEvent_Accept);
    ASSERT_FALSE(page->pressStart);
    EXPECT_EQ(page->prompt, nullptr);
    EXPECT_EQ(Ids(*page, {"NewGame", "Options", "Exit"}), (std::vector<std::string>{"NewGame", "Options", "Exit"}));
    EXPECT_FLOAT_EQ(Zoom(*page), 1.35f) << "the slide starts from the prompt's picture";
    Frame(0.25f);
    EXPECT_FLOAT_EQ(Zoom(*page), 1.25f);
    EXPECT_FLOAT_EQ(menus->GetBackdropOpacity(), 0.5f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(Zoom(*page), 1.15f);
    EXPECT_FLOAT_EQ(menus->GetBackdropOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(Ask(*page, "TimeIn").floatValue, page->elapsed);
    EXPECT_EQ(Ask(*page, "BackdropColor").vectorValue.w, 1.0f);
    EXPECT_FALSE(Ask(*page, "NoSuchParameter").answered);

    // Back slides the prompt in again.
    Send(MenuEvent_Back);
    EXPECT_TRUE(page->pressStart);
    ASSERT_NE(page->prompt, nullptr);
    EXPECT_FLOAT_EQ(Zoom(*page), 1.15f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(Zoom(*page), 1.25f);
    EXPECT_FLOAT_EQ(menus->GetBackdropOpacity(), 0.5f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(Zoom(*page), 1.35f);
    EXPECT_FLOAT_EQ(menus->GetBackdropOpacity(), 0.0f);
}

TEST_F(TitleScreenMenuTest, APageReturningFromAGameShowsItsListAtOnce)
{
    if (!Ready())
        return;
    game->SetTitleFade(0.25f);
    QuorvaneTitleScreenMenu* page = OpenTitle(true);
    EXPECT_FALSE(page->pressStart);
    EXPECT_EQ(page->prompt, nullptr);
    EXPECT_FLOAT_EQ(game->GetTitleFade(), 1.0f);
    EXPECT_FLOAT_EQ(Zoom(*page), 1.15f);
    EXPECT_FLOAT_EQ(menus->GetBackdropOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(menus->GetMenuOpacity(), 1.0f);
}

TEST_F(TitleScreenMenuTest, ThePromptNamesTheStartKeyAndFollowsARebinding)
{
    if (!Ready())
        return;
    const NHashedString group("VisOnly");
    const NHashedString control("PressStart");
    const auto keyName = [&] {
        NCachedControlString binding;
        binding.groupName = group;
        binding.controlName = control;
        return std::string(binding.GetString().c_str());
    };
    QuorvaneTitleScreenMenu* page = OpenTitle(false);
    const std::string before = keyName();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(std::string(page->prompt->text.c_str()), "Press " + before);

    NControlConfig* controls = NControlConfig::GetInstance();
    controls->ClearControlBindings(group, control);
    controls->AddBinding(group, control, NDefinedInput::Button(InputDevice_Keyboard, SDL_SCANCODE_SPACE));
    const std::string after = keyName();
    ASSERT_NE(after, before);
    Frame();
    EXPECT_EQ(std::string(page->prompt->text.c_str()), "Press " + after);
}

// A demo station set up for a pad ("DemoModeHLD" 2) but played on the
// keyboard, no pad plugged in: the prompt names the key, not a pad's button
// (the pad's glyph, with a pad at hand, is the pad tests' business).
TEST_F(TitleScreenMenuTest, ADemoStationWithoutItsPadNamesTheStartKey)
{
    if (!Ready())
        return;
    QuorvaneTitleScreenMenu* page = OpenTitle(false);
    const std::string keyboard(page->prompt->text.c_str(), size_t(page->prompt->text.Length()));
    ASSERT_EQ(keyboard.find('<'), std::string::npos) << keyboard;
    menus->CloseAll(MenuNavigation_Back);
    Settle();

    NBaseGameTestAccess::SetDemoMode(*game, true);
    game->demoModeHLD = InputCategory_Controller;
    page = OpenTitle(false);
    NBaseGameTestAccess::SetDemoMode(*game, false);
    const NString glyph = NString("<img>xbox:start<img>").ParseImageMarkup();
    const std::string text(page->prompt->text.c_str(), size_t(page->prompt->text.Length()));
    EXPECT_EQ(text, keyboard);
    EXPECT_EQ(text.find(std::string(glyph.c_str(), size_t(glyph.Length()))), std::string::npos);
}

TEST_F(TitleScreenMenuTest, TheCodeOnThePromptAndWhatAcceptAndBackDoThere)
{
    if (!Ready())
        return;
    QuorvaneTitleScreenMenu* page = OpenTitle(false);
    ASSERT_TRUE(page->pressStart);

    // Accept with fewer than ten inputs: into the list, with the click.
    NSound* click = NewMenuSound();
    Enter({MenuEvent_Down, MenuEvent_Up});
    Send(MenuEvent_Accept);
    EXPECT_FALSE(page->pressStart);
    EXPECT_EQ(click->GetVoiceCount(), 1u);

    // Back in the list: the prompt again, with an empty history.
    Enter({MenuEvent_Down, MenuEvent_Up});
    Send(MenuEvent_Back);
    ASSERT_TRUE(page->pressStart);
    for (int32_t input : page->history)
        EXPECT_EQ(input, QuorvaneTitleScreenMenu::Input_None);

    // Back leaves the prompt unless the nine newest inputs start the code.
    Send(MenuEvent_Left);
    Send(MenuEvent_Back);
    EXPECT_FALSE(page->pressStart) << "a wrong ninth input";
    Send(MenuEvent_Back);
    ASSERT_TRUE(page->pressStart);

    // The whole code: its Back stays, its Accept stays without a click.
    Enter(std::vector<int>(kCodeEvents.begin(), kCodeEvents.end() - 2));
    Send(MenuEvent_Back);
    ASSERT_TRUE(page->pressStart) << "the code's Back";
    click = NewMenuSound();
    Send(MenuEvent_Accept);
    EXPECT_TRUE(page->pressStart) << "the code's Accept";
    EXPECT_EQ(click->GetVoiceCount(), 0u);
    EXPECT_EQ(page->acceptSoundSkipCount, 0);
    EXPECT_FALSE(player->GetEnteredCode());

    // The next Accept: the stinger, the entered code, the list.
    click = NewMenuSound();
    Send(MenuEvent_Accept);
    EXPECT_FALSE(page->pressStart);
    EXPECT_EQ(click->GetVoiceCount(), 1u);
    NSound* stinger = static_cast<NSound*>(NAudioMgr::GetInstance()->FindSound(NHashedString("ZLT Stinger")));
    ASSERT_NE(stinger, nullptr) << "zlt.wav is in the game pack";
    EXPECT_EQ(stinger->GetVoiceCount(), 1u);
    EXPECT_TRUE(PlayerInternal::State(*player).enteredCode);
    EXPECT_TRUE(player->GetEnteredCode());

    // Inputs made in the list never count: back on the prompt the code's
    // last two inputs alone do nothing.
    Enter(std::vector<int>(kCodeEvents.begin(), kCodeEvents.end() - 2));
    Send(MenuEvent_Back);
    ASSERT_TRUE(page->pressStart);
    Send(MenuEvent_Back);
    EXPECT_FALSE(page->pressStart);
}

}  // namespace
