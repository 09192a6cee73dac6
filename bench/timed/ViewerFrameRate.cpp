// Frames per second of the game's own drawing on the real backends (SDL2, OpenGL; Mesa under Xvfb) at
// 640 x 480 and 1024 x 768, as ratios of frame times measured in the same run:
//   - against the bare frame, a plain SDL2 and OpenGL program that only clears and swaps: korvane's empty
//     frame (the shell and the device with nothing to draw), the model viewer (korvane -viewer on the
//     fighter) and the main menu;
//   - against a minimal OpenGL program drawing the same frame: each of the viewer's and the menu's frames is
//     recorded once from the running game (every draw with its vertices, states and texture pictures),
//     then drawn by platform::sdl::RunFrameReplay as a small hand-written program would draw it (textures
//     uploaded once, draws that share their states merged, states set when they change). Its picture is
//     compared with the game's, so both are known to draw the same pixels.
// Each measurement runs in a child process of this program with its own copy of the game folder (linked
// entries) and its own settings store (windowed, WaitForVSync 0, the logo skipped), so runs share nothing;
// the kinds of run alternate, five rounds, and the medians are compared. Run it under a display, e.g.
//   xvfb-run -a -s "-screen 0 1024x768x24 +extension GLX" build/bin/timed_ViewerFrameRate [frames]
#include "bench/timed/TimedRun.h"
#include "engine/core/Engine.h"
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/core/Shell.h"
#include "engine/defs/IniErrors.h"
#include "game/Game.h"
#include "platform/display/ModalDialog.h"
#include "platform/enet/EnetPeerSession.h"
#include "platform/graphics/FrameRecorder.h"
#include "platform/graphics/GraphicsFactory.h"
#include "platform/graphics/RecordedFrame.h"
#include "platform/sdl/GlFrameReplay.h"
#include "platform/sdl/GlGraphicsSystem.h"
#include "platform/sdl/SdlBackends.h"
#include "platform/sdl/SdlSoundDevice.h"
#include "platform/system/ShellOpen.h"
#include "tests/support/program/GameRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using timed::AcceptingDialogRunner;
using timed::EndAtFatalError;
using timed::LoadAverage;
using timed::Median;

namespace fs = std::filesystem;

// Frames left out at the start (loading, the first uploads), then the frames timed.
constexpr int kWarmUpFrames = 30;
constexpr int kRounds = 5;
int g_timedFrames = 300;
int g_frameCount = 0;
std::chrono::steady_clock::time_point g_start;

// Recording: the frame recorded (half-way through where the timed frames would be), and where it goes.
bool g_recordMode = false;
std::string g_recordPath;
platform::FrameRecorder* g_recorder = nullptr;

void FrameRecorded(const platform::RecordedFrame& frame, const platform::FrameImage& picture) {
    timed::EndWithRecordedFrame(frame, picture, g_recordPath);
}

// Counts a frame; after the warm-up starts the clock, after the timed frames prints the rate and ends the
// process (teardown is not part of the measurement). Recording asks for the frame half-way instead.
void CountFrame() {
    ++g_frameCount;
    if (g_recordMode) {
        if (g_frameCount == kWarmUpFrames + g_timedFrames / 2 && g_recorder)
            g_recorder->RecordNextFrame(FrameRecorded);
        return;
    }
    if (g_frameCount == kWarmUpFrames)
        g_start = std::chrono::steady_clock::now();
    if (g_frameCount == kWarmUpFrames + g_timedFrames) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
        std::printf("fps %.3f\n", g_timedFrames / seconds);
        std::fflush(stdout);
        std::_Exit(0);
    }
}

