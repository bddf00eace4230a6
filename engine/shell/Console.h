#pragma once
// NGameConsole: the developer console on screen, embedded in the game object.
// It keeps 24 lines of output, one input line of up to 64 bytes with a
// cursor, the last 24 entered lines (kept in "ConsoleMemory.txt") and a list
// of command words that complete the typed word, ranked by recent use.
//
// While open it sits on the game object's text-input stack (typed text comes
// in through OnTextInput), holds one pause request, reads its editing keys
// once per frame (UpdateInput) and queues its text for drawing (Draw).
// ConsolePrint fills the output whether the console is open or not.
//
// Source files:
//   Console.cpp      output, opening, text input, keys, completion, history
//   ConsoleView.cpp  the frame's layout of texts, and the hand-over of that
//                    layout to the console font and backdrop
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "engine/menus/QELTextInput.h"
#include "engine/shell/ConsoleCommands.h"

class NConsoleBackdrop;

// Prints text to the game object's console, one output line per "\n"-
// separated piece (consecutive line feeds give empty lines); each piece is
// cut to 256 bytes. Nothing happens without a game object.
void ConsolePrint(const char* text);

// What the console reads of the keyboard once per frame, by SDL scancode.
// The game answers from the input back end; a test answers with the keys it
// chose for the frame.
class NConsoleKeys {
public:
    virtual ~NConsoleKeys() {}
    // Auto-repeat: true on the frame the key goes down, then again at the
    // repeat rate while it stays down.
    virtual bool IsKeyRepeating(int scancode) = 0;
    // Down this frame and not down the previous frame.
    virtual bool IsKeyJustPressed(int scancode) = 0;
    virtual bool IsKeyDown(int scancode) = 0;
};

// One text of the console's frame, queued with the console font at scale 1.
struct NConsoleTextItem {
    NString text;
    uint32_t color = 0xFFFFFFFF;  // 0xAARRGGBB
    float x = 0.0f;               // pixels
    float y = 0.0f;
    bool shadowed = false;  // queued with a shadow offset of (1, 1)
};

// Width and height of text drawn with the console font at scale 1, no wrapping.
typedef void (*NConsoleMeasureFunction)(const char* text, float& outWidth, float& outHeight, void* context);

class NGameConsole : public NQELTextInput {
public:
    static constexpr int kOutputLineCount = 24;
    static constexpr int kOutputLineSize = 257;  // 256 bytes of text and a NUL
    static constexpr int kHistoryCount = 24;
    static constexpr int kHistoryLineSize = 65;  // 64 bytes of text and a NUL
    static constexpr int kInputBufferSize = 257;
    static constexpr int kMaxInputLength = 64;
    static constexpr int kNewestLine = 23;

    NGameConsole();
    ~NGameConsole() override;

    void OnTextEditing(const SDL_TextEditingEvent&) override {}
    // Inserts the event's bytes at the cursor (up to 64 bytes in the line).
    // The console key's own text never arrives: the event pump drops it.
    void OnTextInput(const SDL_TextInputEvent& event) override;

    // ---- Output -------------------------------------------------------------
    void Print(const char* text);
    // Lines 20 to 23: project, engine, copyright and a blank, without scrolling.
    void PrintVersionLines();
    // Empties the output, then prints the version lines.
    void Clear();

    // ---- Opening --------------------------------------------------------------
    // Opens or closes; either way the game object gets a matching pause request.
    void Toggle();
    bool IsOpen() const { return open != 0; }

    // ---- Per frame while open ----------------------------------------------------
    // Reads the keys from the input back end, then queues the frame's text.
    void Draw();
    // The key processing of one frame; now is the engine timer's seconds.
    void UpdateInput(NConsoleKeys& keys, float now);
    // The texts of this frame for a font of the given line height, and the
    // backdrop height; now decides the caret's blink.
    void LayoutDraw(int lineHeight, NConsoleMeasureFunction measure, void* measureContext, float now,
                    NUtilVector<NConsoleTextItem>& outItems, float& outBackdropHeight) const;

    // ---- History file ("ConsoleMemory.txt") ------------------------------------------
    void LoadHistory(const char* path);
    // False (logged) when the file could not be written; the old one stays.
    bool SaveHistory(const char* path);

    // ---- State, for the view and for tests ---------------------------------------------
    const char* GetOutputLine(int index) const { return output[index]; }
    const char* GetHistoryLine(int index) const { return history[index]; }
    const char* GetInputLine() const { return inputLine; }
    int32_t GetCursor() const { return cursor; }
    int32_t GetLength() const { return length; }
    const char* GetSuggestion() const { return suggestion; }
    const char* GetCompletionTail() const { return completionTail; }
    const NUtilVector<ConsoleCommandMatch>& GetMatches() const { return matches; }
    int32_t GetHistoryPosition() const { return historyPosition; }
    float GetLastEditTime() const { return lastEditTime; }
    NConsoleBackdrop* GetBackdrop() const { return backdrop; }
    // Set by the engine's render set-up; not owned.
    void SetBackdrop(NConsoleBackdrop* consoleBackdrop) { backdrop = consoleBackdrop; }

private:
    NGameConsole(const NGameConsole&) = delete;
    NGameConsole& operator=(const NGameConsole&) = delete;

    void Open();
    // Inserts one byte at the cursor when the line has room.
    bool InsertByte(char byte, float now);
    void SetInputLine(const char* text);
    void EnterLine(float now);
    void BrowseHistory(int direction, float now);
    void CompletionStep(bool changed, float now);
    void RecomputeCompletion();
    static int CompareMatches(const ConsoleCommandMatch* first, const ConsoleCommandMatch* second, void* context);
    // Shows or hides the backdrop (when there is one).
    void ShowBackdrop(bool visible);
    // Hands the frame's layout to the console font and sizes the backdrop.
    void QueueLayout();

    uint8_t open;
    char output[kOutputLineCount][kOutputLineSize];
    char history[kHistoryCount][kHistoryLineSize];
    char inputLine[kInputBufferSize];
    int32_t cursor;
    int32_t length;
    NUtilVector<ConsoleCommandMatch> matches;
    char completionBase[kHistoryLineSize];
    char suggestion[kHistoryLineSize];
    char completionTail[kHistoryLineSize];
    int32_t matchIndex;
    // Bytes of the typed first word when the matches were found.
    int32_t matchWordLength;
    char historyFirstWords[kHistoryCount][kHistoryLineSize];
    float lastEditTime;
    int32_t historyPosition;
    uint8_t edited;
    NConsoleBackdrop* backdrop;
};
