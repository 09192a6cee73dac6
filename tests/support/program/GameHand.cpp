// A player's hand on korvane's window.
#include "tests/support/program/GameHand.h"

#include "tests/support/files/Files.h"
#include "tests/support/process/ChildProcess.h"
#include "tests/support/process/WaitUntil.h"
#include "tests/support/program/GameRun.h"
#include "tests/support/program/ScreenDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace e2e {

HandRun::HandRun() {
    UseDiskAudio();
    SetWindowed640();
    Set("MouseSpeed", 50);
}

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void PauseUntil(std::chrono::steady_clock::time_point start, double seconds) {
    auto at = start + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    std::this_thread::sleep_until(at);
}

namespace {
// The size of the window the hand works on.
int g_handWidth = 640;
int g_handHeight = 480;

std::string Centre() {
    return std::to_string(g_handWidth / 2) + " " + std::to_string(g_handHeight / 2);
}
} // namespace

void SetHandWindow(int width, int height) {
    g_handWidth = width;
    g_handHeight = height;
}

void MoveBy(const std::string& window, int dx, int dy) {
    RunCommand("xdotool mousemove --window " + window + " " + std::to_string(g_handWidth / 2 + dx) + " " +
               std::to_string(g_handHeight / 2 + dy) + " 2>/dev/null");
    Pause(250);
    RunCommand("xdotool mousemove --window " + window + " " + Centre() + " 2>/dev/null");
    Pause(250);
}

void MoveByCounts(const std::string& window, int dx, int dy) {
    while (dx != 0 || dy != 0) {
        const int sx = std::clamp(dx, -250, 250), sy = std::clamp(dy, -200, 200);
        MoveBy(window, sx, sy);
        dx -= sx;
        dy -= sy;
    }
}

namespace {
// A mouse count turns the seat by a quarter of a degree.
constexpr double kDegreesPerCount = 0.25, kDegrees = 180.0 / 3.14159265358979;
} // namespace

int YawCountsTowards(float x, float y) {
    // The yaw grows to the left, and the counts turn it the other way.
    const double yaw = std::atan2(-x, y) * kDegrees;
    return static_cast<int>(std::lround(-yaw / kDegreesPerCount));
}

void LookAtSeaPoint(const std::string& window, float x, float y) {
    // The seat's eye stands some 140 units above the sea; the pitch grows with the view raised, and the
    // counts turn it the other way.
    constexpr double kEyeHeight = 140.0;
    const double down = std::atan2(kEyeHeight, std::hypot(x, y)) * kDegrees;
    MoveByCounts(window, YawCountsTowards(x, y), static_cast<int>(std::lround(down / kDegreesPerCount)));
}

namespace {

// Moves left where they were until the game has put the pointer back (it read the move in a frame), each
// within a time limit, the pointer put back where the game did not: all in one run of the pointer probe.
// True when every move was read.
bool MovesAwaitingReads(const std::string& window, const std::vector<std::pair<int, int>>& moves) {
    std::string command =
        std::string(X_POINTER_STEPS) + " " + window + " " + Centre() + " " + std::to_string(ScaledMs(3000));
    for (const auto& [dx, dy] : moves)
        command += " " + std::to_string(dx) + " " + std::to_string(dy);
    std::string output;
    if (RunCommand(command + " 2>/dev/null", &output) != 0) {
        ADD_FAILURE() << "the pointer probe did not run: " << command;
        return false;
    }
    size_t read = 0;
    for (size_t at = output.find("read\n"); at != std::string::npos; at = output.find("read\n", at + 1))
        if (at == 0 || output[at - 1] == '\n')
            ++read;
    return read == moves.size();
}

// The longest step of the cursor: the moved pointer stays 20 pixels inside the window.
int StepX() {
    return g_handWidth / 2 - 20;
}
int StepY() {
    return g_handHeight / 2 - 20;
}
int StepsFor(int distance, int step) {
    return (std::abs(distance) + step - 1) / step;
}

} // namespace

void MoveByUntilRead(const std::string& window, int dx, int dy) {
    MovesAwaitingReads(window, {{dx, dy}});
    Pause(100);
}

void MoveCursorTo(const std::string& window, int x, int y, bool untilRead) {
    // The pin: enough of the longest steps that a cursor anywhere (its top-left corner up to a cursor's size
    // beyond the window's top-left) reaches the clamp; then the way to (x, y) in equal steps.
    constexpr int kCursorSize = 64;
    const int sx = StepX(), sy = StepY();
    const int pins =
        std::max(StepsFor(g_handWidth + kCursorSize, sx), StepsFor(g_handHeight + kCursorSize, sy));
    const int dx = x - g_handWidth, dy = y - g_handHeight;
    const int steps = std::max(StepsFor(dx, sx), StepsFor(dy, sy));
    std::vector<std::pair<int, int>> moves(static_cast<size_t>(pins), {sx, sy});
    for (int i = 0; i < steps; ++i)
        moves.emplace_back(dx * (i + 1) / steps - dx * i / steps, dy * (i + 1) / steps - dy * i / steps);
    if (!untilRead) {
        for (const auto& [mx, my] : moves)
            MoveBy(window, mx, my);
        return;
    }
    // The steps go on as soon as the game has read each. A frame reads the mouse's buttons before it moves
    // the cursor, so that a press read with the last move would land where the cursor was: one pixel left
    // and back, each read in a frame after the one before, let the frame after the last move's read place
    // the cursor first (within a pixel of its place at the press, on it after).
    moves.emplace_back(-1, 0);
    moves.emplace_back(1, 0);
    MovesAwaitingReads(window, moves);
}

