// NString: byte length and glyph escapes, cuts, search, split and rewriting,
// conversions and the encoding flag.

#include "engine/foundation/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilVector.h"

namespace {

// Copies Length() bytes instead of stopping at the first zero, so glyph escapes whose ids hold
// zero bytes compare whole.
std::string Bytes(const NString& s) {
    return std::string(s.c_str(), (size_t)s.Length());
}

// Builds the little-endian 32-bit id stored at the offset; the top byte is cast to uint32_t before
// its 24-bit shift so a byte of 0x80 or more does not shift into the sign bit of an int.
uint32_t ReadId(const NString& s, int offset) {
    const unsigned char* bytes = (const unsigned char*)s.c_str() + offset;
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

// "<img>ui:s_b<img>": real ids are small, so their upper bytes are zero.
NString GlyphEscape() {
    return NString("<img>ui:s_b<img>").ParseImageMarkup();
}

TEST(StringTest, GlyphEscapeIsNineBytesAndOneCharacter) {
    // An escape is the marker byte 0x7F, the 4-byte id of the first name at offset 1 and the
    // 4-byte id of the second at offset 5, nine bytes counted as one character.
    const NString escape = GlyphEscape();
    ASSERT_EQ(escape.Length(), 9);
    EXPECT_EQ(escape.CharCount(), 1);
    EXPECT_EQ((unsigned char)escape.c_str()[0], 0x7F);
    EXPECT_EQ(ReadId(escape, 1), NHashedString("ui").GetId());
    EXPECT_EQ(ReadId(escape, 5), NHashedString("s_b").GetId());
    // The later tests about zero bytes only mean something if the ids really contain a zero byte.
    EXPECT_NE(Bytes(escape).find('\0'), std::string::npos) << "fixture needs zero bytes in the ids";

    const NString withText = NString("<img>ui:s_b<img>x").ParseImageMarkup();
    EXPECT_EQ(withText.Length(), 10);
    EXPECT_EQ(withText.CharCount(), 2);
    // CharToByteOffset(n) is the byte where character n starts; -1 and any count at or past the
    // end give the byte length, 10 here.
    EXPECT_EQ(withText.CharToByteOffset(0), 0);
    EXPECT_EQ(withText.CharToByteOffset(1), 9);
    EXPECT_EQ(withText.CharToByteOffset(-1), 10);
    EXPECT_EQ(withText.CharToByteOffset(2), 10);
    EXPECT_EQ(withText.CountChars(1), 1);  // an escape begun before the limit counts once
    // A limit of 9 still falls inside or at the end of the escape, so only one character is
    // counted; the trailing 'x' starts at byte 9 and is counted once the limit reaches 10.
    EXPECT_EQ(withText.CountChars(9), 1);
    EXPECT_EQ(withText.CountChars(10), 2);

    const NString mixed = NString("a<img>ui:s_b<img>b<img>ui:s_c<img>").ParseImageMarkup();
    EXPECT_EQ(mixed.Length(), 1 + 9 + 1 + 9);
    EXPECT_EQ(mixed.CharCount(), 4);
    // The layout is 'a' at 0, the first escape over 1 to 9, 'b' at 10 and the second escape from
    // 11, so the second escape's glyph id sits at 12 + 4 = 16.
    EXPECT_EQ(ReadId(mixed, 12 + 4), NHashedString("s_c").GetId());
}

TEST(StringTest, ZeroBytesSurviveCopiesAndAppends) {
    // The trailing 'z' makes the expected bytes 9 + 1 = 10, two characters.
    const NString escape = NString("<img>ui:s_b<img>z").ParseImageMarkup();
    const std::string expected = Bytes(escape);
    ASSERT_EQ(expected.size(), 10u);

    const NString copied(escape);
    EXPECT_EQ(Bytes(copied), expected);
    EXPECT_EQ(copied.CharCount(), 2);

    NString assigned("old contents");
    assigned = escape;
    EXPECT_EQ(Bytes(assigned), expected);
    EXPECT_EQ(assigned.CharCount(), 2);

    NString appended("ab");
    appended += escape;
    appended += escape;
    EXPECT_EQ(Bytes(appended), "ab" + expected + expected);
    EXPECT_EQ(appended.CharCount(), 2 + 2 + 2);

    NString self = escape;
    // Appending a string to itself must read the source before growing it, giving exactly two
    // copies.
    self += self;
    EXPECT_EQ(Bytes(self), expected + expected);

    // Cuts move bytes too.
    EXPECT_EQ(Bytes(appended.Mid(2, 10)), expected);

    // Replace puts a string in by its byte length; text by strlen.
    const NString replaced = NString("[%s] [%s]").Replace("%s", escape);
    // The character count is "[" 1, escape plus 'z' 2, "] [" 3, 2 again and "]" 1, which makes 9.
    EXPECT_EQ(Bytes(replaced), "[" + expected + "] [" + expected + "]");
    EXPECT_EQ(replaced.CharCount(), 1 + 2 + 3 + 2 + 1);
    // This is the prefix strlen sees, everything before the first zero byte inside the ids.
    const std::string text = expected.substr(0, expected.find('\0'));
    EXPECT_EQ(Bytes(NString("[%s]").Replace("%s", escape.c_str())), "[" + text + "]");

    // + reads the joined bytes as zero-terminated text.
    const NString joined = NString("ab") + escape;
    // The sum keeps only that prefix after "ab", and the length check below confirms no zero byte
    // is left inside.
    EXPECT_EQ(Bytes(joined), "ab" + text);
    EXPECT_EQ(joined.Length(), (int)strlen(joined.c_str()));
}

TEST(StringTest, CharacterCounting) {
    struct Case {
        const char* text;
        int bytes;
        int chars;
    };
    // Lead bytes set the sequence length: 0xC3 two bytes, 0xE2 three, 0xF0 four. In the stray case
    // the first 0x80 opens a character and the second is taken as its continuation, giving 2
    // characters, not 3. A lone 0x7F claims eight id bytes, but only two remain, so it ends as one
    // character at the end.
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {"\xC3\xA9" "a", 3, 2},            // two-byte sequence
        {"\xE2\x82\xAC", 3, 1},            // three-byte sequence
        {"\xF0\x9F\x98\x80!", 5, 2},       // four-byte sequence
        {"\x80\x80" "a", 3, 2},            // stray continuation opens a character
        {"\xC3", 1, 1},                    // truncated sequence stops at the end
        {"\x7F" "ab", 3, 1},               // cut escape: its payload runs past the end
    };
    // For each case, any limit of -1 or past the end counts every character, a limit of 0 counts
    // none, and the offset of the last character count is the byte length.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const NString s(c.text);
        EXPECT_EQ(s.Length(), c.bytes);
        EXPECT_EQ(s.CharCount(), c.chars);
        EXPECT_EQ(s.CountChars(-1), c.chars);
        EXPECT_EQ(s.CountChars(1000), c.chars);
        EXPECT_EQ(s.CountChars(0), 0);
        EXPECT_EQ(s.CharToByteOffset(c.chars), c.bytes);
    }
    // The layout is é over bytes 0 and 1, 'a' at 2, the three-byte euro sign over 3 to 5 and 'b'
    // at 6, so the offsets are 2, 3 and 6, and 99 clamps to the length 7.
    const NString utf("\xC3\xA9" "a\xE2\x82\xAC" "b");
    EXPECT_EQ(utf.CharToByteOffset(1), 2);
    EXPECT_EQ(utf.CharToByteOffset(2), 3);
    EXPECT_EQ(utf.CharToByteOffset(3), 6);
    EXPECT_EQ(utf.CharToByteOffset(99), 7);
    EXPECT_EQ(utf.CountChars(1), 1);  // limit inside a sequence still counts it once
}

