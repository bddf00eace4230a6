// 4 x 4 matrix operations. Element (row r, column c) is m[4r + c].

#include "engine/foundation/Matrix.h"

#include <cmath>

namespace {

// Unit vector, or zeros for a zero vector (its reciprocal length counts as 0).
NVec3 NormalizedOrZero(const NVec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Each component is scaled by the reciprocal length, so (3, 0, 4) has length 5 and gives (0.6,
    // 0, 0.8).
    const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
    return NVec3(v.x * inverse, v.y * inverse, v.z * inverse);
}

NMatrix ZeroMatrix()
{
    // Every element is set explicitly, so the result does not depend on what NMatrix's default
    // constructor leaves.
    NMatrix result;
    for (float& element : result.m) {
        element = 0.0f;
    }
    return result;
}

// Upper 3 x 3 = I - factor * n n^T, m15 = 1.
NMatrix IdentityMinusOuter(const NVec3& n, float factor)
{
    const float v[3] = {n.x, n.y, n.z};
    NMatrix result = ZeroMatrix();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // n is not normalized here, so callers must pass a unit normal. With n = (0, 0, 1),
            // element 10 is 1 - factor: 0 for factor 1 (z flattened) and -1 for factor 2 (z
            // mirrored).
            result.m[4 * row + column] = (row == column ? 1.0f : 0.0f) - factor * v[row] * v[column];
        }
    }
    result.m[15] = 1.0f;
    return result;
}

} // namespace

// ---- Arithmetic --------------------------------------------------------------

NMatrix NMatrix::operator+(const NMatrix& other) const
{
    // Copies, then reuses the compound operator, so each element-wise rule lives in one place.
    NMatrix result = *this;
    return result += other;
}

NMatrix NMatrix::operator-(const NMatrix& other) const
{
    NMatrix result = *this;
    return result -= other;
}

NMatrix& NMatrix::operator+=(const NMatrix& other)
{
    for (int i = 0; i < 16; ++i) {
        m[i] += other.m[i];
    }
    return *this;
}

NMatrix& NMatrix::operator-=(const NMatrix& other)
{
    for (int i = 0; i < 16; ++i) {
        m[i] -= other.m[i];
    }
    return *this;
}

NMatrix NMatrix::operator*(const NMatrix& other) const { return MatrixMultiply(*this, other); }

// MatrixMultiply builds its product in a fresh local, so a *= a reads no half-written elements.
NMatrix& NMatrix::operator*=(const NMatrix& other) { return *this = MatrixMultiply(*this, other); }

NMatrix NMatrix::operator*(float scale) const
{
    NMatrix result = *this;
    return result *= scale;
}

NMatrix NMatrix::operator/(float divisor) const
{
    NMatrix result = *this;
    return result /= divisor;
}

NMatrix& NMatrix::operator*=(float scale)
{
    for (float& element : m) {
        element *= scale;
    }
    return *this;
}

NMatrix& NMatrix::operator/=(float divisor)
{
    // Multiplies by the reciprocal. A zero divisor makes it infinite, so elements become
    // infinities, or NaN where an element is 0.
    return *this *= 1.0f / divisor;
}

// ---- Products ----------------------------------------------------------------

NMatrix MatrixMultiply(const NMatrix& a, const NMatrix& b)
{
    NMatrix result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // Element (row, column) is row of a dotted with column of b, so b is applied first
                // to a column vector.
                sum += a.m[4 * row + k] * b.m[4 * k + column];
            }
            result.m[4 * row + column] = sum;
        }
    }
    return result;
}

void MatrixCopy(NMatrix& destination, const NMatrix& source)
{
    for (int i = 0; i < 16; ++i) {
        destination.m[i] = source.m[i];
    }
}

NVec2 TransformPoint2D(const NMatrix& m, const NVec2& p)
{
    // The point is taken as (x, y, 1, 1): the z column and the translation column are both added,
    // and rows 2 and 3 are ignored.
    return NVec2(m.m[0] * p.x + m.m[1] * p.y + m.m[2] + m.m[3],
                 m.m[4] * p.x + m.m[5] * p.y + m.m[6] + m.m[7]);
}

NVec3 TransformPoint(const NMatrix& m, const NVec3& p)
{
    // The point is a column vector with w = 1. The translation is read from column 3 (elements 3,
    // 7, 11), and there is no division by w.
    return NVec3(m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3],
                 m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7],
                 m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11]);
}

NVec4 TransformVec4(const NMatrix& m, const NVec4& v)
{
    return NVec4(m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z + m.m[3] * v.w,
                 m.m[4] * v.x + m.m[5] * v.y + m.m[6] * v.z + m.m[7] * v.w,
                 m.m[8] * v.x + m.m[9] * v.y + m.m[10] * v.z + m.m[11] * v.w,
                 m.m[12] * v.x + m.m[13] * v.y + m.m[14] * v.z + m.m[15] * v.w);
}

// ---- Builders ----------------------------------------------------------------

NMatrix MatrixIdentity()
{
    return NMatrix();
}

