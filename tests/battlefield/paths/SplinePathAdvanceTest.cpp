// Evaluating a spline path: the quintic's continuity across segments, the fraction and the dropped points
// when a frame spans several segments (more than the path holds, too), a frozen or crawling path, the
// bank's sign, construction and the clearance box of Init.
#include "battlefield/paths/SplinePath.h"
#include "platform/math/VectorMath.h"
#include "platform/system/Random.h"
#include "tests/support/battlefield/PathFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::Vec3;

namespace {

// The k-th derivative (0..4) of the segment polynomial at t.
Vec3 Derivative(const Vec3 c[6], int k, float t) {
    // Coefficients c5..c0 of t^5..t^0; d^k/dt^k of t^n is n!/(n-k)! t^(n-k).
    Vec3 sum;
    for (int row = 0; row < 6; ++row) {
        int n = 5 - row;
        if (n < k)
            continue;
        float factor = 1.0f;
        for (int i = 0; i < k; ++i)
            factor *= static_cast<float>(n - i);
        sum += c[row] * (factor * std::pow(t, static_cast<float>(n - k)));
    }
    return sum;
}

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

struct AdvanceOut {
    Vec3 position, direction, velocity;
    float bank = 0, speed = 0;
};

AdvanceOut Advance(SplinePath& path, float dt) {
    AdvanceOut out;
    path.Advance(dt, out.position, out.direction, out.bank, out.velocity, out.speed);
    return out;
}

// A path along +x from the origin, 100 units a segment, refilled by straight steps.
class LinePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        type = pathtest::MakePathType(pathtest::OpenValues());
        path = std::make_unique<SplinePath>(type.get());
        path->Init(nullptr, {}, &generator, pathtest::ScriptedGenerator::Call);
        generator.step = [this] { return path->AddTurnStep(0, 0, false, false, false); };
        pathtest::AddLine(*path, {0, 0, 0}, {100, 0, 0}, 6);
    }
    std::unique_ptr<PathType> type;
    std::unique_ptr<SplinePath> path;
    pathtest::ScriptedGenerator generator;
};

} // namespace

TEST(SplinePathSpline, PositionAndFourDerivativesJoinAcrossASegmentBoundary) {
    const Vec3 points[7] = {{0, 0, 0},    {120, 40, 10},  {250, -30, 35}, {330, 90, -20},
                            {480, 60, 5}, {520, 210, 60}, {700, 150, 0}};
    PathControlPoint records[7];
    for (int i = 0; i < 7; ++i)
        records[i].SetPosition(points[i]);
    Vec3 first[6], second[6];
    ComputeQuinticCoefficients(records, first);
    ComputeQuinticCoefficients(records + 1, second);
    const char* names[5] = {"position", "first derivative", "second derivative", "third derivative",
                            "fourth derivative"};
    for (int k = 0; k < 5; ++k)
        ExpectNear(Derivative(first, k, 1.0f), Derivative(second, k, 0.0f), 2e-3f, names[k]);
    // The segment starts at the basis' weights (1, 26, 66, 26, 1) / 120 of its first five points.
    Vec3 start = (points[0] + points[1] * 26 + points[2] * 66 + points[3] * 26 + points[4]) * (1.0f / 120.0f);
    ExpectNear(Derivative(first, 0, 0.0f), start, 1e-3f, "start");
}

TEST_F(LinePathTest, PositionAndVelocityRunOnSmoothlyThroughTheSegmentsAdvanced) {
    AdvanceOut previous = Advance(*path, 0.05f);
    for (int frame = 0; frame < 80; ++frame) {
        AdvanceOut now = Advance(*path, 0.05f);
        // 100 units a second: 5 units a frame, across segment boundaries too.
        EXPECT_NEAR(now.position.x - previous.position.x, 5.0f, 0.01f) << frame;
        EXPECT_NEAR(now.speed, 100.0f, 0.01f) << frame;
        ExpectNear(now.direction, {1, 0, 0}, 1e-5f, "direction");
        previous = now;
    }
    EXPECT_EQ(path->GetCount(), 20);
    EXPECT_GE(path->GetBaseIndex(), 3);
}

