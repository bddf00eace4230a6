// The open console on a real window and GL context: its backdrop shows and
// darkens the rows its lines take, its text is drawn in white with the
// console font, and closing hides it again (pixels read back).

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/Color.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/Backdrop.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/tests/WindowTestSupport.h"

namespace {

class ConsoleDrawTest : public EngineContentWindowTest {
protected:
    void SetUp() override
    {
        EngineContentWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateRenderGraph(*game);
        game->LoadEngineAssets();
        game->SetAllVideoOptions(kWidth, kHeight);
        // The world a plain mid blue, so text and backdrop stand out from it.
        NRenderPass* world = NRenderer::GetInstance()->FindRenderPass(game->GetDefaultPassName());
        ASSERT_NE(world, nullptr);
        world->clearColor = true;
        world->clearColorValue = NColor32(0, 0, 160, 255);
    }

    void TearDown() override
    {
        if (game != nullptr && game->console.IsOpen())
            game->console.Toggle();
        EngineContentWindowTest::TearDown();
        NInputHandler::DestroyInstance();
    }

    // One frame: the console (when open) queues its text, then every pass draws.
    // Rows come back top row first, RGBA bytes.
    std::vector<uint8_t> DrawFrame()
    {
        if (game->console.IsOpen())
            game->console.Draw();
        return RenderQueued();
    }

    // Draws what is queued, as DrawFrame.
    std::vector<uint8_t> RenderQueued()
    {
        std::vector<uint8_t> pixels = RenderAndReadBack();
        // The font's tick empties its queue between frames.
        game->GetDefaultConsoleFont()->ClearQueue();
        return pixels;
    }

    // Pixels of rows [top, bottom) that are light grey or brighter: only text is.
    static int BrightPixels(const std::vector<uint8_t>& pixels, int top, int bottom)
    {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = Pixel(pixels, x, y);
                count += (p[0] > 150 && p[1] > 150 && p[2] > 150) ? 1 : 0;
            }
        }
        return count;
    }
};

TEST_F(ConsoleDrawTest, OpenConsoleDrawsItsTextOverItsBackdrop)
{
    NFont* font = game->GetDefaultConsoleFont();
    ASSERT_NE(font, nullptr);
    const int lineHeight = font->GetLineHeight();
    ASSERT_GT(lineHeight, 0);
    ASSERT_EQ(game->console.GetBackdrop(), game->consoleBackdrop);

    // Closed: the world's blue everywhere, backdrop hidden.
    game->console.Clear();  // the four version lines (the last a blank)
    const std::vector<uint8_t> closed = DrawFrame();
    EXPECT_FALSE(game->consoleBackdrop->visible);
    EXPECT_EQ(BrightPixels(closed, 0, kHeight), 0);
    const uint8_t* blue = Pixel(closed, kWidth - 2, 2);
    EXPECT_EQ(blue[0], 0);
    EXPECT_EQ(blue[2], 160);

    game->console.Toggle();
    ASSERT_TRUE(game->console.IsOpen());
    EXPECT_TRUE(game->consoleBackdrop->visible);
    const std::vector<uint8_t> open = DrawFrame();

    // Four output lines and the input line: 4 + 3 rows of backdrop.
    const int rows = 4 + 3;
    const int backdropBottom = rows * lineHeight;
    ASSERT_LT(backdropBottom + 4, kHeight);
    // The right edge has no text: darkened there, the world below the backdrop.
    const uint8_t* covered = Pixel(open, kWidth - 2, 2);
    EXPECT_LT(covered[2], 100) << "the backdrop darkens the top of the screen";
    const uint8_t* below = Pixel(open, kWidth - 2, backdropBottom + 3);
    EXPECT_EQ(below[0], 0);
    EXPECT_EQ(below[2], 160) << "the world shows below the backdrop";

    // The text starts one line down and one line in: nothing above or left of that.
    EXPECT_EQ(BrightPixels(open, 0, lineHeight - 1), 0);
    EXPECT_GT(BrightPixels(open, lineHeight, 4 * lineHeight), 20) << "the version lines";
    // The input line "> " with the caret, on the fifth text row.
    EXPECT_GT(BrightPixels(open, 5 * lineHeight, 6 * lineHeight + 2), 3) << "the prompt and caret";
    EXPECT_EQ(BrightPixels(open, backdropBottom + 3, kHeight), 0);

    // Closing hides the backdrop and draws nothing again.
    game->console.Toggle();
    EXPECT_FALSE(game->consoleBackdrop->visible);
    const std::vector<uint8_t> closedAgain = DrawFrame();
    EXPECT_EQ(closedAgain, closed);
}

