// Rotation quaternion (w, x, y, z).

#include "engine/foundation/Quaternion.h"

#include <algorithm>
#include <cmath>

// Each component is scaled by the sine of half the angle, and w is the cosine of half the angle.
// For example, axis (0,0,2) and angle pi give length 2, inverse 0.5 and halfSin 1, so the result
// is w ≈ 0 and z = 1.
NQuaternion::NQuaternion(const NVec3& axis, float angle)
{
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
    const float halfSin = std::sin(angle / 2.0f);
    w = std::cos(angle / 2.0f);
    x = axis.x * inverse * halfSin;
    y = axis.y * inverse * halfSin;
    z = axis.z * inverse * halfSin;
}

NQuaternion::NQuaternion(float x_, float y_, float z_)
    : w(std::sqrt(1.0f - x_ * x_ - y_ * y_ - z_ * z_)), x(x_), y(y_), z(z_)
{
}

NQuaternion::NQuaternion(const NMatrix& matrix)
{
    const float* m = matrix.m;
    // For a unit rotation, the diagonal sum is 4w² - 1, so 1 + trace is 4w², and halfRoot of it
    // gives |w|. For the identity matrix: trace 3, s = 0.5 * sqrt(4) = 1, k = 0.25, every
    // difference is 0, so the result is (1,0,0,0).
    const float trace = m[0] + m[5] + m[10];
    // The square root is taken in double and then narrowed back to float.
    const auto halfRoot = [](float value) { return static_cast<float>(0.5 * std::sqrt(static_cast<double>(value))); };
    // Take the root of the largest of w, x, y, z for precision.
    if (1.0f + trace > 0.0001f) {
        // The 0.0001 threshold keeps s away from zero, so k = 0.25 / s stays finite. Below it, the
        // branch picks whichever of x, y, z has the largest diagonal term.
        const float s = halfRoot(1.0f + trace);
        const float k = 0.25f / s;
        w = s;
        x = (m[9] - m[6]) * k;
        y = (m[2] - m[8]) * k;
        z = (m[4] - m[1]) * k;
    } else if (m[0] >= m[5] && m[0] >= m[10]) {
        // Here 1 + m0 - m5 - m10 equals 4x², so s is |x|, and the other three components come from
        // sums and differences of mirrored off-diagonal pairs, scaled by 1 / (4x).
        const float s = halfRoot(1.0f + m[0] - m[5] - m[10]);
        const float k = 0.25f / s;
        x = s;
        y = (m[4] + m[1]) * k;
        z = (m[2] + m[8]) * k;
        w = (m[9] - m[6]) * k;
    } else if (m[5] >= m[0] && m[5] >= m[10]) {
        const float s = halfRoot(1.0f - m[0] + m[5] - m[10]);
        const float k = 0.25f / s;
        x = (m[4] + m[1]) * k;
        y = s;
        z = (m[9] + m[6]) * k;
        w = (m[2] - m[8]) * k;
    } else {
        const float s = halfRoot(1.0f - m[0] - m[5] + m[10]);
        const float k = 0.25f / s;
        x = (m[2] + m[8]) * k;
        y = (m[9] + m[6]) * k;
        z = s;
        w = (m[4] - m[1]) * k;
    }
}

void NQuaternion::Normalize()
{
    const float length = std::sqrt(w * w + x * x + y * y + z * z);
    const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
    w *= inverse;
    x *= inverse;
    y *= inverse;
    z *= inverse;
}

NQuaternion NQuaternion::operator*(const NQuaternion& o) const
{
    NQuaternion result;
    // The scalar part is the product of the scalars minus the dot product of the vector parts. The
    // vector part is w·o.v + o.w·v plus the cross product v × o.v, so swapping the operands
    // changes the result.
    result.w = w * o.w - x * o.x - y * o.y - z * o.z;
    result.x = w * o.x + x * o.w + y * o.z - z * o.y;
    result.y = w * o.y - x * o.z + y * o.w + z * o.x;
    result.z = w * o.z + x * o.y - y * o.x + z * o.w;
    return result;
}

NQuaternion& NQuaternion::operator*=(const NQuaternion& other)
{
    return *this = *this * other;
}

NQuaternion NQuaternion::GetConjugate() const
{
    // Only the vector part is negated, so for a unit quaternion this is the opposite rotation.
    return NQuaternion(w, NVec3(-x, -y, -z));
}

NQuaternion NQuaternion::GetInverse() const
{
    const float length = std::sqrt(w * w + x * x + y * y + z * z);
    return NQuaternion(w / length, NVec3(-x / length, -y / length, -z / length));
}

