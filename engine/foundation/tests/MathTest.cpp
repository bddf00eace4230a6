// Clamp01, vectors, matrices and quaternions: conventions, builders, inverses,
// quaternion conversions, slerp and vector text parsing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/foundation/Clamp.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/Quaternion.h"
#include "engine/foundation/String.h"
#include "engine/foundation/Vector.h"

namespace {

constexpr float Pi = 3.14159265f;
constexpr float Tolerance = 1e-5f;

// Builds a matrix from 16 floats in storage order, so element i of the list becomes m[i]. The
// tests below read m[4 * row + column], as MultiplyIsRowByColumn shows with m[1] as row 0, column
// 1. The array reference fixes the list at 16 elements, so the memcpy reads exactly sizeof(m)
// bytes as long as m holds 16 floats.
NMatrix FromElements(const float (&elements)[16])
{
    NMatrix result;
    std::memcpy(result.m, elements, sizeof(result.m));
    return result;
}

// A matrix with no symmetry and a non-zero determinant.
NMatrix Sample()
{
    // Rows are (2, 1, 0, 3), (-1, 4, 2, 0), (0, 1, 5, -2) and (1, 0, -1, 3).
    // InverseDeterminantAndTranspose checks its determinant as 52 and its (0, 1) cofactor as 17.
    // MatrixGetAxes reads the first three elements of rows 0 to 2.
    return FromElements({2, 1, 0, 3,
                         -1, 4, 2, 0,
                         0, 1, 5, -2,
                         1, 0, -1, 3});
}

// Compares all 16 elements one by one, and the message gives the failing index. A tolerance of 0
// demands exact equality, which the tests use where only exact integer arithmetic is involved.
void ExpectMatrixNear(const NMatrix& actual, const NMatrix& expected, float tolerance = Tolerance)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

// Component-wise; the tests pass 0 where the products are sums of small integers and so exact in
// float.
void ExpectVec3Near(const NVec3& actual, const NVec3& expected, float tolerance = Tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Checks every component on its own, so q and -q count as different here even though they are the
// same rotation; the Slerp test relies on that.
void ExpectQuaternionNear(const NQuaternion& actual, const NQuaternion& expected, float tolerance = Tolerance)
{
    EXPECT_NEAR(actual.w, expected.w, tolerance);
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- Vector-matrix products ---------------------------------------------------

TEST(MathTest, TransformPointReadsRowsAndTheLastColumnOnly)
{
    // Translation builders write elements 12-14, which the point transform
    // does not read: stored transforms depend on this.
    const NVec3 moved = TransformPoint(MatrixTranslation(NVec3(5, 6, 7)), NVec3(1, 2, 3));
    // MatrixTranslation puts 5, 6, 7 in elements 12 to 14 (see BuildersWriteEveryElement), so the
    // point comes back unchanged, exactly.
    ExpectVec3Near(moved, NVec3(1, 2, 3), 0.0f);

    // Every element numbered; the product shows which ones are read.
    NMatrix m;
    // Element i holds i + 1, so each term of a product names the element it came from.
    for (int i = 0; i < 16; ++i) {
        m.m[i] = static_cast<float>(i + 1);
    }
    const NVec3 p(1, 10, 100);
    // Worked x: 1 * m0 + 10 * m1 + 100 * m2 + m3 = 1 + 20 + 300 + 4. Each row is dotted with (x,
    // y, z, 1), so elements 3, 7 and 11 act as the translation and row 3 is never read.
    ExpectVec3Near(TransformPoint(m, p), NVec3(1 + 20 + 300 + 4, 5 + 60 + 700 + 8, 9 + 100 + 1100 + 12), 0.0f);
    // Despite the row-vector look, p * m and p *= m give the same product as TransformPoint(m, p).
    ExpectVec3Near(p * m, TransformPoint(m, p), 0.0f);
    NVec3 inPlace = p;
    inPlace *= m;
    ExpectVec3Near(inPlace, TransformPoint(m, p), 0.0f);

    // 2D: elements 2 and 6 are added as if z were 1.
    const NVec2 p2 = TransformPoint2D(m, NVec2(1, 10));
    // x = 1 * m0 + 10 * m1 + m2 + m3 = 1 + 20 + 3 + 4; the third column is counted once, as if z
    // were 1.
    EXPECT_FLOAT_EQ(p2.x, 1 + 20 + 3 + 4);
    EXPECT_FLOAT_EQ(p2.y, 5 + 60 + 7 + 8);
    NVec2 p2InPlace(1, 10);
    p2InPlace *= m;
    EXPECT_FLOAT_EQ(p2InPlace.x, p2.x);
    EXPECT_FLOAT_EQ((NVec2(1, 10) * m).y, p2.y);

    // 4D: every row against (x, y, z, w).
    const NVec4 v(1, 10, 100, 1000);
    // Unlike TransformPoint, row 3 is read too: w = 13 + 140 + 1500 + 16000.
    const NVec4 expected(1 + 20 + 300 + 4000, 5 + 60 + 700 + 8000, 9 + 100 + 1100 + 12000,
                         13 + 140 + 1500 + 16000);
    // NVec4(v) *= m works on a temporary copy, so v itself stays unchanged for the other two
    // forms.
    for (const NVec4& actual : {TransformVec4(m, v), v * m, NVec4(v) *= m}) {
        EXPECT_FLOAT_EQ(actual.x, expected.x);
        EXPECT_FLOAT_EQ(actual.y, expected.y);
        EXPECT_FLOAT_EQ(actual.z, expected.z);
        EXPECT_FLOAT_EQ(actual.w, expected.w);
    }
}

TEST(MathTest, VectorConversionsFillMissingComponentsWithZero)
{
    const NVec4 fromVec2(NVec2(1, 2));
    const NVec4 fromVec3(NVec3(1, 2, 3));
    const NVec4 fromVec3AndW(NVec3(1, 2, 3), 4);
    const NVec4 fromVec2ZW(NVec2(1, 2), 3, 4);
    // A vector lifted without an explicit w gets w = 0, not 1. Under TransformVec4 such a vector
    // skips elements 3, 7 and 11.
    EXPECT_EQ(fromVec2.z, 0.0f);
    EXPECT_EQ(fromVec2.w, 0.0f);
    EXPECT_EQ(fromVec3.z, 3.0f);
    EXPECT_EQ(fromVec3.w, 0.0f);
    EXPECT_EQ(fromVec3AndW.w, 4.0f);
    EXPECT_EQ(fromVec2ZW.z, 3.0f);
    EXPECT_EQ(fromVec2ZW.w, 4.0f);

    const NVec3 fromVec2Only(NVec2(1, 2));
    const NVec3 fromVec2AndZ(NVec2(1, 2), 9);
    const NVec3 fromVec4(NVec4(1, 2, 3, 4));
    // Narrowing keeps the leading components and drops the rest; widening sets missing ones to
    // zero unless they are given.
    EXPECT_EQ(fromVec2Only.z, 0.0f);
    EXPECT_EQ(fromVec2AndZ.z, 9.0f);
    EXPECT_EQ(fromVec4.z, 3.0f);

    const NVec2 fromThree(NVec3(5, 6, 7));
    const NVec2 fromFour(NVec4(5, 6, 7, 8));
    EXPECT_EQ(fromThree.x, 5.0f);
    EXPECT_EQ(fromFour.y, 6.0f);
}

// ---- Builders -----------------------------------------------------------------

TEST(MathTest, RotationsTurnCounterClockwiseForColumnVectors)
{
    struct Case {
        const char* name;
        NMatrix rotation;
        NVec3 input;
        NVec3 expected;
    };
    const float quarter = Pi / 2;
    // The axis cases use lengths 3, 2 and 0.5, so these rows also show that MatrixRotationAxis
    // normalises its axis. A positive quarter turn takes x to y, y to z and z to x.
    const Case cases[] = {
        {"z", MatrixRotationZ(quarter), NVec3(1, 0, 0), NVec3(0, 1, 0)},
        {"x", MatrixRotationX(quarter), NVec3(0, 1, 0), NVec3(0, 0, 1)},
        {"y", MatrixRotationY(quarter), NVec3(0, 0, 1), NVec3(1, 0, 0)},
        {"axis z", MatrixRotationAxis(NVec3(0, 0, 3), quarter), NVec3(1, 0, 0), NVec3(0, 1, 0)},
        {"axis x", MatrixRotationAxis(NVec3(2, 0, 0), quarter), NVec3(0, 1, 0), NVec3(0, 0, 1)},
        {"axis y", MatrixRotationAxis(NVec3(0, 0.5f, 0), quarter), NVec3(0, 0, 1), NVec3(1, 0, 0)},
        // A third of a turn about (1, 1, 1) cycles the axes.
        {"diagonal", MatrixRotationAxis(NVec3(1, 1, 1), 2 * Pi / 3), NVec3(1, 0, 0), NVec3(0, 1, 0)},
    };
    for (const Case& c : cases) {
        // Names the failing case, since one loop covers every rotation.
        SCOPED_TRACE(c.name);
        ExpectVec3Near(TransformPoint(c.rotation, c.input), c.expected);
    }
}

TEST(MathTest, AxisRotationMatchesTheAxisBuilders)
{
    // A negative angle and one past a quarter turn are included, so sign and quadrant errors in
    // the sine terms show up.
    for (float angle : {0.3f, -1.2f, 2.5f}) {
        SCOPED_TRACE(angle);
        ExpectMatrixNear(MatrixRotationAxis(NVec3(0, 0, 2), angle), MatrixRotationZ(angle));
        ExpectMatrixNear(MatrixRotationAxis(NVec3(5, 0, 0), angle), MatrixRotationX(angle));
        ExpectMatrixNear(MatrixRotationAxis(NVec3(0, 1, 0), angle), MatrixRotationY(angle));

        // A zero axis normalises to zeros: only cos(angle) on the diagonal.
        const float c = std::cos(angle);
        // With a zero axis every term that multiplies an axis component vanishes, leaving
        // cos(angle) in elements 0, 5 and 10, zeros elsewhere and 1 in element 15.
        ExpectMatrixNear(MatrixRotationAxis(NVec3(0, 0, 0), angle),
                         FromElements({c, 0, 0, 0, 0, c, 0, 0, 0, 0, c, 0, 0, 0, 0, 1}));
    }
}

TEST(MathTest, BuildersWriteEveryElement)
{
    struct Case {
        const char* name;
        NMatrix actual;
        NMatrix expected;
    };
    // r makes (r, r, 0) a unit vector along the xy diagonal.
    const float r = 1.0f / std::sqrt(2.0f);
    // From these cases, the projection is the identity minus n * n transposed, and the reflection
    // subtracts twice that. For n = (r, r, 0): 1 - 0.5 = 0.5 and -0.5 for the projection, 1 - 2 *
    // 0.5 = 0 and -1 for the reflection. MatrixFromAxes writes the axes as rows 0 to 2.
    const Case cases[] = {
        {"identity", MatrixIdentity(), FromElements({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"scale", MatrixScale(NVec3(2, 3, 4)), FromElements({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1})},
        {"uniform", MatrixScaleUniform(5), FromElements({5, 0, 0, 0, 0, 5, 0, 0, 0, 0, 5, 0, 0, 0, 0, 1})},
        {"translation", MatrixTranslation(NVec3(5, 6, 7)),
         FromElements({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1})},
        {"axes", MatrixFromAxes(NVec3(1, 2, 3), NVec3(4, 5, 6), NVec3(7, 8, 9)),
         FromElements({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1})},
        {"plane z", MatrixPlaneProjection(NVec3(0, 0, 1)),
         FromElements({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
        {"plane diagonal", MatrixPlaneProjection(NVec3(r, r, 0)),
         FromElements({0.5f, -0.5f, 0, 0, -0.5f, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"reflection x", MatrixReflection(NVec3(1, 0, 0)),
         FromElements({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"reflection diagonal", MatrixReflection(NVec3(r, r, 0)),
         FromElements({0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectMatrixNear(c.actual, c.expected);
    }

    NVec3 a;
    NVec3 b;
    NVec3 c;
    // MatrixGetAxes undoes MatrixFromAxes: it returns the first three elements of rows 0, 1 and 2
    // of Sample.
    MatrixGetAxes(Sample(), a, b, c);
    ExpectVec3Near(a, NVec3(2, 1, 0), 0.0f);
    ExpectVec3Near(b, NVec3(-1, 4, 2), 0.0f);
    ExpectVec3Near(c, NVec3(0, 1, 5), 0.0f);
}

// ---- Products, inverse, arithmetic -------------------------------------------

TEST(MathTest, MultiplyIsRowByColumn)
{
    // Trace: (a * b)[0] = a0 * b0 + a1 * b4 = 1 + 2 * 3 = 7. (b * a)[0] = b0 * a0 + b1 * a4 = 1.
    // (b * a)[5] = b4 * a1 + b5 * a5 = 3 * 2 + 1 = 7.
    NMatrix a = MatrixIdentity();
    a.m[1] = 2; // row 0, column 1
    NMatrix b = MatrixIdentity();
    b.m[4] = 3; // row 1, column 0
    EXPECT_FLOAT_EQ(MatrixMultiply(a, b).m[0], 7.0f); // 1 * 1 + 2 * 3
    EXPECT_FLOAT_EQ(MatrixMultiply(b, a).m[0], 1.0f);
    EXPECT_FLOAT_EQ(MatrixMultiply(b, a).m[5], 7.0f);

    // For column vectors a * b applies b first.
    const NMatrix rotation = MatrixRotationZ(0.7f);
    const NMatrix scale = MatrixScale(NVec3(2, 3, 4));
    const NVec3 p(1, -2, 0.5f);
    // The composite applies the scale first and then the rotation.
    ExpectVec3Near(TransformPoint(MatrixMultiply(rotation, scale), p),
                   TransformPoint(rotation, TransformPoint(scale, p)));

    // operator* matches MatrixMultiply, and *= multiplies on the right (product = product *
    // rotation).
    ExpectMatrixNear(Sample() * MatrixIdentity(), Sample(), 0.0f);
    NMatrix product = Sample();
    product *= rotation;
    ExpectMatrixNear(product, MatrixMultiply(Sample(), rotation), 0.0f);
    NMatrix copy;
    // MatrixCopy takes the destination first.
    MatrixCopy(copy, Sample());
    ExpectMatrixNear(copy, Sample(), 0.0f);
}

TEST(MathTest, InverseDeterminantAndTranspose)
{
    const NMatrix sample = Sample();
    // Elimination in float may round, hence 1e-4 rather than exact equality.
    EXPECT_NEAR(MatrixDeterminant(sample), 52.0f, 1e-4f);
    EXPECT_FLOAT_EQ(MatrixDeterminant(MatrixScale(NVec3(2, 3, 4))), 24.0f);
    // The cofactor of the scale matrix diag(2, 3, 4, 1) at (0, 0) is the minor 3 * 4 * 1 = 12.
    EXPECT_FLOAT_EQ(MatrixCofactor(MatrixScale(NVec3(2, 3, 4)), 0, 0), 12.0f);
    // Odd row + column: the minor (its determinant is -17) changes sign.
    EXPECT_FLOAT_EQ(MatrixCofactor(sample, 0, 1), 17.0f);

    // Both orders are checked, so a left inverse that is not also a right inverse would fail.
    ExpectMatrixNear(MatrixMultiply(sample, MatrixInverse(sample)), MatrixIdentity());
    ExpectMatrixNear(MatrixMultiply(MatrixInverse(sample), sample), MatrixIdentity());

    // A rotation is orthonormal, so its inverse equals its transpose; the axis (1, 2, 3) is not
    // unit length and is normalised by the builder.
    const NMatrix rotation = MatrixRotationAxis(NVec3(1, 2, 3), 0.9f);
    ExpectMatrixNear(MatrixInverse(rotation), MatrixTranspose(rotation));

    const NMatrix transposed = MatrixTranspose(sample);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Element (row, column) of the transpose is element (column, row) of the original,
            // read through the 4 * row + column indexing.
            EXPECT_EQ(transposed.m[4 * row + column], sample.m[4 * column + row]);
        }
    }
}

TEST(MathTest, ElementwiseArithmetic)
{
    const NMatrix sample = Sample();
    const NMatrix identity = MatrixIdentity();
    NMatrix expectedSum = sample;
    // Indices 0, 5, 10 and 15 are the diagonal, where the identity holds its ones.
    for (int i : {0, 5, 10, 15}) {
        expectedSum.m[i] += 1;
    }
    ExpectMatrixNear(sample + identity, expectedSum, 0.0f);
    ExpectMatrixNear(expectedSum - identity, sample, 0.0f);
    NMatrix inPlace = sample;
    inPlace += identity;
    inPlace -= sample;
    ExpectMatrixNear(inPlace, identity, 0.0f);

    const NMatrix doubled = sample * 2.0f;
    const NMatrix quartered = sample / 4.0f;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(doubled.m[i], sample.m[i] * 2.0f);
        // Dividing by 4 must equal multiplying by 0.25 bit for bit; both are exact power-of-two
        // scalings.
        EXPECT_EQ(quartered.m[i], sample.m[i] * 0.25f);
    }
    NMatrix scaled = sample;
    scaled *= 3.0f;
    scaled /= 3.0f;
    // Multiplying by 3 and dividing by 3 can round, so this comparison uses the default tolerance.
    ExpectMatrixNear(scaled, sample);
}

// ---- Projection and view -----------------------------------------------------

// Row vector (p, 1) times the matrix, as the renderer applies these builders.
NVec4 RowTimes(const NVec3& p, const NMatrix& m)
{
    // A row vector times m equals the transpose of m times the column vector, so these builders
    // are read in the row-vector form.
    return TransformVec4(MatrixTranspose(m), NVec4(p, 1.0f));
}

TEST(MathTest, PerspectiveMapsNearToZeroAndFarToOne)
{
    const float nearZ = 0.5f;
    const float farZ = 100.0f;
    // From this test, the arguments are the vertical field of view, aspect, near, far and the
    // minimum aspect (1 here, which the aspect 2 exceeds).
    const NMatrix projection = MatrixPerspective(Pi / 2, 2.0f, nearZ, farZ, 1.0f);
    // m0 is m5 divided by the aspect: 1 / 2 = 0.5.
    EXPECT_NEAR(projection.m[5], 1.0f, Tolerance); // 1 / tan(45 degrees)
    EXPECT_NEAR(projection.m[0], 0.5f, Tolerance);
    // m11 = -1 with m15 = 0 makes the row-vector w equal -z, so for z = -0.5 the divide is by 0.5.
    EXPECT_EQ(projection.m[11], -1.0f);
    EXPECT_EQ(projection.m[15], 0.0f);

    const NVec4 atNear = RowTimes(NVec3(0, 0, -nearZ), projection);
    const NVec4 atFar = RowTimes(NVec3(0, 0, -farZ), projection);
    // After the divide by w, view depth -near maps to 0 and -far to 1, which is a 0 to 1 depth
    // range rather than -1 to 1.
    EXPECT_NEAR(atNear.z / atNear.w, 0.0f, Tolerance);
    EXPECT_NEAR(atFar.z / atFar.w, 1.0f, Tolerance);
}

TEST(MathTest, PerspectiveBelowMinimumAspectKeepsTheHorizontalView)
{
    const float fovY = 1.0f;
    const NMatrix wide = MatrixPerspective(fovY, 1.5f, 1, 10, 1.5f);
    // Worked: at the minimum aspect 1.5, m5 = 1 / tan(0.5) ≈ 1.830 and m0 ≈ 1.830 / 1.5 ≈ 1.220.
    // At aspect 1 the horizontal 1.220 is kept and m5 becomes 1.220 * 1, so the vertical view
    // widens.
    const NMatrix narrow = MatrixPerspective(fovY, 1.0f, 1, 10, 1.5f);
    // Same horizontal scale as at the minimum aspect; the vertical view widens.
    EXPECT_NEAR(narrow.m[0], wide.m[0], Tolerance);
    EXPECT_NEAR(narrow.m[5], narrow.m[0] * 1.0f, Tolerance);
    EXPECT_LT(narrow.m[5], wide.m[5]);

    // -1 as the minimum always keeps the vertical view.
    const NMatrix kept = MatrixPerspective(fovY, 1.0f, 1, 10, -1.0f);
    // With -1 the aspect 1 is never below the minimum, so m5 stays 1 / tan(0.5) as in the wide
    // case.
    EXPECT_NEAR(kept.m[5], wide.m[5], Tolerance);
}

TEST(MathTest, OrthoMapsTheBoxToClipSpace)
{
    // From the cases, x -2 to 6 maps to -1 to 1, y 1 to 5 maps to -1 to 1, and view z -1 to -11
    // maps to 0 to 1. The middle (2, 3, -6) lands at (0, 0, 0.5).
    const NMatrix ortho = MatrixOrtho(-2, 6, 5, 1, 1, 11);
    struct Case {
        NVec3 point;
        NVec3 expected;
    };
    const Case cases[] = {
        {NVec3(-2, 1, -1), NVec3(-1, -1, 0)},
        {NVec3(6, 5, -11), NVec3(1, 1, 1)},
        {NVec3(2, 3, -6), NVec3(0, 0, 0.5f)},
    };
    for (const Case& c : cases) {
        const NVec4 clip = RowTimes(c.point, ortho);
        ExpectVec3Near(NVec3(clip), c.expected);
        // There is no perspective term, so w stays exactly 1 and no divide is needed.
        EXPECT_EQ(clip.w, 1.0f);
    }
}

TEST(MathTest, LookAtMovesTheEyeToTheOriginLookingDownMinusZ)
{
    const NVec3 eye(3, -4, 7);
    const NVec3 forward(0, 1, 0);
    const NVec3 right(1, 0, 0);
    const NVec3 up(0, 0, 1);
    const NMatrix view = MatrixLookAt(eye, forward, right, up);
    // Column 3 is (0, 0, 0, 1), so under RowTimes the view keeps w at 1.
    EXPECT_EQ(view.m[3], 0.0f);
    EXPECT_EQ(view.m[7], 0.0f);
    EXPECT_EQ(view.m[11], 0.0f);
    EXPECT_EQ(view.m[15], 1.0f);

    struct Case {
        NVec3 offset;
        NVec3 expected;
    };
    const Case cases[] = {
        {NVec3(0, 0, 0), NVec3(0, 0, 0)},
        {forward, NVec3(0, 0, -1)},
        {up, NVec3(0, 1, 0)},
        // Column 0 is the negated second vector.
        {right, NVec3(-1, 0, 0)},
    };
    for (const Case& c : cases) {
        // Each point is the eye plus an offset, so the eye itself must land on the origin and each
        // basis vector on its view axis.
        const NVec3 world(eye.x + c.offset.x, eye.y + c.offset.y, eye.z + c.offset.z);
        ExpectVec3Near(NVec3(RowTimes(world, view)), c.expected);
    }
}

// ---- Quaternions -------------------------------------------------------------

TEST(MathTest, QuaternionConstructionAndProducts)
{
    // h = sqrt(0.5) is both cos and sin of a quarter of Pi, giving w = cos(angle / 2) and the unit
    // axis scaled by sin(angle / 2). The axis (0, 0, 2) is normalised first; a zero axis leaves
    // the vector part zero while w still holds the cosine.
    const float h = std::sqrt(0.5f);
    ExpectQuaternionNear(NQuaternion(NVec3(0, 0, 2), Pi / 2), NQuaternion(h, NVec3(0, 0, h)));
    ExpectQuaternionNear(NQuaternion(NVec3(0, 0, 0), Pi / 2), NQuaternion(h, NVec3(0, 0, 0)));
    // The three-float form takes x, y and z and derives w = sqrt(1 - 0.36) = 0.8. For (1, 1, 0)
    // the root is sqrt(-1), so w is NaN.
    ExpectQuaternionNear(NQuaternion(0.6f, 0.0f, 0.0f), NQuaternion(0.8f, NVec3(0.6f, 0, 0)));
    EXPECT_TRUE(std::isnan(NQuaternion(1.0f, 1.0f, 0.0f).w));

    const NQuaternion i(0, NVec3(1, 0, 0));
    const NQuaternion j(0, NVec3(0, 1, 0));
    const NQuaternion k(0, NVec3(0, 0, 1));
    // The Hamilton rules: i * j = k, j * i = -k, i * i = -1 and j * k = i; order matters.
    ExpectQuaternionNear(i * j, k, 0.0f);
    ExpectQuaternionNear(j * i, NQuaternion(0, NVec3(0, 0, -1)), 0.0f);
    ExpectQuaternionNear(i * i, NQuaternion(-1, NVec3(0, 0, 0)), 0.0f);
    NQuaternion product = j;
    product *= k;
    ExpectQuaternionNear(product, i, 0.0f);

    const NQuaternion q(1, NVec3(2, 3, 4));
    ExpectQuaternionNear(q.GetConjugate(), NQuaternion(1, NVec3(-2, -3, -4)), 0.0f);
    // Divided by the length, not its square: the inverse of unit quaternions only.
    ExpectQuaternionNear(NQuaternion(2, NVec3(0, 0, 0)).GetInverse(), NQuaternion(1, NVec3(0, 0, 0)));
    NQuaternion unit = q;
    unit.Normalize();
    // This holds only after Normalize: with length 1, dividing by the length and by its square
    // agree, so the product is the identity, which NQuaternion() builds.
    ExpectQuaternionNear(unit * unit.GetInverse(), NQuaternion());

    NQuaternion zero(0, NVec3(0, 0, 0));
    // Normalising the zero quaternion leaves zeros rather than dividing by zero into NaN.
    zero.Normalize();
    ExpectQuaternionNear(zero, NQuaternion(0, NVec3(0, 0, 0)), 0.0f);
}

TEST(MathTest, QuaternionMatrixRoundTrip)
{
    struct Case {
        const char* name;
        NMatrix rotation;
    };
    // The half turns have trace -1, which forces the branches that take the root from the largest
    // diagonal element; the oblique one covers two equal elements.
    const Case cases[] = {
        {"identity", MatrixIdentity()},
        {"about z", MatrixRotationZ(0.8f)},
        {"about x", MatrixRotationX(-2.0f)},
        {"about y", MatrixRotationY(1.1f)},
        {"oblique", MatrixRotationAxis(NVec3(1, -2, 0.5f), 2.4f)},
        // Trace -1: the diagonal branches, one per largest element.
        {"half turn x", MatrixRotationX(Pi)},
        {"half turn y", MatrixRotationY(Pi)},
        {"half turn z", MatrixRotationZ(Pi)},
        {"half turn oblique", MatrixRotationAxis(NVec3(1, 1, 0), Pi)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NQuaternion q(c.rotation);
        // The round trip goes through square roots, hence 2e-5. ToMatrix(true) gives the
        // transposed layout of the same rotation.
        ExpectMatrixNear(q.ToMatrix(false), c.rotation, 2e-5f);
        ExpectMatrixNear(q.ToMatrix(true), MatrixTranspose(c.rotation), 2e-5f);
    }

    // The half turn about x takes the m0 branch: x is the root term.
    const NQuaternion halfX(MatrixRotationX(Pi));
    // A half turn about x is the quaternion (0, 1, 0, 0).
    EXPECT_NEAR(halfX.x, 1.0f, Tolerance);
    EXPECT_NEAR(halfX.w, 0.0f, Tolerance);

    // Axis-angle agrees with the matrix builders.
    NQuaternion aboutZ(NVec3(0, 0, 1), 0.6f);
    // A quaternion built from axis and angle produces the same matrix as MatrixRotationZ, so the
    // two share one sign convention.
    ExpectMatrixNear(aboutZ.ToMatrix(false), MatrixRotationZ(0.6f));
}

TEST(MathTest, ToMatrixNormalisesInPlace)
{
    NQuaternion q(2, NVec3(0, 0, 2));
    const NMatrix rotation = q.ToMatrix(false);
    const float h = std::sqrt(0.5f);
    // ToMatrix normalises q itself: (2, 0, 0, 2) becomes (h, 0, 0, h), a quarter turn about z.
    ExpectQuaternionNear(q, NQuaternion(h, NVec3(0, 0, h)));
    ExpectMatrixNear(rotation, MatrixRotationZ(Pi / 2));

    NQuaternion zero(0, NVec3(0, 0, 0));
    const NMatrix fromZero = zero.ToMatrix(false);
    // A zero quaternion yields the identity matrix exactly, not NaNs.
    ExpectMatrixNear(fromZero, MatrixIdentity(), 0.0f);

    // The axes are the columns of the rotation.
    NQuaternion turn(NVec3(0, 0, 4), Pi / 2);
    NVec3 xAxis;
    NVec3 yAxis;
    NVec3 zAxis;
    turn.GetAxes(xAxis, yAxis, zAxis);
    // For a quarter turn about z, column 0 (the image of x) is (0, 1, 0) and column 1 is (-1, 0,
    // 0); the axis length 4 is normalised away.
    ExpectVec3Near(xAxis, NVec3(0, 1, 0));
    ExpectVec3Near(yAxis, NVec3(-1, 0, 0));
    ExpectVec3Near(zAxis, NVec3(0, 0, 1));
    NQuaternion scaled(3, NVec3(0, 0, 0));
    ExpectVec3Near(scaled.GetAxisX(), NVec3(1, 0, 0));
    // GetAxisX normalises too, so w = 3 becomes 1.
    EXPECT_NEAR(scaled.w, 1.0f, Tolerance);
}

TEST(MathTest, Slerp)
{
    const NQuaternion start;
    const NQuaternion quarterZ(NVec3(0, 0, 1), Pi / 2);
    // t = 0 and t = 1 return the ends, and the midpoint is the rotation by half the angle, Pi / 4
    // about z.
    ExpectQuaternionNear(Slerp(start, quarterZ, 0.0f), start);
    ExpectQuaternionNear(Slerp(start, quarterZ, 1.0f), quarterZ);
    ExpectQuaternionNear(Slerp(start, quarterZ, 0.5f), NQuaternion(NVec3(0, 0, 1), Pi / 4));

    // The shorter arc: q and -q are the same rotation, so the result is -q
    // at every t.
    const NQuaternion q(NVec3(1, 2, 3), 1.3f);
    const NQuaternion negated(-q.w, NVec3(-q.x, -q.y, -q.z));
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        SCOPED_TRACE(t);
        // Even at t = 0 the result is the negated quaternion rather than q, so component-wise
        // checks see the sign flip.
        ExpectQuaternionNear(Slerp(q, negated, t), negated);
    }

    // Nearly equal inputs return the first one untouched, whatever t.
    const NQuaternion nearly(q.w * (1 + 1e-6f), NVec3(q.x, q.y, q.z * (1 - 1e-6f)));
    const NQuaternion same = Slerp(q, nearly, 0.9f);
    EXPECT_EQ(same.w, q.w);
    EXPECT_EQ(same.z, q.z);
}

// ---- Text --------------------------------------------------------------------

TEST(MathTest, ParseVec4)
{
    struct Case {
        const char* text;
        NVec4 expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // From the cases: numbers are split by single spaces, a comma or tab ends the parse, a
    // trailing space is harmless, text that is not a number reads as 0 and the parse goes on, at
    // most four values are kept, and out-of-range values become infinities.
    const Case cases[] = {
        {"1 2", NVec4(1, 2, 0, 0)},
        {"1  2   3 4 5", NVec4(1, 2, 3, 4)},
        // A leading blank reads the first number twice; stored values rely on it.
        {" 1 2", NVec4(1, 1, 2, 0)},
        {"1,2", NVec4(1, 0, 0, 0)},
        {"0.5 -2.25 1e2 .5", NVec4(0.5f, -2.25f, 100, 0.5f)},
        {"1 2 ", NVec4(1, 2, 0, 0)},
        {"x 3", NVec4(0, 3, 0, 0)},
        {"1\t2", NVec4(1, 0, 0, 0)},
        {"", NVec4(0, 0, 0, 0)},
        {"1e300 -1e300 2", NVec4(inf, -inf, 2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const NVec4 v = ParseVec4(c.text);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.z, c.expected.z);
        EXPECT_EQ(v.w, c.expected.w);
    }
    // A null pointer gives zeros, and the NString overload parses the same way.
    const NVec4 fromNull = ParseVec4(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.x, 0.0f);
    const NVec4 fromString = ParseVec4(NString("4 5 6 7"));
    EXPECT_EQ(fromString.w, 7.0f);
}

TEST(Clamp01, LimitsToZeroToOneAndReadsNaNAsZero)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct {
        float in;
        float out;
    } cases[] = {
        {-2.0f, 0.0f}, {-0.0f, 0.0f}, {0.0f, 0.0f},  {0.25f, 0.25f},
        {1.0f, 1.0f},  {1.5f, 1.0f},  {kInf, 1.0f},  {-kInf, 0.0f},
        // 0 / 0: a phase or a fade of no length counts as the start.
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ compares with ==, so a result of -0.0f would also pass the zero cases; the
        // infinities clamp like any other out-of-range value.
        EXPECT_EQ(Clamp01(c.in), c.out) << "in " << c.in;
    }
}

} // namespace
