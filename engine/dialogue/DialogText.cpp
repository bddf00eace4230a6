// Glyph-safe text edits and the check of data-given printf formats.

#include "engine/dialogue/DialogText.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "engine/foundation/StringUtil.h"

namespace {

// True only when the escape byte sits at position and the whole escape fits before length; a
// cut-off escape at the end is read as plain bytes.
bool IsGlyphEscapeAt(const char* bytes, int position, int length)
{
    return (unsigned char)bytes[position] == NString::kGlyphEscapeByte &&
           position + NString::kGlyphEscapeLength <= length;
}

// One number of at most three digits; false for a longer one.
bool SkipFieldNumber(const char*& cursor)
{
    int value = 0;
    int digits = 0;
    while (*cursor >= '0' && *cursor <= '9') {
        value = value * 10 + (*cursor - '0');
        ++cursor;
        // Fails on the fourth digit, before the value can grow further, so "1000" is refused while
        // "999" passes; no digits at all leaves value 0 and passes, so a missing width or an empty
        // precision is allowed.
        if (++digits > 3)
            return false;
    }
    return value <= kMaxFormatFieldWidth;
}

bool IsConversionOfKind(char conversion, DialogValueKind kind)
{
    // The '\0' test below is needed because strchr also finds the terminating zero of the accepted
    // set, which would let a format ending right after '%' pass.
    const char* accepted = kind == DialogValueKind::Integer ? "diouxX" : "fFeEgGaA";
    return conversion != '\0' && strchr(accepted, conversion) != nullptr;
}

NString FormatChecked(const char* format, ...)
{
    std::string out;
    va_list arguments;
    va_start(arguments, format);
    const bool formatted = AppendFormatV(out, format, arguments);
    va_end(arguments);
    return formatted ? NString(out.c_str()) : NString();
}

}  // namespace

// Bytes are compared by length, not by C string, so a zero byte inside an escape neither ends the
// search nor matches a pattern; a match can never start inside an escape.
int FindOutsideGlyphs(const NString& text, const char* pattern, int start)
{
    const char* bytes = text.c_str();
    const int length = text.Length();
    const int patternLength = int(strlen(pattern));
    if (patternLength == 0 || start < 0)
        return -1;
    for (int position = start; position + patternLength <= length;) {
        if (IsGlyphEscapeAt(bytes, position, length)) {
            position += NString::kGlyphEscapeLength;
            continue;
        }
        if (memcmp(bytes + position, pattern, size_t(patternLength)) == 0)
            return position;
        ++position;
    }
    return -1;
}

// Built from byte counts; e.g. "abcdef", start 2, count 3, replacement "X" gives "ab" + "X" + "f".
NString SpliceText(const NString& text, int start, int count, const NString& replacement)
{
    NString result = text.Left(start);
    result += replacement;
    result += text.Mid(start + count, text.Length());
    return result;
}

NString TransformPlainRuns(const NString& text, NString (NString::*transform)() const)
{
    const char* bytes = text.c_str();
    const int length = text.Length();
    NString result;
    int runStart = 0;
    // Runs to position == length so the last plain run is flushed; e.g. "ab", escape, "cd" becomes
    // transform("ab") + escape + transform("cd").
    for (int position = 0; position <= length;) {
        const bool escape = position < length && IsGlyphEscapeAt(bytes, position, length);
        if (!escape && position < length) {
            ++position;
            continue;
        }
        // Skips the transform for empty runs, as at the start or between two adjacent escapes.
        if (position > runStart)
            result += (text.Mid(runStart, position - runStart).*transform)();
        if (!escape)
            break;
        result += text.Mid(position, NString::kGlyphEscapeLength);
        position += NString::kGlyphEscapeLength;
        runStart = position;
    }
    return result;
}

bool IsSingleValueFormat(const char* format, DialogValueKind kind)
{
    int conversions = 0;
    for (const char* cursor = format; *cursor != '\0'; ++cursor) {
        if (*cursor != '%')
            continue;
        ++cursor;
        // The second '%' is passed over by the loop's increment, so "%%" counts as no conversion.
        if (*cursor == '%')
            continue;
        while (*cursor != '\0' && strchr("-+ #0", *cursor) != nullptr)
            ++cursor;
        if (!SkipFieldNumber(cursor))
            return false;
        if (*cursor == '.') {
            ++cursor;
            if (!SkipFieldNumber(cursor))
                return false;
        }
        // "*", "n", length modifiers and anything unknown end up here.
        if (!IsConversionOfKind(*cursor, kind))
            return false;
        ++conversions;
    }
    // E.g. "%5.2f%%" for Float has one conversion and passes; "%d %d" has two and fails.
    return conversions == 1;
}

NString FormatCheckedInt(const char* format, int32_t value)
{
    // Passed as int so the vararg matches what the integer conversions read.
    return FormatChecked(format, int(value));
}

NString FormatCheckedFloat(const char* format, double value)
{
    return FormatChecked(format, value);
}
