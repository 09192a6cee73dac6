// Starts korvane many times in a row and answers its video-mode dialog as a player would, counting the
// starts that reach the main menu; every one must. Each start runs in its own mirror of the game folder
// with its own settings store (windowed, no logo). Extra busy processes can load the machine meanwhile,
// since the starts that go wrong are the ones on a loaded machine.
//
// Run it under a display, e.g.
//   xvfb-run -a -s "-screen 0 1024x768x24 +extension GLX" build/bin/soak_StartUp 400 --load 4
// Arguments: the number of starts (300), --load N busy processes (0), --game FOLDER (the build's game
// folder; give a copy to go on building while it runs). A start that does not reach the menu within 30 s
// is reported with what the display held, the end of its log and, where gdb is installed, the program's
// threads.
#include "tests/support/program/GameRun.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string Tail(const std::string& text, size_t lines) {
    size_t at = text.size();
    while (lines > 0 && at > 0) {
        at = text.rfind('\n', at - 1);
        if (at == std::string::npos) {
            at = 0;
            break;
        }
        --lines;
    }
    return text.substr(at);
}

// Busy processes of their own, ended with the program.
std::vector<pid_t> StartLoad(int count) {
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
        if (pid > 0)
            pids.push_back(pid);
    }
    return pids;
}

struct Outcome {
    bool dialogShown = false;
    bool reachedMenu = false;
    double dialogSeconds = 0;
    double menuSeconds = 0;
};

Outcome RunOnce(const std::string& gameFolder, std::string& report) {
    e2e::GameRun run(false, gameFolder);
    run.Set("RelLog", 1);
    run.Set("FullScreen", 0);
    run.Set("SkipLogo", 1);
    Outcome outcome;
    auto start = std::chrono::steady_clock::now();
    auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    e2e::ChildProcess game = run.Start();
    if (!game.Started()) {
        report = "could not start " + run.Program();
        return outcome;
    }
    outcome.dialogShown = e2e::AnswerVideoModeDialog(30000);
    outcome.dialogSeconds = seconds();
    if (outcome.dialogShown)
        outcome.reachedMenu =
            e2e::WaitUntil(30000, [&] { return run.Log().find("|Load time = ") != std::string::npos; });
    outcome.menuSeconds = seconds();
    if (!outcome.reachedMenu) {
        std::string tree;
        e2e::RunCommand("xwininfo -root -children 2>&1 | head -20", &tree);
        bool dialogStill = !e2e::FindWindowByTitle("Выбор видеорежима", 0).empty();
        std::string pid = std::to_string(game.Pid());
        std::string clients, threads;
        e2e::RunCommand("xlsclients -l 2>&1 | head -20; ls -l /proc/" + pid + "/fd 2>&1 | grep socket",
                        &clients);
        e2e::RunCommand(
            "command -v gdb >/dev/null && gdb -p " + pid +
                " -batch -ex 'thread apply all bt 12' 2>/dev/null | grep -E '^(#|Thread)' | head -80",
            &threads);
        report = std::string(outcome.dialogShown ? "dialog answered" : "no dialog") +
                 (dialogStill ? ", the dialog is still there" : ", no dialog window now") + "\n" + tree +
                 "clients:\n" + clients + "log:" + Tail(run.Log(), 4) +
                 "output:" + Tail(ReadText(run.Output()), 4) + "threads:\n" + threads;
    }
    ::kill(game.Pid(), SIGTERM);
    int exitCode = 0;
    if (!game.WaitForExit(5000, exitCode))
        report += "\n(still running 5 s after SIGTERM)";
    return outcome;
}

} // namespace

int main(int argc, char** argv) {
    int starts = 300;
    int load = 0;
    std::string gameFolder; // the build's
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--load") == 0 && i + 1 < argc)
            load = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc)
            gameFolder = argv[++i];
        else
            starts = std::atoi(argv[i]);
    }
    if (starts <= 0 || !std::getenv("DISPLAY")) {
        std::fprintf(stderr, "usage (under a display): %s [starts] [--load N] [--game FOLDER]\n", argv[0]);
        return 2;
    }
    std::vector<pid_t> busy = StartLoad(load);
    int reached = 0;
    double slowestDialog = 0, slowestMenu = 0;
    for (int i = 1; i <= starts; ++i) {
        std::string report;
        Outcome outcome = RunOnce(gameFolder, report);
        if (outcome.reachedMenu) {
            ++reached;
            slowestDialog = std::max(slowestDialog, outcome.dialogSeconds);
            slowestMenu = std::max(slowestMenu, outcome.menuSeconds);
        } else {
            std::printf("start %d did not reach the menu: %s\n", i, report.c_str());
        }
        if (i % 25 == 0)
            std::printf("%d of %d starts reached the menu so far\n", reached, i);
        std::fflush(stdout);
    }
    for (pid_t pid : busy) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    std::printf("reached the menu: %d of %d starts (load %d; slowest dialog %.1f s, slowest menu %.1f s)\n",
                reached, starts, load, slowestDialog, slowestMenu);
    return reached == starts ? 0 : 1;
}