TEST(StringTest, ConstructionAssignmentAndFlags) {
    const NString empty;
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_EQ(NString(nullptr).Length(), 0);
    // The pointer-and-count constructor takes at most the given count and also stops at the
    // terminator, so "hi" with 10 stays "hi".
    EXPECT_EQ(NString("hello", 3), "hel");
    EXPECT_EQ(NString("hi", 10), "hi");
    EXPECT_EQ(NString("hello", 0).Length(), 0);
    EXPECT_EQ(NString(NHashedString("StrNameProbe")), "StrNameProbe");

    // The flag stays 0 until UpdateEncodingFlag runs, which sets 2 here because é uses bytes above
    // 0x7F.
    NString extended("caf\xC3\xA9");
    EXPECT_EQ(extended.GetEncodingFlag(), 0);
    extended.UpdateEncodingFlag();
    EXPECT_EQ(extended.GetEncodingFlag(), 2);
    EXPECT_EQ(NString(extended).GetEncodingFlag(), 2);  // copies keep the flag
    NString assigned;
    assigned = extended;
    EXPECT_EQ(assigned.GetEncodingFlag(), 2);
    assigned += "x";  // append keeps it
    EXPECT_EQ(assigned.GetEncodingFlag(), 2);
    EXPECT_EQ(assigned.Left(2).GetEncodingFlag(), 0);  // new strings start at 0
    EXPECT_EQ((extended + "x").GetEncodingFlag(), 0);
    // Adding a null pointer yields a plain copy that keeps the flag, while adding "x" builds a new
    // string at 0.
    EXPECT_EQ((extended + (const char*)nullptr).GetEncodingFlag(), 2);  // plain copy
    assigned = "text";
    EXPECT_EQ(assigned.GetEncodingFlag(), 0);

    NString self("same");
    self = self;
    EXPECT_EQ(self, "same");
    // Assigning a string a pointer into its own buffer.
    NString tail("prefix:tail");
    // The pointer aims into the buffer that is about to be replaced, so assignment must read it
    // first; the append below reads its own text while growing in the same way.
    tail = tail.c_str() + 7;
    EXPECT_EQ(tail, "tail");
    tail += tail.c_str();
    EXPECT_EQ(tail, "tailtail");
    tail += (const char*)nullptr;
    EXPECT_EQ(tail, "tailtail");

    NString released("gone");
    // After FreeData the string still gives a readable empty text and takes new contents normally.
    released.FreeData();
    EXPECT_EQ(released.c_str()[0], 0);
    released = "back";
    EXPECT_EQ(released, "back");
    EXPECT_EQ(released.CharCount(), 4);
}

