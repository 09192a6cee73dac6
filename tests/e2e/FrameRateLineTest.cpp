// korvane under Xvfb driven with xdotool: F5 shows the frame-rate line, F9 writes a screenshot, and the
// line is readable in it (its pixels change the line's corner of the screen, and only there).
#include "E2eSupport.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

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

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A working folder that mirrors the game folder, with its own settings store.
struct GameRun {
    e2e::TempFolder work;
    e2e::TempFolder config;
    std::vector<std::string> environment;

    GameRun() {
        for (const auto& entry : fs::directory_iterator(KORVANE_GAME_DIR)) {
            std::string name = entry.path().filename().string();
            if (name == "Logs" || name == "screens" || name == "error.ini" || name == "Viewer.ini")
                continue;
            fs::create_symlink(entry.path(), work / name);
        }
        environment = {"XDG_CONFIG_HOME=" + config.Path(), "LIBGL_ALWAYS_SOFTWARE=1",
                       "SDL_AUDIODRIVER=dummy"};
        Set("RelLog", 1);
        Set("FullScreen", 0);
        Set("SkipLogo", 1);
        Set("ScreenWidth", 640);
        Set("ScreenHeight", 480);
    }
    void Set(const char* name, int value) {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        platform::SettingValue v;
        v.intValue = static_cast<uint32_t>(value);
        ASSERT_TRUE(platform::WriteSetting("Software\\Orvanta\\Korvane", name, v));
    }
};

// A screenshot file: a 24-bit bottom-up bitmap. Pixels as 0xRRGGBB, top row first.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool ReadShot(const std::string& path, Shot& shot) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || b[28] != 24)
        return false;
    auto u32 = [&](int at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24; };
    shot.width = static_cast<int>(u32(18));
    shot.height = static_cast<int>(u32(22));
    size_t offset = u32(10);
    size_t stride = (static_cast<size_t>(shot.width) * 3 + 3) & ~size_t(3);
    if (shot.width <= 0 || shot.height <= 0 || b.size() < offset + stride * shot.height)
        return false;
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    for (int row = 0; row < shot.height; ++row) {
        const uint8_t* p = &b[offset + stride * row];
        int y = shot.height - 1 - row;
        for (int x = 0; x < shot.width; ++x)
            shot.pixels[static_cast<size_t>(y) * shot.width + x] =
                p[x * 3 + 2] << 16 | p[x * 3 + 1] << 8 | p[x * 3];
    }
    return true;
}

// Pixels in the rectangle that differ between two shots of the same screen.
int PixelsChanged(const Shot& before, const Shot& after, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1 && y < after.height && y < before.height; ++y) {
        for (int x = x0; x < x1 && x < after.width && x < before.width; ++x)
            n += after.At(x, y) != before.At(x, y);
    }
    return n;
}

TEST(FrameRateLine, F5ShowsItAndF9WritesAScreenshotWhereItIsReadable) {
    GameRun run;
    // The model viewer draws nothing in the line's corner; the main menu would cover the line.
    e2e::Process game(run.work / "korvane", {"-viewer", "Models/Fighter.zk3"}, run.work.Path(),
                      run.environment, run.work / "output.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(e2e::AnswerVideoModeDialog(20000, "Return")) << ReadText(run.work / "output.txt");
    ASSERT_TRUE(e2e::WaitUntil(30000, [&] {
        return ReadText(run.work / "Logs/Korvane Log 0001.log").find("|Load time = ") != std::string::npos;
    })) << ReadText(run.work / "output.txt");
    std::string id = e2e::FindWindow("^Korvane$", 5000);
    ASSERT_FALSE(id.empty());
    e2e::RunCommand("xdotool windowfocus --sync " + id + " 2>/dev/null; xdotool mousemove --window " + id +
                    " 320 240");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Without the line first, then with it.
    e2e::RunCommand("xdotool key F9");
    ASSERT_TRUE(e2e::WaitUntil(10000, [&] { return fs::exists(run.work / "screens/shot001.tga"); }))
        << ReadText(run.work / "Logs/Korvane Log 0001.log");
    e2e::RunCommand("xdotool key F5");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    e2e::RunCommand("xdotool key F9");
    ASSERT_TRUE(e2e::WaitUntil(10000, [&] { return fs::exists(run.work / "screens/shot002.tga"); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    ::kill(game.Pid(), SIGTERM);
    int exitCode = -1;
    EXPECT_TRUE(game.WaitForExit(15000, exitCode));

    Shot before, after;
    ASSERT_TRUE(ReadShot(run.work / "screens/shot001.tga", before));
    ASSERT_TRUE(ReadShot(run.work / "screens/shot002.tga", after));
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
