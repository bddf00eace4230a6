// The randomizer's new-game page on the started game (its menu font and
// string files from the built packs) under Xvfb: the layout, the seed it
// shows and rolls, and the choices it hands to its callback; and the seed
// letters from given values of rand.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuQuads.h"
#include "engine/menus/TextEntry.h"
#include "engine/renderer/Font.h"
#include "game/menus/RandomizerMenu.h"
#include "game/render/tests/RenderTestSupport.h"

namespace {

// rand's values for MakeSeedText, in turn.
std::vector<int>& RandValues()
{
    // A function-local static, so the values live across calls; each test fills it before calling
    // MakeSeedText.
    static std::vector<int> values;
    return values;
}
size_t gRandIndex = 0;
// Wraps with modulo, so more draws than values reuse the list. gRandIndex counts the draws taken.
int NextRandValue() { return RandValues()[gRandIndex++ % RandValues().size()]; }

// Nine characters: four letters, a space at index 4, then four letters, each from kSeedAlphabet,
// as in "BZNB ZZNB".
bool IsSeedText(const std::string& text)
{
    if (text.size() != 9 || text[4] != ' ')
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i != 4 && std::string(RandomizerMenu::kSeedAlphabet).find(text[i]) == std::string::npos)
            return false;
    }
    return true;
}

// What the callback was handed.
struct Choice {
    // A count of 0 lets a test tell that no call was made from a call that passed default-looking
    // values.
    int calls = 0;
    bool randomized = false;
    std::string seed;
    // Opened by the callback, when set.
    NGameMenu* next = nullptr;
};

// Has the page's callback signature, and userData must point at a Choice. When next is set, the
// page is opened from inside the callback, so a test can check how this open orders against the
// randomizer page's own close.
void RecordChoice(void* userData, bool randomized, const NString& seedText)
{
    Choice* choice = static_cast<Choice*>(userData);
    ++choice->calls;
    choice->randomized = randomized;
    choice->seed = seedText.c_str();
    if (choice->next != nullptr)
        NMenuMgr::GetInstance()->OpenMenu(choice->next, MenuNavigation_Forward);
}

}  // namespace

// Each test starts the game at 1024×768, clears the menu stack, and opens a plain page under the
// randomizer so that closing it returns somewhere known.
class RandomizerMenuTest : public rendertest::GameStartTest {
protected:
    void SetUp() override
    {
        rendertest::GameStartTest::SetUp();
        StartGame(1024, 768);
        // StartGame can skip or fail, and returning from SetUp does not stop the test body, so
        // every test repeats this check.
        if (IsSkipped() || HasFatalFailure())
            return;
        menus = NMenuMgr::GetInstance();
        // The page stands on a page of the test's own, as on the title screen.
        menus->CloseAll(MenuNavigation_Back);
        // Lets CloseAll finish before the test's own pages are opened, so stack sizes count only
        // those pages.
        Settle();
        below = new NGameMenu();
        menus->OpenMenu(below, MenuNavigation_Forward);
        Settle();
        page = new RandomizerMenu();
        menus->OpenMenu(page, MenuNavigation_Forward);
        Settle();
        ASSERT_EQ(menus->GetTopMenu(), page);
    }

    void TearDown() override
    {
        // Destroying the singleton gives the next test a fresh menu manager.
        NMenuMgr::DestroyInstance();
        rendertest::GameStartTest::TearDown();
    }

    // Advances the menu clock by four seconds over four updates, so opening and closing
    // transitions can run to their end.
    void Settle()
    {
        for (int i = 0; i < 4; ++i) {
            now += 1.0f;
            menus->Update(now);
        }
    }

    // The event code is passed by address as the manager's event payload, with null as the second
    // argument.
    void Send(int code) { menus->SendMenuEvent(&code, nullptr); }

    // Asserts that the selection took, so a bad index fails here rather than later in the test.
    void Select(int index)
    {
        page->SetSelection(index);
        ASSERT_EQ(page->selectedIndex, index);
    }

