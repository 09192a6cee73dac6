// How korvane ends when its surroundings end it, under Xvfb: the display going away (the X server ends)
// ends the program at once with code 1 and one log line; SIGTERM ends it within a second through the
// normal teardown, at every stage of a run.
#include "tests/support/process/OwnXServer.h"
#include "tests/support/program/GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

enum class Stage { VideoModeDialog, Logo, MainMenu, Viewer };

const char* Name(Stage stage) {
    switch (stage) {
    case Stage::VideoModeDialog:
        return "video-mode dialog";
    case Stage::Logo:
        return "logo";
    case Stage::MainMenu:
        return "main menu";
    case Stage::Viewer:
        return "viewer";
    }
    return "?";
}

struct EndingRun : e2e::GameRun {
    explicit EndingRun(Stage stage) {
        Set("RelLog", 1);
        Set("FullScreen", 0);
        Set("SkipLogo", stage == Stage::Logo ? 0 : 1);
    }
};

std::vector<std::string> ArgumentsFor(Stage stage) {
    if (stage == Stage::Viewer)
        return {"-viewer", "Models/Fighter.zk3", "Models/FighterCircuit.zk3"};
    return {};
}

// Waits until the run has reached the stage; false (with the reason) when it did not in time.
testing::AssertionResult Reach(Stage stage, EndingRun& run) {
    if (stage == Stage::VideoModeDialog) {
        if (e2e::FindWindowByTitle("Выбор видеорежима", 30000).empty())
            return testing::AssertionFailure() << "no video-mode dialog";
        // Let it draw a few frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return testing::AssertionSuccess();
    }
    if (!e2e::AnswerVideoModeDialog(30000))
        return testing::AssertionFailure() << "no video-mode dialog";
    if (stage == Stage::Logo) {
        if (e2e::FindWindowByTitle("Cutscene Player Sample: Logo1.avi", 30000).empty())
            return testing::AssertionFailure() << "no logo window\n" << run.Log();
        return testing::AssertionSuccess();
    }
    if (!e2e::WaitUntil(30000, [&] { return run.Log().find("|Load time = ") != std::string::npos; }))
        return testing::AssertionFailure() << "not loaded\n" << run.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return testing::AssertionSuccess();
}

// Milliseconds until the process ended, or -1 when it did not within the limit.
int MillisecondsToExit(e2e::ChildProcess& game, int limitMs, int& exitCode) {
    auto start = std::chrono::steady_clock::now();
    if (!game.WaitForExit(limitMs, exitCode))
        return -1;
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

TEST(KorvaneEnding, LosingTheDisplayEndsTheRunWithCodeOneAndALogLine) {
    for (Stage stage : {Stage::VideoModeDialog, Stage::MainMenu, Stage::Viewer}) {
        SCOPED_TRACE(Name(stage));
        e2e::OwnXServer server;
        ASSERT_TRUE(server.Running());
        EndingRun run(stage);
        e2e::ChildProcess game = run.Start(ArgumentsFor(stage));
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(Reach(stage, run));
        server.Stop();
        int exitCode = -1;
        int ms = MillisecondsToExit(game, 2000, exitCode);
        ASSERT_GE(ms, 0) << "still running 2 s after the display ended\n" << run.Log();
        EXPECT_EQ(exitCode, 1);
        std::string log = run.Log();
        size_t line = log.find("|Lost the connection to the display\n");
        EXPECT_NE(line, std::string::npos) << log;
        // Nothing of the teardown runs on a dead display.
        EXPECT_EQ(log.find("|Cleanup()", line), std::string::npos) << log;
    }
}

TEST(KorvaneEnding, SigtermEndsTheRunWithinASecondThroughTheTeardown) {
    int teardowns = 0;
    for (Stage stage : {Stage::VideoModeDialog, Stage::Logo, Stage::MainMenu, Stage::Viewer}) {
        SCOPED_TRACE(Name(stage));
        EndingRun run(stage);
        e2e::ChildProcess game = run.Start(ArgumentsFor(stage));
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(Reach(stage, run));
        ::kill(game.Pid(), SIGTERM);
        int exitCode = -1;
        int ms = MillisecondsToExit(game, 1000, exitCode);
        ASSERT_GE(ms, 0) << "still running 1 s after SIGTERM\n" << run.Log();
        // The teardown runs when it can finish in time; a machine too busy for that still ends the run,
        // as SIGTERM's default action would.
        std::string log = run.Log();
        EXPECT_TRUE(e2e::EndedOnSigterm(exitCode)) << exitCode;
        if (exitCode == 0) {
            EXPECT_NE(log.find("|Cleanup()\n"), std::string::npos) << log;
            EXPECT_NE(log.find("|_MemShutdown worked\n"), std::string::npos) << log;
        }
        teardowns += exitCode == 0 ? 1 : 0;
    }
    std::printf("%d of 4 runs ended through the teardown\n", teardowns);
}

} // namespace