NMatrix NQuaternion::ToMatrix(bool transposed)
{
    // Normalising happens in place, so calling this on a non-unit quaternion leaves it rescaled.
    Normalize();
    NMatrix result;
    result.m[0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    result.m[5] = 1.0f - 2.0f * x * x - 2.0f * z * z;
    result.m[10] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    const float xy = 2.0f * x * y;
    const float xz = 2.0f * x * z;
    const float yz = 2.0f * y * z;
    const float wx = 2.0f * w * x;
    const float wy = 2.0f * w * y;
    const float wz = 2.0f * w * z;
    // Flipping the sign of every w term swaps each mirrored off-diagonal pair (1 with 4, 2 with 8,
    // 6 with 9), which gives the same matrix transposed. For example, w = z = √½ gives wz = 1, so
    // m1 = -1 and m4 = 1 when not transposed.
    const float sign = transposed ? -1.0f : 1.0f;
    result.m[1] = xy - sign * wz;
    result.m[2] = xz + sign * wy;
    result.m[4] = xy + sign * wz;
    result.m[6] = yz - sign * wx;
    result.m[8] = xz - sign * wy;
    result.m[9] = yz + sign * wx;
    // The translation and projective parts are zero and m15 is 1, so the matrix is a pure
    // rotation.
    result.m[3] = result.m[7] = result.m[11] = 0.0f;
    result.m[12] = result.m[13] = result.m[14] = 0.0f;
    result.m[15] = 1.0f;
    return result;
}

void NQuaternion::GetAxes(NVec3& xAxis, NVec3& yAxis, NVec3& zAxis)
{
    // Each axis is the corresponding unit vector pushed through the rotation matrix, which is the
    // matching basis column of that matrix.
    const NMatrix rotation = ToMatrix(false);
    xAxis = TransformPoint(rotation, NVec3(1.0f, 0.0f, 0.0f));
    yAxis = TransformPoint(rotation, NVec3(0.0f, 1.0f, 0.0f));
    zAxis = TransformPoint(rotation, NVec3(0.0f, 0.0f, 1.0f));
}

NVec3 NQuaternion::GetAxisX()
{
    // All three axes are computed and two are thrown away; this also normalises the quaternion in
    // place through ToMatrix.
    NVec3 xAxis;
    NVec3 yAxis;
    NVec3 zAxis;
    GetAxes(xAxis, yAxis, zAxis);
    return xAxis;
}

NQuaternion Slerp(NQuaternion q1, NQuaternion q2, float t)
{
    const float a[4] = {q1.w, q1.x, q1.y, q1.z};
    const float b[4] = {q2.w, q2.x, q2.y, q2.z};
    bool nearlyEqual = true;
    // The tolerance is relative to the smaller magnitude of each pair. A component that is 0 in
    // either input must therefore match exactly, while 1.0 against 1.000005 counts as equal.
    for (int i = 0; i < 4 && nearlyEqual; ++i) {
        nearlyEqual = std::fabs(a[i] - b[i]) <= std::min(std::fabs(a[i]), std::fabs(b[i])) * 0.00001f;
    }
    if (nearlyEqual) {
        return q1;
    }

    // q and -q are the same rotation. A negative dot product means the arc between them is longer
    // than a quarter turn, so one input is flipped.
    float d = q1.w * q2.w + q1.x * q2.x + q1.y * q2.y + q1.z * q2.z;
    if (d < 0.0f) {
        // Go the shorter way round.
        q1 = NQuaternion(-q1.w, NVec3(-q1.x, -q1.y, -q1.z));
        d = -d;
    }
    // The clamp keeps acos defined when rounding pushes d slightly above 1.
    const float theta = std::acos(std::min(d, 1.0f));
    const float s = std::sin(theta);
    float weightA;
    float weightB;
    // When sin θ is nearly zero, the weights become plain linear ones instead of dividing by it.
    // For example, with θ = pi/2 and t = 0.5, the spherical weights are sin(pi/4) ≈ 0.707 each.
    if (s < 0.00001f) {
        weightA = 1.0f - t;
        weightB = t;
    } else {
        weightA = std::sin((1.0f - t) * theta) / s;
        weightB = std::sin(t * theta) / s;
    }
    return NQuaternion(weightA * q1.w + weightB * q2.w,
                       NVec3(weightA * q1.x + weightB * q2.x,
                             weightA * q1.y + weightB * q2.y,
                             weightA * q1.z + weightB * q2.z));
}
