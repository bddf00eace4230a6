// Text helpers, hashes, number parsing, Roman numerals and the per-frame
// temporary strings. See StringUtil.h.

#include "engine/foundation/StringUtil.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "engine/foundation/String.h"

// ---------------------------------------------------------------------------
// Temporary strings

namespace {
// The one manager behind GetInstance; it stays null until first use and after DestroyInstance.
NStringMgr* gStringMgr = nullptr;
}

NStringMgr::NStringMgr() = default;

// Temporaries still waiting are released here, so any FormatTempString buffer still held becomes
// invalid once the manager is destroyed.
NStringMgr::~NStringMgr() {
    FreeTempStrings();
    temporaries.free();
}

NStringMgr* NStringMgr::GetInstance() {
    if (!gStringMgr) {
        gStringMgr = new NStringMgr;
    }
    return gStringMgr;
}

void NStringMgr::DestroyInstance() {
    delete gStringMgr;
    gStringMgr = nullptr;
}

void NStringMgr::FreeTempStrings() {
    std::lock_guard<std::mutex> lock(mutex);
    // Holding the lock for the whole walk keeps FormatTempString from pushing into the list while
    // it is being emptied.
    for (uint32_t index = 0; index < temporaries.count; ++index) {
        delete[] temporaries[index];
        temporaries[index] = nullptr;
    }
    // Removing from the back leaves the same capacities as removing from the
    // front (the shrink check only sees the count), without moving entries.
    while (temporaries.count > 0) {
        temporaries.pop();
    }
}

int NStringMgr::GetTempStringCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return (int)temporaries.count;
}

// The va_list is started twice because the measuring vsnprintf uses it up. Only the push into the
// list takes the manager's lock, so formatting itself runs unlocked.
char* FormatTempString(const char* format, ...) {
    // Stays -1 for a null format, which takes the empty-text branch.
    int length = -1;
    if (format) {
        va_list measure;
        va_start(measure, format);
        length = vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
    }
    char* buffer = nullptr;
    if (length < 0) {
        // A format that cannot be measured gives the empty text.
        buffer = new char[1]();
    } else {
        // Sized from the measured length, so long input can never overflow.
        buffer = new char[(size_t)length + 1]();
        va_list write;
        va_start(write, format);
        vsnprintf(buffer, (size_t)length + 1, format, write);
        va_end(write);
    }
    NStringMgr* manager = NStringMgr::GetInstance();
    std::lock_guard<std::mutex> lock(manager->mutex);
    // The buffer now belongs to the manager until the next FreeTempStrings. The call creates the
    // manager on first use.
    manager->temporaries.push(buffer);
    return buffer;
}

bool AppendFormatV(std::string& out, const char* format, va_list arguments) {
    va_list measure;
    // The copy is used for measuring, so the caller's list is still unread for the real write.
    va_copy(measure, arguments);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return false;
    const size_t oldSize = out.size();
    // One extra byte gives vsnprintf room for its terminator inside the string. The next resize
    // drops it again, leaving only the text.
    out.resize(oldSize + size_t(length) + 1);
    vsnprintf(&out[oldSize], size_t(length) + 1, format, arguments);
    out.resize(oldSize + size_t(length));
    return true;
}

// ---------------------------------------------------------------------------
// Duplication, joining, identifiers

