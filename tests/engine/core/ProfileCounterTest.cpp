// ProfileCounter: the history window, peak and time-weighted average.
#include "engine/core/ProfileCounter.h"

#include <gtest/gtest.h>

namespace {

TEST(ProfileCounter, HistoryWindow) {
    struct Case {
        float dt;
        int frames;
        int finished;
    };
    const Case cases[] = {
        {0.5f, 20, 6},                     // a seventh sample would make 3.5 s
        {0.001f, 1000, 248},               // the record limit, far below 3 s
        {1.0f, 10, 3},       {4.0f, 5, 0}, // a frame longer than the window leaves no history
        {0.25f, 1, 0},                     // the first finished frame is counted from the second close on
        {0.25f, 2, 1},
    };
    for (const Case& c : cases) {
        ProfileCounter counter;
        for (int i = 0; i < c.frames; ++i)
            counter.EndFrame(c.dt);
        EXPECT_EQ(counter.Count() - 1 < 0 ? 0 : counter.Count() - 1, c.finished) << c.dt << " x " << c.frames;
    }
}

TEST(ProfileCounter, NewCounterIsEmpty) {
    ProfileCounter counter;
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(counter.Peak(), 0);
    EXPECT_EQ(counter.Average(), 0);
}

TEST(ProfileCounter, SamplesAreNewestFirstAndOpenSampleStartsAtZero) {
    ProfileCounter counter;
    for (int i = 1; i <= 4; ++i) {
        counter.Add(static_cast<float>(i * 10));
        counter.EndFrame(0.1f);
    }
    ASSERT_EQ(counter.Count(), 4);
    EXPECT_EQ(counter.GetSample(0).value, 0);
    EXPECT_EQ(counter.GetSample(0).dt, 0);
    EXPECT_EQ(counter.GetSample(1).value, 40);
    EXPECT_EQ(counter.GetSample(2).value, 30);
    EXPECT_EQ(counter.GetSample(3).value, 20);
    EXPECT_FLOAT_EQ(counter.GetSample(1).dt, 0.1f);
}

TEST(ProfileCounter, PeakAndTimeWeightedAverage) {
    ProfileCounter counter;
    // Closed frames: 999 over 0.2 s, 100 over 0.3 s, 400 over 0.1 s. The history counts count - 1 samples,
    // so the oldest frame (999) is held but not counted yet.
    const float values[] = {999, 100, 400};
    const float dts[] = {0.2f, 0.3f, 0.1f};
    for (int i = 0; i < 3; ++i) {
        counter.Add(values[i]);
        counter.EndFrame(dts[i]);
    }
    EXPECT_EQ(counter.Count(), 3);
    EXPECT_FLOAT_EQ(counter.Peak(), 400);
    EXPECT_NEAR(counter.Average(), (400 * 0.1f + 100 * 0.3f) / 0.4f, 1e-3);
}

TEST(ProfileCounter, PeakNeverBelowZeroAndZeroTimeAverage) {
    ProfileCounter counter;
    counter.Add(-5);
    counter.EndFrame(0);
    counter.Add(-7);
    counter.EndFrame(0);
    counter.EndFrame(0);
    EXPECT_EQ(counter.Peak(), 0);
    EXPECT_EQ(counter.Average(), 0);
}

TEST(ProfileCounter, TheProgramHasThirteenCountersInFrameOrder) {
    EXPECT_EQ(g_profileCounters[0], &g_polyCounter);
    EXPECT_EQ(g_profileCounters[3], &g_texturesUsedCounter);
    EXPECT_EQ(g_profileCounters[6], &g_textureBytesCounter);
    EXPECT_EQ(g_profileCounters[12], &g_netBytesReceivedCounter);
    for (int i = 0; i < kProfileCounterCount; ++i)
        for (int j = i + 1; j < kProfileCounterCount; ++j)
            EXPECT_NE(g_profileCounters[i], g_profileCounters[j]);
}

} // namespace
