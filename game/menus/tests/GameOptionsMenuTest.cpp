// The game options page with the real game object, the game's menu font and
// the fixture's strings: its layout, the spinners' texts for each value (and
// for a label the strings lack), the flips by left, right and clicks, the
// minimap row's effect on a map with a minimap, and the ways out.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/menus/MenuQuads.h"
#include "engine/shell/ConfigFile.h"
#include "game/menus/GameOptionsMenu.h"
#include "game/menus/tests/MenuGameTestSupport.h"

namespace {

using namespace menugametest;

// The four rows as the player meets them.
struct OptionRow {
    // The widget id each spinner carries, checked against the page's widgets in row order.
    const char* id;
    const char* section;  // of the variable; null for none
    // Name of the config variable behind the row: Value reads it, SetValue writes it, and the
    // callback test looks it up to swap its callback.
    const char* key;
    const char* label;     // the fixture's texts
    // Expected shows this for true and offText for false, after the label.
    const char* onText;
    const char* offText;
};

// Row order matches widgets 1 to 4, since widget 0 is Back. The tests pair kOptionRows[i] with
// widgets[i + 1], so reordering this table breaks every loop. The missing-label fixture drops the
// fourth row's string.
const OptionRow kOptionRows[] = {
    {"SpinnerButton_ALT_DOWN_JUMP", "Input", "AltDownJump", "Downjump", "alt", "std"},
    {"SpinnerButton_DIALOG", nullptr, "OpaqueDialogBoxes", "Boxes", "black", "backcolor"},
    {"SpinnerButton_MINIMAP", nullptr, "ShowMinimap", "Map", "on", "off"},
    {"SpinnerButton_PROMPTS", nullptr, "ShowInteractPrompts", "Prompts", "on", "off"},
};

// A null section becomes a default-constructed NHashedString, which is the section the three rows
// without one are looked up under.
NHashedString SectionOf(const OptionRow& row) { return row.section != nullptr ? NHashedString(row.section) : NHashedString(); }

// Reads the live config value rather than the page's values cache, so checks see what the page
// actually wrote.
bool Value(const OptionRow& row) { return NConfigFile::GetBool(SectionOf(row), NHashedString(row.key)); }

void SetValue(const OptionRow& row, bool value)
{
    // Writes the text "true" or "false". The test fails if the variable rejects it.
    ASSERT_TRUE(NConfigFile::SetConfigFromText(SectionOf(row), NHashedString(row.key), value ? "true" : "false"));
}

std::string Expected(const OptionRow& row, bool value)
{
    // For example, row 0 with true gives "< Downjump: alt >".
    return std::string("< ") + row.label + ": " + (value ? row.onText : row.offText) + " >";
}

// Counts runs of the swapped-in callback. The flip test zeroes it before opening the page and
// expects it to stay 0.
int gCallbackRuns = 0;
void CountCallbackRun() { ++gCallbackRuns; }

class GameOptionsMenuTest : public OptionPageTest {
protected:

