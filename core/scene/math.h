// Row-vector math types of the engine: vectors multiply matrices from the left (v * M),
// translations sit in the last matrix row, and matrices are stored row by row.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

// The vector types start at zero and compare exactly, component by component. The index operators
// count from x and do not check the range, so i must stay below the number of components.
struct float2 {
    float x = 0, y = 0;
    constexpr float2() = default;
    constexpr float2(float x_, float y_) : x(x_), y(y_) {}
    constexpr bool operator==(const float2&) const = default;
    float& operator[](size_t i) { return (&x)[i]; }
    const float& operator[](size_t i) const { return (&x)[i]; }
};

struct float3 {
    float x = 0, y = 0, z = 0;
    constexpr float3() = default;
    constexpr float3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr bool operator==(const float3&) const = default;
    float& operator[](size_t i) { return (&x)[i]; }
    const float& operator[](size_t i) const { return (&x)[i]; }
};

struct float4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr float4() = default;
    constexpr float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr float4(const float3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    constexpr bool operator==(const float4&) const = default;
    float& operator[](size_t i) { return (&x)[i]; }
    const float& operator[](size_t i) const { return (&x)[i]; }
    constexpr float3 xyz() const { return {x, y, z}; }
};

// m[row][col]; a default matrix is all zero.
struct float4x4 {
    float m[4][4] = {};

    constexpr float4x4() = default;
    constexpr float4x4(float m00, float m01, float m02, float m03,
                       float m10, float m11, float m12, float m13,
                       float m20, float m21, float m22, float m23,
                       float m30, float m31, float m32, float m33)
        : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {}

    float* operator[](size_t row) { return m[row]; }
    const float* operator[](size_t row) const { return m[row]; }
    // Sixteen floats, row after row; a translation is found at elements 12, 13 and 14.
    const float* data() const { return &m[0][0]; }
    float* data() { return &m[0][0]; }
    // Exact comparison without tolerance: 0 equals -0, and a matrix that holds a NaN does not
    // equal even itself.
    bool operator==(const float4x4& o) const {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (m[r][c] != o.m[r][c]) return false;
        return true;
    }

    // Needed wherever a neutral transform is meant, because a default matrix is zero and collapses
    // whatever it multiplies.
    static constexpr float4x4 Identity() {
        return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    }
    static constexpr float4x4 Translation(float x, float y, float z) {
        // The offset is scaled by the vector's w: the point (1, 2, 3, 1) moved by (10, 0, 0)
        // becomes (11, 2, 3, 1), while a direction with w = 0 stays as it is.
        return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    }
    static constexpr float4x4 Translation(const float3& t) { return Translation(t.x, t.y, t.z); }
    static constexpr float4x4 Scale(float x, float y, float z) {
        return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
    }
    static constexpr float4x4 Scale(const float3& s) { return Scale(s.x, s.y, s.z); }
    // Rotations by an angle in radians; with row vectors these turn counter-clockwise
    // when looking down the axis towards the origin in a left-handed frame.
    static float4x4 RotationX(float a) {
        // A quarter turn takes +y to +z: (0, 1, 0) picks out the second row, which is then (0, 1,
        // 0 * 0 + 1) in its y and z places swapped, that is (0, 0, 1).
        const float c = std::cos(a), s = std::sin(a);
        return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    }
    static float4x4 RotationY(float a) {
        // A quarter turn takes +z to +x and +x to -z. The minus sign sits in the first row here,
        // unlike in the other two rotations, which keeps the cyclic order of the axes.
        const float c = std::cos(a), s = std::sin(a);
        return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    }
    static float4x4 RotationZ(float a) {
        // A quarter turn takes +x to +y, as the first row (c, s, 0, 0) shows with c = 0 and s = 1.
        const float c = std::cos(a), s = std::sin(a);
        return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    }

