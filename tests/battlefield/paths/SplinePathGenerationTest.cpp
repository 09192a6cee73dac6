// Building a spline path: backtracking and the restart of a generator that keeps failing, the first
// refill of a path with only its spawn point, the full array, the forward step's turns and checks, the
// step's height test, and Jitter and Reverse stopping at a refused point.
#include "battlefield/paths/PathManager.h"
#include "battlefield/paths/SplinePath.h"
#include "engine/math/MathUtil.h"
#include "platform/math/VectorMath.h"
#include "platform/system/Random.h"
#include "tests/support/battlefield/PathFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::Vec3;

namespace {

struct GenerationTest : ::testing::Test {
    void SetUp() override { platform::GameSeed(1234); }

    // A path without a clearance box whose generator is scripted by the test.
    SplinePath& MakePath(const PathValues& values) {
        type = pathtest::MakePathType(values);
        path = std::make_unique<SplinePath>(type.get());
        path->Init(nullptr, {}, &generator, pathtest::ScriptedGenerator::Call);
        return *path;
    }

    std::unique_ptr<PathType> type;
    std::unique_ptr<SplinePath> path;
    pathtest::ScriptedGenerator generator;
};

} // namespace

TEST_F(GenerationTest, AGeneratorThatAlwaysFailsRestartsThePathOnceTheLastPointFailedMoreThan30Times) {
    SplinePath& p = MakePath(pathtest::OpenValues());
    pathtest::AddLine(p, {500, 700, 40}, {100, 0, 0}, 6);
    // Nine passes a call with the restart; a path of six points allows 30 failures.
    for (int call = 1; call <= 3; ++call) {
        EXPECT_FALSE(p.Generate(true));
        EXPECT_EQ(p.LastPointFailures(), 9 * call);
        EXPECT_EQ(p.GetCount(), 6);
        EXPECT_EQ(p.GetControlPoint(5), (Vec3{1000, 700, 40}));
    }
    EXPECT_FALSE(p.Generate(true));
    EXPECT_EQ(generator.calls, 31);
    // Never evaluated: the unit stands on its first point.
    ASSERT_EQ(p.GetCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p.GetControlPoint(i), (Vec3{500, 700, 40})) << i;
        EXPECT_EQ(p.GetPointRecord(i).failures, 0) << i;
    }
}

TEST_F(GenerationTest, TheRestartStandsWhereThePathWasLastEvaluatedAndKeepsItsTravelDirection) {
    SplinePath& p = MakePath(pathtest::OpenValues());
    pathtest::AddLine(p, {0, 0, 0}, {100, 0, 0}, 6);
    Vec3 position, direction, velocity;
    float bank, speed;
    p.Advance(0.5f, position, direction, bank, velocity, speed);
    ASSERT_NEAR(position.x, 250.0f, 0.01f);
    p.SetLastSegmentDirection({0, 1, 0});
    while (p.GetControlPoint(0) == Vec3{0, 0, 0})
        ASSERT_FALSE(p.Generate(true));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p.GetControlPoint(i), position) << i;
    EXPECT_EQ(p.LastDirection(), direction);
}

TEST_F(GenerationTest, ARefusedClearanceCostsFiveFailuresAndThePassOneMore) {
    PathManager manager;
    manager.SetupObstacles();
    PathValues values = pathtest::OpenValues();
    SplinePath& p = MakePath(values);
    // A boat box in the middle of the western island's obstacle box: every segment there is refused.
    Vec3 max{20, 50, 10}, min{-20, -50, -10};
    p.Init(&max, min, &generator, pathtest::ScriptedGenerator::Call);
    p.SetClearanceGroup(kClearanceBoats);
    pathtest::AddLine(p, {-8000, -1000, 0}, {0, 100, 0}, 5);
    generator.step = [&p] { return p.AddControlPoint(p.PointFromEnd(0) + Vec3{0, 100, 0}, true); };
    EXPECT_FALSE(p.Generate(false));
    EXPECT_EQ(generator.calls, 6);
    EXPECT_EQ(p.LastPointFailures(), 36);
    EXPECT_EQ(p.GetCount(), 5);
}