NMatrix MatrixScale(const NVec3& scale)
{
    NMatrix result = ZeroMatrix();
    // Diagonal elements 0, 5 and 10 carry the per-axis factors, and element 15 stays 1.
    result.m[0] = scale.x;
    result.m[5] = scale.y;
    result.m[10] = scale.z;
    result.m[15] = 1.0f;
    return result;
}

NMatrix MatrixScaleUniform(float scale)
{
    return MatrixScale(NVec3(scale, scale, scale));
}

NMatrix MatrixTranslation(const NVec3& translation)
{
    NMatrix result = MatrixIdentity();
    // The translation goes into row 3, elements 12 to 14, on top of MatrixIdentity.
    result.m[12] = translation.x;
    result.m[13] = translation.y;
    result.m[14] = translation.z;
    return result;
}

NMatrix MatrixRotationX(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    NMatrix result = ZeroMatrix();
    result.m[0] = 1.0f;
    // Traced through TransformPoint, (0, 1, 0) becomes (0, c, s), which is (0, 0, 1) at angle
    // pi/2.
    result.m[5] = c;
    result.m[6] = -s;
    result.m[9] = s;
    result.m[10] = c;
    result.m[15] = 1.0f;
    return result;
}

NMatrix MatrixRotationY(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    NMatrix result = ZeroMatrix();
    // Traced through TransformPoint, (1, 0, 0) becomes (c, 0, -s), which is (0, 0, -1) at angle
    // pi/2.
    result.m[0] = c;
    result.m[2] = s;
    result.m[5] = 1.0f;
    result.m[8] = -s;
    result.m[10] = c;
    result.m[15] = 1.0f;
    return result;
}

NMatrix MatrixRotationZ(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    NMatrix result = ZeroMatrix();
    // Traced through TransformPoint, (1, 0, 0) becomes (c, s, 0), which is (0, 1, 0) at angle
    // pi/2.
    result.m[0] = c;
    result.m[1] = -s;
    result.m[4] = s;
    result.m[5] = c;
    result.m[10] = 1.0f;
    result.m[15] = 1.0f;
    return result;
}

NMatrix MatrixRotationAxis(const NVec3& axis, float angle)
{
    // The axis length does not matter: axis (0, 0, 2) gives the same elements as MatrixRotationZ.
    // A zero axis gives zeros, leaving an upper 3 x 3 of c times the identity rather than a
    // rotation.
    const NVec3 n = NormalizedOrZero(axis);
    const float x = n.x;
    const float y = n.y;
    const float z = n.z;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    NMatrix result;
    result.m[0] = x * x * t + c;
    result.m[1] = x * y * t - z * s;
    result.m[2] = x * z * t + y * s;
    result.m[3] = 0.0f;
    result.m[4] = x * y * t + z * s;
    result.m[5] = y * y * t + c;
    result.m[6] = y * z * t - x * s;
    result.m[7] = 0.0f;
    result.m[8] = x * z * t - y * s;
    result.m[9] = y * z * t + x * s;
    result.m[10] = z * z * t + c;
    result.m[11] = 0.0f;
    result.m[12] = 0.0f;
    result.m[13] = 0.0f;
    result.m[14] = 0.0f;
    result.m[15] = 1.0f;
    return result;
}

NMatrix MatrixFromAxes(const NVec3& a, const NVec3& b, const NVec3& c)
{
    NMatrix result = ZeroMatrix();
    const NVec3* rows[3] = {&a, &b, &c};
    for (int row = 0; row < 3; ++row) {
        // a, b and c become rows 0 to 2 unchanged. They are neither normalized nor made
        // orthogonal, and MatrixGetAxes reads them back.
        result.m[4 * row + 0] = rows[row]->x;
        result.m[4 * row + 1] = rows[row]->y;
        result.m[4 * row + 2] = rows[row]->z;
    }
    result.m[15] = 1.0f;
    return result;
}

NMatrix MatrixPlaneProjection(const NVec3& normal)
{
    return IdentityMinusOuter(normal, 1.0f);
}

NMatrix MatrixReflection(const NVec3& normal)
{
    return IdentityMinusOuter(normal, 2.0f);
}

NMatrix MatrixPerspective(float fovY, float aspect, float nearZ, float farZ, float minAspect)
{
    const float halfFov = fovY / 2.0f;
    float xScale;
    float yScale;
    // With fovY = pi/2, yScale = 1 / tan(pi/4) = 1, and aspect 2 gives xScale 0.5.
    if (aspect >= minAspect) {
        yScale = static_cast<float>(1.0 / std::tan(static_cast<double>(halfFov)));
        xScale = yScale / aspect;
    } else {
        // Too narrow: keep the horizontal field of view of minAspect.
        const float fovX = static_cast<float>(
            2.0 * std::atan(static_cast<double>(minAspect) * std::tan(static_cast<double>(halfFov))));
        // Here xScale = 1 / (minAspect * tan(halfFov)). For fovY = pi/2, minAspect 1.5 and aspect
        // 1, both scales are 1/1.5, about 0.667, which widens the vertical view.
        xScale = 1.0f / std::tan(fovX / 2.0f);
        yScale = aspect * xScale;
    }
    NMatrix result = ZeroMatrix();
    result.m[0] = xScale;
    result.m[5] = yScale;
    // For nearZ 1 and farZ 100, elements 10 and 14 are both 100 / -99, about -1.0101.
    result.m[10] = farZ / (nearZ - farZ);
    result.m[11] = -1.0f;
    result.m[14] = nearZ * farZ / (nearZ - farZ);
    return result;
}

