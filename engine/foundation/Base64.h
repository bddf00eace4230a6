#pragma once
// Base64 (RFC 4648, standard alphabet, '=' padding). Results are new[] arrays
// owned by the caller (release them with delete[]), each followed by a NUL
// byte that the reported length does not count.

#include <cstdint>

// 4 * ((length + 2) / 3) characters. Always true.
bool Base64Encode(const uint8_t* data, uint32_t length, char** outText, uint32_t* outLength);

// Each group of 4 characters gives 3 bytes; '=' and characters outside the
// alphabet count as 0, so padded groups end in zero bytes that the length
// includes (3 * (length / 4) bytes). False, with a null result, when the
// length is not a multiple of 4.
bool Base64Decode(const char* text, uint32_t length, uint8_t** outData, uint32_t* outLength);
