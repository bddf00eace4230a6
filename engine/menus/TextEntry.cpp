// The text entry widget and its backend (see TextEntry.h).

#include "engine/menus/TextEntry.h"

#include <SDL_clipboard.h>
#include <SDL_stdinc.h>

#include <cstring>

#include "engine/entities/EntitiesHost.h"
#include "engine/foundation/SineTable.h"
#include "engine/foundation/Timer.h"
#include "engine/menus/GameMenu.h"
#include "engine/menus/MenusHost.h"
#include "engine/renderer/Font.h"

namespace {

// SDL scancodes of the editing keys.
enum EditKey : int32_t {
    EditKey_C = 6,
    EditKey_V = 25,
    EditKey_Backspace = 42,
    EditKey_Home = 74,
    EditKey_End = 77,
    EditKey_Delete = 76,
    EditKey_Right = 79,
    EditKey_Left = 80,
    // Holding either Ctrl key enables the copy and paste shortcuts in HandleKeys.
    EditKey_LeftCtrl = 224,
    EditKey_RightCtrl = 228,
};

constexpr float kShadowOffset = 2.0f;
const char* const kOpenBracket = "[ ";
const char* const kCloseBracket = " ]";
// When the caret blinks off, a space is drawn in its place. The close bracket is always placed
// using the "_" width, so the bracket does not move with the blink.
const char* const kCaret = "_";
const char* const kCaretOff = " ";

}  // namespace

// ============================================================================
// NTextEntryBackend
// ============================================================================

NTextEntryBackend::NTextEntryBackend(int32_t byteCapacity)
    : capacity(byteCapacity > 0 ? byteCapacity : 0), cursor(0), length(0), lastEditTime(0.0f), textInputFlag(false)
{
    // One byte past capacity holds the terminator. InsertChar refuses at capacity, so length never
    // exceeds capacity and the buffer stays zero-terminated. A negative capacity gives a one-byte,
    // empty buffer.
    buffer.setSize(uint32_t(capacity) + 1);
    memset(&buffer[0], 0, buffer.count);
}

NTextEntryBackend::~NTextEntryBackend()
{
    NMenusHost::Get().SetTextInputReceiver(this, false);
}

void NTextEntryBackend::StampEdit()
{
    // Draw passes SecondsSinceEdit to IsCaretBlinkOn, so every edit or cursor move restarts the
    // caret blink.
    lastEditTime = gTimer.GetElapsedSeconds();
}

float NTextEntryBackend::SecondsSinceEdit() const
{
    return gTimer.GetElapsedSeconds() - lastEditTime;
}

void NTextEntryBackend::SetText(const NString& text)
{
    // The whole buffer is zeroed first, so the bytes after the copied text are terminators. Longer
    // text is cut at capacity bytes: with capacity 8, "HelloWorld" keeps "HelloWor". The cut can
    // split a multi-byte UTF-8 character.
    memset(&buffer[0], 0, buffer.count);
    const int32_t count = text.Length() < capacity ? text.Length() : capacity;
    memcpy(&buffer[0], text.c_str(), size_t(count));
    cursor = count;
    length = count;
    StampEdit();
}

NString NTextEntryBackend::GetText() const
{
    return NString(&buffer[0], length);
}

bool NTextEntryBackend::InsertChar(uint8_t byte)
{
    // When the buffer is full, nothing is inserted and false is returned, so callers stop feeding
    // bytes.
    if (length >= capacity)
        return false;
    // The bytes from the cursor on, end byte included, move one place right.
    memmove(&buffer[uint32_t(cursor) + 1], &buffer[uint32_t(cursor)], size_t(length - cursor + 1));
    buffer[uint32_t(cursor)] = char(byte);
    ++cursor;
    ++length;
    StampEdit();
    return true;
}

void NTextEntryBackend::RemoveByteAt(int32_t index)
{
    // This moves length - index bytes left by one, terminator included. For example, with length 5
    // and index 2, bytes 3 and 4 and the terminator at 5 move down. The caller adjusts the cursor.
    memmove(&buffer[uint32_t(index)], &buffer[uint32_t(index) + 1], size_t(length - index));
    --length;
    StampEdit();
}

void NTextEntryBackend::OnTextInput(const SDL_TextInputEvent& event)
{
    // SDL's event holds at most 31 bytes and its end byte; never read past it.
    const size_t size = strnlen(event.text, sizeof(event.text));
    // Each byte is inserted at the cursor on its own, so UTF-8 sequences are stored as typed and
    // bytes beyond capacity are dropped. Text arrives from the event pump, so the flag holds the
    // change until the next HandleKeys.
    for (size_t i = 0; i < size; ++i) {
        if (cursor < capacity && InsertChar(uint8_t(event.text[i])))
            textInputFlag = true;
    }
}

