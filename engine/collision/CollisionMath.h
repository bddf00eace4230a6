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

// The part of v along axis; all of v for a zero axis.
inline NVec3 PartAlong(const NVec3& v, const NVec3& axis)
{
    const float axisLengthSquared = LengthSquared(axis);
    return axisLengthSquared > 0.0f ? Scale(axis, Dot(v, axis) / axisLengthSquared) : v;
}

// What a slide keeps: kept (the motion along the contact plane) blended
// toward full by the two slide factors, separately across up (horizontal)
// and along it (vertical). Factors of 0 give kept, of 1 give full.
inline NVec3 BlendSlideFactors(const NVec3& kept, const NVec3& full, const NVec3& up, float horizontal,
                               float vertical)
{
    const NVec3 keptUp = PartAlong(kept, up);
    const NVec3 fullUp = PartAlong(full, up);
    const NVec3 keptAcross = Sub(kept, keptUp);
    const NVec3 fullAcross = Sub(full, fullUp);
    return Add(Add(Add(keptAcross, Scale(Sub(fullAcross, keptAcross), horizontal)), keptUp),
               Scale(Sub(fullUp, keptUp), vertical));
}

inline float SmallestComponent(const NVec3& a)
{
    const float smaller = a.x < a.y ? a.x : a.y;
    return smaller < a.z ? smaller : a.z;
}

}  // namespace collision
