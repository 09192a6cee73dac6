// Two runs of korvane started a second apart seed the game's random generator differently, so they draw
// different sequences: each logs its seed in PreInit. "-SkipVideoMode" makes a run short: no dialog, and
// the refused argument ends it once the game is set up.
#include "tests/support/program/GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The seed that one run logged, or -1.
long long RunAndReadSeed() {
    e2e::GameRun run;
    run.Set("RelLog", 1);
    run.Set("FullScreen", 0);
    run.Set("SkipLogo", 1);
    e2e::ChildProcess game = run.Start({"-SkipVideoMode"});
    EXPECT_TRUE(game.Started());
    int exitCode = -1;
    bool ended = false;
    for (int waited = 0; waited < 60000 && !ended; waited += 250) {
        ended = game.WaitForExit(250, exitCode);
        if (!ended)
            e2e::PressEnterInWindows("Korvane Fatal Error");
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(exitCode, 1);
    std::string log = run.Log();
    const std::string mark = "|Random seed = ";
    size_t at = log.find(mark);
    EXPECT_NE(at, std::string::npos) << log;
    return at == std::string::npos ? -1 : std::stoll(log.substr(at + mark.size()));
}

TEST(GameRandomSeed, RunsStartedASecondApartDrawDifferentSequences) {
    long long first = RunAndReadSeed();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    long long second = RunAndReadSeed();
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_GT(second, first);
}

} // namespace
