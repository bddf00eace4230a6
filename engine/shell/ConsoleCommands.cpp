// The console's command layer: the tokenizer, the resolution reader, the
// game object's command map with execution, dispatch and completion search,
// the base command-line switches, and the engine's command words.

#include "engine/shell/ConsoleCommands.h"

#include <SDL_video.h>
#include <strings.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/foundation/FileSystem.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Steamworks.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/Thread.h"
#include "engine/foundation/Timer.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Renderer.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/Console.h"

namespace {

// The tokenizer's line: 64 bytes of text and the NUL.
char gCommandLineBuffer[kConsoleLineTextSize + 1];

// The longest stall "hitch" makes, seconds.
constexpr double kMaxHitchSeconds = 10.0;

// Lists exactly the six bytes that isspace accepts in the C locale, so splitting words does not
// depend on the current locale or on whether char is signed.
bool IsCommandWhiteSpace(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

// Prints printf-style text of any length.
void PrintFormat(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Formats into a growing std::string and prints nothing when AppendFormatV reports failure.
// ConsolePrint still splits the result at each "\n" and cuts every piece to 256 bytes, which is
// how AllThreads and LocStats print several lines with one call.
void PrintFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text;
    if (AppendFormatV(text, format, arguments))
        ConsolePrint(text.c_str());
    va_end(arguments);
}

// The section a name typed without one is looked up in: the unnamed section
// when it holds the name, otherwise the one section that does ("set CRTSim
// true" reaches [Video]'s switch). False, and said, when several sections
// hold it; the unnamed section when none does, whose look-up then fails.
bool SectionOfUnqualified(const char* word, NHashedString& outSection)
{
    // The unnamed section is checked first, so a name held both there and in a named section goes
    // to the unnamed one without counting as ambiguous.
    const NHashedString name(word);
    // Reset before the search, so when no section holds the name the caller gets the unnamed
    // section and its own look-up reports "not found".
    outSection = NHashedString();
    if (NConfigFile::HasVariable(outSection, name))
        return true;
    int holders = 0;
    // Each section that holds the name overwrites outSection. With exactly one holder it is the
    // answer; with two or more the last one is left behind, and the caller must not use it because
    // the function returns false.
    for (uint32_t i = 0; i < NConfigFile::GetNumSections(); ++i) {
        const NHashedString section = NConfigFile::GetSectionName(i);
        if (NConfigFile::HasVariable(section, name)) {
            outSection = section;
            ++holders;
        }
    }
    if (holders <= 1)
        return true;
    PrintFormat("variable \"%s\" is in more than one section; name the section too", word);
    return false;
}

// Prints each line through ConsolePrint, so a line that itself holds "\n" still becomes several
// output lines.
void PrintLines(const NUtilVector<NString>& lines)
{
    for (uint32_t i = 0; i < lines.count; ++i)
        ConsolePrint(lines[i].c_str());
}

const char* EnabledText(bool enabled) { return enabled ? "enabled" : "disabled"; }

NBaseGame* Game() { return NBaseGame::GetInstance(); }

// One row of the engine's command table.
struct EngineCommand {
    // Command text as typed by the user. FindCommandMatches compares it without regard to case.
    const char* word;
    NConsoleCommandHandler handler;
    // Help text stored on the map entry and handed to completion matches; an empty string means no
    // argument hint.
    const char* help;
    // Read only by FindCommandMatches, which leaves such words out of completion unless the game
    // is in dev mode. DispatchConsoleCommand does not read it.
    bool devOnly;
};

typedef NEngineConsoleCommands C;

// The engine's words, registered in this order; words that share a handler
// share its help text.
const EngineCommand kEngineCommands[] = {
    {"quit", C::Quit, "", false},
    {"exit", C::Quit, "", false},
    {"end", C::Quit, "", false},
    {"close", C::Quit, "", false},
    {"crash", C::Crash, "", false},
    {"softcrash", C::Crash, "", false},
    {"hardcrash", C::Crash, "", false},
    {"resetrenderer", C::ResetRenderer, "", false},
    {"applyvideooptions", C::ApplyVideoOptions, "", false},
    {"clear", C::Clear, "", false},
    {"cls", C::Clear, "", false},
    {"set", C::ConfigChange, "[section] variable value", false},
    {"unset", C::ConfigChange, "[section] variable", false},
    {"reset", C::ConfigChange, "[section] variable", false},
    {"unsetall", C::ConfigChange, "section", false},
    {"resetall", C::ConfigChange, "section", false},
    {"show", C::Show, "[section] variable", false},
    {"setres", C::SetRes, "width x height", false},
    {"screenshot", C::Screenshot, "", false},
    {"hitch", C::Hitch, "duration", false},
    {"dumpstrings", C::DumpStrings, "", false},
    {"dumpstringtable", C::DumpStrings, "", false},
    {"dumpcontent", C::DumpContent, "", false},
    {"dumpallcontent", C::DumpContent, "", false},
    {"dumprenderinfo", C::DumpRenderInfo, "", false},
    {"edit", C::Edit, "", false},
    {"editmode", C::Edit, "", false},
    {"editor", C::Edit, "", false},
    {"slomo", C::Slomo, "rate", false},
    {"debugname", C::DebugName, "[name]", true},
    {"showname", C::ShowName, "", false},
    {"clipboard", C::Clipboard, "copy|paste", false},
    {"uitest", C::UITest, "", true},
    {"testui", C::UITest, "", true},
    {"thread", C::CurrentThread, "", false},
    {"currentthread", C::CurrentThread, "", false},
    {"threads", C::AllThreads, "", false},
    {"allthreads", C::AllThreads, "", false},
    {"listconfig", C::ListConfig, "[section]", false},
    {"listconfigsections", C::ListConfigSections, "", false},
    {"listconfigdeltas", C::ListConfigDeltas, "", false},
    {"language", C::Language, "[path]", false},
    {"setlanguage", C::Language, "[path]", false},
    {"stringcount", C::StringCount, "", false},
    {"fullscreenmode", C::FullscreenMode, "", false},
    {"videostats", C::VideoStats, "", false},
    {"videotests", C::VideoTests, "", false},
    {"open", C::OpenFolder, "[subfolder]", false},
    {"goto", C::OpenFolder, "[subfolder]", false},
    {"folder", C::OpenFolder, "[subfolder]", false},
    {"files", C::OpenFolder, "[subfolder]", false},
    {"appdata", C::OpenFolder, "[subfolder]", false},
    {"config", C::OpenConfig, "", false},
    {"unlockachievement", C::UnlockAchievement, "name", true},
    {"resetachievements", C::ResetAchievements, "", true},
    {"displayachievements", C::DisplayAchievements, "", true},
    {"platformtests", C::PlatformTests, "", false},
    {"outputrendertargets", C::OutputRenderTargets, "", false},
    {"version", C::Version, "", false},
    {"libconfig", C::LibConfig, "", false},
    {"locstats", C::LocStats, "", false},
};

}  // namespace

// ============================================================================
// Tokenizer and resolutions
// ============================================================================

bool TokenizeCommandLine(const char* line, NUtilVector<char*>& outWords)
{
    // Each call empties the word list and the shared buffer before anything else. Every word from
    // an earlier call then points at zeroed bytes, so callers finish with one tokenization before
    // starting the next. The call with "" is how they release it.
    outWords.setSize(0);
    memset(gCommandLineBuffer, 0, sizeof(gCommandLineBuffer));
    // An empty or null line gives no words and false, which FindCommandMatches and
    // ExecuteConsoleLine read as "nothing typed".
    if (line == nullptr || line[0] == '\0')
        return false;
    size_t lineLength = strlen(line);
    // Only the first 64 bytes are tokenized. The buffer holds 65 and was zeroed above, so the copy
    // always stays NUL-terminated.
    if (lineLength > size_t(kConsoleLineTextSize))
        lineLength = kConsoleLineTextSize;
    memcpy(gCommandLineBuffer, line, lineLength);

    // True once any word has been ended by whitespace or a quote has been opened. The typed first
    // word is then known to be finished. For example, "set" gives false, while "set " and "'se"
    // give true.
    bool delimited = false;
    char* scan = gCommandLineBuffer;
    while (*scan != '\0') {
        // Whitespace is overwritten with NULs as it is skipped, so each word pointer pushed below
        // reads as its own C string inside the shared buffer.
        while (*scan != '\0' && IsCommandWhiteSpace(*scan))
            *scan++ = '\0';
        if (*scan == '\0')
            break;
        // A word that opens with ' or " runs to the next copy of the same quote and may hold
        // spaces. For "set Name 'a b'" the third word is "a b".
        if (*scan == '"' || *scan == '\'') {
            const char quote = *scan++;
            delimited = true;
            outWords.push(scan);
            char* closing = strchr(scan, quote);
            // An unclosed quote keeps the rest of the line, spaces included, as the last word.
            if (closing == nullptr)
                break;
            *closing = '\0';
            // Scanning resumes right after the closing quote, so "'a'b" gives the two words "a"
            // and "b".
            scan = closing + 1;
        } else {
            outWords.push(scan);
            while (*scan != '\0' && !IsCommandWhiteSpace(*scan))
                ++scan;
            // A word that ends at the end of the line does not set delimited, which keeps
            // completion in prefix mode while the last word is still being typed.
            if (*scan != '\0') {
                *scan++ = '\0';
                delimited = true;
            }
        }
    }
    return delimited;
}

bool ParseResolution(const char* text, int& outWidth, int& outHeight)
{
    if (text == nullptr)
        return false;
    // Reads two decimal numbers joined by a separator. Example: "1280x720" reads 1280 at index 0,
    // skips the digits "280" because widthRead is already set, takes 'x' as the separator and
    // reads 720 as the height.
    bool widthRead = false;
    bool heightRead = false;
    bool separatorSeen = false;
    for (int i = 0; text[i] != '\0'; ++i) {
        // Once both numbers and the separator are read, the rest is ignored, so "1280x720 extra"
        // still parses as 1280 by 720.
        if (separatorSeen && widthRead && heightRead)
            break;
        const unsigned char byte = (unsigned char)text[i];
        if (byte >= '0' && byte <= '9') {
            bool& read = separatorSeen ? heightRead : widthRead;
            // Digits after the start of a number already read are skipped. strtol consumed them at
            // the number's first digit.
            if (read)
                continue;
            // Only digits reach this point, so the value is never negative. The clamp keeps a long
            // value that is too big from wrapping when it is cast to int.
            long value = strtol(text + i, nullptr, 10);
            if (value > INT32_MAX)
                value = INT32_MAX;
            (separatorSeen ? outHeight : outWidth) = int(value);
            read = true;
        } else if (byte == 'x' || byte == 'X' || byte == 0xD7) {
            // A separator cannot come first or twice. Whitespace after the width already counts as
            // the separator, so "1280 x 720" fails here while "1280 720" parses.
            if (i == 0 || separatorSeen)
                return false;
            separatorSeen = true;
        } else if (IsCommandWhiteSpace(char(byte))) {
            // Whitespace before the width is skipped. SetRes relies on this because its joined
            // text starts with a space.
            if (widthRead)
                separatorSeen = true;
        } else {
            return false;
        }
    }
    // All three parts are required, so "1280", "1280x" and " x720" all fail.
    return widthRead && heightRead && separatorSeen;
}

// ============================================================================
// The game object's command map
// ============================================================================

void NBaseGame::AddConsoleCommand(NHashedString word, NConsoleCommandHandler handler, const NString& help,
                                  bool devOnly)
{
    // Registering an existing word replaces its handler, help and flag. A game that registers
    // after RegisterConsoleCommands can therefore take over any engine word.
    ConsoleCommandData data;
    data.handler = handler;
    data.help = NHashedString(help.c_str());
    data.devOnly = devOnly;
    if (consoleCommands.exists(word))
        consoleCommands[word] = data;
    else
        consoleCommands.insert(data, word);
}

void NBaseGame::RegisterConsoleCommands()
{
    // Registers the table in its listed order. Words that share a handler, such as the four quit
    // words, become separate map entries that point at the same function.
    for (const EngineCommand& command : kEngineCommands)
        AddConsoleCommand(NHashedString(command.word), command.handler, NString(command.help), command.devOnly);
}

void NBaseGame::ExecuteConsoleLine(const char* line)
{
    if (line == nullptr)
        line = "";
    // The line is echoed as "> line" before it runs, so anything the command prints appears under
    // it.
    PrintFormat("> %s", line);
    NUtilVector<char*> words;
    TokenizeCommandLine(line, words);
    // A line of only whitespace gives no words and runs nothing beyond the echo.
    if (words.count > 0)
        DispatchConsoleCommand(words);
    // Releases the shared tokenizer buffer once the handler has finished reading the words, then
    // frees the list's own storage.
    TokenizeCommandLine("", words);
    words.free();
}

void NBaseGame::DispatchConsoleCommand(NUtilVector<char*>& words)
{
    if (words.count == 0)
        return;
    // Only the first word selects the handler. The handler receives the whole list, with the
    // command word still at index 0, which is why handlers count arguments from words[1].
    const NHashedString word(words[0]);
    // A word present in the map with a null handler is reported as unrecognized, like an unknown
    // word.
    if (consoleCommands.exists(word) && consoleCommands[word].handler != nullptr)
        consoleCommands[word].handler(words);
    else
        PrintFormat("command \"%s\" unrecognized", NameText(word));
}

void NBaseGame::RunCommandLineArguments(NUtilVector<char*>& words, bool secondPass)
{
    // Only the first pass reads switches here. Comparison ignores case, so "testloc" also turns on
    // test mode for the localization manager.
    if (secondPass)
        return;
    for (uint32_t i = 0; i < words.count; ++i) {
        if (strcasecmp(words[i], "TestLoc") == 0)
            NLocMgr::GetInstance()->testMode = true;
        // "FontGen" is known and does nothing; other switches are the game's.
    }
}

// Returns the byte length of the typed first word. The console keeps it as matchWordLength and
// cuts that many bytes off a matched word to get the text Tab inserts. Example: typed "scr"
// matches "screenshot", returns 3, and the tail is "eenshot".
int NBaseGame::FindCommandMatches(const char* line, NUtilVector<ConsoleCommandMatch>& outMatches)
{
    outMatches.setSize(0);
    NUtilVector<char*> words;
    const bool delimited = TokenizeCommandLine(line, words);
    // Empty input clears the buffer again and returns 0 with no matches.
    if (words.count == 0) {
        TokenizeCommandLine("", words);
        return 0;
    }
    // typed points into the shared tokenizer buffer, so every comparison has to finish before the
    // clearing call below.
    const char* typed = words[0];
    const size_t typedLength = strlen(typed);
    for (NUtilMapIter<ConsoleCommandData, NHashedString> it(consoleCommands); it.isValid(); it.next()) {
        const char* word = NameText(it.current->key);
        // A command shorter than the typed word can match neither way, so it is skipped before any
        // comparison.
        if (strlen(word) < typedLength)
            continue;
        // While the first word is still being typed any command it begins
        // matches; once a delimiter follows it only the whole word does.
        const bool matched =
            delimited ? strcasecmp(typed, word) == 0 : strncasecmp(typed, word, typedLength) == 0;
        if (!matched || (it.current->value.devOnly && !devMode))
            continue;
        // Matches follow the map's iteration order. The console sorts them afterwards by recent
        // use and then by length.
        ConsoleCommandMatch match;
        match.name = it.current->key;
        match.help = it.current->value.help;
        outMatches.push(match);
    }
    TokenizeCommandLine("", words);
    return int(typedLength);
}

// ============================================================================
// The engine's words
// ============================================================================

void NEngineConsoleCommands::Quit(NUtilVector<char*>&) { Game()->Exit(); }

void NEngineConsoleCommands::Crash(NUtilVector<char*>&)
{
    static const NHashedString FakeCrash("FakeCrash");
    NBaseGame* game = Game();
    // Tags the checked stack with "FakeCrash" before the null dereference, so the crash report it
    // produces can be told apart. This path is shared by all three crash words.
    game->PushCheckedStack(FakeCrash);
    game->DerefNullInt();
}

void NEngineConsoleCommands::ResetRenderer(NUtilVector<char*>&) { Game()->ResetRendererIfNeeded(); }

void NEngineConsoleCommands::ApplyVideoOptions(NUtilVector<char*>&) { Game()->ReapplyVideoOptions(); }

void NEngineConsoleCommands::Clear(NUtilVector<char*>&) { Game()->console.Clear(); }

// words.count includes the command word. So "set Video CRTSim true" has 4 words and names its
// section, "set CRTSim true" has 3 and looks the section up, and words past the fourth are
// ignored.
void NEngineConsoleCommands::ConfigChange(NUtilVector<char*>& words)
{
    const uint32_t count = words.count;
    const char* command = words[0];
    // The command word is compared again here because five registered words share this handler.
    if (strcasecmp(command, "set") == 0) {
        // A value not taken as typed is said here too, not only in the log.
        NString notes;
        if (count >= 4) {
            if (!NConfigFile::SetConfigFromConsole(NHashedString(words[1]), NHashedString(words[2]), words[3], notes))
                PrintFormat("variable \"[%s].%s\" not found", words[1], words[2]);
        } else if (count == 3) {
            NHashedString section;
            // The && stops after an ambiguous name, which SectionOfUnqualified has already
            // reported, so "not found" is not printed as well.
            if (SectionOfUnqualified(words[1], section) &&
                !NConfigFile::SetConfigFromConsole(section, NHashedString(words[1]), words[2], notes))
                PrintFormat("variable \"%s\" not found", words[1]);
        } else {
            ConsolePrint("\"set\" command requires optional section name and variable name and value");
        }
        // Notes are printed whether or not the variable was found, including after a usage error,
        // when they are simply empty.
        if (!notes.IsEmpty())
            ConsolePrint(notes.c_str());
    } else if (strcasecmp(command, "unset") == 0 || strcasecmp(command, "reset") == 0) {
        if (count >= 3) {
            if (!NConfigFile::ResetVariable(NHashedString(words[1]), NHashedString(words[2])))
                PrintFormat("variable \"[%s].%s\" not found", words[1], words[2]);
        } else if (count == 2) {
            NHashedString section;
            if (SectionOfUnqualified(words[1], section) && !NConfigFile::ResetVariable(section, NHashedString(words[1])))
                PrintFormat("variable \"%s\" not found", words[1]);
        } else {
            PrintFormat("\"%s\" command requires variable name", command);
        }
    } else {
        // unsetall and resetall
        if (count >= 2)
            NConfigFile::ResetSection(NHashedString(words[1]));
        else
            PrintFormat("\"%s\" command requires section name", command);
    }
}

void NEngineConsoleCommands::Show(NUtilVector<char*>& words)
{
    NString description;
    // Same argument rules as "set" without the value: two names give section and variable, one
    // name resolves its section.
    if (words.count >= 3) {
        const NHashedString section(words[1]);
        const NHashedString name(words[2]);
        if (!NConfigFile::HasVariable(section, name)) {
            PrintFormat("variable \"[%s].%s\" not found", words[1], words[2]);
            return;
        }
        // The description is built into one string and printed at the end. Embedded line feeds
        // become separate output lines.
        NConfigFile::DescribeVariable(section, name, description, false);
    } else if (words.count == 2) {
        const NHashedString name(words[1]);
        NHashedString section;
        if (!SectionOfUnqualified(words[1], section))
            return;
        if (!NConfigFile::HasVariable(section, name)) {
            PrintFormat("variable \"%s\" not found", words[1]);
            return;
        }
        NConfigFile::DescribeVariable(section, name, description, false);
    } else {
        PrintFormat("\"%s\" command requires variable name", words[0]);
        return;
    }
    ConsolePrint(description.c_str());
}

void NEngineConsoleCommands::SetRes(NUtilVector<char*>& words)
{
    if (words.count < 2) {
        ConsolePrint("\"setres\" command requires dimensions of the form \"1280x720\"");
        return;
    }
    // Every word after "setres" is joined with a leading space, so "setres 1280 720" reaches
    // ParseResolution as " 1280 720" and parses. The error message quotes only the first of those
    // words.
    std::string joined;
    for (uint32_t i = 1; i < words.count; ++i) {
        joined += " ";
        joined += words[i];
    }
    // Limits the joined text to the same 64 bytes a console line can hold.
    if (joined.size() > size_t(kConsoleLineTextSize))
        joined.resize(kConsoleLineTextSize);
    int width = 0;
    int height = 0;
    if (!ParseResolution(joined.c_str(), width, height)) {
        PrintFormat("resolution \"%s\" not parsed. syntax is \"1280x720\"", words[1]);
        return;
    }
    Game()->SetAllVideoOptions(width, height);
}

void NEngineConsoleCommands::Screenshot(NUtilVector<char*>&) { Game()->RequestScreenshot(); }

void NEngineConsoleCommands::Hitch(NUtilVector<char*>& words)
{
    if (words.count < 2) {
        ConsolePrint("\"hitch\" command requires variable duration");
        return;
    }
    // atof returns 0 for text that is not a number. That, or any negative value, passes the check
    // below and ends after one timer update.
    const double duration = atof(words[1]);
    // The stall blocks the whole program, input and quitting too: a typo of
    // a few digits must not hang it for good.
    if (!(duration <= kMaxHitchSeconds)) {
        PrintFormat("hitch of %s seconds is longer than %g; nothing done", words[1], kMaxHitchSeconds);
        return;
    }
    NHiResTimer timer;
    timer.Start();
    // Busy-waits on a fresh high-resolution timer and updates it before each test, so the loop
    // always runs at least once.
    do {
        timer.Update();
    } while (timer.GetElapsedSeconds() < duration);
}

void NEngineConsoleCommands::DumpStrings(NUtilVector<char*>&) { Game()->DumpStringTables(); }

void NEngineConsoleCommands::DumpContent(NUtilVector<char*>&) { Game()->DumpContent(); }

void NEngineConsoleCommands::DumpRenderInfo(NUtilVector<char*>&) {}

void NEngineConsoleCommands::Edit(NUtilVector<char*>&) { Game()->ToggleEditMode(); }

void NEngineConsoleCommands::Slomo(NUtilVector<char*>& words)
{
    if (words.count < 2) {
        ConsolePrint("\"slomo\" command requires value");
        return;
    }
    float scale = float(atof(words[1]));
    // A text that reads as no number (or as NaN) stops time rather than
    // poisoning every clock with NaN.
    if (!(scale >= 0.0f))
        scale = 0.0f;
    // Example: "slomo 25" runs at 10 times normal speed, "slomo -1" or "slomo abc" gives 0, and
    // "slomo 0.5" is kept as it is.
    if (scale > 10.0f)
        scale = 10.0f;
    Game()->SetTimeScale2(scale);
}

void NEngineConsoleCommands::DebugName(NUtilVector<char*>& words)
{
    NBaseGame* game = Game();
    // With no argument the name becomes empty, and ShowName then falls back to the host name.
    game->debugPCName = NString(words.count >= 2 ? words[1] : "");
    PrintFormat("Set debug PC name to \"%s\" with hash %s.", game->debugPCName.c_str(),
                game->GetDebugNameHash().c_str());
}

void NEngineConsoleCommands::ShowName(NUtilVector<char*>&)
{
    NBaseGame* game = Game();
    PrintFormat("PC name is %s.", game->debugPCName.IsEmpty() ? game->hostName.c_str() : game->debugPCName.c_str());
}

void NEngineConsoleCommands::Clipboard(NUtilVector<char*>& words)
{
    if (words.count < 2) {
        ConsolePrint("\"clipboard\" command requires action [copy|paste] and optional value if copying");
        return;
    }
    // The action is matched without regard to case, so "copy" and "COPY" both match.
    if (strcasecmp(words[1], "Copy") == 0) {
        // The console reaches no system clipboard: the text goes nowhere.
    } else if (strcasecmp(words[1], "Paste") == 0) {
        // Prints only the label. Nothing follows it because the console reaches no clipboard.
        ConsolePrint("Clipboard data is: ");
    } else {
        ConsolePrint("\"clipboard\" action must be \"copy\" or \"paste\"");
    }
}

void NEngineConsoleCommands::UITest(NUtilVector<char*>&)
{
    NGameMenu* menu = Game()->GetTextEntryMenu(false);
    // The title is set only when the menu really is the default text-entry type. The menu is
    // opened either way.
    if (NDefaultTextEntryMenu* textEntry = dynamic_cast<NDefaultTextEntryMenu*>(menu))
        textEntry->SetTitle(NString("Test Menu"));
    NMenuMgr::GetInstance()->OpenMenu(menu, MenuNavigation_Forward);
}

void NEngineConsoleCommands::CurrentThread(NUtilVector<char*>&)
{
    PrintFormat("Current thread is: %s", NameText(NThreadTagger::GetInstance()->GetThreadName(0)));
}

void NEngineConsoleCommands::AllThreads(NUtilVector<char*>&)
{
    // ListThreads returns text with line feeds, which the console splits into one output line per
    // thread.
    PrintFormat("All threads are:\n%s", NThreadTagger::GetInstance()->ListThreads().c_str());
}

void NEngineConsoleCommands::ListConfig(NUtilVector<char*>& words)
{
    // Without an argument the unnamed section is listed, and the header names it through NameText.
    const NHashedString section = words.count >= 2 ? NHashedString(words[1]) : NHashedString();
    PrintFormat("Variables in config section [%s] are:", words.count >= 2 ? words[1] : NameText(section));
    NUtilVector<NString> lines;
    NConfigFile::ListSection(section, lines);
    PrintLines(lines);
}

void NEngineConsoleCommands::ListConfigSections(NUtilVector<char*>&)
{
    ConsolePrint("Config sections are:");
    NUtilVector<NString> lines;
    NConfigFile::ListSections(lines);
    PrintLines(lines);
}

void NEngineConsoleCommands::ListConfigDeltas(NUtilVector<char*>&)
{
    ConsolePrint("Config deltas are:");
    NUtilVector<NString> lines;
    NConfigFile::ListDeltas(lines);
    PrintLines(lines);
}

void NEngineConsoleCommands::Language(NUtilVector<char*>& words)
{
    // With no argument an empty name is stored and passed on to the localization manager.
    const char* name = words.count >= 2 ? words[1] : "";
    // The member changes without its callback; the language is chosen here.
    Game()->language = NHashedString(name);
    NLocMgr::GetInstance()->ChooseLanguage(name, false);
}

void NEngineConsoleCommands::StringCount(NUtilVector<char*>&)
{
    int rows = 0;
    int total = 0;
    int shortest = 0;
    int longest = 0;
    float mean = 0.0f;
    float variance = 0.0f;
    float deviation = 0.0f;
    // All seven values are output parameters and are filled by the table's own statistics call.
    NHashedString::GetHashedStringTableStats(rows, total, shortest, longest, mean, variance, deviation);
    PrintFormat("The hashed string table contains %d strings across %d rows.", total, rows);
    PrintFormat("Min: %d", shortest);
    PrintFormat("Max: %d", longest);
    PrintFormat("Mean: %f", mean);
    PrintFormat("Variance: %f", variance);
    PrintFormat("Standard deviation: %f", deviation);
}

void NEngineConsoleCommands::FullscreenMode(NUtilVector<char*>&)
{
    NBaseGame* game = Game();
    // Flips the mode, reports the new state, then reapplies all video options so the change takes
    // effect.
    game->videoFlags.fullscreenWindowed = !game->videoFlags.fullscreenWindowed;
    PrintFormat("Fullscreen windowed mode: %s", EnabledText(game->videoFlags.fullscreenWindowed));
    game->ReapplyVideoOptions();
}

void NEngineConsoleCommands::VideoStats(NUtilVector<char*>&)
{
    NBaseGame* game = Game();
    SDL_DisplayMode monitor;
    // SDL_GetCurrentDisplayMode returns nonzero on failure. The size is then zeroed and printed as
    // 0x0 rather than left uninitialized.
    if (SDL_GetCurrentDisplayMode(0, &monitor) != 0) {
        monitor.w = 0;
        monitor.h = 0;
    }
    int clientWidth = 0;
    int clientHeight = 0;
    // SDL_GL_GetDrawableSize reports pixels, which can differ from the window size on high-DPI
    // displays. Without a window 0x0 is printed.
    if (SDL_Window* window = game->GetSDLWindow())
        SDL_GL_GetDrawableSize(window, &clientWidth, &clientHeight);

    PrintFormat("Cached desktop dimensions are %dx%d.", game->desktopWidth, game->desktopHeight);
    PrintFormat("Current monitor dimensions are %dx%d.", monitor.w, monitor.h);
    PrintFormat("Current window client dimensions are %dx%d.", clientWidth, clientHeight);
    PrintFormat("Current game dimensions are %dx%d.", game->GetBackBufferWidth(), game->backBufferHeight);
    PrintFormat("Fullscreen game dimensions are %dx%d.", game->widthFullscreen, game->heightFullscreen);
    PrintFormat("Windowed game dimensions are %dx%d.", game->widthWindowed, game->heightWindowed);
    PrintFormat("Fullscreen is %s.", EnabledText(game->videoFlags.fullscreen));
    PrintFormat("Fullscreen mode is %s.", game->videoFlags.fullscreenWindowed ? "windowed" : "exclusive");
    PrintFormat("Fullscreen windowed stretching is %s.", EnabledText(game->videoFlags.fullscreenWindowedStretch));
    PrintFormat("Anti-aliasing quality is %d.", game->videoFlags.fxaa);
    PrintFormat("VSync is %s.", EnabledText(game->videoFlags.vsync));
    PrintFormat("Aspect ratio is %f.", game->aspect);
    // tate counts quarter turns, so a value of 1 prints 90 degrees.
    PrintFormat("Tate is %d degrees clockwise.", game->tate * 90);
    PrintFormat("Window is %s.", game->maximised ? "maximized" : "not maximized");
}

void NEngineConsoleCommands::VideoTests(NUtilVector<char*>&)
{
    // The same three starting states are listed under tests 2, 3, 5 and 6.
    static const char* const kEscapes[] = {"    A. From window.", "    B. From exclusive fullscreen.",
                                           "    C. From windowed fullscreen."};
    ConsolePrint("Repeat each test on every OS from XP SP2 to Windows 7:");
    ConsolePrint("1. Alt+Enter to toggle to and from fullscreen.");
    ConsolePrint("    A. In exclusive fullscreen mode.");
    ConsolePrint("    B. In windowed fullscreen mode.");
    ConsolePrint("2. Windows key to escape game.");
    for (const char* line : kEscapes)
        ConsolePrint(line);
    ConsolePrint("3. Alt+Tab to escape game.");
    for (const char* line : kEscapes)
        ConsolePrint(line);
    ConsolePrint("4. Minimize window.");
    ConsolePrint("5. Win+L to lock screen.");
    for (const char* line : kEscapes)
        ConsolePrint(line);
    ConsolePrint("6. Ctrl+Alt+Del to lock screen.");
    for (const char* line : kEscapes)
        ConsolePrint(line);
}

void NEngineConsoleCommands::OpenFolder(NUtilVector<char*>& words)
{
    NBaseGame* game = Game();
    char path[kMaxPathBufferSize];
    // The optional word names a subfolder. Without one, null is passed.
    GetUserFolderPath(path, sizeof(path), game->GetLocalAppDataPathName(), words.count >= 2 ? words[1] : nullptr,
                      false);
    game->OpenURL(NString(path));
}

void NEngineConsoleCommands::OpenConfig(NUtilVector<char*>&)
{
    NBaseGame* game = Game();
    char path[kMaxPathBufferSize];
    GetUserFolderPath(path, sizeof(path), game->GetLocalAppDataPathName(), game->GetConfigFolderName(), false);
    // The preferences file name is appended with "/" to the config folder path, and the result
    // goes to OpenURL.
    game->OpenURL(NString(path) + "/" + game->GetPreferencesFileName());
}

void NEngineConsoleCommands::UnlockAchievement(NUtilVector<char*>& words)
{
    if (words.count < 2) {
        ConsolePrint("\"unlockachievement\" command requires achievement name");
        return;
    }
    // The result is reported either way, so a name the platform rejects is visible in the console.
    if (NSteamworks::GetInstance()->UnlockAchievement(NHashedString(words[1])))
        PrintFormat("Achievement \"%s\" unlocked.", words[1]);
    else
        PrintFormat("Achievement \"%s\" not unlocked.", words[1]);
}

void NEngineConsoleCommands::ResetAchievements(NUtilVector<char*>&)
{
    NSteamworks::GetInstance()->ResetAchievements();
}

void NEngineConsoleCommands::DisplayAchievements(NUtilVector<char*>&)
{
    NUtilVector<NString> names;
    NSteamworks::GetInstance()->GetAchievementNames(names);
    for (uint32_t i = 0; i < names.count; ++i)
        ConsolePrint(names[i].c_str());
}

void NEngineConsoleCommands::PlatformTests(NUtilVector<char*>&)
{
    // Each size is cast to int to match the %d format.
    PrintFormat("sizeof(%s): %d", "int", int(sizeof(int)));
    PrintFormat("sizeof(%s): %d", "short", int(sizeof(short)));
    PrintFormat("sizeof(%s): %d", "long", int(sizeof(long)));
    PrintFormat("sizeof(%s): %d", "long long", int(sizeof(long long)));
    PrintFormat("sizeof(%s): %d", "float", int(sizeof(float)));
    PrintFormat("sizeof(%s): %d", "double", int(sizeof(double)));
    PrintFormat("sizeof(%s): %d", "long double", int(sizeof(long double)));
    PrintFormat("sizeof(%s): %d", "char", int(sizeof(char)));
    PrintFormat("sizeof(%s): %d", "wchar_t", int(sizeof(wchar_t)));
    PrintFormat("sizeof(%s): %d", "bool", int(sizeof(bool)));
    PrintFormat("sizeof(%s): %d", "void*", int(sizeof(void*)));
    char path[kMaxPathBufferSize];
    GetUserFolderPath(path, sizeof(path), Game()->GetLocalAppDataPathName(), nullptr, false);
    PrintFormat("Game data path: %s", path);
}

void NEngineConsoleCommands::OutputRenderTargets(NUtilVector<char*>&)
{
    // Only raises the renderer's flag; the output itself is the renderer's work.
    NRenderer::GetInstance()->outputRenderTargets = true;
}

void NEngineConsoleCommands::Version(NUtilVector<char*>&)
{
    NBaseGame* game = Game();
    PrintFormat("%s (%s) %s (%s)", game->GetProjectName(), game->GetProjectVersion(), game->GetEngineName(),
                game->GetEngineVersion());
}

void NEngineConsoleCommands::LibConfig(NUtilVector<char*>&) { ConsolePrint(Game()->GetLibConfig().c_str()); }

void NEngineConsoleCommands::LocStats(NUtilVector<char*>&)
{
    NLocMgr* loc = NLocMgr::GetInstance();
    static const NHashedString StartupFile("Startup");
    static const NHashedString AutoglottonymKey("Autoglottonym");
    PrintFormat("Current language: %s", loc->GetString(StartupFile, NHashedString(), AutoglottonymKey).c_str());
    uint32_t total = 0;
    uint32_t found = 0;
    // total and found are filled by the same call that returns the progress fraction, which is
    // printed as a percentage.
    const float progress = loc->GetLocalizationProgress(total, found);
    PrintFormat("Percent of localization of known strings: %4.2f%% (%d / %d)", progress * 100.0f, int(total),
                int(found));
    uint32_t strings = 0;
    uint32_t wordCount = 0;
    loc->CountStringsAndWords(strings, wordCount);
    // The "\n" makes these two counts separate output lines.
    PrintFormat("Number of strings: %d\nNumber of words: %d", int(strings), int(wordCount));
}
