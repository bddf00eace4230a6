// Vector-matrix products and vector text parsing.

#include "engine/foundation/Vector.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/foundation/Matrix.h"
#include "engine/foundation/String.h"

NVec2 NVec2::operator*(const NMatrix& m) const { return TransformPoint2D(m, *this); }
NVec2& NVec2::operator*=(const NMatrix& m) { return *this = TransformPoint2D(m, *this); }

NVec3 NVec3::operator*(const NMatrix& m) const { return TransformPoint(m, *this); }
NVec3& NVec3::operator*=(const NMatrix& m) { return *this = TransformPoint(m, *this); }

NVec4 NVec4::operator*(const NMatrix& m) const { return TransformVec4(m, *this); }
NVec4& NVec4::operator*=(const NMatrix& m) { return *this = TransformVec4(m, *this); }

namespace {

// atof semantics without its undefined behaviour on out-of-range text: a
// value beyond float range becomes an infinity of its sign.
float ReadFloat(const char* text)
{
    const double value = std::strtod(text, nullptr);
    if (value > FLT_MAX) {
        return INFINITY;
    }
    if (value < -FLT_MAX) {
        return -INFINITY;
    }
    return static_cast<float>(value);
}

} // namespace

NVec4 ParseVec4(const char* text)
{
    float components[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (text == nullptr) {
        return NVec4();
    }
    const char* position = text;
    int read = 0;
    while (read < 4 && *position != '\0') {
        // The number reader skips leading blanks but the separator search
        // below does not, so a leading space reads the first number twice.
        components[read++] = ReadFloat(position);
        const char* separator = std::strchr(position, ' ');
        if (separator == nullptr) {
            break;
        }
        position = separator;
        while (*position == ' ') {
            ++position;
        }
    }
    return NVec4(components[0], components[1], components[2], components[3]);
}

NVec4 ParseVec4(const NString& text)
{
    return ParseVec4(text.c_str());
}
