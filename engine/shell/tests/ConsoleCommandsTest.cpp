// The console's command layer on a plain game object: the tokenizer and the
// resolution reader as tables, the engine's words with what they print and
// change, completion search, the command-line switches and the crash words.

#include "engine/shell/ConsoleCommands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/Timer.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Renderer.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/Console.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/tests/ConsoleTestSupport.h"
#include "engine/shell/tests/HashedNameSupport.h"
#include "engine/shell/tests/ShellTestSupport.h"

namespace {

using qvtest::Name;

// Copies each word into a std::string before the second call, because that call on an empty line
// replaces what the vector holds and leaves it with no words, as the table's empty-line case
// shows.
std::vector<std::string> Tokenize(const char* line, bool* outDelimited = nullptr)
{
    NUtilVector<char*> words;
    // Per the table below, the flag turns true once a blank follows a word or a word opens with a
    // quote. Leading blanks and a quote inside a word do not set it: "  lead" and "x\"y" both give
    // false.
    const bool delimited = TokenizeCommandLine(line, words);
    std::vector<std::string> result;
    for (uint32_t i = 0; i < words.count; ++i)
        result.push_back(words[i]);
    TokenizeCommandLine("", words);
    if (outDelimited != nullptr)
        *outDelimited = delimited;
    return result;
}

TEST(TokenizeCommandLine, SplitsWordsAndQuotes)
{
    struct Case {
        const char* line;
        std::vector<std::string> words;
        bool delimited;
    };
    // Single quotes can hold a double quote. An unclosed quote runs to the end of the line. A pair
    // of quotes yields one empty word. Tab, line feed, carriage return, vertical tab and form feed
    // all split words like a blank.
    const Case cases[] = {
        {"", {}, false},
        {"   ", {}, false},
        {"set", {"set"}, false},
        {"set ", {"set"}, true},
        {"  lead", {"lead"}, false},
        {"set Video FOV \"90\"", {"set", "Video", "FOV", "90"}, true},
        {"say \"a b\" c", {"say", "a b", "c"}, true},
        {"say 'it\"s'", {"say", "it\"s"}, true},
        {"open \"no end in sight", {"open", "no end in sight"}, true},
        {"\"li", {"li"}, true},
        {"\"\"", {""}, true},
        {"x\"y", {"x\"y"}, false},
        {"a\tb\nc\r\vd\fe", {"a", "b", "c", "d", "e"}, true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a call that never wrote the
        // out-parameter fails the check.
        bool delimited = !c.delimited;
        EXPECT_EQ(Tokenize(c.line, &delimited), c.words) << "\"" << c.line << "\"";
        EXPECT_EQ(delimited, c.delimited) << "\"" << c.line << "\"";
    }
    // Only 64 bytes of a line are kept.
    const std::string longLine(70, 'a');
    // A 70-byte line comes back as a single 64-byte word, so the cut happens before splitting.
    EXPECT_EQ(Tokenize(longLine.c_str()), std::vector<std::string>{std::string(64, 'a')});
}

TEST(ParseResolution, ReadsWidthSeparatorAndHeight)
{
    struct Case {
        const char* text;
        bool parsed;
        int width, height;
    };
    // Leading blanks are skipped, and the separator may be x, X or one other byte. A blank can
    // stand in for the separator or follow it. A blank before the separator fails, and so does a
    // non-digit in the width. Text after the height is ignored, so "1280x720x9" still reads 1280
    // and 720.
    const Case cases[] = {
        {"1280x720", true, 1280, 720},      {" 1280x720", true, 1280, 720},   {"1280X720", true, 1280, 720},
        {"1280\xD7" "720", true, 1280, 720}, {" 1280 720", true, 1280, 720},   {" 1280x 720", true, 1280, 720},
        {"   640x480", true, 640, 480},     {"1280x720abc", true, 1280, 720}, {"1280x720x9", true, 1280, 720},
        {" 1280 x720", false, 0, 0},         {" 1280 x 720", false, 0, 0},     {"x720", false, 0, 0},
        {" x720", false, 0, 0},              {" 1280x", false, 0, 0},          {"12a0x720", false, 0, 0},
        {"1280xx720", false, 0, 0},          {"", false, 0, 0},                {"   ", false, 0, 0},
    };
    for (const Case& c : cases) {
        int width = 0;
        int height = 0;
        EXPECT_EQ(ParseResolution(c.text, width, height), c.parsed) << "\"" << c.text << "\"";
        // Width and height are compared only on success; the failing rows make no promise about
        // them.
        if (c.parsed) {
            EXPECT_EQ(width, c.width) << c.text;
            EXPECT_EQ(height, c.height) << c.text;
        }
    }
}

// Runs console lines against a configured game, with config variables and engine commands
// registered, in a temporary user folder.
class ConsoleCommandsTest : public ConfiguredGameTest {
protected:
    void SetUp() override
    {
        ConfiguredGameTest::SetUp();
        // These desktop sizes are set before the variables are registered; "videostats" later
        // reports the full-screen size as 1920x1080, matching them.
        game->desktopWidth = 1920;
        game->desktopHeight = 1080;
        game->registerConfigVars();
        game->RegisterConsoleCommands();
    }

    // Runs a line as the console does and answers what it printed after the
    // echo of the line.
    std::vector<std::string> Run(const std::string& line)
    {
        // The marker shows where this line's output begins. The console holds kOutputLineCount
        // (24) rows, so the marker, the echo and at most 22 printed lines fit before the marker
        // scrolls away.
        ConsolePrint("<<mark>>");
        game->ExecuteConsoleLine(line.c_str());
        std::vector<std::string> lines;
        int start = -1;
        // Every row is scanned and the last marker found wins, so a marker left higher up by an
        // earlier Run is ignored.
        for (int i = 0; i < NGameConsole::kOutputLineCount; ++i) {
            if (std::string(game->console.GetOutputLine(i)) == "<<mark>>")
                start = i;
        }
        EXPECT_GE(start, 0) << "more than 22 lines printed by " << line;
        // A marker on the bottom row has no echo after it, so an empty result is returned rather
        // than reading past the buffer.
        if (start < 0 || start + 1 >= NGameConsole::kOutputLineCount)
            return lines;
        // The console echoes each executed line as "> " followed by the line.
        EXPECT_EQ(std::string(game->console.GetOutputLine(start + 1)), "> " + line);
        for (int i = start + 2; i < NGameConsole::kOutputLineCount; ++i)
            lines.push_back(game->console.GetOutputLine(i));
        return lines;
    }

    std::set<std::string> MatchesOf(const char* line)
    {
        NUtilVector<ConsoleCommandMatch> matches;
        // The matches are gathered into a set because the test cares which words match, not their
        // ranking.
        game->FindCommandMatches(line, matches);
        std::set<std::string> words;
        // A word shows in the case its name was first made in ("language"
        // after the "Language" variable is "Language"); compare lower-cased.
        for (uint32_t i = 0; i < matches.count; ++i)
            words.insert(NString(matches[i].name.GetString()).ToLower().c_str());
        return words;
    }

    TempUserFolder folder;
};

using Lines = std::vector<std::string>;

TEST_F(ConsoleCommandsTest, ConfigurationWordsSetResetAndShow)
{
    struct Case {
        const char* line;
        Lines printed;
    };
    // Command words and variable names match without regard to case. "show" marks a changed value
    // with an asterisk and adds its default, and "default" as a value restores it. "show FOV extra
    // words" reads FOV as the section and "extra" as the name.
    const Case cases[] = {
        {"set", {"\"set\" command requires optional section name and variable name and value"}},
        {"set fov", {"\"set\" command requires optional section name and variable name and value"}},
        {"show FOV", {"    FOV: 75.000000"}},
        {"SET fov 90", {}},
        {"show fov", {"    FOV: 90.000000* (default: 75.000000)"}},
        {"set nothing 1", {"variable \"nothing\" not found"}},
        {"set Video Nothing 1", {"variable \"[Video].Nothing\" not found"}},
        {"set video brightness 0.5", {}},
        {"show Video Brightness", {"    Brightness: 0.500000* (default: 0.000000)"}},
        {"set Video Brightness default", {}},
        {"show Video Brightness", {"    Brightness: 0.000000"}},
        // A name only one section holds is found there without the section.
        {"set brightness 0.25", {}},
        {"show brightness", {"    Brightness: 0.250000* (default: 0.000000)"}},
        {"reset Brightness", {}},
        {"show Brightness", {"    Brightness: 0.000000"}},
        // The console may go past a slider's range (the file alone is held
        // to it); a value that holds no number is said and changes nothing.
        {"set Audio MasterVolume 1.5", {}},
        {"show Audio MasterVolume", {"    MasterVolume: 1.500000* (default: 0.700000)"}},
        {"set FixedEngineFPS 5000", {}},
        {"set FixedEngineFPS abc",
         {"Config value \"abc\" for [NULL].FixedEngineFPS not understood; kept the old value"}},
        {"show FixedEngineFPS", {"    FixedEngineFPS: 5000.000000* (default: 0.000000)"}},
        {"set FixedEngineFPS default", {}},
        {"set Audio MasterVolume 0", {}},
        {"set Video BackgroundColor \"1, 0.5, 0, 1\"", {}},
        {"show Video BackgroundColor",
         {"    BackgroundColor: 1.000000,0.500000,0.000000,1.000000* (default: 0.000000,0.000000,0.000000,1.000000)"}},
        {"reset", {"\"reset\" command requires variable name"}},
        {"UNSET", {"\"UNSET\" command requires variable name"}},
        {"reset FOV", {}},
        {"show FOV extra words", {"variable \"[FOV].extra\" not found"}},
        {"reset Video Nope", {"variable \"[Video].Nope\" not found"}},
        {"unset Nope", {"variable \"Nope\" not found"}},
        {"resetall", {"\"resetall\" command requires section name"}},
        {"resetall Video", {}},
        {"show", {"\"show\" command requires variable name"}},
        {"show Nope", {"variable \"Nope\" not found"}},
        {"frobnicate now", {"command \"frobnicate\" unrecognized"}},
        {"   ", {}},
    };
    // Each row checks the lines printed after the echo; an empty list means the line printed
    // nothing.
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.line), c.printed) << c.line;
    // After the table, FOV is back at 75 through "reset FOV". MasterVolume was set to 0 last, and
    // "resetall Video" returned the background colour to its default.
    EXPECT_EQ(game->fov, 75.0f);
    EXPECT_EQ(game->masterVolume, 0.0f);
    EXPECT_EQ(game->backgroundColor.x, 0.0f);
    // Showing and failing look-ups create nothing.
    EXPECT_FALSE(NConfigFile::HasVariable(Name("Video"), Name("Nope")));
    // Video holds 15 variables. The four sections are NULL, Video, Audio and Input, as
    // "listconfigsections" prints below.
    EXPECT_EQ(NConfigFile::GetNumVariables(Name("Video")), 15u);
    EXPECT_EQ(NConfigFile::GetNumSections(), 4u);
}