TEST_F(GenerationTest, ASpawnPointAloneRefillsFromThatPointAlongTheHeadingTheOwnerGave) {
    PathValues values = pathtest::OpenValues();
    values.turnLimit = 0.0f;
    values.climbLimit = 0.0f;
    SplinePath& p = MakePath(values);
    generator.step = [&p] { return p.AddForwardStep(true, true); };
    const Vec3 spawn{500, 30000, 2000};
    ASSERT_TRUE(p.AddControlPoint(spawn, true));
    p.SetLastSegmentDirection({0, -1, 0});
    Vec3 position, direction, velocity;
    float bank, speed;
    p.Advance(0.02f, position, direction, bank, velocity, speed);
    // Six copies of the spawn point, then the nine steps a refill may take in one frame.
    ASSERT_EQ(p.GetCount(), 15);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p.GetControlPoint(i), spawn) << i;
    for (int i = 6; i < 15; ++i) {
        Vec3 expected = spawn + Vec3{0, -100.0f * static_cast<float>(i - 5), 0};
        EXPECT_NEAR(p.GetControlPoint(i).y, expected.y, 0.01f) << i;
        EXPECT_NEAR(p.GetControlPoint(i).x, expected.x, 0.01f) << i;
        EXPECT_EQ(p.GetControlPoint(i).z, spawn.z) << i;
    }
    EXPECT_NEAR(platform::Length(position - spawn), 0.0f, 0.01f);
}

TEST_F(GenerationTest, The201stPointIsRefused) {
    SplinePath& p = MakePath(pathtest::OpenValues());
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(p.AddControlPoint({static_cast<float>(i), 0, 0}, i % 2 == 0)) << i;
    EXPECT_FALSE(p.AddControlPoint({999, 0, 0}, false));
    EXPECT_FALSE(p.AddControlPoint({999, 0, 0}, true));
    EXPECT_EQ(p.GetCount(), 200);
    EXPECT_EQ(p.PointFromEnd(0).x, 199.0f);
}

TEST_F(GenerationTest, AForwardStepTurnsAndChecksByWhereTheLastPointLies) {
    const float kAny = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vec3 last, dir;
        int failures;
        bool steer;
        uint8_t enforce;
        float minRange, maxRange, turnLimit;
        bool added;
        float turn; // signed turn of the new step from dir (kAny: not checked)
    } cases[] = {
        {"beyond the range heading out: a full turn back",
         {0, 5000, 0},
         {0, 1, 0},
         0,
         true,
         1,
         0,
         4000,
         0.3f,
         true,
         -0.3f},
        {"the same turned left of outward: a full turn further left",
         {0, 5000, 0},
         {-std::sin(0.1f), std::cos(0.1f), 0},
         0,
         true,
         1,
         0,
         4000,
         0.3f,
         true,
         0.3f},
        {"inside the range heading in: a full turn away",
         {0, 500, 0},
         {0, -1, 0},
         0,
         true,
         1,
         1000,
         4000,
         0.3f,
         true,
         -0.3f},
        {"stuck inside the range: a step inward is refused",
         {0, 900, 0},
         {0, -1, 0},
         6,
         true,
         1,
         1000,
         4000,
         0,
         false,
         kAny},
        {"stuck inside the range: a step outward is taken",
         {0, 900, 0},
         {0, 1, 0},
         6,
         true,
         1,
         1000,
         4000,
         0,
         true,
         0},
        {"beyond the enforced range going round it: further out is refused",
         {0, 5000, 0},
         {1, 0, 0},
         0,
         true,
         1,
         0,
         4000,
         0,
         false,
         kAny},
        {"stuck beyond the range: the outer edge is not checked",
         {0, 5000, 0},
         {1, 0, 0},
         6,
         true,
         1,
         0,
         4000,
         0,
         true,
         0},
        {"within the limits: a step out of them is refused",
         {0, 3950, 0},
         {0, 1, 0},
         0,
         true,
         1,
         0,
         4000,
         0,
         false,
         kAny},
        {"not steering: no range check at all", {0, 5000, 0}, {0, 1, 0}, 0, false, 1, 0, 4000, 0, true, 0},
    };
    for (const Case& c : cases) {
        PathValues values = pathtest::OpenValues();
        values.enforceMaxRange = c.enforce;
        values.minRange = c.minRange;
        values.maxRange = c.maxRange;
        values.turnLimit = c.turnLimit;
        SplinePath& p = MakePath(values);
        pathtest::AddLine(p, c.last - c.dir * 800.0f, c.dir * 100.0f, 9);
        ASSERT_NEAR(p.PointFromEnd(0).y, c.last.y, 0.01f) << c.name;
        bool added = false;
        if (c.failures == 0) {
            added = p.AddForwardStep(false, c.steer);
        } else {
            // The generator fails until the last point has the failures, then takes the step.
            generator.calls = 0;
            generator.step = [&] {
                if (generator.calls <= c.failures)
                    return false;
                if (generator.calls == c.failures + 1) {
                    EXPECT_EQ(p.LastPointFailures(), c.failures) << c.name;
                    added = p.AddForwardStep(false, c.steer);
                }
                return true;
            };
            p.Generate(false);
        }
        EXPECT_EQ(added, c.added) << c.name;
        EXPECT_EQ(p.GetCount(), added ? 10 : 9) << c.name;
        if (added && !std::isnan(c.turn)) {
            Vec3 step = p.PointFromEnd(0) - p.PointFromEnd(1);
            EXPECT_NEAR(platform::Length(step), 100.0f, 0.01f) << c.name;
            EXPECT_NEAR(SignedAngleXY(c.dir, platform::Normalized(step)), c.turn, 1e-4f) << c.name;
        }
    }
}

