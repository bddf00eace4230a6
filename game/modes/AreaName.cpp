/*
 * Copies at most 255 bytes of a name into a stack buffer, lowering each capital A-Z that follows a
 * non-blank byte, and returns a new string of that length.
 */
#include "game/modes/AreaName.h"

namespace {

// Names are shown from a buffer of 256 bytes.
constexpr int kMaxAreaNameBytes = 255;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

NString FormatAreaName(const NString& name)
{
    char buffer[kMaxAreaNameBytes + 1];
    const int length = name.Length() < kMaxAreaNameBytes ? name.Length() : kMaxAreaNameBytes;
    const char* text = name.c_str();
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        // Case follows the byte before, not word boundaries: "A-B" keeps the first A but lowers
        // the B after the hyphen.
        const bool lower = i > 0 && c >= 'A' && c <= 'Z' && !IsBlank(text[i - 1]);
        buffer[i] = lower ? char(c - 'A' + 'a') : c;
    }
    buffer[length] = '\0';
    return NString(buffer, length);
}
