// The process-wide random candidate list.
#include "engine/math/RandomPicker.h"

#include "platform/system/Random.h"

#include <gtest/gtest.h>

TEST(RandomPicker, PicksOneOfManyAndEmpties) {
    RandomPicker::PickAndClear();
    EXPECT_EQ(RandomPicker::PickAndClear(), -1);
    platform::GameSeed(3);
    for (int i = 0; i < 250; ++i) {
        EXPECT_EQ(RandomPicker::Add(1000 + i), i + 1);
    }
    int picked = RandomPicker::PickAndClear();
    EXPECT_GE(picked, 1000);
    EXPECT_LT(picked, 1250);
    EXPECT_EQ(RandomPicker::GetCount(), 0);
    EXPECT_EQ(RandomPicker::PickAndClear(), -1);
}

TEST(RandomPicker, EveryEntryCanBePicked) {
    platform::GameSeed(9);
    bool seen[3] = {};
    for (int round = 0; round < 200; ++round) {
        RandomPicker::Add(0);
        RandomPicker::Add(1);
        RandomPicker::Add(2);
        seen[RandomPicker::PickAndClear()] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}
