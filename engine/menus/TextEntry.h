#pragma once
// Text entry: a short line of typed text in a menu.
//
// NTextEntryBackend holds the text: a fixed-capacity byte buffer with a
// cursor. While its widget is edited it sits on the game object's text-input
// stack and takes the window's typed text; once per frame it handles the
// editing keys (Backspace, Delete, the arrows, Home, End, Ctrl+C and Ctrl+V,
// which go through the system clipboard). The buffer is bytes: a multi-byte
// UTF-8 character is inserted byte by byte, and a character that does not
// fit whole keeps the bytes that do.
//
// NMenuTextEntry is the widget: its text between "[ " and " ]" (a
// placeholder while empty and idle). Accept on it starts editing (the page
// sends it every event meanwhile); accept again commits, back restores the
// text committed last. A text wider than 1024 menu units shrinks the text
// scale for good.
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/QELTextInput.h"

class NTextEntryBackend : public NQELTextInput {
public:
    static constexpr int32_t kDefaultCapacity = 24;

    // Empty, zeroed buffer of capacity bytes (at least 0) plus its end byte.
    explicit NTextEntryBackend(int32_t byteCapacity = kDefaultCapacity);
    // Leaves the text-input stack: no event may reach a deleted receiver.
    ~NTextEntryBackend() override;

    // The first capacity bytes of the text; cursor at the end.
    void SetText(const NString& text);
    NString GetText() const;
    // At the cursor; false when the buffer is full.
    bool InsertChar(uint8_t byte);
    // Each byte that fits, in order; the rest are dropped.
    void OnTextInput(const SDL_TextInputEvent& event) override;
    // Compositions are not shown.
    void OnTextEditing(const SDL_TextEditingEvent&) override {}
    // The frame's editing keys; whether the text may have changed (typed
    // text since the last call counts). Cursor moves only restart the
    // caret's blink.
    bool HandleKeys();
    // The first line of the clipboard's text that is not blank, trimmed,
    // inserted until the buffer is full.
    void Paste();
    // Paste's work on a given text.
    void InsertPastedText(const NString& source);

    // Seconds since the last edit or cursor move, on the engine's global timer.
    float SecondsSinceEdit() const;

    int32_t capacity;
    NUtilVector<char> buffer;  // capacity + 1 bytes, always zero-terminated
    int32_t cursor;            // byte index, 0..length
    int32_t length;            // bytes, 0..capacity
    float lastEditTime;        // global timer, seconds
    bool textInputFlag;        // typed text arrived since the last HandleKeys

private:
    NTextEntryBackend(const NTextEntryBackend&) = delete;
    NTextEntryBackend& operator=(const NTextEntryBackend&) = delete;

    void StampEdit();
    void RemoveByteAt(int32_t index);
};

class NMenuTextEntry : public NMenuButton {
public:
    static constexpr float kDefaultMaxWidth = 1024.0f;

    NMenuTextEntry();

    // While edited: page events (12 and on) reach the page first; accept
    // commits, back restores, every frame handles the keys.
    void HandleNavigation(int* code, void* data) override;
    // The backend takes the text (cut to its capacity) and it becomes the
    // committed text and the label.
    void SetText(const NString& newText) override;
    bool Editable() override { return selectable; }
    void Draw(uint32_t color, uint32_t color2, bool useColor2) override;
    // Joins (true) or leaves (false) the game object's text-input stack.
    void SetEditing(bool newEditing) override;
    // Shrinks the text scale when the widget would be wider than the
    // maximum width; it never grows back.
    void Layout() override;
    // The brackets, the caret's room while editing and the display text.
    void Measure(float& outWidth, float& outHeight, float scale) override;
    virtual void SetPlaceholder(const NString& text) { placeholder = text; }
    // The label text, or the placeholder while it is empty and not edited.
    virtual NString GetDisplayText();

    NTextEntryBackend backend;
    NString placeholder;
    NString savedText;  // the text committed last, restored by back
    float maxWidth;

private:
    // Sends the end of the edit to the page.
    void EndEdit();
    float MeasureWidth(const char* text, int32_t byteLength, float scale);
};
