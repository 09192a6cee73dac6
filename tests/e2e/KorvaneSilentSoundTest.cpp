// korvane on a machine without an audio output (SDL_AUDIODRIVER naming none here): the start goes on to the
// main menu and the viewer runs, on a silent sound device, with one log line saying that sound is off.
#include "tests/support/program/GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

TEST(KorvaneSilentSound, NoAudioOutputStillReachesTheMenuAndRunsTheViewer) {
    for (bool viewer : {false, true}) {
        SCOPED_TRACE(viewer ? "viewer" : "main menu");
        e2e::GameRun run;
        run.Set("RelLog", 1);
        run.Set("FullScreen", 0);
        run.Set("SkipLogo", 1);
        run.environment.push_back("SDL_AUDIODRIVER=nosuchdriver");
        std::vector<std::string> args;
        if (viewer)
            args = {"-viewer", "Models/Fighter.zk3", "Models/FighterCircuit.zk3"};
        e2e::ChildProcess game = run.Start(args);
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(e2e::AnswerVideoModeDialog(30000));
        ASSERT_TRUE(e2e::WaitUntil(30000, [&] {
            return run.Log().find("|Load time = ") != std::string::npos;
        })) << run.Log();
        // Still running a second later: nothing of the sound stopped the run.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        int exitCode = -1;
        ASSERT_FALSE(game.WaitForExit(0, exitCode)) << run.Log();
        ::kill(game.Pid(), SIGTERM);
        EXPECT_TRUE(game.WaitForExit(15000, exitCode));
        EXPECT_TRUE(e2e::EndedOnSigterm(exitCode)) << exitCode;
        std::string log = run.Log();
        size_t off = log.find("|SOUND: sound is off, the audio output could not be opened (");
        EXPECT_NE(off, std::string::npos) << log;
        EXPECT_EQ(log.find("|SOUND: sound is off", off + 1), std::string::npos) << "said once";
        EXPECT_EQ(log.find("can't load"), std::string::npos) << log;
        EXPECT_NE(log.find("|CleanupSound worked\n"), std::string::npos) << log;
    }
}

} // namespace
