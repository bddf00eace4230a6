// The console's output, opening and closing, typed text, editing keys,
// history browsing, word completion and the history file.

#include "engine/shell/Console.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/foundation/FileSystem.h"
#include "engine/foundation/IniFile.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/Timer.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/InputHandler.h"

namespace {

// SDL scancodes of the console's keys.
constexpr int kKeyC = 6;
constexpr int kKeyV = 25;
constexpr int kKeyReturn = 40;
constexpr int kKeyBackspace = 42;
constexpr int kKeyTab = 43;
constexpr int kKeyHome = 74;
constexpr int kKeyDelete = 76;
constexpr int kKeyEnd = 77;
constexpr int kKeyRight = 79;
constexpr int kKeyLeft = 80;
constexpr int kKeyDown = 81;
constexpr int kKeyUp = 82;
constexpr int kKeyKeypadEnter = 88;
constexpr int kKeyLeftControl = 224;
constexpr int kKeyLeftAlt = 226;
constexpr int kKeyRightControl = 228;
constexpr int kKeyRightAlt = 230;

// Bytes of "ConsoleMemory.txt" read at most: many times what 24 lines of
// history and their keys take.
constexpr uint32_t kMaxHistoryFileSize = 64u * 1024u;

// The keyboard as the input back end sees it.
class NInputHandlerKeys : public NConsoleKeys {
public:
    bool IsKeyRepeating(int scancode) override { return NInputHandler::GetInstance()->isKeyRepeating(scancode); }
    bool IsKeyJustPressed(int scancode) override { return NInputHandler::GetInstance()->IsKeyPressed(scancode); }
    bool IsKeyDown(int scancode) override { return NInputHandler::GetInstance()->IsKeyDown(scancode); }
};

float EngineTimerNow() { return gTimer.GetElapsedSeconds(); }

// Copies text into a buffer of size bytes, cut to fit, always terminated.
void CopyCut(char* buffer, int size, const char* text, int maxLength)
{
    int length = int(strlen(text));
    if (length > maxLength)
        length = maxLength;
    if (length > size - 1)
        length = size - 1;
    memcpy(buffer, text, size_t(length));
    buffer[length] = '\0';
}

}  // namespace

// ============================================================================
// ConsolePrint
// ============================================================================

void ConsolePrint(const char* text)
{
    NBaseGame* game = NBaseGame::PeekInstance();
    if (game != nullptr)
        game->console.Print(text);
}

// ============================================================================
// Construction
// ============================================================================

NGameConsole::NGameConsole()
    : open(0),
      cursor(0),
      length(0),
      matchIndex(0),
      matchWordLength(0),
      lastEditTime(0.0f),
      historyPosition(-1),
      edited(0),
      backdrop(nullptr)
{
    memset(output, 0, sizeof(output));
    memset(history, 0, sizeof(history));
    memset(inputLine, 0, sizeof(inputLine));
    memset(completionBase, 0, sizeof(completionBase));
    memset(suggestion, 0, sizeof(suggestion));
    memset(completionTail, 0, sizeof(completionTail));
    memset(historyFirstWords, 0, sizeof(historyFirstWords));
    matches.setMinAllocLength(8);
    matches.noShrink = true;
}

NGameConsole::~NGameConsole()
{
    matches.free();
}

// ============================================================================
// Output
// ============================================================================

void NGameConsole::Print(const char* text)
{
    NUtilVector<NString> pieces;
    NString(text).Split("\n", pieces);
    for (uint32_t i = 0; i < pieces.count; ++i) {
        memmove(output[0], output[1], sizeof(output[0]) * (kOutputLineCount - 1));
        CopyCut(output[kNewestLine], kOutputLineSize, pieces[i].c_str(), kOutputLineSize - 1);
    }
}