TEST(StringTest, Comparisons) {
    const NString hello("hello");
    const NString empty;
    // An empty string equals a null pointer, while a non-empty one does not.
    EXPECT_TRUE(empty == (const char*)nullptr);
    EXPECT_FALSE(NString("x") == (const char*)nullptr);
    EXPECT_TRUE(NString("x") != (const char*)nullptr);
    EXPECT_TRUE(hello == "hello");
    EXPECT_FALSE(hello == "Hello");
    EXPECT_TRUE(hello.EqualsNoCase("HeLLo"));
    EXPECT_TRUE(hello.EqualsNoCase(NString("HELLO")));
    EXPECT_FALSE(hello.EqualsNoCase("help"));
    EXPECT_TRUE(empty.EqualsNoCase((const char*)nullptr));
    const NHashedString name("StrCompareProbe");
    // Against a hashed name == matches the exact spelling, and only EqualsNoCase accepts the
    // lowercase form.
    EXPECT_TRUE(NString("StrCompareProbe") == name);
    EXPECT_TRUE(NString("strcompareprobe").EqualsNoCase(name));
    EXPECT_TRUE(NString("strcompareprobe") != name);
    // Ordering is by bytes from the start, so "b" is above "abc" because 'b' beats 'a' at the
    // first byte, whatever the lengths.
    EXPECT_TRUE(NString("abc") < NString("abd"));
    EXPECT_TRUE(NString("b") > NString("abc"));
}

