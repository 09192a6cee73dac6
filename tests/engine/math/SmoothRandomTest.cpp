// The smoothly wandering value: range, scripted control values, shifting and its bounds.
#include "engine/math/SmoothRandom.h"

#include "platform/system/Random.h"

#include <gtest/gtest.h>

namespace {

// The spline value at phase t of the control values v0..v3.
float Spline(float v0, float v1, float v2, float v3, float t) {
    float c0 = -v0 + 3 * v1 - 3 * v2 + v3, c1 = 3 * v0 - 6 * v1 + 3 * v2, c2 = -3 * v0 + 3 * v2,
          c3 = v0 + 4 * v1 + v2;
    return (c0 * t * t * t + c1 * t * t + c2 * t + c3) / 6;
}

} // namespace

TEST(SmoothRandom, EqualRangeGivesThatValueForEver) {
    SmoothRandom r;
    r.Init(0.5f, 7, 7);
    for (int i = 0; i < 100; ++i) {
        EXPECT_NEAR(r.Advance(0.13f), 7.0f, 1e-4f);
    }
}

TEST(SmoothRandom, RandomValuesStayInRange) {
    platform::GameSeed(5);
    SmoothRandom r;
    r.Init(0.2f, -3, 11);
    for (int i = 0; i < 2000; ++i) {
        float v = r.Advance(0.037f);
        EXPECT_GE(v, -3.0f - 1e-4f);
        EXPECT_LE(v, 11.0f + 1e-4f);
    }
}

TEST(SmoothRandom, ThreePeriodsShiftThreeTimes) {
    SmoothRandom r;
    r.Init(2.0f, 0, 0);
    for (float v : {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f}) {
        r.Push(v);
    }
    EXPECT_NEAR(r.Advance(1.0f), Spline(1, 2, 4, 8, 0.5f), 1e-4f);
    EXPECT_NEAR(r.Advance(6.0f), Spline(8, 16, 32, 64, 0.5f), 1e-3f);
    EXPECT_EQ(r.GetCount(), 4);
}

TEST(SmoothRandom, ZeroPeriodStandsStill) {
    SmoothRandom r;
    r.Init(0, 0, 0);
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f}) {
        r.Push(v);
    }
    EXPECT_NEAR(r.Advance(100.0f), Spline(1, 2, 3, 4, 0), 1e-5f);
    EXPECT_EQ(r.GetPhase(), 0.0f);
}

TEST(SmoothRandom, QueueAndShiftsAreBounded) {
    SmoothRandom r;
    r.Init(1.0f, 5, 5);
    for (int i = 0; i < 1000; ++i) {
        r.Push(static_cast<float>(i));
    }
    EXPECT_EQ(r.GetCount(), SmoothRandom::kMaxValues);
    // A tiny period makes the phase jump by billions (or to infinity); the call still ends, the scripted
    // values are used up and the value settles on the range.
    r.Init(1e-30f, 5, 5);
    for (int i = 0; i < 300; ++i) {
        r.Push(static_cast<float>(i));
    }
    float v = r.Advance(1.0f);
    EXPECT_NEAR(v, 5.0f, 1e-4f);
    EXPECT_GT(r.GetPhase(), 0.0f);
    EXPECT_LE(r.GetPhase(), 1.0f);
    r.Init(1e-6f, 5, 5);
    r.Push(100);
    EXPECT_NEAR(r.Advance(12345.678f), 5.0f, 1e-4f);
}
