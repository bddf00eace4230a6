// Expression tokenizer and comment strippers (see Tokenizer.h).

#include "engine/foundation/Tokenizer.h"

#include <cstring>

namespace {

// Built once at static-initialisation time and destroyed at exit; empty until
// BuildOperatorTable runs.
NUtilVector<NString> gOperatorTable;

// Listing order of the engine's operators; the table itself is sorted by
// length, so this order only matters among operators of equal length.
const char* const kEngineOperators[] = {
    ";", "(", ")", "{", "}", "[", "]", "?", ":", "=", ",", ".",
    "+", "-", "*", "/", "%",
    "**", "+=", "-=", "*=", "/=", "%=", "**=", "++", "--",
    "&", "|", "^", "~", "<<", ">>",
    "&=", "|=", "^=", "~=", "<<=", ">>=",
    "&&", "||", "^^",
    "!", "<", ">", "!=", "<=", ">=", "==",
    "#",
};

int CompareByDecreasingLength(const NString* a, const NString* b, void*) {
    return b->Length() - a->Length();
}

bool IsWhitespace(unsigned char c) {
    return (c >= 9 && c <= 13) || c == 32;
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

bool IsIdentifierStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsIdentifierChar(unsigned char c) {
    return IsIdentifierStart(c) || IsDigit(c);
}

// Steps the quote state over one byte and says whether the byte cuts a
// chunk: whitespace outside quotes. Inside one kind of quote the other kind is
// plain text.
bool StepIsCut(char c, char& openQuote) {
    if (c == '"' || c == '\'') {
        if (openQuote == 0)
            openQuote = c;
        else if (openQuote == c)
            openQuote = 0;
        return false;
    }
    return openQuote == 0 && IsWhitespace((unsigned char)c);
}

// Bytes of text before its terminator: the byte length, cut at a zero byte.
int ScanLength(const NString& text) {
    const char* bytes = text.c_str();
    const void* zero = memchr(bytes, 0, (size_t)text.Length());
    return zero ? (int)((const char*)zero - bytes) : text.Length();
}

// A number starts with a digit, ".digit", "-digit" or "-.digit".
bool StartsNumber(const char* chunk, int position, int length) {
    const unsigned char first = chunk[position];
    const int rest = length - position;
    if (IsDigit(first))
        return true;
    if (first == '.')
        return rest >= 2 && IsDigit(chunk[position + 1]);
    if (first == '-') {
        if (rest >= 2 && IsDigit(chunk[position + 1]))
            return true;
        return rest >= 3 && chunk[position + 1] == '.' && IsDigit(chunk[position + 2]);
    }
    return false;
}

// Length of the number at position. There is no exponent; "f" ends a float
// (after it only "x" may follow), and a "0x" prefix turns "f" into a digit
// while a-e and A-F still end the token.
int ScanNumber(const char* chunk, int position, int length) {
    const char first = chunk[position];
    bool suffix = false;
    bool hex = false;
    int index = 0;
    while (position + index < length) {
        const char c = chunk[position + index];
        if (!suffix && (IsDigit(c) || c == '.' || c == 'f')) {
            if (c == 'f' && !hex)
                suffix = true;
        } else if (c == 'x' && !hex) {
            if (!suffix && index == 1 && first == '0')
                hex = true;
        } else if (!(c == '-' && index == 0)) {
            break;
        }
        ++index;
    }
    return index;
}

// Length from position through the next terminator byte inclusive, or to the
// end of the chunk when there is none.
int ScanThrough(const char* chunk, int position, int length, char terminator) {
    for (int end = position + 1; end < length; ++end) {
        if (chunk[end] == terminator)
            return end - position + 1;
    }
    return length - position;
}

// Length of the longest table operator at position, 0 when none matches.
int MatchOperator(const char* chunk, int position, int length) {
    const int rest = length - position;
    for (uint32_t i = 0; i < gOperatorTable.count; ++i) {
        const NString& candidate = gOperatorTable[i];
        const int candidateLength = candidate.Length();
        if (candidateLength == 0 || candidateLength > rest)
            continue;
        if (memcmp(chunk + position, candidate.c_str(), (size_t)candidateLength) == 0)
            return candidateLength;
    }
    return 0;
}

void TokenizeChunk(const NString& chunkText, NUtilVector<NString>& tokens) {
    const char* chunk = chunkText.c_str();
    const int length = chunkText.Length();
    int position = 0;
    while (position < length) {
        const unsigned char first = chunk[position];
        int tokenLength = 0;
        if (IsIdentifierStart(first)) {
            tokenLength = 1;
            while (position + tokenLength < length && IsIdentifierChar(chunk[position + tokenLength]))
                ++tokenLength;
        } else if (StartsNumber(chunk, position, length)) {
            tokenLength = ScanNumber(chunk, position, length);
        } else if (first == '"' || first == '\'') {
            tokenLength = ScanThrough(chunk, position, length, (char)first);
        } else if (first == '&') {
            tokenLength = ScanThrough(chunk, position, length, ';');
        } else {
            tokenLength = MatchOperator(chunk, position, length);
            if (tokenLength == 0) {
                // Starts nothing: dropped without a token.
                ++position;
                continue;
            }
        }
        tokens.push(NString(chunk + position, tokenLength));
        position += tokenLength;
    }
}

// The comment scan shared by both strippers; kept text is copied by byte
// count, so glyph escapes survive. A comment opens at opener and
// ends after "*/" (block) or before the next newline (line). The search for
// the end starts right after the opener, so "/**/" is one whole comment.
NString StripComments(const NString& text, char openerSecond, bool lineComments) {
    const char* bytes = text.c_str();
    const int length = text.Length();
    NString result;
    int resume = 0;
    bool inComment = false;
    int position = 0;
    while (position < length) {
        const char c = bytes[position];
        const bool hasNext = position + 1 < length;
        if (!inComment) {
            if (c == '/' && hasNext && bytes[position + 1] == openerSecond) {
                result += text.Mid(resume, position - resume);
                inComment = true;
                position += 2;
                continue;
            }
        } else if (lineComments) {
            if (c == '\n') {
                inComment = false;
                resume = position;
            }
        } else if (c == '*' && hasNext && bytes[position + 1] == '/') {
            inComment = false;
            position += 2;
            resume = position;
            continue;
        }
        ++position;
    }
    if (!inComment)
        result += text.Mid(resume, length - resume);
    return result;
}

}  // namespace

void BuildOperatorTable() {
    NUtilVector<NString> operators;
    for (const char* op : kEngineOperators)
        operators.push(NString(op));
    SetOperatorTable(operators);
}

void SetOperatorTable(const NUtilVector<NString>& operators) {
    gOperatorTable.copyFrom(operators);
    gOperatorTable.sort(CompareByDecreasingLength, nullptr);
}

int TokenizeExpression(const NString& text, NUtilVector<NString>& tokens) {
    const char* bytes = text.c_str();
    const int length = ScanLength(text);

    // Cut positions: whitespace outside quotes, then the end of the text. The
    // quote state runs over the whole text, so a quoted section may hold
    // whitespace.
    int chunkCount = 1;
    char openQuote = 0;
    for (int i = 0; i < length; ++i) {
        if (StepIsCut(bytes[i], openQuote))
            ++chunkCount;
    }

    tokens.free();
    const uint32_t oldMinimum = tokens.minAllocLength;
    tokens.setMinAllocLength((uint32_t)chunkCount);

    int chunkStart = 0;
    openQuote = 0;
    for (int i = 0; i <= length; ++i) {
        if (i < length && !StepIsCut(bytes[i], openQuote))
            continue;
        if (i > chunkStart)
            TokenizeChunk(NString(bytes + chunkStart, i - chunkStart), tokens);
        chunkStart = i + 1;
    }

    tokens.setMinAllocLength(oldMinimum);
    return chunkCount;
}

NString StripBlockComments(const NString& text) {
    return StripComments(text, '*', false);
}

NString StripLineComments(const NString& text) {
    return StripComments(text, '/', true);
}