TEST(StringTest, Cuts) {
    const NString hello("hello");
    struct Case {
        const char* label;
        NString result;
        const char* expected;
    };
    // A negative count drops that many bytes from the other end: Left(-2) gives "hel" and
    // Right(-2) gives "llo", and dropping more than the length gives "". Mid clamps a negative
    // start to 0 and a long count to the end, and gives "" for a start at or past the end or a
    // negative count. Trim strips space, tab, CR, LF, VT and FF from both ends only.
    const Case cases[] = {
        {"Left 2", hello.Left(2), "he"},      {"Left -2", hello.Left(-2), "hel"},
        {"Left 9", hello.Left(9), "hello"},   {"Left -9", hello.Left(-9), ""},
        {"Left 0", hello.Left(0), ""},        {"Right 2", hello.Right(2), "lo"},
        {"Right -2", hello.Right(-2), "llo"}, {"Right 9", hello.Right(9), "hello"},
        {"Right -9", hello.Right(-9), ""},    {"Mid 1 3", hello.Mid(1, 3), "ell"},
        {"Mid 3 9", hello.Mid(3, 9), "lo"},   {"Mid -4 2", hello.Mid(-4, 2), "he"},
        {"Mid 7 2", hello.Mid(7, 2), ""},     {"Mid 1 -1", hello.Mid(1, -1), ""},
        {"Mid 5 1", hello.Mid(5, 1), ""},
        {"Trim", NString(" \t\r\n\v\fa b \n").Trim(), "a b"},
        {"Trim blank", NString(" \t \n").Trim(), ""},
        {"Trim none", NString("x").Trim(), "x"},
    };
    // Every result is plain ASCII made as a new string, so characters equal bytes and the flag is
    // 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_STREQ(c.result.c_str(), c.expected);
        EXPECT_EQ(c.result.Length(), (int)strlen(c.expected));
        EXPECT_EQ(c.result.CharCount(), c.result.Length());
        EXPECT_EQ(c.result.GetEncodingFlag(), 0);
    }
    // Cuts are by byte: halving a UTF-8 sequence leaves a one-byte character.
    const NString cut = NString("\xC3\xA9" "a").Left(1);
    EXPECT_EQ(cut.Length(), 1);
    EXPECT_EQ(cut.CharCount(), 1);
}

TEST(StringTest, Find) {
    const NString hello("hello");
    struct Case {
        const char* pattern;
        int start;
        int expected;
    };
    // Find returns the byte index of the first match at or after start, and -1 for an empty or
    // null pattern, a negative start, a start at or past the length, or a pattern longer than the
    // text.
    const Case cases[] = {
        {"lo", 0, 3}, {"lo", 4, -1}, {"l", 3, 3},  {"", 0, -1},     {nullptr, 0, -1}, {"h", 5, -1},
        {"h", -1, -1}, {"h", 99, -1}, {"hello!", 0, -1}, {"o", 4, 4}, {"he", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern ? c.pattern : "(null)") + " from " + std::to_string(c.start));
        EXPECT_EQ(hello.Find(c.pattern, c.start), c.expected);
    }
    // The search ends at the first zero byte (inside a glyph escape).
    const NString escape = NString("ab<img>ui:s_b<img>cd").ParseImageMarkup();
    EXPECT_EQ(escape.Find("cd", 0), -1);
    // A match before the escape is still found; only text after its first zero byte is out of
    // reach.
    EXPECT_EQ(escape.Find("b", 0), 1);
}

TEST(StringTest, Split) {
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    // The pieces are always one more than the separators found, so empty text gives one empty
    // piece, while an empty or null separator gives no pieces at all. In "a--b---c" the second
    // match takes the first two of the three dashes, leaving "-c", and in "aaa" a match over bytes
    // 0 and 1 leaves "" and "a".
    const Case cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {"a,", ",", {"a", ""}},
        {"", ",", {""}},
        {"abc", ",", {"abc"}},
        {"a--b---c", "--", {"a", "b", "-c"}},
        {"aaa", "aa", {"", "a"}},  // matches never overlap
        {"abc", "", {}},
        {"abc", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " on " + (c.separator ? c.separator : "(null)"));
        NUtilVector<NString> parts;
        // The stale entry shows Split empties the vector before filling it.
        parts.push(NString("stale"));
        const int count = NString(c.text).Split(c.separator, parts);
        ASSERT_EQ(count, (int)c.pieces.size());
        ASSERT_EQ(parts.count, c.pieces.size());
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(Bytes(parts[i]), c.pieces[i]) << i;
        }
    }
    // The caller's minimum allocation length is restored.
    NUtilVector<NString> parts;
    // The minimum of 2 is set on purpose below the 9 pieces the split produces, so the check
    // afterwards shows Split puts it back.
    parts.setMinAllocLength(2);
    NString("a b c d e f g h i").Split(" ", parts);
    EXPECT_EQ(parts.count, 9u);
    EXPECT_EQ(parts.minAllocLength, 2u);
}

