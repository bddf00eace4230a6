// Free text functions, hashes, parsers, Roman numerals and temporary strings.

#include "engine/foundation/StringUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/String.h"

namespace {

// Each row checks three hashes at once. Only rows with a byte above 0x7F can tell a signed-char
// hash from an unsigned one, and the lowercase column differs from the plain one only where the
// text has capitals. Empty text gives each hash's starting value: 0x1505 is 5381 for both DJB2
// forms, and zero for PJW. For "a", 5381 * 33 + 97 = 177670 = 0x2b606.
TEST(StringUtilTest, HashesTakeBytesAsSigned) {
    struct Case {
        const char* text;
        uint32_t djb2;
        uint32_t djb2Lower;
        uint32_t pjw;
    };
    // Expected values computed independently; the 0xE9 and UTF-8 rows differ
    // from an unsigned-byte hash.
    const Case cases[] = {
        {"", 0x1505, 0x1505, 0x0},
        {"a", 0x2b606, 0x2b606, 0x61},
        {"A", 0x2b5e6, 0x2b606, 0x41},
        {"\xE9", 0x2b58e, 0x2b58e, 0xfffff19},
        {"Player", 0xca554e72, 0x14fa6292, 0x5728fc2},
        {"player", 0x14fa6292, 0x14fa6292, 0x7728fc2},
        {"NULL", 0x7c8948c0, 0x7c9b6140, 0x53a0c},
        {"Caf\xC3\xA9 ZZ", 0x652e3e8f, 0xed68deef, 0x71db16a},
        {"abcdefghijklmnopqrstuvwxyz", 0xea11b604, 0xea11b604, 0x8d1e00a},
    };
    for (const Case& c : cases) {
        // Labels every failure in the loop with the row's text, so a table failure names its case.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HashStringDJB2(c.text), c.djb2);
        EXPECT_EQ(HashStringDJB2Lower(c.text), c.djb2Lower);
        EXPECT_EQ(HashStringPJW(c.text), c.pjw);
    }
    // 0xE9 enters as -23: 5381 * 33 - 23.
    EXPECT_EQ(HashStringDJB2("\xE9"), 5381u * 33u - 23u);
}

// The cases expect word forms in any letter case ("On", "t", "FALSE"). Numeric text is true when
// its leading number is nonzero ("2", "-1", "7up", " 1"). Anything else is false, including empty
// text and a known word followed by more text ("yes please").
TEST(StringUtilTest, ParseBool) {
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"TRUE", true},  {"On", true},    {"Y", true},      {"t", true},           {"yes", true},
        {"Off", false},  {"N", false},    {"0", false},     {"f", false},          {"FALSE", false},
        {"2", true},     {"-1", true},    {"7up", true},    {"maybe", false},      {"", false},
        {"yes please", false},            {" 1", true},     {"no way", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseBool(c.text), c.expected);
    }
    // Null input yields false rather than being read.
    EXPECT_FALSE(ParseBool(nullptr));
}

TEST(StringUtilTest, ParseHexAndDigits) {
    struct Case {
        const char* text;
        uint32_t expected;
    };
    // The cases are consistent with non-hex characters being skipped rather than ending the parse:
    // "1 2" gives 0x102, "g1" gives 1, and "0x1F" needs no prefix handling. Each digit shifts the
    // 32-bit value left by four, so only the last eight digits survive: "123456789" keeps
    // 0x23456789.
    const Case cases[] = {
        {"1F", 0x1F},         {"0x1F", 0x1F},       {"1 2", 0x102},        {"FFFFFFFFF", 0xFFFFFFFF},
        {"deadBEEF", 0xDEADBEEF}, {"", 0},          {"g1", 0x01},          {"123456789", 0x23456789},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseHexString(c.text), c.expected);
    }
    EXPECT_EQ(ParseHexString(nullptr), 0u);

    // Anything outside 0-9, a-f and A-F gives -1, including the zero byte and a byte above 0x7F
    // passed as an int.
    EXPECT_EQ(HexDigitValue('g'), -1);
    EXPECT_EQ(HexDigitValue('f'), 15);
    EXPECT_EQ(HexDigitValue('A'), 10);
    EXPECT_EQ(HexDigitValue('0'), 0);
    EXPECT_EQ(HexDigitValue('9'), 9);
    EXPECT_EQ(HexDigitValue(0xE9), -1);
    EXPECT_EQ(HexDigitValue(0), -1);
}

