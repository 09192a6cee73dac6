// Frame pacing under Xvfb, where Mesa's software renderer does not wait for the display's refresh: with
// WaitForVSync 1 the video-mode dialog and the main menu present at most at the refresh rate (60 Hz here)
// and the menu uses well under one processor; with 0 the menu runs unpaced. Frames are counted by a
// preloaded counter of the program's buffer swaps.
#include "tests/support/program/GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

struct SwapCount {
    long frames = -1;
    double seconds = 0;
};

SwapCount ReadSwapCount(const std::string& path) {
    SwapCount count;
    std::sscanf(ReadText(path).c_str(), "%ld %lf", &count.frames, &count.seconds);
    return count;
}

// Frames a second and processors used over a stretch of the run that starts with a frame presented after
// the call, and how long that first frame took to come.
struct Rate {
    double framesPerSecond = 0;
    double processors = 0;
    double firstFrameAfter = -1;
};

Rate Measure(pid_t pid, const std::string& countFile, int milliseconds) {
    Rate rate;
    auto asked = std::chrono::steady_clock::now();
    SwapCount before = ReadSwapCount(countFile);
    SwapCount first;
    // The first frames of a screen may take a while on a loaded machine.
    if (!e2e::WaitUntil(20000, [&] { return (first = ReadSwapCount(countFile)).frames > before.frames; }))
        return rate;
    double cpuFirst = e2e::ProcessCpuSeconds(pid);
    auto start = std::chrono::steady_clock::now();
    rate.firstFrameAfter = std::chrono::duration<double>(start - asked).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    SwapCount last = ReadSwapCount(countFile);
    double cpuLast = e2e::ProcessCpuSeconds(pid);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (last.seconds > first.seconds)
        rate.framesPerSecond =
            static_cast<double>(last.frames - first.frames) / (last.seconds - first.seconds);
    rate.processors = (cpuLast - cpuFirst) / wall;
    return rate;
}

TEST(FramePacing, WaitForVSyncPacesTheDialogAndTheMenuToTheRefreshRate) {
    for (int vsync : {1, 0}) {
        SCOPED_TRACE(vsync ? "WaitForVSync 1" : "WaitForVSync 0");
        e2e::GameRun run;
        run.Set("RelLog", 1);
        run.Set("FullScreen", 0);
        run.Set("SkipLogo", 1);
        run.Set("WaitForVSync", vsync);
        // The smallest window: frames cheap enough to come faster than the refresh on a busy machine.
        run.Set("ScreenWidth", 300);
        run.Set("ScreenHeight", 200);
        std::string countFile = run.work / "swaps.txt";
        run.environment.push_back(std::string("LD_PRELOAD=") + SWAP_COUNTER);
        run.environment.push_back("KORVANE_SWAP_COUNT_FILE=" + countFile);
        e2e::ChildProcess game = run.Start({});
        ASSERT_TRUE(game.Started());
        ASSERT_FALSE(e2e::FindWindowByTitle("Выбор видеорежима", 30000).empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Rate dialog = Measure(game.Pid(), countFile, 2000);
        ASSERT_TRUE(e2e::AnswerVideoModeDialog(5000));
        ASSERT_TRUE(e2e::WaitUntil(30000, [&] {
            return run.Log().find("|Load time = ") != std::string::npos;
        })) << run.Log();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        Rate menu = Measure(game.Pid(), countFile, 3000);
        std::printf("WaitForVSync %d: dialog %.1f frames/s, main menu %.1f frames/s on %.2f processors "
                    "(first frames after %.2f s and %.2f s)\n",
                    vsync, dialog.framesPerSecond, menu.framesPerSecond, menu.processors,
                    dialog.firstFrameAfter, menu.firstFrameAfter);
        // The dialog is always paced; it has no setting.
        EXPECT_GT(dialog.framesPerSecond, 5);
        EXPECT_LE(dialog.framesPerSecond, 61.0);
        if (vsync) {
            EXPECT_GT(menu.framesPerSecond, 5) << run.Log();
            EXPECT_LE(menu.framesPerSecond, 61.0);
            EXPECT_LT(menu.processors, 0.7);
        } else {
            EXPECT_GT(menu.framesPerSecond, 90.0);
        }
        ::kill(game.Pid(), SIGTERM);
        int exitCode = -1;
        EXPECT_TRUE(game.WaitForExit(15000, exitCode));
    }
}

} // namespace