bool NTextEntryBackend::HandleKeys()
{
    // Typed text counts as a change once; clearing the flag stops it being reported again next
    // frame.
    bool changed = textInputFlag;
    textInputFlag = false;
    NMenusHost& input = NMenusHost::Get();

    // Backspace and Delete act on single bytes, so removing a multi-byte character takes several
    // presses. Repeating lets a held key keep deleting.
    if (input.IsKeyRepeating(EditKey_Backspace) && cursor > 0) {
        RemoveByteAt(cursor - 1);
        --cursor;
        changed = true;
    }
    if (input.IsKeyRepeating(EditKey_Delete) && cursor < length) {
        RemoveByteAt(cursor);
        changed = true;
    }
    // Cursor moves restart the blink but leave changed alone, because the text is the same.
    if (input.IsKeyRepeating(EditKey_Left)) {
        cursor = cursor > 0 ? cursor - 1 : 0;
        StampEdit();
    }
    if (input.IsKeyRepeating(EditKey_Right)) {
        cursor = cursor < length ? cursor + 1 : length;
        StampEdit();
    }
    // Home and End react to a press only, not to key repeat.
    if (input.IsKeyPressed(EditKey_Home)) {
        cursor = 0;
        StampEdit();
    }
    if (input.IsKeyPressed(EditKey_End)) {
        cursor = length;
        StampEdit();
    }
    if (input.IsKeyDown(EditKey_LeftCtrl) || input.IsKeyDown(EditKey_RightCtrl)) {
        // The whole text is copied, since there is no selection. This still reports a change.
        if (input.IsKeyPressed(EditKey_C)) {
            SDL_SetClipboardText(GetText().c_str());
            StampEdit();
            changed = true;
        }
        // Paste repeats while V is held, inserting the clipboard text again on each repeat.
        if (input.IsKeyRepeating(EditKey_V)) {
            Paste();
            changed = true;
        }
    }
    // True tells NMenuTextEntry to copy the backend text into its label.
    return changed;
}

void NTextEntryBackend::Paste()
{
    // Empty (never null) when SDL has no clipboard text or no video.
    char* clipboard = SDL_GetClipboardText();
    // The text is copied into an NString before SDL's buffer is freed.
    const NString source(clipboard);
    SDL_free(clipboard);
    InsertPastedText(source);
}

void NTextEntryBackend::InsertPastedText(const NString& source)
{
    // Only the first line that is not blank after trimming is inserted at the cursor, stopping
    // when the buffer is full. For example, "\n  abc \ndef" inserts "abc", and the later lines are
    // ignored.
    NUtilVector<NString> lines;
    const int count = source.Split("\n", lines);
    for (int i = 0; i < count; ++i) {
        const NString line = lines[uint32_t(i)].Trim();
        if (line.IsEmpty())
            continue;
        const char* bytes = line.c_str();
        for (int at = 0; at < line.Length(); ++at) {
            if (!InsertChar(uint8_t(bytes[at])))
                break;
        }
        break;
    }
}

// ============================================================================
// NMenuTextEntry
// ============================================================================

NMenuTextEntry::NMenuTextEntry() : maxWidth(kDefaultMaxWidth) {}

void NMenuTextEntry::HandleNavigation(int* code, void* data)
{
    if (code == nullptr)
        return;
    // The page still draws its widgets while this one takes the events.
    NMenuButton::HandleNavigation(code, data);
    switch (*code) {
    case MenuEvent_Accept:
        // Commit: the backend restarts from the label with the cursor at its end.
        SetText(NString(text));
        EndEdit();
        break;
    case MenuEvent_Back:
        // Back restores savedText, dropping everything typed since the last SetText.
        SetText(NString(savedText));
        EndEdit();
        break;
    case MenuEvent_Frame:
        // Typing goes to the text entry only while the game is paused and the
        // developer console, which takes the keys while open, is closed.
        if (NEntitiesHost::Get().IsPaused() && !NMenusHost::Get().IsConsoleOpen() && backend.HandleKeys())
            NMenuButton::SetText(backend.GetText());
        break;
    case MenuEvent_EditBegun:
        NMenuButton::SetText(backend.GetText());
        break;
    default:
        break;
    }
}

void NMenuTextEntry::EndEdit()
{
    if (ownerMenu == nullptr)
        return;
    // The owner page gets EditEnded through its own HandleNavigation. Without an owner, nothing is
    // told that the edit ended.
    int ended = MenuEvent_EditEnded;
    ownerMenu->HandleNavigation(&ended, nullptr);
}

