// Byte colours, hexadecimal colour text, cosine transforms, field of view.

#include "engine/foundation/Color.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/foundation/String.h"

namespace {

// Float to 32-bit integer, truncating toward zero. A value that does not fit
// (beyond the range, infinite or NaN) gives the smallest integer, as the
// hardware conversion does; spelled out because the plain cast is undefined
// for those values.
int32_t TruncateToInt32(float value)
{
    const double wide = value;
    // The test is negated so that NaN, for which both comparisons are false, takes this branch
    // along with infinities and out-of-range values. Widening to double makes the bounds exact.
    if (!(wide > -2147483649.0 && wide < 2147483648.0)) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(wide);
}

uint8_t ClampToByte(float value)
{
    // The value is truncated, not rounded: 254.9 gives 254 and -0.7 gives 0.
    const int32_t truncated = TruncateToInt32(value);
    if (truncated < 0) {
        return 0;
    }
    if (truncated > 255) {
        return 255;
    }
    return static_cast<uint8_t>(truncated);
}

uint8_t ScaleByte(uint8_t channel, float scale)
{
    return ClampToByte(static_cast<float>(channel) * scale);
}

uint8_t DivideByte(uint8_t channel, float divisor)
{
    // n / 0 is infinite or NaN, which does not fit an integer: 0.
    if (divisor == 0.0f) {
        return 0;
    }
    // The quotient is truncated like a product: 200 / 3 = 66.67 gives 66.
    return ClampToByte(static_cast<float>(channel) / divisor);
}

constexpr float ByteToUnit = 0.003921569f; // nearest float to 1 / 255

} // namespace

// ---- Byte and float colours -------------------------------------------------

NColor32 ColorToBytes(const NVec4& color)
{
    // Each channel is scaled by 255 and then truncated: 0.5 becomes 127.5, which is stored as 127.
    // 1.0 gives 255, and anything above 1.0 clamps to 255.
    return NColor32(ClampToByte(color.x * 255.0f), ClampToByte(color.y * 255.0f),
                    ClampToByte(color.z * 255.0f), ClampToByte(color.w * 255.0f));
}

NVec4 ColorFromBytes(NColor32 color)
{
    // Multiplies by the reciprocal instead of dividing, so 0 gives 0 and 255 gives about 1.0.
    return NVec4(color.r * ByteToUnit, color.g * ByteToUnit, color.b * ByteToUnit, color.a * ByteToUnit);
}

NColor32 ScaleColorBytes(NColor32 color, const NVec4& scale)
{
    return NColor32(ScaleByte(color.r, scale.x), ScaleByte(color.g, scale.y),
                    ScaleByte(color.b, scale.z), ScaleByte(color.a, scale.w));
}

NColor32 DivideColorBytes(NColor32 color, const NVec4& divisor)
{
    return NColor32(DivideByte(color.r, divisor.x), DivideByte(color.g, divisor.y),
                    DivideByte(color.b, divisor.z), DivideByte(color.a, divisor.w));
}

void ScaleColorBytesInPlace(NColor32& color, const NVec4& scale)
{
    color = ScaleColorBytes(color, scale);
}

void DivideColorBytesInPlace(NColor32& color, const NVec4& divisor)
{
    color = DivideColorBytes(color, divisor);
}

// ---- Hexadecimal text -------------------------------------------------------

int ParseHexDigit(const char*& cursor)
{
    // The terminator is checked before the read, so the cursor never moves past the end of the
    // text.
    if (cursor == nullptr || *cursor == '\0') {
        return 0;
    }
    const unsigned char digit = static_cast<unsigned char>(*cursor);
    // The cursor moves even over an invalid character, so the pairs after it stay aligned. In
    // "#GG8000", red reads as 0 and green still reads as 0x80.
    ++cursor;
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return 0;
}

uint8_t ParseHexByte(const char*& cursor, uint8_t defaultValue)
{
    // Only the first digit is tested here; the second reads 0 at the terminator, so "#F" gives red
    // 0xF0 = 240.
    if (cursor == nullptr || *cursor == '\0') {
        return defaultValue;
    }
    const int high = ParseHexDigit(cursor);
    const int low = ParseHexDigit(cursor);
    // The high nibble comes first: "1F" gives 1 << 4 | 15 = 31.
    return static_cast<uint8_t>(((high << 4) | low) & 0xFF);
}

NColor32 ColorFromHexString(const char* text)
{
    const char* cursor = text;
    // The '#' is optional; without it the first two characters are red.
    if (cursor != nullptr && *cursor == '#') {
        ++cursor;
    }
    NColor32 color;
    color.r = ParseHexByte(cursor, 0);
    color.g = ParseHexByte(cursor, 0);
    color.b = ParseHexByte(cursor, 0);
    // Alpha defaults to 255, so six-digit text such as "#FF8000" is opaque with green 128.
    color.a = ParseHexByte(cursor, 255);
    return color;
}

NColor32 ColorFromHexString(const NString& text)
{
    return ColorFromHexString(text.c_str());
}

// ---- Cosine transforms ------------------------------------------------------
// S(k) = sqrt(1/N) for k = 0, else sqrt(2/N); the angle step pi / (2N) is
// formed in single precision, cosines in double, sums in single.

