// The console view on a plain game object: output lines, opening and
// closing, typed text, editing keys, history browsing, completion and its
// ranking, the frame's layout with the caret's blink, and the history file
// "ConsoleMemory.txt" on real files. Keys come from a per-frame key set the
// test fills, as the input back end would.

#include "engine/shell/Console.h"

#include <SDL_events.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/tests/ConsoleTestSupport.h"
#include "engine/shell/tests/ShellTestSupport.h"

namespace {

// SDL scancodes used below.
constexpr int kReturn = 40;
constexpr int kBackspace = 42;
constexpr int kTab = 43;
constexpr int kHome = 74;
constexpr int kDelete = 76;
constexpr int kEnd = 77;
constexpr int kRight = 79;
constexpr int kLeft = 80;
constexpr int kDown = 81;
constexpr int kUp = 82;
constexpr int kKeypadEnter = 88;
constexpr int kLeftAlt = 226;
constexpr int kRightAlt = 230;

// The keys of one frame: each listed key went down this frame.
class FrameKeys : public NConsoleKeys {
public:
    FrameKeys(std::initializer_list<int> pressedKeys, std::initializer_list<int> heldKeys = {})
        : pressed(pressedKeys), held(heldKeys)
    {
    }
    bool IsKeyRepeating(int scancode) override { return pressed.count(scancode) != 0; }
    bool IsKeyJustPressed(int scancode) override { return pressed.count(scancode) != 0; }
    bool IsKeyDown(int scancode) override { return pressed.count(scancode) != 0 || held.count(scancode) != 0; }

    std::set<int> pressed;
    std::set<int> held;
};

// Fixed-width text: 8 pixels a byte, 16 a line.
void MeasureFixed(const char* text, float& width, float& height, void*)
{
    // The width of the last line, which is where the caret text ends.
    int lines = 1;
    int column = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            ++lines;
            column = 0;
        } else {
            ++column;
        }
    }
    width = float(column * 8);
    height = float(lines * 16);
}

class ConsoleTest : public ConfiguredGameTest {
protected:
    void SetUp() override
    {
        ConfiguredGameTest::SetUp();
        game->registerConfigVars();
        game->RegisterConsoleCommands();
        console = &game->console;
    }

    void TearDown() override
    {
        if (console->IsOpen())
            console->Toggle();
        ConfiguredGameTest::TearDown();
    }

    void Type(const char* text)
    {
        SDL_TextInputEvent event;
        SDL_zero(event);
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text, text, sizeof(event.text));
        console->OnTextInput(event);
    }

    void Open() { console->Toggle(); }

    void Frame(std::initializer_list<int> pressed, std::initializer_list<int> held = {})
    {
        FrameKeys keys(pressed, held);
        now += 0.02f;
        console->UpdateInput(keys, now);
    }

    void Enter(const char* line)
    {
        Type(line);
        Frame({});
        Frame({kReturn});
    }

    std::vector<std::string> OutputLines() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < NGameConsole::kOutputLineCount; ++i)
            lines.push_back(console->GetOutputLine(i));
        return lines;
    }

    std::vector<std::string> Matches() const
    {
        std::vector<std::string> words;
        for (uint32_t i = 0; i < console->GetMatches().count; ++i)
            words.push_back(console->GetMatches()[i].name.GetString());
        return words;
    }

    TempUserFolder folder;
    NGameConsole* console = nullptr;
    float now = 100.0f;
};

TEST_F(ConsoleTest, PrintSplitsAtLineFeedsScrollsAndCuts)
{
    ConsolePrint("first\n\nthird");
    std::vector<std::string> lines = OutputLines();
    EXPECT_EQ(lines[21], "first");
    EXPECT_EQ(lines[22], "");
    EXPECT_EQ(lines[23], "third");

    for (int i = 0; i < 30; ++i)
        ConsolePrint(("line " + std::to_string(i)).c_str());
    lines = OutputLines();
    EXPECT_EQ(lines[0], "line 6");
    EXPECT_EQ(lines[23], "line 29");

    ConsolePrint(std::string(300, 'w').c_str());
    EXPECT_EQ(std::string(console->GetOutputLine(23)), std::string(256, 'w'));

    console->Clear();
    lines = OutputLines();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(lines[i], "") << i;
    EXPECT_EQ(lines[20], std::string(game->GetProjectName()) + " " + game->GetProjectVersion());
    EXPECT_EQ(lines[21], std::string(game->GetEngineName()) + " " + game->GetEngineVersion());
    EXPECT_EQ(lines[22], std::string(game->GetCopyright()) + " " + game->GetAuthorName());
    EXPECT_EQ(lines[23], " ");
}