    // For a pure rotation this is also the inverse, without the cost of Inverse; with scale or
    // translation in the matrix it is not.
    constexpr float4x4 Transpose() const {
        float4x4 t;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) t.m[r][c] = m[c][r];
        return t;
    }
    float Determinant() const;
    // Inverse by cofactors; a singular matrix gives the all-zero matrix.
    float4x4 Inverse() const;
};

// The sizes leave no room for padding, so arrays of these types are unbroken runs of floats.
static_assert(sizeof(float2) == 8);
static_assert(sizeof(float3) == 12);
static_assert(sizeof(float4) == 16);
static_assert(sizeof(float4x4) == 64);

constexpr float kPi = 3.14159265358979323846f;
constexpr float DegToRad(float deg) { return deg * kPi / 180.0f; }

// --- float2 ---
constexpr float2 operator+(float2 a, float2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr float2 operator-(float2 a, float2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr float2 operator*(float2 a, float s) { return {a.x * s, a.y * s}; }

// --- float3 ---
constexpr float3 operator+(float3 a, float3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr float3 operator-(float3 a, float3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr float3 operator-(float3 a) { return {-a.x, -a.y, -a.z}; }
constexpr float3 operator*(float3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr float3 operator*(float s, float3 a) { return a * s; }
// Multiplies component by component, as for a scale or a colour; dot gives the scalar product.
constexpr float3 operator*(float3 a, float3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
constexpr float3 operator/(float3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
constexpr float3& operator+=(float3& a, float3 b) { return a = a + b; }
constexpr float3& operator-=(float3& a, float3 b) { return a = a - b; }
constexpr float3& operator*=(float3& a, float s) { return a = a * s; }
constexpr float dot(float3 a, float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the arguments matters: x cross y is (0, 0, 1), y cross x is (0, 0, -1). The length
// is the area of the parallelogram between a and b.
constexpr float3 cross(float3 a, float3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(float3 a) { return std::sqrt(dot(a, a)); }
// A zero vector stays zero instead of becoming NaN.
inline float3 normalize(float3 a) {
    // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A vector so short that its squares
    // underflow to 0, such as (1e-30, 0, 0), also gives zero, as does one with a NaN, since l > 0
    // is then false.
    const float l = length(a);
    return l > 0 ? a / l : float3{};
}
// A double as float, with values beyond the float range made infinities instead of left to an
// undefined conversion.
inline float NarrowToFloat(double v) {
    constexpr float kMax = std::numeric_limits<float>::max(), kInf = std::numeric_limits<float>::infinity();
    // A NaN fails both comparisons and goes through the cast as a NaN.
    if (v > kMax) return kInf;
    if (v < -kMax) return -kInf;
    return static_cast<float>(v);
}

inline bool isfinite(float3 a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// --- float4 ---
constexpr float4 operator+(float4 a, float4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr float4 operator-(float4 a, float4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr float4 operator*(float4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
// Includes w, so for points with w = 1 the result is 1 more than that of the float3 version.
constexpr float dot(float4 a, float4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// --- matrices ---
constexpr float4x4 operator*(const float4x4& a, const float4x4& b) {
    // With row vectors the left factor acts first: v * (a * b) is (v * a) * b. Scale by 2 times a
    // translation of 1 along x takes x = 1 to 3; the other order takes it to 4.
    float4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}
constexpr float4 operator*(const float4& v, const float4x4& m) {
    float4 r;
    // Component j is v against column j, so the last row, the translation, counts w times.
    for (int j = 0; j < 4; ++j) r[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + v.w * m.m[3][j];
    return r;
}
// Transforms a point (w = 1) without the perspective divide.
constexpr float3 TransformPoint(const float3& p, const float4x4& m) { return (float4{p, 1} * m).xyz(); }
// With w = 0 the last row drops out, so translation has no effect. The result is not normalized,
// and under uneven scale a surface normal needs the inverse transpose instead.
constexpr float3 TransformDirection(const float3& d, const float4x4& m) { return (float4{d, 0} * m).xyz(); }