NMatrix MatrixOrtho(float left, float right, float top, float bottom, float nearZ, float farZ)
{
    NMatrix result = ZeroMatrix();
    result.m[0] = 2.0f / (right - left);
    result.m[5] = 2.0f / (top - bottom);
    result.m[10] = 1.0f / (nearZ - farZ);
    // Read with the translation in row 3, x = left gives 2·left/(right−left) +
    // (left+right)/(left−right) = −1, and x = right gives 1. y likewise maps top to 1 and bottom
    // to -1.
    result.m[12] = (left + right) / (left - right);
    result.m[13] = (top + bottom) / (bottom - top);
    // z = -nearZ maps to 0 and z = -farZ maps to 1.
    result.m[14] = nearZ / (nearZ - farZ);
    result.m[15] = 1.0f;
    return result;
}

NMatrix MatrixLookAt(const NVec3& eye, const NVec3& a, const NVec3& b, const NVec3& c)
{
    const auto dot = [](const NVec3& u, const NVec3& v) { return u.x * v.x + u.y * v.y + u.z * v.z; };
    NMatrix result;
    // Columns 0, 1, 2 = -b, c, -a.
    result.m[0] = -b.x;
    result.m[4] = -b.y;
    result.m[8] = -b.z;
    result.m[1] = c.x;
    result.m[5] = c.y;
    result.m[9] = c.z;
    result.m[2] = -a.x;
    result.m[6] = -a.y;
    result.m[10] = -a.z;
    result.m[3] = 0.0f;
    result.m[7] = 0.0f;
    result.m[11] = 0.0f;
    // Row 3 is minus eye dotted with each column. Multiplying the row vector (eye, 1) by this
    // matrix therefore gives 0 in every column, for example -b·eye + b·eye in column 0.
    result.m[12] = dot(b, eye);
    result.m[13] = -dot(c, eye);
    result.m[14] = dot(a, eye);
    result.m[15] = 1.0f;
    return result;
}

// ---- Queries -----------------------------------------------------------------

void MatrixGetAxes(const NMatrix& m, NVec3& a, NVec3& b, NVec3& c)
{
    a = NVec3(m.m[0], m.m[1], m.m[2]);
    b = NVec3(m.m[4], m.m[5], m.m[6]);
    c = NVec3(m.m[8], m.m[9], m.m[10]);
}

NMatrix MatrixTranspose(const NMatrix& m)
{
    NMatrix result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Writes into a separate result, so no element is overwritten before it is read.
            result.m[4 * row + column] = m.m[4 * column + row];
        }
    }
    return result;
}

float MatrixCofactor(const NMatrix& m, int row, int column)
{
    // A row or column outside 0 to 3 yields 0 instead of reading past the array.
    if (row < 0 || row > 3 || column < 0 || column > 3) {
        return 0.0f;
    }
    // The 3 x 3 minor without that row and column.
    float minor[9];
    int count = 0;
    for (int r = 0; r < 4; ++r) {
        if (r == row) {
            continue;
        }
        for (int c = 0; c < 4; ++c) {
            if (c != column) {
                minor[count++] = m.m[4 * r + c];
            }
        }
    }
    // The 3 x 3 determinant is expanded along the minor's first row. The sign then follows (row +
    // column): the identity's cofactor (0, 0) is 1 and its cofactor (0, 1) is 0.
    const float determinant = minor[0] * (minor[4] * minor[8] - minor[5] * minor[7])
                            - minor[1] * (minor[3] * minor[8] - minor[5] * minor[6])
                            + minor[2] * (minor[3] * minor[7] - minor[4] * minor[6]);
    return ((row + column) % 2 == 0) ? determinant : -determinant;
}

float MatrixDeterminant(const NMatrix& m)
{
    float determinant = 0.0f;
    for (int column = 0; column < 4; ++column) {
        // Laplace expansion along row 0 costs four cofactors of 3 x 3 minors.
        determinant += m.m[column] * MatrixCofactor(m, 0, column);
    }
    return determinant;
}

NMatrix MatrixInverse(const NMatrix& m)
{
    // A singular matrix makes this reciprocal infinite, so the result's elements come out infinite
    // or NaN.
    const float inverseDeterminant = 1.0f / MatrixDeterminant(m);
    NMatrix result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The cofactor indices are swapped, so this is the adjugate (transposed cofactors)
            // over the determinant. The identity maps to itself.
            result.m[4 * row + column] = MatrixCofactor(m, column, row) * inverseDeterminant;
        }
    }
    return result;
}