namespace {

float AngleStep(int count)
{
    // 1.5707964f is pi / 2 in single precision, so the step is pi / (2 * count); a count of 8
    // gives about 0.19635.
    return (1.0f / static_cast<float>(count)) * 1.5707964f;
}

float OrthoScale(int k, int count)
{
    // For count 4, k = 0 gives sqrt(0.25) = 0.5 and every other k gives sqrt(0.5), about 0.7071.
    // This scaling makes IDCT1D undo DCT1D, up to rounding.
    return std::sqrt((k == 0 ? 1.0f : 2.0f) / static_cast<float>(count));
}

// cos(pi * frequency * (2 * position + 1) / (2N)).
float Basis(float step, int frequency, int position)
{
    // The product is formed in 64 bits so it cannot overflow for large counts. For example,
    // frequency 3 at position 2 gives 3 * 5 = 15 steps.
    const int64_t multiple = static_cast<int64_t>(frequency) * (2 * static_cast<int64_t>(position) + 1);
    const float angle = step * static_cast<float>(multiple);
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

} // namespace

void DCT1D(float* values, int count)
{
    if (values == nullptr || count <= 0) {
        return;
    }
    // The input is copied first because results go back into the same array, while every output
    // needs every input.
    const std::vector<float> input(values, values + count);
    const float step = AngleStep(count);
    for (int k = 0; k < count; ++k) {
        float sum = 0.0f;
        for (int j = 0; j < count; ++j) {
            // The result is values[k] = S(k) * sum over j of x[j] * cos(pi * k * (2j + 1) / (2N)).
            sum += input[j] * Basis(step, k, j);
        }
        values[k] = OrthoScale(k, count) * sum;
    }
}

void IDCT1D(float* values, int count)
{
    if (values == nullptr || count <= 0) {
        return;
    }
    const std::vector<float> input(values, values + count);
    const float step = AngleStep(count);
    for (int i = 0; i < count; ++i) {
        float sum = 0.0f;
        for (int j = 0; j < count; ++j) {
            // The scale depends on the summed index j here, so it stays inside the sum: x[i] = sum
            // over j of S(j) * X[j] * cos(pi * j * (2i + 1) / (2N)).
            sum += OrthoScale(j, count) * input[j] * Basis(step, j, i);
        }
        values[i] = sum;
    }
}

namespace {

// Every row pointer is checked before anything is copied, so a null row leaves the whole block
// untouched. The rows are copied row-major: row r, column c lands at r * count + c.
bool CopyBlock(float** rows, int rowCount, int count, std::vector<float>& block)
{
    if (rows == nullptr || rowCount <= 0 || count <= 0) {
        return false;
    }
    for (int row = 0; row < rowCount; ++row) {
        if (rows[row] == nullptr) {
            return false;
        }
    }
    block.resize(static_cast<size_t>(rowCount) * static_cast<size_t>(count));
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < count; ++column) {
            block[static_cast<size_t>(row) * count + column] = rows[row][column];
        }
    }
    return true;
}

} // namespace

// Computed as the full double sum with no separable passes: an 8 by 8 block takes 64 terms for
// each of its 64 outputs.
void DCT2D(float** rows, int rowCount, int count)
{
    std::vector<float> input;
    if (!CopyBlock(rows, rowCount, count, input)) {
        return;
    }
    // Each axis has its own step, so blocks that are not square work too.
    const float rowStep = AngleStep(rowCount);
    const float columnStep = AngleStep(count);
    for (int i = 0; i < rowCount; ++i) {
        for (int j = 0; j < count; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < rowCount; ++k) {
                const float rowBasis = Basis(rowStep, i, k);
                for (int l = 0; l < count; ++l) {
                    sum += input[static_cast<size_t>(k) * count + l] * rowBasis * Basis(columnStep, j, l);
                }
            }
            rows[i][j] = OrthoScale(i, rowCount) * OrthoScale(j, count) * sum;
        }
    }
}

void IDCT2D(float** rows, int rowCount, int count)
{
    std::vector<float> input;
    if (!CopyBlock(rows, rowCount, count, input)) {
        return;
    }
    const float rowStep = AngleStep(rowCount);
    const float columnStep = AngleStep(count);
    for (int i = 0; i < rowCount; ++i) {
        for (int j = 0; j < count; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < rowCount; ++k) {
                // The row factor depends only on k and i, so it is computed once per k, outside
                // the column loop.
                const float rowWeight = OrthoScale(k, rowCount) * Basis(rowStep, k, i);
                for (int l = 0; l < count; ++l) {
                    sum += rowWeight * OrthoScale(l, count) * input[static_cast<size_t>(k) * count + l]
                         * Basis(columnStep, l, j);
                }
            }
            rows[i][j] = sum;
        }
    }
}

// ---- Field of view ----------------------------------------------------------

float FovVerticalToHorizontal(float fov, float aspect)
{
    // The half angle goes through tan, is scaled by the aspect, and is turned back into degrees;
    // 0.017453292 is pi / 180 and 57.295776 is its inverse. A vertical 90 at aspect 2 gives tan 45
    // * 2 = 2, so 2 * atan(2) is about 126.87 degrees.
    return 2.0f * std::atan(std::tan(fov * 0.017453292f / 2.0f) * aspect) * 57.295776f;
}

float FovHorizontalToVertical(float fov, float aspect)
{
    // Divides where the other multiplies: a horizontal 90 at aspect 2 gives 2 * atan(0.5), about
    // 53.13 degrees.
    return 2.0f * std::atan(std::tan(fov * 0.017453292f / 2.0f) / aspect) * 57.295776f;
}
