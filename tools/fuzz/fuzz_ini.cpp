// libFuzzer target for the INI parser. Besides not crashing, every pair it
// reports must be a trimmed key and value without line ends or NUL bytes.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/foundation/IniFile.h"

namespace {

// Runs each input through the INI parser three ways: with a checking callback, into a map of
// strings, and into an INI file. Each key found in the INI file is then edited in place and must
// still read back.
bool IsTrimmedText(const char* text)
{
    const size_t length = strlen(text);
    if (length == 0)
        return true;
    // Space and the range from tab to carriage return count as blank, so " a" fails and "a b"
    // passes.
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    return !blank(text[0]) && !blank(text[length - 1]) && strpbrk(text, "\r\n") == nullptr;
}

void CheckPair(const char* section, const char* key, const char* value, void*)
{
    if (!IsTrimmedText(key) || !IsTrimmedText(value))
        __builtin_trap();
    if (section != nullptr && strpbrk(section, "\r\n]") != nullptr)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The parser takes an int length, so larger inputs are skipped rather than cut short.
    if (size > size_t(INT_MAX))
        return 0;
    const char* text = reinterpret_cast<const char*>(data);

    NINIParser parser;
    ParseINIFileText(parser, text, int(size), CheckPair, nullptr);

    NUtilMap<NUtilMap<NString, NString>, NString> strings;
    ParseINIFileText(parser, text, int(size), ParseINIFileTextToStrings, &strings);

    NINIFile ini;
    // The two flags follow the size, so the corpus reaches all four combinations: size 6 sets
    // both, and size 7 sets neither.
    BuildINIFile(ini, text, int(size), size % 2 == 0, size % 3 == 0);
    for (NUtilMapIter<NINIKeyMap, NHashedString> section(ini.base); section.isValid(); section.next())
    {
        for (NUtilMapIter<NString, NHashedString> pair(section.current->value); pair.isValid(); pair.next())
        {
            ini.ReplaceInValue(section.current->key, pair.current->key, NString("a"), NString("bb"));
            NString value;
            // A key must stay readable after its value is rewritten.
            if (!ini.GetValue(section.current->key, pair.current->key, value))
                __builtin_trap();
        }
    }
    return 0;
}