    NMenuMgr* menus = nullptr;
    NGameMenu* below = nullptr;
    RandomizerMenu* page = nullptr;
    float now = 0.0f;
};

// The cases pin the scaling at both ends and at half steps: 0 gives the first letter, 2^31−1 gives
// the last once clamped, and values 1.5 and 19.5 steps up check the rounding.
TEST(RandomizerSeedLetters, ComeFromRandInSinglePrecision)
{
    struct Case {
        int value;
        char letter;
    } cases[] = {
        {0, 'B'},
        // (2^31 - 1 + 0.5) rounds to 2^31 in single precision: 21, kept at 20.
        {2147483647, 'Z'},
        {1073741824, 'N'},
        {153391689, 'C'},   // 1.5 x 2^31 / 21
        {1994091959, 'Y'},  // 19.5 x 2^31 / 21
    };
    for (const Case& c : cases)
        EXPECT_EQ(RandomizerMenu::SeedLetter(c.value), c.letter) << c.value;

    // Eight values for eight letters; the space takes no draw, as the count of 8 afterwards shows.
    RandValues() = {0, 2147483647, 1073741824, 0, 2147483647, 2147483647, 1073741824, 0};
    gRandIndex = 0;
    EXPECT_STREQ(RandomizerMenu::MakeSeedText(NextRandValue).c_str(), "BZNB ZZNB");
    EXPECT_EQ(gRandIndex, 8u);
}