TEST_F(GenerationTest, AForwardStepMayNotDropBelowTheLowerOfTheFloorAndTheLastHeight) {
    PathValues values = pathtest::OpenValues();
    values.minAltitude = 150.0f;
    values.maxAltitude = 1000.0f;
    values.climbLimit = 0.3f;
    SplinePath& p = MakePath(values);
    // Below the floor already: level or climbing steps are taken, sinking ones are not.
    pathtest::AddLine(p, {0, 0, 100}, {100, 0, 0}, 9);
    int taken = 0, refused = 0;
    for (int i = 0; i < 60; ++i) {
        if (p.AddForwardStep(false, true)) {
            ++taken;
            EXPECT_GE(p.PointFromEnd(0).z, 100.0f);
            p.Truncate(9);
        } else {
            ++refused;
        }
    }
    EXPECT_GT(taken, 10);
    EXPECT_GT(refused, 10);
    // A level step below the floor is fine.
    p.Values().climbLimit = 0.0f;
    EXPECT_TRUE(p.AddForwardStep(false, true));
    EXPECT_EQ(p.PointFromEnd(0).z, 100.0f);
}

TEST_F(GenerationTest, JitterAndReverseStopAtTheFirstRefusedPoint) {
    PathManager manager;
    manager.SetupObstacles();
    const Vec3 a{0, -20000, 1000}, b{0, -19000, 1000}, inZone{9662, 4625, 362}, d{0, 20000, 1000};
    SplinePath& p = MakePath(pathtest::OpenValues());
    for (const Vec3& point : {a, b, inZone, d})
        p.AddControlPoint(point, false);
    EXPECT_FALSE(p.Jitter(0, 0, 0));
    ASSERT_EQ(p.GetCount(), 2);
    EXPECT_EQ(p.GetControlPoint(1), b);

    p.Truncate(0);
    for (const Vec3& point : {a, b, inZone, d})
        p.AddControlPoint(point, false);
    EXPECT_FALSE(p.Reverse());
    ASSERT_EQ(p.GetCount(), 1);
    EXPECT_EQ(p.GetControlPoint(0), d);

    // Clear points come through, moved within the offsets.
    p.Truncate(0);
    p.AddControlPoint(a, false);
    p.AddControlPoint(b, false);
    EXPECT_TRUE(p.Jitter(50, 0, 10));
    ASSERT_EQ(p.GetCount(), 2);
    EXPECT_LE(std::fabs(p.GetControlPoint(1).x - b.x), 50.0f);
    EXPECT_EQ(p.GetControlPoint(1).y, b.y);
    EXPECT_LE(std::fabs(p.GetControlPoint(1).z - b.z), 10.0f);
    EXPECT_TRUE(p.Reverse());
    EXPECT_EQ(p.GetControlPoint(0).y, b.y);
}