TEST_F(ConsoleCommandsTest, ANameSeveralSectionsHoldNeedsItsSection)
{
    // Static, so the addresses handed to RegisterBool stay valid after the test returns.
    static bool inAudio = false;
    static bool inInput = false;
    NConfigFile::RegisterBool(Name("Audio"), Name("Shared"), &inAudio, false, nullptr);
    NConfigFile::RegisterBool(Name("Input"), Name("Shared"), &inInput, false, nullptr);
    const Lines ambiguous = {"variable \"Shared\" is in more than one section; name the section too"};
    // "set", "show" and "reset" all refuse the two-section name with the same line, and neither
    // flag changes. Naming the section then reaches just the one variable.
    for (const char* line : {"set Shared true", "show Shared", "reset Shared"})
        EXPECT_EQ(Run(line), ambiguous) << line;
    EXPECT_FALSE(inAudio);
    EXPECT_FALSE(inInput);
    EXPECT_EQ(Run("set Input Shared true"), Lines{});
    EXPECT_FALSE(inAudio);
    EXPECT_TRUE(inInput);
}

TEST_F(ConsoleCommandsTest, ListingWords)
{
    Run("set Input MouseScalar 2");
    // Lists the section's variables with the changed MouseScalar marked.
    EXPECT_EQ(Run("listconfig Input"),
              (Lines{"Variables in config section [Input] are:", "    MouseScalar: 2.000000* (default: 0.000000)",
                     "    LockCursor: false", "    Controller: ", "    UsePreferredController: true"}));
    EXPECT_EQ(Run("listconfigsections"), (Lines{"Config sections are:", "    NULL", "    Video", "    Audio", "    Input"}));
    Run("set DevMode on");
    // Deltas list only the changed variables, each written as Section.Name.
    EXPECT_EQ(Run("listconfigdeltas"), (Lines{"Config deltas are:", "NULL.DevMode: true* (default: false)",
                                             "Input.MouseScalar: 2.000000* (default: 0.000000)"}));
    const Lines unsectioned = Run("listconfig");
    // 19 lines are the header plus one line per variable in the NULL section.
    ASSERT_EQ(unsectioned.size(), 19u);
    EXPECT_EQ(unsectioned[0], "Variables in config section [NULL] are:");
    EXPECT_EQ(unsectioned[1], "    ShowInitialSetup: true");
}

