#pragma once
// Clamp01: a value limited to 0..1. NaN gives 0: a ratio of two zeros (a
// phase of no length, a fade not yet timed) counts as the start, and nothing
// downstream (a colour byte, a blend, a ramp) ever sees NaN.
//
// Clamp: a value limited to low..high; NaN passes through unchanged.

inline float Clamp01(float value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

inline float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}
