// Vector, matrix, quaternion and plane operations: conventions, identities and degenerate inputs.
#include "platform/math/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace platform;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void ExpectNear(const Matrix& a, const Matrix& b, float eps = 1e-5f) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << "element " << i << "," << j;
        }
    }
}

Matrix SampleMatrix() {
    return Scaling(2, 3, 0.5f) * RotationAxis({1, 2, 3}, 0.7f) * Translation(10, -4, 7);
}

} // namespace

TEST(VectorMath, NormalizingTheZeroVectorGivesZero) {
    ExpectNear(Normalized(Vec3{0, 0, 0}), {0, 0, 0});
    ExpectNear(Normalized(Vec3{1e-30f, 0, 0}), {0, 0, 0});
    ExpectNear(Normalized(Vec3{3, 0, 4}), {0.6f, 0, 0.8f});
    Quat q = Normalized(Quat{0, 0, 0, 0});
    EXPECT_EQ(q.w, 1.0f);
}

TEST(VectorMath, CrossFollowsTheRightHand) {
    ExpectNear(Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
    ExpectNear(Cross({0, 1, 0}, {0, 0, 1}), {1, 0, 0});
    ExpectNear(Lerp({0, 0, 0}, {2, 4, 6}, 0.25f), {0.5f, 1, 1.5f});
    EXPECT_FLOAT_EQ(Length({2, 3, 6}), 7.0f);
}

TEST(VectorMath, RotationsTurnAxesWithRowVectors) {
    struct Case {
        Matrix m;
        Vec3 in, out;
    } cases[] = {
        {RotationZ(kPi / 2), {1, 0, 0}, {0, 1, 0}},
        {RotationX(kPi / 2), {0, 1, 0}, {0, 0, 1}},
        {RotationY(kPi / 2), {0, 0, 1}, {1, 0, 0}},
        {RotationAxis({0, 0, 5}, kPi / 2), {1, 0, 0}, {0, 1, 0}},
        {RotationAxis({1, 1, 1}, 2 * kPi / 3), {1, 0, 0}, {0, 1, 0}},
        {RotationAxis({0, 0, 0}, 1.0f), {1, 2, 3}, {1, 2, 3}},
        {Translation(1, 2, 3), {1, 1, 1}, {2, 3, 4}},
        {Scaling(2, 3, 4), {1, 1, 1}, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        ExpectNear(TransformPoint(c.in, c.m), c.out);
    }
    ExpectNear(TransformDirection({1, 1, 1}, Translation(5, 5, 5)), {1, 1, 1});
}

TEST(VectorMath, ProductAppliesTheLeftMatrixFirst) {
    Matrix m = RotationZ(kPi / 2) * Translation(10, 0, 0);
    ExpectNear(TransformPoint({1, 0, 0}, m), {10, 1, 0});
    Matrix n = Translation(10, 0, 0) * RotationZ(kPi / 2);
    ExpectNear(TransformPoint({1, 0, 0}, n), {0, 11, 0});
}

TEST(VectorMath, YawPitchRollIsRollThenPitchThenYaw) {
    float yaw = 0.3f, pitch = -0.8f, roll = 1.1f;
    ExpectNear(RotationYawPitchRoll(yaw, pitch, roll), RotationZ(roll) * RotationX(pitch) * RotationY(yaw));
}

TEST(VectorMath, InverseUndoesAndSingularIsRefused) {
    Matrix m = SampleMatrix();
    Matrix inv;
    float det = 0;
    ASSERT_TRUE(Invert(m, inv, &det));
    EXPECT_NEAR(det, 3.0f, 1e-4f);
    ExpectNear(m * inv, Matrix{}, 1e-5f);
    ExpectNear(inv * m, Matrix{}, 1e-5f);

    Matrix singular = Scaling(1, 0, 1);
    Matrix untouched = Translation(1, 2, 3);
    EXPECT_FALSE(Invert(singular, untouched, &det));
    EXPECT_EQ(det, 0.0f);
    ExpectNear(untouched, Translation(1, 2, 3));
}

TEST(VectorMath, TransposeAndDeterminant) {
    Matrix m = SampleMatrix();
    Matrix t = Transposed(m);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(t.m[i][j], m.m[j][i]);
        }
    }
    EXPECT_NEAR(Determinant(RotationAxis({3, -1, 2}, 2.0f)), 1.0f, 1e-5f);
}

TEST(VectorMath, LookAtPutsTheTargetOnTheNegativeZAxis) {
    Vec3 eye{100, 50, 20}, at{100, 150, 20}, up{0, 0, 1};
    Matrix view = LookAtRH(eye, at, up);
    ExpectNear(TransformPoint(eye, view), {0, 0, 0}, 1e-4f);
    ExpectNear(TransformPoint(at, view), {0, 0, -100}, 1e-4f);
    // Looking along +Y with Z up, +X is to the right and +Z is up in view space.
    ExpectNear(TransformPoint({101, 150, 20}, view), {1, 0, -100}, 1e-4f);
    ExpectNear(TransformPoint({100, 150, 21}, view), {0, 1, -100}, 1e-4f);
}