void NGameConsole::PrintVersionLines()
{
    NBaseGame* game = NBaseGame::PeekInstance();
    if (game == nullptr)
        return;
    snprintf(output[20], kOutputLineSize, "%s %s", game->GetProjectName(), game->GetProjectVersion());
    snprintf(output[21], kOutputLineSize, "%s %s", game->GetEngineName(), game->GetEngineVersion());
    snprintf(output[22], kOutputLineSize, "%s %s", game->GetCopyright(), game->GetAuthorName());
    snprintf(output[23], kOutputLineSize, " ");
}

void NGameConsole::Clear()
{
    memset(output, 0, sizeof(output));
    PrintVersionLines();
}

// ============================================================================
// Opening and closing
// ============================================================================

void NGameConsole::Toggle()
{
    NBaseGame* game = NBaseGame::PeekInstance();
    open = open ? 0 : 1;
    if (open) {
        Open();
    } else {
        if (game != nullptr)
            game->RemoveTextInput(this);
        ShowBackdrop(false);
    }
    if (game != nullptr)
        game->SetPaused(open != 0);
}

void NGameConsole::Open()
{
    if (length == 0)
        historyPosition = -1;
    lastEditTime = EngineTimerNow();
    if (NBaseGame* game = NBaseGame::PeekInstance())
        game->AddTextInput(this);
    ShowBackdrop(true);
}

// ============================================================================
// Typed text
// ============================================================================

void NGameConsole::OnTextInput(const SDL_TextInputEvent& event)
{
    const float now = EngineTimerNow();
    // SDL's text field is a fixed array; never read past it.
    for (size_t i = 0; i < sizeof(event.text) && event.text[i] != '\0'; ++i) {
        if (InsertByte(event.text[i], now))
            edited = 1;
    }
}

bool NGameConsole::InsertByte(char byte, float now)
{
    if (length >= kMaxInputLength)
        return false;
    memmove(inputLine + cursor + 1, inputLine + cursor, size_t(length - cursor));
    inputLine[cursor] = byte;
    ++cursor;
    ++length;
    inputLine[length] = '\0';
    lastEditTime = now;
    return true;
}

void NGameConsole::SetInputLine(const char* text)
{
    CopyCut(inputLine, kInputBufferSize, text, kMaxInputLength);
    length = int32_t(strlen(inputLine));
    cursor = length;
}

// ============================================================================
// Keys
// ============================================================================

void NGameConsole::Draw()
{
    NInputHandlerKeys keys;
    UpdateInput(keys, EngineTimerNow());
    QueueLayout();
}

void NGameConsole::UpdateInput(NConsoleKeys& keys, float now)
{
    bool changed = edited != 0;
    edited = 0;

    if (keys.IsKeyRepeating(kKeyBackspace) && cursor > 0) {
        memmove(inputLine + cursor - 1, inputLine + cursor, size_t(length - cursor + 1));
        --length;
        --cursor;
        lastEditTime = now;
        changed = true;
    }
    if (keys.IsKeyRepeating(kKeyDelete) && cursor < length) {
        memmove(inputLine + cursor, inputLine + cursor + 1, size_t(length - cursor));
        --length;
        lastEditTime = now;
        changed = true;
    }
    // Alt with Return is the full-screen hot key: it must not also run the
    // half-typed line.
    const bool alt = keys.IsKeyDown(kKeyLeftAlt) || keys.IsKeyDown(kKeyRightAlt);
    if ((keys.IsKeyJustPressed(kKeyReturn) || keys.IsKeyJustPressed(kKeyKeypadEnter)) && length > 0 && !alt) {
        EnterLine(now);
        changed = true;
    }
    if (keys.IsKeyRepeating(kKeyUp)) {
        BrowseHistory(-1, now);
        changed = true;
    }
    if (keys.IsKeyRepeating(kKeyDown)) {
        BrowseHistory(1, now);
        changed = true;
    }
    if (keys.IsKeyRepeating(kKeyLeft)) {
        if (cursor > 0)
            --cursor;
        lastEditTime = now;
    }
    if (keys.IsKeyRepeating(kKeyRight)) {
        if (cursor < length)
            ++cursor;
        lastEditTime = now;
    }
    if (keys.IsKeyJustPressed(kKeyHome)) {
        cursor = 0;
        lastEditTime = now;
    }
    if (keys.IsKeyJustPressed(kKeyEnd)) {
        cursor = length;
        lastEditTime = now;
    }
    const bool control = keys.IsKeyDown(kKeyLeftControl) || keys.IsKeyDown(kKeyRightControl);
    if (control && keys.IsKeyJustPressed(kKeyC)) {
        // Copy: the console reaches no system clipboard, so the output's text
        // goes nowhere.
    }
    if (control && keys.IsKeyRepeating(kKeyV)) {
        // Paste: with no clipboard the text to paste is empty and nothing is
        // inserted; the line still counts as edited.
        lastEditTime = now;
        changed = true;
    }
    if (keys.IsKeyJustPressed(kKeyTab)) {
        // Text that came in this same frame (typing faster than the frame
        // rate) must be matched before it is completed.
        if (changed)
            RecomputeCompletion();
        CompletionStep(changed, now);
        return;
    }
    if (changed)
        RecomputeCompletion();
}