TEST_F(ConsoleCommandsTest, WordsWithArguments)
{
    struct Case {
        const char* line;
        Lines printed;
    };
    // "hitch" refuses anything over 10 seconds, including inf and nan, though nan compares false
    // against any limit. A negative hitch prints nothing. "setres 1280x 720" succeeds because a
    // blank may follow the separator. The clipboard action is matched without regard to case.
    const Case cases[] = {
        {"slomo", {"\"slomo\" command requires value"}},
        {"hitch", {"\"hitch\" command requires variable duration"}},
        // A stall without end would leave no way to quit.
        {"hitch 1e30", {"hitch of 1e30 seconds is longer than 10; nothing done"}},
        {"hitch inf", {"hitch of inf seconds is longer than 10; nothing done"}},
        {"hitch nan", {"hitch of nan seconds is longer than 10; nothing done"}},
        {"hitch -5", {}},
        {"setres", {"\"setres\" command requires dimensions of the form \"1280x720\""}},
        {"setres 1280 x720", {"resolution \"1280\" not parsed. syntax is \"1280x720\""}},
        {"setres x720", {"resolution \"x720\" not parsed. syntax is \"1280x720\""}},
        {"setres 1280x", {"resolution \"1280x\" not parsed. syntax is \"1280x720\""}},
        {"setres 1280x720", {}},
        {"setres 1280x 720", {}},
        {"clipboard", {"\"clipboard\" command requires action [copy|paste] and optional value if copying"}},
        {"clipboard COPY text", {}},
        {"clipboard paste", {"Clipboard data is: "}},
        {"clipboard smash", {"\"clipboard\" action must be \"copy\" or \"paste\""}},
        {"unlockachievement", {"\"unlockachievement\" command requires achievement name"}},
        {"unlockachievement WIN", {"Achievement \"WIN\" not unlocked."}},
        {"debugname", {"Set debug PC name to \"\" with hash 0x00000000."}},
        {"showname", {"PC name is ."}},
        {"fullscreenmode", {"Fullscreen windowed mode: disabled"}},
        {"dumpcontent", {"Dumping all content...", "...done!"}},
        {"dumprenderinfo", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.line), c.printed) << c.line;
    // "fullscreenmode" only reports the mode; the flag is still off.
    EXPECT_FALSE(game->videoFlags.fullscreenWindowed);

    // A parsed size becomes the current mode's size (full screen by default).
    Run("setres 640 480");
    EXPECT_EQ(game->widthFullscreen, 640);
    EXPECT_EQ(game->heightFullscreen, 480);
    EXPECT_EQ(game->GetBackBufferWidth(), 640);
    Run("setres 800x");
    EXPECT_EQ(game->widthFullscreen, 640) << "a failed parse changes nothing";

    // 16 bytes hold "0x", eight hex digits and the terminator, which is 11 bytes.
    char hash[16];
    snprintf(hash, sizeof(hash), "0x%08x", HashStringPJW("box"));
    EXPECT_EQ(Run("debugname box"), Lines{std::string("Set debug PC name to \"box\" with hash ") + hash + "."});
    EXPECT_EQ(Run("showname"), Lines{"PC name is box."});

    struct Scale {
        const char* line;
        float scale;
    };
    // "slomo" clamps the scale to the range 0 to 10: 20 gives 10 and -1 gives 0. nan and text that
    // holds no number also give 0.
    const Scale scales[] = {{"slomo 20", 10.0f}, {"slomo -1", 0.0f}, {"slomo 0.5", 0.5f}, {"slomo nan", 0.0f},
                            {"slomo fast", 0.0f}};
    for (const Scale& scale : scales) {
        Run(scale.line);
        EXPECT_EQ(game->GetTimeScale2(), scale.scale) << scale.line;
    }

    // The timer checks that "hitch 0.05" stalled the calling thread for at least that long.
    NHiResTimer timer;
    timer.Start();
    Run("hitch 0.05");
    timer.Update();
    EXPECT_GE(timer.GetElapsedSeconds(), 0.05f);

    NLocMgr* loc = NLocMgr::GetInstance();
    // A language name turns on the localizer's test mode and stores the name. "setlanguage"
    // without a name clears both.
    Run("language xxx");
    EXPECT_TRUE(loc->testMode);
    EXPECT_TRUE(NString(game->language.GetString()).EqualsNoCase("xxx"));
    Run("setlanguage");
    EXPECT_FALSE(loc->testMode);
    EXPECT_STREQ(game->language.GetString(), "");
}

