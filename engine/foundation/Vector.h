#pragma once
// 2-, 3- and 4-component float vectors: plain values, no shared state.
// Products with an NMatrix treat the vector as a column on the right of the
// matrix (see Matrix.h for the element layout).

class NMatrix;
class NString;
class NVec3;
class NVec4;

class NVec2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr NVec2() = default;
    constexpr NVec2(float x_, float y_) : x(x_), y(y_) {}
    explicit NVec2(const NVec3& v);
    explicit NVec2(const NVec4& v);

    // Elements 2 and 6 of the matrix are added as if z were 1.
    NVec2 operator*(const NMatrix& m) const;
    NVec2& operator*=(const NMatrix& m);
};

class NVec3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr NVec3() = default;
    constexpr NVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit constexpr NVec3(const NVec2& v) : x(v.x), y(v.y), z(0.0f) {}
    constexpr NVec3(const NVec2& v, float z_) : x(v.x), y(v.y), z(z_) {}
    explicit NVec3(const NVec4& v);

    // Rows 0-2 against (x, y, z, 1): elements 3, 7 and 11 translate.
    NVec3 operator*(const NMatrix& m) const;
    NVec3& operator*=(const NMatrix& m);
};

class NVec4 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr NVec4() = default;
    constexpr NVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit constexpr NVec4(const NVec2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}
    constexpr NVec4(const NVec2& v, float z_, float w_) : x(v.x), y(v.y), z(z_), w(w_) {}
    explicit constexpr NVec4(const NVec3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
    constexpr NVec4(const NVec3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    // Component i is the dot product of matrix row i with (x, y, z, w).
    NVec4 operator*(const NMatrix& m) const;
    NVec4& operator*=(const NMatrix& m);
};

inline NVec2::NVec2(const NVec3& v) : x(v.x), y(v.y) {}
inline NVec2::NVec2(const NVec4& v) : x(v.x), y(v.y) {}
inline NVec3::NVec3(const NVec4& v) : x(v.x), y(v.y), z(v.z) {}

// Up to four numbers separated by spaces (byte 32 only); missing components
// are 0. A text that starts with a space yields its first number twice:
// stored definition values rely on that reading, so it stays.
NVec4 ParseVec4(const char* text);
NVec4 ParseVec4(const NString& text);
