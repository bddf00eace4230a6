#pragma once
// The developer console's command layer: command words and their handlers,
// the tokenizer that splits a typed line (and the start-up command line) into
// words, and the reader of resolutions written as width and height.
//
// The game object keeps the command map (NBaseGame::AddConsoleCommand,
// RegisterConsoleCommands, ExecuteConsoleLine, DispatchConsoleCommand,
// FindCommandMatches); the engine's words and their handlers live in
// ConsoleCommands.cpp. All output goes to the console through ConsolePrint.
//
// The tokenizer's words point into one static line buffer of 65 bytes that
// stays valid until the next tokenization; every caller tokenizes the empty
// line after use. Main thread only.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilVector.h"

// Takes the line's words; word 0 is the command word as typed.
typedef void (*NConsoleCommandHandler)(NUtilVector<char*>& words);

struct ConsoleCommandData {
    NConsoleCommandHandler handler = nullptr;
    NHashedString help;   // the help text, interned
    bool devOnly = false;  // offered by completion only while "DevMode" is set
};

// One completion candidate.
struct ConsoleCommandMatch {
    NHashedString name;
    NHashedString help;

    bool operator==(const ConsoleCommandMatch& other) const { return name == other.name && help == other.help; }
};

// Bytes of text the tokenizer keeps of a line; the rest is cut.
constexpr int kConsoleLineTextSize = 64;

// Splits line into words in the static line buffer: white space separates
// words; a word opened by '"' or '\'' runs to the same quote (or the end of
// the line) and keeps blanks. True when a word was ended by white space or
// was quoted; false for no word, or one unquoted word reaching the end.
bool TokenizeCommandLine(const char* line, NUtilVector<char*>& outWords);

// Reads "1280x720" (or 'X', the byte 0xD7, or white space after the width as
// the separator). False unless both numbers were read and nothing failed.
bool ParseResolution(const char* text, int& outWidth, int& outHeight);

// The engine's command handlers; a friend of the game object so that the
// debug words reach the members they change.
class NEngineConsoleCommands {
public:
    static void Quit(NUtilVector<char*>& words);
    static void Crash(NUtilVector<char*>& words);
    static void ResetRenderer(NUtilVector<char*>& words);
    static void ApplyVideoOptions(NUtilVector<char*>& words);
    static void Clear(NUtilVector<char*>& words);
    static void ConfigChange(NUtilVector<char*>& words);
    static void Show(NUtilVector<char*>& words);
    static void SetRes(NUtilVector<char*>& words);
    static void Screenshot(NUtilVector<char*>& words);
    static void Hitch(NUtilVector<char*>& words);
    static void DumpStrings(NUtilVector<char*>& words);
    static void DumpContent(NUtilVector<char*>& words);
    static void DumpRenderInfo(NUtilVector<char*>& words);
    static void Edit(NUtilVector<char*>& words);
    static void Slomo(NUtilVector<char*>& words);
    static void DebugName(NUtilVector<char*>& words);
    static void ShowName(NUtilVector<char*>& words);
    static void Clipboard(NUtilVector<char*>& words);
    static void UITest(NUtilVector<char*>& words);
    static void CurrentThread(NUtilVector<char*>& words);
    static void AllThreads(NUtilVector<char*>& words);
    static void ListConfig(NUtilVector<char*>& words);
    static void ListConfigSections(NUtilVector<char*>& words);
    static void ListConfigDeltas(NUtilVector<char*>& words);
    static void Language(NUtilVector<char*>& words);
    static void StringCount(NUtilVector<char*>& words);
    static void FullscreenMode(NUtilVector<char*>& words);
    static void VideoStats(NUtilVector<char*>& words);
    static void VideoTests(NUtilVector<char*>& words);
    static void OpenFolder(NUtilVector<char*>& words);
    static void OpenConfig(NUtilVector<char*>& words);
    static void UnlockAchievement(NUtilVector<char*>& words);
    static void ResetAchievements(NUtilVector<char*>& words);
    static void DisplayAchievements(NUtilVector<char*>& words);
    static void PlatformTests(NUtilVector<char*>& words);
    static void OutputRenderTargets(NUtilVector<char*>& words);
    static void Version(NUtilVector<char*>& words);
    static void LibConfig(NUtilVector<char*>& words);
    static void LocStats(NUtilVector<char*>& words);
};