TEST_F(ConsoleCommandsTest, WordsThatActOnTheGame)
{
    Run("screenshot");
    EXPECT_TRUE(game->IsScreenshotRequested());

    // Edit mode adds one pause and leaving it removes it. "EDIT" and "editor" both toggle the
    // mode.
    Run("EDIT");
    EXPECT_TRUE(game->IsEditMode());
    EXPECT_EQ(game->GetPauseCount(), 1);
    Run("editor");
    EXPECT_FALSE(game->IsEditMode());
    EXPECT_EQ(game->GetPauseCount(), 0);

    Run("uitest");
    EXPECT_FALSE(NMenuMgr::GetInstance()->IsEmpty()) << "the text-entry menu is queued";

    // PeekInstance checks for a renderer without making one. The command may create it, so the
    // test destroys only a renderer it caused and clears the flag for later tests.
    const bool hadRenderer = NRenderer::PeekInstance() != nullptr;
    Run("outputrendertargets");
    EXPECT_TRUE(NRenderer::GetInstance()->outputRenderTargets);
    NRenderer::GetInstance()->outputRenderTargets = false;
    if (!hadRenderer)
        NRenderer::DestroyInstance();

    // A quoted command word still runs.
    Run("\"quit\"");
    EXPECT_TRUE(NCore::IsQuitting());
}

