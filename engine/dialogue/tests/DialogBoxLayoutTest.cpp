// Where the dialogue box puts its strings, as a table: a font of 8-unit
// characters and 8-unit lines (one line height per line, as on the player's
// text screens) makes every place a number worked out by hand. The accept
// prompt reads "[Return]", 64 units wide.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dialogue/tests/DialogTestSupport.h"

namespace {

const char* const kMarker = "\xC2\xBB ";
const char* const kPrompt = "[Return]";

struct LayoutCase {
    const char* name;
    int columns;         // the provider's, -1 for none
    int placement;
    bool optionsLine;    // the two-line text offered with two options, else one line
    bool dropOptions;    // the same text without its options
    bool typing;         // nothing revealed yet
    float textX, textY, wrapWidth;
    float promptX, promptY;
    std::vector<float> optionRows;  // y of each option label
    float markerY;                  // -1: no marker
};

class DialogBoxLayoutTest : public DialogFrameTest {};

TEST_F(DialogBoxLayoutTest, TheBoxPlacesTextOptionsMarkerAndPromptByWidthPlacementAndOptions)
{
    const std::vector<LayoutCase> cases = {
        // 208 wide: margin 24, text at 24 + lh, wrapped at 208 - 2 lh.
        {"default width", -1, 0, false, false, false, 32, 32, 192, 172, 44, {}, -1},
        // 144 wide: text at 88 + lh; the prompt keeps the default box's right edge.
        {"18 columns", 18, 0, false, false, false, 96, 32, 128, 172, 44, {}, -1},
        // Two options at the top: rows under the text, the prompt 4 lh lower.
        {"options at the top", -1, 0, true, false, false, 32, 32, 192, 172, 84, {56, 72}, 72},
        {"no options at the top", -1, 0, true, true, false, 32, 32, 192, 172, 52, {}, -1},
        // At the bottom: 192 - 16 - 32 = 144; the text rises by 4 lh, the prompt stays.
        {"options at the bottom", -1, 1, true, false, false, 32, 144, 192, 172, 196, {168, 184}, 184},
        {"no options at the bottom", -1, 1, true, true, false, 32, 176, 192, 172, 196, {}, -1},
        {"another placement", -1, 2, false, false, false, 32, 0, 192, 172, 12, {}, -1},
        // The prompt shows while typing; the options wait for the whole text.
        {"typing", -1, 0, true, false, true, 32, 32, 192, 172, 84, {}, -1},
    };
    UseFont(new FixedFont(8), 1.0f);
    for (const LayoutCase& test : cases) {
        SCOPED_TRACE(test.name);
        NDialogProviderComponent* chooser = Talk("Chooser.ydd");
        ASSERT_NE(chooser, nullptr);
        chooser->columns = test.columns;
        chooser->typingRate = 100000.0f;
        if (test.optionsLine) {
            Frame(1.0f / 60.0f);
            ASSERT_TRUE(listener->ContinueDialog());
            ASSERT_EQ(chooser->options.count, 2u);
        }
        if (test.dropOptions)
            chooser->options.setSize(0);
        Frame(test.typing ? 0.0f : 1.0f / 60.0f, test.placement);

        const std::vector<Queued> strings = QueuedStrings();
        ASSERT_FALSE(strings.empty());
        // The text comes first, with as many bytes as are revealed (none
        // while typing has not begun: nothing to queue).
        size_t next = 0;
        if (!test.typing) {
            const Queued& text = strings.front();
            EXPECT_EQ(text.text, listener->text.c_str());
            EXPECT_EQ(text.x, test.textX);
            EXPECT_EQ(text.y, test.textY);
            EXPECT_EQ(text.wrapWidth, test.wrapWidth);
            EXPECT_EQ(text.heightLimit, 5.5f * 8);
            next = 1;
        }

        std::vector<float> optionRows;
        float markerY = -1.0f;
        bool prompted = false;
        for (size_t i = next; i < strings.size(); ++i) {
            const Queued& entry = strings[i];
            if (entry.text == kMarker) {
                markerY = entry.y;
                EXPECT_EQ(entry.x, test.textX);
                EXPECT_EQ(entry.wrapWidth, 0.0f);
            } else if (entry.text == "yes" || entry.text == "no") {
                optionRows.push_back(entry.y);
                EXPECT_EQ(entry.x, test.textX + 16) << "after the marker's width";
                EXPECT_EQ(entry.heightLimit, 1.5f * 8);
            } else if (entry.text == kPrompt) {
                prompted = true;
                EXPECT_EQ(entry.x, test.promptX);
                EXPECT_EQ(entry.y, test.promptY);
                EXPECT_EQ(entry.heightLimit, 1.5f * 8);
            } else {
                ADD_FAILURE() << "unexpected string \"" << entry.text << "\"";
            }
        }
        EXPECT_TRUE(prompted);
        EXPECT_EQ(optionRows, test.optionRows);
        EXPECT_EQ(markerY, test.markerY) << "the default option";
        EXPECT_EQ(game->GetTimeScale1(), 0.0f);
        listener->CloseDialog();
    }
}

TEST_F(DialogBoxLayoutTest, AMinimumOfLinesRaisesTheTextHeightAndAClosedBoxDrawsNothing)
{
    UseFont(new FixedFont(8), 1.0f);
    NDialogProviderComponent* chooser = Talk("Chooser.ydd");
    ASSERT_NE(chooser, nullptr);
    chooser->typingRate = 100000.0f;
    // Three lines at least: (2 x 3 - 1) lh of text height at the bottom.
    chooser->minimumLines = 3;
    Frame(1.0f / 60.0f, 1);
    ASSERT_FALSE(QueuedStrings().empty());
    EXPECT_EQ(QueuedStrings().front().y, 192.0f - 40.0f);

    listener->CloseDialog();
    Frame(1.0f / 60.0f, 1);
    EXPECT_TRUE(QueuedStrings().empty());
    EXPECT_EQ(game->GetTimeScale1(), 1.0f);
}

}  // namespace