TEST_F(ConsoleTest, OpeningPausesAndTakesTextInput)
{
    EXPECT_FALSE(game->IsPaused());
    console->Toggle();
    EXPECT_TRUE(console->IsOpen());
    EXPECT_TRUE(game->IsPaused());
    EXPECT_EQ(game->GetPauseCount(), 1);
    ASSERT_EQ(game->GetTextInputStack().count, 1u);
    EXPECT_EQ(game->GetTextInputStack()[0], console);

    Type("ab");
    Type("c");
    EXPECT_STREQ(console->GetInputLine(), "abc");

    console->Toggle();
    EXPECT_FALSE(console->IsOpen());
    EXPECT_EQ(game->GetPauseCount(), 0);
    EXPECT_EQ(game->GetTextInputStack().count, 0u);
    EXPECT_FALSE(game->IsPaused());

    // Reopening keeps the line, and the first text typed goes into it.
    console->Toggle();
    Type("x");
    EXPECT_STREQ(console->GetInputLine(), "abcx");
}

TEST_F(ConsoleTest, EditingKeysMoveTheCursorAndChangeTheLine)
{
    Open();
    Type("hello");
    struct Step {
        std::initializer_list<int> keys;
        const char* line;
        int cursor;
    };
    const Step steps[] = {
        {{kLeft}, "hello", 4},   {{kLeft}, "hello", 3},      {{kBackspace}, "helo", 2},
        {{kDelete}, "heo", 2},   {{kHome}, "heo", 0},        {{kBackspace}, "heo", 0},
        {{kLeft}, "heo", 0},     {{kEnd}, "heo", 3},         {{kDelete}, "heo", 3},
        {{kRight}, "heo", 3},    {{kLeft, kDelete}, "heo", 2},
    };
    for (const Step& step : steps) {
        Frame(step.keys);
        EXPECT_STREQ(console->GetInputLine(), step.line);
        EXPECT_EQ(console->GetCursor(), step.cursor);
        EXPECT_EQ(console->GetLength(), int(strlen(step.line)));
    }
    Frame({kHome});
    Type("<");
    EXPECT_STREQ(console->GetInputLine(), "<heo") << "typing inserts at the cursor";

    // The line holds 64 bytes; the rest is dropped.
    Frame({kEnd});
    for (int i = 0; i < 10; ++i)
        Type("0123456789");
    EXPECT_EQ(console->GetLength(), 64);
    EXPECT_EQ(std::string(console->GetInputLine()).substr(0, 5), "<heo0");
}

TEST_F(ConsoleTest, EnterRunsTheLineAndKeepsItInTheHistory)
{
    Open();
    Enter("set FOV 90");
    EXPECT_EQ(game->fov, 90.0f);
    EXPECT_STREQ(console->GetOutputLine(23), "> set FOV 90");
    EXPECT_STREQ(console->GetHistoryLine(23), "set FOV 90");
    EXPECT_STREQ(console->GetInputLine(), "");
    EXPECT_EQ(console->GetCursor(), 0);
    EXPECT_EQ(console->GetHistoryPosition(), -1);

    // An empty line does nothing; blanks only are kept and echoed, and run nothing.
    Frame({kReturn});
    EXPECT_STREQ(console->GetHistoryLine(22), "");
    Enter("   ");
    EXPECT_STREQ(console->GetHistoryLine(23), "   ");
    EXPECT_STREQ(console->GetHistoryLine(22), "set FOV 90");
    EXPECT_STREQ(console->GetOutputLine(23), ">    ");
    EXPECT_STREQ(console->GetOutputLine(22), "> set FOV 90");

    // The same line in another case moves to the newest entry.
    Enter("SET fov 90");
    EXPECT_STREQ(console->GetHistoryLine(23), "SET fov 90");
    EXPECT_STREQ(console->GetHistoryLine(22), "   ");
    EXPECT_STREQ(console->GetHistoryLine(21), "");

    // Alt with Return or keypad Enter is the full-screen hot key: the
    // half-typed line stays, unrun; Return alone then runs it.
    Type("set FOV 80");
    for (const int altKey : {kLeftAlt, kRightAlt}) {
        for (const int enterKey : {kReturn, kKeypadEnter}) {
            Frame({enterKey}, {altKey});
            EXPECT_STREQ(console->GetInputLine(), "set FOV 80");
        }
    }
    EXPECT_EQ(game->fov, 90.0f);
    EXPECT_STREQ(console->GetHistoryLine(23), "SET fov 90");
    Frame({kReturn});
    EXPECT_EQ(game->fov, 80.0f);
}

