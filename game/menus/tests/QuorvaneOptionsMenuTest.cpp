// The game's options top page, its credits and the question without a
// backdrop, on the started game: the entries and what each opens, the
// credit lines' places, and a backdrop that stays clear behind the question.

#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "engine/menus/MenuQuads.h"
#include "game/menus/tests/MenuGameTestSupport.h"

namespace {

using namespace menugametest;

// No helpers of its own: game, menus, Ids, OpenSettled, AcceptWidget, Send, Settle and Frame come
// from MenuGameTest or menugametest.
class OptionsTopMenuTest : public MenuGameTest {};

TEST_F(OptionsTopMenuTest, TheGamesEntriesInTheirRowsAndThePagesTheyOpen)
{
    if (!Ready())
        return;
    NGameMenu* options = game->GetOptionsMenu();
    ASSERT_NE(dynamic_cast<QuorvaneOptionsMenu*>(options), nullptr);
    const std::vector<std::string> ids = {"Game",     "CRT",      "Anaglyph", "Video", "Audio",
                                          "Controls", "Language", "Credits",  "Back"};
    // Ids are compared in order, so an added or reordered entry fails here.
    EXPECT_EQ(Ids(*options, ids), ids);
    for (uint32_t i = 0; i < options->widgets.count; ++i) {
        SCOPED_TRACE(ids[i]);
        // Rows are 56 units apart from 160, which puts Back, the ninth entry, at 160 + 56 × 8 =
        // 608.
        EXPECT_EQ(options->widgets[i]->anchorY, 160.0f + 56.0f * float(i));
        EXPECT_EQ(options->widgets[i]->anchorX, 512.0f);
        // A text containing "[String" is rejected, so every entry must have resolved to a real
        // string.
        EXPECT_EQ(std::string(options->widgets[i]->text.c_str()).find("[String"), std::string::npos);
    }
    OpenSettled(options);

    struct Case {
        const char* id;
        const std::type_info& page;
    };
    // Video, Controls and Language are not opened. Each case is accepted, its page type is
    // compared, and Back returns to options before the next case.
    const Case cases[] = {
        {"Game", typeid(QuorvaneGameOptionsMenu)}, {"CRT", typeid(QuorvaneCRTMenu)},
        {"Anaglyph", typeid(AnaglyphMenu)},        {"Audio", typeid(QuorvaneAudioMenu)},
        {"Credits", typeid(CreditsMenu)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.id);
        AcceptWidget(test.id);
        Settle();
        NGameMenu* top = menus->GetTopMenu();
        ASSERT_NE(top, options);
        EXPECT_TRUE(typeid(*top) == test.page) << typeid(*top).name();
        // Every page goes back with Back.
        Send(MenuEvent_Back);
        Settle();
        EXPECT_EQ(menus->GetTopMenu(), options);
    }
    AcceptWidget("Back");
    Settle();
    // The options page was the only one opened, so Back on it empties the stack.
    EXPECT_EQ(menus->GetStackSize(), 0u);
}

TEST_F(OptionsTopMenuTest, TheCreditLinesStandInFourGroupsAndAcceptCloses)
{
    if (!Ready())
        return;
    CreditsMenu* credits = new CreditsMenu();
    // Back plus eleven credit lines.
    ASSERT_EQ(credits->widgets.count, 12u);
    NMenuButton& back = *credits->widgets[0];
    EXPECT_TRUE(back.Selectable());
    EXPECT_EQ(back.anchorX, 256.0f);
    EXPECT_EQ(back.anchorY, 672.0f);
    // Within a group, lines are 30.24 apart, and between groups the gap is 60.48 (96, 126.24, then
    // 186.72). Follow-on lines are indented 32 units past the group's first line.
    const float ys[] = {96.0f, 126.24f, 186.72f, 216.96f, 277.44f, 307.68f, 337.92f, 398.4f, 428.64f, 458.88f, 489.12f};
    const float xs[] = {256, 288, 256, 288, 256, 288, 288, 256, 288, 288, 288};
    for (uint32_t line = 0; line < 11; ++line) {
        SCOPED_TRACE(line);
        NMenuButton& label = *credits->widgets[line + 1];
        EXPECT_FALSE(label.Selectable());
        EXPECT_NEAR(label.anchorY, ys[line], 0.001f);
        EXPECT_EQ(label.anchorX, xs[line]);
        EXPECT_EQ(label.alignment, MenuAlign_MiddleLeft);
        EXPECT_FALSE(label.text.IsEmpty());
        EXPECT_EQ(std::string(label.text.c_str()).find("[String"), std::string::npos);
    }
    // Of the two underlays, only the first, the panel, is bounded here.
    EXPECT_EQ(credits->underlays.count, 2u);
    // The panel round the lines stays on the 1,024-unit menu space, which a
    // 4:3 window shows whole.
    const NMenuUnderlay& panel = *credits->underlays[0];
    EXPECT_GE(panel.left, 0.0f);
    EXPECT_LE(panel.left + panel.width, 1024.0f);
    OpenSettled(credits);
    EXPECT_EQ(credits->selectedIndex, 0);
    // Back is selected, so Accept closes the credits and leaves the stack empty.
    Send(MenuEvent_Accept);
    Settle();
    EXPECT_EQ(menus->GetStackSize(), 0u);
}

TEST_F(OptionsTopMenuTest, TheQuestionWithoutBackdropKeepsThePictureClear)
{
    if (!Ready())
        return;
    // Built with a cancel choice, which is also the answer selected once the page is open.
    NoBackdropConfirmationMenu* question = new NoBackdropConfirmationMenu(true);
    EXPECT_TRUE(question->hasCancel);
    menus->OpenMenu(question, MenuNavigation_Forward);
    // Checked on each of 30 frames, so the backdrop never fades in, not even partly.
    for (int frame = 0; frame < 30; ++frame) {
        Frame();
        EXPECT_EQ(menus->GetBackdropOpacity(), 0.0f) << frame;
    }
    EXPECT_EQ(menus->GetTopMenu(), question);
    EXPECT_EQ(question->selectedIndex, NDefaultConfirmationMenu::Answer_Cancel);
}

}  // namespace