TEST_F(ConsoleCommandsTest, WordsThatPrintState)
{
    EXPECT_EQ(Run("version"), Lines{std::string(game->GetProjectName()) + " (" + game->GetProjectVersion() + ") " +
                                    game->GetEngineName() + " (" + game->GetEngineVersion() + ")"});

    const Lines tests = Run("videotests");
    ASSERT_EQ(tests.size(), 21u);
    EXPECT_EQ(tests[0], "Repeat each test on every OS from XP SP2 to Windows 7:");
    EXPECT_EQ(tests[5], "    A. From window.");
    EXPECT_EQ(tests[20], "    C. From windowed fullscreen.");

    // Tate 3 reports 270 degrees clockwise, which is 3 × 90.
    Run("set Video Tate 3");
    const Lines stats = Run("videostats");
    ASSERT_EQ(stats.size(), 14u);
    EXPECT_EQ(stats[0], "Cached desktop dimensions are 1920x1080.");
    EXPECT_EQ(stats[4], "Fullscreen game dimensions are 1920x1080.");
    EXPECT_EQ(stats[5], "Windowed game dimensions are 1024x768.");
    EXPECT_EQ(stats[6], "Fullscreen is enabled.");
    EXPECT_EQ(stats[7], "Fullscreen mode is windowed.");
    EXPECT_EQ(stats[9], "Anti-aliasing quality is 0.");
    EXPECT_EQ(stats[12], "Tate is 270 degrees clockwise.");
    EXPECT_EQ(stats[13], "Window is not maximized.");

    const Lines platform = Run("platformtests");
    ASSERT_EQ(platform.size(), 12u);
    EXPECT_EQ(platform[0], "sizeof(int): 4");
    EXPECT_EQ(platform[10], "sizeof(void*): 8");
    // rfind with position 0 equal to 0 is a prefix test.
    EXPECT_EQ(platform[11].rfind("Game data path: " + folder.root, 0), 0u) << platform[11];

    const Lines count = Run("stringcount");
    ASSERT_EQ(count.size(), 6u);
    EXPECT_NE(count[0].find("strings across 1024 rows."), std::string::npos) << count[0];
    EXPECT_EQ(count[1].rfind("Min: ", 0), 0u);

    const Lines thread = Run("thread");
    ASSERT_EQ(thread.size(), 1u);
    EXPECT_EQ(thread[0].rfind("Current thread is: Main Thread", 0), 0u) << thread[0];
    const Lines threads = Run("allthreads");
    ASSERT_GE(threads.size(), 2u);
    EXPECT_EQ(threads[0], "All threads are:");
    EXPECT_NE(threads[1].find("(MAIN)"), std::string::npos) << threads[1];

    const Lines loc = Run("locstats");
    ASSERT_EQ(loc.size(), 4u);
    EXPECT_EQ(loc[0].rfind("Current language: ", 0), 0u);
    EXPECT_EQ(loc[2], "Number of strings: 0");
    EXPECT_EQ(loc[3], "Number of words: 0");

    // Run directly rather than through Run, since clearing wipes the marker. Row 19 is then blank
    // and row 23 holds the blank last version line.
    game->ExecuteConsoleLine("clear");
    EXPECT_STREQ(game->console.GetOutputLine(19), "");
    EXPECT_STREQ(game->console.GetOutputLine(23), " ");
}