TEST(VectorMath, PerspectiveFor640By480) {
    float fov = kPi / 4, aspect = 640.0f / 480.0f, nearZ = 24, farZ = 40000;
    Matrix p = PerspectiveFovRH(fov, aspect, nearZ, farZ);
    float c = 1.0f / std::tan(fov / 2);
    Matrix expected;
    for (auto& row : expected.m) {
        for (float& v : row) {
            v = 0;
        }
    }
    expected.m[0][0] = c / aspect;
    expected.m[1][1] = c;
    expected.m[2][2] = farZ / (nearZ - farZ);
    expected.m[2][3] = -1;
    expected.m[3][2] = nearZ * farZ / (nearZ - farZ);
    ExpectNear(p, expected, 1e-4f);
    EXPECT_NEAR(p.m[0][0], 1.8106601f, 1e-5f);
    EXPECT_NEAR(p.m[1][1], 2.4142137f, 1e-5f);
    // The near plane maps to depth 0, the far plane to depth 1.
    EXPECT_NEAR(TransformPoint({0, 0, -nearZ}, p).z, 0.0f, 1e-5f);
    EXPECT_NEAR(TransformPoint({0, 0, -farZ}, p).z, 1.0f, 1e-5f);
}

TEST(VectorMath, QuaternionMatrixAgreesWithAxisRotation) {
    Vec3 axis = Normalized(Vec3{1, -2, 0.5f});
    for (float angle : {0.0f, 0.4f, 1.5f, 3.0f, -2.2f}) {
        Quat q = QuatFromAxisAngle(axis, angle);
        ExpectNear(RotationQuat(q), RotationAxis(axis, angle));
        Quat back = QuatFromMatrix(RotationQuat(q) * Translation(5, 6, 7));
        // q and -q are the same rotation.
        float s = Dot(back, q) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(back.x * s, q.x, 1e-5f);
        EXPECT_NEAR(back.y * s, q.y, 1e-5f);
        EXPECT_NEAR(back.z * s, q.z, 1e-5f);
        EXPECT_NEAR(back.w * s, q.w, 1e-5f);
    }
    Quat a = QuatFromAxisAngle({0, 0, 1}, 0.5f), b = QuatFromAxisAngle({1, 0, 0}, 0.9f);
    ExpectNear(RotationQuat(a * b), RotationQuat(a) * RotationQuat(b));
}

TEST(VectorMath, SlerpTakesTheShorterArc) {
    Quat a = QuatFromAxisAngle({0, 0, 1}, 0.0f);
    Quat b = QuatFromAxisAngle({0, 0, 1}, kPi / 2);
    Quat mid = Slerp(a, b, 0.5f);
    ExpectNear(TransformPoint({1, 0, 0}, RotationQuat(mid)), {std::sqrt(0.5f), std::sqrt(0.5f), 0});
    // The same end rotation written as -b: the result turns the same short way.
    Quat negB{-b.x, -b.y, -b.z, -b.w};
    ExpectNear(TransformPoint({1, 0, 0}, RotationQuat(Slerp(a, negB, 0.5f))),
               {std::sqrt(0.5f), std::sqrt(0.5f), 0});
    Quat end = Slerp(a, b, 1.0f);
    EXPECT_NEAR(end.z, b.z, 1e-6f);
    // Nearly equal quaternions blend linearly without dividing by a vanishing sine.
    Quat c = Slerp(a, a, 0.3f);
    EXPECT_NEAR(c.w, 1.0f, 1e-6f);
}

TEST(VectorMath, PlaneFromPointsFacesItsNormal) {
    Plane p = PlaneFromPoints({0, 0, 5}, {1, 0, 5}, {0, 1, 5});
    EXPECT_NEAR(p.c, 1.0f, 1e-6f);
    EXPECT_NEAR(p.d, -5.0f, 1e-6f);
    EXPECT_GT(PlaneDistance(p, {3, 3, 6}), 0.0f);
    EXPECT_LT(PlaneDistance(p, {3, 3, 4}), 0.0f);
    Plane degenerate = PlaneFromPoints({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(degenerate.a, 0.0f);
    EXPECT_EQ(degenerate.b, 0.0f);
    EXPECT_EQ(degenerate.c, 0.0f);
    Plane q = Normalized(PlaneFromPointNormal({0, 0, 2}, {0, 0, 4}));
    EXPECT_NEAR(q.c, 1.0f, 1e-6f);
    EXPECT_NEAR(q.d, -2.0f, 1e-6f);
}

TEST(VectorMath, BoundingSphereIsMeanAndFarthestPoint) {
    struct Vertex {
        float x, y, z, u, v;
    } vertices[] = {{0, 0, 0, 9, 9}, {4, 0, 0, 9, 9}, {0, 4, 0, 9, 9}, {0, 0, 4, 9, 9}};
    Vec3 centre;
    float radius = -1;
    ComputeBoundingSphere(vertices, 4, sizeof(Vertex), centre, radius);
    ExpectNear(centre, {1, 1, 1});
    EXPECT_NEAR(radius, std::sqrt(11.0f), 1e-5f);
    ComputeBoundingSphere(vertices, 0, sizeof(Vertex), centre, radius);
    EXPECT_EQ(radius, 0.0f);
}

TEST(VectorMath, TransformPointDividesByW) {
    Matrix m;
    m.m[3][3] = 2.0f;
    ExpectNear(TransformPoint({2, 4, 6}, m), {1, 2, 3});
    Vec4 r = Transform4(Vec3{1, 2, 3}, m);
    EXPECT_EQ(r.w, 2.0f);
}
