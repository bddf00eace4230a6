// Expression tokenizer and comment strippers.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/String.h"
#include "engine/foundation/Tokenizer.h"
#include "engine/foundation/UtilVector.h"

namespace {

// Runs TokenizeExpression and copies each token into a std::string by its Length, so the test can
// compare against plain string vectors. If chunkCount is non-null, it also receives the
// tokenizer's return value. Judging by the cases below, that value is one more than the number of
// whitespace bytes outside quotes: "a\tb\nc\rd\ve\ff" has five such bytes and gives 6, and ""
// gives 1.
std::vector<std::string> Tokens(const char* text, int* chunkCount = nullptr) {
    NUtilVector<NString> tokens;
    const int chunks = TokenizeExpression(NString(text), tokens);
    if (chunkCount)
        *chunkCount = chunks;
    std::vector<std::string> out;
    for (uint32_t i = 0; i < tokens.count; ++i)
        out.emplace_back(tokens[i].c_str(), (size_t)tokens[i].Length());
    return out;
}

// SetUp reinstalls the default operator table before every test. OperatorsFollowTheInstalledTable
// swaps in empty and custom tables, and without this a test that ran after it would tokenize
// against whatever table was left.
class TokenizerTest : public ::testing::Test {
protected:
    void SetUp() override { BuildOperatorTable(); }
};

// One tokenizer case: the input, the tokens expected in order, and the expected TokenizeExpression
// return value.
struct TokenCase {
    const char* text;
    std::vector<std::string> tokens;
    int chunks;
};

TEST_F(TokenizerTest, SplitsTextIntoTokens) {
    // Two traces. "a===b" takes the longest match "==" first and then the lone "=". "5 - 3" leaves
    // the minus standalone because a space follows it, and its two spaces give 3 chunks where
    // "5-3" gives 1.
    const TokenCase cases[] = {
        // Longest operator wins.
        {"a<=b", {"a", "<=", "b"}, 1},
        {"x**=2", {"x", "**=", "2"}, 1},
        {"a<<=b", {"a", "<<=", "b"}, 1},
        {"a>>=b", {"a", ">>=", "b"}, 1},
        {"a===b", {"a", "==", "=", "b"}, 1},
        {"a<>b", {"a", "<", ">", "b"}, 1},
        {"x++;", {"x", "++", ";"}, 1},
        {"f(x,y);", {"f", "(", "x", ",", "y", ")", ";"}, 1},
        {"x#y", {"x", "#", "y"}, 1},
        {"a||b^^c", {"a", "||", "b", "^^", "c"}, 1},
        // A minus before a digit belongs to the number.
        {"5-3", {"5", "-3"}, 1},
        {"5 - 3", {"5", "-", "3"}, 3},
        {"x-1", {"x", "-1"}, 1},
        {"--3", {"--", "3"}, 1},
        {"-x", {"-", "x"}, 1},
        {".5", {".5"}, 1},
        {"-.5", {"-.5"}, 1},
        {".x", {".", "x"}, 1},
        {"a.b", {"a", ".", "b"}, 1},
        // Number scanner: "f" suffix, "0x" prefix, no exponent.
        {"3.5f", {"3.5f"}, 1},
        {"3.5f2", {"3.5f", "2"}, 1},
        {"2fx3", {"2fx", "3"}, 1},
        {"1e5", {"1", "e5"}, 1},
        {"0xff", {"0xff"}, 1},
        {"0xf1f", {"0xf1f"}, 1},
        {"0x1A", {"0x1", "A"}, 1},
        {"1x2", {"1x2"}, 1},
        {"0x0x", {"0x0", "x"}, 1},
        {"12abc", {"12", "abc"}, 1},
        {"1.2.3", {"1.2.3"}, 1},
        // Identifiers.
        {"_foo9 bar", {"_foo9", "bar"}, 2},
        // Quotes: no escapes, the other quote is plain text, whitespace inside
        // a quote does not cut.
        {"say \"hello world\"", {"say", "\"hello world\""}, 2},
        {"\"abc", {"\"abc"}, 1},
        {"'it\"s'", {"'it\"s'"}, 1},
        {"a\"b c\"d", {"a", "\"b c\"", "d"}, 1},
        {"x 'a b", {"x", "'a b"}, 2},
        // Entities run to ";" or the end of the chunk, even over operators.
        {"&lt;", {"&lt;"}, 1},
        {"&lt;x", {"&lt;", "x"}, 1},
        {"&amp", {"&amp"}, 1},
        {"&amp b", {"&amp", "b"}, 2},
        {"a&&b", {"a", "&&b"}, 1},
        // Bytes that start nothing are dropped.
        {"a $ b", {"a", "b"}, 3},
        {"\\`@$", {}, 1},
        {"a\xC3\xA9" "b", {"a", "b"}, 1},
        // Tokens cut at the chunk's end.
        {"5-", {"5", "-"}, 1},
        {"-.", {"-", "."}, 1},
        {"x.", {"x", "."}, 1},
        // Whitespace gives no empty tokens; every whitespace byte outside
        // quotes still counts as a cut.
        {"  a   b  ", {"a", "b"}, 8},
        {"a\tb\nc\rd\ve\ff", {"a", "b", "c", "d", "e", "f"}, 6},
        {"", {}, 1},
        {"\t\n ", {}, 4},
    };
    // Each case checks both the token list and the chunk count, and streams the text so a failure
    // names its input.
    for (const TokenCase& c : cases) {
        int chunks = 0;
        EXPECT_EQ(Tokens(c.text, &chunks), c.tokens) << "text: " << c.text;
        EXPECT_EQ(chunks, c.chunks) << "text: " << c.text;
    }
}

// Each of the 49 default operators, tokenized on its own, must come back as exactly one token
// equal to itself.
TEST_F(TokenizerTest, EveryEngineOperatorStandsAlone) {
    // The "&" operators come out whole too, as entities.
    const char* operators[] = {
        ";",  "(",  ")",  "{",  "}",  "[",  "]",  "?",   ":",   "=",  ",",  ".",  "+",  "-",  "*",  "/",  "%",
        "**", "+=", "-=", "*=", "/=", "%=", "**=", "++", "--", "&",  "|",  "^",  "~",  "<<", ">>", "&=",
        "|=", "^=", "~=", "<<=", ">>=", "&&", "||", "^^", "!",  "<",  ">",  "!=", "<=", ">=", "==", "#",
    };
    // This count guards the list, so an operator dropped from or added to it is noticed.
    EXPECT_EQ(sizeof(operators) / sizeof(operators[0]), 49u);
    for (const char* op : operators)
        EXPECT_EQ(Tokens(op), std::vector<std::string>{op}) << "operator: " << op;
}

// Five stale entries are pushed first, and only the two new tokens must remain, so the tokenizer
// clears its output rather than appending to it.
TEST_F(TokenizerTest, EmptiesTheOutputFirst) {
    NUtilVector<NString> tokens;
    for (int i = 0; i < 5; ++i)
        tokens.push(NString("old"));
    EXPECT_EQ(TokenizeExpression(NString("a b"), tokens), 2);
    ASSERT_EQ(tokens.count, 2u);
    EXPECT_TRUE(tokens[0] == "a");
    EXPECT_TRUE(tokens[1] == "b");
    // The caller's minimum allocation length survives the pre-sizing.
    tokens.setMinAllocLength(3);
    TokenizeExpression(NString("a b c d e f g h"), tokens);
    EXPECT_EQ(tokens.count, 8u);
    EXPECT_EQ(tokens.minAllocLength, 3u);
}

// SetOperatorTable replaces the whole table. With an empty table, "<", "=" and ";" start nothing
// and are dropped like "$", leaving only the identifiers.
TEST_F(TokenizerTest, OperatorsFollowTheInstalledTable) {
    // Without a table every operator byte vanishes.
    SetOperatorTable(NUtilVector<NString>());
    EXPECT_EQ(Tokens("a<=b;"), (std::vector<std::string>{"a", "b"}));

    // A table given shortest first still matches longest first.
    NUtilVector<NString> custom;
    custom.push(NString("="));
    custom.push(NString("=>"));
    custom.push(NString("<"));
    SetOperatorTable(custom);
    EXPECT_EQ(Tokens("a=>b"), (std::vector<std::string>{"a", "=>", "b"}));
    EXPECT_EQ(Tokens("a<=b"), (std::vector<std::string>{"a", "<", "=", "b"}));
    EXPECT_EQ(Tokens("a+b"), (std::vector<std::string>{"a", "b"}));

    // Rebuilding replaces the custom table.
    BuildOperatorTable();
    EXPECT_EQ(Tokens("a=>b"), (std::vector<std::string>{"a", "=", ">", "b"}));
    EXPECT_EQ(Tokens("a+b"), (std::vector<std::string>{"a", "+", "b"}));
}

// One stripper case: the input text and the exact text expected back.
struct StripCase {
    const char* text;
    const char* expected;
};

TEST(CommentStripperTest, StripsBlockComments) {
    const StripCase cases[] = {
        {"a/*x*/b", "ab"},
        {"a/*x", "a"},
        {"a/**/b", "ab"},
        {"a/*/b", "a"},
        {"a /* b /* c */ d */", "a  d */"},
        {"*/a", "*/a"},
        {"\"/*\" x */y", "\"y"},
        {"/*a*//*b*/c/*d*/", "c"},
        {"a // b", "a // b"},
        {"no comment", "no comment"},
        {"", ""},
    };
    for (const StripCase& c : cases) {
        const NString source(c.text);
        EXPECT_STREQ(StripBlockComments(source).c_str(), c.expected) << "text: " << c.text;
        // The source is checked unchanged after the call, so the stripper returns a new string and
        // leaves its input alone.
        EXPECT_STREQ(source.c_str(), c.text);
    }
}

TEST(CommentStripperTest, StripsLineComments) {
    const StripCase cases[] = {
        {"x = 1; // note\ny = 2; // note\n", "x = 1; \ny = 2; \n"},
        {"a//b", "a"},
        {"a\n//b\nc", "a\n\nc"},
        {"http://x\ny", "http:\ny"},
        {"a/b", "a/b"},
        {"a /* b */", "a /* b */"},
        {"//\n//\n", "\n\n"},
        {"", ""},
    };
    for (const StripCase& c : cases) {
        const NString source(c.text);
        EXPECT_STREQ(StripLineComments(source).c_str(), c.expected) << "text: " << c.text;
        EXPECT_STREQ(source.c_str(), c.text);
    }
}

TEST(CommentStripperTest, KeepsGlyphEscapesWhole) {
    // A glyph escape's ids may hold zero bytes; kept text is copied by length.
    const NString glyph = NString("<img>ui:s_b<img>").ParseImageMarkup();
    ASSERT_EQ(glyph.Length(), 9);
    NString source = glyph;
    source += "/*c*/b";
    const NString stripped = StripBlockComments(source);
    // 9 glyph bytes plus "b" after the removed comment gives 10. A copy that stopped at a zero
    // byte would be shorter.
    ASSERT_EQ(stripped.Length(), 10);
    EXPECT_EQ(std::memcmp(stripped.c_str(), glyph.c_str(), 9), 0);
    EXPECT_EQ(stripped.c_str()[9], 'b');

    NString lines = glyph;
    lines += "//c\nb";
    const NString strippedLines = StripLineComments(lines);
    // 9 glyph bytes plus "\nb" gives 11: the line comment goes but its newline stays.
    ASSERT_EQ(strippedLines.Length(), 11);
    EXPECT_EQ(std::memcmp(strippedLines.c_str(), glyph.c_str(), 9), 0);
}

}  // namespace