TEST_F(ConsoleTest, HistoryWalksBothWaysAndDropsTheOldest)
{
    Open();
    Enter("a");
    Enter("b");
    Enter("c");
    const char* up[] = {"c", "b", "a", "c"};
    for (const char* expected : up) {
        Frame({kUp});
        EXPECT_STREQ(console->GetInputLine(), expected);
        EXPECT_EQ(console->GetCursor(), 1);
    }
    Frame({kDown});
    EXPECT_STREQ(console->GetInputLine(), "a") << "down from c wraps to the oldest";

    Frame({kEnd});
    Frame({kReturn});  // enters "a" again: it moves to the newest entry
    Frame({kDown});
    EXPECT_STREQ(console->GetInputLine(), "b") << "down from a fresh line shows the oldest";

    // 25 distinct lines: the first falls out.
    while (console->GetLength() > 0)
        Frame({kBackspace});
    for (int i = 0; i < 25; ++i)
        Enter(("line" + std::to_string(i)).c_str());
    EXPECT_STREQ(console->GetHistoryLine(0), "line1");
    EXPECT_STREQ(console->GetHistoryLine(23), "line24");
}

TEST_F(ConsoleTest, EmptyHistoryBrowsesToTheFarEnd)
{
    Open();
    Frame({kUp});
    EXPECT_EQ(console->GetHistoryPosition(), 0);
    EXPECT_STREQ(console->GetInputLine(), "");
    Frame({kDown});
    EXPECT_EQ(console->GetHistoryPosition(), 0) << "once round the ring, back where it started";
    // Reopening with an empty line stops browsing; down then ends at the newest.
    console->Toggle();
    console->Toggle();
    Frame({kDown});
    EXPECT_EQ(console->GetHistoryPosition(), 23);
}

TEST_F(ConsoleTest, CompletionOffersRankedMatchesAndTabCyclesThroughThem)
{
    Open();
    Type("li");
    Frame({});
    // Never entered: the shorter word first.
    ASSERT_EQ(Matches(), (std::vector<std::string>{"libconfig", "listconfig", "listconfigdeltas",
                                                   "listconfigsections"}));
    EXPECT_STREQ(console->GetSuggestion(), "bconfig");

    const char* cycle[] = {"libconfig", "listconfig", "listconfigdeltas", "listconfigsections", "libconfig"};
    for (const char* expected : cycle) {
        Frame({kTab});
        EXPECT_STREQ(console->GetInputLine(), expected);
        Frame({});
    }
    EXPECT_STREQ(console->GetSuggestion(), "") << "the grey suggestion goes once Tab is used";

    // Typing starts a new completion from the line as it stands.
    Type(" ");
    Frame({});
    EXPECT_EQ(Matches(), (std::vector<std::string>{"libconfig"}));

    // A word entered more recently ranks first.
    while (console->GetLength() > 0)
        Frame({kBackspace});
    Enter("libconfig");
    Enter("listconfig Video");
    Type("li");
    Frame({});
    ASSERT_FALSE(Matches().empty());
    EXPECT_EQ(Matches()[0], "listconfig");
    EXPECT_EQ(Matches()[1], "libconfig");
    EXPECT_STREQ(console->GetSuggestion(), "stconfig");

    // Text typed in the frame Tab is pressed counts: at a low frame rate
    // both arrive together, and the completion of "li" must not be put
    // after "listconfigs" (it made "listconfigsstconfig").
    Type("stconfigs");
    Frame({kTab});
    EXPECT_STREQ(console->GetInputLine(), "listconfigsections");
    EXPECT_EQ(Matches(), (std::vector<std::string>{"listconfigsections"}));
}

