// The text entry widget and its backend, driven as the program drives them:
// whole frames of the game object over the input snapshot, typed text as
// real SDL text-input events through the event pump and the game object's
// text-input stack, and the system clipboard of SDL's video subsystem on the
// test's X display.

#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/Timer.h"
#include "engine/menus/TextEntry.h"
#include "engine/menus/tests/MenuTestSupport.h"

namespace {

using menutest::MenuFrameTest;
using menutest::WidgetFont;
using menutest::WidgetFontTest;

constexpr int kEnter = SDL_SCANCODE_RETURN;
constexpr int kEscape = SDL_SCANCODE_ESCAPE;
constexpr int kLeftCtrl = 224;

class TextEntryTest : public WidgetFontTest<MenuFrameTest> {
protected:
    // A page holding one text entry, opened and at rest.
    NMenuTextEntry* OpenEntry(const char* initialText)
    {
        NGameMenu* page = new NGameMenu();
        entry = static_cast<NMenuTextEntry*>(
            page->AddStockWidget(new NMenuTextEntry(), initialText, MenuAlign_Center, 512.0f, 384.0f, 1.0f));
        menus->OpenMenu(page, MenuNavigation_Forward);
        for (int frame = 0; frame < 4; ++frame)
            Frame({}, 0.2f);
        EXPECT_EQ(menus->GetTopMenu(), page);
        return entry;
    }

    // A key pressed for one frame, then released.
    void Press(std::initializer_list<int> keys)
    {
        Frame(keys);
        Frame({});
    }

    // One text-input event of SDL, taken by the event pump and handed out
    // as the run loop does after drawing; then a frame.
    void Type(const std::string& text)
    {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, text.c_str(), sizeof(event.text.text));
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        game->PumpEvents();
        game->FlushTextInput();
        Frame({});
    }

    bool OnTextInputStack() const
    {
        const NUtilVector<NQELTextInput*>& stack = game->GetTextInputStack();
        for (uint32_t i = 0; i < stack.count; ++i) {
            if (stack[i] == &entry->backend)
                return true;
        }
        return false;
    }

    // The pieces the widget queued, shadows left out.
    std::vector<std::string> DrawnPieces()
    {
        font->ClearQueue();
        entry->Draw(kMenuColorWhite, kMenuColorWhite, false);
        std::vector<std::string> pieces;
        for (uint32_t i = 1; i < font->queue.count; i += 2)
            pieces.push_back(std::string(font->queue[i].text, size_t(font->queue[i].byteLength)));
        return pieces;
    }

    NMenuTextEntry* entry = nullptr;
};

