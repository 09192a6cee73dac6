// korvane under Xvfb driven with xdotool: F5 shows the frame-rate line, F9 writes a screenshot, and the
// line is readable in it (its pixels change the line's corner of the screen, and only there).
#include "tests/support/program/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Pixels in the rectangle that differ between two shots of the same screen.
int PixelsChanged(const e2e::Picture& before, const e2e::Picture& after, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1 && y < after.height && y < before.height; ++y) {
        for (int x = x0; x < x1 && x < after.width && x < before.width; ++x)
            n += !std::equal(after.At(x, y), after.At(x, y) + 3, before.At(x, y));
    }
    return n;
}

TEST(FrameRateLine, F5ShowsItAndF9WritesAScreenshotWhereItIsReadable) {
    e2e::GameRun run;
    run.SetWindowed640();
    // The model viewer draws nothing in the line's corner; the main menu would cover the line.
    e2e::ChildProcess game = run.Start({"-viewer", "Models/Fighter.zk3"});
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(e2e::AnswerVideoModeDialog(20000, "Return")) << ReadText(run.Output());
    ASSERT_TRUE(e2e::WaitUntil(30000, [&] { return run.Log().find("|Load time = ") != std::string::npos; }))
        << ReadText(run.Output());
    std::string id = e2e::FindWindow("^Korvane$", 5000);
    ASSERT_FALSE(id.empty());
    e2e::RunCommand("xdotool windowfocus --sync " + id + " 2>/dev/null; xdotool mousemove --window " + id +
                    " 320 240");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Without the line first, then with it.
    e2e::RunCommand("xdotool key F9");
    ASSERT_TRUE(e2e::WaitUntil(10000, [&] { return fs::exists(run.work / "screens/shot001.tga"); }))
        << run.Log();
    e2e::RunCommand("xdotool key F5");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    e2e::RunCommand("xdotool key F9");
    ASSERT_TRUE(e2e::WaitUntil(10000, [&] { return fs::exists(run.work / "screens/shot002.tga"); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    ::kill(game.Pid(), SIGTERM);
    int exitCode = -1;
    EXPECT_TRUE(game.WaitForExit(15000, exitCode));

    e2e::Picture before, after;
    ASSERT_TRUE(e2e::ReadBitmap(run.work / "screens/shot001.tga", before));
    ASSERT_TRUE(e2e::ReadBitmap(run.work / "screens/shot002.tga", after));
    ASSERT_EQ(after.width, 640);
    ASSERT_EQ(after.height, 480);
    // The line: "NN.N fps N polys ..." in font 1 at the top-left corner, 16 pixels high.
    int lit = PixelsChanged(before, after, 0, 0, 200, 18);
    EXPECT_GT(lit, 150);
    EXPECT_LT(lit, 200 * 18 / 2);
    // Nothing of it below its line.
    EXPECT_EQ(PixelsChanged(before, after, 0, 24, 200, 60), 0);
}

} // namespace
