// One machine of a multiplayer whole-program test.
#include "tests/support/program/GameMachine.h"

#include "tests/support/process/WaitUntil.h"
#include "tests/support/program/GameHand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace e2e {

namespace fs = std::filesystem;

std::string OneWaveMission(const char* name, const char* units) {
    return std::string("[Mission]\nname = ") + name +
           "\nplayerHealth = 1000000\ngunType = 2000, 30cal Machine Gun\n"
           "resupplyHealth = [25, 40]\nresupplyAmmo = [30, 50]\n"
           "resupplyMaxUnits = 0\nresupplyFreq = [40, 60]\n"
           "[Mission Wave]\ntime = 60\n" +
           units + "\n";
}

const std::string kTwoShortMissions =
    "// Two short missions of the multiplayer tests.\n\n" +
    OneWaveMission("Short Patrol", "airplaneType = 2, 0, Fighter\nboatType = 1, 0, Patrol Boat") + "\n" +
    OneWaveMission("Second Patrol", "airplaneType = 2, 0, Bomber");
const char* const kNoSpecialMissions = "// No objectives.\n";

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

Machine::Machine() : display(server.Display()) {
    run.SetWindowed640();
    run.Set("MouseSpeed", 50);
    run.UseMissions(kTwoShortMissions, kNoSpecialMissions);
    run.environment.push_back("DISPLAY=" + display);
}

void Machine::Use() const {
    setenv("DISPLAY", display.c_str(), 1);
}

bool Machine::Logged(const std::string& line, int ms) const {
    return WaitUntil(ms, [&] { return Log().find(line) != std::string::npos; });
}

bool Machine::LoggedTimes(const std::string& line, size_t times, int ms) const {
    return WaitUntil(ms, [&] { return Count(Log(), line) >= times; });
}

void Machine::Start(const std::vector<std::string>& args) {
    Use();
    game =
        std::make_unique<ChildProcess>(run.Program(), args, run.work.Path(), run.environment, run.Output());
}

bool Machine::StartInTheLobby(const std::vector<std::string>& args) {
    Start(args);
    if (!game->Started() || !Logged("|UI: Activating dialog Staging\n") || !FindGameWindow()) {
        ADD_FAILURE() << "no lobby on " << display << "\n" << Log();
        return false;
    }
    return true;
}

bool Machine::FindGameWindow() {
    Use();
    window = FindWindow("^Korvane$", 20000);
    if (window.empty())
        return false;
    RunCommand("xdotool windowfocus --sync " + window + " 2>/dev/null");
    return true;
}

bool Machine::AnswerVideoMode() const {
    Use();
    return AnswerVideoModeDialog(30000, "Return");
}

bool Machine::AwaitMainMenu() {
    if (!Logged("|Load time = ") || !FindGameWindow())
        return false;
    MoveBy(0, 0);
    return Logged("|UI: Activating dialog MainMenu\n");
}

bool StartAtMainMenu(const std::vector<Machine*>& machines) {
    for (Machine* m : machines)
        m->Start({});
    for (Machine* m : machines)
        if (!m->game->Started() || !m->AnswerVideoMode()) {
            ADD_FAILURE() << "no video-mode dialog on " << m->display << "\n" << ReadText(m->run.Output());
            return false;
        }
    for (Machine* m : machines)
        if (!m->AwaitMainMenu()) {
            ADD_FAILURE() << "no main menu on " << m->display << "\n" << m->Log();
            return false;
        }
    return true;
}

// The hand's helpers, on this machine's display.
void Machine::MoveBy(int dx, int dy) const {
    Use();
    MoveByUntilRead(window, dx, dy);
}

void Machine::PointAt(int x, int y) const {
    Use();
    MoveCursorTo(window, x, y, true);
}

void Machine::ClickAt(int x, int y) const {
    Use();
    e2e::ClickAt(window, x, y, true);
}

void Machine::Key(const std::string& key) const {
    Use();
    e2e::Key(window, key);
}

void Machine::Type(const std::string& text) const {
    Use();
    e2e::Type(text);
}

void Machine::Button(bool down) const {
    Use();
    RunCommand(std::string("xdotool ") + (down ? "mousedown" : "mouseup") + " 1 2>/dev/null");
}

bool Machine::Shot(Picture& picture) {
    char name[32];
    std::snprintf(name, sizeof name, "screens/shot%03d.tga", ++shots);
    const std::string path = run.work / name;
    // No pause after the key: the wait is on the file.
    Use();
    e2e::Key(window, "F9", 0);
    // The shot is a 24-bit bitmap (whatever its name says), read once the file holds all of it.
    if (!WaitUntil(15000, [&] {
            return ReadBitmap(path, picture) && picture.width == 640 && picture.height == 480;
        }))
        return false;
    KeepFrame(picture, "display" + display.substr(1) + "-" + std::string(name + 8, 7));
    return true;
}

void Machine::Stop() {
    if (game)
        game->Kill();
}

bool FightFromTheLobby(Machine& host, const std::vector<Machine*>& machines, int mission) {
    const std::string started = "|StartMultiplayerMission(mission=" + std::to_string(mission) + ",";
    if (!WaitUntil(30000, [&] {
            host.ClickAt(570, 142);
            return host.Log().find(started) != std::string::npos;
        })) {
        ADD_FAILURE() << "Fight did not start the mission\n" << host.Log();
        return false;
    }
    for (Machine* m : machines)
        if (!m->Logged("|StartMission(mission=" + std::to_string(mission) + ",")) {
            ADD_FAILURE() << "no mission on " << m->display << "\n" << m->Log();
            return false;
        }
    return true;
}

double ColourShare(const Picture& picture, int x, int y, int w, int h, uint32_t rgb, int tolerance) {
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return Share(picture, x, y, w, h, [&](const uint8_t* p) {
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
               std::abs(p[2] - b) <= tolerance;
    });
}

int ChangedPixels(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1, int threshold) {
    int changed = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = a.At(x, y);
            const uint8_t* q = b.At(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > threshold)
                ++changed;
        }
    return changed;
}

} // namespace e2e
