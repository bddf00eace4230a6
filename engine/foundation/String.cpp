// NString: owned byte strings with an authoritative byte length. See String.h.

#include "engine/foundation/String.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/UtilVector.h"

namespace {

// The one shared empty text: never written, never released.
char gEmptyText[1] = {0};

// Space plus the byte range 9 to 13 (tab, line feed, vertical tab, form feed, carriage return);
// bytes of 0x80 and above never count, so UTF-8 text is not trimmed.
bool IsTrimWhitespace(unsigned char byte) {
    return byte == ' ' || (byte >= 9 && byte <= 13);
}

// Only ASCII digits, letters and underscore qualify; every UTF-8 byte fails, so
// KeepIdentifierChars drops non-ASCII characters whole.
bool IsIdentifierByte(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           byte == '_';
}

// Number of bytes the piece starting at position takes as a unit: a whole
// glyph escape (cut to what remains), else one byte.
int UnitLength(const char* text, int position, int length) {
    // The escape is clipped to the bytes left so filters never copy past length: with length 5 and
    // an escape byte at position 2, remaining is 3 and the unit is 3.
    if ((unsigned char)text[position] == NString::kGlyphEscapeByte) {
        const int remaining = length - position;
        return remaining < NString::kGlyphEscapeLength ? remaining : NString::kGlyphEscapeLength;
    }
    return 1;
}

// Where the character after the one at position begins: past a UTF-8
// sequence and its continuation bytes, a whole glyph escape, or one byte. The
// buffer's terminator is not a continuation byte, so a sequence never runs
// past the text; an escape cut short may step past it (callers clamp).
int NextCharOffset(const char* text, int position) {
    const unsigned char byte = (unsigned char)text[position];
    // No clamp here, so a cut-short escape can return an offset past the text; CountChars and
    // CharToByteOffset compare against the length and stop.
    if (byte == NString::kGlyphEscapeByte) {
        return position + NString::kGlyphEscapeLength;
    }
    ++position;
    if (byte >= 0x80) {
        // Continuation bytes have the form 10xxxxxx; "é" (C3 A9) at position 0 returns 2. A zero
        // byte fails the mask, ending the walk.
        while (((unsigned char)text[position] & 0xC0) == 0x80) {
            ++position;
        }
    }
    return position;
}

// Counts the separator matches of Split (non-overlapping, up to the first
// zero byte).
int CountSeparators(const char* text, const char* separator, int separatorLength) {
    int matches = 0;
    const char* scan = text;
    while (*scan) {
        // Matches do not overlap: "aaa" with separator "aa" counts one, because scan jumps past
        // each match. Split depends on the same rule to make its count equal the pieces it pushes.
        if (strncmp(scan, separator, separatorLength) == 0) {
            ++matches;
            scan += separatorLength;
        } else {
            ++scan;
        }
    }
    return matches;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction, release

void NString::SetFromBytes(const char* bytes, int length) {
    // A null or non-positive length always lands on the shared empty text, which FreeData and
    // AppendBytes never delete. The previous buffer is not released here, so callers free it first
    // or start from a fresh string.
    if (!bytes || length <= 0) {
        text = gEmptyText;
        byteLength = 0;
        charCount = 0;
        return;
    }
    char* buffer = new char[(size_t)length + 1];
    memcpy(buffer, bytes, (size_t)length);
    buffer[length] = 0;
    text = buffer;
    byteLength = length;
    // byteLength is set first because CountChars reads Length(); the copy uses length, not strlen,
    // so zero bytes inside a glyph escape survive.
    charCount = CountChars(-1);
}

void NString::FreeData() {
    if (text && text != gEmptyText) {
        delete[] text;
    }
    // The released state still reads as empty: c_str maps null to "" and Length and CharCount
    // clamp -1 to 0.
    text = nullptr;
    byteLength = -1;
    charCount = -1;
}

NString::NString() : text(gEmptyText), byteLength(0), charCount(0), encodingFlag(ENCODING_UNKNOWN) {}

NString::NString(const NString& other) : encodingFlag(other.encodingFlag) {
    // Copies by byte length rather than to the first zero, so a glyph escape holding zero bytes is
    // kept whole.
    SetFromBytes(other.text, other.Length());
}

NString::NString(const char* source, int maxLength) : encodingFlag(ENCODING_UNKNOWN) {
    if (!source) {
        SetFromBytes(nullptr, 0);
        return;
    }
    // strnlen caps the scan at maxLength, so a source without a terminator in range is cut there;
    // either way the string ends at the first zero byte.
    const size_t length = maxLength < 0 ? strlen(source) : strnlen(source, (size_t)maxLength);
    SetFromBytes(source, (int)length);
}

NString::NString(const NHashedString& name) : NString(NameText(name)) {}

NString::~NString() {
    FreeData();
}

// ---------------------------------------------------------------------------
// Assignment, append, concatenation
//
// Assignments build the new contents before releasing the old buffer, so
// assigning a string its own text (or a part of it) is safe.

NString NString::operator=(const NString& other) {
    if (this != &other) {
        // The copy is taken before FreeData so the source survives even when it lives in this
        // string's own buffer.
        NString copy(other);
        FreeData();
        SetFromBytes(copy.text, copy.Length());
        encodingFlag = copy.encodingFlag;
    }
    return *this;
}

NString NString::operator=(const char* source) {
    // A pointer into this string's own text (s = s.c_str() + 2) is copied before FreeData releases
    // that text.
    NString copy(source);
    FreeData();
    SetFromBytes(copy.text, copy.Length());
    encodingFlag = ENCODING_UNKNOWN;
    return *this;
}

NString NString::operator=(const NHashedString& name) {
    return operator=(NameText(name));
}

void NString::AppendBytes(const char* bytes, int length) {
    if (!bytes) {
        return;
    }
    const int oldLength = Length();
    // A negative length is treated as zero, so the result is this string unchanged apart from a
    // rebuilt buffer.
    const int newLength = oldLength + (length > 0 ? length : 0);
    char* oldText = text;
    if (newLength == 0) {
        text = gEmptyText;
    } else {
        char* buffer = new char[(size_t)newLength + 1];
        if (oldLength > 0) {
            memcpy(buffer, oldText, (size_t)oldLength);
        }
        if (length > 0) {
            memcpy(buffer + oldLength, bytes, (size_t)length);
        }
        buffer[newLength] = 0;
        text = buffer;
    }
    // The old buffer is freed only after the new one is filled, so bytes taken from the old text
    // stay readable during the copy.
    if (oldText && oldText != gEmptyText) {
        delete[] oldText;
    }
    byteLength = newLength;
    charCount = CountChars(-1);
}

NString NString::operator+=(const NString& other) {
    if (this == &other) {
        // Appending a string to itself goes through a separate copy, keeping the appended bytes
        // apart from the buffer being replaced.
        const NString copy(other);
        AppendBytes(copy.text, copy.Length());
    } else {
        AppendBytes(other.text, other.Length());
    }
    return *this;
}

NString NString::operator+=(const char* source) {
    if (source) {
        AppendBytes(source, (int)strlen(source));
    }
    return *this;
}

NString NString::operator+=(const NHashedString& name) {
    return operator+=(NameText(name));
}

NString NString::JoinedWith(const char* bytes, int length) const {
    if (!bytes) {
        return *this;
    }
    const int ownLength = Length();
    // The scratch buffer is released with delete[] once the result has been read back as
    // zero-terminated text.
    char* scratch = ConcatStringsN(c_str(), ownLength, bytes, length);
    NString joined(scratch);
    delete[] scratch;
    return joined;
}

NString NString::operator+(const NString& other) const {
    return JoinedWith(other.c_str(), other.Length());
}

NString NString::operator+(const char* source) const {
    return JoinedWith(source, source ? (int)strlen(source) : 0);
}

NString NString::operator+(const NHashedString& name) const {
    return operator+(NameText(name));
}

// ---------------------------------------------------------------------------
// Comparison

bool NString::operator==(const NString& other) const {
    return strcmp(c_str(), other.c_str()) == 0;
}

bool NString::operator==(const char* source) const {
    if (!source) {
        // Null compares equal only to an empty string, so s == nullptr holds exactly when Length()
        // is 0.
        return Length() == 0;
    }
    return strcmp(c_str(), source) == 0;
}

bool NString::operator==(const NHashedString& name) const {
    return operator==(NameText(name));
}

bool NString::operator!=(const NString& other) const {
    return !operator==(other);
}

bool NString::operator!=(const char* source) const {
    return !operator==(source);
}

bool NString::operator!=(const NHashedString& name) const {
    return !operator==(name);
}

bool NString::EqualsNoCase(const NString& other) const {
    return strcasecmp(c_str(), other.c_str()) == 0;
}

bool NString::EqualsNoCase(const char* source) const {
    if (!source) {
        return Length() == 0;
    }
    return strcasecmp(c_str(), source) == 0;
}

bool NString::EqualsNoCase(const NHashedString& name) const {
    return EqualsNoCase(NameText(name));
}

bool NString::operator<(const NString& other) const {
    return strcmp(c_str(), other.c_str()) < 0;
}

bool NString::operator>(const NString& other) const {
    return strcmp(c_str(), other.c_str()) > 0;
}

// ---------------------------------------------------------------------------
// Substrings

namespace {

// The bytes Left and Right cut: a negative count leaves that many out, a
// count past the length takes the whole text.
int CutCount(int count, int length) {
    if (count < 0) {
        // A negative count keeps all but that many bytes: Left(-2) on "abcde" gives count 3,
        // "abc". A count below minus the length stays negative, and the callers' count > 0 test
        // gives the empty string.
        count += length;
    }
    return count > length ? length : count;
}

}  // namespace

NString NString::Left(int count) const {
    count = CutCount(count, Length());
    NString result;
    if (count > 0) {
        result.SetFromBytes(text, count);
    }
    return result;
}

NString NString::Right(int count) const {
    const int length = Length();
    count = CutCount(count, length);
    NString result;
    if (count > 0) {
        // Right(2) on "abcde" copies from offset 3, giving "de".
        result.SetFromBytes(text + (length - count), count);
    }
    return result;
}

NString NString::Mid(int start, int count) const {
    const int length = Length();
    if (start < 0) {
        start = 0;
    }
    if (start > length) {
        start = length;
    }
    // start is clamped into 0..length first, so Mid(3, 10) on "abcde" gives "de" and a negative
    // count gives the empty string.
    if (count > length - start) {
        count = length - start;
    }
    NString result;
    if (count > 0) {
        result.SetFromBytes(text + start, count);
    }
    return result;
}

NString NString::Trim() const {
    int start = 0;
    int end = Length();
    while (start < end && IsTrimWhitespace((unsigned char)text[start])) {
        ++start;
    }
    while (end > start && IsTrimWhitespace((unsigned char)text[end - 1])) {
        --end;
    }
    NString result;
    if (end > start) {
        result.SetFromBytes(text + start, end - start);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Searching, splitting, rewriting

int NString::Find(const char* pattern, int start) const {
    const int length = Length();
    // An empty or null pattern, or a start at or past the length, answers -1 before any scan.
    if (!pattern || !*pattern || start < 0 || start >= length) {
        return -1;
    }
    const size_t patternLength = strlen(pattern);
    // The scan also stops at the first zero byte, so a pattern lying after a glyph escape that
    // holds a zero byte is not found.
    for (int position = start; position < length && text[position]; ++position) {
        // strncmp stops at the text's terminator, so no read past it.
        if (strncmp(text + position, pattern, patternLength) == 0) {
            return position;
        }
    }
    return -1;
}

int NString::Split(const char* separator, NUtilVector<NString>& parts) const {
    const int separatorLength = separator ? (int)strlen(separator) : 0;
    const char* source = c_str();
    // The count is one more than the separators: "a,,b" split on "," gives three pieces "a", "",
    // "b", and an empty text gives one empty piece. A null or empty separator gives zero pieces.
    const int pieceCount = separatorLength > 0 ? CountSeparators(source, separator, separatorLength) + 1 : 0;

    parts.free();
    const uint32_t oldMinimum = parts.minAllocLength;
    // The vector's minimum allocation is raised to the piece count for the pushes and put back to
    // its earlier value afterwards.
    parts.setMinAllocLength((uint32_t)pieceCount);
    const char* pieceStart = source;
    const char* scan = source;
    for (int piece = 0; piece < pieceCount; ++piece) {
        // Find the end of this piece: the next separator, or the terminator.
        while (*scan && strncmp(scan, separator, separatorLength) != 0) {
            ++scan;
        }
        parts.push(NString(pieceStart, (int)(scan - pieceStart)));
        // The last piece ends at the terminator, where there is no separator to step over.
        if (*scan) {
            scan += separatorLength;
        }
        pieceStart = scan;
    }
    parts.setMinAllocLength(oldMinimum);
    return pieceCount;
}

namespace {

NString JoinPieces(const NUtilVector<NString>& pieces, int count, const NString& glue) {
    NString joined;
    for (int index = 0; index < count; ++index) {
        if (index > 0) {
            joined += glue;
        }
        joined += pieces[index];
    }
    return joined;
}

}  // namespace

// Replace works by splitting on search and joining the pieces with the replacement; with an empty
// search the split has no pieces and the result is empty.
NString NString::Replace(const char* search, const char* replacement) const {
    return Replace(search, NString(replacement));
}

NString NString::Replace(const char* search, const NString& replacement) const {
    NUtilVector<NString> pieces;
    const int count = Split(search, pieces);
    NString result = JoinPieces(pieces, count, replacement);
    result.encodingFlag = ENCODING_UNKNOWN;
    return result;
}

NString NString::UnescapeNewlines() const {
    NUtilVector<NString> pieces;
    const int count = Split("\\n", pieces);
    return JoinPieces(pieces, count, NString("\n"));
}

NString NString::ParseImageMarkup() const {
    NUtilVector<NString> pieces;
    const int count = Split("<img>", pieces);
    NString result;
    for (int index = 0; index < count; ++index) {
        // Split on "<img>" puts markup at the odd indexes: "Hi <img>ui:pad<img> go" gives "Hi ",
        // "ui:pad", " go", so index 1 becomes an escape.
        if (index % 2 == 0) {
            result += pieces[index];
            continue;
        }
        NUtilVector<NString> names;
        // A section without "set:glyph" names nothing and leaves no escape.
        if (pieces[index].Split(":", names) < 2) {
            continue;
        }
        const uint32_t ids[2] = {NHashedString(names[0].c_str(), false).GetId(),
                                 NHashedString(names[1].c_str(), false).GetId()};
        char escape[kGlyphEscapeLength];
        escape[0] = (char)kGlyphEscapeByte;
        for (int word = 0; word < 2; ++word) {
            for (int byte = 0; byte < 4; ++byte) {
                // Each id is stored low byte first: an id of 0x01020304 fills bytes 04 03 02 01,
                // set id in bytes 1 to 4 and glyph id in bytes 5 to 8.
                escape[1 + word * 4 + byte] = (char)((ids[word] >> (8 * byte)) & 0xFF);
            }
        }
        result.AppendBytes(escape, kGlyphEscapeLength);
    }
    return result;
}

// The four byte filters below walk the whole byte length and treat a glyph
// escape as one unit, so its id bytes are never altered or split apart. Other
// zero bytes are dropped, as a zero-terminated read of each byte would.

namespace {

enum class ByteFilter { KeepIdentifier, Remove, Upper, Lower };

// Writes the filtered bytes to output (at least length bytes); returns how
// many were written.
int FilterBytes(const char* text, int length, ByteFilter filter, const char* removeSet, char* output) {
    int written = 0;
    for (int position = 0; position < length;) {
        const int unit = UnitLength(text, position, length);
        const char byte = text[position];
        position += unit;
        if (unit > 1) {
            // Case changes always keep an escape; Remove drops it only when 0x7F is in the set;
            // KeepIdentifier always drops it.
            const bool keepEscape = filter == ByteFilter::Upper || filter == ByteFilter::Lower ||
                                    (filter == ByteFilter::Remove && !strchr(removeSet, byte));
            if (keepEscape) {
                memcpy(output + written, text + position - unit, (size_t)unit);
                written += unit;
            }
            continue;
        }
        // Zero bytes outside an escape are left out under every filter.
        if (byte == 0) {
            continue;
        }
        switch (filter) {
            case ByteFilter::KeepIdentifier:
                if (IsIdentifierByte((unsigned char)byte)) {
                    output[written++] = byte;
                }
                break;
            case ByteFilter::Remove:
                if (!strchr(removeSet, byte)) {
                    output[written++] = byte;
                }
                break;
            case ByteFilter::Upper:
                output[written++] = (byte >= 'a' && byte <= 'z') ? (char)(byte - 'a' + 'A') : byte;
                break;
            case ByteFilter::Lower:
                output[written++] = (byte >= 'A' && byte <= 'Z') ? (char)(byte - 'A' + 'a') : byte;
                break;
        }
    }
    // Each unit writes at most its own size, so written never exceeds length and the caller's
    // length + 1 buffer is enough.
    return written;
}

}  // namespace

NString NString::Filtered(int filter, const char* removeSet) const {
    const int length = Length();
    char* buffer = new char[(size_t)length + 1];
    // The int is cast back to ByteFilter, so callers pass the enum's own values; a null set
    // becomes "" so strchr always gets a valid string.
    const int written = FilterBytes(text, length, (ByteFilter)filter, removeSet ? removeSet : "", buffer);
    NString result;
    result.SetFromBytes(buffer, written);
    delete[] buffer;
    return result;
}

NString NString::KeepIdentifierChars() const {
    return Filtered((int)ByteFilter::KeepIdentifier, nullptr);
}

NString NString::RemoveChars(const char* set) const {
    return Filtered((int)ByteFilter::Remove, set);
}

NString NString::ToUpper() const {
    return Filtered((int)ByteFilter::Upper, nullptr);
}

NString NString::ToLower() const {
    return Filtered((int)ByteFilter::Lower, nullptr);
}

// ---------------------------------------------------------------------------
// Conversions

int NString::ToInt() const {
    // Trim comes first so surrounding whitespace is removed; atoi gives 0 for text that does not
    // start with a number.
    return atoi(Trim().ToLower().c_str());
}

float NString::ToFloat() const {
    const double value = atof(Trim().ToLower().c_str());
    // Narrowing a double beyond the float range is undefined: saturate to
    // infinity as the hardware conversion would.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
        // For example, "1e39" parses as a finite double above FLT_MAX and returns +infinity.
        return value > 0 ? INFINITY : -INFINITY;
    }
    return (float)value;
}

bool NString::ToBool() const {
    return ParseBool(Trim().ToLower().c_str());
}

// ---------------------------------------------------------------------------
// Characters

int NString::CountChars(int limit) const {
    const int length = Length();
    // The limit counts bytes, not characters: CountChars(1) on "aé" gives 1, and a character that
    // starts before the limit is counted whole.
    const int end = (limit >= 0 && limit < length) ? limit : length;
    int count = 0;
    for (int position = 0; position < end; position = NextCharOffset(text, position)) {
        ++count;
    }
    return count;
}

int NString::CharToByteOffset(int n) const {
    const int length = Length();
    // An index at or past CharCount, or negative, gives the byte length; for "aéb", n = 2 walks 0
    // to 1 to 3 and returns 3.
    if (n < 0 || n >= CharCount()) {
        return length;
    }
    int position = 0;
    for (int character = 0; character < n && position < length; ++character) {
        position = NextCharOffset(text, position);
    }
    return position < length ? position : length;
}

void NString::UpdateEncodingFlag() {
    encodingFlag = ENCODING_UNKNOWN;
    const int length = Length();
    for (int position = 0; position < length;) {
        const int unit = UnitLength(text, position, length);
        // Only single bytes are examined; an escape is skipped as one unit, so its id bytes never
        // make the string EXTENDED.
        if (unit == 1 && (unsigned char)text[position] >= 0x80) {
            encodingFlag = ENCODING_EXTENDED;
            return;
        }
        position += unit;
    }
    encodingFlag = ENCODING_ASCII;
}