TEST(StringTest, Rewriting) {
    struct Case {
        const char* label;
        NString result;
        const char* expected;
    };
    // Per these cases, an empty search gives an empty result and a null replacement deletes each
    // match. UnescapeNewlines turns only a backslash followed by 'n' into a newline and leaves
    // "\t" and a trailing backslash alone. KeepIdentifierChars keeps ASCII letters, digits and '_'
    // and drops the UTF-8 bytes, and the case changes touch ASCII letters only.
    const Case cases[] = {
        {"Replace empty search", NString("a b").Replace("", "x"), ""},
        {"Replace drop", NString("a b c").Replace(" ", ""), "abc"},
        {"Replace grow", NString("a.b.").Replace(".", "::"), "a::b::"},
        {"Replace null", NString("a.b").Replace(".", nullptr), "ab"},
        {"Unescape", NString("one\\ntwo\\n").UnescapeNewlines(), "one\ntwo\n"},
        {"Unescape other", NString("a\\tb\\").UnescapeNewlines(), "a\\tb\\"},
        {"Identifier", NString("Foo-Bar_2 \xC3\xA9!").KeepIdentifierChars(), "FooBar_2"},
        {"Remove", NString("a-b_c d").RemoveChars("-_ "), "abcd"},
        {"Remove none", NString("abc").RemoveChars(""), "abc"},
        {"Upper", NString("Mixed 9 caf\xC3\xA9").ToUpper(), "MIXED 9 CAF\xC3\xA9"},
        {"Lower", NString("MiXeD \xC3\x89").ToLower(), "mixed \xC3\x89"},
    };
    // Every rewrite builds a new string, so the flag is 0 even where the input held UTF-8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Bytes(c.result), c.expected);
        EXPECT_EQ(c.result.GetEncodingFlag(), 0);
    }
}

TEST(StringTest, ImageMarkup) {
    const uint32_t ui = NHashedString("ui").GetId();
    const uint32_t glyph = NHashedString("s_b").GetId();

    // Names are interned without case.
    const NString upper = NString("<img>UI:S_B<img>").ParseImageMarkup();
    ASSERT_EQ(upper.Length(), 9);
    EXPECT_EQ(ReadId(upper, 1), ui);
    EXPECT_EQ(ReadId(upper, 5), glyph);

    // Extra names after the second are ignored; an unmatched final <img>
    // makes the rest a section.
    const NString extra = NString("x<img>ui:s_b:more<img>y<img>ui:s_b").ParseImageMarkup();
    ASSERT_EQ(extra.Length(), 1 + 9 + 1 + 9);
    EXPECT_EQ(extra.CharCount(), 4);
    EXPECT_EQ(ReadId(extra, 2 + 4), glyph);
    EXPECT_EQ(ReadId(extra, 12 + 4), glyph);

    // A section naming only one thing yields no escape.
    EXPECT_EQ(Bytes(NString("a<img>lonely<img>b").ParseImageMarkup()), "ab");
    EXPECT_EQ(Bytes(NString("plain").ParseImageMarkup()), "plain");
}