void NGameConsole::EnterLine(float now)
{
    // The entry to drop: the same line (any case), else the first empty
    // entry, else the oldest.
    int equalEntry = -1;
    int emptyEntry = -1;
    for (int i = 0; i < kHistoryCount; ++i) {
        if (equalEntry < 0 && strcasecmp(history[i], inputLine) == 0)
            equalEntry = i;
        if (emptyEntry < 0 && history[i][0] == '\0')
            emptyEntry = i;
    }
    const int dropped = equalEntry >= 0 ? equalEntry : (emptyEntry >= 0 ? emptyEntry : 0);
    for (int i = dropped; i < kNewestLine; ++i)
        memcpy(history[i], history[i + 1], kHistoryLineSize);
    CopyCut(history[kNewestLine], kHistoryLineSize, inputLine, kMaxInputLength);
    historyPosition = kNewestLine;

    // A command may print or change the console; it runs on a copy.
    char line[kInputBufferSize];
    memcpy(line, inputLine, sizeof(line));
    if (NBaseGame* game = NBaseGame::PeekInstance())
        game->ExecuteConsoleLine(line);

    memset(inputLine, 0, sizeof(inputLine));
    cursor = 0;
    length = 0;
    historyPosition = -1;
    lastEditTime = now;
}

void NGameConsole::BrowseHistory(int direction, float now)
{
    // Walks at most once round the ring from the entry next to the current
    // one; stops on the first non-empty entry, else on the last one visited
    // (the current entry itself, or the far end when not browsing).
    int entry;
    if (historyPosition < 0)
        entry = direction < 0 ? kNewestLine : 0;
    else
        entry = (historyPosition + direction + kHistoryCount) % kHistoryCount;
    for (int step = 1; step < kHistoryCount && history[entry][0] == '\0'; ++step)
        entry = (entry + direction + kHistoryCount) % kHistoryCount;
    historyPosition = entry;
    SetInputLine(history[entry]);
    lastEditTime = now;
}

// ============================================================================
// Completion
// ============================================================================

void NGameConsole::CompletionStep(bool changed, float now)
{
    if (completionBase[0] != '\0')
        SetInputLine(completionBase);
    else
        CopyCut(completionBase, kHistoryLineSize, inputLine, kMaxInputLength);

    bool cycle = changed;
    if (completionTail[0] != '\0') {
        // Inserted as typed, but not as an edit: the next frame must not
        // start a new completion, or repeated Tabs could not cycle.
        for (const char* tail = completionTail; *tail != '\0'; ++tail)
            InsertByte(*tail, now);
        cycle = true;
    }
    if (!cycle)
        return;

    suggestion[0] = '\0';
    completionTail[0] = '\0';
    if (matches.count > 0) {
        matchIndex = (matchIndex + 1) % int32_t(matches.count);
        const char* word = matches[matchIndex].name.GetString();
        if (word != nullptr && int(strlen(word)) >= matchWordLength)
            CopyCut(completionTail, kHistoryLineSize, word + matchWordLength, kMaxInputLength);
    }
}

