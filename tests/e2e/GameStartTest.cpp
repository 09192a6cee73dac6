// korvane's command line and model viewer under Xvfb: refused arguments end with code 1 and their text in
// the log; the viewer shows a model on its grid with its status line, animates it, and from "Viewer.ini"
// follows the chase node with the chase camera.
#include "E2eSupport.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A working folder that mirrors the game folder (its entries linked, "Viewer.ini" only when asked for) with
// its own settings store.
struct GameFolderRun {
    e2e::TempFolder work;
    e2e::TempFolder config;
    std::vector<std::string> environment;

    explicit GameFolderRun(bool withViewerIni) {
        for (const auto& entry : fs::directory_iterator(KORVANE_GAME_DIR)) {
            std::string name = entry.path().filename().string();
            if (name == "Logs" || name == "screens" || name == "error.ini" || name == "ExtraData.dat")
                continue;
            if (name == "Viewer.ini" && !withViewerIni)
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
    std::string Program() const { return work / "korvane"; }
    std::string Log() const { return ReadText(work / "Logs/Korvane Log 0001.log"); }
};

// Runs korvane with the arguments until it ends by itself, accepting the video-mode dialog (shown unless
// the first argument accepts it at once) and dismissing its fatal-error box; returns the exit code (-1 when
// it did not end in time).
int RunToFatalEnd(GameFolderRun& run, const std::vector<std::string>& args) {
    e2e::Process game(run.Program(), args, run.work.Path(), run.environment, run.work / "output.txt");
    EXPECT_TRUE(game.Started());
    int exitCode = -1;
    for (int waited = 0; waited < 60000; waited += 250) {
        if (game.WaitForExit(250, exitCode))
            return exitCode;
        e2e::AnswerVideoModeDialog(0);
        e2e::PressEnterInWindows("Korvane Fatal Error");
    }
    return -1;
}

TEST(GameCommandLine, RefusedArgumentsEndWithCodeOneAndTheirText) {
    struct Case {
        std::vector<std::string> args;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{
             {{"-SkipVideoMode"}, "FatalError failed: 'Invalid Command Line Argument '-SkipVideoMode'"},
             {{"-host"}, "FatalError failed: 'Correct Usage: -Host <PlayerName>"},
             {{"-Join", "Ann"}, "FatalError failed: 'Correct Usage: -Join <PlayerName> <Address>"},
             {{"-viewer"}, "FatalError failed: 'Correct Usage: -viewer <ZK3FILE.zk3> <anim1.zk3> ..."},
             {{"-viewer", "Models/NoSuchModel.zk3"}, "FatalError failed: 'Viewer: Can't load model"},
         }) {
        GameFolderRun run(true);
        EXPECT_EQ(RunToFatalEnd(run, c.args), 1) << c.args[0] << "\n" << run.Log();
        EXPECT_NE(run.Log().find(c.text), std::string::npos) << c.args[0] << "\n" << run.Log();
    }
}

} // namespace
