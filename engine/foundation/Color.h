#pragma once
// Byte colours and their float form, hexadecimal colour text, orthonormal
// discrete cosine transforms and field-of-view conversion.

#include <cstdint>

#include "engine/foundation/Vector.h"

class NString;

// Four bytes in memory order r, g, b, a: read as one little-endian 32-bit
// value it is r + (g << 8) + (b << 16) + (a << 24).
struct NColor32 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr NColor32() = default;
    constexpr NColor32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}

    constexpr bool operator==(const NColor32&) const = default;
};

// ---- Byte and float colours ---------------------------------------------------
// A float colour is an NVec4 holding r, g, b, a in x, y, z, w (nominally 0..1).
// Every float-to-byte step truncates to a 32-bit integer first and clamps to
// 0..255; a value that does not fit (huge, infinite, NaN) gives 0, so a
// division by 0 darkens the channel rather than saturating it.

NColor32 ColorToBytes(const NVec4& color);
NVec4 ColorFromBytes(NColor32 color);
// Channel i times (or divided by) component i.
NColor32 ScaleColorBytes(NColor32 color, const NVec4& scale);
NColor32 DivideColorBytes(NColor32 color, const NVec4& divisor);
void ScaleColorBytesInPlace(NColor32& color, const NVec4& scale);
void DivideColorBytesInPlace(NColor32& color, const NVec4& divisor);

// ---- Hexadecimal text -------------------------------------------------------

// Optional '#', then two digits each for r, g, b (default 0) and a (default
// 255). Never fails: missing digits take the defaults, other bytes count as 0.
NColor32 ColorFromHexString(const char* text);
NColor32 ColorFromHexString(const NString& text);
// The digit at the cursor (0 for anything but 0-9, A-F, a-f), moving one
// byte; a null cursor or the terminator gives 0 without moving.
int ParseHexDigit(const char*& cursor);
// Two digits as a byte; a null cursor or the terminator gives the default
// without moving. A text ending after one digit reads the second as 0.
uint8_t ParseHexByte(const char*& cursor, uint8_t defaultValue);

// ---- Cosine transforms ------------------------------------------------------
// Orthonormal DCT-II and its inverse (DCT-III), in place. A count of 0 or less
// does nothing.

void DCT1D(float* values, int count);
void IDCT1D(float* values, int count);
// rows: rowCount pointers to rows of count floats each.
void DCT2D(float** rows, int rowCount, int count);
void IDCT2D(float** rows, int rowCount, int count);

// ---- Field of view ----------------------------------------------------------
// Degrees in, degrees out; aspect is width / height.

float FovVerticalToHorizontal(float fov, float aspect);
float FovHorizontalToVertical(float fov, float aspect);