char* DuplicateString(const char* text, int maxLength) {
    if (!text) {
        return nullptr;
    }
    // A negative maxLength copies the whole text. Otherwise at most maxLength bytes are copied,
    // stopping early at a terminator, so 0 gives an empty copy.
    const size_t length = maxLength < 0 ? strlen(text) : strnlen(text, (size_t)maxLength);
    char* copy = new char[length + 1];
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

char* ConcatStrings(const char* first, const char* second) {
    if (!first || !second) {
        return nullptr;
    }
    // Null for either input, never a partial join.
    return ConcatStringsN(first, (int)strlen(first), second, (int)strlen(second));
}

char* ConcatStringsN(const char* first, int firstLength, const char* second, int secondLength) {
    if (!first || !second) {
        return nullptr;
    }
    // Negative lengths count as 0, so that side adds nothing to the result.
    const size_t lengthA = firstLength > 0 ? (size_t)firstLength : 0;
    const size_t lengthB = secondLength > 0 ? (size_t)secondLength : 0;
    char* joined = new char[lengthA + lengthB + 1];
    memcpy(joined, first, lengthA);
    memcpy(joined + lengthA, second, lengthB);
    joined[lengthA + lengthB] = 0;
    return joined;
}

namespace {

// Works on unsigned bytes, so bytes of 0x80 and above are never kept.
bool IsIdentifierByte(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           byte == '_';
}

char LowerAscii(char byte) {
    return (byte >= 'A' && byte <= 'Z') ? (char)(byte - 'A' + 'a') : byte;
}

// Writes the normalised form of text to output (which may be text itself:
// the write position never passes the read position); returns its length.
size_t NormalizeInto(const char* text, char* output) {
    size_t written = 0;
    // No terminator is written here; each caller ends the text itself.
    for (const char* scan = text; *scan; ++scan) {
        if (IsIdentifierByte((unsigned char)*scan)) {
            output[written++] = LowerAscii(*scan);
        }
    }
    return written;
}

}  // namespace

char* NormalizeIdentifier(const char* text) {
    if (!text) {
        return nullptr;
    }
    // The zero-filled buffer supplies the terminator after the kept bytes.
    char* normalised = new char[strlen(text) + 1]();
    NormalizeInto(text, normalised);
    return normalised;
}

int NormalizeIdentifierInPlace(char* text) {
    if (!text) {
        return 0;
    }
    const size_t oldLength = strlen(text);
    // For example, "Foo-Bar 2" (length 9) becomes "foobar2" (7 written), and the memset clears the
    // 2 bytes left over from the old text.
    const size_t written = NormalizeInto(text, text);
    memset(text + written, 0, oldLength - written);
    return 0;
}

// ---------------------------------------------------------------------------
// Parsing

bool ParseBool(const char* text) {
    if (!text) {
        return false;
    }
    // Matched case-insensitively against the whole text, so "YES" is true but "yes!" falls through
    // to atoi.
    static const char* const kTrueWords[] = {"true", "t", "yes", "y", "on"};
    static const char* const kFalseWords[] = {"false", "f", "no", "n", "off"};
    for (const char* word : kTrueWords) {
        if (strcasecmp(text, word) == 0) {
            return true;
        }
    }
    for (const char* word : kFalseWords) {
        if (strcasecmp(text, word) == 0) {
            return false;
        }
    }
    // The fallback reads a leading integer: "2" and "-1" are true, while "", "0" and "maybe" (atoi
    // gives 0) are false.
    return atoi(text) != 0;
}

int HexDigitValue(unsigned char byte) {
    if (byte >= '0' && byte <= '9') {
        return byte - '0';
    }
    if (byte >= 'A' && byte <= 'F') {
        return byte - 'A' + 10;
    }
    if (byte >= 'a' && byte <= 'f') {
        return byte - 'a' + 10;
    }
    return -1;
}

uint32_t ParseHexString(const char* text) {
    if (!text) {
        return 0;
    }
    // Every byte shifts, digit or not: "0x1F" and "1 2" read as 0x001F, 0x102.
    uint32_t value = 0;
    // Only the last eight shifts survive in 32 bits: "123456789" gives 0x23456789.
    for (const char* scan = text; *scan; ++scan) {
        value <<= 4;
        const int digit = HexDigitValue((unsigned char)*scan);
        if (digit > 0) {
            value += (uint32_t)digit;
        }
    }
    return value;
}

// ---------------------------------------------------------------------------
// Roman numerals

namespace {

// One row per decimal place (ones, tens, hundreds, thousands), indexed by that place's digit.
const char* const kRomanDigits[4][10] = {
    {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"},
    {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"},
    {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"},
    {"", "M", "MM", "MMM", "", "", "", "", "", ""},
};
// The length of each digit's numeral, the same in every row for digits 1 to 3.
const int kRomanDigitLengths[10] = {0, 1, 2, 3, 2, 1, 2, 3, 4, 2};
const int kRomanMaximum = 3999;
const int kRomanLongest = 15;  // 3888, MMMDCCCLXXXVIII

}  // namespace

int RomanDigitLength(int digit) {
    if (digit < 0 || digit > 9) {
        return 0;
    }
    return kRomanDigitLengths[digit];
}

// Sums the numeral length of each decimal digit. For 1994, digits 4, 9, 9, 1 give 2+2+2+1 = 7
// ("MCMXCIV"). Any value below 1 gives 0.
int RomanNumeralLength(int value) {
    int length = 0;
    for (int rest = value; rest >= 1; rest /= 10) {
        length += RomanDigitLength(rest % 10);
    }
    return length;
}

NString ToRomanNumeral(int value) {
    if (value < 1 || value > kRomanMaximum) {
        return NString();
    }
    // A local buffer: the numeral of a value in range is at most 15 bytes.
    char numeral[kRomanLongest + 1];
    // The numeral is filled from its end backwards, one decimal place at a time, starting from its
    // total length.
    int position = RomanNumeralLength(value);
    numeral[position] = 0;
    int place = 0;
    for (int rest = value; rest >= 1 && place < 4; rest /= 10, ++place) {
        const int digit = rest % 10;
        // Tracing 1994: position 7→5 writes "IV", 5→3 "XC", 3→1 "CM", 1→0 "M". A zero digit moves
        // nothing.
        position -= RomanDigitLength(digit);
        if (digit != 0) {
            memcpy(numeral + position, kRomanDigits[place][digit], (size_t)RomanDigitLength(digit));
        }
    }
    return NString(numeral);
}

// ---------------------------------------------------------------------------
// Hashes

uint32_t HashStringDJB2(const char* text) {
    // A null text hashes the same as an empty one: the seed.
    uint32_t hash = 5381;
    if (!text) {
        return hash;
    }
    for (const char* scan = text; *scan; ++scan) {
        const int32_t byte = (int8_t)*scan;
        // Unsigned arithmetic wraps modulo 2^32 on long input.
        hash = hash * 33 + (uint32_t)byte;
    }
    return hash;
}

uint32_t HashStringDJB2Lower(const char* text) {
    uint32_t hash = 5381;
    if (!text) {
        return hash;
    }
    for (const char* scan = text; *scan; ++scan) {
        int32_t byte = (int8_t)*scan;
        // Only A-Z are folded, so "ABC" and "abc" hash alike, but bytes outside ASCII keep their
        // value.
        if (byte >= 'A' && byte <= 'Z') {
            byte += 32;
        }
        hash = hash * 33 + (uint32_t)byte;
    }
    return hash;
}

uint32_t HashStringPJW(const char* text) {
    uint32_t hash = 0;
    if (!text) {
        return hash;
    }
    for (const char* scan = text; *scan; ++scan) {
        const int32_t byte = (int8_t)*scan;
        // Each byte moves the hash up four bits.
        hash = (hash << 4) + (uint32_t)byte;
        const uint32_t high = hash & 0xF0000000u;
        if (high != 0) {
            // The top nibble is folded back into bits 4-7, then cleared below, so every result
            // stays under 2^28.
            hash ^= high >> 24;
        }
        hash &= ~high;
    }
    return hash;
}
