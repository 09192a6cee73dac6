// PreInit seeds the game's random generator from the wall clock and logs the seed: the draws that follow
// are the ones that seed gives, so runs started in different seconds draw different sequences, and a test
// that seeds the generator itself draws the same sequence every time.
#include "platform/system/Random.h"
#include "tests/support/game/GameFixtures.h"

#include <ctime>

namespace {

class RandomSeedTest : public gametest::GameDeviceTest {};

std::vector<int> Draw(int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(platform::GameRand());
    return values;
}

TEST_F(RandomSeedTest, PreInitSeedsFromTheClockAndLogsTheSeed) {
    const long long now = static_cast<long long>(std::time(nullptr));
    std::vector<int> drawn = Draw(16);
    long long seed = -1;
    for (const std::string& line : LogLines())
        if (line.rfind("Random seed = ", 0) == 0)
            seed = std::stoll(line.substr(14));
    ASSERT_GE(seed, 0) << "no seed line";
    // PreInit ran in SetUp, a moment before now.
    EXPECT_LE(seed, now);
    EXPECT_GE(seed, now - 60);
    platform::GameSeed(static_cast<unsigned>(seed));
    EXPECT_EQ(Draw(16), drawn);
    // The run a second later.
    platform::GameSeed(static_cast<unsigned>(seed + 1));
    EXPECT_NE(Draw(16), drawn);
}

TEST_F(RandomSeedTest, ATestSeedingItselfDrawsTheSameSequenceTwice) {
    platform::GameSeed(1234);
    std::vector<int> first = Draw(32);
    platform::GameSeed(1234);
    EXPECT_EQ(Draw(32), first);
}

} // namespace
