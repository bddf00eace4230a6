// Byte colours, hexadecimal colour text, cosine transforms and field of view.

#include "engine/foundation/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/foundation/String.h"

namespace {

// Infinity and NaN inputs check that values outside integer range end up as 0.
constexpr float Inf = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Compares each channel separately, so a failure names the channel that differs.
void ExpectColor(NColor32 actual, int r, int g, int b, int a)
{
    EXPECT_EQ(actual.r, r);
    EXPECT_EQ(actual.g, g);
    EXPECT_EQ(actual.b, b);
    EXPECT_EQ(actual.a, a);
}

// Checks that r, g, b and a sit at increasing addresses inside the four bytes.
TEST(ColorTest, BytesLieInMemoryOrder)
{
    const NColor32 color(0x11, 0x22, 0x33, 0x44);
    static_assert(sizeof(NColor32) == 4);
    uint32_t packed = 0;
    std::memcpy(&packed, &color, sizeof(packed));
    EXPECT_EQ(packed, 0x44332211u); // little-endian: r in the low byte
}

// Worked values: 0.5 * 255 = 127.5 truncates to 127, 0.999 * 255 = 254.745 to 254, 0.0039 * 255 =
// 0.9945 to 0, and 0.004 * 255 = 1.02 to 1. Next, 8.4e6 * 255 = 2.142e9 fits a 32-bit integer and
// clamps to 255, while 8.5e6 * 255 = 2.1675e9 does not and gives 0.
TEST(ColorTest, FloatToByteTruncatesAndClamps)
{
    struct Case {
        float value;
        int expected;
    };
    // Each value is multiplied by 255, truncated to a 32-bit integer, then
    // clamped. What does not fit an integer (huge, infinite, NaN) gives 0.
    const Case cases[] = {
        {1.0f, 255},
        {0.5f, 127},
        {0.0f, 0},
        {-0.2f, 0},
        {2.0f, 255},
        {0.999f, 254},
        {0.0039f, 0},
        {0.004f, 1},
        {-0.0f, 0},
        {1e6f, 255},      // 2.55e8 still fits an integer
        {8.4e6f, 255},    // 2.142e9, just below the integer limit
        {8.5e6f, 0},      // 2.1675e9: beyond it
        {1e30f, 0},
        {-1e30f, 0},
        {Inf, 0},
        {-Inf, 0},
        {NaN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const NColor32 color = ColorToBytes(NVec4(c.value, c.value, c.value, c.value));
        ExpectColor(color, c.expected, c.expected, c.expected, c.expected);
    }
    // Mixed channels confirm that each channel is converted on its own and lands in its own
    // position.
    ExpectColor(ColorToBytes(NVec4(1.0f, 0.5f, 0.0f, -0.2f)), 255, 127, 0, 0);
    ExpectColor(ColorToBytes(NVec4(2.0f, 0.999f, 0.0039f, 1.0f)), 255, 254, 0, 255);
}

TEST(ColorTest, ByteToFloat)
{
    // 51 / 255 = 0.2 and 128 / 255 ≈ 0.502, so each byte maps to byte / 255.
    const NVec4 color = ColorFromBytes(NColor32(255, 0, 51, 128));
    EXPECT_NEAR(color.x, 1.0f, 1e-6f);
    EXPECT_EQ(color.y, 0.0f);
    EXPECT_NEAR(color.z, 0.2f, 1e-6f);
    EXPECT_NEAR(color.w, 128.0f / 255.0f, 1e-6f);
    // The constant is 1/255 rounded up, so truncating on the way back never
    // loses one: every byte survives the round trip.
    for (int value = 0; value < 256; ++value) {
        const uint8_t byte = static_cast<uint8_t>(value);
        // Only red is compared, though all four channels carry the same byte.
        const NColor32 back = ColorToBytes(ColorFromBytes(NColor32(byte, byte, byte, byte)));
        EXPECT_EQ(back.r, byte) << value;
    }
}

// Products and quotients follow the same truncate-and-clamp rule: 200 * 2 = 400 clamps to 255, 100
// * -1 goes to 0, 10 * 1.5 = 15, 50 / 3 = 16.67 truncates to 16, and alpha 255 / 0.001 = 255000
// clamps to 255. Infinite or NaN results, such as 200 * Inf or 0 * Inf, give 0.
TEST(ColorTest, ScaleAndDivideChannelByChannel)
{
    struct Case {
        const char* name;
        NColor32 color;
        NVec4 factors;
        bool divide;
        NColor32 expected;
    };
    const Case cases[] = {
        {"scale", NColor32(200, 100, 50, 255), NVec4(0.5f, 1.0f, 2.0f, 1.0f), false, NColor32(100, 100, 100, 255)},
        {"scale clamps", NColor32(200, 100, 50, 10), NVec4(2.0f, -1.0f, 0.0f, 1.5f), false, NColor32(255, 0, 0, 15)},
        {"scale by infinity and NaN", NColor32(200, 0, 50, 10), NVec4(Inf, Inf, NaN, -Inf), false,
         NColor32(0, 0, 0, 0)},
        {"divide", NColor32(200, 100, 50, 255), NVec4(2.0f, 0.5f, 3.0f, 1.0f), true, NColor32(100, 200, 16, 255)},
        // Division by zero darkens the channel instead of saturating it.
        {"divide by zero", NColor32(200, 0, 50, 255), NVec4(0.0f, 0.0f, -0.0f, 1.0f), true,
         NColor32(0, 0, 0, 255)},
        {"divide by infinity and NaN", NColor32(200, 100, 50, 255), NVec4(Inf, NaN, -Inf, 0.001f), true,
         NColor32(0, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The returning form and the in-place form both run on every case and must give the same
        // colour.
        const NColor32 result = c.divide ? DivideColorBytes(c.color, c.factors) : ScaleColorBytes(c.color, c.factors);
        EXPECT_EQ(result, c.expected);
        NColor32 inPlace = c.color;
        if (c.divide) {
            DivideColorBytesInPlace(inPlace, c.factors);
        } else {
            ScaleColorBytesInPlace(inPlace, c.factors);
        }
        EXPECT_EQ(inPlace, c.expected);
    }
}

// The cases show the rules. One leading '#' is skipped, and digits are read two per channel in r,
// g, b, a order. A missing channel gives 0 for r, g and b and 255 for alpha, and a lone last digit
// is the high nibble ("12345" ends with 0x50). Bytes that are not hex digits count as 0 but are
// consumed, and digits past the eighth are ignored. In "##FF" the second '#' is such a byte,
// giving 0x0F and then 0xF0.
TEST(ColorTest, ColorFromHexString)
{
    struct Case {
        const char* text;
        NColor32 expected;
    };
    const Case cases[] = {
        {"#FF8800", NColor32(255, 136, 0, 255)},
        {"FF8800", NColor32(255, 136, 0, 255)},
        {"#ff8800cc", NColor32(255, 136, 0, 204)},
        {"#aBcDeF01", NColor32(0xAB, 0xCD, 0xEF, 0x01)},
        {"", NColor32(0, 0, 0, 255)},
        {"#", NColor32(0, 0, 0, 255)},
        {"12345", NColor32(0x12, 0x34, 0x50, 255)},
        {"#1", NColor32(0x10, 0, 0, 255)},
        {"#GG0000", NColor32(0, 0, 0, 255)},
        // Bytes outside the digit table count as 0 too.
        {"#\xFF\x01zz~~!!", NColor32(0, 0, 0, 0)},
        {"##FF", NColor32(0x0F, 0xF0, 0, 255)},
        {"#112233445566", NColor32(0x11, 0x22, 0x33, 0x44)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ColorFromHexString(c.text), c.expected);
    }
    // The cast picks the C-string overload for a null pointer, which reads like empty text.
    EXPECT_EQ(ColorFromHexString(static_cast<const char*>(nullptr)), NColor32(0, 0, 0, 255));
    EXPECT_EQ(ColorFromHexString(NString("#01020304")), NColor32(1, 2, 3, 4));
}

TEST(ColorTest, HexDigitCursorMovement)
{
    // ParseHexDigit moves past any byte except the terminator, digit or not, and stays put at the
    // terminator.
    const char* text = "aZ";
    const char* cursor = text;
    EXPECT_EQ(ParseHexDigit(cursor), 10);
    EXPECT_EQ(cursor, text + 1);
    EXPECT_EQ(ParseHexDigit(cursor), 0); // not a digit, still consumed
    EXPECT_EQ(cursor, text + 2);
    EXPECT_EQ(ParseHexDigit(cursor), 0); // at the terminator: stays
    EXPECT_EQ(cursor, text + 2);

    const char* byteText = "7";
    cursor = byteText;
    // With one digit left, the low nibble reads as 0 from the terminator, giving 0x70; at the
    // terminator itself the default comes back and the cursor does not move.
    EXPECT_EQ(ParseHexByte(cursor, 9), 0x70);
    EXPECT_EQ(cursor, byteText + 1);
    EXPECT_EQ(ParseHexByte(cursor, 9), 9);
    EXPECT_EQ(cursor, byteText + 1);

    const char* nullCursor = nullptr;
    // A null cursor answers 0 or the default and stays null.
    EXPECT_EQ(ParseHexDigit(nullCursor), 0);
    EXPECT_EQ(ParseHexByte(nullCursor, 42), 42);
    EXPECT_EQ(nullCursor, nullptr);
}

// ---- Cosine transforms ------------------------------------------------------

// Straightforward double-precision DCT-II for comparison.
std::vector<double> ReferenceDCT(const std::vector<double>& input)
{
    // Orthonormal DCT-II: output k is the sum of input j * cos(pi * k * (2j + 1) / 2n), scaled by
    // sqrt(1/n) for k = 0 and by sqrt(2/n) otherwise. For five threes, the sum at k = 0 is 15,
    // times sqrt(1/5), giving 3 * sqrt(5) ≈ 6.708.
    const int n = static_cast<int>(input.size());
    std::vector<double> output(n);
    for (int k = 0; k < n; ++k) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) {
            sum += input[j] * std::cos(M_PI * k * (2 * j + 1) / (2.0 * n));
        }
        output[k] = std::sqrt((k == 0 ? 1.0 : 2.0) / n) * sum;
    }
    return output;
}

TEST(ColorTest, DCT1DIsOrthonormalAndInverts)
{
    // Equal values: all energy in component 0.
    float equal[5] = {3, 3, 3, 3, 3};
    DCT1D(equal, 5);
    EXPECT_NEAR(equal[0], 3.0f * std::sqrt(5.0f), 1e-5f);
    for (int k = 1; k < 5; ++k) {
        EXPECT_NEAR(equal[k], 0.0f, 1e-5f) << k;
    }

    // Lengths include 1, odd lengths and the prime 13; for n = 1 the scale is sqrt(1/1), so the
    // value comes back unchanged.
    for (int n : {1, 2, 3, 8, 13}) {
        SCOPED_TRACE(n);
        std::vector<float> values(n);
        std::vector<double> reference(n);
        for (int i = 0; i < n; ++i) {
            values[i] = static_cast<float>(std::sin(i * 1.7) * 4.0 + i * 0.25);
            reference[i] = values[i];
        }
        const std::vector<float> original = values;
        // Compared against the double-precision reference, then inverted to show that IDCT1D
        // undoes DCT1D within float tolerance.
        DCT1D(values.data(), n);
        const std::vector<double> expected = ReferenceDCT(reference);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(values[i], expected[i], 1e-4) << i;
        }
        IDCT1D(values.data(), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(values[i], original[i], 1e-4f) << i;
        }
    }

    // Zero and negative lengths and a null array must leave the data alone.
    float untouched[2] = {1, 2};
    DCT1D(untouched, 0);
    IDCT1D(untouched, -3);
    DCT1D(nullptr, 4);
    EXPECT_EQ(untouched[0], 1.0f);
    EXPECT_EQ(untouched[1], 2.0f);
}

// DCT2D takes an array of row pointers, then the row count, then the row length; a non-square
// block catches any swap of the two sizes.
TEST(ColorTest, DCT2DIsSeparableAndInverts)
{
    // A 3 x 5 block: rows and columns of different lengths.
    constexpr int RowCount = 3;
    constexpr int Count = 5;
    float storage[RowCount][Count];
    float* rows[RowCount];
    for (int r = 0; r < RowCount; ++r) {
        rows[r] = storage[r];
        for (int c = 0; c < Count; ++c) {
            storage[r][c] = static_cast<float>((r + 1) * (c - 2) + (r == c ? 3 : 0));
        }
    }
    float original[RowCount][Count];
    std::memcpy(original, storage, sizeof(storage));

    // Reference: 1D transform along every row, then along every column.
    float separable[RowCount][Count];
    std::memcpy(separable, storage, sizeof(storage));
    // The reference transforms rows first and columns second, copying each column out because
    // columns are not contiguous.
    for (auto& row : separable) {
        DCT1D(row, Count);
    }
    for (int c = 0; c < Count; ++c) {
        float column[RowCount];
        for (int r = 0; r < RowCount; ++r) {
            column[r] = separable[r][c];
        }
        DCT1D(column, RowCount);
        for (int r = 0; r < RowCount; ++r) {
            separable[r][c] = column[r];
        }
    }

    // DCT2D works in place through the row pointers, so its results land in storage.
    DCT2D(rows, RowCount, Count);
    for (int r = 0; r < RowCount; ++r) {
        for (int c = 0; c < Count; ++c) {
            EXPECT_NEAR(storage[r][c], separable[r][c], 1e-4f) << r << "," << c;
        }
    }
    IDCT2D(rows, RowCount, Count);
    for (int r = 0; r < RowCount; ++r) {
        for (int c = 0; c < Count; ++c) {
            EXPECT_NEAR(storage[r][c], original[r][c], 1e-4f) << r << "," << c;
        }
    }

    // A constant block: c * sqrt(rows * count) at (0, 0), zero elsewhere.
    float flat[2][4] = {{2, 2, 2, 2}, {2, 2, 2, 2}};
    float* flatRows[2] = {flat[0], flat[1]};
    DCT2D(flatRows, 2, 4);
    // For a constant 2 over 2 x 4 values, the term at (0, 0) is 2 * sqrt(8) ≈ 5.657 and every
    // other coefficient vanishes.
    EXPECT_NEAR(flat[0][0], 2.0f * std::sqrt(8.0f), 1e-5f);
    for (int i = 1; i < 8; ++i) {
        EXPECT_NEAR(flat[i / 4][i % 4], 0.0f, 1e-5f) << i;
    }

    // A zero row count, a zero row length or null rows must leave the block as it was, so the (0,
    // 0) term still holds.
    DCT2D(flatRows, 0, 4);
    IDCT2D(flatRows, 2, 0);
    DCT2D(nullptr, 2, 4);
    EXPECT_NEAR(flat[0][0], 2.0f * std::sqrt(8.0f), 1e-5f);
}

// Angles are in degrees, and the horizontal angle is 2 * atan(tan(vertical / 2) * aspect). At 90
// with aspect 2, tan 45 = 1 becomes 2, atan 2 ≈ 63.435, doubled to 126.870. At 60 with 16/9,
// 0.57735 * 1.7778 ≈ 1.0264 gives 91.493.
TEST(ColorTest, FieldOfViewConversion)
{
    struct Case {
        float fov;
        float aspect;
        float horizontal;
    };
    const Case cases[] = {
        {90.0f, 1.0f, 90.0f},
        {90.0f, 2.0f, 126.8699f},
        {60.0f, 16.0f / 9.0f, 91.4928f},
        {0.0f, 1.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fov);
        EXPECT_NEAR(FovVerticalToHorizontal(c.fov, c.aspect), c.horizontal, 1e-3f);
        // The same table checks the reverse conversion, so the two functions must invert each
        // other.
        EXPECT_NEAR(FovHorizontalToVertical(c.horizontal, c.aspect), c.fov, 1e-3f);
    }
}

} // namespace
