// Small vector, matrix and angle helpers shared by the cameras and the units.
#include "engine/math/MathUtil.h"

#include "platform/math/VectorMath.h"

#include <algorithm>
#include <cmath>

using platform::Matrix;
using platform::Vec3;

namespace {

// Turns the pair (u, w) by angle a in its own plane, u towards w.
void RotatePair(float& u, float& w, float a) {
    float c = std::cos(a), s = std::sin(a);
    float turnedU = u * c - w * s;
    float turnedW = u * s + w * c;
    u = turnedU;
    w = turnedW;
}

} // namespace

Vec3& RotateVectorZ(Vec3& v, float a) {
    RotatePair(v.x, v.y, a);
    return v;
}

Vec3& RotateVectorX(Vec3& v, float a) {
    RotatePair(v.z, v.y, a);
    return v;
}

Vec3& RotateVectorY(Vec3& v, float a) {
    RotatePair(v.x, v.z, a);
    return v;
}

Vec3& MatrixPosition(Matrix& m) {
    return *reinterpret_cast<Vec3*>(&m.m[3][0]);
}

const Vec3& MatrixPosition(const Matrix& m) {
    return *reinterpret_cast<const Vec3*>(&m.m[3][0]);
}

Vec3& GetMatrixPosition(Vec3& out, const Matrix& m) {
    out = {m.m[3][0], m.m[3][1], m.m[3][2]};
    return out;
}

float AngleBetween(const Vec3& a, const Vec3& b) {
    return std::acos(std::clamp(platform::Dot(a, b), -1.0f, 1.0f));
}

float SignedAngleXY(const Vec3& a, const Vec3& b) {
    float angle = AngleBetween(a, b);
    return a.x * b.y - a.y * b.x < 0.0f ? -angle : angle;
}

float PitchAngle(const Vec3& v) {
    return std::asin(std::clamp(v.z, -1.0f, 1.0f));
}

bool IsNearZero(const Vec3& v) {
    auto near = [](float f) { return f > -0.00001f && f < 0.00001f; };
    return near(v.x) && near(v.y) && near(v.z);
}

Matrix& MatrixRotateZ(Matrix& m, float a) {
    m = m * platform::RotationZ(a);
    return m;
}

Matrix& MatrixTranslate(Matrix& m, float x, float y, float z) {
    m = m * platform::Translation(x, y, z);
    return m;
}

Matrix& MatrixScale(Matrix& m, float x, float y, float z) {
    m = m * platform::Scaling(x, y, z);
    return m;
}

namespace {

// Up to this many turns an angle is wrapped by adding or subtracting whole turns one at a time, which gives
// exactly the values callers have always seen; beyond it (where adding a turn may no longer change the float
// at all) the remainder is taken directly, so the wrapping always ends.
constexpr float kStepwiseTurns = 1024.0f;

} // namespace

float AngleDifference(float a, float b) {
    if (std::isinf(a) || std::isinf(b)) {
        return 0.0f;
    }
    auto wrap = [](float v) {
        if (std::fabs(v) > 360.0f * kStepwiseTurns) {
            v = std::fmod(v, 360.0f);
        }
        while (v >= 360.0f) {
            v -= 360.0f;
        }
        while (v < 0.0f) {
            v += 360.0f;
        }
        // A tiny negative remainder plus 360 can round up to 360 itself.
        return v >= 360.0f ? 0.0f : v;
    };
    float d = wrap(a) - wrap(b);
    if (d > 180.0f) {
        return d - 360.0f;
    }
    if (d < -180.0f) {
        return d + 360.0f;
    }
    return d;
}

float WrapAngle(float a) {
    if (std::isinf(a)) {
        return 0.0f;
    }
    if (std::fabs(a) > kTwoPi * kStepwiseTurns) {
        float r = std::fmod(a, kTwoPi);
        // A positive whole number of turns ends on a full turn, as the stepwise loop does.
        a = (r == 0.0f && a > 0.0f) ? kTwoPi : r;
    }
    while (a < 0.0f) {
        a += kTwoPi;
    }
    while (a > kTwoPi) {
        a -= kTwoPi;
    }
    return a;
}
