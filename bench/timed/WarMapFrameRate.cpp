// Frames per second of the campaign war map's province view on the real backends (SDL2, OpenGL; Mesa under
// Xvfb) at 800 x 600, as a ratio against the model viewer drawing the same map ("korvane -viewer
// Map/MapWorks.zk3") in the same run. Each measurement runs in a child process with its own copy of the
// game folder (linked entries) and its own settings store (windowed, WaitForVSync 0, the logo skipped);
// the two kinds alternate over three rounds and the medians are compared. Run it under a display, e.g.
//   xvfb-run -a -s "-screen 0 1024x768x24 +extension GLX" build/bin/timed_WarMapFrameRate [frames]
#include "bench/timed/TimedRun.h"
#include "engine/core/Engine.h"
#include "engine/core/FatalError.h"
#include "engine/core/Shell.h"
#include "engine/defs/IniErrors.h"
#include "engine/ui/UIManager.h"
#include "game/Game.h"
#include "platform/display/ModalDialog.h"
#include "platform/enet/EnetPeerSession.h"
#include "platform/graphics/GraphicsFactory.h"
#include "platform/sdl/GlGraphicsSystem.h"
#include "platform/sdl/SdlBackends.h"
#include "platform/sdl/SdlSoundDevice.h"
#include "platform/system/ShellOpen.h"
#include "tests/support/program/GameRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using timed::AcceptingDialogRunner;
using timed::EndAtFatalError;
using timed::LoadAverage;
using timed::Median;

constexpr int kWarmUpFrames = 30;
constexpr int kRounds = 3;
constexpr int kWidth = 800, kHeight = 600;
int g_timedFrames = 300;
int g_frameCount = 0;
bool g_mapMode = false;
std::chrono::steady_clock::time_point g_start;

void CountFrame() {
    ++g_frameCount;
    if (g_frameCount == kWarmUpFrames)
        g_start = std::chrono::steady_clock::now();
    if (g_frameCount == kWarmUpFrames + g_timedFrames) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
        std::printf("fps %.3f\n", g_timedFrames / seconds);
        std::fflush(stdout);
        std::_Exit(0);
    }
}

// The game; in map mode its first frame after the start closes the menu and shows province 0's view.
class TimedGame : public Game {
public:
    void Update(float dt) override {
        Game::Update(dt);
        if (g_mapMode && !m_mapShown && !IsInitPending() && GetWarMap()) {
            m_mapShown = true;
            if (UIManager* ui = GetUIManager())
                ui->Hide();
            SetWarMapMode(true, 0);
        }
        if (!g_mapMode || m_mapShown)
            CountFrame();
    }

private:
    bool m_mapShown = false;
};

Engine* CreateTimed() {
    TimedGame* game = new TimedGame;
    g_game = game;
    return game;
}
bool PreInitTimed() {
    return g_game && g_game->PreInit();
}
void DestroyedTimed() {
    g_game = nullptr;
}

int RunGameChild(const std::vector<std::string>& gameArgs) {
    timed::InstallChildBackends();
    static const GameFactory factory{CreateTimed, PreInitTimed, DestroyedTimed};
    return timed::RunChildShell(factory, gameArgs,
                                std::to_string(kWarmUpFrames + g_timedFrames).append(" frames").c_str());
}

double RunChild(const std::string& self, const std::string& mode) {
    e2e::GameRun run;
    run.Set("FullScreen", 0);
    run.Set("SkipLogo", 1);
    run.Set("WaitForVSync", 0);
    run.Set("ScreenWidth", kWidth);
    run.Set("ScreenHeight", kHeight);
    run.Set("ShowCursor", 1);
    std::string command = "cd '" + run.work.Path() + "' && LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy '" +
                          self + "' --child " + mode + " " + std::to_string(g_timedFrames) + " 2>/dev/null";
    std::string text;
    e2e::RunCommand(command, &text);
    double fps = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        std::sscanf(line.c_str(), "fps %lf", &fps);
    return fps;
}

int RunParent(const std::string& self) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf(
        "the war map's province view against the viewer drawing the same map at %d x %d; %d frames per "
        "run, medians of %d rounds; load average %s\n",
        kWidth, kHeight, g_timedFrames, kRounds, LoadAverage().c_str());
    std::vector<double> map, viewer;
    for (int round = 0; round < kRounds; ++round) {
        viewer.push_back(RunChild(self, "viewer"));
        map.push_back(RunChild(self, "map"));
        if (viewer.back() <= 0 || map.back() <= 0) {
            std::printf("  measurement failed\n");
            return 1;
        }
    }
    const double m = Median(map), v = Median(viewer);
    std::printf("  korvane -viewer Map/MapWorks.zk3   %8.1f fps\n", v);
    std::printf("  war map, province view             %8.1f fps\n", m);
    std::printf("  province view frame time / viewer frame time = %.2f\n", v / m);
    std::printf("load average at the end %s\n", LoadAverage().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--child") {
        std::string mode = argv[2];
        g_timedFrames = std::max(10, std::atoi(argv[3]));
        if (mode == "viewer")
            return RunGameChild({"-viewer", "Map/MapWorks.zk3"});
        if (mode == "map") {
            g_mapMode = true;
            return RunGameChild({});
        }
        std::fprintf(stderr, "unknown child mode %s\n", mode.c_str());
        return 1;
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "timed_WarMapFrameRate needs a display (run it under xvfb-run)\n");
        return 1;
    }
    g_timedFrames = argc >= 2 ? std::max(10, std::atoi(argv[1])) : 300;
    return RunParent(std::filesystem::canonical("/proc/self/exe").string());
}
