// Vector, matrix, quaternion and plane operations in the row-vector convention.
#include "platform/math/VectorMath.h"

#include <cmath>
#include <cstring>

namespace platform {

float Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(const Vec3& v) {
    return std::sqrt(Dot(v, v));
}

float LengthSq(const Vec3& v) {
    return Dot(v, v);
}

Vec3 Normalized(const Vec3& v) {
    float length = Length(v);
    if (!(length > 0.0f) || !std::isfinite(1.0f / length)) {
        return {};
    }
    return v * (1.0f / length);
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}

float Dot(const Vec4& a, const Vec4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Vec4 Transform4(const Vec4& v, const Matrix& m) {
    Vec4 r;
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
    r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
    return r;
}

Vec4 Transform4(const Vec3& v, const Matrix& m) {
    return Transform4(Vec4{v.x, v.y, v.z, 1.0f}, m);
}

Vec3 TransformPoint(const Vec3& v, const Matrix& m) {
    Vec4 r = Transform4(v, m);
    if (r.w == 0.0f) {
        return {r.x, r.y, r.z};
    }
    float inv = 1.0f / r.w;
    return {r.x * inv, r.y * inv, r.z * inv};
}

Vec3 TransformDirection(const Vec3& v, const Matrix& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

Matrix operator*(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

Matrix Transposed(const Matrix& m) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = m.m[j][i];
        }
    }
    return r;
}

namespace {

// The adjugate (transposed cofactor matrix) of m, with the determinant; computed from 2 x 2 minors.
float Adjugate(const Matrix& in, Matrix* adj) {
    const float(*m)[4] = in.m;
    float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (adj) {
        float(*r)[4] = adj->m;
        r[0][0] = m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3;
        r[0][1] = -m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3;
        r[0][2] = m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3;
        r[0][3] = -m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3;
        r[1][0] = -m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1;
        r[1][1] = m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1;
        r[1][2] = -m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1;
        r[1][3] = m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1;
        r[2][0] = m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0;
        r[2][1] = -m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0;
        r[2][2] = m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0;
        r[2][3] = -m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0;
        r[3][0] = -m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0;
        r[3][1] = m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0;
        r[3][2] = -m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0;
        r[3][3] = m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0;
    }
    return det;
}

} // namespace

float Determinant(const Matrix& m) {
    return Adjugate(m, nullptr);
}

bool Invert(const Matrix& m, Matrix& out, float* determinant) {
    Matrix adj;
    float det = Adjugate(m, &adj);
    if (determinant) {
        *determinant = det;
    }
    if (det == 0.0f || !std::isfinite(1.0f / det)) {
        return false;
    }
    float inv = 1.0f / det;
    for (auto& row : adj.m) {
        for (float& v : row) {
            v *= inv;
        }
    }
    out = adj;
    return true;
}

Matrix Translation(float x, float y, float z) {
    Matrix r;
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix Scaling(float x, float y, float z) {
    Matrix r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

namespace {

// A rotation by angle about one axis: row i turns towards row j.
Matrix AxisRotation(int i, int j, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    Matrix r;
    r.m[i][i] = c;
    r.m[i][j] = s;
    r.m[j][i] = -s;
    r.m[j][j] = c;
    return r;
}

} // namespace

Matrix RotationX(float angle) {
    return AxisRotation(1, 2, angle);
}

Matrix RotationY(float angle) {
    return AxisRotation(2, 0, angle);
}

Matrix RotationZ(float angle) {
    return AxisRotation(0, 1, angle);
}

Matrix RotationAxis(const Vec3& axis, float angle) {
    Vec3 n = Normalized(axis);
    if (n == Vec3{}) {
        return Matrix{};
    }
    float c = std::cos(angle), s = std::sin(angle), k = 1.0f - c;
    Matrix r;
    r.m[0][0] = k * n.x * n.x + c;
    r.m[0][1] = k * n.x * n.y + s * n.z;
    r.m[0][2] = k * n.x * n.z - s * n.y;
    r.m[1][0] = k * n.x * n.y - s * n.z;
    r.m[1][1] = k * n.y * n.y + c;
    r.m[1][2] = k * n.y * n.z + s * n.x;
    r.m[2][0] = k * n.x * n.z + s * n.y;
    r.m[2][1] = k * n.y * n.z - s * n.x;
    r.m[2][2] = k * n.z * n.z + c;
    return r;
}

Matrix RotationYawPitchRoll(float yaw, float pitch, float roll) {
    return RotationZ(roll) * RotationX(pitch) * RotationY(yaw);
}

Matrix LookAtRH(const Vec3& eye, const Vec3& at, const Vec3& up) {
    Vec3 back = Normalized(eye - at);
    Vec3 side = Normalized(Cross(up, back));
    Vec3 trueUp = Cross(back, side);
    Matrix r;
    r.m[0][0] = side.x;
    r.m[1][0] = side.y;
    r.m[2][0] = side.z;
    r.m[0][1] = trueUp.x;
    r.m[1][1] = trueUp.y;
    r.m[2][1] = trueUp.z;
    r.m[0][2] = back.x;
    r.m[1][2] = back.y;
    r.m[2][2] = back.z;
    r.m[3][0] = -Dot(side, eye);
    r.m[3][1] = -Dot(trueUp, eye);
    r.m[3][2] = -Dot(back, eye);
    return r;
}

Matrix PerspectiveFovRH(float fovY, float aspect, float nearZ, float farZ) {
    float c = std::cos(fovY * 0.5f) / std::sin(fovY * 0.5f);
    Matrix r;
    std::memset(r.m, 0, sizeof r.m);
    r.m[0][0] = c / aspect;
    r.m[1][1] = c;
    r.m[2][2] = farZ / (nearZ - farZ);
    r.m[2][3] = -1.0f;
    r.m[3][2] = nearZ * r.m[2][2];
    return r;
}

Quat operator*(const Quat& a, const Quat& b) {
    // The rotation a followed by b, matching RotationQuat(a) x RotationQuat(b).
    return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y, b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
            b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

float Dot(const Quat& a, const Quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Quat Normalized(const Quat& q) {
    float length = std::sqrt(Dot(q, q));
    if (!(length > 0.0f) || !std::isfinite(1.0f / length)) {
        return {};
    }
    float inv = 1.0f / length;
    return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

Quat QuatFromAxisAngle(const Vec3& axis, float angle) {
    Vec3 n = Normalized(axis);
    float s = std::sin(angle * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f)};
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    float c = Dot(a, b);
    float sign = c >= 0.0f ? 1.0f : -1.0f;
    c *= sign;
    float w0 = 1.0f - t, w1 = t;
    if (1.0f - c > 0.00001f) {
        float w = std::atan2(std::sqrt(1.0f - c * c), c);
        float s = std::sin(w);
        w0 = std::sin((1.0f - t) * w) / s;
        w1 = std::sin(t * w) / s;
    }
    w1 *= sign;
    return {w0 * a.x + w1 * b.x, w0 * a.y + w1 * b.y, w0 * a.z + w1 * b.z, w0 * a.w + w1 * b.w};
}

Matrix RotationQuat(const Quat& q) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix r;
    r.m[0][0] = 1.0f - 2.0f * (yy + zz);
    r.m[0][1] = 2.0f * (xy + wz);
    r.m[0][2] = 2.0f * (xz - wy);
    r.m[1][0] = 2.0f * (xy - wz);
    r.m[1][1] = 1.0f - 2.0f * (xx + zz);
    r.m[1][2] = 2.0f * (yz + wx);
    r.m[2][0] = 2.0f * (xz + wy);
    r.m[2][1] = 2.0f * (yz - wx);
    r.m[2][2] = 1.0f - 2.0f * (xx + yy);
    return r;
}

Quat QuatFromMatrix(const Matrix& in) {
    const float(*m)[4] = in.m;
    float trace = m[0][0] + m[1][1] + m[2][2];
    Quat q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        q.x = (m[1][2] - m[2][1]) / s;
        q.y = (m[2][0] - m[0][2]) / s;
        q.z = (m[0][1] - m[1][0]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
        q.w = (m[1][2] - m[2][1]) / s;
        q.x = 0.25f * s;
        q.y = (m[0][1] + m[1][0]) / s;
        q.z = (m[2][0] + m[0][2]) / s;
    } else if (m[1][1] > m[2][2]) {
        float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
        q.w = (m[2][0] - m[0][2]) / s;
        q.x = (m[0][1] + m[1][0]) / s;
        q.y = 0.25f * s;
        q.z = (m[1][2] + m[2][1]) / s;
    } else {
        float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
        q.w = (m[0][1] - m[1][0]) / s;
        q.x = (m[2][0] + m[0][2]) / s;
        q.y = (m[1][2] + m[2][1]) / s;
        q.z = 0.25f * s;
    }
    return Normalized(q);
}

Plane PlaneFromPoints(const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 n = Normalized(Cross(b - a, c - a));
    return {n.x, n.y, n.z, -Dot(n, a)};
}

Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal) {
    return {normal.x, normal.y, normal.z, -Dot(normal, point)};
}

float PlaneDistance(const Plane& p, const Vec3& v) {
    return p.a * v.x + p.b * v.y + p.c * v.z + p.d;
}

Plane Normalized(const Plane& p) {
    float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (!(length > 0.0f)) {
        return p;
    }
    float inv = 1.0f / length;
    return {p.a * inv, p.b * inv, p.c * inv, p.d * inv};
}

void ComputeBoundingSphere(const void* points, size_t count, size_t stride, Vec3& centre, float& radius) {
    centre = {};
    radius = 0.0f;
    if (!points || count == 0) {
        return;
    }
    auto at = [&](size_t i) {
        Vec3 v;
        std::memcpy(&v.x, static_cast<const unsigned char*>(points) + i * stride, 3 * sizeof(float));
        return v;
    };
    Vec3 sum;
    for (size_t i = 0; i < count; ++i) {
        sum += at(i);
    }
    centre = sum * (1.0f / static_cast<float>(count));
    float best = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        float d = LengthSq(at(i) - centre);
        if (d > best) {
            best = d;
        }
    }
    radius = std::sqrt(best);
}

} // namespace platform