void NGameConsole::RecomputeCompletion()
{
    completionBase[0] = '\0';
    matchIndex = 0;
    NBaseGame* game = NBaseGame::PeekInstance();
    if (game != nullptr) {
        matchWordLength = game->FindCommandMatches(inputLine, matches);
    } else {
        matches.setSize(0);
        matchWordLength = 0;
    }
    suggestion[0] = '\0';
    completionTail[0] = '\0';

    NUtilVector<char*> words;
    for (int i = 0; i < kHistoryCount; ++i) {
        TokenizeCommandLine(history[i], words);
        CopyCut(historyFirstWords[i], kHistoryLineSize, words.count > 0 ? words[0] : "", kMaxInputLength);
    }
    TokenizeCommandLine("", words);

    if (matches.count == 0)
        return;
    matches.sort(CompareMatches, this);
    const char* best = matches[0].name.GetString();
    if (best != nullptr && int(strlen(best)) >= matchWordLength) {
        CopyCut(suggestion, kHistoryLineSize, best + matchWordLength, kMaxInputLength);
        CopyCut(completionTail, kHistoryLineSize, best + matchWordLength, kMaxInputLength);
    }
}

int NGameConsole::CompareMatches(const ConsoleCommandMatch* first, const ConsoleCommandMatch* second, void* context)
{
    const NGameConsole* console = static_cast<const NGameConsole*>(context);
    const char* firstWord = first->name.GetString() != nullptr ? first->name.GetString() : "";
    const char* secondWord = second->name.GetString() != nullptr ? second->name.GetString() : "";

    // The newest history entry that starts with each word; -1 when none does.
    int firstFound = -1;
    int secondFound = -1;
    for (int i = kNewestLine; i >= 0 && (firstFound < 0 || secondFound < 0); --i) {
        if (firstFound < 0 && strcasecmp(console->historyFirstWords[i], firstWord) == 0)
            firstFound = i;
        if (secondFound < 0 && strcasecmp(console->historyFirstWords[i], secondWord) == 0)
            secondFound = i;
    }
    if (firstFound >= 0 && secondFound < 0)
        return -1;
    if (secondFound >= 0 && firstFound < 0)
        return 1;
    if (firstFound >= 0 && secondFound >= 0)
        return secondFound - firstFound;
    return int(strlen(firstWord)) - int(strlen(secondWord));
}

// ============================================================================
// History file
// ============================================================================

void NGameConsole::LoadHistory(const char* path)
{
    memset(history, 0, sizeof(history));
    if (path == nullptr)
        return;
    // The history is 24 short lines; a file grown far past them (damaged, or
    // not this program's) is read only as far as they could reach, so it
    // cannot stall the start or fill the memory.
    std::string text;
    bool cut = false;
    ReadPlainFileLines(path, kMaxHistoryFileSize, text, &cut);
    if (cut)
        NLogger::Log(FormatTempString("Console history %s is larger than %u bytes; only the lines within them are read",
                                      path, kMaxHistoryFileSize));
    NINIFile file;
    BuildINIFile(file, text.c_str(), int(text.size()), false, false);
    const NHashedString noSection;
    for (int i = 0; i < kHistoryCount; ++i) {
        char key[32];
        snprintf(key, sizeof(key), "MemoryLine%02d", i);
        NString value;
        if (file.GetValue(noSection, NHashedString(key), value))
            CopyCut(history[i], kHistoryLineSize, value.c_str(), kMaxInputLength);
    }
}

bool NGameConsole::SaveHistory(const char* path)
{
    NINIFile file;
    const NHashedString noSection;
    int written = 0;
    for (int i = 0; i < kHistoryCount; ++i) {
        if (history[i][0] == '\0')
            continue;
        char key[32];
        snprintf(key, sizeof(key), "MemoryLine%02d", written++);
        file.SetValue(noSection, NHashedString(key), NString(history[i]));
    }
    return SaveINIFile(file, path);
}
