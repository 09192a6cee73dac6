// korvane's display under Xvfb: the video-mode dialog accepted with Enter or cancelled with Escape, the
// device made with its log lines, frames showing the main menu on the fog colour's clear, and F9 writing a
// valid bitmap of the frame into screens\.
#include "tests/support/program/GameRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

namespace fs = std::filesystem;

// A run with its numbered log file and without the logo; the display settings are the test's.
struct DisplayRun : e2e::GameRun {
    DisplayRun() {
        Set("RelLog", 1);
        Set("SkipLogo", 1);
    }
};

TEST(KorvaneDisplay, EnterAcceptsTheDialogAndF9WritesTheFrame) {
    for (bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
        DisplayRun run;
        run.Set("FullScreen", fullScreen ? 1 : 0);
        e2e::ChildProcess game = run.Start();
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(e2e::AnswerVideoModeDialog(20000, "Return")) << ReadText(run.Output());
        ASSERT_TRUE(e2e::WaitUntil(20000, [&] {
            return run.Log().find("|Load time = ") != std::string::npos;
        })) << run.Log();
        std::string log = run.Log();
        if (fullScreen) {
            // Xvfb offers one 4:3 mode, its screen size: the stored 640 x 480 is not there.
            EXPECT_NE(log.find("|Mode 0: 1024 x 768, 32 bits\n"), std::string::npos) << log;
            EXPECT_NE(log.find("|PickVideoMode(): FULLSCREEN 640x480, 16 bit\n"), std::string::npos) << log;
            EXPECT_NE(log.find("|CreateDevice with 3 back buffers WORKED\n"), std::string::npos) << log;
        } else {
            EXPECT_NE(log.find("|PickVideoMode(): WINDOWED 640x480, 16 bit\n"), std::string::npos) << log;
            EXPECT_NE(log.find("|CreateDevice with 1 back buffers WORKED\n"), std::string::npos) << log;
        }
        EXPECT_NE(log.find("|Got players ip address ("), std::string::npos);

        std::string id = e2e::FindWindow("^Korvane$", 5000);
        ASSERT_FALSE(id.empty());
        if (fullScreen) {
            // No window manager runs here: the game itself makes its window cover the display, and the X
            // server's own picture shows the menu's layout centred on it.
            std::string geometry;
            EXPECT_TRUE(e2e::WaitUntil(10000, [&] {
                geometry.clear();
                e2e::RunCommand("xdotool getwindowgeometry " + id, &geometry);
                return geometry.find("Position: 0,0") != std::string::npos &&
                       geometry.find("Geometry: 1024x768") != std::string::npos;
            })) << geometry;
            // The first frame at the new size may still be on its way on a loaded machine: the picture is
            // taken again until it shows the menu (or the wait ends and the last one is judged).
            const std::pair<int, int> points[] = {{194, 146}, {512, 300}, {829, 621}};
            e2e::Picture screen;
            auto shown = [&] {
                if (!e2e::CaptureScreen(screen) || screen.width != 1024)
                    return false;
                for (auto [x, y] : points) {
                    const uint8_t* p = screen.At(x, y);
                    if ((p[0] | p[1] | p[2]) == 0)
                        return false;
                }
                return true;
            };
            e2e::WaitUntil(15000, shown);
            ASSERT_EQ(screen.width, 1024);
            for (auto [x, y] : points) {
                const uint8_t* p = screen.At(x, y);
                EXPECT_NE(p[0] | p[1] | p[2], 0) << "screen " << x << "," << y;
            }
        }
        std::string shot = run.work / "screens/shot001.tga";
        ASSERT_TRUE(e2e::WaitUntil(15000, [&] {
            e2e::RunCommand("xdotool windowfocus " + id + " key F9 2>/dev/null");
            return fs::exists(shot) && fs::file_size(shot) > 54;
        })) << run.Log();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::string bmp = ReadText(shot);
        int width = fullScreen ? 1024 : 640, height = fullScreen ? 768 : 480;
        ASSERT_GE(bmp.size(), 54u);
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        EXPECT_EQ(U32At(bmp, 2), bmp.size());
        EXPECT_EQ(U32At(bmp, 10), 54u);
        EXPECT_EQ(U32At(bmp, 18), static_cast<uint32_t>(width));
        EXPECT_EQ(U32At(bmp, 22), static_cast<uint32_t>(height));
        EXPECT_EQ(bmp.size(), 54u + static_cast<size_t>(width) * 3 * height);
        // The frame shows the main menu's 640 x 480 layout centred over the level seen from the player's
        // seat: the window's corners are the menu's picture; at full screen they lie outside the layout and
        // show the scene behind it. The layout's corners and centre are the menu's picture.
        e2e::Picture picture;
        ASSERT_TRUE(e2e::ReadPicture("bmp:" + shot, picture)) << "ImageMagick reads it as a bitmap";
        EXPECT_EQ(picture.width, width);
        int left = (width - 640) / 2, top = (height - 480) / 2;
        if (!fullScreen)
            for (int y : {0, height - 1})
                for (int x : {0, width - 1}) {
                    const uint8_t* p = picture.At(x, y);
                    EXPECT_FALSE(e2e::IsClearColour(p)) << x << "," << y;
                }
        for (int y : {top + 2, top + 200, top + 477})
            for (int x : {left + 2, left + 100, left + 637}) {
                const uint8_t* p = picture.At(x, y);
                EXPECT_FALSE(e2e::IsClearColour(p)) << x << "," << y;
            }
        ::kill(game.Pid(), SIGTERM);
        int exitCode = -1;
        ASSERT_TRUE(game.WaitForExit(15000, exitCode));
        EXPECT_TRUE(e2e::EndedOnSigterm(exitCode)) << exitCode;
        // The teardown's line when it finished within SIGTERM's grace time (a busy machine may not).
        if (exitCode == 0) {
            EXPECT_NE(run.Log().find("|device release worked\n"), std::string::npos);
        }
    }
}

TEST(KorvaneDisplay, EscapeCancelsAndEndsInOrder) {
    DisplayRun run;
    run.Set("FullScreen", 0);
    e2e::ChildProcess game = run.Start();
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(e2e::AnswerVideoModeDialog(20000, "Escape"));
    int exitCode = -1;
    ASSERT_TRUE(game.WaitForExit(15000, exitCode));
    EXPECT_EQ(exitCode, 0);
    std::string log = run.Log();
    EXPECT_NE(log.find("|PickVideoMode returned false\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("CreateDevice"), std::string::npos);
    EXPECT_NE(log.find("|Cleanup()\n"), std::string::npos);
}

} // namespace
