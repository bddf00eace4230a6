#pragma once
// Rotation quaternion (scalar part first) with matrix conversions and slerp.

#include "engine/foundation/Matrix.h"
#include "engine/foundation/Vector.h"

class NQuaternion {
public:
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // The identity rotation.
    constexpr NQuaternion() = default;
    // Rotation about the axis (normalised first; a zero axis gives a zero
    // vector part) by the angle in radians.
    NQuaternion(const NVec3& axis, float angle);
    constexpr NQuaternion(float w_, const NVec3& v) : w(w_), x(v.x), y(v.y), z(v.z) {}
    // Unit quaternion from its vector part: w = sqrt(1 - x^2 - y^2 - z^2),
    // undefined (NaN) when the vector part is longer than 1.
    NQuaternion(float x_, float y_, float z_);
    // The rotation held in elements 0..10 of a column-convention matrix.
    explicit NQuaternion(const NMatrix& m);

    // Unit length in place; a zero quaternion stays zero.
    void Normalize();

    // Hamilton product this x other.
    NQuaternion operator*(const NQuaternion& other) const;
    NQuaternion& operator*=(const NQuaternion& other);

    NQuaternion GetConjugate() const;
    // Conjugate over the length (not its square): the inverse of a unit
    // quaternion only. Undefined for a zero quaternion.
    NQuaternion GetInverse() const;

    // Normalises this quaternion in place, then returns its rotation matrix
    // (transposed false: the layout TransformPoint expects).
    NMatrix ToMatrix(bool transposed);
    // The images of the unit x, y and z axes (normalises in place).
    void GetAxes(NVec3& xAxis, NVec3& yAxis, NVec3& zAxis);
    NVec3 GetAxisX();
};

// Spherical interpolation along the shorter arc; the result is not
// normalised. Near-equal inputs return q1 unchanged.
NQuaternion Slerp(NQuaternion q1, NQuaternion q2, float t);
