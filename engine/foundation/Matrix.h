#pragma once
// 4 x 4 float matrix and its builders.
//
// Layout: element (row r, column c) is m[4r + c].
// Vector products (TransformPoint*, TransformVec4, NVec* operator*) treat the
// vector as a column on the right: each result component is one row dotted
// with the vector, and TransformPoint translates by elements 3, 7 and 11.
// The translation, view and projection builders, however, write their
// translation and projection terms into the last row (elements 12-14) for the
// renderer, so TransformPoint does not apply them. Both conventions are
// relied on by callers and stored data; do not "fix" one to match the other.
// Angles are radians; a positive rotation turns counter-clockwise about its
// axis for column vectors.

#include "engine/foundation/Vector.h"

class NMatrix {
public:
    float m[16] = {1.0f, 0.0f, 0.0f, 0.0f,
                   0.0f, 1.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 1.0f, 0.0f,
                   0.0f, 0.0f, 0.0f, 1.0f};

    // Starts as the identity.
    constexpr NMatrix() = default;

    float& operator[](int index) { return m[index]; }
    float operator[](int index) const { return m[index]; }

    NMatrix operator+(const NMatrix& other) const;
    NMatrix operator-(const NMatrix& other) const;
    NMatrix& operator+=(const NMatrix& other);
    NMatrix& operator-=(const NMatrix& other);

    // MatrixMultiply(*this, other).
    NMatrix operator*(const NMatrix& other) const;
    NMatrix& operator*=(const NMatrix& other);

    NMatrix operator*(float scale) const;
    NMatrix operator/(float divisor) const;
    NMatrix& operator*=(float scale);
    NMatrix& operator/=(float divisor);
};

// ---- Products ---------------------------------------------------------------

// Row-by-column product: result(r, c) = sum over k of a(r, k) * b(k, c).
NMatrix MatrixMultiply(const NMatrix& a, const NMatrix& b);
void MatrixCopy(NMatrix& destination, const NMatrix& source);

// (m0 x + m1 y + m2 + m3, m4 x + m5 y + m6 + m7): z taken as 1.
NVec2 TransformPoint2D(const NMatrix& m, const NVec2& point);
// Rows 0-2 against (x, y, z, 1); no division by w, elements 12-14 unused.
NVec3 TransformPoint(const NMatrix& m, const NVec3& point);
// Component i = row i dotted with (x, y, z, w).
NVec4 TransformVec4(const NMatrix& m, const NVec4& vector);

// ---- Builders (each writes all 16 elements) ----------------------------------

NMatrix MatrixIdentity();
NMatrix MatrixScale(const NVec3& scale);
NMatrix MatrixScaleUniform(float scale);
// Identity with the translation in elements 12, 13, 14.
NMatrix MatrixTranslation(const NVec3& translation);
NMatrix MatrixRotationX(float angle);
NMatrix MatrixRotationY(float angle);
NMatrix MatrixRotationZ(float angle);
// The axis is normalised first; a zero axis leaves cos(angle) on the diagonal.
NMatrix MatrixRotationAxis(const NVec3& axis, float angle);
// Rows 0-2 are a, b, c with w 0; row 3 is (0, 0, 0, 1).
NMatrix MatrixFromAxes(const NVec3& a, const NVec3& b, const NVec3& c);
// Upper 3 x 3 = I - n n^T: removes the component along a unit n.
NMatrix MatrixPlaneProjection(const NVec3& normal);
// Upper 3 x 3 = I - 2 n n^T.
NMatrix MatrixReflection(const NVec3& normal);
// Viewing along -z, depth 0 at the near plane and 1 at the far plane. Below
// minAspect the horizontal field of view of minAspect is kept instead of the
// vertical one (pass -1 to always keep the vertical one).
NMatrix MatrixPerspective(float fovY, float aspect, float nearZ, float farZ, float minAspect);
NMatrix MatrixOrtho(float left, float right, float top, float bottom, float nearZ, float farZ);
// View matrix from a camera's position and its three orientation vectors,
// used as given (no cross products, no normalisation).
NMatrix MatrixLookAt(const NVec3& eye, const NVec3& a, const NVec3& b, const NVec3& c);

// ---- Queries -----------------------------------------------------------------

// a, b, c = the x, y, z of rows 0, 1, 2.
void MatrixGetAxes(const NMatrix& m, NVec3& a, NVec3& b, NVec3& c);
NMatrix MatrixTranspose(const NMatrix& m);
// (-1)^(row + column) times the minor without that row and column (0..3 each).
float MatrixCofactor(const NMatrix& m, int row, int column);
float MatrixDeterminant(const NMatrix& m);
// Adjugate over determinant. A singular matrix is not detected: its inverse
// holds infinite or undefined elements.
NMatrix MatrixInverse(const NMatrix& m);