TEST_F(ConsoleCommandsTest, CompletionMatchesPrefixesThenWholeWords)
{
    // Completion matches case-insensitively by prefix. A trailing blank narrows to the whole word.
    // An empty line or an unknown prefix offers nothing.
    EXPECT_EQ(MatchesOf("li"), (std::set<std::string>{"listconfig", "listconfigsections", "listconfigdeltas",
                                                       "libconfig"}));
    EXPECT_EQ(MatchesOf("LI"), MatchesOf("li"));
    EXPECT_EQ(MatchesOf("listconfig "), (std::set<std::string>{"listconfig"}));
    EXPECT_EQ(MatchesOf("un"), (std::set<std::string>{"unset", "unsetall"}));
    EXPECT_EQ(MatchesOf(""), std::set<std::string>{});
    EXPECT_EQ(MatchesOf("zz"), std::set<std::string>{});
    NUtilVector<ConsoleCommandMatch> matches;
    // Leading blanks are skipped and text after the command word still yields matches; the call
    // also returns the match count.
    EXPECT_EQ(game->FindCommandMatches("  set Video", matches), 3);

    Run("set DevMode true");
    // DevMode reveals the developer words, so "unlockachievement" joins the "un" matches.
    EXPECT_EQ(MatchesOf("un"), (std::set<std::string>{"unset", "unsetall", "unlockachievement"}));
    game->FindCommandMatches("clipboard", matches);
    ASSERT_EQ(matches.count, 1u);
    // Each match carries its command's help text.
    EXPECT_STREQ(matches[0].help.GetString(), "copy|paste");
}

