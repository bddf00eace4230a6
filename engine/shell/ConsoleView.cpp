// The console's picture: the frame's texts laid out for the console font
// (output, input line, blinking caret, grey suggestion, the ranked matches),
// and the hand-over of that layout to the font and the backdrop.

#include <cstring>
#include <string>

#include "engine/foundation/SineTable.h"
#include "engine/foundation/Timer.h"
#include "engine/renderer/Backdrop.h"
#include "engine/renderer/Font.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/Console.h"

namespace {

// Builds the console's frame as a list of positioned, coloured text items, then queues them on the
// default console font and sizes the backdrop to the rows shown. LayoutDraw does the layout
// through a caller-supplied measure callback and context, so it needs no font of its own.
// QueueLayout supplies the font through MeasureWithFont and sends each item to the font, shadowed
// or plain. One line height serves both as row spacing and as the left margin.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kGrey = 0xFF808080;
constexpr uint32_t kLightGrey = 0xFFC0C0C0;

void AddItem(NUtilVector<NConsoleTextItem>& items, const std::string& text, uint32_t color, float x, float y,
             bool shadowed)
{
    NConsoleTextItem item;
    item.text = NString(text.c_str(), int(text.size()));
    item.color = color;
    item.x = x;
    item.y = y;
    item.shadowed = shadowed;
    items.push(item);
}

}  // namespace

void NGameConsole::LayoutDraw(int lineHeight, NConsoleMeasureFunction measure, void* measureContext, float now,
                              NUtilVector<NConsoleTextItem>& outItems, float& outBackdropHeight) const
{
    // The list is emptied first, so each call yields only this frame's items.
    outItems.setSize(0);
    std::string display;
    std::string caretText;
    int shownLines = 0;
    for (int i = 0; i < kOutputLineCount; ++i) {
        if (output[i][0] == '\0')
            continue;
        display += output[i];
        display += "\n";
        // caretText mirrors display with newlines in place of output text, then holds only the
        // input up to the cursor, so measuring it ends where the caret goes on the input row.
        caretText += "\n";
        ++shownLines;
    }
    display += "> ";
    display += inputLine;
    caretText += "> ";
    caretText.append(inputLine, size_t(cursor));

    const float height = float(lineHeight);
    // Two blank rows are added beyond the output and input rows; with 2 output lines, rows is 5,
    // the backdrop is 5 line heights tall, and match 0 sits at row 6.
    const int rows = shownLines + 3;
    outBackdropHeight = float(rows) * height;

    AddItem(outItems, display, kWhite, height, height, false);

    float caretX = 0.0f;
    float caretY = 0.0f;
    measure(caretText.c_str(), caretX, caretY, measureContext);
    // The caret blinks by time since the last edit; the caret and the grey suggestion both start
    // at the measured end point, shifted right by the margin.
    AddItem(outItems, IsCaretBlinkOn(now - lastEditTime) ? "_" : " ", kWhite, caretX + height, caretY, false);
    AddItem(outItems, suggestion, kGrey, caretX + height, caretY, false);

    for (uint32_t i = 0; i < matches.count; ++i) {
        const float rowY = float(rows + 1 + int(i)) * height;
        // Uninterned names or help texts yield null, which is replaced by the empty string before
        // it reaches std::string.
        const char* word = matches[i].name.GetString() != nullptr ? matches[i].name.GetString() : "";
        const char* help = matches[i].help.GetString() != nullptr ? matches[i].help.GetString() : "";
        AddItem(outItems, word, kLightGrey, height, rowY, true);
        float wordWidth = 0.0f;
        float wordHeight = 0.0f;
        // The word is measured with a trailing space so its help text starts one space after it.
        measure((std::string(word) + " ").c_str(), wordWidth, wordHeight, measureContext);
        AddItem(outItems, help, kGrey, wordWidth + height, rowY, true);
    }
}

// ---- Hand-over to the renderer ------------------------------------------------

namespace {

void MeasureWithFont(const char* text, float& outWidth, float& outHeight, void* context)
{
    const NFont* font = static_cast<const NFont*>(context);
    outWidth = 0.0f;
    outHeight = 0.0f;
    // The font counts characters, each at least one byte: the byte length
    // measures the whole text.
    const int32_t byteLength = int32_t(strlen(text));
    font->MeasureString(text, byteLength, &outWidth, &outHeight, 1.0f, 1.0f, 0.0f, 0.0f, byteLength);
}

}  // namespace

void NGameConsole::QueueLayout()
{
    NBaseGame* game = NBaseGame::PeekInstance();
    // Without a game instance or console font nothing is laid out or queued, and the backdrop
    // keeps its height.
    NFont* font = game != nullptr ? game->GetDefaultConsoleFont() : nullptr;
    if (font == nullptr)
        return;

    NUtilVector<NConsoleTextItem> items;
    float backdropHeight = 0.0f;
    LayoutDraw(font->GetLineHeight(), MeasureWithFont, font, gTimer.GetElapsedSeconds(), items, backdropHeight);
    // A missing backdrop does not stop the text from being queued.
    if (backdrop != nullptr)
        backdrop->SetHeight(backdropHeight);

    constexpr float kShadowOffset = 1.0f;
    for (uint32_t i = 0; i < items.count; ++i) {
        const NConsoleTextItem& item = items[i];
        const char* text = item.text.c_str();
        const int32_t byteLength = int32_t(item.text.Length());
        if (item.shadowed)
            font->QueueShadowedString(text, byteLength, item.color, item.color, false, item.x, item.y, 1.0f, 1.0f,
                                      0.0f, 0.0f, kShadowOffset, kShadowOffset);
        else
            font->QueueString(text, byteLength, item.color, item.color, false, item.x, item.y, 1.0f, 1.0f, 0.0f,
                              0.0f);
    }
}

void NGameConsole::ShowBackdrop(bool visible)
{
    // Without a backdrop the call has no effect.
    if (backdrop == nullptr)
        return;
    backdrop->visible = visible;
}
