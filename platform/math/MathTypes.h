// The plain value types of 3D math shared by the devices and the engine: vectors, quaternions, planes and
// 4 x 4 matrices. Matrices are row-major and used with row vectors (a point is p x M, translation in
// row 4), as the game's formulas are written. The operations live in platform/math/VectorMath.h.
#pragma once

#include <cstdint>

namespace platform {

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(const Vec3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vec3& o) const = default;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

// a x + b y + c z + d = 0
struct Plane {
    float a = 0, b = 0, c = 0, d = 0;
};

struct Matrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    static constexpr Matrix Identity() { return Matrix{}; }
};

// A colour as four floats (red, green, blue, alpha), as materials and lights take it.
struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};

// A colour packed as 0xAARRGGBB.
using Argb = uint32_t;

} // namespace platform
