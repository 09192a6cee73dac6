// Angle arcs: setting, containment, turning inside the arc and random picks.
#include "engine/math/AngleArc.h"

#include "engine/math/MathUtil.h"
#include "platform/system/Random.h"

#include <gtest/gtest.h>

TEST(AngleArc, SetNormalisesAndDetectsTheFullCircle) {
    AngleArc arc;
    EXPECT_TRUE(arc.Set(0, kTwoPi));
    EXPECT_EQ(arc.GetFrom(), 0.0f);
    EXPECT_EQ(arc.GetTo(), kTwoPi);
    EXPECT_FALSE(arc.Set(-kPi / 4, kPi / 4));
    EXPECT_NEAR(arc.GetFrom(), 7 * kPi / 4, 1e-5f);
    EXPECT_NEAR(arc.GetTo(), 9 * kPi / 4, 1e-5f);
    EXPECT_TRUE(arc.Contains(0));
    EXPECT_TRUE(arc.Contains(-0.5f));
    EXPECT_FALSE(arc.Contains(kPi));
    EXPECT_FALSE(arc.Contains(kPi / 2));
}

TEST(AngleArc, TurnTowardsTable) {
    AngleArc full, quarter;
    full.Set(0, kTwoPi);
    quarter.Set(0, kPi / 2);
    struct Case {
        const AngleArc* arc;
        float target, current, step, expected;
    } cases[] = {
        // Full circle: the shorter way, across 0 if need be.
        {&full, 0.2f, 6.0f, 1.0f, 0.2f},
        {&full, 6.0f, 0.2f, 0.1f, 0.1f},
        {&full, 1.0f, 0.5f, 0.1f, 0.6f},
        // A tie turns the negative way.
        {&full, kPi, 0.0f, 0.5f, kTwoPi - 0.5f},
        // Quarter arc: never through the excluded three quarters, even when shorter.
        {&quarter, 0.1f, 1.5f, 0.2f, 1.3f},
        {&quarter, 1.5f, 0.1f, 0.2f, 0.3f},
        {&quarter, 1.5f, 0.1f, 5.0f, 1.5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.arc->TurnTowards(c.target, c.current, c.step), c.expected, 1e-5f)
            << c.target << " from " << c.current;
    }
    // Starting at 1.5 on the quarter arc with a target of 0.1, every step goes down through the arc.
    float a = 1.5f;
    for (int i = 0; i < 20; ++i) {
        a = quarter.TurnTowards(0.1f, a, 0.1f);
        EXPECT_TRUE(quarter.Contains(a)) << a;
    }
    EXPECT_NEAR(a, 0.1f, 1e-5f);
}

TEST(AngleArc, RandomAnglesLieInTheArc) {
    platform::GameSeed(11);
    AngleArc arc;
    arc.Set(-kPi / 4, kPi / 4);
    for (int i = 0; i < 500; ++i) {
        float a = arc.RandomAngle();
        EXPECT_TRUE(arc.Contains(a)) << a;
        EXPECT_GE(a, 0.0f);
        EXPECT_LE(a, kTwoPi);
    }
    AngleArc point;
    point.Set(1, 1);
    EXPECT_EQ(point.RandomAngle(), 1.0f);
}