TEST_F(ConsoleTest, LayoutPlacesTextCaretSuggestionAndMatches)
{
    Open();
    console->Clear();  // four version lines
    Type("li");
    Frame({});
    const float edited = console->GetLastEditTime();

    NUtilVector<NConsoleTextItem> items;
    float backdropHeight = 0.0f;
    console->LayoutDraw(16, MeasureFixed, nullptr, edited, items, backdropHeight);
    // Rows: four output lines, the input line, two more, then the matches.
    EXPECT_EQ(backdropHeight, 7 * 16.0f);
    ASSERT_EQ(items.count, 3u + 2u * 4u);
    const std::string display = items[0].text.c_str();
    EXPECT_EQ(display.substr(display.size() - 5), "\n> li");
    EXPECT_EQ(items[0].x, 16.0f);
    EXPECT_EQ(items[0].y, 16.0f);
    EXPECT_EQ(items[0].color, 0xFFFFFFFFu);

    // The caret follows "> li" on the fifth line of the caret text.
    EXPECT_STREQ(items[1].text.c_str(), "_") << "visible right after an edit";
    EXPECT_EQ(items[1].x, 4 * 8.0f + 16.0f);
    EXPECT_EQ(items[1].y, 5 * 16.0f);
    EXPECT_STREQ(items[2].text.c_str(), "bconfig");
    EXPECT_EQ(items[2].color, 0xFF808080u);
    EXPECT_EQ(items[2].x, items[1].x);

    // Match 0 on row 8, its help after the word and a blank.
    EXPECT_STREQ(items[3].text.c_str(), "libconfig");
    EXPECT_TRUE(items[3].shadowed);
    EXPECT_EQ(items[3].color, 0xFFC0C0C0u);
    EXPECT_EQ(items[3].y, 8 * 16.0f);
    EXPECT_EQ(items[4].x, 10 * 8.0f + 16.0f);
    EXPECT_EQ(items[4].color, 0xFF808080u);
    EXPECT_EQ(items[10].y, 11 * 16.0f);

    // The caret blinks with a period of pi/4 s, visible half the time.
    struct Blink {
        float seconds;
        const char* caret;
    };
    const float period = float(M_PI) / 4.0f;
    const Blink blinks[] = {{0.1f * period, "_"}, {0.2f * period, "_"}, {0.3f * period, " "},
                            {0.7f * period, " "}, {0.8f * period, "_"}, {1.1f * period, "_"},
                            {2.6f * period, " "}};
    for (const Blink& blink : blinks) {
        console->LayoutDraw(16, MeasureFixed, nullptr, edited + blink.seconds, items, backdropHeight);
        EXPECT_STREQ(items[1].text.c_str(), blink.caret) << blink.seconds;
    }

    // Moving the cursor shows the caret again at once, where the cursor is.
    now = edited + 0.6f * period - 0.02f;
    Frame({kLeft});
    console->LayoutDraw(16, MeasureFixed, nullptr, now, items, backdropHeight);
    EXPECT_STREQ(items[1].text.c_str(), "_");
    EXPECT_EQ(items[1].x, 3 * 8.0f + 16.0f);
}