// The engine's empty frame: no managers and an empty draw list, on the real device.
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
// A fatal error ends the measurement at once instead of waiting in its box.
// The log goes to the parent, which shows the lines that prove real drawing (device, textures).
void LogToParent(const char* line) {
    std::printf("log %s", line);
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

// Runs korvane's shell with the backends its main() installs (the video-mode dialog answered at once).
int RunGameChild(bool empty, const std::vector<std::string>& gameArgs) {
    g_emptyMode = empty;
    platform::GraphicsSystemFactory recording;
    if (g_recordMode)
        recording = []() -> std::unique_ptr<platform::GraphicsSystem> {
            auto system = std::make_unique<platform::sdl::GlGraphicsSystem>();
            if (!system->Valid())
                return nullptr;
            return std::make_unique<platform::FrameRecordingSystem>(
                std::move(system), [](platform::FrameRecorder* recorder) { g_recorder = recorder; });
        };
    timed::InstallChildBackends(std::move(recording));
    SetLogSink(LogToParent);
    static const GameFactory factory{CreateTimed, PreInitTimed, DestroyedTimed};
    return timed::RunChildShell(factory, gameArgs,
                                std::to_string(kWarmUpFrames + g_timedFrames).append(" frames").c_str());
}

enum class Case { Bare, Empty, Viewer, ViewerMinimal, Menu, MenuMinimal, Count };
constexpr int kCaseCount = static_cast<int>(Case::Count);
const char* const kCaseNames[kCaseCount] = {
    "bare SDL2 + OpenGL clear loop",  "korvane, empty frame", "korvane -viewer (fighter)",
    "minimal GL, the viewer's frame", "korvane, main menu",   "minimal GL, the menu's frame",
};

struct ChildOutput {
    double fps = 0;
    int calls = -1;
    double differing = -1;
    int draws = -1;
    std::vector<std::string> log;
};

// Runs one child in a fresh copy of the game folder and settings store and reads what it prints.
ChildOutput RunChild(const std::string& self, const std::string& arguments, int width, int height) {
    e2e::GameRun run;
    run.Set("FullScreen", 0);
    run.Set("SkipLogo", 1);
    // Frames as fast as they come: presentation is paced to the refresh rate otherwise.
    run.Set("WaitForVSync", 0);
    run.Set("ScreenWidth", width);
    run.Set("ScreenHeight", height);
    // Presentation unpaced: the frame rate is what the drawing costs.
    run.Set("WaitForVSync", 0);
    // The command-line viewer frees the cursor; so do the other cases, so that none pays for holding the
    // cursor at the window's centre every frame.
    run.Set("ShowCursor", 1);

    std::string command = "cd '" + run.work.Path() + "' && LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy '" +
                          self + "' --child " + arguments + " 2>/dev/null";
    std::string text;
    int code = e2e::RunCommand(command, &text);
    ChildOutput output;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::sscanf(line.c_str(), "fps %lf", &output.fps);
        std::sscanf(line.c_str(), "calls %d", &output.calls);
        std::sscanf(line.c_str(), "differing %lf", &output.differing);
        std::sscanf(line.c_str(), "recorded %d", &output.draws);
        if (line.rfind("log ", 0) == 0)
            output.log.push_back(line.substr(4) + "\n");
    }
    if (code != 0)
        output.draws = -1;
    return output;
}

std::string Frames(int times = 1) {
    return std::to_string(g_timedFrames * times);
}

std::string CaseArguments(Case c, const std::string& viewerFrame, const std::string& menuFrame, int width,
                          int height) {
    std::string size = std::to_string(width) + " " + std::to_string(height);
    switch (c) {
    // The bare and the empty frame are several times faster: more of them take about as long.
    case Case::Bare:
        return "replay " + Frames(4) + " " + size + " -";
    case Case::Empty:
        return "empty " + Frames(4);
    case Case::Viewer:
        return "viewer " + Frames();
    case Case::ViewerMinimal:
        return "replay " + Frames() + " " + size + " '" + viewerFrame + "'";
    case Case::Menu:
        return "menu " + Frames();
    case Case::MenuMinimal:
        return "replay " + Frames() + " " + size + " '" + menuFrame + "'";
    case Case::Count:
        break;
    }
    return "";
}

// Shows the recording's log lines that prove the real device and data: the device made, the textures read.
void ShowRecordingLog(const char* what, const ChildOutput& output) {
    int textures = 0;
    for (const std::string& line : output.log) {
        if (line.find("CreateDevice") != std::string::npos ||
            line.find("Can't createtexture") != std::string::npos)
            std::printf("      %s log: %s", what, line.c_str());
        if (line.find("-Successfully loaded texture") != std::string::npos) {
            if (textures < 3)
                std::printf("      %s log: %s", what, line.c_str());
            ++textures;
        }
    }
    std::printf("      %s: %d textures loaded, %d draws recorded in one frame\n", what, textures,
                output.draws);
}