TEST_F(LinePathTest, AFrameOverSeveralSegmentsDropsThemAllAndKeepsTheFractionInItsRange) {
    struct Case {
        float firstDt, secondDt;
        int base;
        float fraction;
    } cases[] = {
        {0.25f, 3.0f, 3, 0.25f}, // 3.25 segments: three dropped
        {0.5f, 2.5f, 2, 1.0f},   // exactly 3.0: the fraction stays at 1, two dropped
        {0.5f, 0.5f, 0, 1.0f},   // exactly 1.0 is not past the segment
    };
    for (const Case& c : cases) {
        SetUp();
        Advance(*path, c.firstDt);
        AdvanceOut out = Advance(*path, c.secondDt);
        EXPECT_EQ(path->GetBaseIndex(), c.base) << c.secondDt;
        EXPECT_FLOAT_EQ(path->GetFraction(), c.fraction) << c.secondDt;
        EXPECT_EQ(path->GetCount(), 20);
        // On a straight line at even steps the spline runs from point 2 to point 3 of its segment.
        EXPECT_NEAR(out.position.x, 100.0f * (static_cast<float>(c.base) + 2.0f + c.fraction), 0.01f);
        EXPECT_EQ(path->GetControlPoint(0).x, 100.0f * static_cast<float>(c.base));
    }
}

TEST_F(LinePathTest, MoreSegmentsInAFrameThanPointsRestartsThePathWhereTheUnitStood) {
    // Segments of 0.01 s at 1.5 times the pace: 0.2 s is 30 segments against 20 points.
    ASSERT_TRUE(path->Generate(false));
    AdvanceOut before = Advance(*path, 0.001f);
    path->Values().segmentTime = 0.01f;
    path->SyncPosition(path->GetBaseIndex() + 1, path->GetFraction());
    ASSERT_FLOAT_EQ(path->GetSpeedFactor(), 1.5f);
    AdvanceOut out = Advance(*path, 0.2f);
    // Six copies of where the unit stood, then the nine steps one refill may take.
    EXPECT_EQ(path->GetCount(), 15);
    EXPECT_EQ(path->GetBaseIndex(), 20);
    EXPECT_GT(path->GetFraction(), 0.0f);
    EXPECT_LE(path->GetFraction(), 1.0f);
    for (int i = 0; i < 6; ++i)
        ExpectNear(path->GetControlPoint(i), before.position, 1e-4f, "restart point");
    ExpectNear(out.position, before.position, 1e-3f, "position");
}

TEST_F(LinePathTest, AZeroSegmentTimeFreezesThePath) {
    AdvanceOut moving = Advance(*path, 0.3f);
    path->Values().segmentTime = 0.0f;
    AdvanceOut frozen = Advance(*path, 0.5f);
    EXPECT_FLOAT_EQ(path->GetFraction(), 0.3f);
    EXPECT_EQ(path->GetBaseIndex(), 0);
    ExpectNear(frozen.position, moving.position, 1e-4f, "position");
    EXPECT_EQ(frozen.velocity, Vec3{});
    EXPECT_EQ(frozen.speed, 0.0f);
    EXPECT_EQ(frozen.bank, 0.0f);
    EXPECT_EQ(frozen.direction, moving.direction);
}

TEST(SplinePathSpline, ACrawlingPathKeepsItsDirectionAndHasNoBank) {
    struct Case {
        float spacing;
        bool kept;
    } cases[] = {{0.0f, true}, {0.05f, true}, {0.2f, false}};
    for (const Case& c : cases) {
        PathValues values = pathtest::OpenValues();
        values.speed = c.spacing;
        auto type = pathtest::MakePathType(values);
        SplinePath path(type.get());
        pathtest::ScriptedGenerator generator;
        path.Init(nullptr, {}, &generator, pathtest::ScriptedGenerator::Call);
        generator.step = [&path] { return path.AddTurnStep(0, 0, false, false, false); };
        pathtest::AddLine(path, {0, 0, 0}, {c.spacing, 0, 0}, 6);
        path.SetLastSegmentDirection({1, 0, 0});
        const Vec3 stored{0.6f, 0.8f, 0.0f};
        path.SetDirection(stored);
        AdvanceOut out = Advance(path, 0.5f);
        EXPECT_NEAR(out.speed, c.spacing, 1e-4f) << c.spacing;
        EXPECT_EQ(out.bank, 0.0f) << c.spacing;
        if (c.kept) {
            EXPECT_EQ(out.direction, stored) << c.spacing;
            EXPECT_EQ(path.GetDirection(), stored) << c.spacing;
        } else {
            ExpectNear(out.direction, {1, 0, 0}, 1e-4f, "moving");
        }
    }
}