TEST_F(RandomizerMenuTest, TheWidgetsStandWhereTheyShouldInTheMenuFont)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    NFont* font = game->GetDefaultMenuFont();
    ASSERT_NE(font, nullptr);
    // A stand-alone button at text size 0.75 gives the scale that the page's widgets must share.
    NMenuButton sized;
    sized.SetFont(font);
    sized.SetTextSize(0.75f);

    // Original, Random, Seed, the seed entry and the help label.
    ASSERT_EQ(page->widgets.count, 5u);
    const char* texts[] = {"Original Quest", "Randomized Quest", "Seed"};
    const float rows[] = {328.0f, 384.0f, 440.0f};
    for (int i = 0; i < 3; ++i) {
        NMenuButton* button = page->widgets[i];
        EXPECT_EQ(dynamic_cast<NMenuTextEntry*>(button), nullptr) << i;
        EXPECT_STREQ(button->text.c_str(), texts[i]);
        EXPECT_EQ(button->alignment, MenuAlign_MiddleLeft) << i;
        EXPECT_FLOAT_EQ(button->anchorX, 256.0f) << i;
        EXPECT_FLOAT_EQ(button->anchorY, rows[i]) << i;
        EXPECT_EQ(button->font, font) << i;
        EXPECT_FLOAT_EQ(button->textScale, sized.textScale) << i;
    }

    NMenuTextEntry* entry = dynamic_cast<NMenuTextEntry*>(page->widgets[3]);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, page->seedEntry);
    // The entry stands a gap of 32 units clear of the Seed text as drawn, never over it.
    float seedWidth = 0.0f;
    float seedHeight = 0.0f;
    // Measures "Seed" at the buttons' scale to get the width the entry must clear.
    font->MeasureString("Seed", 4, &seedWidth, &seedHeight, sized.textScale, sized.textScale, 0.0f, 0.0f, 4);
    ASSERT_GT(seedWidth, 0.0f);
    // 256 + width + a 32-unit gap = 288 + width.
    EXPECT_FLOAT_EQ(entry->anchorX, 288.0f + seedWidth);
    const NMenuButton* seedButton = page->widgets[2];
    // Uses 31 rather than 32 to leave one unit of float slack.
    EXPECT_GE(entry->left, seedButton->left + seedButton->width + 31.0f);
    EXPECT_FLOAT_EQ(entry->anchorY, 440.0f);
    EXPECT_EQ(entry->alignment, MenuAlign_MiddleLeft);
    EXPECT_EQ(entry->font, font);
    EXPECT_FLOAT_EQ(entry->textScale, sized.textScale);
    EXPECT_TRUE(IsSeedText(entry->text.c_str())) << entry->text.c_str();

    // Under the rows, lines that say which row plays the seed shown and
    // that Enter on the seed starts typing one (a player who types at once
    // moves the highlight with W and S): a label, never selected, inside the
    // column.
    NMenuButton* help = page->widgets[RandomizerMenu::Widget_Help];
    EXPECT_NE(dynamic_cast<NMenuLabel*>(help), nullptr);
    const std::string helpText = help->text.c_str();
    EXPECT_NE(helpText.find(page->widgets[RandomizerMenu::Widget_Random]->text.c_str()), std::string::npos)
        << helpText;
    EXPECT_NE(helpText.find("Enter on the seed"), std::string::npos) << helpText;
    EXPECT_NE(helpText.find("type"), std::string::npos) << helpText;
    EXPECT_EQ(helpText.find("\\n"), std::string::npos) << "the line break is shown as written: " << helpText;
    EXPECT_FALSE(help->Selectable());
    EXPECT_FLOAT_EQ(help->left, 256.0f);
    EXPECT_LE(help->left + help->width, 768.0f);
    EXPECT_GE(help->top, std::max(page->widgets[2]->top + page->widgets[2]->height, entry->top + entry->height));

    // One panel around them all, 80 and 64 beyond them, as wide right of
    // the centre as left of it.
    ASSERT_EQ(page->underlays.count, 1u);
    const NMenuUnderlay* panel = page->underlays[0];
    float right = 0.0f;
    for (uint32_t i = 0; i < page->widgets.count; ++i)
        right = std::max(right, page->widgets[i]->left + page->widgets[i]->width);
    // The column from 256 to 768 is centred on 512 in the 1024-wide menu, and the panel extends 80
    // units on each side.
    EXPECT_FLOAT_EQ(panel->left, 256.0f - 80.0f);
    EXPECT_FLOAT_EQ(panel->left + panel->width, 768.0f + 80.0f);
    EXPECT_LE(right, 768.0f);
    EXPECT_FLOAT_EQ(panel->top, page->widgets[0]->top - 64.0f);
    EXPECT_FLOAT_EQ(panel->top + panel->height, help->top + help->height + 64.0f);

    EXPECT_EQ(page->selectedIndex, RandomizerMenu::Widget_Original) << "opening selects the first";

    // The longest seed the entry takes, of the widest letters, stays inside
    // the panel's margin, shown and while typed.
    entry->SetText(NString("WWWWWWWWWWWWWWWWWWWWWWWW"));
    // Checks that the 24 letters were all kept, so the width bound below applies to the longest
    // seed.
    ASSERT_EQ(entry->text.Length(), 24);
    EXPECT_LE(entry->left + entry->width, 768.0f + 0.01f);
    // The right-hand bound is checked both while displayed and while editing.
    entry->SetEditing(true);
    EXPECT_LE(entry->left + entry->width, 768.0f + 0.01f);
    entry->SetEditing(false);
}

TEST_F(RandomizerMenuTest, AcceptOnSeedRollsANewSeed)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Accept on Seed rolls a new seed instead of starting a game, and srand fixes the sequence so
    // the run repeats.
    Select(RandomizerMenu::Widget_Seed);
    std::vector<std::string> shown = {page->seedEntry->text.c_str()};
    srand(20240);
    for (int i = 0; i < 6; ++i) {
        Send(MenuEvent_Accept);
        shown.push_back(page->seedEntry->text.c_str());
        EXPECT_TRUE(IsSeedText(shown.back())) << shown.back();
        // backend holds the entry's edit text; a roll must update it too, so that typing continues
        // from the seed shown.
        EXPECT_EQ(page->seedEntry->backend.GetText().c_str(), shown.back()) << "the entry edits what it shows";
    }
    std::sort(shown.begin(), shown.end());
    // After sorting, unique returns end only when no two neighbours are equal, so all seven seeds
    // must differ.
    EXPECT_EQ(std::unique(shown.begin(), shown.end()), shown.end()) << "each roll differs";
    EXPECT_EQ(menus->GetTopMenu(), page);
}