TEST(StringTest, ByteFiltersKeepGlyphEscapesWhole) {
    // A glyph whose id starts with the byte 'A': an unprotected filter would
    // lower or remove it.
    std::string glyphName;
    // The loop tries numbered names until one hashes to an id whose low byte is 'A'; stored
    // little-endian, that byte is the first id byte, at offset 5 of the escape.
    for (int i = 0;; ++i) {
        glyphName = "filter_glyph_" + std::to_string(i);
        if ((NHashedString(glyphName.c_str()).GetId() & 0xFF) == 'A') {
            break;
        }
    }
    const NString escape = NString(("<img>ui:" + glyphName + "<img>").c_str()).ParseImageMarkup();
    ASSERT_EQ(escape.Length(), 9);
    ASSERT_EQ(escape.c_str()[5], 'A');
    // The result is "Ab", the escape and "Cd": 2 + 9 + 2 = 13 bytes and 5 characters.
    NString mixed("Ab");
    mixed += escape;
    mixed += "Cd";
    const std::string ids = Bytes(escape);

    struct Case {
        const char* label;
        NString result;
        std::string expected;
        int chars;
    };
    // The filters step over the nine escape bytes, so the 'A' inside the id is never upper-cased,
    // lowered or removed. Removing the marker byte or keeping identifier characters drops the
    // whole escape, and removing 'A' drops only the leading letter, leaving b, escape, C and d as
    // 4 characters.
    const Case cases[] = {
        {"upper", mixed.ToUpper(), "AB" + ids + "CD", 5},
        {"lower", mixed.ToLower(), "ab" + ids + "cd", 5},
        {"remove A", mixed.RemoveChars("A"), "b" + ids + "Cd", 4},
        {"remove escape", mixed.RemoveChars("\x7F"), "AbCd", 4},
        {"identifier", mixed.KeepIdentifierChars(), "AbCd", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Bytes(c.result), c.expected);
        EXPECT_EQ(c.result.CharCount(), c.chars);
    }
}

TEST(StringTest, Conversions) {
    struct Case {
        const char* text;
        int asInt;
        float asFloat;
        bool asBool;
    };
    // ToInt reads like atoi, skipping leading whitespace and stopping at the first non-digit, so
    // "1e3" is 1 and "0x10" is 0. In these cases ToBool is true when that integer is non-zero or
    // the trimmed text is "yes" in any case, so "0x10" is false even though its float reading is
    // 16.
    const Case cases[] = {
        {" 42abc ", 42, 42.0f, true},
        {"0x10", 0, 16.0f, false},  // atof reads hexadecimal
        {"1e3", 1, 1000.0f, true},
        {" Yes ", 0, 0.0f, true},
        {"2", 2, 2.0f, true},
        {"maybe", 0, 0.0f, false},
        {"-7.5", -7, -7.5f, true},
        {"\t+3\n", 3, 3.0f, true},
        {"", 0, 0.0f, false},
        {"OFF", 0, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const NString s(c.text);
        EXPECT_EQ(s.ToInt(), c.asInt);
        EXPECT_FLOAT_EQ(s.ToFloat(), c.asFloat);
        EXPECT_EQ(s.ToBool(), c.asBool);
    }
    // Beyond the float range saturates instead of an undefined narrowing.
    EXPECT_TRUE(std::isinf(NString("1e300").ToFloat()));
    EXPECT_LT(NString("-1e300").ToFloat(), 0.0f);
    EXPECT_TRUE(std::isinf(NString("-1e300").ToFloat()));
}

TEST(StringTest, EncodingFlag) {
    struct Case {
        NString text;
        int flag;
    };
    // After an update the flag is 1 when every byte is below 0x80, including the empty text, and 2
    // when any byte is 0x80 or above.
    const Case cases[] = {
        {NString(""), 1},
        {NString("abc"), 1},
        {NString("caf\xC3\xA9"), 2},
        {NString("\x80"), 2},
        {NString("\xFF" "abc"), 2},
        {GlyphEscape(), 1},  // id bytes are not text
    };
    for (const Case& c : cases) {
        // The copy is made because the cases are const; it still shows 0, since the source was
        // never updated.
        NString text = c.text;
        EXPECT_EQ(text.GetEncodingFlag(), 0);
        text.UpdateEncodingFlag();
        EXPECT_EQ(text.GetEncodingFlag(), c.flag) << Bytes(c.text);
    }
    // A UTF-8 byte after an escape's zero bytes is still seen.
    NString afterEscape = GlyphEscape();
    // The UTF-8 byte sits after the zero bytes in the ids, so the scan must step over the escape
    // instead of stopping at its first zero byte.
    afterEscape += "\xC3\xA9";
    afterEscape.UpdateEncodingFlag();
    EXPECT_EQ(afterEscape.GetEncodingFlag(), 2);
}

}  // namespace
