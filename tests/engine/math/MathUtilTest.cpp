// Vector rotation signs, matrix post-multiplication and the wrapped angle helpers.
#include "engine/math/MathUtil.h"

#include "platform/math/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::Matrix;
using platform::Vec3;

TEST(MathUtil, RotationsUseTheirFixedSigns) {
    struct Case {
        Vec3& (*rotate)(Vec3&, float);
        Vec3 in, out;
    } cases[] = {
        // +a about Z in the right-handed sense.
        {RotateVectorZ, {1, 0, 0}, {0, 1, 0}},
        {RotateVectorZ, {0, 1, 0}, {-1, 0, 0}},
        // -a about X: y turns down towards -z... z' = z cos a - y sin a.
        {RotateVectorX, {0, 1, 0}, {0, 0, -1}},
        {RotateVectorX, {0, 0, 1}, {0, 1, 0}},
        // -a about Y: x' = x cos a - z sin a, z' = x sin a + z cos a.
        {RotateVectorY, {1, 0, 0}, {0, 0, 1}},
        {RotateVectorY, {0, 0, 1}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        Vec3 v = c.in;
        Vec3& result = c.rotate(v, kPi / 2);
        EXPECT_EQ(&result, &v);
        EXPECT_NEAR(v.x, c.out.x, 1e-6f);
        EXPECT_NEAR(v.y, c.out.y, 1e-6f);
        EXPECT_NEAR(v.z, c.out.z, 1e-6f);
    }
}

TEST(MathUtil, AnglesBetweenVectors) {
    EXPECT_NEAR(AngleBetween({1, 0, 0}, {0, 1, 0}), kPi / 2, 1e-6f);
    // A dot product rounded past 1 is clamped instead of giving NaN.
    EXPECT_EQ(AngleBetween({1.0000001f, 0, 0}, {1, 0, 0}), 0.0f);
    EXPECT_NEAR(SignedAngleXY({1, 0, 0}, {0, 1, 0}), kPi / 2, 1e-6f);
    EXPECT_NEAR(SignedAngleXY({1, 0, 0}, {0, -1, 0}), -kPi / 2, 1e-6f);
    EXPECT_NEAR(PitchAngle(platform::Normalized(Vec3{1, 0, 1})), kPi / 4, 1e-6f);
    EXPECT_TRUE(IsNearZero({0.000009f, -0.000009f, 0}));
    EXPECT_FALSE(IsNearZero({0.00001f, 0, 0}));
}

TEST(MathUtil, MatrixHelpersPostMultiply) {
    Matrix m = platform::Translation(5, 0, 0);
    MatrixRotateZ(m, kPi / 2);
    // Translated first, then turned: (1, 0, 0) -> (6, 0, 0) -> (0, 6, 0).
    Vec3 p = platform::TransformPoint({1, 0, 0}, m);
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 6.0f, 1e-5f);
    MatrixScale(m, 2, 2, 2);
    MatrixTranslate(m, 1, 1, 1);
    p = platform::TransformPoint({1, 0, 0}, m);
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 13.0f, 1e-5f);
    Vec3 pos;
    GetMatrixPosition(pos, m);
    EXPECT_EQ(pos, MatrixPosition(m));
    MatrixPosition(m).z = 9;
    EXPECT_EQ(m.m[3][2], 9.0f);
}

TEST(MathUtil, AngleDifferenceTable) {
    struct Case {
        float a, b, expected;
    } cases[] = {
        {350, 10, -20}, {10, 350, 20}, {190, 0, -170}, {-30, 30, -60},     {0, 180, -180},
        {180, 0, 180},  {720, 0, 0},   {-710, 5, 5},   {359.5f, 0.5f, -1}, {90, 90, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(AngleDifference(c.a, c.b), c.expected, 1e-3f) << c.a << " - " << c.b;
    }
}

TEST(MathUtil, WrapAngleTable) {
    struct Case {
        float in, expected;
    } cases[] = {
        {-0.1f, kTwoPi - 0.1f},    {kTwoPi, kTwoPi},     {0, 0}, {1, 1}, {kTwoPi + 1, 1},
        {-kTwoPi - 1, kTwoPi - 1}, {3 * kTwoPi, kTwoPi},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(WrapAngle(c.in), c.expected, 1e-5f) << c.in;
    }
    EXPECT_EQ(WrapAngle(kTwoPi), kTwoPi);
}

TEST(MathUtil, HugeAndInfiniteAnglesEnd) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float a : {1e10f, -1e10f, 3e38f, -3e38f, 123456789.0f}) {
        float w = WrapAngle(a);
        EXPECT_GE(w, 0.0f) << a;
        EXPECT_LE(w, kTwoPi) << a;
        float d = AngleDifference(a, 0);
        EXPECT_GE(d, -180.0f) << a;
        EXPECT_LE(d, 180.0f) << a;
    }
    EXPECT_EQ(WrapAngle(inf), 0.0f);
    EXPECT_EQ(WrapAngle(-inf), 0.0f);
    EXPECT_EQ(AngleDifference(inf, 10), 0.0f);
    EXPECT_EQ(AngleDifference(10, -inf), 0.0f);
    EXPECT_TRUE(std::isnan(WrapAngle(std::nanf(""))));
    // A large whole number of degrees still wraps exactly.
    EXPECT_EQ(AngleDifference(360.0f * 65536.0f + 32.0f, 0), 32.0f);
    EXPECT_NEAR(WrapAngle(kTwoPi * 65536.0f + 1.0f), 1.0f, 0.01f);
}
