// The shared uniform random values: the generator's value scaled, and a range that draws nothing when empty.
#include "engine/math/GameRandom.h"

#include "platform/system/Random.h"

#include <gtest/gtest.h>

TEST(GameRandom, Random01IsTheGeneratorsValueOver32767) {
    platform::GameSeed(11);
    int values[50];
    for (int& v : values)
        v = platform::GameRand();
    platform::GameSeed(11);
    for (int v : values)
        EXPECT_FLOAT_EQ(Random01(), static_cast<float>(v) / 32767.0f);
}

TEST(GameRandom, UniformScalesOneDrawIntoTheRange) {
    platform::GameSeed(5);
    int first = platform::GameRand();
    platform::GameSeed(5);
    float v = Uniform(-2.0f, 6.0f);
    EXPECT_FLOAT_EQ(v, -2.0f + static_cast<float>(first) / 32767.0f * 8.0f);
    // A reversed range lies between its ends too.
    for (int i = 0; i < 200; ++i) {
        float r = Uniform(3.0f, -1.0f);
        EXPECT_LE(r, 3.0f);
        EXPECT_GE(r, -1.0f);
    }
}

TEST(GameRandom, AnEmptyRangeGivesItsEndWithoutDrawing) {
    platform::GameSeed(7);
    int first = platform::GameRand();
    platform::GameSeed(7);
    EXPECT_EQ(Uniform(4.5f, 4.5f), 4.5f);
    EXPECT_EQ(platform::GameRand(), first);
}