TEST_F(RandomizerMenuTest, TheArrowsMoveBetweenTheSeedAndItsEntry)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Every button of the column stands as far left of the entry as the
    // Seed button beside it; left from the entry goes back to that one.
    const struct Case {
        int from;
        int code;
        int to;
    } cases[] = {
        {RandomizerMenu::Widget_Seed, MenuEvent_Right, RandomizerMenu::Widget_SeedEntry},
        {RandomizerMenu::Widget_SeedEntry, MenuEvent_Left, RandomizerMenu::Widget_Seed},
        {RandomizerMenu::Widget_SeedEntry, MenuEvent_Up, RandomizerMenu::Widget_Random},
        {RandomizerMenu::Widget_Random, MenuEvent_Down, RandomizerMenu::Widget_Seed},
        {RandomizerMenu::Widget_Original, MenuEvent_Up, RandomizerMenu::Widget_Seed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << ", event " << c.code);
        Select(c.from);
        Send(c.code);
        EXPECT_EQ(page->selectedIndex, c.to);
    }
}

TEST_F(RandomizerMenuTest, TheChoicesCloseThePageAndThenCallBack)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case {
        const char* what;
        int widget;
        bool withUserData;
        bool withCallback;
        bool opensNext;
        const char* typed;
        int calls;
        bool randomized;
    } cases[] = {
        {"original", RandomizerMenu::Widget_Original, true, true, false, nullptr, 1, false},
        {"random, a typed seed", RandomizerMenu::Widget_Random, true, true, true, "abcd efgh", 1, true},
        {"no user data", RandomizerMenu::Widget_Random, false, true, false, nullptr, 0, false},
        {"no callback", RandomizerMenu::Widget_Original, true, false, false, nullptr, 0, false},
    };
    // page is set to null after each case because Accept closes it, and a fresh page is opened for
    // the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (page == nullptr) {
            page = new RandomizerMenu();
            menus->OpenMenu(page, MenuNavigation_Forward);
            Settle();
            ASSERT_EQ(menus->GetTopMenu(), page);
        }
        Choice choice;
        if (c.opensNext)
            choice.next = new NGameMenu();
        // With either the user data or the callback missing, Accept still closes the page but
        // makes no call, so calls stays 0.
        page->userData = c.withUserData ? &choice : nullptr;
        page->callback = c.withCallback ? RecordChoice : nullptr;
        if (c.typed != nullptr)
            page->seedEntry->SetText(NString(c.typed));
        // Captured after any typing, because the callback must receive the entry's text as shown.
        const std::string shown = page->seedEntry->text.c_str();
        Select(c.widget);

        Send(MenuEvent_Accept);
        // Checked straight after Send, before Settle, so the call happens while the event is
        // handled.
        EXPECT_EQ(choice.calls, c.calls);
        if (c.calls > 0) {
            EXPECT_EQ(choice.randomized, c.randomized);
            EXPECT_EQ(choice.seed, shown) << "as shown or typed";
        }
        Settle();
        page = nullptr;
        if (c.opensNext) {
            EXPECT_EQ(menus->GetTopMenu(), choice.next) << "the callback's page is on top";
            // Only the page below and next remain: the randomizer page is gone even though next
            // was opened during its callback.
            EXPECT_EQ(menus->GetStackSize(), 2u) << "and the randomizer page is gone";
            // Closes next so that the page below is on top again for the check shared by all
            // cases.
            menus->CloseMenu(MenuNavigation_Back);
            Settle();
        }
        EXPECT_EQ(menus->GetTopMenu(), below);
    }
}

TEST_F(RandomizerMenuTest, BackReturnsToThePageBelowWithoutAChoice)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    Choice choice;
    page->userData = &choice;
    page->callback = RecordChoice;
    // Back closes the page without calling the callback.
    Send(MenuEvent_Back);
    Settle();
    EXPECT_EQ(choice.calls, 0);
    EXPECT_EQ(menus->GetTopMenu(), below);
    EXPECT_EQ(menus->GetStackSize(), 1u);
}
