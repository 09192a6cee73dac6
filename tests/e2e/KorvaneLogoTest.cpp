// korvane's logo video under Xvfb: after the video mode is chosen the logo plays full screen in its own
// window before the device is made; Esc ends it at once and start-up goes on to open the sound output.
#include "E2eSupport.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A working folder that mirrors the game folder, with its own settings store; the logo is not skipped.
struct LogoRun {
    e2e::TempFolder work;
    e2e::TempFolder config;
    std::vector<std::string> environment;

    LogoRun() {
        for (const auto& entry : fs::directory_iterator(KORVANE_GAME_DIR)) {
            std::string name = entry.path().filename().string();
            if (name == "Logs" || name == "screens" || name == "error.ini")
                continue;
            fs::create_symlink(entry.path(), work / name);
        }
        environment = {"XDG_CONFIG_HOME=" + config.Path(), "LIBGL_ALWAYS_SOFTWARE=1",
                       "SDL_AUDIODRIVER=dummy"};
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        for (auto [name, value] : {std::pair{"RelLog", 1}, {"FullScreen", 0}, {"SkipLogo", 0}}) {
            platform::SettingValue v;
            v.intValue = static_cast<uint32_t>(value);
            EXPECT_TRUE(platform::WriteSetting("Software\\Orvanta\\Korvane", name, v));
        }
    }
    std::string Log() const { return ReadText(work / "Logs/Korvane Log 0001.log"); }
};

TEST(KorvaneLogo, PlaysBeforeTheDeviceAndEscSkipsIt) {
    LogoRun run;
    e2e::Process game(run.work / "korvane", {}, run.work.Path(), run.environment, run.work / "output.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(e2e::AnswerVideoModeDialog(20000)) << ReadText(run.work / "output.txt");
    std::string logo = e2e::FindWindowByTitle("Cutscene Player Sample: Logo1.avi", 20000);
    ASSERT_FALSE(logo.empty()) << ReadText(run.work / "output.txt");
    auto shown = std::chrono::steady_clock::now();
    EXPECT_EQ(run.Log().find("CreateDevice with"), std::string::npos) << run.Log();
    e2e::RunCommand("xdotool windowfocus --sync " + logo + " key --window " + logo + " Escape 2>/dev/null");
    bool started =
        e2e::WaitUntil(20000, [&] { return run.Log().find("|Load time = ") != std::string::npos; });
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
    EXPECT_TRUE(started) << run.Log();
    EXPECT_TRUE(e2e::FindWindowByTitle("Cutscene Player Sample: Logo1.avi", 0).empty());
    ::kill(game.Pid(), SIGTERM);
    int exitCode = -1;
    EXPECT_TRUE(game.WaitForExit(15000, exitCode));
    EXPECT_EQ(exitCode, 0);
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
    EXPECT_NE(log.find("|CleanupSound worked\n", sound), std::string::npos) << log;
    // The logo runs three seconds from when its window shows; skipped, it is gone well before.
    EXPECT_LT(seconds, 2.5);
}

} // namespace
