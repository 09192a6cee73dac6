// The logo video through the real player under Xvfb: it plays to its end, a skip key (sent with xdotool
// to the player's window) ends it at once with 1, and broken files end it instead of hanging start-up.
#include "engine/sound/Cutscene.h"
#include "engine/core/Log.h"
#include "platform/sdl/SdlVideoPlayer.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/files/WorkFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class CutsceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (scripts/test runs the tests under Xvfb)";
        std::filesystem::copy_file(std::string(KORVANE_GAME_DIR) + "/Logo1.avi", "Logo1.avi");
        platform::sdl::InstallSdlVideoPlayer();
        LogLines().clear();
    }
    // A twenty-second test picture without sound.
    static bool MakeLongVideo(const std::string& file) {
        std::string make = "ffmpeg -nostdin -loglevel error -f lavfi -i testsrc=size=160x120:rate=25 -t 20 "
                           "-c:v mpeg4 -y " +
                           file;
        return std::system(make.c_str()) == 0;
    }
    // Runs ShowCutscene and returns its result and how long it took in seconds.
    static std::pair<int, double> Timed(const char* file) {
        auto start = std::chrono::steady_clock::now();
        int result = ShowCutscene(file);
        return {result, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    }
    WorkFolder folder;
    LogCapture logCapture;
};

TEST_F(CutsceneTest, PlaysToItsEnd) {
    auto [result, seconds] = Timed("logo1.AVI");
    EXPECT_EQ(result, 0);
    EXPECT_GE(seconds, 2.8);
    EXPECT_LT(seconds, 30.0);
}

TEST_F(CutsceneTest, SkipKeysEndItWithOne) {
    // A twenty-second video with a name of its own: the key has time to arrive on a loaded machine, and is
    // sent to this test's window itself, whatever window has the focus.
    std::string file = "Skip" + std::to_string(getpid()) + ".avi";
    ASSERT_TRUE(MakeLongVideo(file));
    for (const char* key : {"Escape", "space", "Return"}) {
        std::atomic<bool> done{false};
        std::string press = "xdotool search --onlyvisible --name 'Cutscene Player Sample: " + file +
                            "' key --window %1 " + key + " >/dev/null 2>&1";
        // Pressed again every 300 ms while the video plays: a press that comes while the window is still
        // being set up may be lost, but any one that arrives ends the video.
        std::thread presser([&done, press] {
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                (void)std::system(press.c_str());
            }
        });
        auto [result, seconds] = Timed(file.c_str());
        done = true;
        presser.join();
        EXPECT_EQ(result, 1) << key;
        EXPECT_LT(seconds, 15.0) << key;
    }
}

TEST_F(CutsceneTest, StopCutsceneEndsItEarly) {
    ASSERT_TRUE(MakeLongVideo("Long.avi"));
    std::atomic<bool> done{false};
    std::thread stopper([&done] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        // Until the playback has started and seen it: a stop while nothing plays does nothing.
        while (!done) {
            StopCutscene();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    auto [result, seconds] = Timed("Long.avi");
    done = true;
    stopper.join();
    EXPECT_EQ(result, 0);
    EXPECT_LT(seconds, 15.0);
}

TEST_F(CutsceneTest, BrokenFilesEndWithoutHanging) {
    std::vector<char> bytes(std::filesystem::file_size("Logo1.avi"));
    std::ifstream("Logo1.avi", std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::ofstream("Half.avi", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    std::vector<char> scrambled = bytes;
    for (size_t i = 4096; i < scrambled.size(); i += 7)
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5a);
    std::ofstream("Scrambled.avi", std::ios::binary)
        .write(scrambled.data(), static_cast<std::streamsize>(scrambled.size()));
    std::ofstream("Text.avi") << "not a video at all";
    struct Case {
        const char* file;
        bool plays;
    } cases[] = {{"Half.avi", true}, {"Scrambled.avi", true}, {"Text.avi", false}, {"Missing.avi", false}};
    for (const Case& c : cases) {
        LogLines().clear();
        auto [result, seconds] = Timed(c.file);
        EXPECT_LT(seconds, 30.0) << c.file;
        if (c.plays) {
            EXPECT_EQ(result, 0) << c.file;
        } else {
            EXPECT_LT(result, 0) << c.file;
            ASSERT_FALSE(LogLines().empty()) << c.file;
            EXPECT_NE(LogLines().back().find(std::string("in RenderFile(") + c.file + ")"),
                      std::string::npos);
        }
    }
}

} // namespace