TEST_F(ConsoleTest, HistoryFileKeepsNonEmptyEntriesInOrderAndTrimmed)
{
    Open();
    const std::string path = folder.Path("ConsoleMemory.txt");
    Enter("  padded line  ");
    Enter("show FOV");
    ASSERT_TRUE(console->SaveHistory(path.c_str()));
    const std::string written = ReadBytes(path);
    EXPECT_NE(written.find("MemoryLine00:   padded line  \r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("MemoryLine01: show FOV\r\n"), std::string::npos) << written;
    EXPECT_EQ(written.find('['), std::string::npos) << "no section header";

    console->LoadHistory(path.c_str());
    EXPECT_STREQ(console->GetHistoryLine(0), "padded line");
    EXPECT_STREQ(console->GetHistoryLine(1), "show FOV");
    EXPECT_STREQ(console->GetHistoryLine(2), "");
    EXPECT_STREQ(console->GetHistoryLine(23), "");

    // After a restart the oldest are at the front: Up still shows the newest first.
    Frame({kUp});
    EXPECT_STREQ(console->GetInputLine(), "show FOV");
    Frame({kBackspace});
    // A new line takes the first empty entry's place.
    while (console->GetLength() > 0)
        Frame({kBackspace});
    Enter("version");
    EXPECT_STREQ(console->GetHistoryLine(0), "padded line");
    EXPECT_STREQ(console->GetHistoryLine(23), "version");

    // 24 entries are written as keys 00 to 23; values longer than 64 bytes
    // are cut when read.
    std::string full;
    for (int i = 0; i < 24; ++i)
        full += "MemoryLine" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ": entry " + std::to_string(i) +
                "\r\n";
    full += "MemoryLine24: ignored\r\n";
    WriteBytes(path, full);
    console->LoadHistory(path.c_str());
    EXPECT_STREQ(console->GetHistoryLine(23), "entry 23");
    ASSERT_TRUE(console->SaveHistory(path.c_str()));
    EXPECT_NE(ReadBytes(path).find("MemoryLine23: entry 23\r\n"), std::string::npos);
    EXPECT_EQ(ReadBytes(path).find("MemoryLine24"), std::string::npos);

    WriteBytes(path, "MemoryLine05: " + std::string(100, 'z') + "\r\n");
    console->LoadHistory(path.c_str());
    EXPECT_EQ(std::string(console->GetHistoryLine(5)), std::string(64, 'z'));
    EXPECT_STREQ(console->GetHistoryLine(0), "");

    console->LoadHistory(folder.Path("missing.txt").c_str());
    EXPECT_STREQ(console->GetHistoryLine(5), "") << "a missing file leaves the history empty";
}

TEST_F(ConsoleTest, OversizedHistoryFileIsReadOnlyAsFarAsHistoryReaches)
{
    // A file of a few hundred megabytes took a minute and a gigabyte to read
    // at start-up, for 24 lines; past 64 KiB nothing more is read.
    const std::string path = folder.Path("ConsoleMemory.txt");
    std::string text = "MemoryLine00: first\r\n";
    const std::string filler = "Junk: " + std::string(120, 'z') + "\r\n";
    while (text.size() < 80 * 1024)
        text += filler;
    text += "MemoryLine01: beyond\r\n";
    WriteBytes(path, text);
    console->LoadHistory(path.c_str());
    EXPECT_STREQ(console->GetHistoryLine(0), "first");
    EXPECT_STREQ(console->GetHistoryLine(1), "") << "a line past the limit is not read";

    // Damaged bytes and keys of no history line load nothing wrong.
    WriteBytes(path, "\x01\x02garbage\r\nMemoryLine03: caf\xC3\xA9 \xFF\r\n[Section]\r\nMemoryLine99: x\r\n");
    console->LoadHistory(path.c_str());
    EXPECT_STREQ(console->GetHistoryLine(0), "");
    EXPECT_STREQ(console->GetHistoryLine(3), "caf\xC3\xA9 \xFF");
}

TEST_F(ConsoleTest, FailedHistoryWriteLeavesTheOldFile)
{
    Open();
    const std::string path = folder.Path("ConsoleMemory.txt");
    const std::string old = "MemoryLine00: old\r\n";
    WriteBytes(path, old);
    Enter("new line");
    // A folder in the temporary file's place: the new history cannot be written.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0700), 0);
    WriteBytes(path + ".tmp/keep", "x");
    EXPECT_FALSE(console->SaveHistory(path.c_str()));
    EXPECT_EQ(ReadBytes(path), old);
}

}  // namespace