    // The page comes from the game, cast through OpenAnswer. The result may be null, which is why
    // every caller asserts on it.
    QuorvaneGameOptionsMenu* OpenPage() { return OpenAnswer<QuorvaneGameOptionsMenu>(game->GetGameOptionsMenu()); }
};

TEST_F(GameOptionsMenuTest, BackLeadsThenFourSpinnersInTheirPanel)
{
    if (!Ready())
        return;
    // Recorded before opening, so the test can show the page is a new top above it and the stack
    // grew to 2.
    NGameMenu* title = menus->GetTopMenu();
    QuorvaneGameOptionsMenu* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // Back at index 0, then the four spinners in table order.
    ASSERT_EQ(page->widgets.count, 5u);
    const NMenuButton& back = *page->widgets[0];
    EXPECT_EQ(page->selectedIndex, 0) << "Back is selected on opening";
    EXPECT_EQ(back.kind, MenuButtonKind_Push);
    EXPECT_FLOAT_EQ(back.anchorX, 512.0f);
    EXPECT_FLOAT_EQ(back.anchorY, 640.0f);
    EXPECT_EQ(back.alignment, MenuAlign_Center);
    EXPECT_EQ(Text(back), NLocMgr::GetInstance()->GetString(NHashedString("Menus"), NHashedString("GameOptionsMenu"),
                                                             NHashedString("Back")).c_str());
    EXPECT_EQ(back.font, game->GetDefaultMenuFont());

    // The seeds sit beyond any screen coordinate, so the first spinner sets both bounds.
    float spinnersLeft = 1e9f, spinnersRight = -1e9f;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kOptionRows[i].id);
        const NMenuButton& spinner = *page->widgets[uint32_t(i + 1)];
        EXPECT_EQ(spinner.id, NHashedString(kOptionRows[i].id));
        EXPECT_EQ(spinner.kind, MenuButtonKind_HorizontalSpinner);
        EXPECT_FLOAT_EQ(spinner.anchorX, 512.0f);
        // Rows step 64 down from 256: row 0 at 256 and row 3 at 448.
        EXPECT_FLOAT_EQ(spinner.anchorY, 256.0f + 64.0f * float(i));
        EXPECT_EQ(spinner.font, game->GetDefaultMenuFont());
        EXPECT_GT(spinner.height, 0.0f) << "measured in the menu font";
        spinnersLeft = std::min(spinnersLeft, spinner.left);
        spinnersRight = std::max(spinnersRight, spinner.left + spinner.width);
    }

    ASSERT_EQ(page->underlays.count, 2u);
    const NMenuUnderlay& rows = *page->underlays[0];
    EXPECT_GE(rows.width, 960.0f);
    // The panel is at least 960 wide and leaves at least 80 on each side of the spinners' span.
    EXPECT_GE(rows.width, spinnersRight - spinnersLeft + 160.0f);
    EXPECT_NEAR(rows.anchorX, 512.0f, 1.0f);
    // The panel reaches 64 above the first spinner's top and 64 below the last one's bottom, with
    // half a pixel of slack.
    EXPECT_LE(rows.top, page->widgets[1]->top - 64.0f + 0.5f);
    EXPECT_GE(rows.top + rows.height, page->widgets[4]->top + page->widgets[4]->height + 63.5f);
    const NMenuUnderlay& backPanel = *page->underlays[1];
    // The Back panel pads 80 on each side and 64 above and below, and is centred on the button.
    EXPECT_FLOAT_EQ(backPanel.width, back.width + 160.0f) << "no minimum width";
    EXPECT_FLOAT_EQ(backPanel.height, back.height + 128.0f);
    EXPECT_FLOAT_EQ(backPanel.anchorX, back.left + back.width * 0.5f);
    EXPECT_FLOAT_EQ(backPanel.anchorY, back.top + back.height * 0.5f);
    EXPECT_EQ(menus->GetStackSize(), 2u);
    EXPECT_NE(title, page);
}

TEST_F(GameOptionsMenuTest, EachSpinnerShowsItsLabelAndTheTextOfItsValue)
{
    if (!Ready())
        return;
    // Every row gets the same value, so each row's text is checked for both values.
    for (bool value : {true, false}) {
        for (const OptionRow& row : kOptionRows)
            SetValue(row, value);
        // Built directly and never opened, so the constructor alone must read the config.
        QuorvaneGameOptionsMenu page;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::string(kOptionRows[i].key) + (value ? " true" : " false"));
            EXPECT_EQ(Text(*page.widgets[uint32_t(i + 1)]), Expected(kOptionRows[i], value));
            EXPECT_EQ(page.values[i], value);
        }
    }
    // Mixed values, each row read from its own variable.
    SetValue(kOptionRows[0], true);
    // Alternating true and false, so the expected value for row i is i % 2 == 0.
    SetValue(kOptionRows[1], false);
    SetValue(kOptionRows[2], true);
    SetValue(kOptionRows[3], false);
    QuorvaneGameOptionsMenu page;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Text(*page.widgets[uint32_t(i + 1)]), Expected(kOptionRows[i], i % 2 == 0)) << kOptionRows[i].key;
}

