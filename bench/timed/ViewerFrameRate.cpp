// Frames per second of the model viewer on the real backends (SDL2, OpenGL; Mesa under Xvfb) at 640 x 480
// and 1024 x 768, against an empty frame (the shell clearing and presenting with nothing to draw) measured
// in the same run, printed as the ratio of frame times: what the game costs over the bare frame.
//
// Each measurement runs in a child process of this program with its own copy of the game folder (linked
// entries) and its own settings store, so runs share nothing. Run it under a display, e.g.
//   xvfb-run -a -s "-screen 0 1024x768x24 +extension GLX" build/bin/timed_ViewerFrameRate [frames]
#include "engine/core/Engine.h"
#include "engine/core/FatalError.h"
#include "engine/core/Shell.h"
#include "engine/defs/IniErrors.h"
#include "game/Game.h"
#include "platform/ModalDialog.h"
#include "platform/ShellOpen.h"
#include "platform/net/EnetPeerSession.h"
#include "platform/sdl/SdlBackends.h"
#include "platform/sdl/SdlSoundDevice.h"
#include "tests/support/GameRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Frames left out at the start (loading, the first uploads), then the frames timed.
constexpr int kWarmUpFrames = 30;
int g_timedFrames = 300;
int g_frameCount = 0;
std::chrono::steady_clock::time_point g_start;

// Counts a frame; after the warm-up starts the clock, after the timed frames prints the rate and ends the
// process (teardown is not part of the measurement).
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

// The bare frame: an engine with no managers and an empty draw list.
class EmptyFrame : public Engine {
public:
    bool Init() override { return true; }
    void Update(float) override { CountFrame(); }
};

class TimedGame : public Game {
public:
    void Update(float dt) override {
        Game::Update(dt);
        CountFrame();
    }
};

bool g_emptyMode = false;

// Answers the video-mode dialog as Enter would, at once, so the stored mode is taken.
class AcceptingDialogRunner : public platform::DialogRunner {
public:
    int Run(platform::DialogState& state, platform::DialogHandler& handler) override {
        handler.OnInit(state);
        if (!state.ended)
            handler.OnCommand(state, platform::kDialogOk);
        return state.ended ? state.result : platform::kDialogOk;
    }
};

// A fatal error ends the measurement at once instead of waiting in its box.
void EndAtFatalError(const char* message) {
    std::fprintf(stderr, "korvane fatal error: %s", message);
    std::_Exit(1);
}

Engine* CreateTimed() {
    if (g_emptyMode)
        return new EmptyFrame;
    TimedGame* game = new TimedGame;
    g_game = game;
    return game;
}
bool PreInitTimed() {
    return g_emptyMode || (g_game && g_game->PreInit());
}
void DestroyedTimed() {
    g_game = nullptr;
}

int RunChild(bool empty, int frames, const std::vector<std::string>& gameArgs) {
    g_emptyMode = empty;
    g_timedFrames = frames;
    // The backends korvane's main() installs.
    platform::SetShellOpener(platform::XdgOpen);
    platform::sdl::InstallSdlErrorBox();
    platform::sdl::InstallSdlWindow();
    platform::SetPeerSessionFactory(platform::CreateEnetPeerSession);
    platform::sdl::InstallSdlInput();
    platform::sdl::UseSdlSound();
    platform::SetDialogRunner(std::make_unique<AcceptingDialogRunner>());
    SetFatalHook(EndAtFatalError);
    OpenIniErrorLog();
    std::vector<std::string> args{"korvane"};
    args.insert(args.end(), gameArgs.begin(), gameArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    static const GameFactory factory{CreateTimed, PreInitTimed, DestroyedTimed};
    ShellMain(static_cast<int>(args.size()), argv.data(), factory);
    std::fprintf(stderr, "the frame loop ended before %d frames\n", kWarmUpFrames + frames);
    return 1;
}

// Runs one measurement in a child process; returns its frame rate, or 0 when it failed.
double Measure(const std::string& self, bool empty, int width, int height, int frames) {
    e2e::GameRun run;
    run.Set("FullScreen", 0);
    run.Set("SkipLogo", 1);
    // Frames as fast as they come: presentation is paced to the refresh rate otherwise.
    run.Set("WaitForVSync", 0);
    run.Set("ScreenWidth", width);
    run.Set("ScreenHeight", height);
    // The command-line viewer frees the cursor; so does the bare frame, so that neither pays for holding the
    // cursor at the window's centre every frame.
    run.Set("ShowCursor", 1);

    std::string command = "cd '" + run.work.Path() + "' && LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy '" +
                          self + "' --child " + (empty ? "empty " : "viewer ") + std::to_string(frames) +
                          " 2>/dev/null";
    std::string output;
    e2e::RunCommand(command, &output);
    double fps = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        std::sscanf(line.c_str(), "fps %lf", &fps);
    return fps;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--child") {
        bool empty = std::string(argv[2]) == "empty";
        std::vector<std::string> gameArgs;
        if (!empty)
            gameArgs = {"-viewer", "Models/Fighter.zk3", "Models/FighterBank.zk3"};
        return RunChild(empty, std::atoi(argv[3]), gameArgs);
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "timed_ViewerFrameRate needs a display (run it under xvfb-run)\n");
        return 1;
    }
    int frames = argc >= 2 ? std::atoi(argv[1]) : 300;
    if (frames < 10)
        frames = 10;
    std::string self = fs::canonical("/proc/self/exe").string();
    std::printf("model viewer (korvane -viewer Models/Fighter.zk3 Models/FighterBank.zk3) against the empty "
                "frame, %d frames each\n",
                frames);
    // The machine may be busy with other work: the two kinds of run alternate, five rounds each, and the
    // medians are compared.
    constexpr int kRounds = 5;
    int failures = 0;
    for (auto [width, height] : std::vector<std::pair<int, int>>{{640, 480}, {1024, 768}}) {
        std::vector<double> empty, viewer;
        for (int round = 0; round < kRounds; ++round) {
            empty.push_back(Measure(self, true, width, height, frames));
            viewer.push_back(Measure(self, false, width, height, frames));
        }
        double emptyFps = Median(empty), viewerFps = Median(viewer);
        if (*std::min_element(empty.begin(), empty.end()) <= 0 ||
            *std::min_element(viewer.begin(), viewer.end()) <= 0) {
            std::printf("  %4d x %-4d  measurement failed\n", width, height);
            ++failures;
            continue;
        }
        std::printf(
            "  %4d x %-4d  viewer %8.1f fps   empty frame %8.1f fps   viewer frame time / empty frame "
            "time = %6.2f   (medians of %d runs)\n",
            width, height, viewerFps, emptyFps, emptyFps / viewerFps, kRounds);
    }
    return failures ? 1 : 0;
}
