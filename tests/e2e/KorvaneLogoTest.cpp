// korvane's logo video under Xvfb: after the video mode is chosen the logo plays full screen in its own
// window before the device is made; Esc ends it at once and start-up goes on to open the sound output.
#include "tests/support/program/GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A windowed run that plays the logo.
struct LogoRun : e2e::GameRun {
    LogoRun() {
        for (auto [name, value] : {std::pair{"RelLog", 1}, {"FullScreen", 0}, {"SkipLogo", 0}})
            Set(name, value);
    }
};

TEST(KorvaneLogo, PlaysBeforeTheDeviceAndEscSkipsIt) {
    LogoRun run;
    e2e::ChildProcess game = run.Start();
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(e2e::AnswerVideoModeDialog(20000)) << ReadText(run.Output());
    std::string logo = e2e::FindWindowByTitle("Cutscene Player Sample: Logo1.avi", 20000);
    ASSERT_FALSE(logo.empty()) << ReadText(run.Output());
    // The window is made hidden and shown once its renderer exists; Escape can only reach it then.
    ASSERT_TRUE(e2e::WaitUntilViewable(logo, 10000));
    auto shown = std::chrono::steady_clock::now();
    EXPECT_EQ(run.Log().find("CreateDevice with"), std::string::npos) << run.Log();
    e2e::RunCommand("xdotool windowfocus --sync " + logo + " key --window " + logo + " Escape 2>/dev/null");
    // Skipping is timed to the logo window's end, not to the rest of the start-up, which a loaded machine
    // may make slow.
    bool gone = e2e::WaitUntil(
        20000, [&] { return e2e::FindWindowByTitle("Cutscene Player Sample: Logo1.avi", 0).empty(); });
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
    EXPECT_TRUE(gone);
    bool started =
        e2e::WaitUntil(20000, [&] { return run.Log().find("|Load time = ") != std::string::npos; });
    EXPECT_TRUE(started) << run.Log();
    ::kill(game.Pid(), SIGTERM);
    int exitCode = -1;
    EXPECT_TRUE(game.WaitForExit(15000, exitCode));
    EXPECT_TRUE(e2e::EndedOnSigterm(exitCode)) << exitCode;
    std::string log = run.Log();
    size_t picked = log.find("|Picked video mode\n");
    size_t device = log.find("|CreateDevice with");
    ASSERT_NE(picked, std::string::npos) << log;
    ASSERT_NE(device, std::string::npos) << log;
    EXPECT_LT(picked, device);
    // The game's own sound output opens after the logo's has closed, and is released at the end.
    size_t sound = log.find("|SOUND: created primary sound buffer\n");
    EXPECT_NE(sound, std::string::npos) << log;
    EXPECT_LT(device, sound);
    // Released in the teardown, when it finished within SIGTERM's grace time (a busy machine may not).
    if (exitCode == 0) {
        EXPECT_NE(log.find("|CleanupSound worked\n", sound), std::string::npos) << log;
    }
    // The logo runs three seconds from when its window shows; skipped, it is gone well before.
    EXPECT_LT(seconds, 2.5);
}

} // namespace