int RunParent(const std::string& self) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf(
        "korvane's frames against a bare SDL2 + OpenGL frame and against a minimal OpenGL program drawing "
        "the same frame; %d frames per run (%d for the bare and the empty frame), medians of %d rounds; load "
        "average %s\n",
        g_timedFrames, 4 * g_timedFrames, kRounds, LoadAverage().c_str());
    int failures = 0;
    for (auto [width, height] : std::vector<std::pair<int, int>>{{640, 480}, {1024, 768}}) {
        std::printf("  %d x %d\n", width, height);
        TempFolder frames;
        std::string viewerFrame = frames / "viewer.frame", menuFrame = frames / "menu.frame";
        ChildOutput viewerRecord =
            RunChild(self, "record-viewer " + Frames() + " '" + viewerFrame + "'", width, height);
        ChildOutput menuRecord =
            RunChild(self, "record-menu " + Frames() + " '" + menuFrame + "'", width, height);
        ShowRecordingLog("viewer", viewerRecord);
        ShowRecordingLog("menu", menuRecord);
        if (viewerRecord.draws <= 0 || menuRecord.draws <= 0) {
            std::printf("    recording failed\n");
            ++failures;
            continue;
        }
        std::vector<double> fps[kCaseCount];
        int calls[kCaseCount] = {};
        double differing[kCaseCount] = {};
        bool failed = false;
        for (int round = 0; round < kRounds && !failed; ++round)
            for (int c = 0; c < kCaseCount; ++c) {
                ChildOutput out =
                    RunChild(self, CaseArguments(static_cast<Case>(c), viewerFrame, menuFrame, width, height),
                             width, height);
                if (out.fps <= 0) {
                    std::printf("    %s: measurement failed\n", kCaseNames[c]);
                    failed = true;
                    break;
                }
                fps[c].push_back(out.fps);
                calls[c] = out.calls;
                differing[c] = out.differing;
            }
        if (failed) {
            ++failures;
            continue;
        }
        double median[kCaseCount];
        for (int c = 0; c < kCaseCount; ++c)
            median[c] = Median(fps[c]);
        double bare = median[static_cast<int>(Case::Bare)];
        for (int c = 0; c < kCaseCount; ++c) {
            std::printf("    %-32s %8.1f fps   frame time / bare frame = %5.2f", kCaseNames[c], median[c],
                        bare / median[c]);
            if (calls[c] >= 0 && c != static_cast<int>(Case::Bare))
                std::printf("   (%d draw calls; %.2f%% of its pixels differ from the game's)", calls[c],
                            differing[c] * 100);
            std::printf("\n");
        }
        double viewerRatio =
            median[static_cast<int>(Case::ViewerMinimal)] / median[static_cast<int>(Case::Viewer)];
        double menuRatio = median[static_cast<int>(Case::MenuMinimal)] / median[static_cast<int>(Case::Menu)];
        std::printf(
            "    frame time / minimal GL drawing the same frame:  viewer %5.2f   main menu %5.2f   (draw "
            "calls: viewer %d recorded, menu %d recorded)\n",
            viewerRatio, menuRatio, viewerRecord.draws, menuRecord.draws);
    }
    std::printf("load average at the end %s\n", LoadAverage().c_str());
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--child") {
        std::string mode = argv[2];
        g_timedFrames = std::max(10, std::atoi(argv[3]));
        const std::vector<std::string> viewer{"-viewer", "Models/Fighter.zk3", "Models/FighterBank.zk3"};
        if (mode == "empty")
            return RunGameChild(true, {});
        if (mode == "viewer")
            return RunGameChild(false, viewer);
        if (mode == "menu")
            return RunGameChild(false, {});
        if ((mode == "record-viewer" || mode == "record-menu") && argc >= 5) {
            g_recordMode = true;
            g_recordPath = argv[4];
            return RunGameChild(false, mode == "record-viewer" ? viewer : std::vector<std::string>{});
        }
        if (mode == "replay" && argc >= 7)
            return timed::RunReplayChild(std::string(argv[6]) == "-" ? "" : argv[6], std::atoi(argv[4]),
                                         std::atoi(argv[5]), kWarmUpFrames, g_timedFrames);
        std::fprintf(stderr, "unknown child mode %s\n", mode.c_str());
        return 1;
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "timed_ViewerFrameRate needs a display (run it under xvfb-run)\n");
        return 1;
    }
    g_timedFrames = argc >= 2 ? std::max(10, std::atoi(argv[1])) : 300;
    return RunParent(fs::canonical("/proc/self/exe").string());
}
