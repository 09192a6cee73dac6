// The game's random generator: a seed fixes the whole sequence, and seeds a second apart (as two runs
// seeded from the clock get them) give different sequences, all within 0..kRandMax.
#include "platform/system/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Draw(unsigned seed, int count) {
    platform::GameSeed(seed);
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(platform::GameRand());
    return values;
}

TEST(GameRandom, TheSameSeedGivesTheSameSequence) {
    for (unsigned seed : {0u, 1u, 1700000000u, 0xFFFFFFFFu}) {
        std::vector<int> first = Draw(seed, 64);
        platform::GameRand();
        EXPECT_EQ(Draw(seed, 64), first) << seed;
    }
}

TEST(GameRandom, SecondsApartGiveDifferentSequencesWithinRange) {
    // Clock seeds around a recent date and around a wrap of the 32-bit second count.
    for (unsigned start : {1700000000u, 0xFFFFFFF0u}) {
        for (unsigned seed = start; seed != start + 16; ++seed) {
            std::vector<int> values = Draw(seed, 16);
            std::vector<int> next = Draw(seed + 1, 16);
            EXPECT_NE(values, next) << seed;
            EXPECT_NE(values[0], next[0]) << seed;
            for (int value : values) {
                EXPECT_GE(value, 0);
                EXPECT_LE(value, platform::kRandMax);
            }
        }
    }
}

} // namespace