TEST_F(GameOptionsMenuTest, LeftRightAndClicksFlipARowWithoutItsCallbackAcceptDoesNot)
{
    if (!Ready())
        return;
    // Every row's registered callback counts instead: a flip must not run it.
    std::vector<NConfigCallback> saved;
    // The saved callbacks follow table order, so the loop at the end can put each one back by
    // index.
    for (const OptionRow& row : kOptionRows) {
        NConfigFile::ConfigVariable& variable = NConfigFile::FindVariable(SectionOf(row), NHashedString(row.key));
        saved.push_back(variable.callback);
        variable.callback = CountCallbackRun;
    }
    gCallbackRuns = 0;

    QuorvaneGameOptionsMenu* page = OpenPage();
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 4; ++i) {
        const OptionRow& row = kOptionRows[i];
        SCOPED_TRACE(row.key);
        // Down from Back wraps to the top row, then steps row by row.
        page->SetSelection(0);
        // Taps i + 1 times. For example, i = 2 taps three times and lands on index 3.
        for (int step = 0; step <= i; ++step)
            Tap(SDL_SCANCODE_DOWN);
        ASSERT_EQ(page->selectedIndex, i + 1);
        NMenuButton& spinner = *page->widgets[uint32_t(i + 1)];
        // Taken from the config, so the test holds whatever value earlier tests left.
        const bool start = Value(row);
        const auto expectState = [&](bool value, const char* after) {
            SCOPED_TRACE(after);
            EXPECT_EQ(Value(row), value);
            EXPECT_EQ(page->values[i], value);
            EXPECT_EQ(Text(spinner), Expected(row, value));
        };
        expectState(start, "opened");
        Tap(SDL_SCANCODE_RIGHT);
        expectState(!start, "right");
        Tap(SDL_SCANCODE_RIGHT);
        expectState(start, "right twice");
        Tap(SDL_SCANCODE_LEFT);
        expectState(!start, "left");
        Tap(SDL_SCANCODE_LEFT);
        expectState(start, "left twice");
        // Accept on a spinner changes neither the value nor the page.
        Tap(SDL_SCANCODE_RETURN);
        expectState(start, "accept");
        EXPECT_EQ(menus->GetTopMenu(), page) << "accept on a spinner keeps the page";
        // A click selects the spinner and flips it, on either half.
        page->SetSelection(0);
        // Both halves flip, and a bool has only two values, so the left half gives !start and the
        // right half then gives start back.
        ClickHalf(spinner, false);
        EXPECT_EQ(page->selectedIndex, i + 1);
        expectState(!start, "left half");
        page->SetSelection(0);
        ClickHalf(spinner, true);
        expectState(start, "right half");
    }
    // Covers six flips on each of the four rows.
    EXPECT_EQ(gCallbackRuns, 0);
    for (size_t i = 0; i < saved.size(); ++i)
        NConfigFile::FindVariable(SectionOf(kOptionRows[i]), NHashedString(kOptionRows[i].key)).callback = saved[i];
}