TEST_F(TextEntryTest, TheEditingKeysAndWhatTheyReport)
{
    struct Case {
        const char* what;
        const char* text;
        int32_t cursor;
        std::initializer_list<int> keys;
        const char* expectedText;
        int32_t expectedCursor;
        bool changed;
    };
    const Case cases[] = {
        {"Backspace at 0", "abc", 0, {SDL_SCANCODE_BACKSPACE}, "abc", 0, false},
        {"Backspace", "abc", 2, {SDL_SCANCODE_BACKSPACE}, "ac", 1, true},
        {"Delete at the end", "abc", 3, {SDL_SCANCODE_DELETE}, "abc", 3, false},
        {"Delete", "abc", 1, {SDL_SCANCODE_DELETE}, "ac", 1, true},
        {"Left at 0", "abc", 0, {SDL_SCANCODE_LEFT}, "abc", 0, false},
        {"Left", "abc", 2, {SDL_SCANCODE_LEFT}, "abc", 1, false},
        {"Right at the end", "abc", 3, {SDL_SCANCODE_RIGHT}, "abc", 3, false},
        {"Right", "abc", 1, {SDL_SCANCODE_RIGHT}, "abc", 2, false},
        {"Home", "abc", 2, {SDL_SCANCODE_HOME}, "abc", 0, false},
        {"End", "abc", 1, {SDL_SCANCODE_END}, "abc", 3, false},
        {"Ctrl+C", "abc", 1, {kLeftCtrl, SDL_SCANCODE_C}, "abc", 1, true},
        {"C alone", "abc", 1, {SDL_SCANCODE_C}, "abc", 1, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        NTextEntryBackend backend;
        backend.SetText(test.text);
        backend.cursor = test.cursor;
        Frame({});
        Frame(test.keys);
        EXPECT_EQ(backend.HandleKeys(), test.changed);
        EXPECT_EQ(std::string(backend.GetText().c_str()), test.expectedText);
        EXPECT_EQ(backend.cursor, test.expectedCursor);
        EXPECT_EQ(backend.buffer[uint32_t(backend.length)], '\0');
    }
}

TEST_F(TextEntryTest, TypedTextStopsAtTheCapacityInBytes)
{
    struct Case {
        const char* what;
        std::vector<std::string> typed;
        std::string expected;
    };
    const std::string twentyThree(23, 'a');
    const Case cases[] = {
        {"30 characters keep the first 24", {"abcdefghijklmnopqrstuvwxyz0123"}, "abcdefghijklmnopqrstuvwx"},
        {"a two-byte character at 23 bytes keeps its first byte",
         {twentyThree, "\xC3\xA9"},
         twentyThree + "\xC3"},
        {"more after a full buffer is dropped", {twentyThree, "b", "c"}, twentyThree + "b"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        NMenuMgr::DestroyInstance();
        menus = NMenuMgr::GetInstance();
        OpenEntry("");
        Press({kEnter});
        ASSERT_TRUE(entry->editing);
        ASSERT_TRUE(OnTextInputStack());
        for (const std::string& text : test.typed)
            Type(text);
        EXPECT_EQ(std::string(entry->text.c_str()), test.expected);
        EXPECT_EQ(entry->backend.length, int32_t(test.expected.size()));
        EXPECT_LE(entry->backend.length, 24);
    }
}

TEST_F(TextEntryTest, AcceptCommitsBackRestoresAndEditingEndsOffTheStack)
{
    OpenEntry("start");
    ASSERT_EQ(entry->GetDisplayText(), NString("start"));
    ASSERT_FALSE(OnTextInputStack());

    // Typed, then back: the committed text returns.
    Press({kEnter});
    ASSERT_TRUE(entry->editing);
    EXPECT_TRUE(OnTextInputStack());
    Type("xy");
    EXPECT_EQ(std::string(entry->text.c_str()), "startxy");
    Press({kEscape});
    EXPECT_FALSE(entry->editing);
    EXPECT_FALSE(OnTextInputStack());
    EXPECT_EQ(entry->ownerMenu->editingIndex, -1);
    EXPECT_EQ(std::string(entry->text.c_str()), "start");
    EXPECT_EQ(menus->GetTopMenu(), entry->ownerMenu) << "back ends the edit, not the page";

    // Typed and accepted: committed; a later back restores that.
    Press({kEnter});
    Press({SDL_SCANCODE_BACKSPACE});
    Type("z");
    Press({kEnter});
    EXPECT_FALSE(entry->editing);
    EXPECT_FALSE(OnTextInputStack());
    EXPECT_EQ(std::string(entry->savedText.c_str()), "starz");
    Press({kEnter});
    Type("q");
    EXPECT_EQ(std::string(entry->text.c_str()), "starzq");
    Press({kEscape});
    EXPECT_EQ(std::string(entry->text.c_str()), "starz");
}

TEST_F(TextEntryTest, BracketsPlaceholderAndBlinkingCaret)
{
    OpenEntry("");
    entry->SetPlaceholder("name");
    typedef std::vector<std::string> Pieces;
    EXPECT_EQ(DrawnPieces(), (Pieces{"[ ", "name", " ]"}));

    Press({kEnter});
    ASSERT_TRUE(entry->editing);
    // Shown for pi/16 s after an edit, then on and off every pi/8 s.
    struct Case {
        float seconds;
        const char* caret;
    };
    const Case cases[] = {{0.0f, "_"}, {0.18f, "_"}, {0.21f, " "}, {0.57f, " "},
                          {0.61f, "_"}, {0.96f, "_"}, {1.0f, " "}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.seconds);
        entry->backend.lastEditTime = gTimer.GetElapsedSeconds() - test.seconds;
        // The empty text queues nothing between the brackets but the caret.
        EXPECT_EQ(DrawnPieces(), (Pieces{"[ ", test.caret, " ]"}));
    }

    // The caret stands after the cursor's bytes; the closing bracket after
    // the caret's room and the text. Ten units a character at scale 3.5.
    Type("abc");
    Press({SDL_SCANCODE_LEFT});
    entry->backend.lastEditTime = gTimer.GetElapsedSeconds();
    EXPECT_EQ(DrawnPieces(), (Pieces{"[ ", "abc", "_", " ]"}));
    EXPECT_FLOAT_EQ(font->queue[5].x - font->queue[1].x, (2 + 2) * 35.0f);
    EXPECT_FLOAT_EQ(font->queue[7].x - font->queue[1].x, (2 + 1 + 3) * 35.0f);
    EXPECT_FLOAT_EQ(entry->width, (2 + 2 + 1 + 3) * 35.0f);
}

TEST_F(TextEntryTest, AWideTextShrinksTheScaleForGood)
{
    OpenEntry("");
    // Characters of 70 units at scale 3.5: 24 of them and the brackets, 28
    // boxes, measure 1960.
    WidgetFont wide(16, 20.0f, 1.0f);
    entry->SetFont(&wide);
    entry->SetTextSize(1.0f);
    const float scale = entry->textScale;
    ASSERT_FLOAT_EQ(scale, 3.5f);
    entry->SetText(std::string(24, 'a').c_str());
    EXPECT_NEAR(entry->width, 1024.0f, 0.01f);
    EXPECT_NEAR(entry->textScale, scale * 1024.0f / 1960.0f, 1e-4f);
    const float shrunk = entry->textScale;
    entry->SetText("a");
    EXPECT_FLOAT_EQ(entry->textScale, shrunk);
    entry->SetFont(font);
}

// The paste source and the copy target are SDL's clipboard, which needs its
// video subsystem on the test's X display.
class TextEntryClipboardTest : public TextEntryTest {
protected:
    void SetUp() override
    {
        if (getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "the clipboard needs an X display";
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        TextEntryTest::SetUp();
    }

    void TearDown() override
    {
        if (IsSkipped())
            return;
        TextEntryTest::TearDown();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

TEST_F(TextEntryClipboardTest, CtrlVPastesTheFirstLineThatIsNotBlankAndCtrlCCopies)
{
    struct Case {
        const char* what;
        const char* clipboard;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"the first line with text, trimmed", "\n   \n  two words \nthird", "ab", "abtwo words"},
        {"cut where the buffer fills", "0123456789012345678901234567", "ab", "ab0123456789012345678901"},
        {"nothing to paste: a change all the same", "", "ab", "ab"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ASSERT_EQ(SDL_SetClipboardText(test.clipboard), 0) << SDL_GetError();
        NTextEntryBackend backend;
        backend.SetText(test.before);
        Frame({});
        Frame({kLeftCtrl, SDL_SCANCODE_V});
        EXPECT_TRUE(backend.HandleKeys());
        EXPECT_EQ(std::string(backend.GetText().c_str()), test.after);
    }

    NTextEntryBackend backend;
    backend.SetText("copied");
    Frame({});
    Frame({kLeftCtrl, SDL_SCANCODE_C});
    EXPECT_TRUE(backend.HandleKeys());
    char* clipboard = SDL_GetClipboardText();
    EXPECT_STREQ(clipboard, "copied");
    SDL_free(clipboard);
}

}  // namespace
