// One machine of a multiplayer whole-program test: an X server of its own (made first, so that the
// machine's program and every command it runs use it), a game folder mirror and settings store
// (e2e::GameRun), the program and its window. Every command names the machine's display, so that several
// machines are driven side by side from one test.
#pragma once

#include "tests/support/process/ChildProcess.h"
#include "tests/support/process/OwnXServer.h"
#include "tests/support/program/GameRun.h"
#include "tests/support/program/ScreenDriver.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

// A mission of one wave that ends by time. The health is out of the enemy's reach, so that no gunner falls
// while a test aims.
std::string OneWaveMission(const char* name, const char* units);
// Two short missions: fighters and a patrol boat, then bombers. With no special missions.
extern const std::string kTwoShortMissions;
extern const char* const kNoSpecialMissions;

// How often a text stands in another.
size_t Count(const std::string& text, const std::string& what);

struct Machine {
    OwnXServer server;
    std::string display;
    GameRun run;
    std::unique_ptr<ChildProcess> game;
    std::string window;
    int shots = 0;

    // Windowed at 640 x 480, MouseSpeed 50 (a count a pixel), the two short missions in its Missions.
    Machine();
    // DISPLAY for the helpers that read it (the screen driver, the hand).
    void Use() const;
    std::string Log() const { return run.Log(); }
    // Waits are generous: on a loaded two-core machine a first start that builds its derived-data cache
    // takes half a minute before its first screen.
    bool Logged(const std::string& line, int ms = 60000) const;
    bool LoggedTimes(const std::string& line, size_t times, int ms = 60000) const;
    void Start(const std::vector<std::string>& args);
    // Starts with the command line's -Host or -Join, until the lobby opens; the window found. False (with
    // a gtest failure naming the log) when it did not get there.
    bool StartInTheLobby(const std::vector<std::string>& args);
    // Waits for the game's window and focuses it.
    bool FindGameWindow();
    // After a plain start: the video-mode dialog answered (Enter).
    bool AnswerVideoMode() const;
    // Then the loading's end and the main menu; the window found and focused, the pointer centred.
    bool AwaitMainMenu();
    // One move of the pointer from the window's centre, left there until the game has read it (it puts
    // the pointer back each frame).
    void MoveBy(int dx, int dy) const;
    // Pins the cursor at (640, 480), then moves it to (x, y), each step read by the game.
    void PointAt(int x, int y) const;
    // The cursor to (x, y), then a click there, the button held as a hand does.
    void ClickAt(int x, int y) const;
    void Key(const std::string& key) const;
    // Text typed a character at a time into the focused window.
    void Type(const std::string& text) const;
    // The left button pressed or released, for a test that looks elsewhere meanwhile.
    void Button(bool down) const;
    // F9's frame capture, read back; false when no new shot was written.
    bool Shot(Picture& picture);
    // Ends the program (SIGTERM, then SIGKILL), as a machine that goes away.
    void Stop();
};

// Plain starts of the machines side by side, each until its main menu. False (with a gtest failure naming
// the machine's log) when one did not get there.
bool StartAtMainMenu(const std::vector<Machine*>& machines);

// The lobby's Fight (520,126, 100 x 32) clicked on the host until it starts the lobby's mission (it is
// enabled once the lobby's next refresh saw every ready flag); then every machine starts it. False (with a
// gtest failure naming the machine's log) when one did not.
bool FightFromTheLobby(Machine& host, const std::vector<Machine*>& machines, int mission);

// The share of a box's pixels within a tolerance of an RGB colour (0xRRGGBB).
double ColourShare(const Picture& picture, int x, int y, int w, int h, uint32_t rgb, int tolerance);
// Pixels of a box whose colour differs between two pictures of one size by more than a threshold (the sum
// of the three channels' differences).
int ChangedPixels(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1, int threshold = 60);

} // namespace e2e