void ClickAt(const std::string& window, int x, int y, bool untilRead) {
    MoveCursorTo(window, x, y, untilRead);
    RunCommand("xdotool mousedown 1 sleep 0.3 mouseup 1 2>/dev/null");
    Pause(500);
}

void Key(const std::string& window, const std::string& key, int pauseMs) {
    RunCommand("xdotool windowfocus " + window + " key " + key + " 2>/dev/null");
    Pause(pauseMs);
}

void HoldKey(const std::string& window, const std::string& key, int ms) {
    RunCommand("xdotool windowfocus " + window + " keydown " + key + " sleep " + std::to_string(ms / 1000.0) +
               " keyup " + key + " 2>/dev/null");
    Pause(300);
}

void Type(const std::string& text) {
    RunCommand("xdotool type --delay 150 '" + text + "' 2>/dev/null");
    Pause(500);
}

void HoldFire(int ms) {
    RunCommand("xdotool mousedown 1 sleep " + std::to_string(ms / 1000.0) + " mouseup 1 2>/dev/null");
}

std::string ReachMainMenu(const GameRun& run) {
    if (!AnswerVideoModeDialog(20000, "Return")) {
        ADD_FAILURE() << "no video-mode dialog\n" << ReadText(run.Output());
        return {};
    }
    if (!run.Logged("|Load time = ", 30000)) {
        ADD_FAILURE() << "the game did not finish loading\n" << run.Log();
        return {};
    }
    std::string window = FindWindow("^Korvane$", 5000);
    if (window.empty()) {
        ADD_FAILURE() << "no game window";
        return {};
    }
    RunCommand("xdotool windowfocus --sync " + window + " 2>/dev/null");
    MoveByUntilRead(window, 0, 0);
    return window;
}

bool AddProfile(const GameRun& run, const std::string& window, const std::string& name) {
    Key(window, "s");
    if (!run.Logged("|UI: Activating dialog NameEntry\n"))
        return false;
    // Add (80, 352, 240 x 40).
    ClickAt(window, 200, 372);
    if (!run.Logged("|UI: Activating dialog AddPlayer\n"))
        return false;
    // The name box (200, 120, 240 x 32), then Easy (200, 180), then OK (80, 350, 240 x 40).
    ClickAt(window, 320, 136);
    if (!run.Logged("|UI: button 0 clicked editbox NameEdit\n"))
        return false;
    Type(name);
    ClickAt(window, 212, 192);
    if (!run.Logged("|UI: button 0 clicked easyButton\n"))
        return false;
    ClickAt(window, 200, 370);
    return run.Logged("|UI NameEntry: current name=" + name + "\n");
}

bool ToTheLevelList(const GameRun& run, const std::string& window, const std::string& name) {
    if (!AddProfile(run, window, name) || !run.Logged("|WarMapScreen: the introduction\n"))
        return false;
    return SkipTheIntroduction(run, window);
}

bool SkipTheIntroduction(const GameRun& run, const std::string& window) {
    return WaitUntil(60000, [&] {
        HoldKey(window, "space");
        return run.Logged("|UI: Activating dialog LevelSelect\n", 1500);
    });
}

bool StartSelectedMission(const GameRun& run, const std::string& window, int mission) {
    const std::string started = "StartMission(mission=" + std::to_string(mission) + ",";
    const int before = run.LoggedCount(started);
    // OK (80, 412, 240 x 40).
    ClickAt(window, 200, 432);
    return WaitUntil(60000, [&] {
        if (run.LoggedCount(started) > before)
            return true;
        Key(window, "Return");
        return false;
    });
}

bool AbortToTheLevelList(const GameRun& run, const std::string& window) {
    const std::string menu = "|UI: Activating dialog IngameMenu\n",
                      list = "|UI: Activating dialog LevelSelect\n";
    const int menus = run.LoggedCount(menu), lists = run.LoggedCount(list);
    if (!WaitUntil(12000, [&] {
            Key(window, "Escape", 0);
            return WaitUntil(3000, [&] { return run.LoggedCount(menu) > menus; });
        }))
        return false;
    Key(window, "a");
    return WaitUntil(10000, [&] { return run.LoggedCount(list) > lists; });
}

bool FinishMissionByPhrase(const GameRun& run, const std::string& window, bool running) {
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (attempt > 0 || !running)
            Pause(4000);
        Key(window, "Return");
        Type("hop wagon");
        Key(window, "Return");
        if (run.Logged("|UI: Activating dialog Scoring\n", 3000))
            return true;
    }
    return false;
}

bool ExitAtMainMenu(const GameRun& run, ChildProcess& game, const std::string& window, int openings) {
    if (!WaitUntil(10000, [&] { return run.LoggedCount("|UI: Activating dialog MainMenu\n") >= openings; })) {
        ADD_FAILURE() << "the main menu did not open " << openings << " times\n" << run.Log();
        return false;
    }
    Key(window, "x");
    int exitCode = -1;
    if (!game.WaitForExit(15000, exitCode)) {
        ADD_FAILURE() << "the run did not end\n" << run.Log();
        return false;
    }
    return exitCode == 0;
}

} // namespace e2e
