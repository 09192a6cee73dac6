// Start-up against a bare program, as ratios measured in the same run: korvane's start from before the
// process is made to the main menu's first shown frame (the video-mode dialog accepted at once), against
// the bare SDL2 + OpenGL program's start to its first shown frame (tools/bare_gl_start), both taken once
// the frame has been presented; beside it korvane's start to the end of Game::Init (the log's "Load time"
// line, the menu just activated, not yet drawn); and the peak memory (the largest resident set) of each,
// korvane three frames after its menu came up, the bare program after its three frames. Each korvane start
// runs this program again as a child process that installs korvane's backends and runs its shell, in its own
// copy of the game folder with its own settings store (windowed 640 x 480 at 16 bits, the logo skipped: the
// whole video mode is stored, as after a first start, so the accepted dialog has nothing new to write), so
// the child loads what the game loads. The two kinds of start alternate; the medians of the rounds are
// compared. Run it under a display, e.g.
//   xvfb-run -a -s "-screen 0 1024x768x24 +extension GLX" build/bin/timed_StartToMenu [rounds]
#include "bench/timed/TimedRun.h"
#include "engine/core/FatalError.h"
#include "engine/core/Shell.h"
#include "engine/defs/IniErrors.h"
#include "game/Game.h"
#include "platform/display/ModalDialog.h"
#include "platform/enet/EnetPeerSession.h"
#include "platform/sdl/GlGraphicsSystem.h"
#include "platform/sdl/SdlBackends.h"
#include "platform/sdl/SdlSoundDevice.h"
#include "platform/sdl/SdlVideoPlayer.h"
#include "platform/system/ShellOpen.h"
#include "tests/support/program/GameRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMenuFrames = 3;

double MonotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The game, ended a few frames after its menu came up. The frame that runs Init updates and presents the
// menu's first frame, so the next frame's update follows that frame's presentation.
class MenuGame : public Game {
public:
    bool Init() override {
        bool done = Game::Init();
        std::printf("init %.6f\n", MonotonicSeconds());
        std::fflush(stdout);
        return done;
    }
    void Update(float dt) override {
        if (!IsInitPending() && m_framesAtMenu == 1) {
            std::printf("menu %.6f\n", MonotonicSeconds());
            std::fflush(stdout);
        }
        Game::Update(dt);
        if (!IsInitPending() && ++m_framesAtMenu == kMenuFrames)
            std::_Exit(0);
    }

private:
    int m_framesAtMenu = 0;
};

Engine* CreateMenuGame() {
    MenuGame* game = new MenuGame;
    g_game = game;
    return game;
}
bool PreInitMenuGame() {
    return g_game && g_game->PreInit();
}
void DestroyedMenuGame() {
    g_game = nullptr;
}

int RunGameChild() {
    timed::InstallChildBackends(nullptr, true);
    static const GameFactory factory{CreateMenuGame, PreInitMenuGame, DestroyedMenuGame};
    return timed::RunChildShell(factory, {}, "the menu");
}

struct Start {
    double seconds = 0;      // to the milestone the program reports; 0 when it reported none
    double earlySeconds = 0; // to the earlier milestone, when one was asked for
    double peakMegabytes = 0;
    double processorSeconds = 0; // user and system time of the whole run
};

// The seconds from t0 of "<word> <clock>" in text; 0 when it is missing.
double MilestoneSeconds(const std::string& text, const char* word, double t0) {
    size_t at = text.find(std::string(word) + " ");
    return at == std::string::npos ? 0.0 : std::atof(text.c_str() + at + std::strlen(word) + 1) - t0;
}