void NMenuTextEntry::SetText(const NString& newText)
{
    backend.SetText(newText);
    savedText = backend.GetText();
    NMenuButton::SetText(savedText);
}

void NMenuTextEntry::SetEditing(bool newEditing)
{
    // The backend is pushed while editing and taken off otherwise. Layout runs again because
    // Measure adds the caret's width while editing.
    editing = newEditing;
    NMenusHost::Get().SetTextInputReceiver(&backend, editing);
    Layout();
}

NString NMenuTextEntry::GetDisplayText()
{
    // The placeholder shows only when the text is empty and not being edited. An empty field in
    // edit shows just the brackets and the caret.
    return text.IsEmpty() && !editing ? placeholder : text;
}

float NMenuTextEntry::MeasureWidth(const char* piece, int32_t byteLength, float scale)
{
    float pieceWidth = 0.0f;
    float pieceHeight = 0.0f;
    font->MeasureString(piece, byteLength, &pieceWidth, &pieceHeight, scale, scale, 0.0f, 0.0f, byteLength);
    return pieceWidth;
}

void NMenuTextEntry::Measure(float& outWidth, float& outHeight, float scale)
{
    // Without a font, the outputs are left as the caller set them.
    if (font == nullptr)
        return;
    const NString display = GetDisplayText();
    float displayWidth = 0.0f;
    float displayHeight = 0.0f;
    font->MeasureString(display.c_str(), display.Length(), &displayWidth, &displayHeight, scale, scale, 0.0f, 0.0f,
                        display.Length());
    // The sum matches the pieces that Draw queues: "[ ", the text, " ]", plus "_" while editing.
    float measured = MeasureWidth(kOpenBracket, int32_t(strlen(kOpenBracket)), scale) +
                     MeasureWidth(kCloseBracket, int32_t(strlen(kCloseBracket)), scale) + displayWidth;
    if (editing)
        measured += MeasureWidth(kCaret, int32_t(strlen(kCaret)), scale);
    outWidth = measured;
    outHeight = displayHeight;
}

void NMenuTextEntry::Layout()
{
    if (font != nullptr) {
        float measuredWidth = 0.0f;
        float measuredHeight = 0.0f;
        Measure(measuredWidth, measuredHeight, textScale);
        // The scale only shrinks here, to fit maxWidth. For example, a measured 500 with maxWidth
        // 400 multiplies textScale by 0.8. A maxWidth of 0 or less turns the fitting off.
        if (measuredWidth > maxWidth && maxWidth > 0.0f)
            textScale *= maxWidth / measuredWidth;
    }
    NMenuButton::Layout();
}

void NMenuTextEntry::Draw(uint32_t color, uint32_t color2, bool useColor2)
{
    if (font == nullptr)
        return;
    const NString display = GetDisplayText();
    const int32_t displayBytes = display.Length();
    // Clamping keeps the measured prefix within the displayed bytes.
    const int32_t caretBytes = backend.cursor < displayBytes ? backend.cursor : displayBytes;
    const float openWidth = MeasureWidth(kOpenBracket, int32_t(strlen(kOpenBracket)), textScale);
    const float caretWidth = MeasureWidth(kCaret, int32_t(strlen(kCaret)), textScale);
    const float displayWidth = MeasureWidth(display.c_str(), displayBytes, textScale);
    const float beforeCaret = MeasureWidth(display.c_str(), caretBytes, textScale);

    const auto queue = [&](const char* piece, int32_t bytes, float x) {
        font->QueueShadowedString(piece, bytes, color, color2, useColor2, x, top, textScale, textScale, 0.0f, 0.0f,
                                  kShadowOffset, kShadowOffset);
    };
    queue(kOpenBracket, int32_t(strlen(kOpenBracket)), left);
    queue(display.c_str(), displayBytes, left + openWidth);
    if (editing) {
        const char* caret = IsCaretBlinkOn(backend.SecondsSinceEdit()) ? kCaret : kCaretOff;
        // The caret is drawn over the text at the cursor, not between characters. The close
        // bracket moves right by the caret's width, giving the same total width that Measure
        // reports.
        queue(caret, int32_t(strlen(caret)), left + openWidth + beforeCaret);
        queue(kCloseBracket, int32_t(strlen(kCloseBracket)), left + openWidth + caretWidth + displayWidth);
    } else {
        queue(kCloseBracket, int32_t(strlen(kCloseBracket)), left + openWidth + displayWidth);
    }
}
