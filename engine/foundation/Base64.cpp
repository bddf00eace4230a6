// Base64 encoding and decoding.

#include "engine/foundation/Base64.h"

#include <cstring>

namespace {

// Sextet value i (0 to 63) picks character i here; SextetValue maps each character back to its
// index.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kPadding = '=';

// Any character outside the alphabet, '=' included, gives 0, so Base64Decode can only fail on the
// length and never on the content.
uint32_t SextetValue(char character) {
    if (character >= 'A' && character <= 'Z')
        return uint32_t(character - 'A');
    if (character >= 'a' && character <= 'z')
        return uint32_t(character - 'a' + 26);
    if (character >= '0' && character <= '9')
        return uint32_t(character - '0' + 52);
    if (character == '+')
        return 62;
    if (character == '/')
        return 63;
    return 0;
}

}  // namespace

bool Base64Encode(const uint8_t* data, uint32_t length, char** outText, uint32_t* outLength) {
    // Each started group of three bytes becomes four characters. For example, 4 bytes give 4 * ((4
    // + 2) / 3) = 8 characters, the last two of them '='. The sum is computed in 64 bits so that
    // lengths near the 32-bit limit do not wrap.
    const uint64_t textLength = 4 * ((uint64_t(length) + 2) / 3);
    char* text = new char[textLength + 1];
    uint64_t out = 0;
    for (uint32_t in = 0; in < length; in += 3) {
        const uint32_t remaining = length - in;
        // Bytes past the end of the data are taken as 0, so only data[in] through data[length - 1]
        // are ever read.
        const uint32_t group = uint32_t(data[in]) << 16 | (remaining > 1 ? uint32_t(data[in + 1]) << 8 : 0) |
                               (remaining > 2 ? uint32_t(data[in + 2]) : 0);
        text[out++] = kAlphabet[(group >> 18) & 63];
        text[out++] = kAlphabet[(group >> 12) & 63];
        // With one byte left the last two characters are padding, and with two bytes left only the
        // last one is.
        text[out++] = remaining > 1 ? kAlphabet[(group >> 6) & 63] : kPadding;
        text[out++] = remaining > 2 ? kAlphabet[group & 63] : kPadding;
    }
    text[textLength] = '\0';
    *outText = text;
    if (outLength != nullptr)
        *outLength = uint32_t(textLength);
    return true;
}

bool Base64Decode(const char* text, uint32_t length, uint8_t** outData, uint32_t* outLength) {
    *outData = nullptr;
    if (outLength != nullptr)
        *outLength = 0;
    // A partial group would read past the text.
    if (length % 4 != 0)
        return false;
    // Padding is not trimmed: 8 characters always give 6 bytes, whatever padding they end in.
    const uint32_t dataLength = 3 * (length / 4);
    uint8_t* data = new uint8_t[uint64_t(dataLength) + 1];
    uint32_t out = 0;
    for (uint32_t in = 0; in < length; in += 4) {
        // Each character adds six bits, the first character in the highest place, and the three
        // bytes are then taken from the top of the 24-bit group.
        const uint32_t group = SextetValue(text[in]) << 18 | SextetValue(text[in + 1]) << 12 |
                               SextetValue(text[in + 2]) << 6 | SextetValue(text[in + 3]);
        data[out++] = uint8_t(group >> 16);
        data[out++] = uint8_t(group >> 8);
        data[out++] = uint8_t(group);
    }
    data[dataLength] = 0;
    *outData = data;
    if (outLength != nullptr)
        *outLength = dataLength;
    return true;
}