// The console font's pen advance over the text, from its glyph records.
float Advance(const NFont& font, const char* text)
{
    float width = 0.0f;
    for (const char* at = text; *at != '\0'; ++at) {
        if (const NFontMapping* glyph = font.FindMapping(uint8_t(*at)))
            width += glyph->preAdvance + glyph->width + glyph->postAdvance;
    }
    return width;
}

void TypeText(NGameConsole& console, const char* text)
{
    SDL_TextInputEvent event;
    SDL_zero(event);
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text, text, sizeof(event.text));
    console.OnTextInput(event);
}

// A grey of the suggestion and help colour (0xFF808080), not white text and
// not the darkened blue behind it.
bool IsMidGrey(const uint8_t* p)
{
    return p[0] > 96 && p[0] < 160 && std::abs(p[0] - p[1]) < 8 && std::abs(p[1] - p[2]) < 8;
}

TEST_F(ConsoleDrawTest, TypedTextMovesTheCaretAlongTheInputLineWithTheRealFont)
{
    NFont* font = game->GetDefaultConsoleFont();
    ASSERT_NE(font, nullptr);
    const int lineHeight = font->GetLineHeight();
    const float height = float(lineHeight);
    game->RegisterConsoleCommands();
    game->console.Clear();
    game->console.Toggle();
    const std::vector<uint8_t> before = DrawFrame();

    TypeText(game->console, "l");
    TypeText(game->console, "i");
    game->console.Draw();
    ASSERT_STREQ(game->console.GetInputLine(), "li");
    ASSERT_GT(game->console.GetMatches().count, 1u) << "\"li\" begins several commands";

    // Four output lines, so the input line is the fifth text row. The caret
    // and the suggestion sit right after "> li" on it; each help text right
    // after its command word and a blank.
    const float inputY = 5.0f * height;
    const float caretX = height + Advance(*font, "> li");
    int caretItems = 0;
    int helpItems = 0;
    for (uint32_t i = 0; i < font->queue.count; ++i) {
        const NFont::QueuedString& item = font->queue[i];
        const std::string text(item.text, size_t(item.byteLength));
        if (text == "_" || text == " " || text == game->console.GetSuggestion()) {
            EXPECT_FLOAT_EQ(item.x, caretX) << "\"" << text << "\"";
            EXPECT_FLOAT_EQ(item.y, inputY) << "\"" << text << "\"";
            ++caretItems;
        }
        for (uint32_t m = 0; m < game->console.GetMatches().count; ++m) {
            const ConsoleCommandMatch& match = game->console.GetMatches()[m];
            if (text != NameText(match.help) || item.topColor != 0xFF808080)
                continue;
            const std::string word = std::string(NameText(match.name)) + " ";
            EXPECT_FLOAT_EQ(item.x, height + Advance(*font, word.c_str())) << word;
            ++helpItems;
        }
    }
    EXPECT_EQ(caretItems, 2) << "the caret and the suggestion";
    EXPECT_GT(helpItems, 0);

    const std::vector<uint8_t> typed = RenderQueued();
    // The first output line is drawn as it was: nothing lands on it.
    const size_t rowBytes = size_t(kWidth) * 4;
    const auto firstLine = [&](const std::vector<uint8_t>& pixels) {
        return std::vector<uint8_t>(pixels.begin() + ptrdiff_t(size_t(lineHeight) * rowBytes),
                                    pixels.begin() + ptrdiff_t(size_t(2 * lineHeight) * rowBytes));
    };
    EXPECT_TRUE(firstLine(typed) == firstLine(before)) << "typing changed the first output line";
    // The grey suggestion shows on the input line, right of the typed text.
    int greyOnInputLine = 0;
    int greyLeftOfCaret = 0;
    for (int y = 5 * lineHeight; y < 6 * lineHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!IsMidGrey(Pixel(typed, x, y)))
                continue;
            ++greyOnInputLine;
            greyLeftOfCaret += x < int(caretX) ? 1 : 0;
        }
    }
    EXPECT_GT(greyOnInputLine, 3);
    EXPECT_EQ(greyLeftOfCaret, 0);
}

}  // namespace
