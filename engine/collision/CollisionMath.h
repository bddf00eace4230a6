#pragma once
// Float vector arithmetic for the collision code. Everything stays in single
// precision: the narrow phase and the responses are pinned to float results,
// so no double literal or double function may creep in here.

#include <cmath>

#include "engine/foundation/Vector.h"

namespace collision {

inline NVec3 Add(const NVec3& a, const NVec3& b) { return NVec3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline NVec3 Sub(const NVec3& a, const NVec3& b) { return NVec3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline NVec3 Scale(const NVec3& a, float s) { return NVec3(a.x * s, a.y * s, a.z * s); }
inline NVec3 MulPerAxis(const NVec3& a, const NVec3& b) { return NVec3(a.x * b.x, a.y * b.y, a.z * b.z); }
inline float Dot(const NVec3& a, const NVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float LengthSquared(const NVec3& a) { return Dot(a, a); }

inline NVec3 Cross(const NVec3& a, const NVec3& b)
{
    return NVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A reciprocal length that is not finite counts as 0, so a zero (or
// overflowing) vector gives the zero vector instead of NaNs.
inline float ReciprocalLengthOrZero(const NVec3& a)
{
    const float reciprocal = 1.0f / sqrtf(LengthSquared(a));
    return std::isfinite(reciprocal) ? reciprocal : 0.0f;
}

inline NVec3 NormalizeOrZero(const NVec3& a) { return Scale(a, ReciprocalLengthOrZero(a)); }

inline float SmallestComponent(const NVec3& a)
{
    const float smaller = a.x < a.y ? a.x : a.y;
    return smaller < a.z ? smaller : a.z;
}

}  // namespace collision