TEST(SplinePathSpline, TheBankIsNegativeInLeftTurnsAndPositiveInRightTurns) {
    struct Case {
        float turn;
        int sign;
    } cases[] = {{0.2f, -1}, {-0.2f, 1}, {0.0f, 0}};
    for (const Case& c : cases) {
        auto type = pathtest::MakePathType(pathtest::OpenValues());
        SplinePath path(type.get());
        pathtest::ScriptedGenerator generator;
        path.Init(nullptr, {}, &generator, pathtest::ScriptedGenerator::Call);
        generator.step = [&path, &c] { return path.AddTurnStep(c.turn, 0, false, false, false); };
        pathtest::AddLine(path, {0, 0, 0}, {100, 0, 0}, 6);
        // Well into the arc.
        for (int i = 0; i < 20; ++i)
            Advance(path, 0.25f);
        AdvanceOut out = Advance(path, 0.25f);
        if (c.sign == 0) {
            EXPECT_NEAR(out.bank, 0.0f, 1e-4f);
        } else {
            EXPECT_GT(out.bank * static_cast<float>(c.sign), 0.01f) << c.turn;
        }
        EXPECT_NEAR(platform::Length(out.direction), 1.0f, 1e-5f);
    }
}

TEST(SplinePathSetUp, ConstructionCopiesTheTypeAndPlacesEveryPointAt100) {
    PathValues values = pathtest::OpenValues();
    values.turnLimit = 0.25f;
    values.enforceMaxRange = 1;
    auto type = pathtest::MakePathType(values);
    SplinePath path(type.get());
    EXPECT_EQ(path.GetType(), type.get());
    EXPECT_EQ(path.GetCount(), 0);
    EXPECT_EQ(path.GetFraction(), 0.0f);
    EXPECT_EQ(path.GetSpeedFactor(), 1.0f);
    EXPECT_TRUE(path.IsDirty());
    EXPECT_EQ(path.GetDirection(), Vec3{});
    EXPECT_EQ(path.GetTargetCount(), 20);
    EXPECT_EQ(path.GetRetryBudget(), 10);
    EXPECT_EQ(path.Values().turnLimit, 0.25f);
    EXPECT_EQ(path.Values().enforceMaxRange, 1);
    for (int i : {0, 199})
        EXPECT_EQ(path.GetControlPoint(i), (Vec3{100, 100, 100}));
    path.Init(nullptr, {}, nullptr, nullptr);
    EXPECT_EQ(path.GetControlPoint(0), Vec3{});
    EXPECT_EQ(path.GetPointRecord(0).version, 0);
}

TEST(SplinePathSetUp, InitSizesTheClearanceSphereAroundTheWholeBox) {
    struct Case {
        Vec3 min, max;
        Vec3 half, offset;
        float radius;
    } cases[] = {
        {{-10, -20, -5}, {10, 20, 5}, {10, 20, 5}, {0, 0, 0}, 24.0f},
        // Reaching 500 behind the origin: the sphere must reach 500 too (1.2 x (400 + 100)).
        {{-10, -500, 0}, {10, 300, 0}, {10, 400, 0}, {0, -100, 0}, 600.0f},
        {{-30, -10, 110}, {30, 10, 130}, {30, 10, 10}, {0, 0, 120}, 180.0f},
    };
    auto type = pathtest::MakePathType(pathtest::OpenValues());
    for (const Case& c : cases) {
        SplinePath path(type.get());
        path.Init(&c.max, c.min, nullptr, nullptr);
        EXPECT_TRUE(path.HasClearanceBox());
        EXPECT_EQ(path.GetHalfExtents(), c.half);
        EXPECT_EQ(path.GetCentreOffset(), c.offset);
        EXPECT_FLOAT_EQ(path.GetClearanceRadius(), c.radius);
        path.Init(nullptr, c.min, nullptr, nullptr);
        EXPECT_FALSE(path.HasClearanceBox());
    }
}