TEST_F(ConsoleCommandsTest, EveryEngineWordIsRegistered)
{
    const char* words[] = {
        "quit", "exit", "end", "close", "crash", "softcrash", "hardcrash", "resetrenderer", "applyvideooptions",
        "clear", "cls", "set", "unset", "reset", "unsetall", "resetall", "show", "setres", "screenshot", "hitch",
        "dumpstrings", "dumpstringtable", "dumpcontent", "dumpallcontent", "dumprenderinfo", "edit", "editmode",
        "editor", "slomo", "debugname", "showname", "clipboard", "uitest", "testui", "thread", "currentthread",
        "threads", "allthreads", "listconfig", "listconfigsections", "listconfigdeltas", "language",
        "setlanguage", "stringcount", "fullscreenmode", "videostats", "videotests", "open", "goto", "folder",
        "files", "appdata", "config", "unlockachievement", "resetachievements", "displayachievements",
        "platformtests", "outputrendertargets", "version", "libconfig", "locstats"};
    // Guards the list itself: 61 words, so an edited list must update this count.
    ASSERT_EQ(sizeof(words) / sizeof(words[0]), 61u);
    const std::set<std::string> devOnly = {"debugname", "uitest", "testui", "unlockachievement", "resetachievements",
                                           "displayachievements"};
    for (const char* word : words) {
        const std::string complete = std::string(word) + " ";
        // A word followed by a blank must match exactly that word and nothing else. The six
        // developer words stay hidden until DevMode is on.
        const bool offered = MatchesOf(complete.c_str()) == std::set<std::string>{word};
        EXPECT_EQ(offered, devOnly.count(word) == 0) << word << " without DevMode";
    }
    Run("set DevMode 1");
    for (const char* word : words)
        EXPECT_EQ(MatchesOf((std::string(word) + " ").c_str()), std::set<std::string>{word}) << word;
}

TEST_F(ConsoleCommandsTest, CommandLineSwitchesActInTheFirstPassOnly)
{
    NUtilVector<char*> words;
    TokenizeCommandLine("FontGen testloc", words);
    // The first pass with true leaves the "testloc" switch unapplied; only the pass with false
    // turns on test mode.
    game->RunCommandLineArguments(words, true);
    EXPECT_FALSE(NLocMgr::GetInstance()->testMode);
    game->RunCommandLineArguments(words, false);
    EXPECT_TRUE(NLocMgr::GetInstance()->testMode);
    // Tokenizing an empty line leaves the vector with no words before it goes out of scope.
    TokenizeCommandLine("", words);
}

TEST_F(ConsoleCommandsTest, AddedWordReplacesTheEarlierEntry)
{
    // The lambda captures nothing, so it counts through a static that is reset at the start of
    // each run.
    static int calls = 0;
    calls = 0;
    game->AddConsoleCommand(Name("version"), [](NUtilVector<char*>&) { ++calls; }, NString("mine"), false);
    // The replaced "version" prints nothing and runs the new callback once, even when called in
    // capitals.
    EXPECT_EQ(Run("VERSION"), Lines{});
    EXPECT_EQ(calls, 1);
}

using ConsoleCommandsDeathTest = ConsoleCommandsTest;

TEST_F(ConsoleCommandsDeathTest, CrashWordsStopWithTheCheckedStackReport)
{
    // The threadsafe death-test style runs the test in a fresh child process, where "softcrash"
    // must end the process with the stack report.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(game->ExecuteConsoleLine("softcrash"), "Checked stack: FakeCrash / DerefNullInt");
}

}  // namespace