// Independent reader used to check every numeral the writer makes.
int ReadRoman(const char* numeral) {
    // An unknown letter maps to a large negative value, so any stray character pulls the total far
    // from the expected value and the round trip fails.
    auto valueOf = [](char c) {
        switch (c) {
            case 'I': return 1;
            case 'V': return 5;
            case 'X': return 10;
            case 'L': return 50;
            case 'C': return 100;
            case 'D': return 500;
            case 'M': return 1000;
        }
        return -100000;
    };
    int total = 0;
    for (size_t i = 0; numeral[i]; ++i) {
        const int value = valueOf(numeral[i]);
        // A symbol smaller than the one after it is subtracted. "MCMXCIV" reads 1000 - 100 + 1000
        // - 10 + 100 - 1 + 5 = 1994. The last symbol compares against 0 and is always added.
        const int next = numeral[i + 1] ? valueOf(numeral[i + 1]) : 0;
        total += value < next ? -value : value;
    }
    return total;
}

// Only 1 to 3999 produce a numeral. Zero, negatives, 4000 and above, and both int extremes give an
// empty string, whose Length must still match strlen.
TEST(StringUtilTest, RomanNumerals) {
    struct Case {
        int value;
        const char* expected;
    };
    const Case cases[] = {
        {1, "I"},        {4, "IV"},         {9, "IX"},    {14, "XIV"},
        {1994, "MCMXCIV"}, {3888, "MMMDCCCLXXXVIII"},    {3999, "MMMCMXCIX"},
        {1000, "M"},     {0, ""},           {4000, ""},   {-1, ""},
        {INT_MAX, ""},   {INT_MIN, ""},     {100000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const NString numeral = ToRomanNumeral(c.value);
        EXPECT_STREQ(numeral.c_str(), c.expected);
        EXPECT_EQ(numeral.Length(), (int)strlen(c.expected));
    }

    // Every value in range is read back by the independent reader. ASSERT stops at the first bad
    // value rather than reporting thousands. The length must equal RomanNumeralLength and never
    // exceed the 15 characters of 3888.
    for (int value = 1; value <= 3999; ++value) {
        const NString numeral = ToRomanNumeral(value);
        ASSERT_EQ(ReadRoman(numeral.c_str()), value) << numeral.c_str();
        ASSERT_EQ(numeral.Length(), RomanNumeralLength(value)) << value;
        ASSERT_LE(numeral.Length(), 15) << value;
    }
}

TEST(StringUtilTest, RomanLengthsStayInsideTheirTable) {
    // Length of one decimal digit's numeral: 4 and 9 take two symbols, 5 takes one, and 8 takes
    // four (V plus three I).
    const int digitLengths[] = {0, 1, 2, 3, 2, 1, 2, 3, 4, 2};
    for (int digit = 0; digit <= 9; ++digit) {
        EXPECT_EQ(RomanDigitLength(digit), digitLengths[digit]);
    }
    // Digits outside 0-9 give 0 rather than reading past the table.
    for (int outside : {-1, 10, 255, INT_MAX, INT_MIN}) {
        EXPECT_EQ(RomanDigitLength(outside), 0) << outside;
    }
    EXPECT_EQ(RomanNumeralLength(0), 0);
    EXPECT_EQ(RomanNumeralLength(-5), 0);
    EXPECT_EQ(RomanNumeralLength(3888), 15);
    // Beyond the numeral range the length is still the sum of digit lengths.
    EXPECT_EQ(RomanNumeralLength(88888), 20);
    // 2,1,4,7,4,8,3,6,4,7 contribute 2+1+2+3+2+4+3+2+2+3 = 24.
    EXPECT_EQ(RomanNumeralLength(INT_MAX), 24);  // digits 2147483647
}

TEST(StringUtilTest, DuplicateAndConcat) {
    // A count of -1 copies up to the terminator. A positive count copies at most that many bytes,
    // stopping early at the terminator ("hi" with 10). Each result here is terminated, comes from
    // new[], and is released with delete[].
    char* copy = DuplicateString("hello", -1);
    EXPECT_STREQ(copy, "hello");
    delete[] copy;
    copy = DuplicateString("hello", 3);
    EXPECT_STREQ(copy, "hel");
    delete[] copy;
    copy = DuplicateString("hi", 10);
    EXPECT_STREQ(copy, "hi");
    delete[] copy;
    copy = DuplicateString("hello", 0);
    EXPECT_STREQ(copy, "");
    delete[] copy;
    // A null source gives null rather than an empty copy; ConcatStrings does the same when either
    // side is null.
    EXPECT_EQ(DuplicateString(nullptr, -1), nullptr);

    char* joined = ConcatStrings("ab", "cd");
    EXPECT_STREQ(joined, "abcd");
    delete[] joined;
    EXPECT_EQ(ConcatStrings(nullptr, "x"), nullptr);
    EXPECT_EQ(ConcatStrings("x", nullptr), nullptr);

    // Counted copy keeps zero bytes inside either run.
    const char first[] = {'a', 0, 'b'};
    const char second[] = {0, 'c'};
    // The counted form copies 3 + 2 bytes by count and adds one terminator, giving the six-byte
    // expected buffer.
    joined = ConcatStringsN(first, 3, second, 2);
    const char expected[] = {'a', 0, 'b', 0, 'c', 0};
    EXPECT_EQ(memcmp(joined, expected, sizeof expected), 0);
    delete[] joined;
    EXPECT_EQ(ConcatStringsN(nullptr, 0, "x", 1), nullptr);
}

TEST(StringUtilTest, NormalizeIdentifier) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Letters, digits and underscores are kept, ASCII capitals are lowered, and all else is
    // dropped: spaces, punctuation and bytes above 0x7F. "Foo-Bar 2" becomes "foobar2".
    const Case cases[] = {
        {"Foo-Bar 2", "foobar2"}, {"__Init__", "__init__"}, {"", ""}, {"-+ \xC3\xA9", ""}, {"ABCxyz09", "abcxyz09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char* normalised = NormalizeIdentifier(c.text);
        EXPECT_STREQ(normalised, c.expected);
        delete[] normalised;

        char buffer[32];
        // Prefilling with 'Z' lets the checks below tell bytes the in-place form wrote from bytes
        // it left alone.
        memset(buffer, 'Z', sizeof buffer);
        strcpy(buffer, c.text);
        const size_t oldLength = strlen(c.text);
        EXPECT_EQ(NormalizeIdentifierInPlace(buffer), 0);
        EXPECT_STREQ(buffer, c.expected);
        // The rest of the old text is zero-filled; bytes past it untouched.
        for (size_t i = strlen(c.expected); i <= oldLength; ++i) {
            EXPECT_EQ(buffer[i], 0) << i;
        }
        // The byte after the old terminator keeps its 'Z', so the in-place form writes nothing
        // beyond the old text.
        EXPECT_EQ(buffer[oldLength + 1], 'Z');
    }
    EXPECT_EQ(NormalizeIdentifier(nullptr), nullptr);
}

TEST(StringUtilTest, TempStringsLiveUntilTheNextFree) {
    NStringMgr* manager = NStringMgr::GetInstance();
    // The manager is a singleton that outlives each test, so strings left by earlier tests are
    // freed first to make the counts exact.
    manager->FreeTempStrings();
    ASSERT_EQ(manager->GetTempStringCount(), 0);

    const char* first = FormatTempString("%d-%s", 42, "x");
    const char* second = FormatTempString("%.2f", 1.5);
    const char* empty = FormatTempString("%s", "");
    EXPECT_STREQ(first, "42-x");
    EXPECT_STREQ(second, "1.50");
    EXPECT_STREQ(empty, "");
    // An empty result is still a held string and counts.
    EXPECT_EQ(manager->GetTempStringCount(), 3);
    // Still readable later in the frame, after more formatting.
    for (int i = 0; i < 100; ++i) {
        FormatTempString("%d", i);
    }
    EXPECT_STREQ(first, "42-x");
    // 3 earlier strings plus 100 from the loop.
    EXPECT_EQ(manager->GetTempStringCount(), 103);

    manager->FreeTempStrings();
    EXPECT_EQ(manager->GetTempStringCount(), 0);
}

TEST(StringUtilTest, UnformattableTextIsEmptyAndStillRegistered) {
    NStringMgr* manager = NStringMgr::GetInstance();
    manager->FreeTempStrings();
    // In the "C" locale a wide character above 0x7F cannot be converted, so
    // the formatter reports an error.
    const wchar_t wide[] = {0x20AC, 0};
    const char* text = FormatTempString("%ls", wide);
    // A formatting error still yields a non-null, empty, counted string, so callers can use the
    // pointer unchecked.
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(manager->GetTempStringCount(), 1);
    manager->FreeTempStrings();
}

TEST(StringUtilTest, TempStringHandlesLongInput) {
    NStringMgr* manager = NStringMgr::GetInstance();
    // Lengths around 256 and up to 1 MiB check that output is not cut at a fixed size. Each result
    // is twice the input plus three characters; 256 gives 515.
    for (size_t length : {size_t(0), size_t(1), size_t(255), size_t(256), size_t(4096), size_t(1) << 20}) {
        SCOPED_TRACE(length);
        const std::string input(length, 'q');
        const char* formatted = FormatTempString("<%s|%s>", input.c_str(), input.c_str());
        const std::string expected = "<" + input + "|" + input + ">";
        ASSERT_EQ(strlen(formatted), expected.size());
        EXPECT_EQ(expected, formatted);
    }
    // Freed only here, so all six results were held together until now.
    manager->FreeTempStrings();
    EXPECT_EQ(manager->GetTempStringCount(), 0);
}

TEST(StringUtilTest, TempStringsFromSeveralThreads) {
    NStringMgr* manager = NStringMgr::GetInstance();
    manager->FreeTempStrings();
    const int threadCount = 6;
    const int perThread = 500;
    std::vector<int> mismatches(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // Each thread counts failures in its own vector slot, so no int is written by two threads.
        threads.emplace_back([t, &mismatches] {
            for (int i = 0; i < perThread; ++i) {
                const char* text = FormatTempString("thread %d item %d", t, i);
                // const char* against std::string compares content through std::string's operator.
                if (text != "thread " + std::to_string(t) + " item " + std::to_string(i)) {
                    ++mismatches[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < threadCount; ++t) {
        EXPECT_EQ(mismatches[t], 0) << t;
    }
    // Every string from every thread stays registered: 6 × 500 = 3000.
    EXPECT_EQ(manager->GetTempStringCount(), threadCount * perThread);
    manager->FreeTempStrings();
    EXPECT_EQ(manager->GetTempStringCount(), 0);
}

TEST(StringUtilTest, DestroyInstanceReleasesAndRecreates) {
    FormatTempString("left over %d", 1);
    // Destroys the manager while it still holds a string; the next GetInstance builds an empty one
    // that formats normally.
    NStringMgr::DestroyInstance();
    // A fresh instance starts empty.
    EXPECT_EQ(NStringMgr::GetInstance()->GetTempStringCount(), 0);
    EXPECT_STREQ(FormatTempString("%s", "again"), "again");
    NStringMgr::GetInstance()->FreeTempStrings();
}

}  // namespace
