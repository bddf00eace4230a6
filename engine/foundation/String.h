#pragma once
// NString: the engine's owned text value. Each string owns an exactly sized
// heap buffer (byte length + 1, zero-terminated); every empty string shares
// one static empty text. The byte length, not the first zero byte, is what
// copies and appends move, because an inline glyph escape (0x7F followed by
// two little-endian 32-bit hashed-name ids: glyph set, then glyph) may hold
// zero bytes. Text is UTF-8 by convention; a UTF-8 sequence and a glyph escape
// each count as one character. Operations that read the text as zero-
// terminated text (construction from text, comparisons, Find, Split and what
// is built on it, +) stop at the first zero byte.
//
// No locks: a string is used by one thread at a time.

#include <cstdint>

class NHashedString;
template <typename T> class NUtilVector;

class NString {
public:
    static constexpr unsigned char kGlyphEscapeByte = 0x7F;
    static constexpr int kGlyphEscapeLength = 9;

    enum EncodingFlag {
        ENCODING_UNKNOWN = 0,   // not determined
        ENCODING_ASCII = 1,     // every byte below 0x80
        ENCODING_EXTENDED = 2,  // at least one byte of 0x80 or above
    };

    NString();
    NString(const NString& other);
    // Null text gives the empty string; a negative maximum takes every byte.
    NString(const char* text, int maxLength = -1);
    NString(const NHashedString& name);
    virtual ~NString();

    // Assignment and append return a copy of the result, not a reference.
    NString operator=(const NString& other);
    NString operator=(const char* text);
    NString operator=(const NHashedString& name);

    NString operator+=(const NString& other);
    NString operator+=(const char* text);
    NString operator+=(const NHashedString& name);

    // The result is read back as zero-terminated text: it ends at the first
    // zero byte of the joined bytes.
    NString operator+(const NString& other) const;
    NString operator+(const char* text) const;
    NString operator+(const NHashedString& name) const;

    // Byte-wise (strcmp). Null text equals only the empty string.
    bool operator==(const NString& other) const;
    bool operator==(const char* text) const;
    bool operator==(const NHashedString& name) const;
    bool operator!=(const NString& other) const;
    bool operator!=(const char* text) const;
    bool operator!=(const NHashedString& name) const;
    bool EqualsNoCase(const NString& other) const;
    bool EqualsNoCase(const char* text) const;
    bool EqualsNoCase(const NHashedString& name) const;
    // Map ordering: strcmp on the text.
    bool operator<(const NString& other) const;
    bool operator>(const NString& other) const;

    const char* c_str() const { return text ? text : ""; }
    int Length() const { return byteLength > 0 ? byteLength : 0; }
    int CharCount() const { return charCount > 0 ? charCount : 0; }
    int GetEncodingFlag() const { return encodingFlag; }
    bool IsEmpty() const { return byteLength <= 0; }

    // Byte cuts; out-of-range arguments are clamped.
    NString Left(int count) const;
    NString Right(int count) const;
    NString Mid(int start, int count) const;
    NString Trim() const;

    // Byte offset of pattern at or after start, or -1.
    int Find(const char* pattern, int start = 0) const;
    // Empties parts and fills it with the pieces between separators; returns
    // the number of pieces (0 for an empty separator).
    int Split(const char* separator, NUtilVector<NString>& parts) const;
    NString Replace(const char* search, const char* replacement) const;
    // The replacement goes in by its byte length, so a glyph escape in it
    // (a control's pad glyph, say) stays whole.
    NString Replace(const char* search, const NString& replacement) const;
    NString UnescapeNewlines() const;
    // Each "<img>set:glyph<img>" section becomes a glyph escape.
    NString ParseImageMarkup() const;
    NString KeepIdentifierChars() const;
    NString RemoveChars(const char* set) const;
    NString ToUpper() const;
    NString ToLower() const;

    int ToInt() const;
    float ToFloat() const;
    bool ToBool() const;

    // Characters in the first limit bytes (all bytes when limit is negative).
    int CountChars(int limit = -1) const;
    // Byte offset where character n begins; out of range gives the length.
    int CharToByteOffset(int n) const;
    void UpdateEncodingFlag();

    // Releases the buffer and leaves the released state (null text, lengths
    // -1). The destructor and every assignment begin with it.
    void FreeData();

private:
    void SetFromBytes(const char* bytes, int length);
    void AppendBytes(const char* bytes, int length);
    NString JoinedWith(const char* bytes, int length) const;
    NString Filtered(int filter, const char* removeSet) const;

    char* text;
    int32_t byteLength;
    int32_t charCount;
    int32_t encodingFlag;
};