// Runs the program in folder with the environment added, and reads "<word> <seconds>" (and
// "<earlyWord> <seconds>" when given) from its output.
Start Measure(const std::vector<std::string>& args, const std::string& folder,
              const std::vector<std::string>& environment, const char* word,
              const char* earlyWord = nullptr) {
    Start start;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return start;
    double t0 = MonotonicSeconds();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], 1);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(pipeEnds[0]);
        if (!folder.empty() && ::chdir(folder.c_str()) != 0)
            std::_Exit(127);
        for (const std::string& entry : environment)
            ::putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char chunk[256];
    for (ssize_t n; pid > 0 && (n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (pid <= 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return start;
    start.seconds = MilestoneSeconds(text, word, t0);
    if (earlyWord)
        start.earlySeconds = MilestoneSeconds(text, earlyWord, t0);
    if (start.seconds <= 0 || (earlyWord && start.earlySeconds <= 0))
        return Start{};
    start.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    start.processorSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                             1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    return start;
}

int RunParent(const std::string& self, int rounds) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("korvane's start to its menu against a bare SDL2 + OpenGL start, 640 x 480 windowed; medians "
                "of %d rounds; load average %s\n",
                rounds, timed::LoadAverage().c_str());
    std::vector<double> bareSeconds, bareMegabytes, gameSeconds, initSeconds, gameMegabytes;
    std::vector<double> bareProcessor, gameProcessor;
    for (int round = 0; round < rounds; ++round) {
        Start bare = Measure({KORVANE_BARE_GL_START, "640", "480", std::to_string(kMenuFrames)}, "",
                             {"LIBGL_ALWAYS_SOFTWARE=1"}, "first-frame");
        e2e::GameRun run;
        run.SetWindowed640();
        run.Set("ScreenDepth", 16);
        std::vector<std::string> environment = run.environment;
        environment.push_back("LIBGL_ALWAYS_SOFTWARE=1");
        environment.push_back("SDL_AUDIODRIVER=dummy");
        Start game = Measure({self, "--child"}, run.work.Path(), environment, "menu", "init");
        if (bare.seconds <= 0 || game.seconds <= 0) {
            std::printf("  round %d: %s did not report its start\n", round + 1,
                        bare.seconds <= 0 ? "the bare program" : "korvane");
            return 1;
        }
        bareSeconds.push_back(bare.seconds);
        bareMegabytes.push_back(bare.peakMegabytes);
        bareProcessor.push_back(bare.processorSeconds);
        gameProcessor.push_back(game.processorSeconds);
        gameSeconds.push_back(game.seconds);
        initSeconds.push_back(game.earlySeconds);
        gameMegabytes.push_back(game.peakMegabytes);
    }
    double bs = timed::Median(bareSeconds), gs = timed::Median(gameSeconds);
    double bm = timed::Median(bareMegabytes), gm = timed::Median(gameMegabytes);
    double is = timed::Median(initSeconds);
    std::printf("  start: korvane to its menu's first frame %.3f s, bare program to its first frame %.3f s: "
                "%.2f times\n",
                gs, bs, gs / bs);
    std::printf("    korvane %.3f to %.3f s, bare program %.3f to %.3f s over the rounds\n",
                *std::min_element(gameSeconds.begin(), gameSeconds.end()),
                *std::max_element(gameSeconds.begin(), gameSeconds.end()),
                *std::min_element(bareSeconds.begin(), bareSeconds.end()),
                *std::max_element(bareSeconds.begin(), bareSeconds.end()));
    std::printf("    korvane to the end of Game::Init %.3f s: %.2f times\n", is, is / bs);
    // Less swayed by the machine's other work than the clock: each whole run's processor time, korvane
    // three frames past its menu's first, the bare program through its three frames.
    double bp = timed::Median(bareProcessor), gp = timed::Median(gameProcessor);
    std::printf("    processor time of the whole runs: korvane %.3f s, bare program %.3f s: %.2f times\n", gp,
                bp, gp / bp);
    std::printf("  peak memory: korvane at its menu %.1f MB, bare program %.1f MB: %.2f times\n", gm, bm,
                gm / bm);
    std::printf("    korvane %.1f to %.1f MB, bare program %.1f to %.1f MB over the rounds\n",
                *std::min_element(gameMegabytes.begin(), gameMegabytes.end()),
                *std::max_element(gameMegabytes.begin(), gameMegabytes.end()),
                *std::min_element(bareMegabytes.begin(), bareMegabytes.end()),
                *std::max_element(bareMegabytes.begin(), bareMegabytes.end()));
    std::printf("  load average after the runs %s\n", timed::LoadAverage().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
        return RunGameChild();
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    int rounds = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;
    return RunParent(self, rounds);
}