TEST_F(GameOptionsMenuTest, TheMinimapRowHidesAndShowsTheMinimapOfTheMap)
{
    if (!Ready())
        return;
    // A demo campaign map that has a minimap, which the assertion below requires.
    StartPlay({.campaign = "HXB.qdd"});
    ASSERT_TRUE(game->CurrentMapHasMinimap());
    // The loader's closer takes the title page away.
    Settle();
    // Checks the minimap's back, content and indicator quads together. Each must have a mesh.
    const auto minimapShown = [&](bool shown) {
        for (PipelineQuadIndex index :
             {PIPELINE_QUAD_MINIMAP_BACK, PIPELINE_QUAD_MINIMAP_CONTENT, PIPELINE_QUAD_MINIMAP_INDICATOR}) {
            ASSERT_NE(game->GetRenderObjects().quads[index].mesh, nullptr);
            EXPECT_EQ(game->GetRenderObjects().quads[index].mesh->visible, shown) << index;
        }
    };
    minimapShown(true);
    QuorvaneGameOptionsMenu* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // Index 3 is the third spinner, the minimap row.
    page->SetSelection(3);
    Tap(SDL_SCANCODE_RIGHT);
    EXPECT_FALSE(game->GetSettings().showMinimap);
    minimapShown(false);
    Tap(SDL_SCANCODE_LEFT);
    EXPECT_TRUE(game->GetSettings().showMinimap);
    minimapShown(true);
    // Another row leaves the minimap alone.
    page->SetSelection(2);
    Tap(SDL_SCANCODE_RIGHT);
    minimapShown(true);
    // The second flip puts the dialog-box value back where it started.
    Tap(SDL_SCANCODE_RIGHT);
}

TEST_F(GameOptionsMenuTest, AcceptOnBackAndBackAnywhereCloseThePageOnce)
{
    if (!Ready())
        return;
    NGameMenu* title = menus->GetTopMenu();
    struct Case {
        const char* what;
        int selection;
        int key;
    };
    // Selection 2 is a spinner, so Back must close the page from any row, not only from Back.
    const Case cases[] = {
        {"accept on Back", 0, SDL_SCANCODE_RETURN},
        {"back on Back", 0, SDL_SCANCODE_ESCAPE},
        {"back on a spinner", 2, SDL_SCANCODE_ESCAPE},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        QuorvaneGameOptionsMenu* page = OpenPage();
        ASSERT_NE(page, nullptr);
        // Snapshot from the page's cache. After closing, the config must still match, so closing
        // neither flips nor reverts a row.
        const bool values[] = {page->values[0], page->values[1], page->values[2], page->values[3]};
        page->SetSelection(test.selection);
        Tap(test.key);
        // Checked right after the key, before Settle lets the fade finish.
        EXPECT_EQ(menus->GetDirection(), MenuNavigation_Back);
        Settle();
        // Only the title is left, so the page was popped once and the title stayed.
        EXPECT_EQ(menus->GetStackSize(), 1u) << "closed once";
        EXPECT_EQ(menus->GetTopMenu(), title);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Value(kOptionRows[i]), values[i]);
    }
}

class MissingLabelTest : public OptionPageTest {
protected:
    // Drops the line starting "ShowPrompts=" from the fixture strings, leaving the prompts row's
    // label unresolved.
    std::string MenuStrings() const override { return FixtureStringsWithout("ShowPrompts="); }
};

TEST_F(MissingLabelTest, AMissingLabelShowsTheNotFoundTextInsideTheBrackets)
{
    if (!Ready())
        return;
    for (const OptionRow& row : kOptionRows)
        SetValue(row, true);
    QuorvaneGameOptionsMenu page;
    // The same lookup the page makes. With the string gone, the locale manager answers with text
    // containing "not found".
    const std::string notFound =
        NLocMgr::GetInstance()
            ->GetString(NHashedString("QuorvaneMenus"), NHashedString("GameOptions"), NHashedString("ShowPrompts"))
            .c_str();
    ASSERT_NE(notFound.find("not found"), std::string::npos) << notFound;
    // Widget 4 is the prompts row. The fallback text sits in the label's place, with the value
    // text still appended.
    EXPECT_EQ(Text(*page.widgets[4]), "< " + notFound + ": on >");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Text(*page.widgets[uint32_t(i + 1)]), Expected(kOptionRows[i], true));
    // The row keeps its place: 256 + 3 × 64 = 448.
    EXPECT_FLOAT_EQ(page.widgets[4]->anchorY, 448.0f);
}

}  // namespace
